#pragma once
#include "widgets/ContainedPanel.h"
#include "widgets/controls/ControlListener.h"

#include <set>
#include <string>

class CheckBox;

namespace tarvik {

class GUIContainer;
class Matrix2;
class MatrixCanvas2;

// The panel of every routing matrix: the grid (MatrixCanvas2) and, below
// it, a check box for each option parameter the matrix adds after its
// crosspoints (ids n n and n n + 1: the audio matrices' fade switch, the
// MIDI matrices' two closing switches), whose control ids come from the
// module window. It follows parameter changes made elsewhere and rebuilds
// its labels on "MATRIXGUI_IONames_Refresh". GUI thread only.
class MatrixGUI2 : public ContainedPanel, public ControlListener {
public:
    static constexpr const char* kRefreshCommand = "MATRIXGUI_IONames_Refresh";

    MatrixGUI2(Matrix2& module, wxWindow* parent, GUIContainer* window = nullptr);

    void parametersChanged(const std::set<int>& ids) override;
    bool handleCommand(const std::string& command, const std::string& argument) override;
    Parameter* getControlParameter(int controlId) override;

    // Sets a crosspoint from the grid and tells the module, its links and OSC.
    void crosspointToggled(int32_t id, bool on);

    MatrixCanvas2* canvas() const { return canvas_; }
    CheckBox* firstBox() const { return firstBox_; }
    CheckBox* secondBox() const { return secondBox_; }

private:
    CheckBox* addBox(int parameterId, int& controlId);
    void onCheckBox(wxCommandEvent& event);

    Matrix2& module_;
    GUIContainer* window_;
    int firstOptionId_;
    int secondOptionId_;
    MatrixCanvas2* canvas_ = nullptr;
    int firstBoxId_ = -1;
    int secondBoxId_ = 0;
    CheckBox* firstBox_ = nullptr;
    CheckBox* secondBox_ = nullptr;
};

} // namespace tarvik
