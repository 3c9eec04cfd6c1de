#pragma once
#include "widgets/parameters/ExportEntry.h"

#include <string>
#include <vector>

namespace tarvik {

class NodletGroup;
class Parameter;
class WindowHandle;

// The rules of the exported-parameters dialog that do not need a window:
// the id and name of a newly exported parameter, and the commit that makes
// a group's exported parameters exactly a list of entries. GUI thread.
class ExportedParametersCommit {
public:
    // 0 for the first entry, else one more than the largest id (a largest
    // id below 0 counts as 0).
    static int32_t nextId(const std::vector<ExportEntry*>& entries);
    // The module's name when sourceNames is on or when the module has
    // exactly one parameter with an id of 0 or more; the parameter's own
    // name otherwise.
    static std::string exportName(const Parameter& parameter, bool sourceNames);
    // The group's exported parameters as entries, in ascending id order.
    static std::vector<ExportEntry*> currentEntries(NodletGroup& group);

    // Applies every difference between the group's exports and the entries
    // in one pass: names and kinds, the number of columns (1..32), exports
    // taken out, renumbered (with their links made again on the new ids) and
    // added; rebuilds the group's window as the changes need (reopened with
    // parent) and posts instance event 1 when anything changed. Answers
    // whether it did.
    static bool commit(NodletGroup& group, const std::vector<ExportEntry*>& entries, int columns,
                       bool refreshWindow, WindowHandle* parent);
};

} // namespace tarvik
