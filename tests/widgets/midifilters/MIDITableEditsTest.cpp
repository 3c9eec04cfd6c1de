/*
 * Checks the edit logic behind the MIDI filter and remapper tables without opening a panel. The
 * first tests pass switch states, picks or row targets to MIDITableEdits and compare the row
 * indices or the range that comes back. The last test builds the module of every type in
 * midiTablePanelTypes() and compares its parameters with the counts and kind listed there, because
 * a panel addresses parameters by those numbers.
 */
#include "widgets/midifilters/MIDITableEdits.h"

#include "model/parameters/Control.h"
#include "model/parameters/Parameter.h"
#include "modules/midi/filters/AftertouchFilters.h"
#include "modules/midi/filters/ChannelPressureFilters.h"
#include "modules/midi/filters/ProgramChangeFilters.h"
#include "modules/midi/filters/SwitchFilters.h"
#include "modules/midi/remappers/MultiRemappers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarvik::midi_table_edits_test {

using Rows = std::vector<int>;

// The character at position i becomes switch i, and anything but '1' is off, so the expected rows
// in the tests can be read as positions in the pattern.
std::vector<bool> switchesFrom(const std::string& pattern)
{
    std::vector<bool> switches;
    for (char c : pattern)
        switches.push_back(c == '1');
    return switches;
}

// The three buttons flip only what must change; extra items are not part
// of the switches handed in, so they never flip.
TEST(MIDITableEdits, SelectionButtonsFlipOnlyWhatChanges)
{
    using S = MIDITableEdits::Selection;
    // The result lists rows to flip, not the final states: selecting all of "0101" gives 0 and 2,
    // the two that are off, and a table already in the wanted state gives an empty list.
    const struct {
        S action;
        const char* switches;
        Rows flipped;
    } cases[] = {
        {S::SelectAll, "0101", {0, 2}},
        {S::SelectAll, "1111", {}},
        {S::UnselectAll, "0101", {1, 3}},
        {S::UnselectAll, "0000", {}},
        {S::Inverse, "1111111100000000", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {S::Inverse, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.switches) + " action " + std::to_string(int(c.action)));
        EXPECT_EQ(MIDITableEdits::flips(c.action, switchesFrom(c.switches)), c.flipped);
    }
}

