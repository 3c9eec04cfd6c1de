/*
 * Ties a generic panel to the media pool and to the wave view windows it opens. connectMediaPool
 * registers one link object for the file kinds that have shortcut parameters and installs the drop
 * target; the destructor undoes both. Dropped files are loaded first, and then their pool names
 * are written into the shortcut parameters. The link also lists the open wave view frames and
 * forgets a frame when its view reports its end. Until connectMediaPool has run, openWaveView
 * opens nothing.
 */
#include "widgets/generic/GUIGeneric.h"

#include "document/media/MediaPool.h"
#include "model/context/UserMessenger.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "widgets/generic/MediaFileDialog.h"
#include "widgets/generic/MediaPoolDropTargetGUIGeneric.h"
#include "widgets/wave/TLLayerWave.h"
#include "widgets/wave/WaveView.h"
#include "widgets/wave/WaveViewFrame.h"
#include "widgets/wave/WaveViewParent.h"

#include <wx/scrolwin.h>

#include <algorithm>
#include <set>

namespace tarvik {

// The panel's side towards the media pool and its wave view windows: told
// of the pool's files of the kinds the panel has shortcuts for, and of the
// end of each wave view it opened.
class GUIGeneric::MediaLink : public MediaPoolUser, public WaveViewParent {
public:
    explicit MediaLink(GUIGeneric& panel) : panel_(panel) {}

    void fileAdded(const std::string&, const std::string& name, int32_t kind) override
    {
        panel_.mediaFileAdded(name, kind);
    }
    void fileRemoved(const std::string&, const std::string& name, int32_t kind) override
    {
        panel_.mediaFileRemoved(name, kind);
    }
    void selectionChanged(WaveViewBase*, int64_t, int64_t) override {}
    void waveViewDestroyed(WaveViewBase* view) override
    {
        // Only forgets the frame and deletes nothing. The loop in ~GUIGeneric relies on this erase
        // to shorten the list and so to end.
        frames.erase(std::remove_if(frames.begin(), frames.end(),
                                    [view](WaveViewFrame* frame) { return frame->view == view; }),
                     frames.end());
    }

    std::vector<WaveViewFrame*> frames;
    std::vector<int32_t> kinds;

private:
    GUIGeneric& panel_;
};

void GUIGeneric::MediaLinkDeleter::operator()(MediaLink* link) const
{
    // MediaLink is a complete type only in this file, so the delete has to be compiled here for
    // its destructor to run.
    delete link;
}

void GUIGeneric::connectMediaPool()
{
    std::unique_ptr<MediaLink, MediaLinkDeleter> link(new MediaLink(*this));
    // The kinds recorded here are exactly those the destructor unregisters: with shortcuts for
    // kind 1 only, the list is {1}.
    for (int32_t kind = 0; kind < 3; ++kind)
        if (!shortcutIds_[kind].empty())
            link->kinds.push_back(kind);
    if (!link->kinds.empty()) {
        MediaPool* pool = MediaPool::instance();
        // The pool is given a plain pointer. It stays valid past the move into mediaLink_, which
        // passes on ownership without moving the object.
        for (int32_t kind : link->kinds)
            pool->addUser(kind, link.get());
        // The window takes ownership of the drop target, so it is not deleted here.
        scroll_->SetDropTarget(new MediaPoolDropTargetGUIGeneric(*this));
    }
    mediaLink_ = std::move(link);
}

GUIGeneric::~GUIGeneric()
{
    if (!mediaLink_)
        return;
    if (!mediaLink_->kinds.empty()) {
        // The pool must not keep a pointer to the link, which dies with the panel. A null pool
        // means there is nothing to unregister from.
        if (MediaPool* pool = MediaPool::existing())
            for (int32_t kind : mediaLink_->kinds)
                pool->removeUser(kind, mediaLink_.get());
        // The drop target holds a reference to this panel, so it has to go before the panel does.
        scroll_->SetDropTarget(nullptr);
    }
    // Wave views still open would tell a panel that is gone.
    while (!mediaLink_->frames.empty())
        delete mediaLink_->frames.back();
}

void GUIGeneric::dropFiles(const std::vector<std::string>& paths)
{
    MediaPool* pool = MediaPool::instance();
    // The set loads a path dropped twice only once and puts the paths in sorted order, which later
    // decides the file a parameter gets.
    const std::set<std::string> dropped(paths.begin(), paths.end());
    std::set<std::string> loaded;
    for (const std::string& path : dropped) {
        const int status = pool->loadFile(path);
        // Any other status keeps the path out of the parameters, even one for which failureText
        // has no text.
        if (status == MediaPool::Loaded)
            loaded.insert(path);
        const std::string failure = MediaFileDialog::failureText(status, path);
        if (!failure.empty())
            UserMessenger::message(failure, UserMessenger::Error);
    }
    for (int32_t kind = 0; kind < 3; ++kind) {
        for (int id : shortcutIds_[kind]) {
            Parameter* parameter = module_->getParameter(id);
            if (!parameter)
                continue;
            // The first loaded path of the matching kind wins: dropping b.wav and a.wav sets every
            // audio shortcut to a.wav.
            for (const std::string& path : loaded) {
                const MediaPoolRecord* record = pool->snapshot().findPath(path);
                if (!record || record->kind != kind)
                    continue;
                module_->setParameterString(parameter, pool->makeUniqueName(path));
                module_->fireParameterUpdate(parameter, true);
                break;
            }
        }
    }
}

bool GUIGeneric::opensWaveView(Parameter* parameter)
{
    std::string type;
    return parameter->getProperty("commandType", type) && type == "WaveView";
}

void GUIGeneric::openWaveView(Parameter* parameter)
{
    // The cast is unchecked: whatever is attached under this key must be an AudioDataProvider.
    auto* provider = static_cast<AudioDataProvider*>(parameter->getAttachedObject("AudioDataProvider"));
    if (!provider || !mediaLink_)
        return;
    wxWindow* owner = wxGetTopLevelParent(window_);
    auto* frame = new WaveViewFrame(owner ? owner : window_, mediaLink_.get(), wxPoint(200, 200), wxSize(500, 250),
                                    std::string(), true);
    frame->view->waveLayer().setDataProvider(provider);
    // The frame was given the link as its parent, so waveViewDestroyed takes this entry out again.
    mediaLink_->frames.push_back(frame);
    frame->Show();
    frame->Raise();
}

size_t GUIGeneric::openWaveViews() const
{
    return mediaLink_ ? mediaLink_->frames.size() : 0;
}

} // namespace tarvik
