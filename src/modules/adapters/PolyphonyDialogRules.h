#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tarvik {

// What the polyphony adapter's configuration dialog decides, for the window
// that the GUI library builds: its control ids, labels and choices, the code
// it ends with, and when its retrigger box is enabled. The dialog edits
// PolyphonicNodlet's settings through the editing command.
//
// Threads: GUI thread (pure functions).
class PolyphonyDialogRules {
public:
    enum ControlId : int32_t {
        Confirm = 5100,
        Cancel = 5101,
        Unpolyphonize = 1000,
        VoiceCount = 50000,
    };

    static constexpr const char* kVoicesLabel = "Number of voices: ";
    static constexpr const char* kProtectionLabel = "Note protection: ";
    static constexpr const char* kPriorityLabel = "Stealing priority: ";
    static constexpr const char* kRetriggerLabel = "Retrigger: ";
    static constexpr const char* kUnpolyphonize = "UnPolyphonize";
    static constexpr int64_t kMinVoices = 1;
    static constexpr int64_t kMaxVoices = 128;

    // By note protection and stealing priority value.
    static std::vector<std::string> protectionChoices() { return {"None", "All", "Lowest", "Highest"}; }
    static std::vector<std::string> priorityChoices()
    {
        return {"Arbitrary", "Quietest", "Closest to new", "Oldest", "Newest"};
    }

    // The confirm button ends the dialog with Confirm only for a voice count
    // the adapter accepts, else as Cancel.
    static int32_t confirmResult(int64_t voices)
    {
        return voices >= kMinVoices && voices <= kMaxVoices ? Confirm : Cancel;
    }
    // Retrigger only means something for a single voice.
    static bool retriggerEnabled(int64_t voices) { return voices == 1; }
};

} // namespace tarvik
