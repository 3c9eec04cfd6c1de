/*
 * Shared parts for the OSC tests: a fixture that builds a patch on a fake context, a module whose
 * parameters each test chooses, and recorders for log lines and monitor text. Bytes made by
 * message go out through a LoopbackSocket, and eventually waits for the effect on the receiving
 * side. What another thread may write, the module's messages and the log lines, is kept under a
 * mutex; the monitor text is not.
 */
#pragma once
#include "model/context/DSPInfo.h"
#include "model/module/Nodlet.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "osc/OSCMonitor.h"
#include "osc/OSCMonitorView.h"
#include "osc/packet/OSCPacketWriter.h"
#include "support/FakeNodletContext.h"
#include "util/Log.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvik::test {

// A module with only the parameters a test gives it.
class OSCTestModule : public Nodlet {
public:
    explicit OSCTestModule(const std::string& name)
    {
        changeCapabilities().flags(0);
        changeCapabilities().window(GUINone);
        declare("com.tarvik.test.OSCTestModule", getInstanceName());
        setInstanceName(name);
    }
    void process() override {}
    // The pointer returned is for the test to use while the module lives; the parameter has been
    // added to the module.
    Parameter* real(int id, const std::string& name, double value, double low, double high, int curve = 0)
    {
        auto* p = new Parameter(this, id, name, value, low, high, 0.01, 1, true, "", 2, curve);
        addParameter(p);
        return p;
    }
    Parameter* integer(int id, const std::string& name, int value, int low, int high)
    {
        // Here the limits follow the fifth and sixth arguments, not the value directly as in real,
        // so the two argument lists are not interchangeable.
        auto* p = new Parameter(this, id, name, value, 1, "", low, high, 0);
        addParameter(p);
        return p;
    }
    // Receive thread.
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(address);
        (void)args;
    }
    // Returns a copy made under the lock, so the caller can look through it while more messages
    // arrive. Two calls may give different lists.
    std::vector<std::string> messages() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

// Log lines collected from any thread.
class ThreadLogCapture {
public:
    ThreadLogCapture()
    {
        // The sink captures this object, so it has to be taken out again before the object goes.
        // The sink it replaces is kept for that.
        previous_ = Log::setSink(
            [this](Log::Level, const std::string& text) {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(text);
            },
            true);
    }
    // Puts back the sink found at construction, so nested captures must end in the reverse order
    // of their start.
    ~ThreadLogCapture() { Log::setSink(previous_); }
    bool contains(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& line : lines_)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    int count(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const std::string& line : lines_)
            n += line.find(text) != std::string::npos;
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    Log::Sink previous_;
};

// A monitor window stand-in that keeps what it was shown.
class RecordingMonitorView : public OSCMonitorView {
public:
    void clearGroup(int group) override
    {
        text[group].clear();
        ++clears[group];
    }
    void appendToGroup(int group, const std::string& t) override { text[group] += t; }
    // Indexed by the monitor's group number, which must be 0 to 2. There is no lock, so read it on
    // the thread that runs the monitor's idle pass.
    std::string text[3];
    int clears[3] = {};
};

// Waits for a condition for at most two seconds.
inline bool eventually(const std::function<bool()>& condition)
{
    // The steady clock is not moved by changes of the system time, so the wait can be neither cut
    // short nor stretched by them.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last look, in case the condition came true during the final sleep. The condition runs
    // many times and must stand being repeated.
    return condition();
}

// A UDP socket on the loopback address with a port the system picked.
class LoopbackSocket {
public:
    LoopbackSocket()
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still zero, which asks the system to choose; getsockname then
        // tells which one it took.
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        socklen_t length = sizeof local;
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        port = ntohs(local.sin_port);
        // Keeps receive from blocking for ever when no answer comes.
        timeval timeout{2, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~LoopbackSocket() { close(fd); }
    void sendTo(int toPort, const std::vector<uint8_t>& packet) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(toPort));
        sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // One datagram, or empty after the time-out.
    std::vector<uint8_t> receive() const
    {
        // Larger than any UDP datagram, so none is cut off.
        std::vector<uint8_t> data(65536);
        const ssize_t n = recv(fd, data.data(), data.size(), 0);
        // recv gives -1 on a time-out, and that as well as an empty datagram ends as an empty
        // vector.
        data.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return data;
    }
    int fd = -1;
    int port = 0;
};

// One message as bytes.
inline std::vector<uint8_t> message(const char* address, std::vector<OSCSendArgument> args = {})
{
    // Room for one message of up to 2048 bytes, cut down afterwards to what the writer used.
    std::vector<uint8_t> buffer(2048);
    OSCPacketWriter writer(buffer.data(), buffer.size());
    writeOSCMessage(writer, address, args.data(), args.size());
    buffer.resize(writer.size());
    return buffer;
}

// A stand-in for the patch: a root group with an instance context.
class PatchFixture : public ::testing::Test {
protected:
    DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    FakeNodletContext context{&dsp};
    // Must stay below dsp and context: makeGroup uses both while the members are being built, and
    // in reverse order the patch is destroyed before them.
    std::unique_ptr<NodletGroup> root{makeGroup(nullptr, "Root")};

    NodletGroup* makeGroup(NodletGroup* parent, const std::string& name)
    {
        auto* group = new NodletGroup(parent);
        group->setInstanceName(name);
        // Groups and modules get their context before they join a parent. Only the root has no
        // parent, and its owner is the fixture.
        group->init(&context, &dsp);
        if (parent)
            parent->addNodlet(group);
        return group;
    }
    OSCTestModule* module(NodletGroup& group, const std::string& name)
    {
        auto* m = new OSCTestModule(name);
        m->init(&context, &dsp);
        group.addNodlet(m);
        return m;
    }
};

} // namespace tarvik::test
