/*
 * Builds small patches in memory, saves them through XMLSerializer and compares the text, the
 * files left on disk, the log and the recorded messages with what is expected. A DocumentContext
 * supplies the context and DSP settings with which addAs() prepares a module before it joins a
 * group, and saved() turns the finished tree into a string. FakeOSC, LogCapture and
 * MessageRecorder stand in for or observe shared services, so they are created before the save
 * that they concern. Tests on real files work in a ScratchFolder, and the one that limits the file
 * size runs in a child process because that limit holds for a whole process.
 */
#include "document/DocumentTestSupport.h"
#include "document/OSCRouting.h"
#include "document/xml/XMLInput.h"
#include "document/xml/XMLSerializer.h"
#include "engine/DSPAdapter.h"
#include "model/registry/UnknownNodlet.h"
#include "platform/folders/Folders.h"
#include "support/ScratchFolder.h"
#include "support/LogCapture.h"
#include "model/parameters/ParameterPool.h"
#include "model/parameters/VirtualParameter.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/resource.h>
#include <tinyxml2.h>

namespace tarvik::test {
namespace {

// One sample input, one MIDI output, one real parameter of value 2; no
// window, no presets.
class Wide : public Nodlet {
public:
    Wide()
    {
        // The type declared here is what the saved file shows as the type attribute, while the
        // instance name set next becomes displayName unless a test renames the module.
        declare("com.tarvik.test.Wide", getInstanceName());
        setInstanceName("Wide");
        setChannels(SignalSample, 1, 0);
        setChannels(SignalMIDI, 0, 1);
        // Id 0, range 0 to 100 and mutation factor 0.1 come back in the expected element as
        // id="0", userMin="0", userMax="100" and mutationFactor="0.1", with the value written as
        // 2.0.
        addParameter(new Parameter(this, 0, "Level", 2.0, 0.0, 100.0, 0.1, 1, true, "", 2, 0));
        // Without a window the module is saved with no Gui element, in contrast to PresetModule,
        // whose expected text has one.
        changeCapabilities().window(GUINone);
        changeCapabilities().removeFlags(FlagPresets);
    }
    void process() override {}
};

// Creates a T, gives it its UID and initialises it before adding it to the group, so that the
// group receives a module that can already be found by that UID. The tests use the returned
// pointer to change the module further and never delete it themselves.
template <class T>
T* addAs(DocumentContext& c, NodletGroup& group, const std::string& uid)
{
    T* module = new T();
    module->setUID(uid);
    module->init(&c.context, &c.dsp);
    group.addNodlet(module);
    return module;
}

// Saves into a string and checks that the save answered true. EXPECT_TRUE is needed here because
// the ASSERT macros return without a value, which does not compile in a function that returns a
// string.
std::string saved(XMLSerializer& s, NodletGroup* root, NodletContext* context = nullptr)
{
    std::ostringstream out;
    EXPECT_TRUE(s.save(root, out, context, true));
    return out.str();
}

#ifdef NODLET_DISCRETE
// Starts with a space because it is pasted directly behind the last attribute of a ChannelConfig
// element. In builds without NODLET_DISCRETE it adds nothing, so the same expected text serves
// both.
#define DISC " numDiscIn=\"0\" numDiscOut=\"0\""
#else
#define DISC ""
#endif
// The four parameters with negative ids that the expected text holds for a module, in ascending
// order and ahead of the module's own ids from 0. The argument must be a string literal, since the
// pieces are joined by the compiler's concatenation of adjacent literals.
#define BUILTIN(tabs)                                                                                       \
    tabs "<Parameter id=\"-9\" userMin=\"0\" userMax=\"0\" lockedForRandom=\"false\" "                     \
         "mutationFactor=\"0.1\">1.0</Parameter>\n" tabs                                                   \
         "<Parameter id=\"-7\" userMin=\"0\" userMax=\"1\" lockedForRandom=\"false\" "                     \
         "mutationFactor=\"0.1\">1</Parameter>\n" tabs                                                     \
         "<Parameter id=\"-5\" userMin=\"0\" userMax=\"0\" lockedForRandom=\"false\" "                     \
         "mutationFactor=\"0.1\">0.0</Parameter>\n" tabs                                                   \
         "<Parameter id=\"-2\" userMin=\"0\" userMax=\"2\" lockedForRandom=\"false\" "                     \
         "mutationFactor=\"0.1\">0.0</Parameter>\n"
// Groups have one more parameter, -11, which comes before -9 because the ids ascend.
#define GROUP_BUILTIN(tabs)                                                                                 \
    tabs "<Parameter id=\"-11\" userMin=\"0\" userMax=\"1\" lockedForRandom=\"false\" "                    \
         "mutationFactor=\"0.1\">0</Parameter>\n" BUILTIN(tabs)

// Compares a whole document byte for byte, so a change in element order, indentation, number
// format or escaping fails here. Children are added as UID_2, UID_10, UID_3 but expected as
// UID_10, UID_2, UID_3: the order is that of the UIDs as text, where the character 1 sorts before
// 2, and not the order of adding or of the numbers.
TEST(XMLSerializerSaveTest, SmallPatchIsWrittenExactlyAsTheFormatLaysItOut)
{
    DocumentContext c;
    auto root = c.makeRoot();
    root->setUID("UID_1");
    root->setInstanceName("Patch");
    auto* a = addAs<PresetModule>(c, *root, "UID_2");
    // A very small coordinate shows that geometry may use exponent notation: 0.0000012 is expected
    // as 1.2e-06, while 20 stays 20.
    a->addGeometry({0.0000012f, 20, 100, 50});
    auto* b = addAs<Wide>(c, *root, "UID_10");
    // The ampersand and angle brackets must reach the file as entities, giving "Wide &amp;amp;
    // &amp;lt;one&amp;gt;" in displayName.
    b->setInstanceName("Wide & <one>");
    b->setProperty("Colour", "blue");
    // A property with an empty value leaves no CustomData element, so the expected text has Colour
    // alone.
    b->setProperty("Nothing", "");
    auto* inner = new NodletGroup(root.get());
    inner->setUID("UID_3");
    inner->init(&c.context, &c.dsp);
    // One sample input and one MIDI output. A group lists these as Channel elements with names,
    // where a module has a ChannelConfig element with counts.
    inner->setChannels(1, 0, 0, 1, 0, 0, 0, 0, 0, 0);
    // Only the input is named by hand; the MIDI output keeps its default, which the expected text
    // shows as "MIDI Output Port 1".
    inner->getConnectors(0)[0].name = "In";
    root->addNodlet(inner);
    // The zoom is written with an exponent once it needs more than six digits: 1000000 becomes
    // 1e+06.
    inner->zoom = 1000000;
    ASSERT_TRUE(root->linkNodlets(Link{"UID_2", 0, "UID_10", 0}, true));
    // Three control kinds are covered: 11 is written as GUI="led", 7 has no text and is logged,
    // and 1 yields no GUI attribute either. The last two share one source parameter, and both must
    // still be written.
    root->addExportedParameter(new VirtualParameter(root.get(), 100, a->getParameter(0), "Gain A", 11));
    root->addExportedParameter(new VirtualParameter(root.get(), 101, b->getParameter(0), "Level B", 7));
    root->addExportedParameter(new VirtualParameter(root.get(), 102, b->getParameter(0), "Same", 1));
    // This link is held by the shared ParameterPool and not by the group, and it appears as a
    // ParameterLink after the closing NodletGroup tag, whereas the channel link made above appears
    // inside the group.
    ASSERT_TRUE(ParameterPool::instance()->link(a->getParameter(0), b->getParameter(0), nullptr, true));

    XMLSerializer s;
    LogCapture log;
    const std::string text = saved(s, root.get());
    EXPECT_TRUE(log.contains("UNSUPPORTED GUI TYPE"));
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<BoardLayout xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation='Nodlet.xsd' scaleFactor=\"-1\">\n"
        "\t<MediaPool>\n"
        "\t</MediaPool>\n"
        "\t<NodletGroup id=\"UID_1\" displayName=\"Patch\" zoom=\"1\" processingMode=\"process\" version=\"1.0\">\n"
        "\t\t<Geometry x=\"-1\" y=\"-1\" w=\"0\" h=\"0\"/>\n"
        GROUP_BUILTIN("\t\t")
        "\t\t<Nodlet id=\"UID_10\" type=\"com.tarvik.test.Wide\" displayName=\"Wide &amp; &lt;one&gt;\" "
        "processingMode=\"process\">\n"
        "\t\t\t<ChannelConfig numSampleIn=\"1\" numSampleOut=\"0\" numMidiIn=\"0\" numMidiOut=\"1\" "
        "numFreqIn=\"0\" numFreqOut=\"0\" numMagIn=\"0\" numMagOut=\"0\"" DISC "/>\n" BUILTIN("\t\t\t")
        "\t\t\t<Parameter id=\"0\" userMin=\"0\" userMax=\"100\" lockedForRandom=\"false\" "
        "mutationFactor=\"0.1\">2.0</Parameter>\n"
        "\t\t\t<CustomData name=\"Colour\">blue</CustomData>\n"
        "\t\t</Nodlet>\n"
        "\t\t<Nodlet id=\"UID_2\" type=\"com.tarvik.test.Preset\" displayName=\"Preset Module\" "
        "processingMode=\"process\">\n"
        "\t\t\t<Geometry x=\"1.2e-06\" y=\"20\" w=\"100\" h=\"50\"/>\n"
        "\t\t\t<ChannelConfig numSampleIn=\"1\" numSampleOut=\"1\" numMidiIn=\"0\" numMidiOut=\"0\" "
        "numFreqIn=\"0\" numFreqOut=\"0\" numMagIn=\"0\" numMagOut=\"0\"" DISC "/>\n"
        "\t\t\t<Gui state=\"normal\" hidden=\"true\" generic=\"true\">\n"
        "\t\t\t\t<Geometry x=\"-1\" y=\"-1\" w=\"0\" h=\"0\"/>\n"
        "\t\t\t</Gui>\n" BUILTIN("\t\t\t")
        "\t\t\t<Parameter id=\"0\" userMin=\"0\" userMax=\"1\" lockedForRandom=\"false\" "
        "mutationFactor=\"0.1\">0.500000</Parameter>\n"
        "\t\t\t<Parameter id=\"1\" userMin=\"0\" userMax=\"0\" lockedForRandom=\"true\" "
        "mutationFactor=\"0\">text</Parameter>\n"
        "\t\t\t<Parameter id=\"2\" userMin=\"0\" userMax=\"1\" lockedForRandom=\"false\" "
        "mutationFactor=\"0.1\">1</Parameter>\n"
        "\t\t</Nodlet>\n"
        "\t\t<NodletGroup id=\"UID_3\" displayName=\"\" zoom=\"1e+06\" processingMode=\"process\" "
        "version=\"1.0\">\n"
        "\t\t\t<Geometry x=\"-1\" y=\"-1\" w=\"0\" h=\"0\"/>\n"
        "\t\t\t<Channel index=\"0\" name=\"In\" direction=\"input\" type=\"samples\"/>\n"
        "\t\t\t<Channel index=\"0\" name=\"MIDI Output Port 1\" direction=\"output\" type=\"midi\"/>\n" GROUP_BUILTIN("\t\t\t")
        "\t\t</NodletGroup>\n"
        "\t\t<Link producerId=\"UID_2\" producerChannel=\"0\" listenerId=\"UID_10\" listenerChannel=\"0\"/>\n"
        "\t\t<VirtualParameter id=\"100\" source=\"UID_2\" param=\"0\" displayName=\"Gain A\" GUI=\"led\"/>\n"
        "\t\t<VirtualParameter id=\"101\" source=\"UID_10\" param=\"0\" displayName=\"Level B\"/>\n"
        "\t\t<VirtualParameter id=\"102\" source=\"UID_10\" param=\"0\" displayName=\"Same\"/>\n"
        "\t</NodletGroup>\n"
        "\t<Automation id=\"Automation\"/>\n"
        "\t<ParameterLink producerId=\"UID_2\" producerParamId=\"0\" listenerId=\"UID_10\" listenerParamId=\"0\"/>\n"
        "</BoardLayout>\n";
    EXPECT_EQ(text, expected);
}

} // namespace
} // namespace tarvik::test

