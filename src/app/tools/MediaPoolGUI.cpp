/*
 * Lists the files of the shared media pool on three notebook pages, one each for audio, MIDI and
 * PVOC. User actions do not touch the rows directly: they ask MediaPool to load or remove a file,
 * and the pool's notices fileAdded, fileRemoved and fileReplaced then change the lists. A list
 * item holds an id into mediaItemRows, where the full row values stay for sorting and for the
 * running total of audio memory. The first column holds the file's path and is the key by which
 * rows are found again. One waveform window can be open at a time; it follows the audio selection
 * and is emptied when its file leaves the pool.
 */
#include "app/tools/MediaPoolGUI.h"

#include "app/tools/MediaPoolListing.h"
#include "document/media/MediaPool.h"
#include "files/media/PxAudioFile.h"
#include "model/context/UserMessenger.h"
#include "widgets/GuiFonts.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/generic/MediaFileDialog.h"
#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/WaveView.h"
#include "widgets/wave/WaveViewFrame.h"

#include <wx/accel.h>
#include <wx/dnd.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include <algorithm>

namespace tarvik {

namespace {

// The rows behind every list row of every media pool window, by the id the
// row carries as its data; ids only grow.
std::map<uint64_t, std::vector<MediaInfoRow>> mediaItemRows;
// An id is never used twice, so one left over from a deleted row cannot lead to another file's
// values.
uint64_t nextMediaItemId = 0;

// Headings in column order, ended by a null pointer that makeList stops at. showFile puts value i
// into column i, so the order must agree with the values a file reports. The texts stay
// untranslated here because makeList looks them up when it builds the list.
const char* const kAudioColumns[] = {"File", "Filename", "Type", "Sample Rate", "Channels", "Encoding",
                                     "Frames", "File Size", "RAM Usage", "BPM", "Time Sig", "Beats", nullptr};
const char* const kMIDIColumns[] = {"File", "Filename", "Tracks", "Mesures", "Quarter Notes", "Time Signature",
                                    "Mean BPM", nullptr};
const char* const kPVOCColumns[] = {"File", "Filename", "Sample Rate", "FFT Size", "Number of frames", nullptr};

// The label handed to ramBytes both when a row is added and when it is removed, so that the same
// value is counted in and out.
std::string mediaRamLabel()
{
    return _("RAM Usage").utf8_string();
}

// wxListCtrl passes the two items' data, not their row numbers, hence the lookup by id. An id
// without stored values compares as equal.
int wxCALLBACK compareMediaAscending(wxIntPtr first, wxIntPtr second, wxIntPtr column)
{
    auto a = mediaItemRows.find(static_cast<uint64_t>(first));
    auto b = mediaItemRows.find(static_cast<uint64_t>(second));
    if (a == mediaItemRows.end() || b == mediaItemRows.end())
        return 0;
    return MediaPoolListing::compare(a->second, b->second, static_cast<int>(column));
}

int wxCALLBACK compareMediaDescending(wxIntPtr first, wxIntPtr second, wxIntPtr column)
{
    return -compareMediaAscending(first, second, column);
}

// Calls a static method, so the target needs no pointer to the window whose list it is attached
// to.
class MediaPoolDropTarget : public wxFileDropTarget {
public:
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override
    {
        MediaPoolGUI::dropFiles(MediaFileDialog::toPaths(names));
        return true;
    }
};

long firstSelectedMedia(wxListCtrl* list)
{
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

} // namespace

// Registers the handlers only after buildGUI, so no event sent while the pages are being added can
// reach a handler before the buttons it uses exist.
MediaPoolGUI::MediaPoolGUI(wxWindow* parent, const wxPoint& position, const wxSize& size)
    : ToolFrame(parent, _("Media Pool"), size, wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN, "MediaPool")
{
    // The default position means the caller has no wish, so the frame is not moved.
    if (position != wxDefaultPosition)
        Move(position);
    wxAcceleratorEntry selectAll(wxACCEL_ALT, 'A', SelectAllId);
    SetAcceleratorTable(wxAcceleratorTable(1, &selectAll));
    buildGUI();

    Bind(wxEVT_MENU, &MediaPoolGUI::onAddFiles, this, AddId);
    Bind(wxEVT_MENU, &MediaPoolGUI::onRemoveFiles, this, RemoveId);
    Bind(wxEVT_MENU, &MediaPoolGUI::onViewWaveform, this, ViewId);
    Bind(wxEVT_MENU, &MediaPoolGUI::onSelectAll, this, SelectAllId);
    // The range covers all three lists, so their ids must be consecutive from AudioListId to
    // PVOCListId.
    Bind(wxEVT_LIST_KEY_DOWN, &MediaPoolGUI::onListKeyDown, this, AudioListId, PVOCListId);
    Bind(wxEVT_LIST_ITEM_SELECTED, &MediaPoolGUI::onItemSelected, this, AudioListId, PVOCListId);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &MediaPoolGUI::onItemDeselected, this, AudioListId, PVOCListId);
    Bind(wxEVT_LIST_COL_CLICK, &MediaPoolGUI::onColumnClick, this, AudioListId, PVOCListId);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &MediaPoolGUI::onPageChanged, this, NotebookId);
}

