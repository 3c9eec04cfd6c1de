// The step sequencer's state as a patch holds it and its ".nmsd" files.
// Input: a line "properties" or "nmsd", then either the property values in
// their saved order separated by NUL bytes (fewer values: the later keys
// are absent), or the file's bytes. Whatever is read, the state stays
// inside the step table (assignments 0 .. 64, play list bounds, steps and
// tempo in range, row flags matching the cells), and properties that were
// taken read back the same after saving them again.
#include "FuzzSupport.h"
#include "files/sequences/PlayListState.h"
#include "files/sequences/SequenceFile.h"
#include "files/sequences/StepSequenceBank.h"
#include "files/sequences/StepSequenceProperties.h"

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace tarvik;

// Input values get these keys by position, so moving an entry changes what every existing input
// means. The input "a", NUL, "b" sets sequences to "a" and sequencesCompressed to "b" and leaves
// the other ten keys absent.
const char* const kKeys[] = {"sequences",          "sequencesCompressed", "sequencesCompressedSize",
                             "sequencesSum",       "seqsPlaying",         "seqsPlayingSum",
                             "playListStartEvent", "playListEndEvent",    "playListSize",
                             "defaultBPM",         "defaultNumSteps",     "playList"};

void checkBank(const StepSequenceBank& bank)
{
    for (int32_t s : bank.seqsPlaying)
        NODLET_FUZZ_CHECK(StepSequenceBank::validSequence(s));
    // Each row's flag is recomputed from its cells: one cell above zero in any step must set it.
    // Comparing for equality catches a flag left set on an empty row as well as one missing on a
    // used row.
    for (int32_t s = 0; s < StepSequenceBank::kSequences; ++s)
        for (int32_t n = 0; n < StepSequenceBank::kNotes; ++n) {
            bool starts = false;
            for (int32_t t = 0; t < StepSequenceBank::kSteps; ++t)
                starts = starts || bank.cell(s, t, n) > 0;
            NODLET_FUZZ_CHECK(bank.used(s, n) == starts);
        }
    // The sequence at index kStoredSequences has to stay all zeros, whatever was read.
    for (int32_t t = 0; t < StepSequenceBank::kSteps; ++t)
        for (int32_t n = 0; n < StepSequenceBank::kNotes; ++n)
            NODLET_FUZZ_CHECK(bank.cell(StepSequenceBank::kStoredSequences, t, n) == 0);
}

void checkList(const PlayListState& list)
{
    NODLET_FUZZ_CHECK(!list.events.empty() && list.events.size() <= PlayListState::kMaxEvents);
    // Both are indexes into events, so a list with one event allows only 0 for each. Their order
    // is not checked: the start may lie after the end.
    NODLET_FUZZ_CHECK(list.startEvent < list.events.size() && list.endEvent < list.events.size());
    NODLET_FUZZ_CHECK(list.defaultBPM >= PlayListState::kMinBPM && list.defaultBPM <= PlayListState::kMaxBPM);
    NODLET_FUZZ_CHECK(list.defaultNumSteps >= 1 && list.defaultNumSteps <= 32);
    for (const PlayListEvent& e : list.events) {
        for (int32_t s : e.sequence)
            NODLET_FUZZ_CHECK(StepSequenceBank::validSequence(s));
        NODLET_FUZZ_CHECK(e.numSteps >= 1 && e.numSteps <= 32);
        NODLET_FUZZ_CHECK(e.bpm >= PlayListState::kMinBPM && e.bpm <= PlayListState::kMaxBPM);
    }
}

// Splits the values, decodes them into a bank and a list, checks both, then encodes and decodes
// once more and compares the two states. The comparison is with the first decoded state, not with
// the input text, since decoding may drop or adjust what it was given.
void properties(std::string_view rest)
{
    std::map<std::string, std::string> stored;
    for (const char* key : kKeys) {
        // Text that ends in a NUL adds no further empty value: "a", NUL stores one key. An empty
        // value before a NUL is stored, which differs from an absent key.
        if (rest.empty())
            break;
        const size_t end = rest.find('\0');
        stored[key] = std::string(rest.substr(0, end));
        // The last value may have no NUL after it. Then end is npos and end + 1 would wrap to 0,
        // removing nothing and giving the same text to all remaining keys.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    // Turns a map into the reader that decode takes. The reader refers to the map without copying
    // it, so the map must outlive the call; for an absent key it returns false and leaves value
    // untouched.
    const auto lookup = [](const std::map<std::string, std::string>& from) {
        return [&from](const char* key, std::string& value) {
            const auto it = from.find(key);
            if (it == from.end())
                return false;
            value = it->second;
            return true;
        };
    };
    auto bank = std::make_unique<StepSequenceBank>();
    PlayListState list;
    step_sequence_properties::decode(lookup(stored), *bank, list);
    checkBank(*bank);
    checkList(list);

    std::map<std::string, std::string> saved;
    for (auto& [key, value] : step_sequence_properties::encode(*bank, list))
        saved[key] = value;
    auto again = std::make_unique<StepSequenceBank>();
    PlayListState back;
    // What the first decode returns is ignored, because input values may be bad. Values that
    // encode itself wrote must give an empty result.
    NODLET_FUZZ_CHECK(step_sequence_properties::decode(lookup(saved), *again, back).empty());
    NODLET_FUZZ_CHECK(again->cells == bank->cells && again->seqsPlaying == bank->seqsPlaying);
    // The sizes have to match before the loop below indexes both lists with the same i.
    NODLET_FUZZ_CHECK(back.events.size() == list.events.size() && back.startEvent == list.startEvent &&
                      back.endEvent == list.endEvent);
    for (size_t i = 0; i < list.events.size(); ++i)
        NODLET_FUZZ_CHECK(back.events[i].sequence == list.events[i].sequence &&
                          back.events[i].numSteps == list.events[i].numSteps &&
                          back.events[i].bpm == list.events[i].bpm);
}

void file(std::string_view bytes)
{
    // The process id keeps fuzzers running side by side from overwriting each other's file. The
    // name is built once, and each input truncates the file again.
    static const std::string path = "/tmp/nodlet-fuzz-" + std::to_string(::getpid()) + ".nmsd";
    FILE* f = std::fopen(path.c_str(), "wb");
    NODLET_FUZZ_CHECK(f != nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    auto bank = std::make_unique<StepSequenceBank>();
    // The result is not looked at: a bank must pass checkBank after a refused file too.
    sequence_file::load(path, *bank);
    // Removed before the check, so that a failing check leaves no file behind.
    std::remove(path.c_str());
    checkBank(*bank);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The initializer of a static runs once per process, so the sink that discards log lines is
    // set on the first input only.
    static const bool quiet = [] {
        tarvik::Log::setSink([](tarvik::Log::Level, const std::string&) {}, true);
        return true;
    }();
    (void)quiet;
    tarvik::fuzz::FuzzLines in(data, size);
    const std::string_view mode = in.line();
    // Any first line other than "nmsd", even an empty one, is read as properties.
    if (mode == "nmsd")
        file(in.rest());
    else
        properties(in.rest());
    return 0;
}
