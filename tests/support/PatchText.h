#pragma once
#include "document/xml/XMLSerializer.h"
#include "model/groups/NodletGroup.h"
#include "model/registry/NodletFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tarvik::test {

// The patch text a save of root writes (every module stores its state
// first, as the document's save does).
inline std::string savedPatchText(NodletGroup& root, NodletContext* context)
{
    root.prepareSave();
    XMLSerializer writer;
    std::ostringstream out;
    EXPECT_TRUE(writer.save(&root, out, context, false));
    return out.str();
}

// The cable lines of a patch text, in order.
inline std::string cableLines(const std::string& patch)
{
    std::istringstream lines(patch);
    std::string out;
    for (std::string line; std::getline(lines, line);)
        if (line.find("<Link ") != std::string::npos)
            out += line + "\n";
    return out;
}

// A test's own module types, so that the patch reader can make them again.
class TestTypes : public NodletFactory {
public:
    struct Type {
        std::string id;
        std::string name;
        std::string path;
        std::function<Nodlet*()> make;
    };
    explicit TestTypes(std::vector<Type> types) : types_(std::move(types)) {}
    void list(std::vector<FactoryEntry>& out) override
    {
        for (const Type& t : types_)
            out.emplace_back(t.id, t.name, t.path);
    }
    Nodlet* create(NodletContext* context, const std::string& typeId) override
    {
        for (const Type& t : types_)
            if (t.id == typeId) {
                Nodlet* made = t.make();
                if (made)
                    made->setContext(context);
                return made;
            }
        return nullptr;
    }
    void clear() override {}

private:
    std::vector<Type> types_;
};

} // namespace tarvik::test
