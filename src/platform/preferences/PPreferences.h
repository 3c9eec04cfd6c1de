#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "util/threads/MutexOLD.h"

namespace tarvik {

// The per-user preferences of one domain ("com.tarvik.nodlet" and the like):
// typed values under text keys, kept in memory and written to the domain's file
// by synchronize(). A value that is set is returned by later reads at once.
//
// The file is "<folder>/<domain>.prefs", where the folder is
// $NODLET_PREFERENCES_DIR when set (tests), else $XDG_CONFIG_HOME, else
// ~/.config. It is a line-based text file (see PPreferences.cpp) that ends
// with a trailer, so a truncated file is told from a whole one.
//
// Threads: every member function may be called from any thread except a
// real-time one; each takes the store's lock "Preferences" (held for map work
// and, in synchronize(), for the file write). When that lock fails, a read
// finds nothing, a write is dropped and synchronize() fails, each with an
// error line. The process-wide domain registry has its own internal lock.
class PPreferences {
public:
    struct Value {
        enum class Type { Integer, Text, Boolean, Real };
        Type type = Type::Integer;
        int64_t integer = 0; // Integer, and Boolean as 0 or 1
        double real = 0.0;
        std::string text;

        static Value ofInteger(int64_t v) { return Value{Type::Integer, v, 0.0, {}}; }
        static Value ofText(std::string v) { return Value{Type::Text, 0, 0.0, std::move(v)}; }
        static Value ofBoolean(bool v) { return Value{Type::Boolean, v ? 1 : 0, 0.0, {}}; }
        static Value ofReal(double v) { return Value{Type::Real, 0, v, {}}; }
        bool operator==(const Value&) const = default;
    };
    using Map = std::map<std::string, Value>;

    // Reads the file once. A missing file is an empty store; a damaged or
    // unreadable one is logged, the store starts empty and the file stays as
    // it is until the next synchronize() (which keeps a copy, see there).
    PPreferences(std::string domain, std::string filePath);

    // The process-wide store of a domain, made on first use. Null for a domain
    // that cannot name a file (empty, not UTF-8, "/" or control characters).
    static std::shared_ptr<PPreferences> forDomain(const std::string& domain);
    // Drops the process-wide stores without writing them (tests switch folders
    // with it). Unflushed changes are lost.
    static void forgetAllDomains();

    static bool isUsableDomain(const std::string& domain);
    static std::string storeFolder();
    static std::string filePathFor(const std::string& domain);

    std::optional<Value> copyValue(const std::string& key) const;
    void setValue(const std::string& key, Value value);

    // Merges with the file as it is now (so changes flushed by another process
    // survive, and ours win for the keys we set), then replaces the file
    // atomically (temporary file beside it, fsync, rename), holding an flock on
    // "<file>.lock" against other processes. A damaged file is
    // first renamed to "<file>.damaged" and logged. False on any failure,
    // which leaves the previous file in place and our changes pending.
    bool synchronize();

    const std::string& domain() const { return domain_; }
    const std::string& filePath() const { return filePath_; }

    // The file format, exposed for tests.
    static std::string format(const Map& values);
    // False with a reason, and values empty, when the text is not one whole
    // store.
    static bool parse(const std::string& text, Map& values, std::string& why);

private:
    enum class FileState { Missing, Good, Damaged, Unreadable };
    FileState readFile(Map& values, std::string& why) const;
    bool writeFile(const Map& values) const;

    const std::string domain_;
    const std::string filePath_;
    mutable MutexOLD lock_{"Preferences"};
    Map values_;
    std::set<std::string> pending_;
};

} // namespace tarvik
