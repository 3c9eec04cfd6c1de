/*
 * Records the input pins to one or several files through writers that the Streamer opens. Choosing
 * a name reserves it in the Streamer's list of open files; pressing Recording works out the final
 * names, opens one writer per slot and sets recording_. clockTick then interleaves each block into
 * the slots and passes it to the writers, and the idle pass shows time and size. lock_ guards the
 * slots and writers: control threads wait for it, while clockTick only tries it. Layout changes
 * made during a take are put off until it stops.
 */
#include "modules/recorders/AudioFileOutput.h"

#include "engine/NodletRunState.h"
#include "modules/common/RemoteFileName.h"

#include "files/stream/AudioFileException.h"
#include "files/stream/IORequest.h"
#include "files/stream/StreamedAudioFileWrite.h"
#include "files/stream/Streamer.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "modules/common/SwitcherSelection.h"
#include "modules/common/TakeFiles.h"
#include "platform/folders/Folders.h"
#include "platform/preferences/Settings.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarvik {

namespace audio_file_output {
// The writer's type by the lower-case extension.
int32_t formatOf(const std::string& extension)
{
    // The comparison is exact and without a dot, so the extension has to be lowered first: "FLAC"
    // would fall through to Wav, as any unknown extension does.
    if (extension == "aif" || extension == "aiff")
        return StreamedAudioFileWrite::Aiff;
    if (extension == "flac")
        return StreamedAudioFileWrite::Flac;
    if (extension == "w64")
        return StreamedAudioFileWrite::Wave64;
    return StreamedAudioFileWrite::Wav;
}

std::string lowered(std::string text)
{
    // Only the letters A to Z change; bytes of other characters in a UTF-8 name stay as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace audio_file_output

std::string AudioFileOutput::typeIdOf(int32_t channels)
{
    return kPrefix + std::to_string(channels);
}

AudioFileOutput::AudioFileOutput(int32_t channels)
    : channels_(std::clamp<int32_t>(channels, 1, 64)), sink_(*this, *this)
{
    // The id is built from the clamped count, so a request for 0 channels declares the one-channel
    // type and 100 the 64-channel one.
    declare(typeIdOf(channels_), "Audio File Recorder").removeFlags(FlagRandomize);
    remoteMethod(takes::fileNameMethod(*this, File, kRecordingsFolder));
    pins(SignalSample, static_cast<uint32_t>(channels_), 0);
    param(BitDepth, "Bit depth").choices({"16 bits", "24 bits", "32 bits float"}).onChange([this] {
        static constexpr int32_t kDepths[] = {16, 24, 32};
        const int choice = param(BitDepth).choice();
        if (choice >= 0 && choice < 3)
            bitDepth_ = kDepths[choice];
    });
    textParam(File, "File")
        .control(Control::FileSelector)
        // Remote peers name files only through "filename_set", which keeps
        // them inside the user's recordings folder.
        .remote(false)
        .saveable(false)
        .property("fileOperation", "save")
        .property("fileType", "audio")
        .property("isDisabled", "1")
        .property("isMutableSaveable", "1")
        .onChange([this](Parameter* p) {
            if (!p)
                return;  // a name chosen, not a refresh
            // A newly chosen name carries no stamp yet, so later takes may append to it again.
            stampAdded_ = false;
            // The command comes back through executeCommand, which calls takeFileName to check and
            // reserve the name.
            queueModuleCommand(*this, kSetFilename);
        });
    boolParam(Recording, "Recording")
        .control(Control::ToggleButton)
        .choices({"Start", "Stop"})
        .saveable(false)
        .trigger(true)
        .state(false)
        .onChange([this](Parameter* p) {
            if (!p)
                return;  // pressed, not a refresh
            if (param(Recording).flag())
                startTake();
            else
                stopTake();
        });
    boolParam(NewFilePerRecord, "Create new files for each record").onChange([this] {
        if (param(NewFilePerRecord).flag())
            takeNumber_ = 1;
    });
    textParam(CurrentTake, "Current take").control(Control::Label).remote(true).saveable(false);
    textParam(ElapsedTime, "Elapsed time")
        .control(Control::Label)
        .remote(true)
        .saveable(false)
        .property("isDisabled", "1");
    textParam(SizeOnDisk, "Size on disk")
        .control(Control::Label)
        .remote(true)
        .saveable(false)
        .property("isDisabled", "1");
    boolParam(MultipleFiles, "Create multiple files");
    // Stereo files are offered only for an even count, since an odd one would leave a channel
    // without a partner.
    if (channels_ % 2 == 0)
        param(ChannelsPerFile, "Channels per file").choices({"mono", "stereo"});
    else
        param(ChannelsPerFile, "Channels per file").choices({"mono"});
    boolParam(NeverOverwrite, "Never overwrite files").onChange([this](Parameter* p) {
        if (p)
            stampAdded_ = false;
    });
    boolParam(SaveFilename, "Save filename").onChange([this](Parameter* p) {
        const bool save = param(SaveFilename).flag();
        if (Parameter* file = getParameter(File))
            file->setSaveable(save);
        // On a refresh the File callback returns early, so a saved name is put forward for
        // reservation from here.
        if (!p && save)
            queueModuleCommand(*this, kSetFilename);
    });
    boolParam(NeverAppend, "Never append to files");
}

AudioFileOutput::~AudioFileOutput()
{
    if (registered_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
    // The sink is detached before the lock is taken and the files are closed.
    sink_.detach();
    lock_.lock();
    recording_.store(false, std::memory_order_release);
    // Finished and closed here rather than on the disk thread: once the
    // module is gone none of its takes is left open or short, whatever is
    // torn down next (the audio file back end included).
    closeFiles(true);
    lock_.unlock();
}

void AudioFileOutput::initialize()
{
    // The slots are built before the sink is attached, so a first tick finds them in place.
    rebuildFileSlots();
    sink_.attach();
    if (!registered_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        registered_ = true;
    }
}

void AudioFileOutput::preDSPInfoChanged()
{
    sink_.beforeSettingsChange();
}

// A settings change ends a running take, because the interleave buffers are sized by the block and
// the writers were opened at the old rate. preDSPInfoChanged and this method bracket the change
// for the sink.
void AudioFileOutput::dspInfoChanged()
{
    lock_.lock();
    recording_.store(false, std::memory_order_release);
    // The rebuild below already uses the latest layout values, so nothing is left to put off.
    layoutPending_ = false;
    rebuildFileSlots();
    lock_.unlock();
    sink_.afterSettingsChange();
    postEvent(InstanceEvent::Redraw);
}

bool AudioFileOutput::offline()
{
    NodletContext* context = getContext();
    return context && context->isOffline();
}

std::string AudioFileOutput::fileText()
{
    std::string text;
    if (Parameter* p = getParameter(File))
        p->getValueString(text);
    return text;
}

std::string AudioFileOutput::defaultExtension() const
{
    int32_t preferred = 0;
    readConfigIntValue("DiskIO.preferredFormat", preferred);
    // A preference of 0 gives aiff and any other number wav; it applies only to names without an
    // extension.
    return preferred != 0 ? "wav" : "aiff";
}

void AudioFileOutput::setText(int id, const std::string& text)
{
    if (Parameter* p = getParameter(id)) {
        setParameterString(p, text);
        fireParameterUpdate(p, false);
    }
}

void AudioFileOutput::showError(const std::string& text)
{
    InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
    event.setLongText(text);
    postEvent(InstanceEvent::ErrorMessage, &event);
}

// Builds the name of one file of a take; an index of -1 means the take has a single file. lastBase
// receives the name without number or index, which startTake later compares with the File text to
// recognise a repeated take.
std::string AudioFileOutput::makeFileName(const std::string& base, bool newFilePerRecord, int index,
                                          bool checkExisting, std::string& lastBase)
{
    const takes::SplitName name = takes::splitName(base, defaultExtension());
    std::string result = newFilePerRecord ? takes::numbered(name, static_cast<uint64_t>(takeNumber_), index)
                                          : takes::plain(name, index);
    lastBase = takes::plain(name);
    // The disk is checked only when the caller asks: a reservation or an append passes false,
    // since an existing file is expected there or does not matter yet.
    if (checkExisting && param(NeverOverwrite).flag() && wrap_FileExists(result)) {
        result = takes::stamped(name, newFilePerRecord ? takeNumber_ : -1, index);
        // Without numbered takes the stamped name itself becomes the base to remember; numbered
        // takes keep the plain one.
        if (!newFilePerRecord)
            lastBase = takes::stamped(name, -1);
        stampAdded_ = true;
    }
    return result;
}

void AudioFileOutput::takeFileName()
{
    const std::string name = fileText();
    // Nothing is done for a name that is already reserved or that belongs to the last take.
    if (name.empty() || name == reservedName_ || name == lastBaseName_)
        return;
    Streamer* streamer = Streamer::instance();
    // The earlier reservation is given up first, so that one recorder does not hold two names.
    if (!reservedName_.empty() && streamer->isFileOpenedInWrite(reservedName_))
        streamer->removeFileFromOpenWriteList(reservedName_);
    reservedName_.clear();
    setParameterState(getParameter(BitDepth), true);
    std::string unused;
    // With several files per take, the name of file 0 stands for the whole set.
    const std::string candidate = makeFileName(name, param(NewFilePerRecord).flag(), multipleFiles_ ? 0 : -1, false, unused);
    const bool writing = streamer->isFileOpenedInWrite(candidate);
    // A file that is open elsewhere is refused: the File text is reset and Recording stays
    // disabled until another name is accepted.
    if (writing || streamer->isFileOpenedInRead(candidate)) {
        showError(writing ? "File is already opened for writing" : "File is already opened for reading");
        if (Parameter* file = getParameter(File))
            setParameterString(file, "No Selection");
        setParameterState(getParameter(Recording), false);
        return;
    }
    streamer->addFileToOpenWriteList(candidate);
    reservedName_ = candidate;
    setParameterState(getParameter(Recording), true);
    if (param(NewFilePerRecord).flag())
        takeNumber_ = 1;
    setText(ElapsedTime, "");
    setText(SizeOnDisk, "");
}

void AudioFileOutput::startTake()
{
    framesRecorded_.store(0, std::memory_order_relaxed);
    // No elapsed time equals -1, so the next idle pass shows 0 seconds at once.
    shownSeconds_ = -1;
    lock_.lock();
    // Cleared under the lock before the writers change. Each early return below leaves it false,
    // so a failed start records nothing.
    recording_.store(false, std::memory_order_release);
    std::string base = fileText();
    if (base.empty() || !getDSPInfo()) {
        setParameterBool(getParameter(Recording), false);
        lock_.unlock();
        return;
    }
    std::string extension;
    wrap_FilenameExtension(base, extension);
    extension = audio_file_output::lowered(extension);
    if (extension.empty()) {
        extension = defaultExtension();
        base += "." + extension;
    }
    bool append = false;
    // The same base as last time means a further take: with numbering, take 3 is followed by 4;
    // otherwise the file is appended to unless NeverAppend is set or its name was stamped.
    if (!lastBaseName_.empty() && lastBaseName_ == base) {
        if (param(NewFilePerRecord).flag())
            ++takeNumber_;
        else
            append = !param(NeverAppend).flag() && !stampAdded_;
    }
    // Writers left from an earlier take are handed off before their slots receive new ones.
    closeFiles();
    // The reserved candidate is released first, so that a take does not
    // find its own reservation in the way.
    if (!reservedName_.empty()) {
        if (Streamer* streamer = Streamer::existing(); streamer && streamer->isFileOpenedInWrite(reservedName_))
            streamer->removeFileFromOpenWriteList(reservedName_);
        reservedName_.clear();
    }
    // Numbered takes continue past the takes already on disk.
    if (param(NewFilePerRecord).flag())
        takeNumber_ = static_cast<int32_t>(
            takes::firstFreeCounter(takes::splitName(base, extension), static_cast<uint64_t>(takeNumber_),
                                    multipleFiles_));
    const int32_t format = audio_file_output::formatOf(extension);
    int32_t wavex = 1;
    readConfigIntValue("DiskIO.wavex", wavex);
    const auto rate = static_cast<int32_t>(dsp().intSampleRate);
    // Only 32-bit takes outside FLAC hold floats. clockTick leaves their samples unclipped, and
    // the size display counts four bytes for each.
    floatTake_ = bitDepth_ == 32 && format != StreamedAudioFileWrite::Flac;
    std::string made;
    try {
        for (size_t i = 0; i < slots_.size(); ++i) {
            const int index = multipleFiles_ ? static_cast<int>(i) : -1;
            // An append turns the overwrite check off, because the file is meant to exist already.
            made = makeFileName(base, param(NewFilePerRecord).flag(), index, !append, lastBaseName_);
            std::string path;
            localToFileSystem(made, path);
            slots_[i].writer = Streamer::instance()->openFileForWrite(path, format, wavex, rate, bitDepth_,
                                                                      slots_[i].channels, append);
        }
    } catch (const AudioFileException& e) {
        setParameterBool(getParameter(Recording), false);
        showError(e.what());
        lock_.unlock();
        return;
    }
    // With several files this shows the name of the last one made.
    if (param(NewFilePerRecord).flag())
        setText(CurrentTake, made);
    // These stay locked while the writers depend on them. stopTake frees all but BitDepth, which
    // takeFileName frees with a new name, so takes appended to one file keep one depth.
    for (int id : {BitDepth, File, MultipleFiles, ChannelsPerFile})
        setParameterState(getParameter(id), false);
    // Set last, once every slot has its writer, because clockTick starts writing as soon as it
    // sees the flag and gets the lock.
    recording_.store(true, std::memory_order_release);
    postEvent(InstanceEvent::Redraw);
    lock_.unlock();
}

void AudioFileOutput::stopTake()
{
    lock_.lock();
    recording_.store(false, std::memory_order_release);
    postEvent(InstanceEvent::Redraw);
    closeFiles();
    // The layout put off during the take is applied now that its files are closed, so the next
    // take uses it.
    if (layoutPending_) {
        layoutPending_ = false;
        rebuildFileSlots();
    }
    for (int id : {File, MultipleFiles, ChannelsPerFile})
        setParameterState(getParameter(id), true);
    lock_.unlock();
}

// Under the lock (or before any block can run).
void AudioFileOutput::closeFiles(bool now)
{
    // Offline rendering closes files synchronously, as does a caller that passes now.
    const bool synchronous = now || offline();
    for (Slot& slot : slots_) {
        if (!slot.writer)
            continue;
        // The writer passes to the close request, so the slot forgets it at once and no later
        // block can write through it.
        IORequest::createCloseRequest(slot.writer, synchronous);
        slot.writer = nullptr;
    }
    if (!reservedName_.empty())
        if (Streamer* streamer = Streamer::existing(); streamer && streamer->isFileOpenedInWrite(reservedName_))
            streamer->removeFileFromOpenWriteList(reservedName_);
}

// Under the lock (or before any block can run).
void AudioFileOutput::rebuildFileSlots()
{
    // The files are closed first, because assigning new slots drops the old writer pointers.
    closeFiles();
    const uint32_t block = getDSPInfo() ? dsp().bufferSize : 0;
    const int32_t perFile = multipleFiles_ ? channelsPerFile_ : channels_;
    // Eight channels in stereo files give 8 / 2 = 4 slots, each holding 1024 floats for blocks of
    // 512. As a single file they give one slot with all eight channels.
    slots_.assign(static_cast<size_t>(channels_ / perFile), Slot{});
    for (Slot& slot : slots_) {
        slot.channels = perFile;
        slot.interleaved.assign(static_cast<size_t>(block) * static_cast<size_t>(perFile), 0.0f);
    }
}

void AudioFileOutput::layoutChanged(bool wasMultiple, int32_t wasPerFile)
{
    // Channels per file has no effect while one file takes all channels, so a change to it then
    // rebuilds nothing.
    if (multipleFiles_ == wasMultiple && (!multipleFiles_ || channelsPerFile_ == wasPerFile))
        return;
    lock_.lock();
    // The files of a running take keep their layout until it ends.
    if (recording_.load(std::memory_order_acquire))
        layoutPending_ = true;
    else
        rebuildFileSlots();
    lock_.unlock();
}

// The file layout follows two parameters together, and a change during a
// take waits for its end.
void AudioFileOutput::parameterChanged(int id, Parameter* p)
{
    DeclaredNodlet::parameterChanged(id, p);
    // The old values are kept so that only a real change leads to a rebuild.
    const bool wasMultiple = multipleFiles_;
    const int32_t wasPerFile = channelsPerFile_;
    if (changed(id, MultipleFiles))
        multipleFiles_ = param(MultipleFiles).flag();
    // The choice counts from 0: mono is choice 0 and gives 1 channel, stereo is choice 1 and gives
    // 2. The clamp keeps the result between 1 and the channel count, so it can serve as a divisor.
    if (changed(id, ChannelsPerFile))
        channelsPerFile_ = std::clamp(param(ChannelsPerFile).choice(), 0, std::max(channels_ - 1, 0)) + 1;
    if (id == MultipleFiles && multipleFiles_ != wasMultiple)
        Log::info("Diff state.");
    if (id == ChannelsPerFile && multipleFiles_ && channelsPerFile_ != wasPerFile)
        Log::info("Diff channels");
    // A refresh of all parameters rebuilds without comparing, or leaves that to stopTake when a
    // take is running.
    if (id == AllParameters) {
        lock_.lock();
        if (recording_.load(std::memory_order_acquire))
            layoutPending_ = true;
        else
            rebuildFileSlots();
        lock_.unlock();
    } else if (id == MultipleFiles || id == ChannelsPerFile) {
        layoutChanged(wasMultiple, wasPerFile);
    }
}

bool AudioFileOutput::executeCommand(const std::string& command, const std::string& argument)
{
    return moduleCommand(command, argument, kSetFilename, [this] { takeFileName(); });
}

// Does the recording for one block, on the thread that runs blocks. It does not wait: if another
// thread holds the lock, this block is not written.
void AudioFileOutput::clockTick(uint64_t stamp, int /*preClock*/)
{
    if (getProcessingMode() != ModeProcess)
        return;
    // Left by the walk for a step of an edit that changes a cable into the
    // recorder (NodletInstance::endFenceable), or the group holding it: its
    // inputs are the step's, so the take gets silence for the block, which
    // keeps it as long as the time it was recording.
    const bool left = NodletRunState::tickLeft(*this, stamp);
    if (!left)
        sink_.tick(stamp);
    if (!recording_.load(std::memory_order_acquire) || !lock_.tryLock())
        return;
    // The flag is read again because a stop may have come between the first check and the lock.
    // The first slot stands for all, as writers are opened and closed together.
    if (!recording_.load(std::memory_order_relaxed) || slots_.empty() || !slots_.front().writer) {
        lock_.unlock();
        return;
    }
    const uint32_t n = blockSize();
    // Silent blocks count too, so the elapsed time keeps step with the length of the file.
    framesRecorded_.fetch_add(n, std::memory_order_relaxed);
    const bool synchronous = offline();
    int32_t channel = 0;
    // channel runs on across the slots: with four inputs in stereo files, slot 0 takes inputs 0
    // and 1 and slot 1 takes 2 and 3.
    for (Slot& slot : slots_) {
        float* to = slot.interleaved.data();
        for (int32_t c = 0; c < slot.channels; ++c, ++channel) {
            const Sample* from = in(channel);
            for (uint32_t k = 0; k < n; ++k) {
                auto v = left ? 0.0f : static_cast<float>(from[k]);
                // Fixed-point files take full scale at most; NaN becomes 1.
                if (!floatTake_ && !(v <= 1.0f))
                    v = 1.0f;
                else if (!floatTake_ && v < -1.0f)
                    v = -1.0f;
                // Samples lie frame by frame: in a stereo slot, frame 2 of channel 1 goes to 2 * 2
                // + 1 = 5.
                to[static_cast<size_t>(k) * static_cast<size_t>(slot.channels) + static_cast<size_t>(c)] = v;
            }
        }
        if (slot.writer)
            slot.writer->write(to, static_cast<uint64_t>(n) * static_cast<uint64_t>(slot.channels), synchronous);
    }
    lock_.unlock();
}

void AudioFileOutput::onNonGuiIdle()
{
    // The rate divides the frame count below, so without a positive rate there is nothing to show.
    if (!getDSPInfo() || dsp().sampleRate <= 0)
        return;
    const auto seconds = static_cast<int64_t>(static_cast<double>(framesRecorded()) / dsp().sampleRate);
    // Both labels change at most once for each new whole second, however often the idle pass runs.
    if (seconds == shownSeconds_)
        return;
    shownSeconds_ = seconds;
    char text[64];
    // 3725 seconds show as 01:02:05; the hours are not wrapped and may grow past two digits.
    std::snprintf(text, sizeof(text), "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    setText(ElapsedTime, text);
    // The writers are read under the lock: a stop may be handing them over.
    double megabytes = 0.0;
    lock_.lock();
    if (recording_.load(std::memory_order_acquire) && !slots_.empty() && slots_.front().writer) {
        const uint64_t samples = slots_.front().writer->samplesWritten();
        const int32_t bytes = floatTake_ || bitDepth_ == 32 ? 4 : bitDepth_ / 8;
        // The files of a take share one layout, so the first one's samples times the slot count
        // give the total: 10485760 samples at 3 bytes in 2 files make 60 MB. Headers are not
        // counted.
        megabytes = static_cast<double>(samples) * bytes * static_cast<double>(slots_.size()) / 1048576.0;
    }
    lock_.unlock();
    // With no take running the size stays 0 here, so the label keeps its last text.
    if (megabytes > 0.001) {
        std::snprintf(text, sizeof(text), "%f MB", megabytes);
        setText(SizeOnDisk, text);
    }
}

} // namespace tarvik
