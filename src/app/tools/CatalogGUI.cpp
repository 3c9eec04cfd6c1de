/*
 * Shows a remote list and a local list of groups and keeps both in step with the group library.
 * Every change takes the same route: a button handler or a registry notice alters or reports the
 * library, then refreshLists compares it with the fetched catalogue and fills both controls anew.
 * Each list item carries a number as its data, and the handlers use that number, not the row
 * position, to find the entry again. While a download or removal loop runs, busy_ holds back
 * registry notices so that the rows stay put. Downloads run on another thread and are polled from
 * downloadGroup through a small relay of atomics.
 */
#include "app/tools/CatalogGUI.h"

#include "document/catalog/DownloadListener.h"
#include "document/catalog/GroupDownload.h"
#include "document/catalog/GroupFactory.h"
#include "document/catalog/HttpTransfer.h"
#include "model/context/UserMessenger.h"
#include "model/registry/Factory.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "widgets/GuiFonts.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/dialogs/SelectedTextEntryDialog.h"
#include "widgets/progress/wxwxProgressDialog.h"

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <atomic>
#include <memory>

namespace tarvik {

namespace {

// The download's progress as the transfer's thread reports it, read by the
// GUI thread's loop; the loop's cancel goes back the same way.
class CatalogProgressRelay : public DownloadListener {
public:
    // Stores the two counts and answers false once the GUI loop has set cancelled. Relaxed order
    // is enough because no other data is published through these values; a new count read beside
    // an old total only misplaces the bar until the next poll.
    bool downloadProgress(int64_t receivedBytes, int64_t totalBytes) override
    {
        received.store(receivedBytes, std::memory_order_relaxed);
        total.store(totalBytes, std::memory_order_relaxed);
        return !cancelled.load(std::memory_order_relaxed);
    }
    // The end of the transfer needs no relay: downloadGroup sees it by polling finished().
    void downloadFinished(bool, const std::string&) override {}

    // Turns the last reported counts into a whole number for the dialog. With 512 of 2048 bytes
    // received the share is 25.0 and the result 25; with 3000 of 2048 it is capped at 100.
    int percent() const
    {
        const int64_t t = total.load(std::memory_order_relaxed);
        // A total that is unknown or not yet reported shows as 0, which also keeps the division
        // below from dividing by zero.
        if (t <= 0)
            return 0;
        const float share = float(received.load(std::memory_order_relaxed)) * 100.0f / float(t);
        return share < 0.0f ? 0 : share > 100.0f ? 100 : int(share);
    }

    std::atomic<int64_t> received{0};
    std::atomic<int64_t> total{0};
    std::atomic<bool> cancelled{false};
};

// Walks the selection from the top, so the rows come back in ascending order; an empty vector
// means nothing is selected. The indexes hold only until the list is refilled.
std::vector<long> catalogSelectedRows(wxListCtrl* list)
{
    std::vector<long> rows;
    for (long item = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = list->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(item);
    return rows;
}

// The library's strings are UTF-8, so they are converted explicitly and not through the current
// locale.
wxString catalogText(const std::string& text)
{
    return wxString::FromUTF8(text);
}

} // namespace

CatalogGUI::CatalogGUI(wxWindow* parent)
    : ToolFrame(parent, _("Group Manager"), wxSize(700, 600), wxDEFAULT_FRAME_STYLE, "CatalogGUI")
{
    // buildGUI ends in Fit(), which sizes the frame to its content, so restoreGeometry has to
    // follow it for its result to stand. refreshLists needs the list controls, buttons and
    // description that buildGUI creates.
    buildGUI();
    restoreGeometry();
    refreshLists();
    Factory::instance()->addListener(this);

    // The group library is read (built on a first start, with its progress
    // and count message) only once the user opens the window.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        if (event.IsShown())
            refreshLists();
        // Skipped so that other handlers of the show event still run.
        event.Skip();
    });
    // Bind takes an id range here, so LocalListId and RemoteListId must stay neighbours with the
    // local one first; the handlers tell the lists apart by the event's id.
    Bind(wxEVT_LIST_ITEM_SELECTED, &CatalogGUI::onItemSelected, this, LocalListId, RemoteListId);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &CatalogGUI::onItemDeselected, this, LocalListId, RemoteListId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { hideWindow(); }, CloseId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { downloadSelected(); }, DownloadId);
    // An upgrade is the same download over an existing file, so both commands share one handler;
    // downloadGroup asks before it overwrites.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { downloadSelected(); }, UpgradeId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { removeSelected(); }, RemoveId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { getRemoteCatalog(); }, GetRemoteId);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { setRemoteCatalog(); }, SetRemoteId);
}

