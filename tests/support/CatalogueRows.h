#pragma once
// The rows a module family adds to the built-in catalogue: every listed type
// id is creatable and makes its own class.
#include "model/module/Nodlet.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace tarvik::test {

// Creates the module of every creatable row whose id `wanted` accepts,
// checks that it carries the row's id and hands it with its row to `check`;
// returns how many rows made a module.
template <typename Wanted, typename Check>
size_t forEachCreatableRow(Wanted wanted, Check check)
{
    LogCapture quiet;
    size_t creatable = 0;
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows()) {
        if (!wanted(row) || !BasicNodletsCatalogue::creatorOf(row))
            continue;
        SCOPED_TRACE(row.typeId);
        std::unique_ptr<Nodlet> module(BasicNodletsCatalogue::create(row));
        EXPECT_NE(module, nullptr);
        if (!module)
            continue;
        EXPECT_EQ(module->getTypeId(), row.typeId);
        check(row, *module);
        ++creatable;
    }
    return creatable;
}

// A family's table of rows: type id -> display name and palette path.
struct NamedRow {
    const char* name;
    const char* palette;
};

// Every row of the table is creatable, under its display name and palette
// path.
inline void expectCreatableRows(const std::map<std::string, NamedRow>& types)
{
    const size_t creatable = forEachCreatableRow(
        [&](const BasicNodletsCatalogue::Row& row) { return types.count(row.typeId) != 0; },
        [&](const BasicNodletsCatalogue::Row& row, Nodlet& module) {
            const NamedRow& expected = types.at(row.typeId);
            EXPECT_EQ(module.getInstanceName(), expected.name);
            EXPECT_EQ(row.palettePath(), expected.palette);
        });
    EXPECT_EQ(creatable, types.size());
}

} // namespace tarvik::test
