/*
 * Turns a drop on the canvas into edits of the patch. OnData fetches what was dropped and hands it
 * on by format, text to OnDropText and file names to OnDropFiles. Text becomes a module through
 * the canvas's createNodletAt, while patch and group files are parsed here and submitted as
 * commands to the instance's history. The data objects are made once and refilled by each drop, so
 * they may be read only after GetData has succeeded.
 */
#include "editor/canvas/patchbay/PatchbayDropTarget.h"

#include "document/xml/XMLSerializer.h"
#include "editor/canvas/patchbay/Patchbay.h"
#include "editor/commands/modules/AddNodletCommand.h"
#include "editor/commands/history/CommandBase.h"
#include "editor/commands/history/EditHistory.h"
#include "editor/commands/groups/MergeGroupCommand.h"
#include "engine/NodletInstance.h"
#include "engine/services/MediaFiles.h"
#include "model/groups/NodletGroup.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"

namespace tarvik {

PatchbayDropTarget::PatchbayDropTarget(Patchbay* canvas)
    : canvas_(canvas), data_(new wxDataObjectComposite), files_(new wxFileDataObject),
      text_(new wxTextDataObject(wxString()))
{
    data_->Add(files_);
    data_->Add(text_);
    SetDataObject(data_);
}

wxDragResult PatchbayDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult defaultResult)
{
    if (!GetData())
        return wxDragNone;
    const wxDataFormat format = data_->GetReceivedFormat();
    if (format == text_->GetFormat() || format.GetType() == wxDF_TEXT || format.GetType() == wxDF_UNICODETEXT) {
        const std::string text = text_->GetText().utf8_string();
        if (text.empty())
            return wxDragNone;
        return OnDropText(x, y, text) ? defaultResult : wxDragNone;
    }
    if (format.GetType() == wxDF_FILENAME) {
        std::vector<std::string> paths;
        for (const wxString& name : files_->GetFilenames())
            paths.push_back(name.utf8_string());
        if (paths.empty())
            return wxDragNone;
        // OnDropFiles reports nothing back, so a drop with at least one path counts as taken even
        // when each of its files is skipped.
        OnDropFiles(paths);
        return defaultResult;
    }
    return wxDragNone;
}

bool PatchbayDropTarget::OnDropText(wxCoord x, wxCoord y, const std::string& text)
{
    // The text may come from any program: only one line naming a type the
    // registry offers is taken.
    const std::string typeId = text.substr(0, text.find_first_of("\r\n"));
    // The drop point comes in window points, while createNodletAt works on the scaled canvas: at a
    // scale of 2 a drop at (100, 50) is passed on as (200, 100).
    const double scale = canvas_->getBackingScale();
    return canvas_->createNodletAt(typeId.size() > kMaxTypeIdBytes ? typeId.substr(0, kMaxTypeIdBytes) : typeId,
                                   float(scale * double(x)), float(scale * double(y)), "OnDropText", true);
}

void PatchbayDropTarget::OnDropFiles(const std::vector<std::string>& paths)
{
    NodletInstance* instance = canvas_->getInstance();
    EditHistory* history = EditHistory::of(instance);
    for (const std::string& path : paths) {
        std::string extension;
        wrap_FilenameExtension(path, extension);
        if (extension != "nodlet" && extension != "ngrp") {
            if (MediaFiles* pool = MediaFiles::installed())
                pool->loadFile(path);
            continue;
        }
        if (!wrap_FileExists(path))
            continue;
        // Has to be read before the load, so that AddNodletCommand gets the flag as it was before
        // the file's modules were made.
        const int32_t modifiedBefore = instance ? instance->getModifiedFlag() : 0;
        std::vector<Nodlet*> windows;
        XMLSerializer reader;
        std::unique_ptr<NodletGroup> root = reader.load(path, instance, &windows);
        if (!root)
            continue;
        root->finishLoad();
        CommandBase::reopenWindows(windows);
        // Without a history no command can take the group over; root still owns it and frees it as
        // the loop moves on.
        if (!history)
            continue;
        if (extension == "nodlet")
            history->submit(new MergeGroupCommand(std::move(root), instance));
        else
            history->submit(new AddNodletCommand(canvas_->getCurrentGroup(), root.release(), instance, modifiedBefore));
    }
}

} // namespace tarvik