// Asks for the registry with existing() so that closing the window late does not create one merely
// to leave it. Without the removal the registry would keep a pointer to a destroyed listener.
CatalogGUI::~CatalogGUI()
{
    if (Factory* registry = Factory::existing())
        registry->removeListener(this);
}

// Builds the frame around one panel with four stacked rows: remote list beside description, local
// list, a line, and the buttons. The column texts set here must match the column numbers that
// refreshLists fills.
void CatalogGUI::buildGUI()
{
    CreateStatusBar(2, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    auto* frameSizer = new wxFlexGridSizer(1, 0, 0);
    frameSizer->AddGrowableRow(0);
    frameSizer->AddGrowableCol(0);
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                              "panel");
    applySkinBackground(panel);
    frameSizer->Add(panel, 1, wxEXPAND);

    auto* sizer = new wxFlexGridSizer(1, 0, 0);
    sizer->AddGrowableCol(0);
    // Rows 0 and 1 share extra height equally, while the line and the button row keep their
    // natural height.
    sizer->AddGrowableRow(0, 1);
    sizer->AddGrowableRow(1, 1);
    const wxFont small = GuiFonts::smallSystemFont();

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* remoteBox = new wxStaticBoxSizer(wxVERTICAL, panel, _("Remote"));
    // The controls in a box are children of the static box itself, not of the panel, as wxWidgets
    // advises for wxStaticBoxSizer.
    remote_ = new wxListCtrl(remoteBox->GetStaticBox(), RemoteListId, wxDefaultPosition, wxSize(205, 120),
                             wxLC_REPORT, wxDefaultValidator, "listCtrl");
    remote_->SetFont(small);
    remote_->InsertColumn(0, _("Name"), wxLIST_FORMAT_LEFT, 125);
    remote_->InsertColumn(1, _("Version"), wxLIST_FORMAT_LEFT, 75);
    remoteBox->Add(remote_, 1, wxEXPAND | wxALL, 5);
    top->Add(remoteBox, 0, wxEXPAND);
    top->AddSpacer(10);
    auto* descriptionBox = new wxStaticBoxSizer(wxVERTICAL, panel, _("Description"));
    description_ = new ::StaticText(descriptionBox->GetStaticBox(), wxID_ANY, wxString(), wxSize(180, 160));
    description_->SetFont(wxFont(wxFontInfo(10).FaceName(GuiFonts::kControlFace)));
    descriptionBox->Add(description_, 1, wxEXPAND | wxALL, 5);
    top->Add(descriptionBox, 1, wxEXPAND);
    sizer->Add(top, 1, wxEXPAND | wxALL, 5);

    auto* localBox = new wxStaticBoxSizer(wxVERTICAL, panel, _("Local"));
    local_ = new wxListCtrl(localBox->GetStaticBox(), LocalListId, wxDefaultPosition, wxSize(550, 120), wxLC_REPORT,
                            wxDefaultValidator, "listCtrl");
    local_->SetFont(small);
    local_->InsertColumn(0, _("Name"), wxLIST_FORMAT_LEFT, 200);
    local_->InsertColumn(1, _("Version"), wxLIST_FORMAT_LEFT, 50);
    local_->InsertColumn(2, _("Author"), wxLIST_FORMAT_LEFT, 200);
    localBox->Add(local_, 1, wxEXPAND | wxALL, 5);
    sizer->Add(localBox, 1, wxEXPAND | wxALL, 5);
    sizer->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
               wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Creates a button and adds it to the row, so call order is screen order from left to right.
    // The id is what links the button to the handlers bound in the constructor.
    auto addButton = [&](int id, const wxString& label) {
        auto* button = new PButton(panel, id, label);
        buttons->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return button;
    };
    addButton(SetRemoteId, _("Set remote catalog"));
    addButton(GetRemoteId, _("Get remote catalog"));
    // These three are kept as members because their state follows the selection; the other buttons
    // stay enabled throughout.
    upgrade_ = addButton(UpgradeId, _("Upgrade"));
    download_ = addButton(DownloadId, _("Download"));
    remove_ = addButton(RemoveId, _("Remove"));
    addButton(CloseId, _("Close"));
    upgrade_->Enable(false);
    download_->Enable(false);
    remove_->Enable(false);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);

    panel->SetSizer(sizer);
    SetSizer(frameSizer);
    // Also makes the fitted size the smallest the user can shrink the frame to.
    frameSizer->SetSizeHints(this);
    Fit();
}

void CatalogGUI::setStatus(const wxString& text)
{
    SetStatusText(text, 0);
}

wxString CatalogGUI::status() const
{
    return GetStatusBar()->GetStatusText(0);
}

wxString CatalogGUI::description() const
{
    return description_->GetLabel();
}