// Leaves the pool for all three kinds, since it would otherwise keep notifying a destroyed window.
// The exists() test avoids creating a pool at shutdown just to leave it.
MediaPoolGUI::~MediaPoolGUI()
{
    if (MediaPool::exists())
        for (int32_t kind = 0; kind < 3; ++kind)
            MediaPool::instance()->removeUser(kind, this);
    if (waveFrame_) {
        // The frame is a child window, and the base class would destroy it only after this class's
        // members are gone. Deleting it here, with the pointer already cleared, keeps a
        // waveViewDestroyed call made during the delete harmless.
        WaveViewFrame* frame = waveFrame_;
        waveFrame_ = nullptr;
        waveViewOpen_ = false;
        delete frame;
    }
}

// Creates the controls, then registers with the pool and lists what it already holds. The order
// matters: fileAdded writes to the lists and the memory label, so both must exist first.
void MediaPoolGUI::buildGUI()
{
    auto* frameSizer = new wxFlexGridSizer(1, 0, 0);
    frameSizer->AddGrowableRow(0);
    frameSizer->AddGrowableCol(0);
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE,
                              "panel");
    applySkinBackground(panel);
    frameSizer->Add(panel, 1, wxEXPAND);

    auto* sizer = new wxFlexGridSizer(1, 5, 5);
    sizer->AddGrowableRow(0);
    sizer->AddGrowableCol(0);
    sizer->SetMinSize(400, 200);
    notebook_ = new wxNotebook(panel, NotebookId, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    notebook_->SetFont(GuiFonts::smallSystemFont());
    // Lists are stored by pool kind, while currentKind reads a page number as a kind and
    // kindOfList derives one from the id. The page order, the list ids and the MediaPool constants
    // must therefore all run the same way.
    lists_[MediaPool::Audio] = makeList(AudioListId, kAudioColumns, sortDescending_[MediaPool::Audio]);
    lists_[MediaPool::MIDI] = makeList(MIDIListId, kMIDIColumns, sortDescending_[MediaPool::MIDI]);
    lists_[MediaPool::PVOC] = makeList(PVOCListId, kPVOCColumns, sortDescending_[MediaPool::PVOC]);
    notebook_->AddPage(lists_[MediaPool::Audio], _("Audio"), false);
    notebook_->AddPage(lists_[MediaPool::MIDI], _("MIDI"), false);
    notebook_->AddPage(lists_[MediaPool::PVOC], _("PVOC"), false);
    sizer->Add(notebook_, 1, wxEXPAND | wxALL, 5);
    sizer->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
               wxEXPAND | wxALL, 5);

    auto* buttons = new wxFlexGridSizer(3, 5, 5);
    buttons->Add(new PButton(panel, AddId, _("Add file(s)")), 0, wxALIGN_RIGHT | wxALIGN_BOTTOM | wxALL, 5);
    removeButton_ = new PButton(panel, RemoveId, _("Remove files"));
    viewButton_ = new PButton(panel, ViewId, _("View Waveform"));
    buttons->Add(removeButton_, 0, wxALIGN_RIGHT | wxALIGN_BOTTOM | wxALL, 5);
    buttons->Add(viewButton_, 0, wxALIGN_RIGHT | wxALIGN_BOTTOM | wxALL, 5);
    // Nothing is selected in a new window; the selection handlers enable these later.
    removeButton_->Enable(false);
    viewButton_->Enable(false);
    sizer->Add(buttons, 0, wxALIGN_CENTER | wxSHAPED | wxALL, 5);
    sizer->Add(new wxStaticLine(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
               wxEXPAND | wxALL, 5);
    auto* ramBox = new wxBoxSizer(wxVERTICAL);
    ramLabel_ = new ::StaticText(panel, wxID_ANY, _("Audio Files RAM Usage: ") + "0 kb");
    ramBox->Add(ramLabel_, 0, wxEXPAND);
    sizer->Add(ramBox, 0, wxEXPAND | wxALL, 5);

    panel->SetSizer(sizer);
    sizer->Fit(panel);
    SetSizer(frameSizer);
    frameSizer->Fit(this);
    // The fitted size becomes the minimum, and restoreGeometry runs after it so that fitting does
    // not undo the result.
    SetMinSize(GetSize());
    restoreGeometry();

    MediaPool* pool = MediaPool::instance();
    for (int32_t kind = 0; kind < 3; ++kind) {
        // Removing first means that a registration already there is replaced, not added to.
        pool->removeUser(kind, this);
        pool->addUser(kind, this);
    }
    // Files loaded before the window opened send no new notice, so they are fed through the same
    // handler. The empty name does no harm because fileAdded ignores it.
    for (int32_t kind = 0; kind < 3; ++kind)
        for (const MediaPoolRecord* record : pool->snapshot().list(kind))
            fileAdded(record->path, std::string(), kind);
}

