/*
 * Builds the table that pairs each listed interface of the lower layers with the program class
 * that implements it or with the reason none is needed, and logs the rows that have neither. The
 * compiler works out the answers: two macros make rows whose flag is a type trait, on inheritance
 * or on where a member function is declared, and none() makes a row that carries a reason. list()
 * puts the rows together from such constants, so it looks at no running object and needs no set-up
 * first. The traits need complete classes, hence the many includes.
 */
#include "app/ProgramInterfaces.h"

#include "app/tools/MediaPoolGUI.h"
#include "devices/audio/AudioDevice.h"
#include "devices/slave/SlaveDevice.h"
#include "document/media/MediaPool.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "engine/NodletInstance.h"
#include "engine/services/CanvasLink.h"
#include "hosts/common/CachedPluginFactory.h"
#include "hosts/common/HostedPluginNodlet.h"
#include "hosts/au/NodletAU.h"
#include "hosts/vst2/NodletVST.h"
#include "hosts/vst3/NodletVST3.h"
#include "hosts/vst2/VSTFormat.h"
#include "model/registry/UnknownNodlet.h"
#include "modules/spectral/FrameClockedNodlet.h"
#include "modules/spectral/perbin/SpectralBinaryOperator.h"
#include "util/Log.h"
#include "widgets/plugins/au/AUGUI.h"
#include "widgets/plugins/vst2/VSTGui2.h"
#include "widgets/plugins/vst3/VST3GUI.h"
#include "widgets/progress/DialogProgress.h"
#include "widgets/windows/ModuleWindow.h"

#include <type_traits>

