/*
 * Converts a step sequencer's bank and play list to string properties and back. Encoding
 * compresses the 64 stored sequences, turns the binary blocks into base64 with a sum for each, and
 * writes the events as text lines. Decoding works block by block: the step table and the channel
 * assignment are each decoded into scratch memory, checked, and copied over only when accepted, so
 * one damaged block does not stop the others. The play list follows in a fixed order, because its
 * size must be settled before its lines can be applied.
 */
#include "files/sequences/StepSequenceProperties.h"

#include "platform/hosttime/PHostTime.h"
#include "util/Base64.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>

namespace tarvik::step_sequence_properties {
namespace {

// The compressed step table can be no longer than zlib's bound for it.
uLong maxCompressedSize()
{
    // This also sizes the output buffer in encode, so compress has room even for a table that does
    // not shrink.
    return compressBound(static_cast<uLong>(StepSequenceBank::kStoredBytes));
}

// A base64 text that cannot decode to more than bytes.
bool textFits(const std::string& text, uint64_t bytes)
{
    // For 64 bytes the limit is 66 / 3 * 4 + 8 = 96 characters, 8 more than the padded text of 88.
    // The slack means that callers still have to compare the decoded count.
    return text.size() <= (bytes + 2) / 3 * 4 + 8;
}

std::string bpmText(double bpm)
{
    std::string text;
    PDoubleToString(text, bpm, true);
    return text;
}

double secondsSince(uint64_t startNs)
{
    return static_cast<double>(PHostTimeNanos() - startNs) * 1e-9;
}

const char* const kDamaged = "The step sequences stored in the patch are damaged and were not loaded.";
const char* const kAssignmentDamaged =
    "The step sequencer's channel assignment stored in the patch is damaged and was not loaded.";

// False when the sum is stored and differs.
bool sumMatches(const Lookup& lookup, const char* key, int64_t sum)
{
    std::string text;
    // A missing sum is accepted, so a block stored without one still loads.
    if (!lookup(key, text))
        return true;
    return std::strtoll(text.c_str(), nullptr, 10) == sum;
}

bool checksumOk(const Lookup& lookup, int64_t sum)
{
    if (sumMatches(lookup, "sequencesSum", sum))
        return true;
    Log::error("ERROR! Checksum failed on sequences load!");
    return false;
}

// The stored table into a scratch buffer; copied into the bank only when
// the whole block checks out (its sum first).
bool decodeSequences(const Lookup& lookup, const std::string& text, std::vector<int8_t>& table)
{
    int64_t sum = 0;
    std::string flag;
    // Any value other than yes, or no property at all, selects the uncompressed form below.
    const bool compressed = lookup("sequencesCompressed", flag) && flag == "yes";
    uint64_t count = 0;
    if (compressed) {
        std::string sizeText;
        lookup("sequencesCompressedSize", sizeText);
        const unsigned long n = std::strtoul(sizeText.c_str(), nullptr, 10);
        // A missing or unreadable size parses as 0 and is refused here. The text is measured
        // before the decode buffer is allocated, so an oversized property cannot force a huge
        // allocation.
        if (n == 0 || n > maxCompressedSize() || !textFits(text, n)) {
            Log::error("MIDIStepSequencer sequences refused: compressed size %lu, text of %zu characters", n,
                       text.size());
            return false;
        }
        std::vector<uint8_t> packed(PBase64DecodedSize(text));
        PBase64Decode(text, count, sum, packed.data());
        // The sum covers the packed bytes, so it can be tested before zlib sees them.
        if (!checksumOk(lookup, sum))
            return false;
        // uncompress is told to read n bytes, so n has to equal what was really decoded into
        // packed.
        if (count != n) {
            Log::error("MIDIStepSequencer sequences refused: %llu bytes decoded, %lu stored",
                       static_cast<unsigned long long>(count), n);
            return false;
        }
        // Goes in as the room in table and comes back as the bytes written. A stream that needs
        // more room fails with a status, while one that ends early can return Z_OK with a smaller
        // length, so both are tested.
        uLongf unpacked = static_cast<uLongf>(table.size());
        const int status = uncompress(reinterpret_cast<Bytef*>(table.data()), &unpacked, packed.data(),
                                      static_cast<uLong>(n));
        if (status != Z_OK || unpacked != StepSequenceBank::kStoredBytes) {
            Log::error("MIDIStepSequencer sequences refused: uncompress gave %d and %lu bytes", status,
                       static_cast<unsigned long>(unpacked));
            return false;
        }
        return true;
    }
    // The uncompressed form may hold all 65 sequences, 266240 bytes, or just the 64 stored ones,
    // 262144 bytes; the bound here allows the longer one.
    if (!textFits(text, StepSequenceBank::kAllBytes)) {
        Log::error("MIDIStepSequencer sequences refused: text of %zu characters", text.size());
        return false;
    }
    std::vector<int8_t> raw(PBase64DecodedSize(text));
    PBase64Decode(text, count, sum, raw.data());
    if (!checksumOk(lookup, sum))
        return false;
    if (count < StepSequenceBank::kStoredBytes || count > StepSequenceBank::kAllBytes) {
        Log::error("MIDIStepSequencer sequences refused: %llu bytes decoded",
                   static_cast<unsigned long long>(count));
        return false;
    }
    // A 65th sequence in the text is dropped.
    std::copy_n(raw.begin(), StepSequenceBank::kStoredBytes, table.begin());
    return true;
}

void loadSequences(const Lookup& lookup, StepSequenceBank& bank, std::vector<std::string>& problems)
{
    std::string text;
    if (!lookup("sequences", text))
        return;
    try {
        std::vector<int8_t> table(StepSequenceBank::kStoredBytes);
        if (!decodeSequences(lookup, text, table)) {
            problems.push_back(kDamaged);
            return;
        }
        std::copy(table.begin(), table.end(), bank.cells.begin());
        // The last sequence stands for silence and is never taken from the patch, so it is zeroed
        // along with each accepted table.
        std::fill(bank.cells.begin() + StepSequenceBank::kStoredBytes, bank.cells.end(), int8_t(0));
    } catch (const std::exception&) {
        // Reached when a buffer cannot be allocated, for example. The bank is still unchanged
        // then, since the byte copies above do not throw.
        Log::error("ERROR! Unhandled exception in sequences decoding!");
        problems.push_back(kDamaged);
        return;
    }
    bank.recomputeNoteUsed();
}

void loadAssignment(const Lookup& lookup, StepSequenceBank& bank, std::vector<std::string>& problems)
{
    std::string text;
    if (!lookup("seqsPlaying", text))
        return;
    try {
        if (!textFits(text, StepSequenceBank::kAssignmentBytes)) {
            Log::error("MIDIStepSequencer seqsPlaying refused: text of %zu characters", text.size());
            problems.push_back(kAssignmentDamaged);
            return;
        }
        std::vector<uint8_t> bytes(PBase64DecodedSize(text));
        uint64_t count = 0;
        int64_t sum = 0;
        PBase64Decode(text, count, sum, bytes.data());
        // The memcpy below reads exactly 64 bytes, so a shorter block must not get past this test.
        if (count != StepSequenceBank::kAssignmentBytes) {
            Log::error("MIDIStepSequencer seqsPlaying refused: %llu bytes decoded",
                       static_cast<unsigned long long>(count));
            problems.push_back(kAssignmentDamaged);
            return;
        }
        // The sum belongs to the bytes as stored and is therefore compared before any swap.
        if (!sumMatches(lookup, "seqsPlayingSum", sum)) {
            Log::error("ERROR! Checksum failed on seqsPlaying load!");
            problems.push_back(kAssignmentDamaged);
            return;
        }
        std::array<uint32_t, StepSequenceBank::kChannels> values{};
        std::memcpy(values.data(), bytes.data(), StepSequenceBank::kAssignmentBytes);
        // Only values that name no sequence mean the other byte order: a
        // channel that plays nothing (64) is kept.
        const bool otherOrder = std::any_of(values.begin(), values.end(), [](uint32_t v) {
            return v > uint32_t(StepSequenceBank::kStoredSequences);
        });
        // A 64 from the other byte order reads as 0x40000000 = 1073741824 and triggers the swap of
        // all 16 values. An assignment of zeros alone reads the same in both orders and needs
        // none.
        if (otherOrder) {
            Log::info("MIDIStepSequencer seqsPlaying stored in the other byte order: swapped");
            for (uint32_t& v : values)
                v = __builtin_bswap32(v);
        }
        // Swapping does not mend every value: -1 is 0xFFFFFFFF in either order and is refused
        // here. All channels are tested before the first is stored, so a refused assignment is
        // never half applied.
        for (uint32_t v : values)
            if (v > uint32_t(StepSequenceBank::kStoredSequences)) {
                Log::error("MIDIStepSequencer seqsPlaying refused: sequence %u", v);
                problems.push_back(kAssignmentDamaged);
                return;
            }
        for (size_t c = 0; c < values.size(); ++c)
            bank.seqsPlaying[c] = static_cast<int32_t>(values[c]);
    } catch (const std::exception&) {
        Log::error("ERROR! Unhandled exception in seqsPlaying decoding!");
        problems.push_back(kAssignmentDamaged);
    }
}

// The next field of a play list line: up to the next ",", or the whole rest
// (which the following fields then read again).
std::string nextField(const std::string& line, size_t& pos)
{
    const size_t comma = line.find(',', pos);
    if (comma == std::string::npos)
        return line.substr(std::min(pos, line.size()));
    std::string field = line.substr(pos, comma - pos);
    pos = comma + 1;
    return field;
}

void loadPlayList(const std::string& text, PlayListState& list)
{
    std::istringstream in(text);
    std::string line;
    // Lines beyond the list's size are ignored, and events without a line keep their values. The
    // list must therefore have its final size before this runs.
    for (size_t i = 0; i < list.events.size() && getLine(in, line); ++i) {
        PlayListEvent& e = list.events[i];
        size_t pos = 0;
        // Numbers outside 0 to 64, such as 70 or -1, become 64 and silence the channel; text
        // without a leading number parses as 0, the first sequence.
        for (int32_t& s : e.sequence)
            s = PlayListState::clampSequence(std::strtoll(nextField(line, pos).c_str(), nullptr, 10));
        double bpm = 0.0;
        if (PStrtod(nextField(line, pos), bpm)) {
            e.bpm = PlayListState::clampBPM(bpm);
        } else {
            Log::error("MIDIStepSequencer::postLoad bpm");
            e.bpm = 120.0f;
        }
        // The step count is whatever follows the last comma taken. A count of 0 becomes 1 and 40
        // becomes 32.
        e.numSteps = PlayListState::clampSteps(std::strtoll(line.c_str() + std::min(pos, line.size()), nullptr, 10));
    }
}

} // namespace

// Writes 18 comma-separated fields: 16 sequence numbers, the tempo and the step count.
// loadPlayList reads them by position, so both must change together.
std::string eventLine(const PlayListEvent& e)
{
    std::string line;
    for (int32_t s : e.sequence)
        line += std::to_string(s) + ",";
    line += bpmText(e.bpm) + "," + std::to_string(e.numSteps) + "\n";
    return line;
}

PropertyList encode(const StepSequenceBank& bank, const PlayListState& list)
{
    uint64_t started = PHostTimeNanos();
    std::vector<uint8_t> packed(maxCompressedSize());
    // Holds the buffer's capacity on entry to compress and the compressed length afterwards; that
    // length, not the buffer's size, is encoded and stored.
    uLongf packedLength = static_cast<uLongf>(packed.size());
    const int status = compress(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(bank.cells.data()),
                                static_cast<uLong>(StepSequenceBank::kStoredBytes));
    if (status != Z_OK)
        Log::error("MIDIStepSequencer::preSave() compress error:%d", status);
    std::string sequences;
    const int64_t sequencesSum = PBase64Encode(packed.data(), packedLength, sequences);
    Log::info("Encoding sequences took %f seconds", secondsSince(started));

    started = PHostTimeNanos();
    std::array<uint8_t, StepSequenceBank::kAssignmentBytes> assignment{};
    // The values are stored in this machine's byte order; loadAssignment recognises the other
    // order by its oversized numbers.
    std::memcpy(assignment.data(), bank.seqsPlaying.data(), assignment.size());
    std::string playing;
    const int64_t playingSum = PBase64Encode(assignment.data(), assignment.size(), playing);
    Log::info("Encoding seqsPlaying took %f seconds", secondsSince(started));

    std::string lines;
    for (const PlayListEvent& e : list.events)
        lines += eventLine(e);
    return {
        {"sequences", std::move(sequences)},
        {"sequencesCompressed", "yes"},
        {"sequencesCompressedSize", std::to_string(packedLength)},
        {"sequencesSum", std::to_string(sequencesSum)},
        {"seqsPlaying", std::move(playing)},
        {"seqsPlayingSum", std::to_string(playingSum)},
        {"playListStartEvent", std::to_string(list.startEvent)},
        {"playListEndEvent", std::to_string(list.endEvent)},
        {"playListSize", std::to_string(list.events.size())},
        {"defaultBPM", bpmText(list.defaultBPM)},
        {"defaultNumSteps", std::to_string(list.defaultNumSteps)},
        {"playList", std::move(lines)},
    };
}

std::vector<std::string> decode(const Lookup& lookup, StepSequenceBank& bank, PlayListState& list)
{
    std::vector<std::string> problems;
    loadSequences(lookup, bank, problems);
    loadAssignment(lookup, bank, problems);

    std::string text;
    // The cap only keeps the number small enough for 32 bits; 1024 itself is still past the end of
    // the longest list, and resize below brings it inside.
    if (lookup("playListStartEvent", text))
        list.startEvent = static_cast<uint32_t>(std::min<unsigned long>(std::strtoul(text.c_str(), nullptr, 10),
                                                                        PlayListState::kMaxEvents));
    if (lookup("playListEndEvent", text))
        list.endEvent = static_cast<uint32_t>(std::min<unsigned long>(std::strtoul(text.c_str(), nullptr, 10),
                                                                      PlayListState::kMaxEvents));
    size_t size = list.events.size();
    if (lookup("playListSize", text)) {
        const long n = std::strtol(text.c_str(), nullptr, 10);
        // A refused size keeps the present number of events, and the remaining properties are
        // still read.
        if (n >= 1 && static_cast<unsigned long>(n) <= PlayListState::kMaxEvents) {
            size = static_cast<size_t>(n);
        } else {
            Log::error("MIDIStepSequencer play list size %ld refused", n);
            problems.push_back("The step sequencer's play list stored in the patch has a size of " +
                               std::to_string(n) + " and was not resized.");
        }
    }
    // Runs even without a stored size, because it pulls the bounds just read into the list: with
    // 16 events, a start of 20 becomes 0 and an end of 20 becomes 15.
    list.resize(size);
    if (lookup("defaultBPM", text)) {
        double bpm = 0.0;
        if (PStrtod(text, bpm)) {
            list.defaultBPM = PlayListState::clampBPM(bpm);
        } else {
            Log::error("Nodlet MIDI SEquencer default bpm read error!!");
            list.defaultBPM = 120.0f;
        }
    }
    if (lookup("defaultNumSteps", text))
        list.defaultNumSteps = PlayListState::clampSteps(std::strtoll(text.c_str(), nullptr, 10));
    if (lookup("playList", text))
        loadPlayList(text, list);
    return problems;
}

} // namespace tarvik::step_sequence_properties