// Rebuilds both controls from nothing, so selection, button state and description all start over.
// The status text is left alone, which lets a message set just before the refill stay readable.
void CatalogGUI::refreshLists()
{
    // A hidden window settles for a library that already exists and may get null, in which case
    // the lists are filled from an empty catalogue.
    GroupFactory* library = IsShown() ? GroupFactory::instance() : GroupFactory::existing();
    static const std::vector<CatalogEntry> none;
    const std::vector<CatalogEntry>& catalog = library ? library->getCatalog() : none;
    lists_.refresh(catalog);
    remote_->DeleteAllItems();
    local_->DeleteAllItems();
    long row = 0;
    for (const CatalogLists::Row& entry : lists_.remoteRows()) {
        remote_->InsertItem(row, catalogText(entry.name));
        remote_->SetItem(row, 1, catalogText(entry.version));
        // The item data is the entry's number in lists_, the key that entryForRow and isUpgradable
        // expect.
        remote_->SetItemData(row, long(entry.number));
        ++row;
    }
    row = 0;
    for (const CatalogEntry& entry : catalog) {
        local_->InsertItem(row, catalogText(entry.name));
        local_->SetItem(row, 1, catalogText(CatalogLists::versionText(entry)));
        local_->SetItem(row, 2, catalogText(entry.author));
        // For local rows the data is the index into the library's catalogue, which removeSelected
        // looks up later.
        local_->SetItemData(row, row);
        ++row;
    }
    // Deleting the items dropped every selection, so nothing is left for these buttons to act on.
    upgrade_->Enable(false);
    download_->Enable(false);
    remove_->Enable(false);
    description_->SetLabel(wxString());
    Refresh();
}

// Fetches the catalogue text, hands it to lists_ for comparison with the library, and refills the
// controls. The call waits for the transfer to end, unlike downloadGroup, which polls.
void CatalogGUI::getRemoteCatalog()
{
    setStatus(_("Fetching remote catalog"));
    const std::string address = CatalogLists::catalogURL();
    std::string body;
    HttpTransfer::Options options;
    options.logPrefix = "CatalogGUI ";
    const HttpTransfer::Result result = HttpTransfer::fetch(address, body, options);
    if (!result.ok) {
        // A failed fetch passes an empty body, so lists_ works from that and not from the result
        // of an earlier fetch.
        lists_.takeRemote(address, std::string(), GroupFactory::instance()->getCatalog());
        UserMessenger::message(result.error, UserMessenger::Error);
        setStatus(wxString());
    } else {
        lists_.takeRemote(address, body, GroupFactory::instance()->getCatalog());
        setStatus(_("Remote catalog fetched"));
        // upToDate is only meaningful after takeRemote has compared the new body with the library.
        if (lists_.upToDate())
            UserMessenger::message(_("Everything is up to date").utf8_string(), UserMessenger::Information);
    }
    refreshLists();
}

// The dialog starts from the stored address, and only OK writes it back, even when the text is
// empty; Cancel leaves the setting untouched.
void CatalogGUI::setRemoteCatalog()
{
    std::string url;
    readConfigStringValue("Catalog.URL", url);
    SelectedTextEntryDialog dialog(this, _("New URL (set to an empty string to use the default catalog):"),
                                   _("Change Catalog URL"), catalogText(url));
    if (dialog.ShowModal() == wxID_OK)
        writeConfigStringValue("Catalog.URL", dialog.value.utf8_string());
}

// Works through the selected remote rows one after another and refills the lists once at the end,
// if at least one group was installed.
void CatalogGUI::downloadSelected()
{
    // Installing a group can make the registry send notices; with busy_ set, registryChanged
    // ignores them and the rows are not rebuilt in the middle of the loop.
    busy_ = true;
    // The entries are taken before the first download: rows and lists move
    // only when the loop is done.
    std::vector<CatalogEntry> chosen;
    for (long row : catalogSelectedRows(remote_))
        if (const CatalogEntry* entry = lists_.entryForRow(uint32_t(remote_->GetItemData(row))))
            chosen.push_back(*entry);
    bool any = false;
    for (const CatalogEntry& entry : chosen)
        any = downloadGroup(entry) || any;
    if (any)
        refreshLists();
    description_->SetLabel(wxString());
    busy_ = false;
}

