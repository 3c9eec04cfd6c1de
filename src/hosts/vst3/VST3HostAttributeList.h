#pragma once
#include "platform/vst3/PVst3Interfaces.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

// The attributes of a host-made message: integers, floats, UTF-16 texts and
// byte blocks by id (8-bit text compared byte-wise; a null id is the empty
// id). Setting an id replaces what it held. Sizes a plug-in gives are
// bounded: a text is read up to its zero or kMaxTextUnits, a block of more
// than kMaxBinaryBytes is refused. getString always writes a terminating zero
// within the destination. Counted; the last release deletes it.
//
// Threads: references from any thread (atomic count); the map by one thread
// at a time.
class VST3HostAttributeList : public vst3::IAttributeList {
public:
    static constexpr size_t kMaxTextUnits = size_t(1) << 20;
    static constexpr uint32_t kMaxBinaryBytes = uint32_t(64) << 20;

    VST3HostAttributeList() = default;
    virtual ~VST3HostAttributeList() = default;
    VST3HostAttributeList(const VST3HostAttributeList&) = delete;
    VST3HostAttributeList& operator=(const VST3HostAttributeList&) = delete;

    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override;
    vst3::uint32 release() override;

    vst3::tresult setInt(vst3::AttrID id, vst3::int64 value) override;
    vst3::tresult getInt(vst3::AttrID id, vst3::int64& value) override;
    vst3::tresult setFloat(vst3::AttrID id, double value) override;
    vst3::tresult getFloat(vst3::AttrID id, double& value) override;
    vst3::tresult setString(vst3::AttrID id, const vst3::TChar* string) override;
    vst3::tresult getString(vst3::AttrID id, vst3::TChar* string, vst3::uint32 sizeInBytes) override;
    vst3::tresult setBinary(vst3::AttrID id, const void* data, vst3::uint32 sizeInBytes) override;
    vst3::tresult getBinary(vst3::AttrID id, const void*& data, vst3::uint32& sizeInBytes) override;

    size_t count() const { return attributes_.size(); }

private:
    enum class Kind { Integer, Float, String, Binary };
    struct Attribute {
        Kind kind = Kind::Integer;
        int64_t integer = 0;
        double real = 0.0;
        std::u16string text;
        std::vector<uint8_t> block;
    };
    static std::string key(vst3::AttrID id) { return id ? std::string(id) : std::string(); }
    const Attribute* find(vst3::AttrID id) const;

    std::map<std::string, Attribute> attributes_;
    std::atomic<int32_t> refs_{1};
};

} // namespace tarvik
