/*
 * Converts MIDI events between the link's shared block and the patch's lists, one list per port.
 * Reading spreads the client's single stream over the lists and sorts each by offset; writing
 * appends one port's events to the server's single stream per call.
 */
#include "devices/slave/SlaveLinkIO.h"

#include <algorithm>
#include <cstring>

namespace tarvik {

namespace {

// Stable and in place (std::stable_sort may take a buffer from the heap).
void sortRange(MIDIEvent* first, MIDIEvent* end)
{
    // Insertion sort: the strict comparison keeps events of equal offset in arrival order, and an
    // empty range starts at its end.
    for (MIDIEvent* i = first + (first != end ? 1 : 0); i < end; ++i) {
        const MIDIEvent e = *i;
        MIDIEvent* j = i;
        for (; j > first && (j - 1)->offset > e.offset; --j)
            *j = *(j - 1);
        *j = e;
    }
}

} // namespace

void SlaveLinkIO::sortByOffset(std::vector<MIDIEvent>& events)
{
    sortRange(events.data(), events.data() + events.size());
}

void SlaveLinkIO::readClientMidi(const link::SlaveClientHalf& client, std::vector<MIDIEvent>* lists,
                                 size_t listCount, int32_t frames)
{
    for (size_t i = 0; i < listCount; ++i)
        lists[i].clear();
    const int32_t count = link::boundedEventCount(client.midiStreamInNumEvents);
    // With 64 frames an offset of 70 becomes 63 and -3 becomes 0; with no frames, all become 0.
    const int32_t last = frames > 0 ? frames - 1 : 0;
    for (int32_t i = 0; i < count; ++i) {
        const link::SlaveMidiEvent& in = client.midiIn[i];
        if (in.port >= listCount)
            continue;
        MIDIEvent e;
        e.status = in.status;
        e.data1 = in.data1;
        e.data2 = in.data2;
        e.offset = std::clamp(in.frameOffset, 0, last);
        // Copies the bits unchanged, with no numeric conversion.
        std::memcpy(&e.cents, &in.centsBits, sizeof e.cents);
        lists[in.port].push_back(e);
    }
    for (size_t i = 0; i < listCount; ++i)
        sortByOffset(lists[i]);
}

bool SlaveLinkIO::appendServerMidi(link::SlaveServerHalf& server, const MIDIEvent* events, size_t count,
                                   uint8_t port)
{
    // Continues after the events already counted, so calls for several ports add up. With room for
    // 2 of 5 events, the first 2 are written and the result is false.
    int32_t n = link::boundedEventCount(server.midiStreamOutNumEvents);
    size_t i = 0;
    for (; i < count && n < link::kMaxMidiEvents; ++i) {
        link::SlaveMidiEvent& out = server.midiOut[n++];
        out.status = events[i].status;
        out.data1 = events[i].data1;
        out.data2 = events[i].data2;
        out.port = port;
        out.frameOffset = events[i].offset;
        std::memcpy(&out.centsBits, &events[i].cents, sizeof out.centsBits);
    }
    server.midiStreamOutNumEvents = n;
    return i == count;
}

} // namespace tarvik
