#pragma once
#include "model/context/UserMessenger.h"

#include <string>
#include <vector>

namespace tarvik::test {

// A messenger that keeps what the program shows the user: each message and
// alert text in order, with the kinds of the messages; questions are
// answered with `answer` (false: Cancel). Install it where a test needs it.
class ShownTexts : public UserMessenger {
public:
    bool showMessage(const std::string& text, Kind kind, int, bool) override
    {
        shown.push_back(text);
        kinds.push_back(kind);
        return answer;
    }
    void showAlert(const std::string& message, const std::string&, Kind) override { shown.push_back(message); }
    std::vector<std::string> shown;
    std::vector<Kind> kinds;
    bool answer = true;
};

} // namespace tarvik::test
