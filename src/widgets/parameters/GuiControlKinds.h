#pragma once
#include <optional>
#include <string>

class wxWindow;

namespace tarvik {

// The GUI control kinds a parameter can carry (0..19) and the ones a user
// may choose for an exported group parameter. GUI thread (translation).
class GuiControlKinds {
public:
    static constexpr int kOfferedCount = 16;

    // The translated label of a kind; "Unknown" outside 0..19.
    static std::string label(int kind);
    // The text and the stored kind of an offered position (0..15); -1 for a
    // position outside the list.
    static std::string offeredText(int position);
    static int offeredKind(int position);
    // Runs "GUI Control Selection" for the named parameter; the chosen
    // position, or none after Cancel, the close box or an empty selection.
    static std::optional<int> choose(wxWindow* parent, const std::string& parameterName);
};

// The label of a kind, as the lists of exported parameters show it.
inline std::string guiControlLabel(int kind)
{
    return GuiControlKinds::label(kind);
}

} // namespace tarvik
