#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarvik {

// One application command for the GUI thread (MainDispatchQueue): a kind
// and a zero-terminated text of at most 2047 characters, the rest zero.
// 2052 bytes, copied whole; it never points into the poster's memory.
// PlayToggle with the text "1" or "0" asks for that play state (toggling
// only when the patch is not in it); without text it toggles.
struct DispatchRecord {
    enum Kind : int32_t {
        LoadMedia = 0,
        UnloadMedia = 1,
        OpenPatch = 2,
        PlayToggle = 3,
        ImportPatch = 4,
        Save = 5,
        SaveAs = 6,
        SaveCopy = 7,
        Offline = 8,
    };
    static constexpr size_t kPayloadSize = 2048;

    int32_t kind = 0;
    char payload[kPayloadSize] = {};

    DispatchRecord() = default;
    DispatchRecord(int32_t k, std::string_view text) : kind(k) { setText(text); }

    // Zeroes the payload, then copies at most 2047 characters.
    void setText(std::string_view text)
    {
        std::memset(payload, 0, sizeof payload);
        size_t n = text.size() < kPayloadSize - 1 ? text.size() : kPayloadSize - 1;
        std::memcpy(payload, text.data(), n);
    }
    std::string_view text() const { return std::string_view(payload, ::strnlen(payload, kPayloadSize)); }
};

static_assert(sizeof(DispatchRecord) == 2052, "DispatchRecord layout is fixed");
static_assert(offsetof(DispatchRecord, payload) == 4);

} // namespace tarvik
