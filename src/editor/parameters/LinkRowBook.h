#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvik {

class Parameter;
class ParameterSource;

// The rows of the link window's list as data: each row's link, the two texts
// it shows and the owners its parameters had when the row was made, plus how
// often each parameter stands in a row. Row ids are handed out in creation
// order and never reused. Nothing here reads a row's parameters, so rows
// whose parameters are gone can still be found by their owners and dropped.
//
// GUI thread only.
class LinkRowBook {
public:
    struct Row {
        Parameter* source = nullptr;
        Parameter* target = nullptr;
        std::string sourceText;
        std::string targetText;
        const ParameterSource* sourceOwner = nullptr;
        const ParameterSource* targetOwner = nullptr;
    };

    // Adds a row and answers its id.
    int64_t add(Parameter* source, Parameter* target, std::string sourceText, std::string targetText);
    // Drops the row and its two counts; false when there is no such row.
    bool erase(int64_t id);
    const Row* find(int64_t id) const;
    void setTexts(int64_t id, std::string sourceText, std::string targetText);
    void clear();

    std::size_t size() const { return rows_.size(); }
    int64_t nextId() const { return nextId_; }
    // How often the parameter stands in a row (a link to itself counts twice).
    int32_t useCount(const Parameter* parameter) const;
    // The ids of the rows whose source or target had one of these owners,
    // ascending. Only the owners' own rows are read (rowsRead() counts
    // them): a patch's modules leave the window one by one.
    std::vector<int64_t> rowsOwnedBy(const std::vector<const ParameterSource*>& owners) const;
    std::size_t rowsRead() const { return rowsRead_; }
    bool hasRowsOwnedBy(const ParameterSource* owner) const { return byOwner_.count(owner) != 0; }

    // Every row as "source -> target\n" in creation order.
    std::string copyText() const;
    // Orders two rows by the text of one column (0 source, otherwise target),
    // compared as bytes: -1, 0 or 1 ascending, the signs swapped descending.
    // A missing row compares as an empty text.
    int compare(int64_t id1, int64_t id2, int column, bool ascending) const;

private:
    void count(const Parameter* parameter, int delta);
    // Files the row under each of its owners (once when both ends have the
    // same one) or takes it out again.
    void file(int64_t id, const Row& row, bool add);

    std::map<int64_t, Row> rows_;
    std::map<const Parameter*, int32_t> useCounts_;
    std::unordered_map<const ParameterSource*, std::vector<int64_t>> byOwner_;
    mutable std::size_t rowsRead_ = 0;
    int64_t nextId_ = 0;
};

} // namespace tarvik
