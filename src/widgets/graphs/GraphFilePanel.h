#pragma once
#include "document/media/MediaPoolUser.h"
#include "widgets/ContainedPanel.h"

#include <string>

class Choice;

namespace tarvik {

class Nodlet;
class PButton;

// What the table editors (lookup table, FIR table) share of the media pool:
// the "Audio File" choice, kept in line with its parameter and with the
// pool's audio files, and the "Select file(s)" button, which loads audio
// files into the pool through the shared media file dialog; their names
// then reach the choice through the pool's file-added notice. The panel
// stands once in the pool's list of audio users while it lives.
// GUI thread only.
class GraphFilePanel : public ContainedPanel, public MediaPoolUser {
public:
    ~GraphFilePanel() override;
    GraphFilePanel(const GraphFilePanel&) = delete;
    GraphFilePanel& operator=(const GraphFilePanel&) = delete;

    void fileAdded(const std::string& path, const std::string& name, int32_t kind) override;
    void fileRemoved(const std::string& path, const std::string& name, int32_t kind) override;

    Choice* audioFileChoice() { return audioFile_; }
    PButton* selectFilesButton() { return selectFiles_; }

protected:
    GraphFilePanel(wxWindow* parent, Nodlet& module, int fileParameterId);

    // The choice (filled from the parameter, its text selected) and the
    // button, made on the panel with these ids.
    Choice* makeAudioFileChoice(int id);
    PButton* makeSelectFilesButton(int id);
    // Joins the pool's audio users (nothing when there already).
    void joinMediaPool();
    // Entries the parameter lacks go, choices the control lacks are
    // appended, then the entry equal to the parameter's text is selected.
    void syncAudioFileChoice();
    // The choice's selection becomes the parameter's text, announced.
    void chooseAudioFile();

private:
    void fitAudioFileChoice();

    Nodlet& fileModule_;
    int fileParameterId_;
    Choice* audioFile_ = nullptr;
    PButton* selectFiles_ = nullptr;
};

} // namespace tarvik
