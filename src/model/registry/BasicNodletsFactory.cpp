#include "model/registry/BasicNodletsFactory.h"

#include "model/module/Nodlet.h"
#include "util/Log.h"

namespace tarvik {

namespace {

// One per registered row, also when rows share class and arguments.
class CatalogueRowGenerator : public Generator {
public:
    CatalogueRowGenerator(const BasicNodletsCatalogue::Row& row, BasicNodletsFactory::CreatorLookup lookup)
        : row_(row), lookup_(lookup)
    {
    }
    // The creator is looked up on each call, so a family registered after
    // the listing is still used.
    Nodlet* create() const override { return BasicNodletsCatalogue::create(row_, lookup_(row_)); }

private:
    const BasicNodletsCatalogue::Row& row_;
    BasicNodletsFactory::CreatorLookup lookup_;
};

} // namespace

BasicNodletsFactory::BasicNodletsFactory(std::span<const BasicNodletsCatalogue::Row> rows, CreatorLookup lookup)
    : rows_(rows), lookup_(lookup)
{
}

BasicNodletsFactory::~BasicNodletsFactory()
{
    clear();
}

void BasicNodletsFactory::registerAll()
{
    entries_.reserve(rows_.size());
    for (const BasicNodletsCatalogue::Row& row : rows_) {
        entries_.emplace_back(row.typeId, row.paletteName, row.palettePath());
        generators_[row.typeId] = std::make_unique<CatalogueRowGenerator>(row, lookup_);
    }
}

void BasicNodletsFactory::list(std::vector<FactoryEntry>& out)
{
    if (entries_.empty())
        registerAll();
    out.reserve(entries_.size());
    Log::info("NodletFactory size: %zu", entries_.size());
    if (&out != &entries_)
        out = entries_;
}

Nodlet* BasicNodletsFactory::create(NodletContext* context, const std::string& typeId)
{
    // The number is taken before the lookup: failed attempts use one up too.
    const std::int32_t number = counters_.take(typeId);

    auto it = generators_.find(typeId);
    if (it == generators_.end()) {
        Log::error("new instance of *%s* unknown type!", typeId.c_str());
        return nullptr;
    }
    Nodlet* nodlet = it->second->create();
    if (nodlet == nullptr)
        return nullptr;

    // The context first: the rename travels through it.
    nodlet->setContext(context);
    // Modules give their default name as display name; a module that set a
    // current name of its own is named from that.
    const std::string& current = nodlet->getName().empty() ? nodlet->getInstanceName() : nodlet->getName();
    nodlet->requestRename(InstanceNameCounter::instanceName(current, number));
    return nodlet;
}

void BasicNodletsFactory::clear()
{
    counters_.clear();
    generators_.clear();
    entries_.clear();
}

} // namespace tarvik