// Fetches one group file and installs it in the library. Returns true only when the install
// succeeded; an invalid entry, a refused overwrite, a failed start or a failed install gives
// false.
bool CatalogGUI::downloadGroup(const CatalogEntry& entry)
{
    GroupFactory* library = GroupFactory::instance();
    GroupDownload download(entry, lists_.baseURL(), library->getDownloadFolder());
    if (!download.valid())
        return false;
    // The question is put only if the target exists, and a refusal ends the call before anything
    // is transferred.
    if (download.targetExists() &&
        !UserMessenger::message(download.target() + _(" exists, Overwrite?").utf8_string(), UserMessenger::Warning,
                                UserMessenger::ButtonCancel, true))
        return false;

    // The transfer's thread writes to this object, so it must live until finished() is true. That
    // is why the loop below does not break on cancel.
    CatalogProgressRelay relay;
    auto progress =
        std::make_unique<wxwxProgressDialog>(_("Progress"), _("Downloading: ") + catalogText(entry.name), 100,
                                             wxwxProgressDialog::AppModal | wxwxProgressDialog::AutoHide);
    progress->Show();
    progress->Raise();
    HttpTransfer::Options options;
    options.logPrefix = "CatalogGUI ";
    if (!download.start(&relay, options))
        return false;
    // Keeps the dialog alive and passes its cancel on to the transfer's thread. After a cancel the
    // loop goes on polling until that thread reports its end.
    while (!download.finished()) {
        if (!progress->Update(relay.percent()))
            relay.cancelled.store(true, std::memory_order_relaxed);
        // Spaces the polls about 10 ms apart so that the wait does not occupy a whole core.
        wxMilliSleep(10);
    }
    // The modal progress dialog goes before install, so an error message is not shown underneath
    // it.
    progress->Hide();
    progress.reset();

    CatalogEntry installed;
    if (!download.install(*library, installed)) {
        UserMessenger::message(download.error(), UserMessenger::Error);
        return false;
    }
    setStatus(_("Group downloaded"));
    return true;
}

// Deletes the files of the selected local groups, with one question for each. Declining skips just
// that group, and a failed deletion is reported without stopping the rest.
void CatalogGUI::removeSelected()
{
    busy_ = true;
    GroupFactory* library = GroupFactory::instance();
    // Copies are taken first because a deletion may shift the catalogue, and the indexes stored in
    // the rows would then name other groups.
    std::vector<CatalogEntry> chosen;
    for (long row : catalogSelectedRows(local_)) {
        const auto index = size_t(local_->GetItemData(row));
        // The library may have shrunk since the list was filled, so an index past its end is
        // passed over.
        if (index < library->getCatalog().size())
            chosen.push_back(library->getCatalog()[index]);
    }
    bool any = false;
    for (const CatalogEntry& entry : chosen) {
        if (!UserMessenger::message(_("Delete this group?: ").utf8_string() + entry.name, UserMessenger::Warning,
                                    UserMessenger::ButtonCancel, true))
            continue;
        std::string error;
        if (library->deleteGroupFile(entry.url, error))
            any = true;
        else
            UserMessenger::message(error, UserMessenger::Error);
    }
    busy_ = false;
    if (any)
        refreshLists();
}

// Refills at most once per notice: the first group file found is enough, and notices about other
// kinds of entries cost nothing. For example, a notice with five group files raises refreshes_ by
// one.
void CatalogGUI::registryChanged(const std::vector<FactoryEntry>& entries)
{
    if (busy_ || entries.empty())
        return;
    for (const FactoryEntry& entry : entries)
        if (entry.getFlag() == FactoryEntry::kGroupFile) {
            ++refreshes_;
            refreshLists();
            return;
        }
}

void CatalogGUI::showDescription(const CatalogEntry& entry)
{
    description_->SetLabel(catalogText(CatalogLists::description(entry)));
}

// A local selection only switches Remove on. A remote selection chooses between Upgrade and
// Download, of which exactly one is enabled, and shows the entry's description.
void CatalogGUI::onItemSelected(wxListEvent& event)
{
    if (event.GetId() == LocalListId) {
        remove_->Enable(true);
        return;
    }
    // With several remote rows selected, the topmost one decides the buttons and the description,
    // not the row just clicked.
    const long row = remote_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row == -1)
        return;
    const auto number = uint32_t(remote_->GetItemData(row));
    upgrade_->Enable(lists_.isUpgradable(number));
    download_->Enable(!lists_.isUpgradable(number));
    if (const CatalogEntry* entry = lists_.entryForRow(number))
        showDescription(*entry);
    remove_->Enable(false);
}

// With multiple selection one row can be deselected while others remain, so the buttons change
// only once the list has no selection left.
void CatalogGUI::onItemDeselected(wxListEvent& event)
{
    if (event.GetId() == LocalListId) {
        if (catalogSelectedRows(local_).empty())
            remove_->Enable(false);
        return;
    }
    if (catalogSelectedRows(remote_).empty()) {
        download_->Enable(false);
        upgrade_->Enable(false);
        description_->SetLabel(wxString());
    }
}

} // namespace tarvik
