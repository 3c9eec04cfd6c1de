#pragma once
#include <map>
#include <vector>

namespace tarvik {

// The point store a curve editor works on: points (time to value, ascending
// by time), play positions for its cursors, editing and the slide option.
// Implemented by the graphical envelope. GUI thread, unless the
// implementation says otherwise.
class CurveDB {
public:
    virtual ~CurveDB() = default;

    // A copy of the points, taken under the store's lock.
    virtual std::map<double, double> getPoints() = 0;
    virtual double getPosition() = 0;
    // Appends one position per channel.
    virtual void getPositions(std::vector<double>& out) = 0;
    virtual bool isMultiChannel() = 0;
    virtual void addPoint(double time, double value) = 0;
    virtual void deletePoint(double time) = 0;
    virtual void setSlideMode(bool on) = 0;
    virtual bool getSlideMode() = 0;
};

} // namespace tarvik
