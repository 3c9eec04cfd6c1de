/*
 * Loads dropped files into the media pool and gives the module's audio-file parameter the name of
 * the first newly loaded audio file.
 */
#include "widgets/graphs/GraphFileDrop.h"

#include "document/media/MediaPool.h"
#include "model/context/UserMessenger.h"
#include "model/module/Nodlet.h"
#include "widgets/generic/MediaFileDialog.h"

namespace tarvik {

void GraphFileDrop::dropAudio(Nodlet& module, int audioFileParameterId, const std::vector<std::string>& paths)
{
    MediaPool* pool = MediaPool::instance();
    std::string name;
    for (const std::string& path : paths) {
        const int status = pool->loadFile(path);
        const std::string failure = MediaFileDialog::failureText(status, path);
        if (!failure.empty())
            UserMessenger::message(failure, UserMessenger::Error);
        // Once a name is found the loop still runs on, so the remaining files are loaded and their
        // failures shown. With one file already held and then two new audio files, the second
        // file's name is used.
        if (status != MediaPool::Loaded || !name.empty())
            continue;
        if (const MediaPoolRecord* record = pool->snapshot().findPath(path); record && record->kind == MediaPool::Audio)
            name = pool->makeUniqueName(path);
    }
    if (name.empty())
        return;
    if (Parameter* parameter = module.getParameter(audioFileParameterId)) {
        module.setParameterString(parameter, name);
        module.fireParameterUpdate(parameter, true);
    }
}

} // namespace tarvik
