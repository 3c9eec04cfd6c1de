#pragma once
#include "app/osc/OSCToolFrame.h"
#include "osc/client/OSCClientWindow.h"

#include <map>

class CheckBox;
class TextBox;
class wxListCtrl;
class wxListEvent;

namespace tarvik {

class PButton;

// The "OSC Client Config" window: the servers the OSC client sends to (add,
// edit, delete), and the client's switches "OSC.client",
// "OSC.normalizeParameterValuesOut" and "OSC.updateOnLoad". A row's item
// data is its server id, -1 for a row added and not applied yet. The main
// window makes one, hidden, and toggles it. GUI thread only.
class OSCClientGUI : public OSCToolFrame, public OSCClientWindow {
public:
    enum Ids {
        ServerListId = 10001,
        AddId = 10002,
        DeleteId = 10003,
        ApplyId = 10004,
        EnableClientId = 10005,
        NormalizeId = 10006,
        UpdateOnLoadId = 10007,
    };

    OSCClientGUI(wxWindow* parent, const wxPoint& position = wxDefaultPosition,
                 const wxSize& size = wxSize(330, 200));
    ~OSCClientGUI() override;

    void onServerAdded(const std::string& name, int32_t id) override;
    void onServerChanged(const std::string& name, int32_t id) override;
    void onServerRemoved(int32_t id) override;

    wxListCtrl* serverList() const { return serverList_; }
    TextBox* nameBox() const { return nameBox_; }
    TextBox* addressBox() const { return addressBox_; }
    TextBox* portBox() const { return portBox_; }
    PButton* addButton() const { return addButton_; }
    PButton* deleteButton() const { return deleteButton_; }
    PButton* applyButton() const { return applyButton_; }
    long selectedRow() const { return selectedRow_; }

private:
    void buildControls();
    void onAdd(wxCommandEvent& event);
    void onDelete(wxCommandEvent& event);
    void onApply(wxCommandEvent& event);
    void onServerSelected(wxListEvent& event);
    void onServerDeselected(wxListEvent& event);
    void onEnableClient(wxCommandEvent& event);
    void onNormalize(wxCommandEvent& event);
    void onUpdateOnLoad(wxCommandEvent& event);
    void showRow(long row);
    void clearFields();
    void refuse(const std::string& name, const char* text);
    void forgetRow(long row);
    long appendRow(const std::string& name, long data);

    wxListCtrl* serverList_ = nullptr;
    TextBox* nameBox_ = nullptr;
    TextBox* addressBox_ = nullptr;
    TextBox* portBox_ = nullptr;
    PButton* addButton_ = nullptr;
    PButton* deleteButton_ = nullptr;
    PButton* applyButton_ = nullptr;
    CheckBox* enableBox_ = nullptr;
    CheckBox* normalizeBox_ = nullptr;
    CheckBox* updateOnLoadBox_ = nullptr;
    long selectedRow_ = -1;
    std::map<int32_t, long> serverRows_;
};

} // namespace tarvik
