/*
 * Shared part of the MIDI loop buffers: their parameters, the clear and save requests, and the
 * export to a MIDI file. Parameter handlers only raise atomic flags. serveClear() takes up a clear
 * request and answers with a second flag, which the non-GUI idle pass uses to reset the button.
 * That same pass performs a requested save: it copies the events under the buffer lock, writes the
 * file, and hands it to the media pool. Derived classes supply the event store through
 * clearStore() and copyForExport().
 */
#include "modules/midi/buffers/MIDILoopBuffer.h"
#include "modules/common/RemoteFileName.h"

#include "document/media/MediaPool.h"
#include "model/context/DSPInfo.h"
#include "model/context/InstanceEvent.h"
#include "model/context/NodletContext.h"
#include "modules/common/TakeFiles.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"
#include "util/StringTools.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace tarvik {

MIDILoopBuffer::MIDILoopBuffer(const char* lockName, int firstFileParam)
    : bufferLock_(lockName, false), firstFileParam_(firstFileParam)
{
    remoteMethod(takes::fileNameMethod(*this, fileParam(RowFile), kRecordingsFolder));
    played_.reserve(kOutputRoom);
}

MIDILoopBuffer::~MIDILoopBuffer()
{
    // Undoes the registration made in initialize(); otherwise the context would keep a pointer to
    // a destroyed listener.
    if (registeredIdle_ && getContext())
        getContext()->removeNonGuiIdleListener(this);
}

void MIDILoopBuffer::declareLoopParams(double lengthDefault, const char* unit, double userMaximum)
{
    param(BufferMode, "Buffer Mode").choices({"Bypass", "Capture", "Playback"}).value(Bypass)
        .onChange([this](Parameter* p) {
            mode_.store(std::clamp(param(BufferMode).integer(), 0, 2), std::memory_order_relaxed);
            // A call without a parameter just refreshes the mode; a restart is requested when the
            // parameter itself changed to Capture or Playback.
            if (p && mode() != Bypass)
                restart_.store(true, std::memory_order_release);
        });
    param(BufferLength, "Buffer Length")
        .range(1, 300000)
        .value(lengthDefault)
        .step(1)
        .unit(unit)
        .decimals(0)
        .userRange(1, userMaximum);
    param(LoopIn, "Loop In").range(0, 100).value(0).step(0.001).unit("%").decimals(3);
    param(LoopOut, "Loop Out").range(0, 100).value(100).step(0.001).unit("%").decimals(3);
    boolParam(ClearBuffer, "Clear Buffer").control(Control::Button).saveable(false).trigger(true)
        .onChange([this](Parameter* p) {
            if (p)
                clearRequested_.store(param(ClearBuffer).flag(), std::memory_order_release);
        });
}

void MIDILoopBuffer::declareFileParams()
{
    textParam(fileParam(RowFile), "File")
        .control(Control::FileSelector)
        .visible(false)
        .remote(true)
        .saveable(false)
        .property("fileOperation", "save")
        .property("fileType", "MIDI")
        .property("isDisabled", "1")
        .onChange([this] { setSaveState(); });
    boolParam(fileParam(RowSave), "Save").control(Control::Button).state(false).saveable(false).trigger(true)
        .onChange([this](Parameter* p) {
            if (p)
                saveRequested_.store(param(fileParam(RowSave)).flag(), std::memory_order_release);
        });
    boolParam(fileParam(RowNewFilePerRecord), "Create new file for each record")
        .onChange([this](Parameter* p) {
            const bool on = param(fileParam(RowNewFilePerRecord)).flag();
            // Take numbering restarts when the option goes from off to on, so the old value must
            // be read here, before the store below replaces it.
            if (on && p && !newFilePerRecord_.load(std::memory_order_relaxed))
                takeCounter_.store(0, std::memory_order_relaxed);
            newFilePerRecord_.store(on, std::memory_order_relaxed);
        });
    textParam(fileParam(RowCurrentTake), "Current take")
        .control(Control::Label)
        .visible(false)
        .remote(true)
        .saveable(false);
    boolParam(fileParam(RowNeverOverwrite), "Never overwrite files");
    boolParam(fileParam(RowSaveAsType1), "Save as Type 1 file").value(1);
}

