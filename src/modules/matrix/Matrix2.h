#pragma once
#include "model/module/DeclaredNodlet.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// The base of the routing matrices: an n x n grid of on/off crosspoints,
// one bool parameter each (id i n + o for 0-based input i and output o,
// named " In i Out o" from 1), mirrored into a routing table that the
// subclasses read while processing; user names for inputs and outputs that
// go onto the pins, into the patch ("InputIOName%d", "OutputIOName%d") and
// into presets, set by the text commands "MATRIX_setInputName_<k>" /
// "MATRIX_setOutputName_<k>" and by OSC "input_name_set" / "output_name_set"
// (queued for the GUI thread, followed by the grid panel's label refresh).
// A stereo matrix pairs channels: input k is pins 2k and 2k+1, output k
// likewise. The grid panel is registered by type id in the GUI library.
//
// Threads: the routing table is written whole per entry by parameterChanged
// on whichever thread set a crosspoint and read by the processing thread,
// without a lock. Names, pins, commands, presets and loading belong to the
// GUI thread; oscMessage runs on the OSC receive thread and only queues.
class Matrix2 : public DeclaredNodlet {
public:
    static constexpr const char* kSetInputName = "MATRIX_setInputName_";
    static constexpr const char* kSetOutputName = "MATRIX_setOutputName_";
    static constexpr const char* kRefreshCommand = "UI_CONTAINED_MATRIXGUI_IONames_Refresh";
    static constexpr const char* kOSCInputName = "input_name_set";
    static constexpr const char* kOSCOutputName = "output_name_set";

    int32_t getSize() const { return n_; }
    bool isStereo() const { return stereo_; }
    // 1 when the crosspoint from input to output is on. Any thread.
    int32_t routing(int32_t input, int32_t output) const
    {
        return routing_[static_cast<size_t>(input * n_ + output)].load(std::memory_order_acquire);
    }

    // Stores a user name (replacing an earlier one) and renames the pins of
    // that index; an index outside 0..n-1 changes nothing. Names still
    // waiting in the properties are read first, so that a later first read
    // cannot drop this one. Does not refresh the panel. GUI thread.
    void setIOName(int32_t index, bool output, const std::string& name);
    // The user name of an input or output, false when it has none; the
    // first call of a module whose names were never loaded loads them from
    // its properties. GUI thread.
    bool getIOName(int32_t index, bool output, std::string& name);

    void preSave() override;
    void postLoad() override;
    void storeCurrentPreset() override;
    void recallPreset(int32_t index) override;
    void dspInfoChanged() override;
    void nameConnectors() override;
    void initialize() override;
    void parameterChanged(int id, Parameter* p) override;
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

protected:
    // n is clamped to 1..64.
    Matrix2(int32_t n, bool stereo);

    // The number of crosspoints, n n: the id of a subclass's first parameter.
    int32_t crosspointCount() const { return n_ * n_; }
    // Copies every crosspoint parameter into the routing table.
    void loadRouting();
    // Stores one crosspoint's parameter value into the routing table and
    // answers the value it had before.
    int32_t storeRouting(int id);

private:
    void namePins(int32_t index, bool output, const std::string& name);

    int32_t n_;
    bool stereo_;
    std::unique_ptr<std::atomic<int32_t>[]> routing_;  // [input n + output]
    std::map<int32_t, std::string> inputNames_;
    std::map<int32_t, std::string> outputNames_;
    bool namesLoaded_ = false;
};

} // namespace tarvik
