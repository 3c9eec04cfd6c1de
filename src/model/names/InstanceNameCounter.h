#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tarvik {

// Numbers the modules a factory creates, per type id, and forms their
// instance names ("Gate_0", "Gate_1", "Delay Line_0"). A number is used up by
// every creation attempt, also one that ends without a module. The counts
// last until clear(), so instance numbers keep growing over a run.
//
// No lock: the owning factory is used from the patch-editing (GUI) thread only.
class InstanceNameCounter {
public:
    static constexpr std::size_t kMaxNameBytes = 126;

    // Returns the number for the next module of typeId (0 for its first)
    // and counts it.
    std::int32_t take(const std::string& typeId);

    // Number of take() calls for typeId since the last clear().
    std::int32_t count(const std::string& typeId) const;

    // Forgets every count: the next module of any id is numbered 0.
    void clear();

    // The module's current (default) name, "_" and the number, cut to its
    // first kMaxNameBytes bytes.
    static std::string instanceName(std::string_view defaultName, std::int32_t number);

private:
    // Byte-wise order: std::string compares as unsigned characters.
    std::map<std::string, std::int32_t> counters_;
};

} // namespace tarvik
