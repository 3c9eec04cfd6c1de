#pragma once
#include <functional>
#include <string>

namespace tarvik {

// How the core shows messages to the user. The GUI layer installs the real
// one (message boxes); without one, messages only reach the log. Tests
// install a fake that records them.
//
// Threads: show* on the GUI thread (the core posts an instance event from
// other threads); install at start-up and exit.
class UserMessenger {
public:
    enum Kind { Error = 0, Warning = 1, Information = 2 };
    enum Flags { ButtonOK = 0, ButtonCancel = 4 };

    virtual ~UserMessenger() = default;

    // A message with an OK button (and Cancel with ButtonCancel): shown at
    // once when the main window is up or force is set, otherwise kept until
    // it is. Answers true unless the user cancelled.
    virtual bool showMessage(const std::string& text, Kind kind, int flags, bool force) = 0;
    // A modal alert without parent window, with an OK button; returns once
    // the user dismissed it.
    virtual void showAlert(const std::string& message, const std::string& caption, Kind kind) = 0;
    // Runs show once the event being handled has returned, so that a modal
    // loop it runs does not hold up that handler's later events (the GUI
    // timer does not tick again inside its own tick). At once by default.
    virtual void runLater(std::function<void()> show) { show(); }

    // The process-wide messenger, or null. Not owned.
    static void install(UserMessenger* messenger);
    static UserMessenger* installed();

    // showMessage / showAlert on the installed messenger; without one the
    // texts are logged (errors as error lines) and showMessage answers true.
    static bool message(const std::string& text, Kind kind, int flags = ButtonOK, bool force = false);
    static void alert(const std::string& message, const std::string& caption, Kind kind);

    // Between hold and release on one thread, messages with only an OK
    // button and alerts are kept (message answers true) instead of shown;
    // the release that ends the outermost hold shows them in order. A
    // command run from a queue holds its messages so that their modal loops
    // do not run inside the pass that later commands wait behind. Messages
    // asking OK or Cancel are shown at once: their caller needs the answer.
    // The kept messages are shown through runLater.
    static void hold();
    static void release();
};

} // namespace tarvik
