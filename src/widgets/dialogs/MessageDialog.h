#pragma once
#include "model/context/GuiIdleListener.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarvik::nodlet {

// The record behind one message alert while it is on screen: the message,
// its style and buttons, the alert's handle, and, registered with the GUI
// timer, the automatic dismissal. Only an informational alert with its one
// "OK" button closes by itself once the timeout has passed (counted in GUI
// idle time from registration); errors and questions with two buttons wait
// for the user, so that nothing is ever confirmed on the user's behalf.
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
    // The idle step: presses "OK" of an informational single-button alert
    // once the timeout has passed.
    void onGuiIdle(double elapsedMs);
    // Whether the record may dismiss its alert by itself at all.
    bool mayCloseItself() const;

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
