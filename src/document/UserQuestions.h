#pragma once
#include <string>

namespace tarvik {

// The questions a patch load may have to ask the user (missing media files,
// files a module needs). The GUI layer installs dialogs; tests install a
// double. Without one, nothing is asked: the answer is "no" and no file is
// chosen.
//
// Threads: GUI thread (the load's thread); the dialogs are modal.
class UserQuestions {
public:
    virtual ~UserQuestions() = default;
    // A yes/no question; true for yes.
    virtual bool askYesNo(const std::string& message, const std::string& caption) = 0;
    // A file dialog for one existing file, starting in folder (empty: none)
    // with the proposed name; true and the chosen path on OK.
    virtual bool chooseFile(const std::string& message, const std::string& folder, const std::string& name,
                            std::string& chosen) = 0;

    // Not owned; null while no GUI is there.
    static void install(UserQuestions* questions);
    static UserQuestions* installed();

    // The installed questions, or the silent answers.
    static bool ask(const std::string& message, const std::string& caption);
    static bool choose(const std::string& message, const std::string& folder, const std::string& name,
                       std::string& chosen);
};

} // namespace tarvik
