#pragma once
#include "model/registry/BasicNodletsCatalogue.h"
#include "model/registry/FactoryEntry.h"
#include "model/registry/Generator.h"
#include "model/names/InstanceNameCounter.h"
#include "model/registry/NodletFactory.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tarvik {

// The factory of every built-in module type: it offers one entry per row of
// the built-in catalogue (registered on the first listing) and creates
// modules of those ids, naming each from its default name and a per-id count
// ("Gate_0", "Gate_1"). The registry builds it first and owns it.
//
// No lock of its own: listing, creation and clearing happen on the GUI thread.
class BasicNodletsFactory : public NodletFactory {
public:
    // Where the factory finds the creator of a row.
    using CreatorLookup = BasicNodletsCatalogue::Creator (*)(const BasicNodletsCatalogue::Row& row);

    // Tests hand in a table (and creators) of their own; the application
    // uses the catalogue and the creators its module families registered.
    explicit BasicNodletsFactory(std::span<const BasicNodletsCatalogue::Row> rows = BasicNodletsCatalogue::rows(),
                                 CreatorLookup lookup = &BasicNodletsCatalogue::creatorOf);
    ~BasicNodletsFactory() override;
    BasicNodletsFactory(const BasicNodletsFactory&) = delete;
    BasicNodletsFactory& operator=(const BasicNodletsFactory&) = delete;

    // Registers the table when nothing is registered, logs
    // "NodletFactory size: <n>" and replaces out's contents with the entries
    // in registration order.
    void list(std::vector<FactoryEntry>& out) override;

    // A new module of typeId with the context set and its instance name
    // requested, or null (unknown id: an error line). Every call uses up one
    // number of typeId, also one that makes no module. Constructor exceptions
    // pass through.
    Nodlet* create(NodletContext* context, const std::string& typeId) override;

    // Forgets counters, creators and entries; nothing can be created until
    // the next listing registers the table again.
    void clear() override;

private:
    void registerAll();

    std::span<const BasicNodletsCatalogue::Row> rows_;
    CreatorLookup lookup_;
    InstanceNameCounter counters_;
    std::map<std::string, std::unique_ptr<Generator>> generators_;
    std::vector<FactoryEntry> entries_;
};

} // namespace tarvik
