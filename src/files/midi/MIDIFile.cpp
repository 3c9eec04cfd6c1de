/*
 * Turns what a reader stored in the tracks, tempo map and signature map into the length, the
 * merged track and the bars, and formats the information rows from them.
 * Pmds_midifile_reader::readFile fills the maps first and then calls init, which settles the
 * length before layOutBars because the last run of bars is measured against it. The tracks own the
 * events; the merged track points at the same objects.
 */
#include "files/midi/MIDIFile.h"

#include "files/midi/Pmds_midiEvent.h"
#include "util/Log.h"
#include "util/SettingNames.h"
#include "platform/preferences/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvik {

namespace {

// Text beyond 63 characters is cut, since snprintf never writes past the array and always ends it
// with a zero.
std::string formatted(const char* pattern, auto... values)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// Signatures beyond these are not musical and only make bars vanish.
constexpr double kMaxNumerator = 1024.0;
// 2^30 is the largest power of two an int32_t holds, so the conversion in addTimeSignature cannot
// overflow.
constexpr double kMaxDenominator = double(1 << 30);

} // namespace

MIDIFile::MIDIFile(std::string filePath) : path(std::move(filePath)) {}

// Each event is deleted once, through its track. The merged list holds the same pointers and is
// emptied first, so it never refers to deleted events.
MIDIFile::~MIDIFile()
{
    mergedTrack.events.clear();
    for (auto& [number, track] : tracks)
        for (auto& [time, event] : track.events)
            delete event;
}

void MIDIFile::addTimeSignature(double position, double numerator, double denominator)
{
    // Written as a negated conjunction so that NaN, which fails every comparison, is refused too.
    // A NaN position would also break the ordering of the map.
    if (!(numerator >= 1.0 && numerator <= kMaxNumerator && denominator >= 1.0 &&
          denominator <= kMaxDenominator && std::isfinite(position))) {
        Log::error("time signature %g/%g at ppq:%f ignored", numerator, denominator, position);
        return;
    }
    const auto num = int32_t(numerator);
    const auto den = int32_t(denominator);
    Log::debug("ppq:%f %d/%d", position, num, den);
    // emplace leaves an existing entry alone, which is what makes the first signature at a
    // position win.
    timeSignatures.emplace(position, std::make_pair(num, den));
}

void MIDIFile::init()
{
    Log::debug("MIDIFile::init numtracks:%zu", tracks.size());
    length = 0.0;
    // operator[] creates missing numbers and the bound grows with them: with tracks 0 and 2 the
    // size is 2, visiting 1 adds it, the size becomes 3 and track 2 is still reached.
    for (int32_t number = 0; size_t(number) < tracks.size(); ++number) {
        const Pmds_track& track = tracks[number];
        Log::debug("ppq of track:%d : %f", number, track.length);
        if (track.length > length)
            length = track.length;
    }
    Log::debug("max ppq:%f", length);

    int32_t rounding = 0;
    readConfigIntValue(setting::MIDI_roundMIDIFilesToNextBar, rounding);
    if (rounding != 0) {
        Log::debug("MIDI length rounding is enabled.");
        // In quarter notes: 13 becomes 16, while 12 stays 12.
        length = std::ceil(length / 4.0) * 4.0;
        Log::debug("max ppq has become: %f", length);
    }

    Log::debug("start merge of all tracks--");
    // Emptied first so that a repeated init does not list the events twice.
    mergedTrack.events.clear();
    for (const auto& [number, track] : tracks)
        for (const auto& [time, event] : track.events)
            mergedTrack.add(time, event);
    Log::debug("end merge of all tracks--");

    bars.clear();
    // layOutBars dereferences the first signature without a test, so the map must not be empty
    // from here on.
    if (timeSignatures.empty()) {
        Log::debug("no time signatures in file?, creating a 4/4 at ppq = 0");
        addTimeSignature(0.0, 4.0, 4.0);
    }
    if (length == 0.0) {
        Log::debug("0 length MIDI File, faking it to one bar");
        length = 4.0;
    }
    layOutBars();
    numBars = bars.size();
}

