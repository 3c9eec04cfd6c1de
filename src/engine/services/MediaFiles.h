#pragma once
#include <string>

namespace tarvik {

// What the engine needs of the process-wide media pool: loading a file by
// path and unloading one by its pool name. The media pool installs itself
// when it is created; until then requests are dropped with a log line.
//
// Threads: GUI thread.
class MediaFiles {
public:
    virtual ~MediaFiles() = default;
    // The pool's status: 3 not found, 4 and 5 load errors, else success.
    virtual int loadFile(const std::string& path) = 0;
    virtual void removeFile(const std::string& name) = 0;

    static void install(MediaFiles* pool);
    static MediaFiles* installed();
};

} // namespace tarvik
