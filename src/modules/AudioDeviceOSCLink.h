#pragma once

namespace tarvik {

// Joins the audio device to OSC, which sit side by side below the modules:
// the OSC preference methods ("/Preferences/DSP/...") reach the audio
// device policy, and a device rate notification goes out as the creator
// message "/AudioDevice/SampleRate". Called once by registerBuiltinModules;
// later calls change nothing.
//
// Threads: the GUI thread (start-up).
void linkAudioDeviceToOSC();

} // namespace tarvik
