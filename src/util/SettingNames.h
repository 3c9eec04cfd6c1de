/*
 * Gives the program one shared std::string per setting name, so a mistyped constant fails to
 * compile, while a mistyped literal would only miss its key at run time. Code that wants a single
 * setting uses its constant; code that has to visit them all goes through settingNameTable(),
 * which hands out pointers to these same objects. The constants, the table and kSettingNameCount
 * describe one set and have to change together. Lookup depends on the quoted text, not on the C++
 * identifier: a changed text no longer matches a value already stored under the old one.
 */
#pragma once
#include <array>
#include <cstddef>
#include <string>

namespace tarvik {

// The fixed table of setting names of the preferences domain. Every entry is
// a key of the store except three: ApplicationId (the domain itself),
// Separator (the "." between the parts of names built at run time, such as
// "MainWindow" "." "x") and DefaultSkinName (the name of the default skin, a
// value). Keys without a dot are property-list keys of the application
// bundle (readInfoPlistIntValue / readInfoPlistStringValue).
//
// Constants, read-only: any thread may use them. They are inline variables so
// that they are built before any static object of a file that includes this
// header.
namespace setting {

// Contains dots but is no key, so a dot in the text does not by itself mark an entry as a setting.
// Code that walks the table for keys has to leave this entry out explicitly.
inline const std::string ApplicationId{"com.tarvik.nodlet"};
// The identifier is the text with its dot turned into an underscore, since a dot cannot stand in a
// C++ name. This is a habit of the table and not a rule to compute with: VST_path_x64 and
// DefaultSkinName break it, so take the text from the constant and do not derive it from the
// identifier.
inline const std::string Application_useCocoaAtStartup{"Application.useCocoaAtStartup"};
// Joining puts it once between two parts that bring no dot of their own at the seam: "MainWindow"
// (10 characters), "." and "x" give the 12 characters "MainWindow.x". That result is not an entry
// here, so a walk over the table does not meet names built this way.
inline const std::string Separator{"."};
inline const std::string Application_baseDir{"Application.baseDir"};
inline const std::string Application_audioDir{"Application.audioDir"};
inline const std::string Application_midiDir{"Application.midiDir"};
inline const std::string Application_nmsdDir{"Application.nmsdDir"};
inline const std::string Application_vstBanksDir{"Application.vstBanksDir"};
inline const std::string Application_pvocDir{"Application.pvocDir"};
inline const std::string Application_mediaDir{"Application.mediaDir"};
inline const std::string Application_nodletDir{"Application.nodletDir"};
inline const std::string ReWireDevice_ReWireMIDIPorts{"ReWireDevice.ReWireMIDIPorts"};
inline const std::string ReWireDevice_ReWireMixedArch{"ReWireDevice.ReWireMixedArch"};
inline const std::string ReWireDevice_ReWireChannels{"ReWireDevice.ReWireChannels"};
inline const std::string ReWireDevice_ReWireStereoChannels{"ReWireDevice.ReWireStereoChannels"};
inline const std::string ReWireDevice_AlwaysUseAdapter{"ReWireDevice.AlwaysUseAdapter"};
inline const std::string ReWireMixer_enabled{"ReWireMixer.enabled"};
// Has no dot, unlike the ReWire entries before it, which places it among the property-list keys of
// the bundle. Adding a dot for uniformity would move it to the other group.
inline const std::string ReWireModeCheck{"ReWireModeCheck"};
// The lower-case p is part of the key. std::string compares case-sensitively, so
// "Application.floatOnParent" would be a different name and would not match this one.
inline const std::string Application_floatOnparent{"Application.floatOnparent"};
inline const std::string Application_userLocale{"Application.userLocale"};
inline const std::string Application_showTips{"Application.showTips"};
inline const std::string Application_lastTip{"Application.lastTip"};
inline const std::string Application_autoProcess{"Application.autoProcess"};
inline const std::string Application_refreshRate{"Application.refreshRate"};
inline const std::string ReWireDevice_useAlternateBridge{"ReWireDevice.useAlternateBridge"};
inline const std::string Application_skinName{"Application.skinName"};
// The capital S matters: this key has "autoSave", while the next two have "Autosave" and
// "autosave". Use the constants, because a literal typed from memory easily picks the wrong form.
inline const std::string Application_autoSaveTime{"Application.autoSaveTime"};
inline const std::string Application_keepAutosaveSetting{"Application.keepAutosaveSetting"};
inline const std::string Application_autosave{"Application.autosave"};
inline const std::string DefaultLayout{"DefaultLayout"};
inline const std::string Application_restartAudioOnResume{"Application.restartAudioOnResume"};
inline const std::string Application_clearMediapoolOnFileLoading{"Application.clearMediapoolOnFileLoading"};
inline const std::string AudioFilePlayer_displaySRMismatchWarning{"AudioFilePlayer.displaySRMismatchWarning"};
inline const std::string DSP_bypassControlPanel{"DSP.bypassControlPanel"};
inline const std::string DSP_ditherAudioOutput{"DSP.ditherAudioOutput"};
inline const std::string DSP_sampleRate{"DSP.sampleRate"};
inline const std::string DSP_bufferSize{"DSP.bufferSize"};
inline const std::string DSP_FFTSize{"DSP.FFTSize"};
inline const std::string DSP_FFTOverlap{"DSP.FFTOverlap"};
inline const std::string DSP_FFTHigherPrecision{"DSP.FFTHigherPrecision"};
inline const std::string DSP_largerBufferSizes{"DSP.largerBufferSizes"};
// This and the next three entries resemble DSP.sampleRate, DSP.bufferSize, DSP.FFTSize and
// DSP.FFTOverlap but are separate names. Nothing in this header links the pairs, so code that
// wants one to stand in for the other has to read both.
inline const std::string SampleRate{"SampleRate"};
inline const std::string BufferSize{"BufferSize"};
inline const std::string FFTSize{"FFTSize"};
inline const std::string FFTOverlap{"FFTOverlap"};
inline const std::string DSP_alwaysUseDeviceSampleRate{"DSP.alwaysUseDeviceSampleRate"};
inline const std::string DSP_audioConverterComplexity{"DSP.audioConverterComplexity"};
inline const std::string DSP_audioConverterQuality{"DSP.audioConverterQuality"};
inline const std::string DSP_cpuOverloadWarning{"DSP.cpuOverloadWarning"};
inline const std::string DSP_resamplerQuality{"DSP.resamplerQuality"};
inline const std::string Application_timerMethod{"Application.timerMethod"};
inline const std::string DSP_enableConnectedIOOnly{"DSP.enableConnectedIOOnly"};
inline const std::string DSP_useOldResetDSP{"DSP.useOldResetDSP"};
inline const std::string MIDICCSources_advancedCCTypes{"MIDICCSources.advancedCCTypes"};
inline const std::string AU_sortCompanyNames{"AU.sortCompanyNames"};
inline const std::string AU_blacklisting{"AU.blacklisting"};
inline const std::string VST_alwaysScan{"VST.alwaysScan"};
inline const std::string VST_sortCompanyNames{"VST.sortCompanyNames"};
inline const std::string VST_sortInternalNames{"VST.sortInternalNames"};
inline const std::string VST_debug{"VST.debug"};
inline const std::string VST_path{"VST.path"};
// The second underscore belongs to the text; only the first one stands for a dot. VST.path is also
// a prefix of this key, so names must be compared whole: a prefix test for VST.path would accept
// both.
inline const std::string VST_path_x64{"VST.path_x64"};
inline const std::string OSC_client{"OSC.client"};
// Also the beginning of OSC.servers, OSC.serverPort and OSC.serverPortPlugin. A search by prefix
// would return four entries for this one name.
inline const std::string OSC_server{"OSC.server"};
inline const std::string OSC_servers{"OSC.servers"};
inline const std::string OSC_serverPort{"OSC.serverPort"};
inline const std::string OSC_serverPortPlugin{"OSC.serverPortPlugin"};
inline const std::string OSC_normalizeParameterValuesIn{"OSC.normalizeParameterValuesIn"};
inline const std::string OSC_normalizeParameterValuesOut{"OSC.normalizeParameterValuesOut"};
inline const std::string OSC_alternateTimestamps{"OSC.alternateTimestamps"};
// Differs from OSC.serverPort by the missing dot and the capital S, and is an entry of its own. In
// code the two constants differ by an underscore and that capital, so check which one a call
// means.
inline const std::string OSCServerPort{"OSCServerPort"};
inline const std::string OSC_updateOnLoad{"OSC.updateOnLoad"};
inline const std::string MainWindow_maximized{"MainWindow.maximized"};
inline const std::string GL_cableSteps{"GL.cableSteps"};
inline const std::string MainWindow_pluginModeHeight{"MainWindow.pluginModeHeight"};
inline const std::string MainWindow_pluginModeWidth{"MainWindow.pluginModeWidth"};
inline const std::string MainWindowTitle{"MainWindowTitle"};
inline const std::string MainWindow_onlyShowFilename{"MainWindow.onlyShowFilename"};
inline const std::string MainWindow_ghostMode{"MainWindow.ghostMode"};
inline const std::string MainWindow_ghostModeAlpha{"MainWindow.ghostModeAlpha"};
inline const std::string MIDI_virtualPorts{"MIDI.virtualPorts"};
inline const std::string MIDI_reduceJitter{"MIDI.reduceJitter"};
inline const std::string MIDI_useDisplayName{"MIDI.useDisplayName"};
inline const std::string MIDI_neverSubstituteDevice{"MIDI.neverSubstituteDevice"};
inline const std::string MIDI_roundMIDIFilesToNextBar{"MIDI.roundMIDIFilesToNextBar"};
inline const std::string CreateVirtualMIDIPorts{"CreateVirtualMIDIPorts"};
inline const std::string VirtualMIDIPortName{"VirtualMIDIPortName"};
inline const std::string Palette_shown{"Palette.shown"};
// Equals "Plugin" + Separator + DSP_FFTSize, and the next two entries are formed the same way from
// their DSP names. The scheme does not extend to Plugin.autoProcess: prefixing
// Application_autoProcess would give "Plugin.Application.autoProcess", which is not in the table.
inline const std::string Plugin_DSP_FFTSize{"Plugin.DSP.FFTSize"};
inline const std::string Plugin_DSP_FFTOverlap{"Plugin.DSP.FFTOverlap"};
inline const std::string Plugin_DSP_FFTHigherPrecision{"Plugin.DSP.FFTHigherPrecision"};
inline const std::string Plugin_UI_NoFloatingWindows{"Plugin.UI.NoFloatingWindows"};
inline const std::string Plugin_UI_MenubarGuard{"Plugin.UI.MenubarGuard"};
inline const std::string Plugin_autoProcess{"Plugin.autoProcess"};
inline const std::string Plugin_ReWireMixerVSTOverride{"Plugin.ReWireMixerVSTOverride"};
inline const std::string GL_timedRefresh{"GL.timedRefresh"};
inline const std::string GL_maxFPS{"GL.maxFPS"};
inline const std::string GL_maxMouseFPS{"GL.maxMouseFPS"};
inline const std::string GL_accelerated{"GL.accelerated"};
inline const std::string GL_fontSize{"GL.fontSize"};
inline const std::string GL_italicSize{"GL.italicSize"};
inline const std::string GL_hudSize{"GL.hudSize"};
inline const std::string GL_antialiasedlines{"GL.antialiasedlines"};
inline const std::string DiskIO_wavex{"DiskIO.wavex"};
inline const std::string DiskIO_prefetch{"DiskIO.prefetch"};
inline const std::string DiskIO_bufferSize{"DiskIO.bufferSize"};
inline const std::string DiskIO_preferredFormat{"DiskIO.preferredFormat"};
inline const std::string Catalog_URL{"Catalog.URL"};
inline const std::string Application_neverAskAboutChanges{"Application.neverAskAboutChanges"};
inline const std::string StepSequencer_showCursor{"StepSequencer.showCursor"};
inline const std::string Parameter_presetUsesIntegerScaling{"Parameter.presetUsesIntegerScaling"};
inline const std::string Parameter_useRoundBehavior{"Parameter.useRoundBehavior"};
inline const std::string Parameter_useMutateOverRange{"Parameter.useMutateOverRange"};
inline const std::string AudioDevices_userDuplexes{"AudioDevices.userDuplexes"};
inline const std::string AudioDevices_disableASIO{"AudioDevices.disableASIO"};
inline const std::string AudioDevices_disableMME{"AudioDevices.disableMME"};
inline const std::string AudioDevices_disableDirectSound{"AudioDevices.disableDirectSound"};
inline const std::string AudioDevices_disableWASAPI{"AudioDevices.disableWASAPI"};
inline const std::string AudioDevices_ASIOForceFirstGreater{"AudioDevices.ASIOForceFirstGreater"};
inline const std::string UI_mouseWheelAsZoom{"UI.mouseWheelAsZoom"};
inline const std::string UI_preventIdleSleep{"UI.preventIdleSleep"};
inline const std::string UI_showProgressDialogs{"UI.showProgressDialogs"};
inline const std::string UI_hostedPluginWindowManualResize{"UI.hostedPluginWindowManualResize"};
inline const std::string XML_ignoreErrors{"XML.ignoreErrors"};
// The identifier does not mirror the text here. Since this is a value, passing it where a key is
// expected would ask for a setting called "default".
inline const std::string DefaultSkinName{"default"};

} // namespace setting

// Counts all the constants above, the three that are not keys included: 125 entries, of which 122
// are keys, with valid indexes 0 to 124. Raise it together with a new constant and its table
// entry. An std::array initialised with too many elements does not compile, but one with too few
// does, and its remaining pointers are null.
constexpr std::size_t kSettingNameCount = 125;

// The whole table in its fixed order; the entries are the constants above.
const std::array<const std::string*, kSettingNameCount>& settingNameTable();

} // namespace tarvik
