// The list modules' texts: the value-list text, the stored shuffled order
// read back against its list, and the map tables' texts (values and MIDI
// events) with their round trips. Input: the text itself.
#include "FuzzSupport.h"
#include "modules/param/lists/ListShuffler.h"
#include "modules/param/lists/ValueListText.h"
#include "modules/param/maps/MapText.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tarvik;
    const std::string text(reinterpret_cast<const char*>(data), size);

    // A shuffled order written as it is stored reads back as exactly the
    // list's entries.
    const std::vector<double> values = readValueListText(text);
    std::vector<double> shuffled = values;
    ListShuffler::shuffle(shuffled);
    std::vector<double> order;
    NODLET_FUZZ_CHECK(readShuffledText(writeShuffledText(shuffled), values, order));
    std::vector<double> a = order, b = values;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    NODLET_FUZZ_CHECK(a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](double x, double y) {
                          return x == y || (x != x && y != y);
                      }));
    readShuffledText(text, values, order);
    NODLET_FUZZ_CHECK(order.empty() || order.size() == values.size());

    // Map tables: what is written reads back with the same indexes, and the
    // events with the same bytes.
    const auto entries = MapText::readValues(text);
    std::string written;
    for (const auto& [index, value] : entries)
        MapText::appendValue(written, index, value);
    const auto again = MapText::readValues(written);
    NODLET_FUZZ_CHECK(again.size() == entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        NODLET_FUZZ_CHECK(again[i].first == entries[i].first);

    const auto events = MapText::readEvents(text);
    written.clear();
    for (const auto& [index, event] : events)
        MapText::appendEvent(written, index, event);
    const auto eventsAgain = MapText::readEvents(written);
    NODLET_FUZZ_CHECK(eventsAgain.size() == events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        NODLET_FUZZ_CHECK(eventsAgain[i].first == events[i].first);
        NODLET_FUZZ_CHECK(eventsAgain[i].second.status == events[i].second.status);
        NODLET_FUZZ_CHECK(eventsAgain[i].second.data1 == events[i].second.data1);
        NODLET_FUZZ_CHECK(eventsAgain[i].second.data2 == events[i].second.data2);
    }
    return 0;
}
