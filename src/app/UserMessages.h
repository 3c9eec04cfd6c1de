#pragma once
#include "model/context/GuiIdleListener.h"
#include "model/context/UserMessenger.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvik {

// A message kept until the main window is up.
struct QueuedMessage {
    std::string text;
    int32_t kind;
    int32_t flags;
};

// The one way the application tells the user something. Messages that are
// not forced wait in the queue while start-up runs and are shown in order
// once the GUI is ready; kind 0 is an error (an "E:" line and a critical
// alert), every other kind information; flags with the bit 4 add "Cancel"
// to "OK". The alert itself is drawn by the presenter the application sets.
//
// GUI thread only.
class UserMessages : public UserMessenger {
public:
    enum Style { Information = 1, Critical = 2 };
    struct Alert {
        std::string title;  // always "Tarvik Nodlet"
        std::string text;
        Style style;
        bool withCancel;
    };
    // Shows the alert modally; true when it ended with OK.
    using Presenter = std::function<bool(const Alert&)>;

    void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
    bool hasPresenter() const { return bool(presenter_); }
    // How runLater hands its work to the event loop (the application posts
    // it as an event of its own); without one it runs at once.
    using Deferrer = std::function<void(std::function<void()>)>;
    void setDeferrer(Deferrer deferrer) { deferrer_ = std::move(deferrer); }
    bool hasDeferrer() const { return bool(deferrer_); }
    void runLater(std::function<void()> show) override;
    bool guiReady() const { return guiReady_; }
    void setGuiReady() { guiReady_ = true; }
    const std::vector<QueuedMessage>& queue() const { return queue_; }
    // The program is ending: from here on no alert is shown (an error is
    // still logged) and showMessage answers false at once.
    void setClosing() { closing_ = true; }
    bool closing() const { return closing_; }

    // Shows every queued message (not forced) in order, then empties the
    // queue. Once stop answers true (asked before each) the rest are not
    // shown, as while closing: an error still writes its line.
    void drain(const std::function<bool()>& stop = nullptr);

    bool showMessage(const std::string& text, Kind kind, int flags, bool force) override;
    void showAlert(const std::string& message, const std::string& caption, Kind kind) override;

private:
    bool present(const std::string& text, int32_t kind, int32_t flags, bool shown = true);

    Presenter presenter_;
    Deferrer deferrer_;
    bool guiReady_ = false;
    bool closing_ = false;
    std::vector<QueuedMessage> queue_;
};

} // namespace tarvik
