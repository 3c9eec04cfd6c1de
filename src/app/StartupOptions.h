#pragma once
#include <cstdint>
#include <string>

namespace tarvik {

// What the command line and the params file decide at start-up: master or
// ReWire slave, the sample rate and block size to start with (-1: none
// given) and the patch to open ("" none).
struct StartupOptions {
    static constexpr int64_t kMaxSampleRate = 768000;
    static constexpr int64_t kMaxBlockSize = 8192;
    static constexpr const char* kParamsFileName = "nodlet.params";

    bool slaveMode = false;
    int64_t sampleRate = -1;
    int64_t blockSize = -1;
    std::string file;

    // A number line read like a stream extraction of a signed integer
    // (leading blanks skipped, text after the digits ignored). Only a value
    // from 1 to maximum counts; anything else is -1, so 0, negative and
    // huge numbers never reach the instance.
    static int64_t startNumber(const std::string& line, int64_t maximum);
    // The same bound for a number from the command line.
    static int64_t startNumber(int64_t value, int64_t maximum);

    enum class ParamsFile { Missing, Read, Refused };
    // Applies the params file at path: line 1 "rewire" exactly makes the
    // process a slave; lines 2 and 3, when present, replace the sample rate
    // and the block size (a bad number gives -1); a missing line keeps what
    // the command line gave. The file is read only when it is a regular
    // file of the user, not a link, in a folder of the user's that nobody
    // else may enter (the private temporary folder); otherwise Refused and
    // nothing changes. modified receives the file's modification time in
    // seconds when it is read. Main thread.
    ParamsFile applyParamsFile(const std::string& path, int64_t& modified);
};

} // namespace tarvik
