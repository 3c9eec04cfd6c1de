/*
 * Asks libsndfile for its major formats and joins them into filter strings, which the getters hand
 * out with or without an all-files entry in front. buildWildcards has to run before the getters,
 * which only read the stored strings; running it again rebuilds them all. Without libsndfile the
 * audio filter holds the aif entry alone.
 */
#include "document/media/MediaPool.h"

#include "files/backend/Sndfile.h"
#include "util/Log.h"

namespace tarvik {

namespace {

// "AIFF" and "aif" add "AIFF (*.aif)|*.aif"; the same bar also separates one entry from the next.
void appendEntry(std::string& filter, const std::string& name, const std::string& extension)
{
    if (!filter.empty())
        filter += "|";
    filter += name + " (*." + extension + ")|*." + extension;
}

} // namespace

void MediaPool::buildWildcards()
{
    audioExtensions_.clear();
    midiExtensions_.clear();
    pvocExtensions_.clear();
    std::string audio;
    Log::info("Libsndfile supports these file types:");
    const Sndfile* sndfile = Sndfile::existing();
    if (sndfile && sndfile->sf_command) {
        int count = 0;
        // The null handle asks the library itself rather than an open file. If the call writes
        // nothing, count stays 0 and the loop is skipped.
        sndfile->sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
        for (int i = 0; i < count; ++i) {
            SF_FORMAT_INFO info{};
            // format carries the index in, and the call replaces it with the format found there.
            info.format = i;
            if (sndfile->sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0)
                continue;
            // A std::string must not be built from a null pointer.
            const std::string name = info.name ? info.name : "";
            const std::string extension = info.extension ? info.extension : "";
            Log::info("%s (extension: %s)", name.c_str(), extension.c_str());
            audioExtensions_.push_back(extension);
            appendEntry(audio, name, extension);
        }
    }
    if (std::find(audioExtensions_.begin(), audioExtensions_.end(), "aif") == audioExtensions_.end()) {
        audioExtensions_.push_back("aif");
        appendEntry(audio, "AIFF", "aif");
    }
    audioWildcard_ = audio;
    midiExtensions_ = {"mid", "midi"};
    midiWildcard_ = "MIDI files (*.mid)|*.mid|MIDI files (*.midi)|*.midi";
    pvocWildcard_ = "PVOC files (*.pv)|*.pv";
    pvocExtensions_ = {"pv"};
}

void MediaPool::getAudioWildcard(std::string& out, bool withAllFiles) const
{
    if (!withAllFiles) {
        out = audioWildcard_;
        return;
    }
    out = "All Files|*.*";
    // Empty until buildWildcards has run; the test then avoids a trailing bar.
    if (!audioWildcard_.empty())
        out += "|" + audioWildcard_;
}

void MediaPool::getMIDIWildcard(std::string& out, bool withAllFiles) const
{
    out = withAllFiles ? "All Files|*.*|" + midiWildcard_ : midiWildcard_;
}

void MediaPool::getPVOCWildcard(std::string& out, bool withAllFiles) const
{
    out = withAllFiles ? "All Files|*.*|" + pvocWildcard_ : pvocWildcard_;
}

void MediaPool::getMediaWildcard(std::string& out) const
{
    out = "All Files|*.*|" + audioWildcard_ + "|" + midiWildcard_ + "|" + pvocWildcard_;
}

} // namespace tarvik
