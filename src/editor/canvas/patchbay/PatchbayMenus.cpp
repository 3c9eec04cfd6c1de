// The canvas's two context menus: building them, rebuilding their module-type
// listings when the registry changes, and preparing one for a right release
// with the submenus that follow the patch (workers, modes, parameters, MIDI
// feedback inputs, OSC servers, sync sources).
#include "devices/midi/MIDIDevice.h"
#include "editor/canvas/Body.h"
#include "editor/canvas/Scene.h"
#include "editor/canvas/patchbay/CanvasMenuIds.h"
#include "editor/canvas/patchbay/ContextMenuListing.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/commands/history/Clipboard.h"
#include "engine/DSPAdapter.h"
#include "engine/NodletInstance.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/context/DSPInfo.h"
#include "model/groups/NodletGroup.h"
#include "model/parameters/Parameter.h"
#include "model/registry/Factory.h"
#include "model/sync/SyncSource.h"
#include "model/sync/SyncSourceManager.h"
#include "modules/adapters/PolyphonicNodlet.h"
#include "osc/client/OSCClient.h"
#include "util/Log.h"

#include <wx/debug.h>
#include <wx/intl.h>

#include <algorithm>

namespace tarvik {

namespace {


// The sample rates and block sizes that a DSP adapter may end up with. prepareAdapterRates scales
// the module's current values by a factor and offers that factor only when both results are found
// in these tables.
constexpr int kSampleRates[] = {3000,  6000,  8000,  9600,  11025, 12000, 16000,  19200,  22050,  24000, 32000,
                                38400, 42336, 44056, 44100, 44144, 45937, 46080,  47952,  48000,  48048, 50000,
                                64000, 88200, 96000, 128000, 176400, 192000, 352800, 384000, 705600, 768000};
constexpr int kBlockSizes[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};

// The canvas's menu ids run past the toolkit's debug range for menu ids
// (below 32767); they work all the same, so the check is off while the
// canvas makes menu items. Nests.
class WideMenuIds {
public:
    WideMenuIds() : previous_(wxSetAssertHandler(nullptr)) {}
    ~WideMenuIds() { wxSetAssertHandler(previous_); }

private:
    wxAssertHandler_t previous_;
};

// The menu takes ownership of the new item and, through it, of the submenu, so callers may go on
// using the returned and passed pointers only while the menu lives.
wxMenuItem* append(wxMenu* menu, int id, const wxString& label, wxMenu* submenu = nullptr)
{
    return menu->Append(new wxMenuItem(menu, id, label, "", wxITEM_NORMAL, submenu));
}

// FindItem also searches the submenus, so a nested item such as GroupParameters can be switched
// from the top menu. A null menu or an absent id is ignored, which lets callers name items that
// were taken out for the current selection.
void enable(wxMenu* menu, int id, bool on)
{
    if (wxMenuItem* item = menu ? menu->FindItem(id) : nullptr)
        item->Enable(on);
}

void destroyItem(wxMenu* menu, int id)
{
    // Only the menu's own items: a submenu item of the same id stays.
    for (wxMenuItem* item : menu->GetMenuItems())
        if (item->GetId() == id) {
            // The loop must end here: Destroy changes the list that is being walked.
            menu->Destroy(item);
            return;
        }
}

template <size_t N>
bool listed(const int (&values)[N], long long value)
{
    // The value stays a long long for the comparison, so a large scaled rate is not narrowed into
    // a wrong match.
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

// The steps of the module menu that read only the module: "MP Assign"
// (one module), the adapter's rate items, "&Processing Mode" and
// "&Control from MIDI".
void appendWorkerMenu(wxMenu* menu, Nodlet* module)
{
    const int32_t workers = DSPWorkerThreadPool::instance()->workerCount();
    if (workers <= 0)
        return;
    // Check items, unlike the plain ones buildModuleMenu puts here, because the module's present
    // worker is to be marked. The numbers shown start at 1, the ids and worker indexes at 0.
    auto* assign = new wxMenu;
    for (int32_t k = 0; k < workers && k < 15; ++k)
        assign->AppendCheckItem(CanvasMenuIds::WorkerFirst + k, wxString::Format("%u", unsigned(k + 1)));
    append(menu, CanvasMenuIds::WorkerAssignment, _("MP Assign"), assign);
    if (module->isWorkerOwned())
        assign->Check(CanvasMenuIds::WorkerFirst + module->getWorkerIndex(), true);
}

// Sets the adapter items for a single selected module. It relies on prepareContextMenu having
// disabled them first: anything but a group or a DSP adapter returns at once and leaves them off.
void prepareAdapterRates(wxMenu* menu, Nodlet* module)
{
    auto* adapter = dynamic_cast<DSPAdapter*>(module);
    if (!dynamic_cast<NodletGroup*>(module) && !adapter)
        return;
    enable(menu, CanvasMenuIds::DSPAdapter, true);
    enable(menu, CanvasMenuIds::DSPAdapterRates, true);
    const DSPInfo* dsp = module->getDSPInfo();
    // Without DSP info both values are 0. As 0 is in neither table, no factor is then offered.
    const long long rate = dsp ? (long long)dsp->sampleRate : 0;
    const long long block = dsp ? (long long)dsp->bufferSize : 0;
    const struct {
        int num, den;
    } factors[] = {{1, 16}, {1, 8}, {1, 4}, {1, 2}, {2, 1}, {4, 1}, {8, 1}, {16, 1}};
    for (int i = 0; i < 8; ++i) {
        // At 48000 with blocks of 512, the factor 1/16 gives 3000 and 32, both listed, so it is
        // offered. At 44100, the factor 1/8 gives 5512 after integer division, which is not
        // listed, so it stays disabled. A block of 8 rules out 1/16 at any rate, since it comes to
        // 0.
        const bool allowed = listed(kSampleRates, rate * factors[i].num / factors[i].den) &&
                             listed(kBlockSizes, block * factors[i].num / factors[i].den);
        enable(menu, CanvasMenuIds::DSPAdapterRateFirst + i, allowed);
        // The menu is kept between uses, so the mark left by the module shown before has to be
        // cleared.
        if (wxMenuItem* item = menu->FindItem(CanvasMenuIds::DSPAdapterRateFirst + i))
            item->Check(false);
    }
    // An adapter offers only its own kind of change: one that resamples loses the one-sample item
    // and shows its factor checked, one that does not loses the rate items. A group keeps both.
    if (adapter && adapter->isResampling()) {
        enable(menu, CanvasMenuIds::DSPAdapter, false);
        for (int i = 0; i < 8; ++i)
            if (double(factors[i].num) / factors[i].den == adapter->getRateFactor())
                menu->FindItem(CanvasMenuIds::DSPAdapterRateFirst + i)->Check(true);
    } else if (adapter) {
        enable(menu, CanvasMenuIds::DSPAdapterRates, false);
    }
}

void appendProcessingModeMenu(wxMenu* menu, Nodlet* module)
{
    auto* modes = new wxMenu;
    modes->AppendCheckItem(31901, _("Processing"));
    modes->AppendCheckItem(31902, _("Mute"));
    modes->AppendCheckItem(31903, _("Bypass"));
    modes->AppendCheckItem(31900, _("Use Fades"));
    append(menu, CanvasMenuIds::ProcessingMode, _("&Processing Mode"), modes);
    // The modes 0, 1 and 2 map to the ids 31901, 31902 and 31903, so 31901 + mode picks the item
    // to check. Any other value leaves all three unchecked; 31900 lies outside this run and
    // belongs to the fades item.
    const int32_t mode = module->getProcessingMode();
    if (mode >= 0 && mode <= 2)
        modes->Check(31901 + mode, true);
    // Stays false, and the item unchecked, for a module without this parameter.
    bool fades = false;
    if (Parameter* p = module->getParameter(Nodlet::ParamUseFades))
        p->getValue(fades);
    modes->Check(31900, fades);
}

// Lists the visible parameters under the ids 30000 to 30999, so an id less 30000 is the index in
// that list. Parameters past the first 1000 are left out without a message.
void appendControlFromMIDIMenu(wxMenu* menu, Nodlet* module)
{
    auto* control = new wxMenu;
    std::vector<Parameter*> parameters;
    module->getVisibleParameters(parameters);
    // Long lists are split into columns, but only up to 512 parameters; beyond that the menu stays
    // a single column.
    const bool breaks = parameters.size() <= 512;
    int counter = 0;
    int id = 30000;
    for (size_t i = 0; i < parameters.size() && id <= 30999; ++i, ++id) {
        // Separates parameters with negative ids from those that follow with ids of 0 or more. The
        // first entry never gets a separator above it.
        if (i > 0 && parameters[i]->getId() >= 0 && parameters[i - 1]->getId() < 0)
            control->AppendSeparator();
        // The break comes before the 51st entry and the count restarts at 0 without counting that
        // entry, so the first column holds 50 entries and a full later one 51. Separators are not
        // counted.
        if (breaks && ++counter == 51) {
            control->Break();
            counter = 0;
        }
        append(control, id, wxString::FromUTF8(parameters[i]->getName()));
    }
    append(menu, CanvasMenuIds::ControlFromMIDI, _("&Control from MIDI"), control);
}

} // namespace

// The two listings keep separate id maps, split at 31999, the base that buildReplaceMenu passes to
// fillListing. That base and this test have to change together, or a click would be looked up in
// the wrong map. An id in neither map gives an empty string, which onNewNodlet takes as nothing to
// do.
std::string Patchbay::menuTypeId(int id) const
{
    const std::map<int, std::string>& ids = id >= 31999 ? replaceTypeIds_ : canvasTypeIds_;
    auto found = ids.find(id);
    return found == ids.end() ? std::string() : found->second;
}

// Returns the submenu a palette path belongs in, creating missing levels on the way. The part
// after the last tab is the entry's own name and makes no menu. For "A\tB\tName" the category is
// "A\tB": the recursive call makes or finds A, and B is then added beneath it. The map is keyed by
// the full category path, so two submenus called B under different parents stay apart.
wxMenu* Patchbay::findOrAddSubmenu(std::map<std::string, wxMenu*>& map, const std::string& path, int topId,
                                   int nestedId)
{
    const size_t tab = path.rfind('\t');
    if (tab == std::string::npos) {
        // A path without a tab names a top-level submenu. An empty path finds the root menu
        // itself, since fillListing stores that under the empty key.
        if (auto found = map.find(path); found != map.end())
            return found->second;
        auto* submenu = new wxMenu;
        // The root menu must already be in the map under the empty key, or there would be no menu
        // to append to.
        append(map[""], topId, wxString::FromUTF8(path), submenu);
        map[path] = submenu;
        return submenu;
    }
    const std::string category = path.substr(0, tab);
    if (auto found = map.find(category); found != map.end())
        return found->second;
    const size_t up = category.rfind('\t');
    wxMenu* parent = findOrAddSubmenu(map, category, topId, nestedId);
    // For a category of one level the recursive call has already produced the wanted submenu; only
    // deeper ones need another beneath it.
    if (up == std::string::npos)
        return parent;
    auto* submenu = new wxMenu;
    map[category] = submenu;
    append(parent, nestedId, wxString::FromUTF8(category.substr(up + 1)), submenu);
    return submenu;
}

wxMenu* Patchbay::findOrAddCanvasSubmenu(const std::string& palettePath)
{
    return findOrAddSubmenu(canvasSubmenus_, palettePath, CanvasMenuIds::CanvasSubmenu, CanvasMenuIds::CanvasNestedSubmenu);
}

wxMenu* Patchbay::findOrAddReplaceSubmenu(const std::string& palettePath)
{
    return findOrAddSubmenu(replaceSubmenus_, palettePath, CanvasMenuIds::ReplaceSubmenu, CanvasMenuIds::ReplaceNestedSubmenu);
}

// Fills a menu with the registry's entries and records which type each id stands for. Both maps
// are emptied first, because their contents refer to the previous listing. The ids come from
// ContextMenuListing, counted from base; the canvas menu and the replace menu use different bases,
// so their clicks can be told apart.
void Patchbay::fillListing(wxMenu* menu, std::map<std::string, wxMenu*>& map, std::map<int, std::string>& ids,
                           int base, int limit, int topId, int nestedId, const char* limitMessage)
{
    map.clear();
    map[""] = menu;
    ids.clear();
    std::vector<FactoryEntry> entries;
    Factory::instance()->getEntries(entries);
    const ContextMenuListing listing = ContextMenuListing::build(entries, base, limit);
    bool logged = false;
    for (const ContextMenuListing::Item& item : listing.items) {
        // Runs before the id is checked, so an entry that gets no item still has its submenu
        // created.
        wxMenu* submenu = findOrAddSubmenu(map, item.palettePath, topId, nestedId);
        if (item.overLimit && !logged) {
            // Only the first entry over the limit says so.
            logged = true;
            Log::error("%s", limitMessage);
        }
        if (item.id < 0)
            continue;
        append(submenu, item.id, wxString::FromUTF8(item.label));
        ids[item.id] = item.typeId;
    }
    if (listing.limitHit)
        Log::error("There are %zu elements and the limit is %d", listing.records, 28000);
}

// Returns a new menu that the caller owns, and refills canvasSubmenus_ and canvasTypeIds_ as it
// goes. The submenu pointers in that map are valid only as long as this menu is.
wxMenu* Patchbay::buildCanvasMenu()
{
    WideMenuIds wide;
    auto* menu = new wxMenu;
    fillListing(menu, canvasSubmenus_, canvasTypeIds_, 1000, 29001, CanvasMenuIds::CanvasSubmenu, CanvasMenuIds::CanvasNestedSubmenu,
                "Too many nodlets, context menu will not work!");
    menu->AppendSeparator();
    append(menu, CanvasMenuIds::Cut, _("Cu&t"));
    append(menu, CanvasMenuIds::Copy, _("&Copy"));
    append(menu, CanvasMenuIds::Paste, _("&Paste"));
    // The scene may not exist yet when the menu is built; Cut and Copy are then left enabled.
    if (scene_ && scene_->selectionCount() == 0) {
        enable(menu, CanvasMenuIds::Cut, false);
        enable(menu, CanvasMenuIds::Copy, false);
    }
    std::string text;
    if (Clipboard::current()->getText(text) && text.empty())
        enable(menu, CanvasMenuIds::Paste, false);
    menu->AppendSeparator();
    append(menu, CanvasMenuIds::HideAllWindows, _("&Hide all windows"));
    auto* group = new wxMenu;
    append(group, CanvasMenuIds::GroupSelection, _("&New"));
    append(group, CanvasMenuIds::SaveCurrentGroup, _("&Save current group"));
    append(group, CanvasMenuIds::CurrentGroupProperties, _("&Properties"));
    append(group, CanvasMenuIds::GroupParameters, _("P&arameters"));
    group->AppendSeparator();
    append(group, CanvasMenuIds::ParentGroup, _("&Parent group"));
    append(group, CanvasMenuIds::Expand, _("&Expand"));
    append(menu, CanvasMenuIds::GroupMenu, _("&Group"), group);
    return menu;
}

wxMenu* Patchbay::buildReplaceMenu()
{
    WideMenuIds wide;
    auto* menu = new wxMenu;
    fillListing(menu, replaceSubmenus_, replaceTypeIds_, 31999, CanvasMenuIds::First, CanvasMenuIds::ReplaceSubmenu, CanvasMenuIds::ReplaceNestedSubmenu,
                "Too many replace Nodlets, contextual menu will not work");
    return menu;
}

// Builds the module menu once, with every item that a selection might need. prepareModuleMenu
// later adapts it to what is selected, by enabling items or by destroying and appending them under
// the same ids.
wxMenu* Patchbay::buildModuleMenu()
{
    WideMenuIds wide;
    auto* menu = new wxMenu;
    append(menu, CanvasMenuIds::Cut, _("Cu&t"));
    append(menu, CanvasMenuIds::Copy, _("&Copy"));
    append(menu, CanvasMenuIds::Paste, _("&Paste"));
    append(menu, CanvasMenuIds::Delete, _("&Delete"));
    menu->AppendSeparator();
    append(menu, CanvasMenuIds::Rename, _("&Rename"));
    append(menu, CanvasMenuIds::Monitor, _("&Monitor"));
    append(menu, CanvasMenuIds::ReplaceItem, _("R&eplace"), buildReplaceMenu());
    append(menu, CanvasMenuIds::ReInit, _("Re&Init"));
    append(menu, CanvasMenuIds::ReplaceWithPaste, _("Replace with Paste"));
    const int32_t workers = DSPWorkerThreadPool::instance()->workerCount();
    if (workers > 0) {
        auto* assign = new wxMenu;
        for (int32_t k = 0; k < workers; ++k) {
            // Worker ids have a fixed range; going past WorkerLast would run into ids that belong
            // to other items.
            if (CanvasMenuIds::WorkerFirst + k > CanvasMenuIds::WorkerLast) {
                Log::error("Too many MP Assigns, contextual menu will not work");
                continue;
            }
            append(assign, CanvasMenuIds::WorkerFirst + k, wxString::Format("%u", unsigned(k + 1)));
        }
        append(menu, CanvasMenuIds::WorkerAssignment, _("MP Assign"), assign);
    }
    append(menu, CanvasMenuIds::HideAllWindows, _("&Hide all windows"));
    menu->AppendSeparator();
    // These four submenus start out empty and serve as placeholders: their content depends on the
    // selected module, and prepareModuleMenu replaces or removes them.
    append(menu, CanvasMenuIds::ProcessingMode, _("&Processing Mode"), new wxMenu);
    append(menu, CanvasMenuIds::ControlFromMIDI, _("&Control from MIDI"), new wxMenu);
    append(menu, CanvasMenuIds::MIDIFeedback, _("&MIDI Feedback"), new wxMenu);
    append(menu, CanvasMenuIds::SyncTo, _("&Sync to"), new wxMenu);
    auto* align = new wxMenu;
    append(align, CanvasMenuIds::AlignTop, _("&Top"));
    append(align, CanvasMenuIds::CenterHorizontally, _("Center &horizontally"));
    append(align, CanvasMenuIds::AlignBottom, _("&Bottom"));
    append(align, CanvasMenuIds::DistributeHorizontally, _("&Distribute horizontally"));
    align->AppendSeparator();
    append(align, CanvasMenuIds::AlignLeft, _("&Left"));
    append(align, CanvasMenuIds::CenterVertically, _("Center &vertically"));
    append(align, CanvasMenuIds::AlignRight, _("&Right"));
    append(align, CanvasMenuIds::DistributeVertically, _("D&istribute vertically"));
    append(menu, CanvasMenuIds::Alignment, _("&Alignment"), align);
    auto* group = new wxMenu;
    append(group, CanvasMenuIds::GroupSelection, _("&Group selected object(s)"));
    append(group, CanvasMenuIds::SaveSelectedGroup, _("&Save selected group"));
    append(group, CanvasMenuIds::GroupProperties, _("&Properties"));
    append(group, CanvasMenuIds::GroupParameters, _("P&arameters"));
    group->AppendSeparator();
    append(group, CanvasMenuIds::ParentGroup, _("&Parent group"));
    append(group, CanvasMenuIds::Expand, _("E&xpand"));
    append(menu, CanvasMenuIds::GroupMenu, _("&Group"), group);
    append(menu, CanvasMenuIds::PolyphonicAdapter, _("Pol&yphonic Adapter"));
    append(menu, CanvasMenuIds::DSPAdapter, _("DSP Adapter (1-sample)"));
    auto* rates = new wxMenu;
    // The order must match the factors table in prepareAdapterRates, because both sides work out
    // the id as DSPAdapterRateFirst + i.
    const char* factors[] = {"1/16x", "1/8x", "1/4x", "1/2x", "2x", "4x", "8x", "16x"};
    for (int i = 0; i < 8; ++i)
        rates->AppendCheckItem(CanvasMenuIds::DSPAdapterRateFirst + i, factors[i]);
    append(menu, CanvasMenuIds::DSPAdapterRates, _("DSP Adapter (Sample Rate)"), rates);
    append(menu, CanvasMenuIds::ChangeColour, _("Change Colour"));
    append(menu, CanvasMenuIds::ResetColour, _("Reset Colour"));
    append(menu, CanvasMenuIds::LocateSource, _("Locate in Parameters (source)"));
    append(menu, CanvasMenuIds::LocateTarget, _("Locate in Parameters (target)"));
    return menu;
}

// Renews the type listings after a change of the registry. The canvas menu is built anew, while
// the module menu is kept and only its Replace item is exchanged. Without a module menu nothing is
// done for Replace, since buildModuleMenu lists the types itself.
void Patchbay::rebuildContextMenus()
{
    WideMenuIds wide;
    ++menuRebuilds_;
    // The maps hold bare pointers into the menus about to be destroyed, so they are emptied first.
    canvasSubmenus_.clear();
    replaceSubmenus_.clear();
    canvasMenu_.reset();
    if (moduleMenu_) {
        destroyItem(moduleMenu_.get(), CanvasMenuIds::ReplaceItem);
        auto* item = new wxMenuItem(moduleMenu_.get(), CanvasMenuIds::ReplaceItem, _("R&eplace"), "", wxITEM_NORMAL,
                                    buildReplaceMenu());
        if (moduleMenu_->GetMenuItemCount() == 5)
            moduleMenu_->Append(item);
        else
            moduleMenu_->Insert(5, item);
    }
    canvasMenu_.reset(buildCanvasMenu());
}

// Picks the menu for a right release: the canvas menu when nothing is selected, else the module
// menu. The result stays owned by the canvas and is reused, so each item that depends on the
// selection has to be set again here.
wxMenu* Patchbay::prepareContextMenu()
{
    std::vector<GLObject*> selection;
    GLObject::collectSelected(scene_, selection);
    // The selection can also hold objects that are not modules, such as cables, so its size does
    // not tell how many modules there are.
    const size_t bodies = size_t(std::count_if(selection.begin(), selection.end(),
                                               [](GLObject* o) { return dynamic_cast<Body*>(o) != nullptr; }));
    wxMenu* menu = moduleMenu_.get();
    enable(menu, CanvasMenuIds::Alignment, bodies > 1);
    enable(menu, CanvasMenuIds::ChangeColour, bodies > 0);
    enable(menu, CanvasMenuIds::ResetColour, bodies > 0);
    enable(menu, CanvasMenuIds::LocateSource, bodies == 1);
    enable(menu, CanvasMenuIds::LocateTarget, bodies == 1);
    // Off by default; prepareAdapterRates and prepareGroupItems switch them on again for modules
    // that allow them.
    enable(menu, CanvasMenuIds::PolyphonicAdapter, false);
    enable(menu, CanvasMenuIds::DSPAdapter, false);
    enable(menu, CanvasMenuIds::DSPAdapterRates, false);
    if (selection.empty()) {
        // These items act on the shown group and are offered only when it has a parent, so not at
        // the top level.
        const bool inner = currentGroup_ && currentGroup_->getParentGroup();
        for (int id : {CanvasMenuIds::SaveCurrentGroup, CanvasMenuIds::CurrentGroupProperties, CanvasMenuIds::ParentGroup, CanvasMenuIds::GroupParameters})
            enable(canvasMenu_.get(), id, inner);
        enable(canvasMenu_.get(), CanvasMenuIds::Expand, false);
        return canvasMenu_.get();
    }
    prepareModuleMenu(selection);
    return menu;
}

// Adapts the module menu to the selection. Submenus that follow the patch are destroyed and
// appended again, so the order of the calls below is the order in which they appear at the end of
// the menu: workers, processing mode, control from MIDI, feedback, OSC, sync.
void Patchbay::prepareModuleMenu(const std::vector<GLObject*>& selection)
{
    WideMenuIds wide;
    wxMenu* menu = moduleMenu_.get();
    Nodlet* module = nullptr;
    size_t bodies = 0;
    bool anyMode = false;
    bool anySync = false;
    for (GLObject* object : selection)
        if (auto* body = dynamic_cast<Body*>(object)) {
            ++bodies;
            // Ends as the last selected module, whose state the check marks in the submenus show
            // when several are selected. The two flags beside it are collected over all selected
            // modules.
            module = body->module;
            anyMode = anyMode || module->hasFlags(8);
            anySync = anySync || module->hasFlags(Nodlet::FlagSyncable);
        }
    enable(menu, CanvasMenuIds::ReplaceItem, false);
    enable(menu, CanvasMenuIds::ReInit, false);
    enable(menu, CanvasMenuIds::ReplaceWithPaste, false);
    destroyItem(menu, CanvasMenuIds::WorkerAssignment);
    if (bodies == 1) {
        appendWorkerMenu(menu, module);
        prepareAdapterRates(menu, module);
    }
    // From here on module is not null; a selection of cables alone stops here with the replace
    // items disabled.
    if (bodies == 0)
        return;
    enable(menu, CanvasMenuIds::ReInit, true);
    enable(menu, CanvasMenuIds::ReplaceItem, true);
    enable(menu, CanvasMenuIds::ReplaceWithPaste, true);

    destroyItem(menu, CanvasMenuIds::ProcessingMode);
    if (anyMode)
        appendProcessingModeMenu(menu, module);
    destroyItem(menu, CanvasMenuIds::ControlFromMIDI);
    if (bodies == 1 && module->hasFlags(4))
        appendControlFromMIDIMenu(menu, module);

    for (int id : {CanvasMenuIds::MIDIFeedback, CanvasMenuIds::SyncTo, CanvasMenuIds::SendToOSC})
        destroyItem(menu, id);
    // The id maps go together with the menus they describe, so that an id from an earlier menu
    // cannot lead to an entry that is no longer listed.
    feedbackInputIds_.clear();
    syncSourceIds_.clear();
    oscServerIds_.clear();
    prepareGroupItems(menu, module, bodies == 1);
    if (bodies == 1)
        appendFeedbackMenu(menu, module);
    appendOSCMenu(menu, module);
    if (anySync)
        appendSyncMenu(menu, module);
}

void Patchbay::prepareGroupItems(wxMenu* menu, Nodlet* module, bool single)
{
    bool polyphonic = dynamic_cast<PolyphonicNodlet*>(module) != nullptr;
    auto* group = dynamic_cast<NodletGroup*>(module);
    // A single group can be made polyphonic when it has exactly one MIDI input and at least two
    // sample outputs: 1 and 2 qualify, 1 and 1 or 2 and 2 do not.
    if (group && single)
        polyphonic = polyphonic || (group->getNumInputs(SignalMIDI) == 1 && group->getNumOutputs(SignalSample) >= 2);
    enable(menu, CanvasMenuIds::PolyphonicAdapter, polyphonic);
    enable(menu, CanvasMenuIds::ParentGroup, currentGroup_ && currentGroup_->getParentGroup());
    const bool oneGroup = single && group;
    for (int id : {CanvasMenuIds::SaveSelectedGroup, CanvasMenuIds::GroupProperties, CanvasMenuIds::GroupParameters, CanvasMenuIds::Expand})
        enable(menu, id, oneGroup);
    // A resampling adapter holds a group, so the items for expanding and for the group's
    // parameters apply to it although it is not a group itself.
    if (auto* adapter = dynamic_cast<DSPAdapter*>(module); single && adapter && adapter->isResampling()) {
        enable(menu, CanvasMenuIds::Expand, true);
        enable(menu, CanvasMenuIds::GroupParameters, true);
    }
}

void Patchbay::appendFeedbackMenu(wxMenu* menu, Nodlet* module)
{
    auto* output = dynamic_cast<MIDIDevice*>(module);
    // Feedback is offered only for a MIDI device of direction 1; the devices listed below are
    // those of direction 0.
    if (!output || output->getDirection() != 1)
        return;
    auto* inputs = new wxMenu;
    append(menu, CanvasMenuIds::MIDIFeedback, _("&MIDI Feedback"), inputs);
    std::vector<std::string> uids;
    getAllNodletUIDs(uids);
    int index = 0;
    for (const std::string& uid : uids) {
        auto* input = dynamic_cast<MIDIDevice*>(findNodletByUID(uid));
        if (!input || input->getDirection() != 0)
            continue;
        // Only matching devices use up a number, so the ids run without gaps from 31501 to 31600,
        // which makes room for 100 inputs. 31601 is already the first OSC server id.
        const int id = 31501 + index++;
        if (id >= 31601) {
            Log::error("Too many MIDI feedback inputs, contextual menu will not work");
            continue;
        }
        inputs->AppendCheckItem(id, wxString::FromUTF8(input->getName()));
        // Keeps the UID instead of the pointer, so a click can look the device up again even if it
        // has gone since.
        feedbackInputIds_[id] = uid;
        const std::vector<MIDIDevice*>& attached = input->attachedOutputs();
        inputs->Check(id, std::find(attached.begin(), attached.end(), output) != attached.end());
    }
}

void Patchbay::appendOSCMenu(wxMenu* menu, Nodlet* module)
{
    OSCClient* client = OSCClient::instance();
    std::vector<int32_t> servers;
    client->getServers(servers);
    if (servers.empty())
        return;
    auto* items = new wxMenu;
    append(menu, CanvasMenuIds::SendToOSC, _("Send to &OSC Servers"), items);
    const std::string uid = module->getUID();
    for (size_t k = 0; k < servers.size(); ++k) {
        std::string name, address;
        int32_t port = 0;
        if (!client->getServer(servers[k], name, address, port))
            continue;
        // Built from the position in the server list, so a server that could not be read leaves a
        // gap in the ids. The room ends at 31700, after 100 servers.
        const int id = 31601 + int(k);
        if (id >= 31701) {
            Log::error("Too many OSC servers, contextual menu will not work");
            continue;
        }
        items->AppendCheckItem(id, wxString::FromUTF8(name));
        // Keyed by the position k, not by the menu id as in the feedback and sync maps: id 31603
        // is found under 2.
        oscServerIds_[int(k)] = servers[k];
        items->Check(id, client->isRouted(uid, servers[k]));
    }
}

void Patchbay::appendSyncMenu(wxMenu* menu, Nodlet* module)
{
    auto* items = new wxMenu;
    append(menu, CanvasMenuIds::SyncTo, _("&Sync to"), items);
    // Null when the last selected module cannot sync, even if another selected one can; no source
    // is then checked and UnSync is disabled.
    SyncSource* current = module->hasFlags(Nodlet::FlagSyncable) ? module->getSyncSource() : nullptr;
    std::vector<SyncSource*> sources;
    if (SyncSourceManager* manager = instance_ ? instance_->getSyncSourceManager() : nullptr)
        manager->getSources(sources);
    const std::string own = module->getUID();
    NodletGroup* parent = module->getParentGroup();
    int index = 0;
    int made = 0;
    for (SyncSource* source : sources) {
        const std::string uid = source->getSourceUID();
        // A module cannot follow itself, so its own source is passed over and uses no id.
        if (uid == own)
            continue;
        const int id = 31000 + index++;
        if (id >= 31501) {
            Log::error("Too many Sync sources, contextual menu will not work!");
            continue;
        }
        const bool parentSource = parent && parent->getUID() == uid;
        auto* group = dynamic_cast<NodletGroup*>(findNodletByUID(uid));
        // Recorded before the group test, so a group that is left out still takes an id. If the
        // first source is such a group, it holds 31000 without an item and the next source is
        // shown under 31001.
        syncSourceIds_[id] = uid;
        // Only the module's own group is offered among the groups.
        if (group && group != parent)
            continue;
        items->AppendCheckItem(id, parentSource ? _("Same as group") : wxString::FromUTF8(source->getName()));
        items->Check(id, source == current);
        ++made;
    }
    enable(menu, CanvasMenuIds::SyncTo, made > 0);
    if (index > 0) {
        items->AppendSeparator();
        append(items, CanvasMenuIds::Unsync, _("&UnSync"));
        enable(items, CanvasMenuIds::Unsync, current != nullptr);
    }
}

// Shows the context menu when the right button is released, but only if its press was noted by the
// canvas. The shown flag is set around the whole popup, and the menu is prepared afresh each time.
void Patchbay::onRightUp(wxMouseEvent& event)
{
    if (!rightButtonDown)
        return;
    // Cleared before PopupMenu, which handles events of its own until the menu closes.
    rightButtonDown = false;
    setContextMenuShown(true);
    makeCurrent();
    rememberMouse(event);
    if (wxMenu* menu = prepareContextMenu())
        PopupMenu(menu, event.GetPosition());
    requestRedraw();
    // The chosen command may have changed the selection or the clipboard, so the edit items are
    // brought up to date once the menu has closed.
    updateEditMenus();
    setContextMenuShown(false);
}

void Patchbay::onHideAllWindows(wxCommandEvent&)
{
    hideModuleWindows(currentGroup_);
}

} // namespace tarvik
