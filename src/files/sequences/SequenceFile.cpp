/*
 * Reads and writes the raw step table and channel assignment of a step sequence bank. Loading
 * overlays the file's bytes on copies of the bank's present contents, takes the cells first, then
 * checks the assignment as a whole before storing it. Saving fills a temporary file next to the
 * target and renames it only after the writes, the sync and the close have succeeded.
 */
#include "files/sequences/SequenceFile.h"

#include "util/FolderSync.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace tarvik::sequence_file {

Result load(const std::string& path, StepSequenceBank& bank)
{
    std::string native;
    localToFileSystem(path, native);
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f)
        return Result::CannotOpen;
    std::vector<int8_t> table(bank.cells.begin(), bank.cells.begin() + StepSequenceBank::kStoredBytes);
    const size_t cells = std::fread(table.data(), 1, table.size(), f);
    std::array<uint8_t, StepSequenceBank::kAssignmentBytes> bytes{};
    std::memcpy(bytes.data(), bank.seqsPlaying.data(), bytes.size());
    // The assignment is read only after a complete table; a shorter file gives 0 here, which keeps
    // the channels as they were.
    const size_t assigned = cells == table.size() ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
    std::fclose(f);

    std::copy(table.begin(), table.end(), bank.cells.begin());
    // The flags are derived from the cells and not stored in the file, so a bulk copy has to
    // rebuild them.
    bank.recomputeNoteUsed();
    if (assigned == 0)
        return Result::Loaded;
    std::array<uint32_t, StepSequenceBank::kChannels> values{};
    std::memcpy(values.data(), bytes.data(), bytes.size());
    const auto tooLarge = [&values] {
        return std::any_of(values.begin(), values.end(),
                           [](uint32_t v) { return v > uint32_t(StepSequenceBank::kStoredSequences); });
    };
    // A valid value fits in its lowest byte: 5 written in the other order reads as 0x05000000 =
    // 83886080, far above 64, and the swap restores 5.
    if (tooLarge()) {
        Log::info("MIDIStepSequencer sequence file written in the other byte order: assignment swapped");
        for (uint32_t& v : values)
            v = __builtin_bswap32(v);
        if (tooLarge()) {
            Log::error("MIDIStepSequencer sequence file %s: channel assignment refused", path.c_str());
            return Result::BadAssignment;
        }
    }
    for (size_t c = 0; c < values.size(); ++c)
        bank.seqsPlaying[c] = static_cast<int32_t>(values[c]);
    return Result::Loaded;
}

bool save(const std::string& path, const StepSequenceBank& bank)
{
    std::string native;
    localToFileSystem(path, native);
    const std::string temporary = native + ".saving";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        Log::error("MIDIStepSequencer cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bank.cells.data(), 1, StepSequenceBank::kStoredBytes, f) == StepSequenceBank::kStoredBytes;
    ok = ok && std::fwrite(bank.seqsPlaying.data(), 1, StepSequenceBank::kAssignmentBytes, f) ==
                   StepSequenceBank::kAssignmentBytes;
    // On disk before the rename: a crash must find the old file or the
    // whole new one, never an empty one in its place.
    ok = ok && std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    // fclose stands first so that the file is closed even after a failed write; its own failure
    // counts too.
    ok = std::fclose(f) == 0 && ok;
    std::error_code error;
    if (ok)
        std::filesystem::rename(temporary, native, error);
    if (!ok || error) {
        Log::error("MIDIStepSequencer cannot write %s", path.c_str());
        std::filesystem::remove(temporary, error);
        return false;
    }
    syncFolderOf(native);  // the rename itself lasts through a crash
    return true;
}

} // namespace tarvik::sequence_file
