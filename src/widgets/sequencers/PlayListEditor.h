#pragma once
#include <string>

namespace tarvik {

class MIDIStepSequencer;

// What the play list window does with its texts, without the toolkit: the
// grid's cells (one column per event; rows "Channel 1" .. "Channel 16",
// "BPM", "Nb of steps") and the boxes for the list as a whole. Refused
// texts change nothing; the box handlers answer the text a box shows
// afterwards. GUI thread only.
class PlayListEditor {
public:
    static constexpr int kRows = 18;
    static constexpr int kBPMRow = 16;
    static constexpr int kStepsRow = 17;

    explicit PlayListEditor(MIDIStepSequencer& module, std::string none = "none");

    int columns() const;
    std::string value(int row, int col) const;
    void setValue(int row, int col, const std::string& text);
    long steps(int col) const;
    void setSteps(int col, long steps);

    // The boxes: length, loop start and end (1-based), and the buttons that
    // set every event's tempo and steps or reset every event. Each returns
    // the box's text afterwards; length also tells how many columns the
    // grid gains (> 0) or loses (< 0).
    std::string setLength(const std::string& text, int& columnChange);
    std::string setStart(const std::string& text);
    std::string setEnd(const std::string& text);
    std::string setAllBPM(const std::string& text);
    std::string setAllSteps(const std::string& text);
    void resetEvents();

    std::string lengthText() const;
    std::string startText() const;
    std::string endText() const;
    std::string bpmText() const;
    std::string stepsText() const;
    // The status line: "Current event: %d" with the translated format.
    std::string currentEvent(const std::string& format = "Current event: %d") const;

    // A text strtol reads whole, without overflow.
    static bool wholeNumber(const std::string& text, long& value);

private:
    MIDIStepSequencer& module_;
    std::string none_;
};

} // namespace tarvik