// Builds one page's list from a null-terminated heading table and resets its sort directions, so
// the first click on a column sorts ascending.
wxListCtrl* MediaPoolGUI::makeList(int id, const char* const* columns, std::map<int, bool>& sortMap)
{
    auto* list = new wxListCtrl(notebook_, id, wxDefaultPosition, wxSize(650, 250), wxLC_REPORT, wxDefaultValidator,
                                "listCtrl");
    list->SetFont(GuiFonts::smallSystemFont());
    for (int c = 0; columns[c]; ++c) {
        list->InsertColumn(c, wxGetTranslation(columns[c]), wxLIST_FORMAT_LEFT);
        sortMap[c] = false;
    }
    list->SetColumnWidth(0, 120);
    // A heading wider than the default width shows whole before any row
    // widens its column.
    for (int c = 1; columns[c]; ++c) {
        // The new column's default width is the lower limit: if the heading needs 50 and the
        // default is 80, the column goes back to 80.
        const int standard = list->GetColumnWidth(c);
        list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
        if (list->GetColumnWidth(c) < standard)
            list->SetColumnWidth(c, standard);
    }
    // The list takes ownership of its drop target, so each list gets one of its own.
    list->SetDropTarget(new MediaPoolDropTarget);
    return list;
}

void MediaPoolGUI::fitColumns(wxListCtrl* list)
{
    // Each column as wide as its widest entry or its title; the full path
    // no wider than kPathColumnMax (its tail shows in the next column).
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        // The control measures a column only by applying a width, so both automatic modes are set
        // and read back in turn. With entries 300 wide and a title 80 wide, the column ends at
        // 300, unless it is the path column and kPathColumnMax is smaller.
        list->SetColumnWidth(c, wxLIST_AUTOSIZE);
        const int content = list->GetColumnWidth(c);
        list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
        int width = std::max(content, list->GetColumnWidth(c));
        if (c == 0)
            width = std::min(width, kPathColumnMax);
        list->SetColumnWidth(c, width);
    }
}

// Gives null for a kind outside 0 to 2, which the notice handlers use to ignore kinds that have no
// page.
wxListCtrl* MediaPoolGUI::list(int kind) const
{
    return kind >= 0 && kind < 3 ? lists_[kind] : nullptr;
}

