// Parameter members that keep the list of choices of a choice parameter.
#include "model/parameters/Parameter.h"

#include <algorithm>

namespace tarvik {

std::vector<std::string> Parameter::getChoices() const
{
    return *choicesSnapshot();
}

void Parameter::addChoices(const std::vector<std::string>& choices)
{
    // Choice edits work on a copy and publish it whole through storeChoices, because other threads
    // may still be reading the old snapshot, which must not change under them.
    std::vector<std::string> list = *choicesSnapshot();
    list.insert(list.end(), choices.begin(), choices.end());
    const std::size_t count = list.size();
    storeChoices(std::move(list));
    if (choices.empty()) {
        isChoice_.store(false, std::memory_order_relaxed);
        setMax(0.0);
    } else {
        isChoice_.store(true, std::memory_order_relaxed);
        setMax(minimum_ + static_cast<double>(count) - 1.0);
    }
}

bool Parameter::addChoice(const std::string& choice)
{
    std::vector<std::string> list = *choicesSnapshot();
    list.push_back(choice);
    // The size is taken before the list is moved away, as a moved-from vector no longer tells it.
    // With a third entry the count is 3 and the maximum becomes 2, the zero-based index of the
    // last choice.
    const std::size_t count = list.size();
    storeChoices(std::move(list));
    setMax(static_cast<double>(count) - 1.0);
    isChoice_.store(true, std::memory_order_relaxed);
    return true;
}

bool Parameter::insertChoice(const std::string& before, const std::string& choice)
{
    std::vector<std::string> list = *choicesSnapshot();
    auto at = list.end();
    // An empty `before` leaves the position at the end, so the choice is appended. A text that is
    // not found returns before anything is published, and both list and maximum stay as they were.
    if (!before.empty()) {
        at = std::find(list.begin(), list.end(), before);
        if (at == list.end())
            return false;
    }
    list.insert(at, choice);
    const std::size_t count = list.size();
    storeChoices(std::move(list));
    setMax(static_cast<double>(count) - 1.0);
    return true;
}

bool Parameter::removeChoice(const std::string& choice)
{
    std::vector<std::string> list = *choicesSnapshot();
    auto it = std::find(list.begin(), list.end(), choice);
    if (it == list.end())
        return false;
    // Only the first of several equal texts goes. The index stays valid for the second snapshot
    // taken by removeChoiceAt because choice edits belong to the GUI thread.
    return removeChoiceAt(static_cast<unsigned>(it - list.begin()));
}

bool Parameter::removeChoiceAt(unsigned index)
{
    std::vector<std::string> list = *choicesSnapshot();
    if (index >= list.size())
        return false;
    list.erase(list.begin() + index);
    const std::size_t count = list.size();
    storeChoices(std::move(list));
    if (count == 0) {
        isChoice_.store(false, std::memory_order_relaxed);
        setMax(0.0);
    } else {
        setMax(static_cast<double>(count) - 1.0);
    }
    return true;
}

void Parameter::setChoiceAt(const std::string& choice, unsigned index)
{
    std::vector<std::string> list = *choicesSnapshot();
    // An index past the end is ignored. Replacing a text keeps the count, so the maximum needs no
    // update.
    if (index >= list.size())
        return;
    list[index] = choice;
    storeChoices(std::move(list));
}

void Parameter::clearChoices()
{
    storeChoices({});
    isChoice_.store(false, std::memory_order_relaxed);
    setMax(0.0);
}

} // namespace tarvik
