/*
 * Checks a module that holds a text and processes no signal. The text lives in a parameter, and
 * the tests change it through an OSC message and read it back there. They also cover what the
 * module shows in its parameter list and which OSC methods it reports.
 */
#include "modules/math/NodletComment.h"

#include "model/parameters/Parameter.h"
#include "support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace comment_test {

// A new comment has no pins and an empty text, keeps presets, works offline
// and step by step, and offers neither MIDI learn, the processing mode nor
// randomising.
TEST(CommentModule, ANewCommentIsATextWithoutPinsOrProcessing)
{
    test::ModuleBench bench(48000, 64);
    NodletComment& c = bench.load(new NodletComment);
    EXPECT_EQ(c.getTypeId(), "com.tarvik.Comment");
    // The flags are compared as a whole, so an added flag fails here as well as a missing one.
    EXPECT_EQ(c.getFlags(), Nodlet::FlagPresets | Nodlet::FlagOffline | Nodlet::FlagStepByStep);
    EXPECT_TRUE(c.getConnectors(Nodlet::Inputs).empty());
    EXPECT_TRUE(c.getConnectors(Nodlet::Outputs).empty());
    EXPECT_EQ(c.getParameter(NodletComment::Text)->getStringValue(), "");
    EXPECT_EQ(c.getParameter(NodletComment::Text)->getName(), "Comment: ");
    std::vector<Parameter*> visible;
    c.getVisibleParameters(visible);
    for (Parameter* p : visible) {
        EXPECT_NE(p->getId(), Nodlet::ParamMode);
        EXPECT_NE(p->getId(), Nodlet::ParamRandomize);
        EXPECT_NE(p->getId(), Nodlet::ParamMutate);
    }
    // With no pins there is no output to compare; these calls only show that both processing paths
    // run on such a module.
    bench.runBlocks(1);
    bench.runSamples(1);
}

// "comment_set" takes a string and nothing else; other methods reach the base.
TEST(CommentModule, CommentSetTakesAStringOnly)
{
    test::ModuleBench bench(48000, 64);
    NodletComment& c = bench.load(new NodletComment);
    OSCArgument text;
    text.type = OSCArgument::String;
    text.stringValue = "tune the filter first";
    OSCArgument number;
    // The type is left at its default, so this stands for an integer argument.
    number.intValue = 3;
    OSCArgument real;
    real.type = OSCArgument::Float;
    real.floatValue = 0.5f;
    c.oscMessage("/patch/Comment/comment_set", {text});
    EXPECT_EQ(c.getParameter(NodletComment::Text)->getStringValue(), "tune the filter first");
    // The integer, the float and the empty list must each leave the earlier text in place, not
    // clear it or convert the number.
    for (const std::vector<OSCArgument>& args : {std::vector<OSCArgument>{number}, {real}, {}}) {
        c.oscMessage("/patch/Comment/comment_set", args);
        EXPECT_EQ(c.getParameter(NodletComment::Text)->getStringValue(), "tune the filter first");
    }
    std::vector<std::string> methods;
    c.getOSCMethods(methods);
    // The module's own method is expected last in the list, after those of the base.
    EXPECT_EQ(methods.back(), "comment_set");
    std::string help;
    EXPECT_TRUE(c.getOSCMethodHelp("comment_set", help));
    EXPECT_EQ(help, "Set the comment:\n[string]");
    EXPECT_FALSE(c.getOSCMethodHelp("function_set", help));
}

} // namespace comment_test
} // namespace tarvik
