#pragma once
#include "model/module/Nodlet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

// The base of a module that stands in the patch for another one (the DSP
// adapter for its group, the polyphony adapter for its first voice):
// towards the rest of the program it shows the wrapped module's name,
// window, geometry, properties, presets and parameters, and keeps only
// five built-in parameters of its own.
//
// Which ids stay the wrapper's:
//   kept           "Mode", "Randomize", "Mutate", "Use fades", "Open UI":
//                  read and set on the wrapper (getParameter, the setters,
//                  fireParameterUpdate);
//   kept-no-fades  the kept set without "Use fades": state and formatting.
// Every other id, "Preset Number" among them, is the wrapped module's.
//
// Without a wrapped module (wrapped() null) each operation acts on the
// wrapper itself as the module base does, or does nothing where the
// wrapper has nothing to act on (properties, presets, window).
//
// Threads: as the module base; the forwarded call runs on the caller's
// thread. Subclasses keep wrapped() stable while a caller may use it.
class WrapperNodlet : public Nodlet {
public:
    // The module this one stands for; null when it holds none.
    virtual Nodlet* wrapped() const = 0;
    // The groups the wrapper runs itself (a DSP adapter's group, a polyphony
    // adapter's voices), whose walks the engine compiles with the patch's.
    // Base: the wrapped module when it is a group. GUI thread.
    virtual void getRunGroups(std::vector<Nodlet*>& out) const;
    // The settings those groups run at when they are the wrapper's own (a
    // DSP adapter's inner settings, with the inner clock); null when they
    // run at the patch's. GUI thread.
    virtual const DSPInfo* getRunSettings() const { return nullptr; }

    static bool isKept(int id);
    static bool isKeptNoFades(int id);

    // Parameters
    Parameter* getParameter(int id) const override;
    bool setParameterValue(int id, const std::string& text) override;
    bool setParameterFloat(Parameter* p, float value) override;
    bool setParameterInt(Parameter* p, int value) override;
    bool setParameterString(Parameter* p, const std::string& value) override;
    bool setParameterBool(Parameter* p, bool value) override;
    bool copyParameterFrom(Parameter* p, Parameter* source) override;
    bool setParameterDouble(Parameter* p, double value) override;
    bool setParameterDoubleAlt1(Parameter* p, double value, int steps) override;
    bool setParameterDoubleAlt2(Parameter* p, double value, int steps) override;
    // Null: nothing.
    void setParameterState(Parameter* p, bool state) override;
    void fireParameterUpdate(Parameter* p, bool tellOwner) override;
    // An exported parameter is formatted by the owner of its target.
    void formatValue(Parameter* p, std::string& out) override;
    void refreshParameterRange(Parameter* p) override;
    void randomize() override;
    void mutate() override;
    // The wrapped module's list less the ids the wrapper answers for, then
    // the wrapper's own (module base rule) less its "Preset Number".
    void getVisibleParameters(std::vector<Parameter*>& out) const override;
    void getRemoteParameters(std::vector<Parameter*>& out) const override;
    void getParameters(std::vector<Parameter*>& out) const override;
    // The wrapped module's pairs, then the wrapper's own.
    void getAllLinks(std::vector<LinkPair>& out) const override;

    // Presets: all of them the wrapped module's
    void storeCurrentPreset() override;
    void recallPreset(int32_t index) override;
    void preparePresetsForSave() override;
    void presetsLoaded() override;
    void getPresetNames(std::vector<std::string>& out) const override;
    int32_t addPreset(bool readOnly, bool captureState) override;
    void resetPresetToDefaults(uint32_t index) override;
    void copyPreset(uint32_t source, uint32_t target) override;
    uint32_t deletePreset(uint32_t index) override;
    void renamePreset(uint32_t index, const std::string& name) override;
    void reorderPresets(const std::vector<uint32_t>& order, const std::map<uint32_t, bool>& readOnly) override;
    const std::vector<std::unique_ptr<Preset>>& getPresets() const override;
    int32_t getCurrentPresetIndex() const override;
    void setPresetValue(uint32_t index, int32_t id, Parameter* parameter, const std::string& text, bool locked,
                        double userMin, double userMax, double mutationFactor) override;
    void applyParameterPropertiesToAllPresets(int32_t id, bool locked, double userMin, double userMax,
                                              double mutationFactor) override;
    void setPresetProperty(uint32_t index, const std::string& key, const std::string& value) override;
    void clearPresets() override;

    // Properties, geometry and window: the wrapped module's
    void setProperty(const std::string& key, const std::string& value) override;
    std::string getProperty(const std::string& key) override;
    bool hasProperty(const std::string& key) override;
    std::vector<std::string> getPropertyKeys() override;
    NodletRect getGeometry(size_t index) override;
    void setGeometry(const NodletRect& rect, size_t index) override;
    void addGeometry(const NodletRect& rect) override;
    const std::vector<NodletRect>& getGeometries() override;
    void setGeometries(const std::vector<NodletRect>& rects) override;
    int32_t getGUIType() override;
    void setGUIGeometry(const NodletRect& rect) override;
    NodletRect getGUIGeometry() override;
    NodletGUI* getGUI() override;
    void showGUI(WindowHandle* parent) override;
    void hideGUI() override;
    void closeGUI() override;
    // The wrapped module's answer; the bits of neverOffered() are never set.
    bool hasFlags(int32_t mask) override;

    // Identity
    // The wrapped module's name; a rename is queued on both.
    const std::string& getName() const override;
    void setName(const std::string& name) override;
    void requestRename(const std::string& name) override;
    // The module base on the wrapper (its name and window), then the
    // wrapped module's rename.
    void rename(const std::string& name) override;
    // The module base on the wrapper, then the wrapped module's without
    // notification.
    void setProcessingMode(int32_t mode, bool notify) override;

protected:
    WrapperNodlet() = default;

    // Capability bits the wrapper never offers, whatever it wraps.
    virtual int32_t neverOffered() const { return 0; }
    // Ids whose updates the wrapper fires itself (the kept set).
    virtual bool firesOwnUpdate(int id) const { return isKept(id); }

private:
    enum class ListKind { Visible, Remote, All };
    // The wrapped module's list of one kind less "Set As Current" and the
    // kept ids (the visible and remote lists keep its "Use fades"), less
    // any id the wrapper's own list holds, then the wrapper's own list less
    // its "Preset Number".
    void mergeLists(ListKind kind, std::vector<Parameter*>& out) const;
    // The wrapper keeps the value of p (or there is nobody to hand it to).
    bool keepsValueOf(const Parameter* p) const;
};

} // namespace tarvik