void MIDILoopBuffer::initialize()
{
    midiOutput(0).reserve(kOutputRoom);
    // The flag keeps a repeated initialize() from registering the listener twice.
    if (!registeredIdle_ && getContext()) {
        getContext()->addNonGuiIdleListener(this);
        registeredIdle_ = true;
    }
}

void MIDILoopBuffer::dspInfoChanged()
{
    midiOutput(0).reserve(kOutputRoom);
}

void MIDILoopBuffer::start()
{
    heldNotes_.forgetNotes();
}

// Keeps the Save button enabled exactly while a file name is set, touching its state only when it
// differs. File is declared before Save, so either parameter may still be absent when this runs.
void MIDILoopBuffer::setSaveState()
{
    Parameter* file = getParameter(fileParam(RowFile));
    Parameter* save = getParameter(fileParam(RowSave));
    if (!file || !save)
        return;
    std::string text;
    file->getValueString(text);
    if (save->getState() != !text.empty())
        setParameterState(save, !text.empty());
}

// The last valid sample offset of a block: 511 for a block of 512, and 0 when no block size is
// known.
int32_t MIDILoopBuffer::lastOffset() const
{
    return getDSPInfo() && dsp().bufferSize > 0 ? static_cast<int32_t>(dsp().bufferSize) - 1 : 0;
}

void MIDILoopBuffer::closeHeldNotes(std::vector<MIDIEvent>& out, int32_t offset)
{
    for (uint8_t channel = 0; channel < 16; ++channel)
        heldNotes_.closeNotes(out, offset, channel);
}

void MIDILoopBuffer::serveClear(std::vector<MIDIEvent>& out)
{
    // The exchange takes the request and resets it in one step, so one press clears once.
    if (!clearRequested_.exchange(false, std::memory_order_acq_rel))
        return;
    // Held notes are closed before the store is emptied, since the events that would have ended
    // them are about to go.
    closeHeldNotes(out, 0);
    clearStore();
    clearDone_.store(true, std::memory_order_release);
}

// Merges two lists that must each already be in offset order, appending to out. On equal offsets
// the played event goes first: played 0, 64 and input 64, 100 give 0, 64 (played), 64 (input),
// 100.
void MIDILoopBuffer::mergeByOffset(std::vector<MIDIEvent>& out, const std::vector<MIDIEvent>& played,
                                   const std::vector<MIDIEvent>& input)
{
    auto p = played.begin();
    auto i = input.begin();
    while (p != played.end() || i != input.end()) {
        if (i == input.end() || (p != played.end() && p->offset <= i->offset))
            out.push_back(*p++);
        else
            out.push_back(*i++);
    }
}

// Waits by polling every 10 ms until the lock is free, so it is not for the processing thread. On
// true the caller holds the lock and must unlock it; false means the lock is invalid and nothing
// is held.
bool MIDILoopBuffer::lockForCopy()
{
    if (!bufferLock_.isValid())
        return false;
    while (!bufferLock_.tryLock())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
}

// Returns a copy of the recorded events, or an empty list when the lock is invalid.
SMFWriter::EventList MIDILoopBuffer::recording()
{
    SMFWriter::EventList events;
    if (lockForCopy()) {
        copyForExport(events);
        bufferLock_.unlock();
    }
    return events;
}

void MIDILoopBuffer::onNonGuiIdle()
{
    // Handled before the full check, so a store that was cleared and has filled up again is
    // reported anew, even within one pass.
    if (clearDone_.exchange(false, std::memory_order_acq_rel)) {
        setParameterBool(getParameter(ClearBuffer), false);
        fullReported_ = false;
    }
    // The exchange consumes the flag even when the message was already given, which limits it to
    // one report between two clears.
    if (storeFull_.exchange(false, std::memory_order_acq_rel) && !fullReported_) {
        fullReported_ = true;
        report(getName() + ": the MIDI buffer is full (" + std::to_string(kStoreCapacity) +
               " events); further events are not recorded until it is cleared");
    }
    if (!saveRequested_.load(std::memory_order_acquire))
        return;
    exportFile();
    // The request and the button are reset whether or not the export succeeded, so a failed save
    // is not retried on every idle pass.
    saveRequested_.store(false, std::memory_order_release);
    setParameterBool(getParameter(fileParam(RowSave)), false);
}

