#pragma once
#include "app/tools/ToolFrame.h"
#include "document/media/MediaPoolUser.h"
#include "widgets/wave/WaveViewParent.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class wxListCtrl;
class wxListEvent;
class wxNotebook;
class wxBookCtrlEvent;
class StaticText;

namespace tarvik {

class PButton;
class WaveViewFrame;

// The "Media Pool" tool window: one notebook page per media kind ("Audio",
// "MIDI", "PVOC"), one row per pooled file with a column per information
// row of the file, sortable by any column; buttons to add files, remove the
// selected ones that no module uses and show an audio file's waveform; the
// memory the audio files take. Rows change only when the pool tells the
// window (as one of its users), whoever changed the pool. Each list takes
// dropped files into the pool.
//
// GUI thread only.
class MediaPoolGUI : public ToolFrame, public MediaPoolUser, public WaveViewParent {
public:
    enum Id {
        AddId = 1001,
        RemoveId = 1002,
        NotebookId = 1003,
        AudioListId = 1004,
        MIDIListId = 1005,
        PVOCListId = 1006,
        SelectAllId = 1007,
        ViewId = 1008
    };

    MediaPoolGUI(wxWindow* parent, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(600, 400));
    ~MediaPoolGUI() override;

    // MediaPoolUser
    void fileAdded(const std::string& path, const std::string& name, int32_t kind) override;
    void fileRemoved(const std::string& path, const std::string& name, int32_t kind) override;
    void fileReplaced(const std::string& path, const std::string& name, int32_t kind) override;
    // WaveViewParent
    void selectionChanged(WaveViewBase*, int64_t, int64_t) override {}
    void waveViewDestroyed(WaveViewBase* view) override;

    // Loads paths into the pool as a drop on a list does: a file the pool
    // cannot read shows "Unsupported file format" and its path.
    static void dropFiles(const std::vector<std::string>& paths);
    // Loads chosen paths as the file dialog does ("File not found : <path>").
    static void addFiles(const std::vector<std::string>& paths);
    // Removes the selected files of the current page from the pool.
    void removeSelected();
    void viewWaveform();

    wxListCtrl* list(int kind) const;
    wxNotebook* notebook() const { return notebook_; }
    PButton* removeButton() const { return removeButton_; }
    PButton* viewButton() const { return viewButton_; }
    wxString ramText() const;
    uint64_t audioRamBytes() const { return audioRamBytes_; }
    WaveViewFrame* waveFrame() const { return waveFrame_; }
    const std::string& wavePath() const { return wavePath_; }
    // Sorts a list by a column as a click on its heading does.
    void sortColumn(int kind, int column);

private:
    void buildGUI();
    // Lists the pooled file under path as row item of the kind's list.
    void showFile(const std::string& path, int32_t kind, long item);
    wxListCtrl* makeList(int id, const char* const* columns, std::map<int, bool>& sortMap);
    static constexpr int kPathColumnMax = 320;
    static void fitColumns(wxListCtrl* list);
    int kindOfList(int id) const;
    int currentKind() const;
    void updateRAMUsage();
    void updateButtons();
    void showInWaveFrame(const std::string& path);
    void detachWave();

    void onAddFiles(wxCommandEvent& event);
    void onRemoveFiles(wxCommandEvent&) { removeSelected(); }
    void onViewWaveform(wxCommandEvent&) { viewWaveform(); }
    void onSelectAll(wxCommandEvent& event);
    void onListKeyDown(wxListEvent& event);
    void onItemSelected(wxListEvent& event);
    void onItemDeselected(wxListEvent& event);
    void onColumnClick(wxListEvent& event);
    void onPageChanged(wxBookCtrlEvent& event);

    wxListCtrl* lists_[3] = {};
    wxNotebook* notebook_ = nullptr;
    PButton* removeButton_ = nullptr;
    PButton* viewButton_ = nullptr;
    ::StaticText* ramLabel_ = nullptr;
    uint64_t audioRamBytes_ = 0;
    std::map<int, bool> sortDescending_[3];
    WaveViewFrame* waveFrame_ = nullptr;
    bool waveViewOpen_ = false;
    std::string wavePath_;
};

} // namespace tarvik
