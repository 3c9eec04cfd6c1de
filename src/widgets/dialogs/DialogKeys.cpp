#include "widgets/dialogs/DialogKeys.h"

namespace tarvik {

namespace {
// The toolkit's key codes (wxKeyCode): they are ASCII below 128.
constexpr int kEscape = 27;
constexpr int kReturn = 13;
constexpr int kPeriod = 46;
constexpr int kKeypadEnter = 370;
} // namespace

DialogKeys::Meaning DialogKeys::classify(int keyCode, bool ctrlDown)
{
    if (keyCode == kEscape || (keyCode == kPeriod && ctrlDown))
        return Cancel;
    if (keyCode == kReturn || keyCode == kKeypadEnter)
        return OK;
    return None;
}

} // namespace tarvik
