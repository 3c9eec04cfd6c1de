#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace tarvik {

// The record posted to a patch instance (NodletContext::pushEvent) and
// queued for the GUI thread. 584 bytes, copied whole. Posters zero-fill it
// and write the texts bounded: the UID at most 63 characters; a single text
// may run on from `text` into `text2` (511 characters at most).
struct InstanceEvent {
    uint32_t kind = 0;
    char uid[68] = {};
    char text[256] = {};
    char text2[256] = {};

    // Every kind of event an instance is posted, by the module graph, the
    // engine, the devices and the GUI.
    enum Kind : uint32_t {
        Redraw = 0,
        Modified = 1,
        Crash = 2,
        Stop = 3,
        DSPChange = 4,
        ErrorMessage = 5,
        LoadMedia = 6,
        ShowWindow = 7,
        HideWindow = 8,
        Rename = 9,
        ReplaceDevice = 11,
        ModuleCommand = 12,
        PinsChanged = 13,
        ShowGroup = 14,
        ShowRootGroup = 15,
        ConfigChanged = 16,
        Start = 17,
        MIDIDeviceAdded = 18,
        MIDIDeviceRemoved = 19,
        MIDIDeviceRenamed = 20,
        ErrorLine = 22,
    };

    InstanceEvent() = default;
    InstanceEvent(uint32_t k, std::string_view id) : kind(k) { setUID(id); }

    void setUID(std::string_view id) { copyBounded(uid, 63, id); }
    // One text of up to 511 characters across text and text2.
    void setLongText(std::string_view t) { copyBounded(text, 511, t); }
    void setText(std::string_view t) { copyBounded(text, 255, t); }
    void setText2(std::string_view t) { copyBounded(text2, 255, t); }
    // The text written by setLongText.
    std::string_view longText() const { return std::string_view(text, ::strnlen(text, 511)); }

private:
    static void copyBounded(char* dst, size_t maxChars, std::string_view src)
    {
        size_t n = src.size() < maxChars ? src.size() : maxChars;
        std::memcpy(dst, src.data(), n);
        dst[n] = '\0';
    }
};

static_assert(sizeof(InstanceEvent) == 584, "InstanceEvent layout is fixed");
static_assert(offsetof(InstanceEvent, uid) == 4);
static_assert(offsetof(InstanceEvent, text) == 72);
static_assert(offsetof(InstanceEvent, text2) == 328);

} // namespace tarvik