namespace tarvik {
namespace {

// Whether the member function the pointer names is declared in Class itself:
// where Class only inherits it, &Class::f names the base's.
template <class Class, class R, class C, class... A>
constexpr bool declaredIn(R (C::*)(A...))
{
    // Class is given by the caller, C is deduced from the pointer. While Patchbay overrides
    // showArrowCursor, both are Patchbay and the answer is true. Without the override
    // &Patchbay::showArrowCursor would still compile, but as a pointer to a member of the base
    // that declares it, so C would be that base and the answer false.
    return std::is_same_v<Class, C>;
}
// A const member function has a pointer type that the overload above does not match, so without
// this one a row for a const function would not compile.
template <class Class, class R, class C, class... A>
constexpr bool declaredIn(R (C::*)(A...) const)
{
    // An exact match, not a test for a base: a function declared in a class between Class and the
    // interface gives false, so a row has to name the very class that declares it.
    return std::is_same_v<Class, C>;
}

using Interface = ProgramInterfaces::Interface;

// Makes a row for an interface that no single class of the program has to answer for; nothing is
// checked here, the reason stands in for the check.
Interface none(const char* name, const char* reason)
{
    // The values follow the field order of Interface. The empty implementedBy makes accounted()
    // look at the reason and ignore the false flag, so a row with an empty reason would be logged
    // as unaccounted.
    return Interface{name, "", false, reason};
}

} // namespace

// A row of a function the program's class declares, of a class it derives.
#define NODLET_DECLARES(interface, Class, function) \
    Interface{interface, #Class, declaredIn<Class>(&Class::function), ""}
// The parameter ends in an underscore because the body also names the type Interface: a parameter
// of that name would be replaced there too. Both class names are used twice, as text for the log
// and as types for the trait, so a renamed class stops the build instead of leaving a stale row.
#define NODLET_DERIVES(Interface_, Class) Interface{#Interface_, #Class, std::is_base_of_v<Interface_, Class>, ""}

// Makes a fresh vector at each call. In a row for a declared function the interface name is plain
// text for the log; the flag comes only from the class and function beside it, so the two have to
// be kept in step by hand. The first row joins three classes with &&, so one that no longer
// derives from the interface makes the whole row unimplemented.
std::vector<Interface> ProgramInterfaces::list()
{
    // Shared by the rows whose defaults are meant to stay in place for modules that do not need
    // them; being non-empty is what makes those rows count as accounted for.
    constexpr const char* kModuleHooks = "hooks of a module type, which each type overrides as it needs";
    return {
        // Cast targets.
        Interface{"IOChangeRelinker", "NodletVST, NodletVST3, NodletAU",
                  std::is_base_of_v<IOChangeRelinker, NodletVST> && std::is_base_of_v<IOChangeRelinker, NodletVST3>
                      && std::is_base_of_v<IOChangeRelinker, NodletAU>,
                  ""},
        NODLET_DERIVES(CommandCanvas, Patchbay),
        NODLET_DERIVES(DrivingDevice, AudioDevice),
        NODLET_DERIVES(StandInModule, UnknownNodlet),
        NODLET_DERIVES(VSTEditorWindow, VSTGui2),
        NODLET_DERIVES(VSTGUIBase, VSTGui2),
        NODLET_DERIVES(VST3EditorWindow, VST3GUI),
        none("ClockListener", kModuleHooks),
        none("FFTSyncListener", kModuleHooks),
        none("DataRecorder", kModuleHooks),
        none("SyncSource", kModuleHooks),
        NODLET_DERIVES(ParameterSource, Nodlet),
        none("GroupAccess", "the core's own group classes"),
        none("Nodlet", "the module base class"),
        none("WrapperNodlet", "the core's own adapters (DSPAdapter, the polyphony adapter)"),
        // Virtuals with a default that does nothing.
        NODLET_DECLARES("CommandCanvas::showArrowCursor", Patchbay, showArrowCursor),
        NODLET_DECLARES("CommandCanvas::enableParentButton", Patchbay, enableParentButton),
        NODLET_DECLARES("CanvasLink::showReloadedGroup", Patchbay, showReloadedGroup),
        NODLET_DECLARES("AUWindow::savedWindow", AUGUI, savedWindow),
        NODLET_DECLARES("AUWindow::valuesChanged", AUGUI, valuesChanged),
        NODLET_DECLARES("DispatchTarget::getPlayState", NodletInstance, getPlayState),
        NODLET_DECLARES("GLObject::prepareFrame", Body, prepareFrame),
        NODLET_DECLARES("GLObject::render", Body, render),
        NODLET_DECLARES("GUIContainer::setStatusText", ModuleWindow, setStatusText),
        NODLET_DECLARES("NodletGUI::show", ModuleWindow, show),
        NODLET_DECLARES("MediaPoolAccess::noteMissing", MediaPool, noteMissing),
        NODLET_DECLARES("MediaPoolUser::fileReplaced", MediaPoolGUI, fileReplaced),
        NODLET_DECLARES("ParameterSource::asNodlet", Nodlet, asNodlet),
        NODLET_DECLARES("NodletContext::forgetListener", NodletInstance, forgetListener),
        NODLET_DECLARES("NodletContext::cableMade", NodletInstance, cableMade),
        NODLET_DECLARES("NodletContext::membersChanged", NodletInstance, membersChanged),
        NODLET_DECLARES("NodletContext::getClock", NodletInstance, getClock),
        NODLET_DECLARES("NodletContext::graphChanged", NodletInstance, graphChanged),
        NODLET_DECLARES("NodletContext::holdGraphChanges", NodletInstance, holdGraphChanges),
        NODLET_DECLARES("NodletContext::releaseGraphChanges", NodletInstance, releaseGraphChanges),
        NODLET_DECLARES("NodletContext::makeRoomForRemovedCable", NodletInstance, makeRoomForRemovedCable),
        NODLET_DECLARES("ClockListener::ticksBesideEdits", FrameClockedNodlet, ticksBesideEdits),
        NODLET_DECLARES("FFTSyncListener::ticksBesideEdits", SpectralBinaryOperator, ticksBesideEdits),
        NODLET_DECLARES("SyncSource::passesBesideEdits", NodletVST, passesBesideEdits),
        NODLET_DECLARES("NodletFactory::clearCaches", CachedPluginFactory, clearCaches),
        NODLET_DECLARES("NodletFactory::reloadPath", CachedPluginFactory, reloadPath),
        NODLET_DECLARES("NodletFactory::rescan", CachedPluginFactory, rescan),
        NODLET_DECLARES("ProgressListener::idle", DialogProgress, idle),
        NODLET_DECLARES("CachedPluginFormat::listedName", VSTFormat, listedName),
        NODLET_DECLARES("CachedPluginFormat::olderIds", VSTFormat, olderIds),
        none("ContainedGUI::*", "hooks of a module's panel, which each panel overrides as it needs"),
        none("HostedPluginNodlet::*", "hooks of a plug-in format, which each format overrides as it needs"),
        none("Nodlet::*", kModuleHooks),
        none("WrapperNodlet::*", kModuleHooks),
        none("OSCCallback::*", kModuleHooks),
        none("OSCCreatorBase::*", kModuleHooks),
        none("MIDIReporter::*", kModuleHooks),
        none("MIDIParamsSource::*", "hooks of a MIDI-learnable source (MIDICCSource)"),
        none("Mixer::*", kModuleHooks),
        none("TableRemapper::*", kModuleHooks),
        none("SpectralUsingGraph::*", kModuleHooks),
        none("SpectralBinMonitor::*", kModuleHooks),
        none("AudioContextProvider::*", kModuleHooks),
        none("BlockIO::*", "the block frame's hooks, which the devices that drive blocks override"),
        none("ProcessingThread::*", "the processing thread's hooks, which the DSP workers override"),
        none("SlaveAdapterListener::slaveCallback64",
             "the device library's adapter runs 32-bit blocks (NodletDevice makes it so)"),
    };
}

#undef NODLET_DECLARES
#undef NODLET_DERIVES

// Only reports: start-up goes on after a failed row, and with every row accounted for nothing is
// logged.
void ProgramInterfaces::logUnaccounted()
{
    // The loop keeps the returned vector alive until it ends, so the references and c_str() stay
    // valid.
    for (const Interface& interface : list())
        if (!interface.accounted())
            Log::error("program interface %s has no implementation in the program", interface.name.c_str());
}

} // namespace tarvik
