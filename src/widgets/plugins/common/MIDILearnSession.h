#pragma once
#include <functional>
#include <string>

namespace tarvik {

class MIDIParamsSource;
class MIDIParamsSourceLifeListener;
class Parameter;

// The MIDI learn states of a plug-in window, without the window: off; on
// without a target (waiting for a touched parameter); on with a target
// (waiting for a controller of the source); back to on without a target
// after each link. The window answers the start dialogs and shows the
// status texts this hands it.
//
// GUI thread only.
class MIDILearnSession {
public:
    // listener: what the source tells when it goes; status: the window's
    // status line.
    MIDILearnSession(MIDIParamsSourceLifeListener* listener, std::function<void(const std::string&)> status);
    ~MIDILearnSession();
    MIDILearnSession(const MIDILearnSession&) = delete;
    MIDILearnSession& operator=(const MIDILearnSession&) = delete;

    // Learning from the source (looked up again by the caller) with the CC
    // type a controller source must match.
    void begin(MIDIParamsSource* source, int ccType);
    // Off: the source is let go (its pending learn cancelled when a target
    // was set) and the target forgotten.
    void end();
    // The parameter the user moved becomes the target (its name the status
    // text) and the source is polled at once; null drops the target and
    // cancels the source's learn. The same parameter again does nothing.
    void touch(Parameter* parameter);
    // The idle tick: links the controller the source learnt to the target;
    // the status then reads "<target>: <controller>" and the next touched
    // parameter can be learnt. A refused link keeps the target.
    void poll();
    // The source is being destroyed: learning ends without calling it.
    void sourceDestroyed();

    bool isLearning() const { return learning_; }
    Parameter* target() const { return target_; }
    MIDIParamsSource* source() const { return source_; }

private:
    MIDIParamsSourceLifeListener* listener_;
    std::function<void(const std::string&)> status_;
    MIDIParamsSource* source_ = nullptr;
    Parameter* target_ = nullptr;
    int ccType_ = 0;
    bool learning_ = false;
};

} // namespace tarvik
