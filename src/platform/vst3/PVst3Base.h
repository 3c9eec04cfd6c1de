#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Our own statement of the VST 3 binary interface (the base part): scalar
// types, result codes, 16-byte identifiers and the root interface. Written
// from the published binary layout for x86-64 Linux: interfaces are C++
// classes whose virtual functions sit in the published order, with no
// virtual destructor; identifiers are compared as 16 raw bytes.
//
// Threads: plain declarations.
namespace tarvik::vst3 {

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using tresult = int32_t;
using TBool = uint8_t;
using TChar = char16_t;
using char8 = char;
using FIDString = const char8*;
using String128 = TChar[128];
using TUID = char8[16];
using ParamID = uint32_t;
using ParamValue = double;
using UnitID = int32_t;
using ProgramListID = int32_t;
using SpeakerArrangement = uint64_t;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using TSamples = int64_t;
using TQuarterNotes = double;
using CtrlNumber = int16_t;
using AttrID = const char8*;

// Result codes of this platform.
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;

// An interface or class identifier: four 32-bit words stored most
// significant byte first, so the bytes read as the identifier's hex text.
struct Uid {
    uint8_t bytes[16] = {};

    constexpr Uid() = default;
    constexpr Uid(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        const uint32_t words[4] = {a, b, c, d};
        for (int w = 0; w < 4; ++w)
            for (int i = 0; i < 4; ++i)
                bytes[w * 4 + i] = static_cast<uint8_t>(words[w] >> (24 - 8 * i));
    }
    static Uid fromBytes(const void* tuid)
    {
        Uid u;
        if (tuid)
            std::memcpy(u.bytes, tuid, 16);
        return u;
    }
    const char8* tuid() const { return reinterpret_cast<const char8*>(bytes); }
    bool isZero() const
    {
        for (uint8_t b : bytes)
            if (b != 0)
                return false;
        return true;
    }
    // Byte-wise equality with a caller's TUID (null never matches).
    bool matches(const void* tuid) const { return tuid && std::memcmp(bytes, tuid, 16) == 0; }
    friend bool operator==(const Uid& a, const Uid& b) { return std::memcmp(a.bytes, b.bytes, 16) == 0; }
};

// The root of every interface.
class FUnknown {
public:
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;
    static constexpr Uid iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};

protected:
    ~FUnknown() = default;
};

// A byte stream the host and a plug-in exchange state through.
class IBStream : public FUnknown {
public:
    enum SeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* pos) = 0;
    static constexpr Uid iid{0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B};

protected:
    ~IBStream() = default;
};

class ISizeableStream : public FUnknown {
public:
    virtual tresult getStreamSize(int64& size) = 0;
    virtual tresult setStreamSize(int64 size) = 0;
    static constexpr Uid iid{0x04F9549E, 0xE02F4E6E, 0x87E86A87, 0x47F4E17F};

protected:
    ~ISizeableStream() = default;
};

// queryInterface's answer for one interface of an object: stores it with a
// reference when the id is one of the interface's (or FUnknown's).
template <typename I, typename T>
inline bool answerInterface(const TUID iid, void** obj, T* self)
{
    if (!I::iid.matches(iid))
        return false;
    self->addRef();
    *obj = static_cast<I*>(self);
    return true;
}

} // namespace tarvik::vst3