// Gives -1 for an id that is not one of the lists; list() turns that into null.
int MediaPoolGUI::kindOfList(int id) const
{
    return id >= AudioListId && id <= PVOCListId ? id - AudioListId : -1;
}

// Falls back to 0 when no page is selected, so the result can index lists_ without a check.
int MediaPoolGUI::currentKind() const
{
    const int page = notebook_->GetSelection();
    return page >= 0 && page < 3 ? page : 0;
}

// New files go to the end of the list, even if it has been sorted; the order is renewed only by
// the next click on a heading.
void MediaPoolGUI::fileAdded(const std::string& path, const std::string&, int32_t kind)
{
    if (wxListCtrl* target = list(kind))
        showFile(path, kind, target->GetItemCount());
}

void MediaPoolGUI::fileReplaced(const std::string& path, const std::string& name, int32_t kind)
{
    // The "missing" row becomes the file's, in its place.
    wxListCtrl* target = list(kind);
    // The position must be taken before fileRemoved deletes the row, because showFile then inserts
    // the new row at that same index.
    const long item = target ? target->FindItem(-1, wxString::FromUTF8(path)) : wxNOT_FOUND;
    if (item == wxNOT_FOUND)
        return;
    fileRemoved(path, name, kind);
    showFile(path, kind, item);
}

