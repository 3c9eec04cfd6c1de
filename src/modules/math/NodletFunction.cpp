/*
 * Evaluates a typed formula of x, y and z over blocks, single steps or discrete events. A change
 * of the text queues a command; compile() then translates it and publishes the program, which
 * process() or beginSampleRun() picks up before evaluating. The library binding and its two
 * function tables are shared by the instances, while past values live in each instance's
 * histories_. Recursive variants depend on those values, so they go one sample or event group at a
 * time. init() has to bind the library before the parameters are applied.
 */
#include "modules/math/NodletFunction.h"

#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/parameters/Parameter.h"
#include "modules/audio/common/ModuleMath.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace nodlet_function {

// The process's binding of the formula library: the library, and the
// function tables of the recursive and the other forms, indexed as the
// library numbered the module's functions.
struct FunctionBinding {
    // Null until every function is registered, so it also tells whether the tables below are
    // filled.
    PFormulaLibrary* library = nullptr;
    std::array<PFormulaFunction, PFormulaLibrary::kMaxFunctions> recursive{};
    std::array<PFormulaFunction, PFormulaLibrary::kMaxFunctions> plain{};
};

FunctionBinding& functionBinding()
{
    static FunctionBinding binding;
    return binding;
}

// Null means that bindLibrary() takes the built-in library.
NodletFunction::LibraryLookup functionLibraryLookup = nullptr;

// Names that make a formula go sample by sample (plain text search).
bool namesOwnFunction(const std::string& text)
{
    // This searches the text, not the parsed formula, so a longer word containing one of the names
    // matches too and merely gives up the block path.
    for (const char* name : {"round", "trunc", "log10"})
        if (text.find(name) != std::string::npos)
            return true;
    return false;
}

} // namespace nodlet_function

NodletFunction::NodletFunction(int32_t variant) : variant_(variant)
{
#ifndef NODLET_DISCRETE
    // Keeps the recursive choice and drops the discrete one: 2 becomes 0 and 3 becomes 1.
    variant_ &= 1;
#endif
    if (variant_ < 0 || variant_ > 3)
        variant_ = 0;
    const bool discrete = variant_ >= 2;
    declare(typeIdFor(kTypeIds, variant_), recursive() ? "Function (Recursive)" : "Function")
        .removeFlags(FlagRandomize)
        .addFlags(discrete ? 0 : FlagStepByStep);
#ifdef NODLET_DISCRETE
    pins(discrete ? SignalDiscrete : SignalSample, {"Variable x input", "Variable y input", "Variable z input"},
         {"Function Output"});
#else
    pins(SignalSample, {"Variable x input", "Variable y input", "Variable z input"}, {"Function Output"});
#endif
    // The change handler only queues the command, so the translation does not run inside the
    // parameter change but where commands are executed.
    textParam(Formula, "f(x,y,z)=")
        .text("x+y+z")
        .control(Control::TextBox)
        .property("useLargeTextBox", "1")
        .property("useLargeTextBoxHeight", "1")
        .onChange([this] { queueCommand(kCompileCommand, ""); });
}

NodletFunction::~NodletFunction() = default;

void NodletFunction::setLibraryLookup(LibraryLookup lookup)
{
    nodlet_function::functionLibraryLookup = lookup;
    // Dropping the binding makes the next bindLibrary() ask the new lookup. functions() reads this
    // same binding, so a change belongs before modules process.
    nodlet_function::functionBinding() = nodlet_function::FunctionBinding{};
}

NodletFunction::LibraryLookup NodletFunction::libraryLookup()
{
    return nodlet_function::functionLibraryLookup;
}

PFormulaLibrary* NodletFunction::builtinLibrary()
{
    return &PFormulaLibrary::shared();
}

bool NodletFunction::bindLibrary()
{
    nodlet_function::FunctionBinding& binding = nodlet_function::functionBinding();
    if (binding.library)
        return true;
    const LibraryLookup lookup = nodlet_function::functionLibraryLookup;
    PFormulaLibrary* library = lookup ? lookup() : builtinLibrary();
    if (!library) {
        Log::error("NodletFunction::init() failure... missing formulc.dll?");
        return false;
    }
    struct Own {
        const char* name;
        PFormulaFunction recursive, plain;
        bool varying;
    };
    // The prev functions are marked as varying because the same argument gives another result once
    // the histories move on. Outside the recursive variants their names still resolve, but to
    // none.
    const Own own[] = {
        {"prevX", &prevX, &none, true},          {"prevY", &prevY, &none, true},
        {"prevZ", &prevZ, &none, true},          {"prevR", &prevR, &none, true},
        {"round", &roundHalfUp, &roundHalfUp, false}, {"trunc", &truncate, &truncate, false},
        {"log10", &decimalLog, &decimalLog, false},
    };
    for (const Own& f : own) {
        const int k = library->registerFunction(f.name, 1, f.varying);
        if (k < 0) {
            Log::error("NodletFunction::init() failure... missing formulc.dll?");
            return false;
        }
        // The library's own number for the function is the index, in both tables, so a translated
        // program finds its function whichever table it is given.
        binding.recursive[size_t(k)] = f.recursive;
        binding.plain[size_t(k)] = f.plain;
    }
    // Set last: after a failed registration it is still null, and the next init() tries again.
    binding.library = library;
    return true;
}