// Does nothing without a file name. The path is settled first, then the events are copied, written
// and pooled; a failure on the way is reported and ends the export.
void MIDILoopBuffer::exportFile()
{
    Parameter* file = getParameter(fileParam(RowFile));
    std::string text;
    if (file)
        file->getValueString(text);
    if (text.empty())
        return;
    std::string path;
    localToFileSystem(text, path);
    const takes::SplitName name = takes::splitName(path, "mid");
    // Stays -1 when a single file is used, which later skips the take counter and its label.
    int64_t take = -1;
    if (newFilePerRecord_.load(std::memory_order_relaxed)) {
        // A different base name starts its own numbering from 0.
        if (name.base != lastBaseName_)
            takeCounter_.store(0, std::memory_order_relaxed);
        lastBaseName_ = name.base;
        const uint64_t from = static_cast<uint64_t>(std::max<int64_t>(0, takeCounter_.load()));
        take = static_cast<int64_t>(takes::firstFreeCounter(name, from, false));
        path = takes::numbered(name, static_cast<uint64_t>(take));
        // Applies when even the numbered path already exists: the name is then stamped instead of
        // the file being replaced.
        if (param(fileParam(RowNeverOverwrite)).flag() && wrap_FileExists(path))
            path = takes::stamped(name, take);
    } else if (param(fileParam(RowNeverOverwrite)).flag() && wrap_FileExists(path)) {
        path = takes::stamped(name, -1);
    }

    SMFWriter::EventList events;
    if (!lockForCopy()) {
        report(getName() + ": the MIDI buffer cannot be read; nothing was saved");
        return;
    }
    copyForExport(events);
    // Released before the file is written, so slow disk access does not keep the buffer locked
    // against processing.
    bufferLock_.unlock();

    const SMFWriter::TempoList tempo{{0.0, TempoSignature{}}};
    if (!SMFWriter::writeToPath(path, events, tempo, param(fileParam(RowSaveAsType1)).flag() ? 1 : 0)) {
        report(getName() + ": cannot write the MIDI file " + path);
        // Leaving here keeps the take counter unchanged, so the next attempt searches from the
        // same number.
        return;
    }
    loadIntoPool(path);
    if (take >= 0) {
        // The counter moves past the number just used, and the label shows that same value: after
        // take 0 the counter is 1 and the label reads "0001".
        takeCounter_.store(take + 1, std::memory_order_relaxed);
        char shown[32];
        std::snprintf(shown, sizeof shown, "%04lld", static_cast<long long>(take + 1));
        if (Parameter* current = getParameter(fileParam(RowCurrentTake))) {
            setParameterString(current, shown);
            fireParameterUpdate(current, true);
        }
    }
}

// Does nothing when there is no media pool. The file is already on disk by now, so a refused
// removal affects just what the pool holds, not the save.
void MIDILoopBuffer::loadIntoPool(const std::string& path)
{
    MediaPool* pool = MediaPool::instance();
    if (!pool)
        return;
    // A take written over a pooled file replaces what the pool holds.
    if (pool->getRefCount(path) >= 0 && !pool->removeFile(path)) {
        report(getName() + ": " + path +
               " was saved, but it is in use: the media pool keeps its earlier content until it is released");
        return;
    }
    pool->loadFile(path);
}

// Without a context there is no instance to post the event to, so the message goes straight to the
// log.
void MIDILoopBuffer::report(const std::string& message)
{
    if (!getContext()) {
        Log::error("%s", message.c_str());
        return;
    }
    // The instance logs it and shows it to the user.
    InstanceEvent event(InstanceEvent::ErrorMessage, uidRef());
    event.setLongText(message);
    postEvent(InstanceEvent::ErrorMessage, &event);
}

} // namespace tarvik
