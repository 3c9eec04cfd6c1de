#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>

// Where the device library and the application meet first: the pid and
// params files in the private temporary folder (getNodletTempDir, 0700),
// the application's settings, and the launch of the installed program.
// Files are written through a temporary name and a rename and never through
// a planted link.
//
// Threads: the mixer's main thread (device object set-up and clean-up, the
// panel calls); never a real-time thread.

// The integer setting of the application's domain "com.tarvik.nodlet";
// -1 when it is missing (a stored -1 reads as missing).
int64_t getKeyLong(const std::string& key);

// "nodlet.pid": this process's id as text, zero bytes up to 1000.
void writeZePid();
// "nodlet.params": "rewire\n<rate>\n<block>\n" for kind 1, empty for any
// other kind. True also when the file could not be written (logged).
bool writeParamsFile(int32_t sampleRate, int32_t blockSize, int32_t kind);
// True when the params file existed and was removed.
bool deleteParamsFile();
bool paramFileExists(int64_t& modificationSeconds);
// False when there is no params file. Line 1 "rewire" sets kind 1; lines 2
// and 3 set the rate and block size (-1 when they hold no number); a line
// that is missing leaves its value as it was.
bool readParamsFile(int32_t& sampleRate, int32_t& blockSize, int32_t& kind);

// Starts "<Application.baseDir>/Nodlet64" with an argument vector. False when
// the folder is not set, the program is missing or cannot be started.
bool launchNodlet();
// The process launchNodlet last started (0 for none); a child that ended is
// reaped here. Never waits.
pid_t launchedNodletPid();