// The first signature counts from 0 whatever its position. Each later one takes effect at the
// start of the bar it falls in: with 4/4 and a change at 10, floor(10 / 4) = 2 bars reach 8, and
// the new signature's bars start there.
void MIDIFile::layOutBars()
{
    auto current = timeSignatures.begin();
    int32_t numerator = current->second.first;
    int32_t denominator = current->second.second;
    // In quarter notes: 6/8 gives 6 * 4 / 8 = 3.
    double barLength = numerator * 4.0 / denominator;
    double barStart = 0.0;
    bool cut = false;

    // Appends up to count bars of the current signature from barStart.
    auto append = [&](double count) {
        const size_t room = kMaxBars - bars.size();
        size_t n = room;
        // Compared as doubles before the cast, because converting a double too large for size_t is
        // undefined.
        if (count < double(room))
            n = size_t(count);
        else
            cut = true;
        // Room for the run at once, still growing geometrically when many
        // signatures each add a few bars.
        if (bars.capacity() < bars.size() + n)
            bars.reserve(std::max(bars.size() + n, 2 * bars.capacity()));
        for (size_t i = 0; i < n; ++i) {
            MIDIBar bar;
            bar.start = barStart;
            bar.end = barStart + barLength;
            bar.numerator = numerator;
            bar.denominator = denominator;
            // Taken from the list's size, so numbering runs on across signature changes.
            bar.index = int32_t(bars.size());
            bars.push_back(bar);
            barStart += barLength;
        }
    };

    for (auto next = std::next(current); next != timeSignatures.end() && !cut; ++next) {
        const double whole = std::floor((next->first - barStart) / barLength);
        if (whole >= 1.0)
            append(whole);
        numerator = next->second.first;
        denominator = next->second.second;
        barLength = numerator * 4.0 / denominator;
    }
    if (!cut && barStart < length) {
        // A remainder above a ten-thousandth of a bar earns another bar: in 4/4 a length of 10
        // gives 2.5 and so 3 bars, while 8.0002 gives 2.00005 and stays at 2, so rounding noise
        // adds no empty bar.
        const double r = (length - barStart) / barLength;
        const double whole = std::floor(r);
        append(whole + (float(r - whole) > 0.0001f ? 1.0 : 0.0));
    }
    // A file shorter than a ten-thousandth of its bar still has one bar:
    // players count on the first.
    if (bars.empty())
        append(1.0);
    if (cut)
        Log::error("MIDI file has more than %zu bars, bars laid out up to there", kMaxBars);
}

// Tempos of 120 and 60 give 90, however long each one holds.
double MIDIFile::meanTempo() const
{
    if (tempoMap.empty())
        return 120.0;
    double sum = 0.0;
    for (const auto& [position, bpm] : tempoMap)
        sum += bpm;
    return sum / double(tempoMap.size());
}

// Appends to rows without clearing them. Bars and beats are meaningful only after init.
bool MIDIFile::getInfo(std::vector<MediaInfoRow>& rows)
{
    std::string signature;
    // Counts map entries, so a file that repeats the same signature at a second position also
    // shows "variable".
    if (timeSignatures.size() > 1)
        signature = "variable";
    else if (!timeSignatures.empty())
        signature = formatted("%d/%d", timeSignatures.begin()->second.first,
                            timeSignatures.begin()->second.second);
    const double bpm = meanTempo();

    rows.push_back(MediaInfoRow::text(0, "File", path));
    rows.push_back(MediaInfoRow::text(1, "Filename", poolName(path)));
    rows.push_back(MediaInfoRow::integer(2, "Tracks", int64_t(numTracks), formatted("%zu", size_t(numTracks))));
    rows.push_back(MediaInfoRow::integer(3, "Mesures", int64_t(numBars), formatted("%zu", size_t(numBars))));
    rows.push_back(MediaInfoRow::real(4, "Beats", length, formatted("%f", length)));
    rows.push_back(MediaInfoRow::text(5, "Time Sig", signature));
    rows.push_back(MediaInfoRow::real(6, "Mean BPM", bpm, formatted("%f", bpm)));
    return true;
}

} // namespace tarvik