namespace tarvik::test {
namespace {

// Stand-ins for the OSC sender and the MIDI devices.
class FakeOSC : public OSCRouting {
public:
    // Installs itself as the routing the serializer asks, and the destructor takes it out again.
    // An instance must therefore live until the saves that should see it are done, and two must
    // not overlap, because the end of either one clears the installed pointer.
    FakeOSC() { install(this); }
    ~FakeOSC() override { install(nullptr); }
    void getServers(std::vector<int32_t>& out) override { out = {1, 2}; }
    bool getServer(int32_t id, std::string& name, std::string& address, uint32_t& port) override
    {
        name = "Desk " + std::to_string(id);
        address = "127.0.0.1";
        // The port depends on the id, so server 1 must appear in the file with 9001.
        port = 9000 + id;
        return true;
    }
    void getRoutedModules(std::vector<std::string>& out, int32_t id) override
    {
        // Server 1 routes two modules that the test patch contains. Server 2 routes UID_77, which
        // the patch does not contain, so that the test can check that such a server is left out.
        out = id == 1 ? std::vector<std::string>{"UID_5", "UID_6"} : std::vector<std::string>{"UID_77"};
    }
    // Saving only reads the routing, so the two members that would change it do nothing.
    bool addServer(const std::string&, const std::string&, uint32_t, int32_t&) override { return false; }
    void addRoute(const std::string&, int32_t) override {}
};

// Covers what is written outside the module tree: sync links, MIDI feedback, OSC servers and the
// attributes of the root element. Most checks search for a fragment and not the whole text, so the
// tabs and line ends inside a fragment are part of what is checked.
TEST(XMLSerializerSaveTest, PatchWideRecordsAdaptersAndWindowState)
{
    DocumentContext c;
    auto root = c.makeRoot();
    root->setUID("UID_4");
    auto* source = addAs<PresetModule>(c, *root, "UID_5");
    auto* follower = addAs<PresetModule>(c, *root, "UID_6");
    // A module whose type is not known must keep that type when saved; the type also serves as its
    // display name here.
    auto* placeholder = new UnknownNodlet("com.tarvik.Gone");
    placeholder->setUID("UID_7");
    placeholder->init(&c.context, &c.dsp);
    // The list repeats both known UIDs and names UID_99, which no module in the patch has. The
    // save must give an element from UID_5 to UID_6 and drop UID_99 altogether.
    placeholder->getExtraData()["MIDIFeedback"] = "UID_5,UID_6,UID_5,UID_99,UID_6";
    root->addNodlet(placeholder);
    // A source module: a group leading its own child.
    auto* inner = new NodletGroup(root.get());
    inner->setUID("UID_8");
    inner->init(&c.context, &c.dsp);
    root->addNodlet(inner);
    auto* innerChild = addAs<PresetModule>(c, *inner, "UID_9");
    // The relation is stored on both sides, so both calls are needed to make it complete: the
    // child knows its source, and the source lists the child as a listener. The qualified name
    // selects the addListener of the SyncSource base.
    innerChild->setSyncSource(inner);
    inner->SyncSource::addListener(innerChild);
    (void)source;
    (void)follower;
    FakeOSC osc;
    // This flag reaches the file only through the context handed to the save, as the second save
    // at the end of the test shows.
    c.context.offline = true;

    XMLSerializer s;
    // With these two settings the root element carries scaleFactor="2"; a serializer left at its
    // defaults writes -1.
    s.mainLayout = true;
    s.canvasScale = 2;
    const std::string text = saved(s, root.get(), &c.context);
    EXPECT_NE(text.find("xsi:noNamespaceSchemaLocation='Nodlet.xsd' offline=\"true\" scaleFactor=\"2\">\n"),
              std::string::npos);
    EXPECT_NE(text.find("\t\t<Nodlet id=\"UID_7\" type=\"com.tarvik.Gone\" displayName=\"com.tarvik.Gone\""),
              std::string::npos);
    EXPECT_NE(text.find("\t<SyncLink source=\"UID_8\" destination=\"UID_9\"/>\n"), std::string::npos);
    EXPECT_NE(text.find("\t<MIDIFeedback source=\"UID_5\" destination=\"UID_6\"/>\n"), std::string::npos);
    EXPECT_EQ(text.find("UID_99"), std::string::npos);
    EXPECT_NE(text.find("\t<OSCServer name=\"Desk 1\" ipAddress=\"127.0.0.1\" portNumber=\"9001\">\n"
                        "\t\t<OSCExport nodletID=\"UID_5\"/>\n"
                        "\t\t<OSCExport nodletID=\"UID_6\"/>\n"
                        "\t</OSCServer>\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Desk 2"), std::string::npos);

    // The context is still offline at this point, but it is not passed on, so the word must not
    // appear in the text.
    XMLSerializer plain;
    const std::string withoutContext = saved(plain, root.get());
    EXPECT_NE(withoutContext.find("scaleFactor=\"-1\">"), std::string::npos);
    EXPECT_EQ(withoutContext.find("offline"), std::string::npos);
}

TEST(XMLSerializerSaveTest, DSPAdapterElementCarriesItsSettings)
{
    DocumentContext c;
    auto root = c.makeRoot();
    // The inner group has no parent group: it is handed to the adapter, and the file shows it
    // nested inside the DSPAdapter element.
    auto* group = new NodletGroup(nullptr);
    group->setUID("UID_21");
    group->init(&c.context, &c.dsp);
    std::string message;
    // Works out the settings for the adapter's inside from the outer ones and the factor 2. On
    // failure the result is empty and message holds the reason, which the assertion prints. The
    // adapter gets a plain pointer, so the local variable remains the owner.
    auto inner = DSPAdapter::makeInnerSettings(c.dsp, true, 2.0, message);
    ASSERT_TRUE(inner) << message;
    auto* adapter = new DSPAdapter(&c.context, group, inner.get(), true, 2.0);
    adapter->setUID("UID_20");
    adapter->init(&c.context, &c.dsp);
    root->addNodlet(adapter);

    XMLSerializer s;
    const std::string text = saved(s, root.get());
    // The sample rate written is the inner one, 88200, next to its multiplier 2. The group follows
    // one tab deeper than the adapter, which proves that it is written as a child and not beside
    // it.
    EXPECT_NE(text.find("\t\t<DSPAdapter id=\"UID_20\" processingMode=\"process\" displayName=\"\" "
                        "bufferSize=\"128\" sampleRate=\"88200\" sampleRateMultiplier=\"2\" fftWindowSize=\"512\" "
                        "fftOverlap=\"2\" resamplingAlgorithm=\"default\">\n"
                        "\t\t\t<NodletGroup id=\"UID_21\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\t\t</DSPAdapter>\n"), std::string::npos);
}

TEST(XMLSerializerSaveTest, ControlKindsWithoutTextAreLoggedAndLeftOut)
{
    // A new document and a new log capture for each kind keep a message logged for one kind from
    // satisfying the check for the next. The kind is streamed into the failure text to show which
    // round failed.
    for (int kind : {7, 8, 9, 12, 20, -1}) {
        DocumentContext c;
        auto root = c.makeRoot();
        auto* a = addAs<PresetModule>(c, *root, "UID_31");
        root->addExportedParameter(new VirtualParameter(root.get(), 5, a->getParameter(0), "X", kind));
        XMLSerializer s;
        LogCapture log;
        const std::string text = saved(s, root.get());
        EXPECT_TRUE(log.contains("UNSUPPORTED GUI TYPE")) << kind;
        // The element closes directly after displayName, so the parameter itself is kept and just
        // the GUI attribute is left out.
        EXPECT_NE(text.find("displayName=\"X\"/>"), std::string::npos) << kind;
    }
}

TEST(XMLSerializerSaveTest, FailedSaveKeepsTheFormerFileAndSaysSo)
{
    ScratchFolder folder;
    MessageRecorder messages;
    DocumentContext c;
    auto root = c.makeRoot();
    XMLSerializer s;
    LogCapture log;
    // The folder "missing" does not exist. The save must answer false, log the reason, tell the
    // user exactly once and not create the folder.
    EXPECT_FALSE(s.save(root.get(), folder / "missing/patch.nodlet", nullptr, true));
    EXPECT_TRUE(log.contains("XMLSerializer::save failed, filestream is not good: "));
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Major error occurred while trying to save file"});
    EXPECT_FALSE(wrap_FileExists(folder / "missing"));

    const std::string path = folder.write("patch.nodlet", "old");
    // With keepPrevious set, the contents that a save replaces are kept under the same name plus
    // ".previous". The first save moves "old" there; the second replaces "old" with the text of
    // the first save, so there is one step of history and not a growing series.
    s.keepPrevious = true;
    ASSERT_TRUE(s.save(root.get(), path, nullptr, true));
    EXPECT_EQ(readFile(path + ".previous"), "old");
    const std::string first = readFile(path);
    ASSERT_TRUE(s.save(root.get(), path, nullptr, true));
    EXPECT_EQ(readFile(path + ".previous"), first);
}

// A name as long as the file system takes is saved; one byte more fails
// for that reason, which the save keeps for its caller.
TEST(XMLSerializerSaveTest, TheLongestNameSavesAndALongerOneSaysWhyNot)
{
    ScratchFolder folder;
    MessageRecorder messages;
    DocumentContext c;
    auto root = c.makeRoot();
    XMLSerializer s;
    // The extension ".nodlet" has 7 characters, so 248 letters make a name of 255 bytes and the
    // 249 used below make 256. A temporary name formed by adding to the longest name would itself
    // be too long, so this case also guards how such a name is chosen.
    const std::string longest = folder / (std::string(255 - 7, 'n') + ".nodlet");
    EXPECT_TRUE(s.save(root.get(), longest, nullptr, true));
    EXPECT_TRUE(wrap_FileExists(longest));
    EXPECT_EQ(s.saveErrorNumber, 0);
    EXPECT_FALSE(s.save(root.get(), folder / (std::string(256 - 7, 'n') + ".nodlet"), nullptr, true));
    EXPECT_EQ(s.saveErrorNumber, ENAMETOOLONG);
    // A second failure with a different cause shows that the error number is set anew by a save
    // and does not keep the value of the one before.
    EXPECT_FALSE(s.save(root.get(), folder / "missing/patch.nodlet", nullptr, true));
    EXPECT_EQ(s.saveErrorNumber, ENOENT);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(files, 1u) << "a temporary file was left";
}

// A file that may grow to 64 bytes only: the save fails after its header,
// with many lines (and several stream buffers) still to write. Runs in a
// child process of its own; the complaints go to its standard error, and a
// crash or an uncaught exception ends it by a signal.
std::string saveUnderASizeLimit()
{
    // Problems are gathered as text instead of through EXPECT macros, because the exit status and
    // standard error are what the parent process sees of this one.
    std::string complaints;
    auto expect = [&](bool holds, const std::string& what) {
        if (!holds)
            complaints += what + "\n";
    };
    // By default this signal ends the process when a write passes the size limit. Ignored, it lets
    // the write fail with an error that the serializer can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    ScratchFolder folder;
    DocumentContext c;
    auto root = c.makeRoot();
    for (int i = 0; i < 200; ++i)
        addAs<PresetModule>(c, *root, "UID_" + std::to_string(i));
    XMLSerializer s;
    // The reference text is made before the limit is lowered. It is compared later with the patch
    // after the failure and with the file from the next successful save.
    std::ostringstream before;
    s.save(root.get(), before, nullptr, true);
    // The former contents are longer than the 64 byte limit and unlike any XML, so a truncated or
    // partly overwritten file cannot pass for them. They too must be written before the limit
    // applies.
    const std::string former(1000, 'x');
    const std::string path = folder.write("patch.nodlet", former);

    rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Holds whatever the soft limit was. Only the soft limit is lowered, so the process may raise
    // it again without special rights.
    const rlim_t unlimited = limit.rlim_cur;
    limit.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    MessageRecorder messages;
    // Starts as true so that an exception, which skips the assignment, also counts as a save that
    // did not report its failure.
    bool saved = true;
    try {
        saved = s.save(root.get(), path, nullptr, true);
    } catch (const std::exception& e) {
        complaints += std::string("the save threw ") + e.what() + "\n";
    }
    // Must come back before the checks below, since the later save to the same path needs to write
    // far more than 64 bytes.
    limit.rlim_cur = unlimited;
    ::setrlimit(RLIMIT_FSIZE, &limit);

    expect(!saved, "the save answered success");
    expect(messages.messages == std::vector<std::string>{"Major error occurred while trying to save file"},
           "the user was told " + std::to_string(messages.messages.size()) + " messages: " +
               (messages.messages.empty() ? std::string() : messages.messages.back()));
    expect(readFile(path) == former, "the former file changed");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++files;
    expect(files == 1, "files were left beside the target: " + std::to_string(files - 1));
    // Saves the same tree again with the same serializer: a failure half way must not leave a
    // change in either that alters later output.
    std::ostringstream after;
    s.save(root.get(), after, nullptr, true);
    expect(after.str() == before.str(), "the patch in memory changed");

    expect(s.save(root.get(), path, nullptr, true), "the next save failed");
    expect(readFile(path) == before.str(), "the next save wrote something else");
    return complaints;
}

// The suite name ends in DeathTest, which makes GoogleTest run it ahead of the ordinary suites.
TEST(XMLSerializerSaveDeathTest, ASaveThatFailsPartWayIsReportedAndHarmsNothing)
{
    // In this style the child starts the test program afresh and does not continue from a fork of
    // a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must leave with status 0, so a crash, a signal or any complaint fails the test.
    // _Exit ends it at once without running exit handlers; the complaints are already out by then,
    // as standard error is not buffered.
    EXPECT_EXIT(
        {
            const std::string complaints = saveUnderASizeLimit();
            std::fputs(complaints.c_str(), stderr);
            std::_Exit(complaints.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(XMLSerializerSaveTest, AnyNameSurvivesInAWellFormedLatin1File)
{
    ScratchFolder folder;
    DocumentContext c;
    auto root = c.makeRoot();
    auto* a = addAs<PresetModule>(c, *root, "UID_41");
    // Mixes characters that Latin-1 has, characters beyond it, a control character that XML 1.0
    // forbids, a tab, U+E000 and the markup characters. U+E000 is included because the writer uses
    // it as its own mark, so a real one has to stay distinguishable.
    const std::string name = "Gr\xC3\xBC\xC3\x9F \xE2\x99\xAB \xF0\x9F\x8E\xB9 bell\x07 tab\t\xEE\x80\x80 <&>\"";
    a->setInstanceName(name);
    a->setProperty("Data", "line\nbreak\x01\xC3\xA9");
    root->setChannels(1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    root->getConnectors(0)[0].name = "\xE2\x86\x92 in";
    a->addPreset(false, false);
    a->renamePreset(0, name);
    const std::string path = folder / "names.nodlet";
    XMLSerializer s;
    ASSERT_TRUE(s.save(root.get(), path, nullptr, true));

    // Lets an independent parser judge the file. Its errors are joined to standard output because
    // popen passes on that stream alone. Without xmllint on the machine the shell returns a
    // non-zero status and the test fails.
    const std::string command = "xmllint --noout '" + path + "' 2>&1";
    FILE* lint = popen(command.c_str(), "r");
    ASSERT_NE(lint, nullptr);
    char buffer[512];
    std::string report;
    // Read to the end before pclose, so that the tool can finish writing and its status is
    // meaningful.
    while (fgets(buffer, sizeof buffer, lint))
        report += buffer;
    EXPECT_EQ(pclose(lint), 0) << report;
    EXPECT_EQ(report, "");

    const std::string bytes = readFile(path);
    // Characters of Latin-1 are single bytes, such as FC and DF, and others become numeric
    // references. Control character 7 is written as U+E000 followed by G, which is 7 plus 0x40,
    // and a real U+E000 is doubled. The tab is a reference because a parser would turn a plain one
    // in an attribute into a space.
    EXPECT_NE(bytes.find("Gr\xFC\xDF &#x266B; &#x1F3B9; bell&#xE000;G tab&#x9;&#xE000;&#xE000; &lt;&amp;&gt;&quot;"),
              std::string::npos);
    tinyxml2::XMLDocument document;
    std::string error;
    // The way back: reading through XMLInput must undo the references and the U+E000 marks, for
    // attributes as well as for element text.
    ASSERT_TRUE(XMLInput::parseFile(path, document, error)) << error;
    const auto* module = document.RootElement()->FirstChildElement("NodletGroup")->FirstChildElement("Nodlet");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(XMLInput::text(*module, "displayName"), name);
    const auto* data = module->FirstChildElement("CustomData");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(XMLInput::elementText(*data), "line\nbreak\x01\xC3\xA9");
    const auto* channel = document.RootElement()->FirstChildElement("NodletGroup")->FirstChildElement("Channel");
    EXPECT_EQ(XMLInput::text(*channel, "name"), "\xE2\x86\x92 in");

    // Presets are read by their own serializer, so the name is checked there too, on a new module
    // that has nothing but what the file gives it.
    PresetModule copy;
    copy.init(&c.context, &c.dsp);
    PresetSerializer reader;
    reader.loadPresetsCompressed(*module->FirstChildElement("Presets"), copy);
    ASSERT_EQ(copy.getPresets().size(), 1u);
    EXPECT_EQ(copy.getPresets()[0]->getName(), name);
}

} // namespace
} // namespace tarvik::test
