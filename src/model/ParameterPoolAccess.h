#pragma once

namespace tarvik {

class Nodlet;
class Parameter;

// What the preset operations need of the parameter link pool: when a
// module's first preset appears, "Preset Number" joins the pool (and with it
// the pool windows and the OSC address space) if the module's parameters are
// registered; when the last preset goes, it leaves with its links. The pool
// installs itself here when it is built; without it nothing is registered.
// Main thread.
class ParameterPoolAccess {
public:
    virtual ~ParameterPoolAccess() = default;
    virtual bool hasParametersOf(Nodlet* module) = 0;
    virtual void registerParameter(Parameter* parameter) = 0;
    virtual void unlinkParameter(Parameter* parameter) = 0;

    // Not owned; null when no pool exists.
    static void install(ParameterPoolAccess* pool);
    static ParameterPoolAccess* installed();
};

} // namespace tarvik
