#pragma once
#include "widgets/plugins/vst2/VSTWindowFrame.h"

#include <map>

class wxScrolledWindow;

namespace tarvik {

// The window of a VST 2.x plug-in without an editor of its own: below the
// two rows, a vertically scrolled grid of one row per plug-in parameter,
// hidden ones included (name, slider 0..255, value text box, display
// text), and a status line. Row r has slider id 11000 + 3r, text box
// 11001 + 3r and display label 11002 + 3r. Moving a slider or entering a
// value sets the parameter at once; changes made anywhere else show on the
// next GUI tick.
//
// Threads: parameterChanged from any thread; everything else GUI thread.
class VSTGUIGeneric : public VSTWindowFrame {
public:
    static constexpr int kFirstRowId = 11000;

    VSTGUIGeneric(NodletVST* module, const NodletRect& saved, wxWindow* parent);
    ~VSTGUIGeneric() override;

    // The first show also fits the rows again: some controls measure larger
    // once they are on screen.
    void show(bool visible) override;
    void setStatusText(const std::string& text) override;
    std::string getStatusText() const;
    Parameter* getControlParameter(int controlId) override;

    // The parameter of a row's slider, and the slider of a parameter (-1).
    int parameterOfSlider(int sliderId) const;
    int sliderOfParameter(int parameterId) const;
    wxScrolledWindow* getParameterPanel() const { return paramPanel_; }

    // A row's control moved or committed (also for tests that drive them).
    void sliderMoved(int sliderId, int position);
    void textEntered(int textId, const std::string& text);

protected:
    void refreshModuleParameters(const std::set<int>& ids) override;

private:
    void buildRows();
    void fitToShownContent();
    void showRow(int sliderId, Parameter* p, std::string& status, bool moveSlider);
    void onSlider(wxCommandEvent& event);
    void onText(wxCommandEvent& event);
    wxWindow* control(int id) const;

    wxScrolledWindow* paramPanel_ = nullptr;
    std::map<int, int> sliderToParam_;
    std::map<int, int> paramToSlider_;
    bool fittedOnScreen_ = false;
};

} // namespace tarvik