// Picks come in either order and are cut to the main items; a missing pick,
// one past the labels, or a range lying on extra items only is refused.
TEST(MIDITableEdits, RangePicksAndRefusals)
{
    // Here items counts the main rows and entries counts the labels on offer, extra ones included.
    // With 128 and 129, label 128 can be picked but is no main row: 100 to 128 is cut to 100..127,
    // 128 to 128 has nothing left, and 129 is past the last label.
    const struct {
        int from, to, items, entries;
        bool accepted;
        int lo, hi;
    } cases[] = {
        {60, 48, 128, 129, true, 48, 60},
        {48, 60, 128, 129, true, 48, 60},
        {100, 128, 128, 129, true, 100, 127},  // To on the extra item
        {0, 15, 16, 16, true, 0, 15},
        {7, 7, 16, 17, true, 7, 7},
        {128, 128, 128, 129, false, 0, 0},     // the extra item alone
        {-1, 10, 128, 129, false, 0, 0},
        {10, -1, 128, 129, false, 0, 0},
        {0, 129, 128, 129, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        const auto range = MIDITableEdits::range(c.from, c.to, c.items, c.entries);
        // The assertion ends the whole test at the first wrong verdict, so later rows are not
        // tried. The bounds are read only when a range came back; lo and hi of refused rows are
        // fillers.
        ASSERT_EQ(range.has_value(), c.accepted);
        if (range) {
            EXPECT_EQ(range->lo, c.lo);
            EXPECT_EQ(range->hi, c.hi);
        }
    }
}

TEST(MIDITableEdits, RangeFlipsEverySwitchThatDiffersFromInside)
{
    // On: 0, 3, 5. Range 2..4: 0 and 5 go off, 2 and 4 come on, 3 stays.
    EXPECT_EQ(MIDITableEdits::flips(MIDITableEdits::Range{2, 4}, switchesFrom("100101")), (Rows{0, 2, 4, 5}));
    // All six switches are on and inside the range, so nothing flips. Rows{} needs no parentheses,
    // but a list with commas does, since the macro would take each comma as the start of another
    // argument.
    EXPECT_EQ(MIDITableEdits::flips(MIDITableEdits::Range{0, 5}, switchesFrom("111111")), Rows{});
}

TEST(MIDITableEdits, ResetFindsTheRowsThatDoNotMapOntoThemselves)
{
    // Starts from the identity table, where each row holds its own number and no row is reported.
    Rows targets(128);
    for (int p = 0; p < 128; ++p)
        targets[size_t(p)] = p;
    EXPECT_EQ(MIDITableEdits::unmappedRows(targets), Rows{});
    targets[5] = 42;
    // Target 0 counts as a mapping like any other, so row 127 is reported along with row 5, in
    // ascending order.
    targets[127] = 0;
    EXPECT_EQ(MIDITableEdits::unmappedRows(targets), (Rows{5, 127}));
}

// Each listed type's module splits its parameters as the panel expects:
// items main rows of the panel's kind, extras switches, nothing after them;
// a remapper's rows share one list of `items` entries under one key.
TEST(MIDITableEdits, PanelTypesMatchTheirModules)
{
    // One maker for each panel type, found by type id. A type added to midiTablePanelTypes() needs
    // an entry here too, or the size check below fails.
    const std::map<std::string, std::function<std::unique_ptr<Nodlet>()>> makers = {
        {MIDIPCFilter::kTypeId, [] { return std::make_unique<MIDIPCFilter>(); }},
        {MIDIAftertouchFilter::kTypeId, [] { return std::make_unique<MIDIAftertouchFilter>(); }},
        {MIDIChannelPressureFilter::kTypeId, [] { return std::make_unique<MIDIChannelPressureFilter>(); }},
        {MIDIChannelFilter::kTypeId, [] { return std::make_unique<MIDIChannelFilter>(); }},
        {MIDINoteFilter::kTypeId, [] { return std::make_unique<MIDINoteFilter>(); }},
        {MIDICCFilter::kTypeId, [] { return std::make_unique<MIDICCFilter>(); }},
        {MIDICCRemapperMulti::kTypeId, [] { return std::make_unique<MIDICCRemapperMulti>(); }},
        {MIDINoteRemapperMulti::kTypeId, [] { return std::make_unique<MIDINoteRemapperMulti>(); }},
        {MIDIChannelRemapperMulti::kTypeId, [] { return std::make_unique<MIDIChannelRemapperMulti>(); }},
        {MIDIPCRemapperMulti::kTypeId, [] { return std::make_unique<MIDIPCRemapperMulti>(); }},
        {MIDIAftertouchRemapperMulti::kTypeId, [] { return std::make_unique<MIDIAftertouchRemapperMulti>(); }},
        {MIDIChannelPressureRemapperMulti::kTypeId,
         [] { return std::make_unique<MIDIChannelPressureRemapperMulti>(); }},
    };
    const std::vector<MIDITablePanelType> types = midiTablePanelTypes();
    ASSERT_EQ(types.size(), makers.size());
    // Converted once so that it can be compared with what getGUIKind() returns.
    const int checkbox = toGUIKind(Control::Checkbox);
    for (const MIDITablePanelType& type : types) {
        SCOPED_TRACE(type.typeId);
        auto maker = makers.find(type.typeId);
        ASSERT_NE(maker, makers.end());
        const std::unique_ptr<Nodlet> module = maker->second();
        // Ids run from 0 to items + extras - 1, so the next id must find no parameter; a module
        // with more parameters than its panel type lists fails here.
        EXPECT_EQ(module->getParameter(type.items + type.extras), nullptr);
        std::string key;
        ASSERT_NE(module->getParameter(0), nullptr);
        // The first row's key is the reference for the others. Filters read it as well but never
        // compare it.
        module->getParameter(0)->getProperty("cachedChoiceName", key);
        for (int p = 0; p < type.items + type.extras; ++p) {
            Parameter* parameter = module->getParameter(p);
            ASSERT_NE(parameter, nullptr) << p;
            // Extras are checkboxes in both kinds of panel, and in a filter the main rows are too.
            // The rows that get past this branch are a remapper's main rows, which hold choices.
            if (p >= type.items || type.kind == MIDITablePanelType::Kind::Filter) {
                EXPECT_EQ(parameter->getGUIKind(), checkbox) << p;
                continue;
            }
            // A remapper maps a set onto itself, so each row offers as many targets as there are
            // rows.
            EXPECT_EQ(parameter->getChoices().size(), size_t(type.items)) << p;
            std::string rowKey;
            parameter->getProperty("cachedChoiceName", rowKey);
            // Without this check, rows that all lack the key would compare equal as empty strings
            // and pass.
            EXPECT_FALSE(rowKey.empty()) << p;
            EXPECT_EQ(rowKey, key) << p;
        }
    }
}

} // namespace tarvik::midi_table_edits_test
