/*
 * Checks a find-next search over a tree that is reached only through an abstract interface. A
 * small in-memory tree implements that interface, and a helper feeds each hit back in as the
 * selection, as repeated searching would. The search runs depth first from the selected item and
 * falls back to the root when nothing further matches, so the root can be returned without being a
 * match itself.
 */
#include "widgets/buttons/TreeSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tarvik;

namespace {

struct Node {
    explicit Node(std::string t = {})
        : text(std::move(t))
    {
    }
    std::string text;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    Node* add(const std::string& childText)
    {
        // Children are held by pointer, so the Node* returned here stays valid when the vector
        // grows.
        children.push_back(std::make_unique<Node>(childText));
        children.back()->parent = this;
        return children.back().get();
    }
};

class NodeTree : public TreeSearch::Tree {
public:
    Node* rootNode = nullptr;
    // Null until rootNode is set, which makes a default NodeTree the empty tree.
    TreeSearch::Item root() const override { return rootNode; }
    TreeSearch::Item parent(TreeSearch::Item item) const override { return node(item)->parent; }
    TreeSearch::Item firstChild(TreeSearch::Item item) const override
    {
        return node(item)->children.empty() ? nullptr : node(item)->children.front().get();
    }
    TreeSearch::Item nextSibling(TreeSearch::Item item) const override
    {
        Node* p = node(item)->parent;
        if (!p)
            return nullptr;
        // Stops one short of the end, so i + 1 is always a valid index; the last child falls
        // through to null.
        for (size_t i = 0; i + 1 < p->children.size(); ++i)
            if (p->children[i].get() == item)
                return p->children[i + 1].get();
        return nullptr;
    }
    std::string text(TreeSearch::Item item) const override { return node(item)->text; }

private:
    // Valid only for items this tree handed out, since the cast is unchecked.
    static Node* node(TreeSearch::Item item) { return static_cast<Node*>(item); }
};

std::string walk(const NodeTree& tree, const std::string& search, int steps)
{
    std::string out;
    TreeSearch::Item selected = nullptr;
    for (int i = 0; i < steps; ++i) {
        // Needs a tree with a root: without one findNext() gives null, which text() would
        // dereference.
        selected = TreeSearch::findNext(tree, selected, search);
        out += (out.empty() ? "" : ",") + tree.text(selected);
    }
    return out;
}

TEST(TreeSearch, DepthFirstCaseInsensitiveAndStartsOverAtTheRoot)
{
    Node a("A");
    Node* osc = a.add("Osc");
    osc->add("Sine osc");
    a.add("Filter");
    NodeTree tree;
    tree.rootNode = &a;

    // After "Sine osc" only "Filter" remains and it does not match, so the third step lands on the
    // root "A"; the fourth searches again from there.
    EXPECT_EQ(walk(tree, "osc", 4), "Osc,Sine osc,A,Osc");
    EXPECT_EQ(walk(tree, "OSC", 4), "Osc,Sine osc,A,Osc");
    // With the root selected, the root itself is tried first. An empty search matches every text,
    // so it stays there.
    EXPECT_EQ(walk(tree, "", 5), "A,A,A,A,A");
    EXPECT_EQ(walk(tree, "nothing", 2), "A,A");

    // From a selected leaf deep in the tree the search goes on upward.
    EXPECT_EQ(tree.text(TreeSearch::findNext(tree, osc->children[0].get(), "")), "Filter");
    EXPECT_EQ(TreeSearch::findNext(NodeTree{}, nullptr, "x"), nullptr);
}

TEST(TreeSearch, DeeperTreesAreSearchedInOrder)
{
    Node root("Modules");
    Node* audio = root.add("Audio");
    Node* filters = audio->add("Filters");
    filters->add("Biquad filter");
    filters->add("Comb filter");
    audio->add("Delay");
    root.add("MIDI")->add("MIDI filter");
    NodeTree tree;
    tree.rootNode = &root;
    // The last match is the tree's last item: nothing lies after it, so the
    // search starts over at the root and finds the first match again.
    EXPECT_EQ(walk(tree, "filter", 5), "Filters,Biquad filter,Comb filter,MIDI filter,Filters");
    // "Delay" is not the tree's last item: "MIDI" and "MIDI filter" follow and fail, so the root
    // comes up before "Delay" is found again.
    EXPECT_EQ(walk(tree, "delay", 3), "Delay,Modules,Delay");
    // A new search from an item that is no match of it finds a match before
    // that item too (added there after the item was selected).
    Node* comb = filters->children[1].get();
    EXPECT_EQ(tree.text(TreeSearch::findNext(tree, comb, "biquad")), "Biquad filter");
    EXPECT_EQ(tree.text(TreeSearch::findNext(tree, comb, "audio")), "Audio");
    EXPECT_EQ(tree.text(TreeSearch::findNext(tree, comb, "nothing")), "Modules");
}

TEST(TreeSearch, UpperCaseMappingIsUnicode)
{
    // Both texts are mapped before comparing. A mapping of ASCII letters alone would leave "ö" and
    // "Ö" different and miss this match.
    EXPECT_TRUE(TreeSearch::matches("Größe", "GRÖ"));
    EXPECT_TRUE(TreeSearch::matches("Éclat", "écl"));
    EXPECT_FALSE(TreeSearch::matches("Osc", "filter"));
    EXPECT_TRUE(TreeSearch::matches("anything", ""));
}

} // namespace