std::span<const PFormulaFunction> NodletFunction::functions() const
{
    const nodlet_function::FunctionBinding& binding = nodlet_function::functionBinding();
    return recursive() ? std::span<const PFormulaFunction>(binding.recursive)
                       : std::span<const PFormulaFunction>(binding.plain);
}

bool NodletFunction::init(NodletContext* context, DSPInfo* dsp)
{
    // Bound first, so that the parameters applied by the base queue the
    // first compilation.
    const bool bound = bindLibrary();
    for (std::array<double, 4>& h : histories_)
        h.fill(0.0);
    DeclaredNodlet::init(context, dsp);
    allocateArrays();
    // The base is initialised even when binding failed; the result reports the failure, and
    // compile() does nothing while there is no library.
    return bound;
}

void NodletFunction::allocateArrays()
{
    std::fill(std::begin(lastEvent_), std::end(lastEvent_), 0.0);
    // The discrete variants need no block arrays. Without DSP settings the size is 0, which sends
    // processBlock() down its sample-by-sample path.
    const size_t n = variant_ < 2 && getDSPInfo() ? dsp().bufferSize : 0;
    for (std::vector<float>& a : inputArrays_)
        a.assign(n, 0.0f);
    outputArray_.assign(n, 0.0f);
}

void NodletFunction::dspInfoChanged()
{
    allocateArrays();
}

bool NodletFunction::executeCommand(const std::string& command, const std::string& argument)
{
    if (command == kCompileCommand) {
        compile();
        return true;
    }
    return DeclaredNodlet::executeCommand(command, argument);
}

void NodletFunction::compile()
{
    PFormulaLibrary* library = nodlet_function::functionBinding().library;
    // A call made while another is still running is dropped.
    if (!library || compiling_)
        return;
    compiling_ = true;
    const std::string text = getParameter(Formula)->getStringValue();
    PFormulaLibrary::Result result = library->translate(text, "xyz");
    if (result.program) {
        const bool perSample = nodlet_function::namesOwnFunction(text);
        // The program and its flag are published as one object, so processing cannot pair a new
        // program with an old flag.
        formula_.publish(std::make_unique<Compiled>(Compiled{std::move(result.program), perSample}));
        requestRename(text);
    } else {
        // Silence from the next block on; the name stays the last good formula.
        formula_.publish(nullptr);
        // Passed as an argument, since a percent sign in the text would otherwise be read as a
        // format.
        Log::error("%s", result.error.c_str());
        InstanceEvent message(InstanceEvent::ErrorMessage, uidRef());
        message.setLongText(result.error);
        postEvent(InstanceEvent::ErrorMessage, &message);
    }
    compiling_ = false;
}

double NodletFunction::history(void* context, double steps, int which)
{
    // The step is cut to a whole number: 2.7 reads two steps back. 1 is the newest entry and 4 the
    // oldest; 0, 5 or NaN give 0.
    const int32_t n = ModuleMath::toInt32(steps);
    if (n < 1 || n > 4)
        return 0.0;
    return static_cast<NodletFunction*>(context)->histories_[which][size_t(n - 1)];
}

double NodletFunction::roundHalfUp(void*, double a)
{
    // Halves go upwards for negative numbers too: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(a + 0.5);
}

double NodletFunction::truncate(void*, double a)
{
    // Saturated; NaN gives 0 (a plain conversion of those is undefined).
    return ModuleMath::toInt32(a);
}

double NodletFunction::decimalLog(void*, double a)
{
    // Zero gives minus infinity and a negative number NaN; neither is caught here.
    return std::log10(a);
}

void NodletFunction::remember(std::array<double, 4>& history, double value)
{
    // Moved from the oldest end, so that no entry is overwritten before it is copied: 1, 2, 3, 4
    // with a new 9 becomes 9, 1, 2, 3.
    history[3] = history[2];
    history[2] = history[1];
    history[1] = history[0];
    history[0] = value;
}

// The library takes its variables in single precision, as the block path
// hands them over.
double NodletFunction::evaluate(const Compiled& c, double x, double y, double z)
{
    using F = PFormulaProgram;
    // The tables are shared, so passing this is what leads a history function to the right
    // instance.
    return c.program->evaluate(F::singlePrecision(x), F::singlePrecision(y), F::singlePrecision(z), functions(), this);
}

void NodletFunction::process()
{
    // Acquired once, so the whole block runs on one formula even if another is published
    // meanwhile.
    Compiled* c = formula_.acquire();
#ifdef NODLET_DISCRETE
    if (variant_ >= 2) {
        processEvents(c);
        return;
    }
#endif
    processBlock(c);
}

