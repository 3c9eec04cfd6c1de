#pragma once
#include "document/media/MediaPool.h"
#include "model/context/InstanceEvent.h"
#include "model/module/Nodlet.h"
#include "model/parameters/Parameter.h"
#include "util/SyncInfo.h"
#include "model/sync/SyncSource.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tarvik::test {

// One MIDI message as a row: position, status, data 1, data 2.
using MessageRows = std::vector<std::vector<int>>;

inline MessageRows messageRows(const std::vector<MIDIEvent>& events)
{
    MessageRows rows;
    for (const MIDIEvent& e : events)
        rows.push_back({e.offset, e.status, e.data1, e.data2});
    return rows;
}

// Sets a text parameter as the GUI does (the module hears it).
inline void setText(Nodlet& module, int id, const std::string& text)
{
    Parameter* p = module.getParameter(id);
    ASSERT_NE(p, nullptr);
    module.setParameterString(p, text);
    module.fireParameterUpdate(p, true);
}

inline std::string textOf(Nodlet& module, int id)
{
    std::string text;
    if (Parameter* p = module.getParameter(id))
        p->getValueString(text);
    return text;
}

inline size_t errorMessages(const ModuleBench& bench)
{
    const std::vector<InstanceEvent>& events = bench.pushedEvents();
    return static_cast<size_t>(std::count_if(events.begin(), events.end(), [](const InstanceEvent& e) {
        return e.kind == InstanceEvent::ErrorMessage;
    }));
}

inline std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The notes of a Standard MIDI File as midicsv reads them back: tick, note
// kind ("Note_on_c"/"Note_off_c"), channel, key, velocity.
struct CsvNote {
    long tick;
    std::string kind;
    int channel, key, velocity;
    bool operator==(const CsvNote&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CsvNote& n)
{
    return out << n.tick << " " << n.kind << " ch" << n.channel << " " << n.key << " " << n.velocity;
}

inline std::vector<CsvNote> midicsvNotes(const std::string& path)
{
    std::vector<CsvNote> notes;
    const std::string command = "midicsv '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return notes;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::stringstream row(line);
        std::string track, tick, kind, channel, key, velocity;
        std::getline(row, track, ',');
        std::getline(row, tick, ',');
        std::getline(row, kind, ',');
        kind.erase(0, kind.find_first_not_of(' '));
        if (kind != "Note_on_c" && kind != "Note_off_c")
            continue;
        std::getline(row, channel, ',');
        std::getline(row, key, ',');
        std::getline(row, velocity, ',');
        notes.push_back({std::stol(tick), kind, std::stoi(channel), std::stoi(key), std::stoi(velocity)});
    }
    pclose(pipe);
    return notes;
}

// A transport that one module follows (120 bpm, playing), left again when
// it goes.
class FollowedTransport : public SyncSource {
public:
    explicit FollowedTransport(Nodlet& follower) : follower_(follower)
    {
        addListener(&follower);
        follower.setSyncSource(this);
        set(120, true);
        connectListeners();
    }
    ~FollowedTransport() override { follower_.setSyncSource(nullptr); }
    std::string getSourceUID() const override { return "UID_transport"; }
    void set(double tempo, bool playing)
    {
        getSourceSyncInfo().tempo = tempo;
        getSourceSyncInfo().playing = playing ? 1 : 0;
    }

private:
    Nodlet& follower_;
};

// A media pool of the test's own for the takes a save loads, gone with it.
class FreshPool {
public:
    FreshPool()
    {
        MediaPool::destroy();
        pool = MediaPool::instance();
    }
    ~FreshPool() { MediaPool::destroy(); }
    FreshPool(const FreshPool&) = delete;
    FreshPool& operator=(const FreshPool&) = delete;

    MediaPool* pool;
};

// Points the user's data folder at a folder of the test while it lives.
class DataHome {
public:
    explicit DataHome(const std::string& folder)
    {
        const char* old = std::getenv("XDG_DATA_HOME");
        had_ = old != nullptr;
        saved_ = old ? old : "";
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~DataHome()
    {
        if (had_)
            setenv("XDG_DATA_HOME", saved_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    bool had_;
    std::string saved_;
};

} // namespace tarvik::test
