#pragma once
#include "model/context/NonGuiIdleListener.h"
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "modules/audio/common/CurveDB.h"
#include "model/module/params/ParameterPath.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarvik {

// A curve drawn as points (time, value). The trigger variant (0) starts a
// run along the curve when its input is exactly 1.0, ramps linearly from
// point to point in real time scaled by "Speed", raises an activity gate
// while it runs and holds the value reached after the last point. The
// four-channel variant (1) looks the curve up at four position inputs (in
// samples) every sample. Times are seconds. The points travel with patches
// and presets as the property "mapContents" ("time;value;" per point).
//
// Threads: addPoint, deletePoint, getPoints, preSave, postLoad, the preset
// operations and onNonGuiIdle on the GUI thread, which owns the points;
// each edit hands a copy of the curve to processing through a HandOver
// (published here, freed by the idle pass). process takes the newest copy
// at the block start and never waits. Play positions are relaxed atomics
// read by the editor.
class Envelope : public DeclaredNodlet, public CurveDB, public NonGuiIdleListener {
public:
    // By whether it is the four-channel form.
    static constexpr TypeIdFor<bool> kTypeIds[] = {{false, "com.tarvik.GraphicalTriggeredEnvelope"},
                                                    {true, "com.tarvik.basic.GraphicalEnvelope_4"}};
    // Trigger variant: Speed, ForceZero; four-channel variant: PassLastPoint.
    enum Param { Speed = 0, ForceZero = 1, PassLastPoint = 0 };
    enum Pin { Trigger };
    enum OutPin { Level, Gate };
    explicit Envelope(int32_t variant = 0);
    ~Envelope() override;

    void preSave() override;
    void postLoad() override;
    void storeCurrentPreset() override;
    void recallPreset(int32_t index) override;
    void nameConnectors() override;
    void process() override;
    void start() override;
    void initialize() override;
    void parameterChanged(int32_t id, Parameter* p) override;
    int32_t addPreset(bool readOnly, bool captureState) override;
    void copyPreset(uint32_t source, uint32_t target) override;

    void onNonGuiIdle() override;
    std::map<double, double> getPoints() override;
    bool isMultiChannel() override;
    double getPosition() override;
    void getPositions(std::vector<double>& out) override;
    void addPoint(double time, double value) override;
    void deletePoint(double time) override;
    void setSlideMode(bool on) override { slideMode_.store(on, std::memory_order_relaxed); }
    bool getSlideMode() override { return slideMode_.load(std::memory_order_relaxed); }

    bool isFourChannel() const { return fourChannel_; }
    // True while a recalled preset waits for the editor to reload it.
    bool curveChanged() const { return curveChanged_; }

protected:
    // One block of the trigger variant at speed s (curve time per second).
    void processTrigger(double s);
    double speed() const { return speed_.load(std::memory_order_relaxed); }

private:
    using Curve = std::map<double, double>;
    // The value at position p on the curve; false outside it.
    static bool findSegment(const Curve& curve, double p, double& value);
    void processFourChannel(const Curve& curve);
    std::string mapContents() const;
    // Hands a copy of the points to processing.
    void publishPoints();

    Curve points_;   // GUI thread
    HandOver<Curve> curve_;
    bool fourChannel_;
    std::atomic<bool> running_{false};
    std::atomic<double> runPosition_{0.0};
    double runValue_ = 0.0;
    std::atomic<double> channelPositions_[4] = {};
    double heldValues_[4] = {};
    std::atomic<double> speed_{1.0};
    std::atomic<bool> zeroFlag_{false};
    std::atomic<bool> slideMode_{false};
    bool curveChanged_ = false;
    bool registeredIdle_ = false;
};

} // namespace tarvik
