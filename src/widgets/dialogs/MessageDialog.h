#pragma once
#include "model/context/GuiIdleListener.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarvik::nodlet {

// The record behind one message alert while it is on screen: the message,
// its style and buttons, the alert's handle, and, ticked with the GUI idle
// time, the automatic dismissal: once the timeout has passed (counted from
// the first tick) it presses the alert's "OK", whatever the kind. A question
// with "OK" and "Cancel" waits for the user: its "OK" deletes or overwrites
// a file, which is never done on the user's behalf.
// GUI thread only.
class MessageDialog : public GuiIdleListener {
public:
    enum Kind { Warning = 0, Information = 1, Error = 2 };

    // The alert on screen, as the shell shows it.
    class Alert {
    public:
        virtual ~Alert() = default;
        virtual int buttonCount() const = 0;
        // Ends the alert as a press of its first button ("OK") would.
        virtual void pressFirstButton() = 0;
    };

    struct AlertRecord {
        std::string title;
        std::string text;
        int kind = Information;
        int twoButtons = 0;
        Alert* handle = nullptr;  // set while the alert runs, not owned
        bool clicked = false;
    };

    MessageDialog(const std::string& title, const std::string& text, int kind, int twoButtons);

    void OnIdle(double elapsedMs) override;
    // The idle step: presses "OK" of a single-button alert once the timeout
    // has passed.
    void onGuiIdle(double elapsedMs);
    // Whether the record may dismiss its alert by itself at all.
    bool mayCloseItself() const;

    static constexpr uint32_t kTimeoutMs = 5000;

    std::string title;
    std::string text;
    int kind;
    int twoButtons;
    std::unique_ptr<AlertRecord> alert;
    bool autoClose = false;
    uint32_t timeout = 0;
    double elapsed = 0.0;
};

} // namespace tarvik::nodlet
