#pragma once
#include "model/module/DeclaredNodlet.h"
#include "model/module/TypeIdFor.h"
#include "platform/formula/PFormulaLibrary.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tarvik {

// "Function": computes a typed formula of x, y and z from its three inputs.
// Four forms by the constructor's number: 0 per block (vectorised), 1 per
// sample with the histories prevX/prevY/prevZ/prevR, 2 and 3 the same two on
// discrete events (64-bit build only), one output event per instant of the
// inputs. The module's own functions round, trunc and log10 exist in every
// form; the history functions give 0 outside the recursive forms.
//
// A formula is compiled on the GUI thread only (parameterChanged queues the
// module command "BF_setFunction"); the compiled program is handed to the
// processing thread through a HandOver, so the program being evaluated is
// never touched by a compilation: the processing thread switches to the new
// one at its next block (or step run) and the one it left is freed on the
// GUI thread afterwards. A formula that does not compile is logged, shown to
// the user, and the output is silence until one compiles; the module keeps
// the name of the last formula that compiled.
//
// Threads: construction, init, dspInfoChanged, executeCommand and stop on
// the GUI thread (stop while no block runs); parameterChanged and oscMessage
// on the thread that changes the parameter; process, beginSampleRun and
// processSample on the processing thread.
class NodletFunction : public DeclaredNodlet {
public:
    static constexpr TypeIdFor<int32_t> kTypeIds[] = {{0, "com.tarvik.Function"},
                                                      {1, "com.tarvik.RecursiveFunction"},
                                                      {2, "com.tarvik.discrete.Function"},
                                                      {3, "com.tarvik.discrete.RecursiveFunction"}};
    enum Pin { X, Y, Z };
    enum OutPin { Output };
    enum Param { Formula };
    static constexpr const char* kCompileCommand = "BF_setFunction";
    // Blocks shorter than this are evaluated sample by sample.
    static constexpr uint32_t kMinBlockEvaluation = 8;

    explicit NodletFunction(int32_t variant = 0);
    ~NodletFunction() override;

    // Binds the formula library (once per process); false without it, and
    // the module then stays silent.
    bool init(NodletContext* context, DSPInfo* dsp) override;
    void dspInfoChanged() override;
    bool executeCommand(const std::string& command, const std::string& argument) override;
    void process() override;
    void beginSampleRun() override;
    void processSample() override;
    void stop() override;

    void getOSCMethods(std::vector<std::string>& methods) override;
    bool getOSCMethodHelp(const std::string& method, std::string& help) override;
    void oscMessage(const std::string& address, const std::vector<OSCArgument>& args) override;

    int32_t variant() const { return variant_; }
    bool recursive() const { return variant_ == 1 || variant_ == 3; }

    // Where init finds the formula library: the program installs
    // builtinLibrary at start-up; tests install one that answers null (the
    // library is missing) and unbind the process's binding. With none
    // installed (null) the built-in library is used. GUI thread, while no
    // formula module exists.
    using LibraryLookup = PFormulaLibrary* (*)();
    static void setLibraryLookup(LibraryLookup lookup);
    // The installed lookup; null when none is.
    static LibraryLookup libraryLookup();
    // The formula library built into the program.
    static PFormulaLibrary* builtinLibrary();

private:
    struct Compiled {
        std::unique_ptr<PFormulaProgram> program;
        bool perSample;  // names one of the module's own functions
    };

    // Binds the library and registers the module's functions with it,
    // unless that is done; false when the library is missing.
    static bool bindLibrary();
    std::span<const PFormulaFunction> functions() const;
    void compile();
    void allocateArrays();
    double evaluate(const Compiled& c, double x, double y, double z);
    void remember(std::array<double, 4>& history, double value);
    void processBlock(Compiled* c);
#ifdef NODLET_DISCRETE
    void processEvents(Compiled* c);
#endif

    static double history(void* context, double steps, int which);
    static double prevX(void* context, double steps) { return history(context, steps, 0); }
    static double prevY(void* context, double steps) { return history(context, steps, 1); }
    static double prevZ(void* context, double steps) { return history(context, steps, 2); }
    static double prevR(void* context, double steps) { return history(context, steps, 3); }
    static double none(void*, double) { return 0.0; }
    static double roundHalfUp(void*, double a);
    static double truncate(void*, double a);
    static double decimalLog(void*, double a);

    HandOver<Compiled> formula_;
    int32_t variant_;
    bool compiling_ = false;
    // Newest first: x, y, z and the result.
    std::array<double, 4> histories_[4] = {};
    std::vector<float> inputArrays_[3];
    std::vector<float> outputArray_;
    double lastEvent_[3] = {0.0, 0.0, 0.0};
};

} // namespace tarvik
