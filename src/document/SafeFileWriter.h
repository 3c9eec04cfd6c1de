#pragma once
#include <fstream>
#include <string>

namespace tarvik {

// Replaces a file without ever leaving it half written: the text goes into
// a new file beside the target (named after it, cut to the longest file
// name the file system takes), every write is checked, the new file is
// flushed to disk and then renamed over the target. With keepPrevious the
// target's former content is first kept as "<target>.previous" (replacing
// an older one). Until commit succeeds the target is untouched; a writer
// destroyed without a successful commit removes its temporary file.
//
// One object per save; main thread.
class SafeFileWriter {
public:
    explicit SafeFileWriter(std::string target);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file; false (with the system's reason) when the
    // folder cannot take it.
    bool open(std::string& error);
    // The stream to write to (valid after a successful open), in the
    // classic locale.
    std::ostream& stream() { return out_; }
    // Checks the writes, flushes, syncs and renames. False, with the reason,
    // when any step failed; the target then keeps its former content.
    bool commit(bool keepPrevious, std::string& error);

    // The system error number of the last failure of open or commit (0
    // when it had none, as for a write that failed without one).
    int errorNumber() const { return errorNumber_; }

    const std::string& target() const { return target_; }
    static std::string previousPath(const std::string& target) { return target + ".previous"; }

private:
    // Flushes and closes the stream without letting an exception out; true
    // when everything written reached the file.
    bool finishStream();
    void discard();
    void keepPreviousVersion();

    std::string target_;
    std::string temp_;
    std::ofstream out_;
    bool committed_ = false;
    int errorNumber_ = 0;
};

} // namespace tarvik
