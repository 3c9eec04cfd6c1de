#pragma once
#include "model/context/GuiIdleListener.h"
#include "platform/instance/PInstanceChannel.h"
#include "platform/power/PPowerEvents.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// What the desktop asks of the running program between its own events:
// files handed over by a later start, and the machine going to sleep or
// waking up. Both are taken on the GUI idle tick (poll).
class DesktopRequests : public GuiIdleListener {
public:
    using OpenFiles = std::function<void(const std::vector<std::string>& files)>;
    using Power = std::function<void(uint32_t message)>;

    // Starts listening for later starts at socketPath; false when another
    // program listens there already or the socket cannot be made.
    bool listen(const std::string& socketPath, OpenFiles openFiles);
    // Starts taking power messages from backend (null: none).
    bool watchPower(std::unique_ptr<PPowerEvents::Backend> backend, Power power);
    void stop();

    PPowerEvents& power() { return power_; }

    // Hands over what arrived. GUI thread.
    void poll();
    void OnIdle(double) override { poll(); }

    // The files named on a command line, made absolute against folder (the
    // starting program's working folder): every argument that is not an
    // option or an option's value.
    static std::vector<std::string> commandLineFiles(int argc, char** argv, const std::string& folder);

    // Where the running program listens: below $NODLET_ROOT (the folder that
    // keeps a test run's files apart) when set, else PInstanceSocketPath.
    static std::string socketPath();

    // A later start: when a program already listens at socketPath and takes
    // the command line's files, true (this start ends). Without files, or
    // without a running program that takes them, false.
    static bool handOver(int argc, char** argv, const std::string& socketPath);

    // The power rules: sleep is always allowed; after the wake-up the HID
    // devices are built anew when the HID manager had found devices.
    static void onSystemPower(uint32_t message);

private:
    PInstanceServer server_;
    OpenFiles openFiles_;
    PPowerEvents power_;
    bool opening_ = false;
};

} // namespace tarvik
