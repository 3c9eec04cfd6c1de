/*
 * Translates between the text of the play list window and the module's play list events, one event
 * per column. Sequences and event positions are shown from 1 and stored from 0. The edits work
 * directly on the module's data, and the setters for whole-list fields return the text their field
 * should show next, which after a refused entry is the value still in force.
 */
#include "widgets/sequencers/PlayListEditor.h"

#include "files/sequences/PlayListState.h"
#include "modules/sequencer/MIDIStepSequencer.h"
#include "util/StringTools.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace tarvik {

PlayListEditor::PlayListEditor(MIDIStepSequencer& module, std::string none) : module_(module), none_(std::move(none))
{
}

bool PlayListEditor::wholeNumber(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    // strtol sets errno on overflow but never clears it, so an old error would refuse a good
    // number. The end test refuses trailing characters: "12a" stops at the "a" and fails, while "
    // 12" passes because strtol skips leading blanks.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end == text.c_str() + text.size();
}

int PlayListEditor::columns() const
{
    return static_cast<int>(module_.playListEvents().size());
}

std::string PlayListEditor::value(int row, int col) const
{
    if (col < 0 || col >= columns() || row < 0 || row >= kRows)
        return none_;
    const PlayListEvent& e = module_.playListEvents()[size_t(col)];
    if (row < 16) {
        const int s = e.sequence[size_t(row)];
        // A stored 9 is shown as "10"; an event without a sequence in this row shows the none
        // text.
        return s == PlayListEvent::kNoSequence ? none_ : std::to_string(s + 1);
    }
    if (row == kBPMRow) {
        std::ostringstream out;
        out << e.bpm;
        return out.str();
    }
    return std::to_string(e.numSteps);
}

void PlayListEditor::setValue(int row, int col, const std::string& text)
{
    // The steps row is left out here because setSteps handles it.
    if (col < 0 || col >= columns() || row < 0 || row > kBPMRow)
        return;
    PlayListEvent& e = module_.playListEvents()[size_t(col)];
    if (row < 16) {
        long n = 0;
        if (text == none_)
            e.sequence[size_t(row)] = PlayListEvent::kNoSequence;
        else if (wholeNumber(text, n) && n >= 1 && n <= 64)
            e.sequence[size_t(row)] = static_cast<int32_t>(n - 1);
        return;
    }
    double x = 0.0;
    // Refused text leaves the event as it was.
    if (PStrtod(text, x) && x > 0.0 && x <= 999.99)
        e.bpm = static_cast<float>(x);
}

long PlayListEditor::steps(int col) const
{
    if (col < 0 || col >= columns())
        return 1;
    return module_.playListEvents()[size_t(col)].numSteps;
}

void PlayListEditor::setSteps(int col, long steps)
{
    if (col >= 0 && col < columns() && steps >= 1 && steps <= 32)
        module_.playListEvents()[size_t(col)].numSteps = static_cast<int32_t>(steps);
}

std::string PlayListEditor::setLength(const std::string& text, int& columnChange)
{
    columnChange = 0;
    long n = 0;
    if (!wholeNumber(text, n) || n < 0)
        return lengthText();
    if (n == 0)
        return text;
    const long before = columns();
    // Capping before the cast keeps a huge number from wrapping. The column change is measured on
    // the actual list, so going from 8 to 12 events reports 4 and going back reports -4.
    module_.setPlayListSize(static_cast<unsigned>(std::min<long>(n, PlayListState::kMaxEvents)));
    columnChange = columns() - static_cast<int>(before);
    return lengthText();
}

std::string PlayListEditor::setStart(const std::string& text)
{
    long v = 0;
    // Start may equal end but not pass it: with an end index of 7 and 12 columns, 1 to 8 are
    // accepted.
    if (wholeNumber(text, v) && v >= 1 && v <= long(module_.endEvent()) + 1 && v <= columns())
        module_.setStartEvent(static_cast<uint32_t>(v - 1));
    return startText();
}

std::string PlayListEditor::setEnd(const std::string& text)
{
    long v = 0;
    if (wholeNumber(text, v) && v >= long(module_.startEvent()) + 1 && v <= columns())
        module_.setEndEvent(static_cast<uint32_t>(v - 1));
    return endText();
}

std::string PlayListEditor::setAllBPM(const std::string& text)
{
    double x = 0.0;
    const float t = PStrtod(text, x) ? static_cast<float>(x) : 0.0f;
    // Unparsed text counts as 0 and is refused, and the negated form refuses a NaN too.
    if (!(t > 0.0f && t < 1000.0f))
        return bpmText();
    module_.setDefaultBPM(t);
    for (PlayListEvent& e : module_.playListEvents())
        e.bpm = t;
    return text;
}

std::string PlayListEditor::setAllSteps(const std::string& text)
{
    long v = 0;
    if (!wholeNumber(text, v) || v < 1 || v > 32)
        return stepsText();
    // The default changes along with the events, so a later resetEvents uses the new step count.
    module_.setDefaultNumSteps(static_cast<int32_t>(v));
    for (PlayListEvent& e : module_.playListEvents())
        e.numSteps = static_cast<int32_t>(v);
    return text;
}

void PlayListEditor::resetEvents()
{
    // Only the contents are replaced; the number of events stays.
    for (PlayListEvent& e : module_.playListEvents())
        e = PlayListEvent::empty(module_.defaultBPM(), module_.defaultNumSteps());
}

std::string PlayListEditor::lengthText() const
{
    return std::to_string(columns());
}

std::string PlayListEditor::startText() const
{
    return std::to_string(module_.startEvent() + 1);
}

std::string PlayListEditor::endText() const
{
    return std::to_string(module_.endEvent() + 1);
}

std::string PlayListEditor::bpmText() const
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", double(module_.defaultBPM()));
    return text;
}

std::string PlayListEditor::stepsText() const
{
    return std::to_string(module_.defaultNumSteps());
}

std::string PlayListEditor::currentEvent(const std::string& format) const
{
    char text[128];
    // The caller's format must hold exactly one int conversion, such as %d; longer results are cut
    // at 127 characters.
    std::snprintf(text, sizeof text, format.c_str(), int(module_.playingEvent() + 1));
    return text;
}

} // namespace tarvik