void NodletFunction::processBlock(Compiled* c)
{
    const uint32_t n = blockSize();
    Sample* out = this->out(Output);
    if (!c) {
        std::fill(out, out + n, Sample(0));
        return;
    }
    const Sample* x = in(X);
    const Sample* y = in(Y);
    const Sample* z = in(Z);
    if (variant_ == 1) {
        // Each result may depend on the one before, which rules out block evaluation. The
        // histories are updated after evaluating, so one step back means the previous sample, not
        // the current one.
        for (uint32_t i = 0; i < n; ++i) {
            const double r = evaluate(*c, x[i], y[i], z[i]);
            out[i] = static_cast<Sample>(r);
            remember(histories_[0], x[i]);
            remember(histories_[1], y[i]);
            remember(histories_[2], z[i]);
            remember(histories_[3], r);
        }
        return;
    }
    // The size test keeps the copies below inside the arrays, which are all allocated to the same
    // length.
    if (n < kMinBlockEvaluation || c->perSample || outputArray_.size() < n) {
        for (uint32_t i = 0; i < n; ++i)
            out[i] = static_cast<Sample>(evaluate(*c, x[i], y[i], z[i]));
        return;
    }
    const Sample* inputs[3] = {x, y, z};
    for (size_t k = 0; k < 3; ++k)
        for (uint32_t i = 0; i < n; ++i)
            inputArrays_[k][i] = PFormulaProgram::singlePrecision(inputs[k][i]);
    const float* arrays[3] = {inputArrays_[0].data(), inputArrays_[1].data(), inputArrays_[2].data()};
    c->program->evaluateBlock(arrays, outputArray_.data(), n, functions(), this);
    for (uint32_t i = 0; i < n; ++i)
        out[i] = static_cast<Sample>(outputArray_[i]);
}

#ifdef NODLET_DISCRETE
void NodletFunction::processEvents(Compiled* c)
{
    if (!c)
        return;
    collectDiscreteInputs();
    // One result goes out per group, and an input without an event keeps its last value, at first
    // 0. With x+y+z, x = 2 followed by y = 3 sends 2 and then 5; both at one offset send just 5.
    for (const DiscreteEventGroup& group : getDiscreteEventGroups()) {
        bool arrived[3] = {false, false, false};
        for (size_t k = 0; k < 3; ++k) {
            const int32_t index = group.slots[k];
            if (index >= 0 && size_t(index) < discreteInput(int(k)).size()) {
                lastEvent_[k] = discreteInput(int(k))[size_t(index)].value;
                arrived[k] = true;
            }
        }
        const double r = evaluate(*c, lastEvent_[0], lastEvent_[1], lastEvent_[2]);
        if (variant_ == 3) {
            // Only inputs that had an event move their history, so a step back in x means the
            // previous x event, while the result's history moves with each group.
            for (size_t k = 0; k < 3; ++k)
                if (arrived[k])
                    remember(histories_[k], lastEvent_[k]);
            remember(histories_[3], r);
        }
        DiscreteEvent e;
        e.offset = group.offset;
        e.value = r;
        discreteOutput(Output).push_back(e);
    }
}
#endif

void NodletFunction::beginSampleRun()
{
    // Takes the newest formula for the coming run; processSample() only reads the current one, so
    // it cannot change between two samples of a run.
    formula_.acquire();
}

void NodletFunction::processSample()
{
    if (variant_ >= 2)
        return;
    const Compiled* c = formula_.current();
    if (!c) {
        stepOut(Output) = Sample(0);
        return;
    }
    const double x = stepIn(X), y = stepIn(Y), z = stepIn(Z);
    const double r = evaluate(*c, x, y, z);
    stepOut(Output) = static_cast<Sample>(r);
    // Remembered after evaluating, in the same order as in processBlock(), so single steps and
    // blocks see the same past.
    if (variant_ == 1) {
        remember(histories_[0], x);
        remember(histories_[1], y);
        remember(histories_[2], z);
        remember(histories_[3], r);
    }
}

void NodletFunction::stop()
{
    DeclaredNodlet::stop();
    // Cleared so that the next run does not start from values of the last one.
    for (std::array<double, 4>& h : histories_)
        h.fill(0.0);
}

void NodletFunction::getOSCMethods(std::vector<std::string>& methods)
{
    DeclaredNodlet::getOSCMethods(methods);
    methods.push_back("function_set");
}

bool NodletFunction::getOSCMethodHelp(const std::string& method, std::string& help)
{
    if (DeclaredNodlet::getOSCMethodHelp(method, help))
        return true;
    if (method == "function_set") {
        help = "Set the function:\n[string]";
        return true;
    }
    return false;
}

void NodletFunction::oscMessage(const std::string& address, const std::vector<OSCArgument>& args)
{
    const std::string method = oscMethodOf(address);
    if (method != "function_set") {
        DeclaredNodlet::oscMessage(address, args);
        return;
    }
    Parameter* p = getParameter(Formula);
    // Only a string is taken as the formula. It is not checked here; a text that fails to
    // translate is reported by compile().
    if (p && !args.empty() && args.front().type == OSCArgument::String) {
        setParameterString(p, args.front().stringValue);
        fireParameterUpdate(p, true);
    }
}

} // namespace tarvik
