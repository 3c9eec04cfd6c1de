/*
 * Holds links as rows under numeric ids, with two indexes beside them: how often each parameter is
 * an end of a link, and which rows each owner takes part in. add, erase and clear change all three
 * together, so a lookup by parameter or owner needs no walk over the rows.
 */
#include "editor/parameters/LinkRowBook.h"

#include "model/parameters/Parameter.h"

#include <algorithm>

namespace tarvik {

int64_t LinkRowBook::add(Parameter* source, Parameter* target, std::string sourceText, std::string targetText)
{
    // clear() leaves this counter alone, so an id from before it does not come to mean a new row.
    const int64_t id = nextId_++;
    Row row;
    row.source = source;
    row.target = target;
    row.sourceText = std::move(sourceText);
    row.targetText = std::move(targetText);
    // The owners are recorded now, so erase unfiles the row under the same ones without asking the
    // parameters again.
    row.sourceOwner = source ? source->getOwner() : nullptr;
    row.targetOwner = target ? target->getOwner() : nullptr;
    file(id, rows_.emplace(id, std::move(row)).first->second, true);
    count(source, 1);
    count(target, 1);
    return id;
}

bool LinkRowBook::erase(int64_t id)
{
    auto it = rows_.find(id);
    if (it == rows_.end())
        return false;
    count(it->second.source, -1);
    count(it->second.target, -1);
    file(id, it->second, false);
    rows_.erase(it);
    return true;
}

const LinkRowBook::Row* LinkRowBook::find(int64_t id) const
{
    auto it = rows_.find(id);
    return it == rows_.end() ? nullptr : &it->second;
}

void LinkRowBook::setTexts(int64_t id, std::string sourceText, std::string targetText)
{
    auto it = rows_.find(id);
    if (it == rows_.end())
        return;
    it->second.sourceText = std::move(sourceText);
    it->second.targetText = std::move(targetText);
}

void LinkRowBook::clear()
{
    rows_.clear();
    useCounts_.clear();
    byOwner_.clear();
}

void LinkRowBook::file(int64_t id, const Row& row, bool add)
{
    // A link between two parameters of one owner is filed once, or its id would stand twice in
    // that owner's list.
    const ParameterSource* target = row.targetOwner == row.sourceOwner ? nullptr : row.targetOwner;
    for (const ParameterSource* owner : {row.sourceOwner, target}) {
        if (!owner)
            continue;
        if (add) {
            byOwner_[owner].push_back(id);
            continue;
        }
        auto it = byOwner_.find(owner);
        if (it == byOwner_.end())
            continue;
        std::erase(it->second, id);
        if (it->second.empty())
            byOwner_.erase(it);
    }
}

int32_t LinkRowBook::useCount(const Parameter* parameter) const
{
    auto it = useCounts_.find(parameter);
    return it == useCounts_.end() ? 0 : it->second;
}

void LinkRowBook::count(const Parameter* parameter, int delta)
{
    // Only the sign of delta is used. A count going from 2 to 1 stays, while one reaching 0 is
    // removed, which useCount reports as 0.
    if (delta > 0) {
        ++useCounts_[parameter];
        return;
    }
    auto it = useCounts_.find(parameter);
    if (it != useCounts_.end() && --it->second <= 0)
        useCounts_.erase(it);
}

std::vector<int64_t> LinkRowBook::rowsOwnedBy(const std::vector<const ParameterSource*>& owners) const
{
    std::vector<int64_t> out;
    for (const ParameterSource* owner : owners) {
        auto it = owner ? byOwner_.find(owner) : byOwner_.end();
        if (it == byOwner_.end())
            continue;
        rowsRead_ += it->second.size();
        out.insert(out.end(), it->second.begin(), it->second.end());
    }
    // A link between two of the given owners is in both lists: 1, 3 and 3, 4 join to 1, 3, 3, 4
    // and end as 1, 3, 4.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string LinkRowBook::copyText() const
{
    std::string text;
    for (const auto& [id, row] : rows_)
        text += row.sourceText + " -> " + row.targetText + "\n";
    return text;
}

int LinkRowBook::compare(int64_t id1, int64_t id2, int column, bool ascending) const
{
    auto textOf = [&](int64_t id) -> std::string {
        // An id without a row counts as empty text, so it sorts ahead of any non-empty text in
        // ascending order.
        const Row* row = find(id);
        return row ? (column == 0 ? row->sourceText : row->targetText) : std::string();
    };
    // char_traits<char> compares as unsigned bytes, a proper prefix first.
    const int order = textOf(id1).compare(textOf(id2));
    const int sign = order < 0 ? -1 : (order > 0 ? 1 : 0);
    return ascending ? sign : -sign;
}

} // namespace tarvik