// Inserts a row for the path at the given index, stores its values under a new id and adds its
// memory to the total. The kind must be one that has a list, and a path the pool does not know
// adds nothing.
void MediaPoolGUI::showFile(const std::string& path, int32_t kind, long item)
{
    wxListCtrl* target = list(kind);
    const MediaPoolRecord* record = MediaPool::instance()->snapshot().findPath(path);
    if (!record)
        return;
    std::vector<MediaInfoRow> rows;
    if (record->file) {
        record->file->getInfo(rows);
    } else {
        // A file the patch names that could not be found: listed as missing
        // so the user sees what to put back.
        for (const std::string& text : {path, record->name, std::string(_("missing").utf8_str())}) {
            MediaInfoRow row;
            row.id = int32_t(rows.size());
            row.textValue = row.display = text;
            rows.push_back(row);
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const wxString text = wxString::FromUTF8(rows[i].display);
        // The first value creates the row and must come before the others, which only fill its
        // further columns. Values beyond the last column are not shown but stay in the stored
        // rows.
        if (i == 0)
            target->InsertItem(item, text);
        else if (static_cast<int>(i) < target->GetColumnCount())
            target->SetItem(item, static_cast<int>(i), text);
    }
    // A file that reports no values still gets a row with its path, so that fileRemoved can find
    // it.
    if (rows.empty())
        target->InsertItem(item, wxString::FromUTF8(path));
    if (kind == MediaPool::Audio) {
        // The memory is counted before the rows are moved into the map, since the move leaves the
        // local vector without its contents.
        audioRamBytes_ += MediaPoolListing::ramBytes(rows, mediaRamLabel());
        updateRAMUsage();
    }
    mediaItemRows[nextMediaItemId] = std::move(rows);
    // Links the visible row to its stored values; sorting and removal both start from this id.
    target->SetItemPtrData(item, static_cast<wxUIntPtr>(nextMediaItemId));
    ++nextMediaItemId;
    fitColumns(target);
    target->EnsureVisible(item);
}

// Undoes showFile: takes the file's memory off the total, drops the stored values and deletes the
// row. A path without a row is ignored.
void MediaPoolGUI::fileRemoved(const std::string& path, const std::string&, int32_t kind)
{
    wxListCtrl* target = list(kind);
    if (!target)
        return;
    const long item = target->FindItem(-1, wxString::FromUTF8(path));
    if (item == wxNOT_FOUND)
        return;
    auto rows = mediaItemRows.find(static_cast<uint64_t>(target->GetItemData(item)));
    if (rows != mediaItemRows.end()) {
        if (kind == MediaPool::Audio) {
            // Takes off no more than is there, so the total stops at zero: with 1000 bytes counted
            // and 1500 to remove, 1000 are subtracted.
            audioRamBytes_ -= std::min(audioRamBytes_, MediaPoolListing::ramBytes(rows->second, mediaRamLabel()));
            updateRAMUsage();
        }
        mediaItemRows.erase(rows);
    }
    target->DeleteItem(item);
    // The waveform window must not keep drawing a file that left the pool.
    if (kind == MediaPool::Audio && path == wavePath_)
        detachWave();
    // An emptied visible page has nothing left to act on. Pages in the background need no such
    // step, because onPageChanged works out the buttons when they are shown.
    if (currentKind() == kind && target->GetItemCount() == 0) {
        removeButton_->Enable(false);
        if (kind == MediaPool::Audio)
            viewButton_->Enable(false);
    }
}

// Shows the total with the number and unit that ramAmount picks; only the unit's name is
// translated here.
void MediaPoolGUI::updateRAMUsage()
{
    const MediaPoolListing::Amount amount = MediaPoolListing::ramAmount(audioRamBytes_);
    wxString unit;
    switch (amount.unit) {
    case MediaPoolListing::Unit::Bytes:
        unit = _("bytes");
        break;
    case MediaPoolListing::Unit::Kilobytes:
        unit = _("kilobytes");
        break;
    case MediaPoolListing::Unit::Megabytes:
        unit = _("megabytes");
        break;
    }
    ramLabel_->SetLabel(_("Audio Files RAM Usage: ") + wxString::FromUTF8(amount.number) + " " + unit);
}

wxString MediaPoolGUI::ramText() const
{
    return ramLabel_->GetLabel();
}

// Only asks the pool to load; the rows appear through fileAdded. Results above NotFound are
// reported as an unsupported format, and the remaining files are still tried.
void MediaPoolGUI::dropFiles(const std::vector<std::string>& paths)
{
    MediaPool* pool = MediaPool::instance();
    for (const std::string& path : paths)
        if (pool->loadFile(path) > MediaPool::NotFound)
            UserMessenger::message(_("Unsupported file format").utf8_string() + " " + path, UserMessenger::Error);
}

void MediaPoolGUI::addFiles(const std::vector<std::string>& paths)
{
    MediaFileDialog::loadAll(paths);
}

void MediaPoolGUI::onAddFiles(wxCommandEvent&)
{
    openMediaFileDialog(this, MediaFileDialog::AnyMedia);
}

// Removes the selected files of the current page. With rows 0, 1 and 2 selected and row 0 in use,
// row 0 is deselected and reported, row 1 is removed, and the search from the top then finds the
// former row 2 at index 1.
void MediaPoolGUI::removeSelected()
{
    wxListCtrl* target = list(currentKind());
    MediaPool* pool = MediaPool::instance();
    for (long item = firstSelectedMedia(target); item != -1; item = target->GetNextItem(item, wxLIST_NEXT_ALL,
                                                                                        wxLIST_STATE_SELECTED)) {
        const std::string path = target->GetItemText(item).utf8_string();
        if (pool->removeFile(path)) {
            // The row went with the pool's notice; search again from the top.
            item = -1;
            continue;
        }
        // Deselecting a refused file is what lets the loop end; otherwise each restart from the
        // top would find it again and repeat the message.
        target->SetItemState(item, 0, wxLIST_STATE_SELECTED);
        UserMessenger::message(MediaPoolListing::usedText(path), UserMessenger::Information);
    }
}

// Empties the waveform window but leaves it open, so that selecting another audio file can fill it
// again.
void MediaPoolGUI::detachWave()
{
    if (!waveFrame_)
        return;
    waveFrame_->view->waveLayer().setDataProvider(nullptr);
    wavePath_.clear();
    waveFrame_->SetTitle(wxString());
    waveFrame_->view->Refresh();
}

// Needs an open waveFrame_. If the pool has no record for the path, the view gets no data.
// wavePath_ is remembered so that fileRemoved can tell when the displayed file goes.
void MediaPoolGUI::showInWaveFrame(const std::string& path)
{
    const MediaPoolRecord* record = MediaPool::instance()->snapshot().findPath(path);
    waveFrame_->view->waveLayer().setDataProvider(record ? record->audio() : nullptr);
    wavePath_ = path;
    waveFrame_->SetTitle(wxString::FromUTF8(MediaPool::instance()->makeUniqueName(path)));
    waveFrame_->view->Refresh();
}

// Opens the waveform window on the first selected audio file, or does nothing if none is selected.
// If the window is already open it only comes to the front, because onItemSelected keeps its
// content current.
void MediaPoolGUI::viewWaveform()
{
    if (!waveViewOpen_) {
        const long item = firstSelectedMedia(lists_[MediaPool::Audio]);
        if (item == -1)
            return;
        waveFrame_ = new WaveViewFrame(this, this, wxPoint(200, 200), wxSize(500, 250), std::string(), false);
        waveViewOpen_ = true;
        showInWaveFrame(lists_[MediaPool::Audio]->GetItemText(item).utf8_string());
        waveFrame_->Show();
    }
    if (waveFrame_)
        waveFrame_->Raise();
}

// Forgets the frame without deleting it, as it is already being destroyed. The next viewWaveform
// then creates a new one.
void MediaPoolGUI::waveViewDestroyed(WaveViewBase*)
{
    waveViewOpen_ = false;
    waveFrame_ = nullptr;
    wavePath_.clear();
}

void MediaPoolGUI::onSelectAll(wxCommandEvent&)
{
    wxListCtrl* target = list(currentKind());
    for (long item = 0; item < target->GetItemCount(); ++item)
        target->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void MediaPoolGUI::onListKeyDown(wxListEvent& event)
{
    const int code = event.GetKeyCode();
    if (code == WXK_BACK || code == WXK_DELETE)
        removeSelected();
    else
        event.Skip();
}

void MediaPoolGUI::onItemSelected(wxListEvent& event)
{
    const int kind = kindOfList(event.GetId());
    removeButton_->Enable(true);
    viewButton_->Enable(kind == MediaPool::Audio);
    // An open waveform window follows the row just selected, which need not be the topmost of
    // several selected rows.
    if (kind == MediaPool::Audio && waveViewOpen_ && waveFrame_)
        showInWaveFrame(lists_[MediaPool::Audio]->GetItemText(event.GetIndex()).utf8_string());
}

void MediaPoolGUI::onItemDeselected(wxListEvent& event)
{
    wxListCtrl* target = list(kindOfList(event.GetId()));
    // Deselecting one of several rows changes nothing; the buttons go off with the last one.
    if (target && firstSelectedMedia(target) == -1) {
        removeButton_->Enable(false);
        viewButton_->Enable(false);
    }
}

// Works out both buttons from the visible page's selection, for the cases where the page or the
// whole selection changes at once.
void MediaPoolGUI::updateButtons()
{
    const int kind = currentKind();
    const bool selected = firstSelectedMedia(lists_[kind]) != -1;
    removeButton_->Enable(selected);
    viewButton_->Enable(selected && kind == MediaPool::Audio);
}

// Sorts one list by a column and reverses that column's direction for the next click. Each column
// remembers its own: clicking column 1, then 2, then 1 again sorts ascending, ascending,
// descending.
void MediaPoolGUI::sortColumn(int kind, int column)
{
    wxListCtrl* target = list(kind);
    if (!target)
        return;
    bool& descending = sortDescending_[kind][column];
    // Each pass clears the topmost selected row, so asking for the first one again moves on until
    // none is left.
    for (long item = firstSelectedMedia(target); item != -1; item = firstSelectedMedia(target))
        target->SetItemState(item, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // The selection is gone by now, so the buttons are brought into line before the rows move.
    updateButtons();
    target->SortItems(descending ? compareMediaDescending : compareMediaAscending, column);
    // Flipped only after the sort, as the flag is a reference to the stored direction that the
    // sort has just used.
    descending = !descending;
}

void MediaPoolGUI::onColumnClick(wxListEvent& event)
{
    sortColumn(kindOfList(event.GetId()), event.GetColumn());
}

void MediaPoolGUI::onPageChanged(wxBookCtrlEvent& event)
{
    updateButtons();
    // Passed on so that other handlers of the page change still run.
    event.Skip();
}

} // namespace tarvik
