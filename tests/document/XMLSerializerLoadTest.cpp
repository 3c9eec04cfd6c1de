/*
 * Checks loading a patch from text and saving it again. A test either builds a module tree and
 * writes it with patchText or wraps hand-written elements with patch; it then loads the text and
 * looks at the modules, cables, pool entries and messages that result. UIDs are known across the
 * whole process, so a test that needs the saved ones back deletes the first tree before it loads.
 * Other tests feed unknown types, counts out of range, records naming absent modules and damaged
 * text, and check what is kept, clamped or refused.
 */
#include "document/LoadTestSupport.h"
#include "document/ProgressListener.h"
#include "engine/DSPAdapter.h"
#include "engine/workers/DSPWorkerThreadPool.h"
#include "model/registry/Factory.h"
#include "support/LogCapture.h"
#include "model/parameters/ParameterPool.h"
#include "model/registry/BasicNodletsCatalogue.h"
#include "model/registry/UnknownNodlet.h"
#include "model/parameters/VirtualParameter.h"
#include "platform/preferences/Settings.h"
#include "support/ScratchFolder.h"
#include "support/ShownTexts.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

using LoadTest = PatchLoadTest;

// The widest round trip: modules of the types the factory can make, on three levels, with presets,
// links, an export, adapters and a worker, must be saved the same before and after a load.
TEST_F(LoadTest, WriteReadWriteGivesIdenticalBytes)
{
    Factory::setSetup(FactorySetup::standard());
    Factory* factory = Factory::instance();
    std::vector<FactoryEntry> entries;
    factory->getEntries(entries);

    auto root = c.makeRoot();
    auto* outer = new NodletGroup(root.get());
    outer->init(&c.context, &c.dsp);
    outer->setInstanceName("Outer");
    root->addNodlet(outer);
    auto* nested = new NodletGroup(outer);
    nested->init(&c.context, &c.dsp);
    nested->setInstanceName("Nested");
    outer->addNodlet(nested);
    nested->setChannels(1, 1, 0, 0, 0, 0, 0, 0, 0, 0);

    LogCapture log;
    std::vector<Nodlet*> made;
    for (const FactoryEntry& entry : entries) {
        Nodlet* module = nullptr;
        try {
            module = factory->newInstance(&c.context, entry.getTypeId(), "");
        } catch (const std::exception&) {
        }
        // A type that throws, gives null or gives a placeholder is left out, since a placeholder
        // would exercise UnknownNodlet and not the type itself.
        if (!module || dynamic_cast<UnknownNodlet*>(module)) {
            delete module;
            continue;
        }
        module->init(&c.context, &c.dsp);
        (made.size() % 3 == 0 ? root.get() : made.size() % 3 == 1 ? outer : nested)->addNodlet(module);
        // Added only after the line above has used the count, so modules 0, 3, 6 go to the root,
        // 1, 4, 7 to outer and 2, 5, 8 to nested.
        made.push_back(module);
    }
    // Guards against a factory that makes next to nothing, with which the comparison below would
    // pass without testing much.
    ASSERT_GT(made.size(), 20u);
    for (Nodlet* module : made) {
        if (module->hasFlags(Nodlet::FlagPresets)) {
            // One writable and one read-only preset, so both states of the flag are in the text.
            module->addPreset(false, false);
            module->addPreset(true, false);
        }
    }
    // Parameter links, the one into a group's export included.
    ParameterPool* pool = ParameterPool::instance();
    // The tree's parameters are registered before any is linked; the loaded tree is registered the
    // same way before it is saved.
    pool->registerGroup(root.get(), true);
    Parameter* p0 = nullptr;
    Parameter* p1 = nullptr;
    for (Nodlet* module : made) {
        std::vector<Parameter*> ps;
        module->getParameters(ps);
        for (Parameter* p : ps) {
            // Skips parameters with negative ids and those that are not real numbers.
            if (p->getId() < 0 || p->getType() != Parameter::RealType)
                continue;
            if (!p0)
                p0 = p;
            else if (p->getOwnerModule() != p0->getOwnerModule() && !p1)
                p1 = p;
            // No more than one parameter is taken from a module, so p0 and p1 have different
            // owners.
            break;
        }
    }
    ASSERT_TRUE(p0 && p1 && p0->getOwnerModule() != p1->getOwnerModule());
    ASSERT_TRUE(pool->link(p0, p1, nullptr, true));
    for (const auto& [uid, module] : nested->getChildMap()) {
        if (Parameter* target = module->getParameter(0)) {
            // The first module in nested that has a parameter 0 gets it exported under the group's
            // own id 300; one export is enough.
            nested->addExportedParameter(new VirtualParameter(nested, 300, target, "Exported", 14));
            break;
        }
    }
    ASSERT_TRUE(nested->getParameter(300));

    // DSP adapters: one resampling, one in 1-sample blocks.
    for (double factor : {2.0, 1.0}) {
        // Made without a parent, because the group becomes the content of the adapter below and
        // not a child of outer.
        auto* group = new NodletGroup(nullptr);
        group->init(&c.context, &c.dsp);
        group->setInstanceName(factor == 2.0 ? "Twice" : "Samples");
        std::string message;
        // The flag and the factor go together: 2.0 asks for resampling, 1.0 for none, which leaves
        // the adapter working in blocks of one sample.
        auto inner = DSPAdapter::makeInnerSettings(c.dsp, factor != 1.0, factor, message);
        auto* adapter = new DSPAdapter(&c.context, group, inner.get(), factor != 1.0, factor);
        adapter->init(&c.context, &c.dsp);
        outer->addNodlet(adapter);
    }
    DSPWorkerThreadPool::instance()->createWorkers(2);
    // Puts a worker assignment into the saved text, looked for at the end as an MPAssign record.
    DSPWorkerThreadPool::instance()->assignWorker(outer, 1);
    root->prepareSave();
    const std::string first = patchText(root.get(), &c.context, true);
    // Taken off its worker before the tree is deleted, so the pool does not keep a group that is
    // gone.
    DSPWorkerThreadPool::instance()->removeFromWorker(1, outer);
    // The first tree must be gone before the load. While its UIDs are in use the loaded modules
    // would get new ones, and the two texts could not match.
    root.reset();

    XMLSerializer loader;
    loader.mainLayout = true;
    auto loaded = load(first, &loader);
    ASSERT_TRUE(loaded);
    // As the document does after a load.
    pool->registerGroup(loaded.get(), true);
    loaded->prepareSave();
    const std::string second = patchText(loaded.get(), &c.context, true);
    // Line by line: a whole-text diff of a patch this size is slow to print.
    std::istringstream a(first);
    std::istringstream b(second);
    std::string lineA;
    std::string lineB;
    for (int line = 1; std::getline(a, lineA);  ++line) {
        ASSERT_TRUE(std::getline(b, lineB)) << "second text ends at line " << line;
        ASSERT_EQ(lineA, lineB) << "line " << line;
    }
    // The loop ends with the first text, so surplus lines in the second one show only here.
    EXPECT_FALSE(std::getline(b, lineB));
    // Reading by lines hides whether the last line ended with a line break; comparing the whole
    // strings does not.
    EXPECT_EQ(first, second);
    // Two texts that both lack a record are equal as well, so the worker, the link and the
    // resampling factor are each looked for.
    EXPECT_NE(second.find("<MPAssign nodletId=\""), std::string::npos);
    EXPECT_NE(second.find("<ParameterLink "), std::string::npos);
    EXPECT_NE(second.find("sampleRateMultiplier=\"2\""), std::string::npos);
    // The load assigned the worker again from the text, so the loaded group is released before it
    // is deleted; the pool goes last.
    if (Nodlet* assigned = findNodletByUID(child(*loaded, "Outer")->uidRef()))
        DSPWorkerThreadPool::instance()->removeFromWorker(assigned->getWorkerIndex(), assigned);
    loaded.reset();
    DSPWorkerThreadPool::destroy();
}

TEST_F(LoadTest, RecolouredAdaptersKeepTheirColourApartFromTheirGroups)
{
    // While this object lives, loading a PolyphonyAdapter element gives a FakePolyphonic, whose
    // settings and held module a test can read.
    FakeAdapters adapters;
    auto root = c.makeRoot();
    auto* inner = new NodletGroup(nullptr);
    inner->init(&c.context, &c.dsp);
    // The held group gets a colour of its own, different from the adapter's, so that a mix-up
    // between the two shows after loading.
    inner->setCustomBodyColour(0.0f, 0.0f, 1.0f, 1.0f);
    std::string message;
    auto settings = DSPAdapter::makeInnerSettings(c.dsp, true, 2.0, message);
    auto* dsp = new DSPAdapter(&c.context, inner, settings.get(), true, 2.0);
    dsp->init(&c.context, &c.dsp);
    root->addNodlet(dsp);
    dsp->setCustomBodyColour(1.0f, 0.5f, 0.25f, 1.0f);
    auto* voice = new NodletGroup(nullptr);
    voice->init(&c.context, &c.dsp);
    auto* poly = new FakePolyphonic(voice, PolyphonyAdapters::Settings{});
    poly->init(&c.context, &c.dsp);
    root->addNodlet(poly);
    poly->setCustomBodyColour(0.25f, 0.75f, 0.5f, 0.5f);

    root->prepareSave();
    const std::string first = patchText(root.get());
    // The adapter's colour must come directly after its opening tag. Written among the lines of
    // the held group, it would be read as the group's.
    EXPECT_NE(first.find("resamplingAlgorithm=\"default\">\n\t\t\t<CustomData name=\"CustomBodyColour\">"),
              std::string::npos)
        << first;
    const std::string dspUID = dsp->uidRef();
    const std::string polyUID = poly->uidRef();
    // Frees the UIDs, by which the adapters are found again after the load.
    root.reset();

    auto loaded = load(first);
    ASSERT_TRUE(loaded);
    auto* dspAgain = dynamic_cast<DSPAdapter*>(loaded->getNodlet(dspUID));
    Nodlet* polyAgain = loaded->getNodlet(polyUID);
    ASSERT_TRUE(dspAgain && polyAgain);
    // All components are exact in binary, so they can be compared without a tolerance after going
    // through text.
    const std::vector<std::pair<const Nodlet*, std::vector<float>>> colours = {
        {dspAgain, {1.0f, 0.5f, 0.25f, 1.0f}},
        {dspAgain->getGroup(), {0.0f, 0.0f, 1.0f, 1.0f}},
        {polyAgain, {0.25f, 0.75f, 0.5f, 0.5f}}};
    for (const auto& [module, rgba] : colours) {
        ASSERT_TRUE(module->hasCustomBodyColour()) << module->uidRef();
        EXPECT_EQ(std::vector<float>(module->getCustomBodyColour(), module->getCustomBodyColour() + 4), rgba);
    }

    loaded->prepareSave();
    EXPECT_EQ(patchText(loaded.get()), first);
}

TEST_F(LoadTest, SecondLoadGetsFreshUIDsAndTranslatedRecords)
{
    auto root = c.makeRoot();
    auto* a = c.add<PresetModule>(*root);
    auto* b = c.add<PresetModule>(*root);
    b->setInstanceName("B");
    ASSERT_TRUE(root->linkNodlets(Link{a->uidRef(), 0, b->uidRef(), 0}, true));
    ASSERT_TRUE(ParameterPool::instance()->link(a->getParameter(0), b->getParameter(0), nullptr, true));
    const std::string text = patchText(root.get());

    // The original tree is still alive, so the saved UIDs are already taken at the first load, and
    // each copy needs its own.
    auto first = load(text);
    auto second = load(text);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->uidRef(), second->uidRef());
    ASSERT_EQ(second->getLinks().size(), 1u);
    const Link& link = second->getLinks().front();
    EXPECT_TRUE(second->getNodlet(link.producerUID) && second->getNodlet(link.listenerUID));
    // The producer named by the second copy's cable must not be found in the first copy, which
    // shows that the cable was translated and not shared.
    EXPECT_FALSE(first->getNodlet(link.producerUID));
    Nodlet* copyB = child(*second, "B");
    ASSERT_NE(copyB, nullptr);
    std::vector<ParameterLink> links;
    ParameterPool::instance()->getLinksOf(copyB, links);
    ASSERT_EQ(links.size(), 1u);
    // The parameter link in the pool must stay within one copy: the producer for this B is a
    // module of the same tree.
    EXPECT_TRUE(second->getNodlet(links.front().producer->getOwnerModule()->uidRef()));
}

TEST_F(LoadTest, AttributeTextsAndNumbersAreReadAsTheFormatSays)
{
    const std::string text = patch(
        "<NodletGroup id=\"UID_900002\" displayName=\"G\" version=\"2.15\" zoom=\"x\">\n"
        "<Geometry x=\"10\" y=\"20\" w=\"0.5\" h=\"20000\"/>\n"
        "<Gui hidden=\"false\"><Geometry x=\"5\" y=\"6\" w=\"300\" h=\"200\"/></Gui>\n"
        "</NodletGroup>\n"
        "<NodletGroup id=\"UID_900003\" displayName=\"H\" version=\"7\">\n"
        "<Geometry x=\"abc\" y=\"1\" w=\"40\" h=\"30\"/>\n"
        "</NodletGroup>\n"
        "<Nodlet id=\"UID_900004\" type=\"com.tarvik.test.Preset\" displayName=\"P\">\n"
        "<Parameter id=\"0\" userMin=\"0.1\" userMax=\"0.2\">0.15</Parameter>\n"
        "</Nodlet>\n"
        "<VirtualParameter id=\"50\" source=\"UID_900002\" param=\"-2\" displayName=\"L\" GUI=\"led\"/>\n"
        "<VirtualParameter id=\"51\" source=\"UID_900002\" param=\"-2\" displayName=\"D\" GUI=\"dial\"/>\n",
        "", "1");
    LogCapture log;
    XMLSerializer s;
    s.displayScaleFactor = 2;
    auto root = load(text, &s);
    ASSERT_TRUE(root);
    auto* g = dynamic_cast<NodletGroup*>(child(*root, "G"));
    auto* h = dynamic_cast<NodletGroup*>(child(*root, "H"));
    ASSERT_TRUE(g && h);
    // A version is two whole numbers and not a decimal: 2.15 is major 2 and minor 15. The plain 7
    // of the other group has no minor part and leaves it at major 1.
    EXPECT_EQ(g->versionMajor, 2);
    EXPECT_EQ(g->versionMinor, 15);
    EXPECT_EQ(h->versionMajor, 1);
    // A zoom that is no number gives 1 and a line in the log; the rest of the group is still read.
    EXPECT_DOUBLE_EQ(g->zoom, 1.0);
    EXPECT_TRUE(log.contains("XML zoom decoding error"));
    // The position is multiplied by the display factor, so 10, 20 becomes 20, 40. The size is not,
    // and both 0.5 and 20000 come out as 0.
    EXPECT_EQ(g->getGeometries().at(0), (NodletRect{20, 40, 0, 0}));
    // The rectangle of the module's own window is read without any scaling.
    EXPECT_EQ(g->getGUIGeometry(), (NodletRect{5, 6, 300, 200}));
    // An unreadable x counts as 0 while the other numbers stand: y goes from 1 to 2, and 40 by 30
    // is kept.
    EXPECT_EQ(h->getGeometries().at(0), (NodletRect{0, 2, 40, 30}));
    EXPECT_TRUE(log.contains("XML setparams x PStringToDouble"));
    EXPECT_EQ(root->getParameter(50)->getGUIKind(), 11);
    EXPECT_EQ(root->getParameter(51)->getGUIKind(), 0);
}

// A patch's root keeps its first rectangle, the main window's place on the
// screen, at any canvas scale; a group file's root is a body on a canvas.
TEST_F(LoadTest, APatchsWindowRectangleIsNeverScaled)
{
    const std::string text = patch("<Geometry x=\"100\" y=\"120\" w=\"900\" h=\"600\"/>\n"
                                   "<NodletGroup id=\"UID_900002\" displayName=\"G\">\n"
                                   "<Geometry x=\"10\" y=\"20\" w=\"40\" h=\"30\"/>\n</NodletGroup>\n",
                                   "", "1");
    // One text, read both ways at factor 2. The root's corner 100, 120 stays in a main patch and
    // becomes 200, 240 otherwise; its size is 900 by 600 each time, and the group inside is scaled
    // in both.
    for (const bool mainLayout : {true, false}) {
        SCOPED_TRACE(mainLayout);
        XMLSerializer s;
        s.displayScaleFactor = 2;
        s.mainLayout = mainLayout;
        auto root = load(text, &s);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->getGeometry(0), mainLayout ? (NodletRect{100, 120, 900, 600}) : (NodletRect{200, 240, 900, 600}));
        EXPECT_EQ(child(*root, "G")->getGeometry(0), (NodletRect{20, 40, 40, 30}));
    }
}

// Has one parameter whose user maximum is set to 5 at the start, so that a saved range of 10 to 20
// begins above it.
class Ranged : public Nodlet {
public:
    Ranged()
    {
        declare("com.tarvik.test.Ranged", getInstanceName());
        auto* p = new Parameter(this, 0, "Range", 1.0, 0.0, 100.0, 0.1, 1, true, "", 2, 0);
        p->setUserMax(5.0);
        addParameter(p);
    }
    void process() override {}
};

TEST_F(LoadTest, SavedUserRangeReplacesAnyFormerRange)
{
    auto root = c.makeRoot();
    auto* r = c.add<Ranged>(*root);
    ASSERT_DOUBLE_EQ(r->getParameter(0)->getUserMax(), 5.0);
    tinyxml2::XMLDocument document;
    document.Parse("<Nodlet><Parameter id=\"0\" userMin=\"10\" userMax=\"20\">15</Parameter></Nodlet>");
    XMLSerializer s;
    // The new minimum of 10 lies above the former maximum of 5. Were each end checked against the
    // old range as it arrives, the minimum would be cut down or refused; both ends must be taken
    // from the file.
    s.setParams(r, *document.RootElement());
    EXPECT_DOUBLE_EQ(r->getParameter(0)->getUserMin(), 10.0);
    EXPECT_DOUBLE_EQ(r->getParameter(0)->getUserMax(), 20.0);
}

// A text parameter is read back as text: no number is made of it (a
// file path gave two "PStringToDouble error" lines on every load).
TEST_F(LoadTest, ATextParameterIsNotReadAsANumber)
{
    auto root = c.makeRoot();
    auto* module = c.add<PresetModule>(*root);
    tinyxml2::XMLDocument document;
    // The number after the path shows that real parameters are still converted while text is left
    // alone.
    document.Parse("<Nodlet><Parameter id=\"1\">/samples/hat.wav</Parameter>"
                   "<Parameter id=\"0\">0.25</Parameter></Nodlet>");
    LogCapture log;
    XMLSerializer s;
    s.setParams(module, *document.RootElement());
    EXPECT_EQ(module->getParameter(1)->getStringValue(), "/samples/hat.wav");
    double gain = 0.0;
    module->getParameter(0)->getValue(gain);
    EXPECT_DOUBLE_EQ(gain, 0.25);
    EXPECT_FALSE(log.contains("PStringToDouble"));
}

TEST_F(LoadTest, DSPAdaptersReadTheirModeAndSettings)
{
    const std::string text = patch(
        "<DSPAdapter id=\"UID_900010\" displayName=\"One\" fftWindowSize=\"1024\" fftOverlap=\"4\">\n"
        "<NodletGroup id=\"UID_900011\"/>\n</DSPAdapter>\n"
        "<DSPAdapter id=\"UID_900012\" displayName=\"Two\" sampleRateMultiplier=\"2\">\n"
        "<NodletGroup id=\"UID_900013\"/>\n</DSPAdapter>\n"
        "<DSPAdapter id=\"UID_900014\" displayName=\"Odd\" sampleRateMultiplier=\"1.37\">\n"
        "<NodletGroup id=\"UID_900015\"/>\n</DSPAdapter>\n"
        "<DSPAdapter id=\"UID_900016\" displayName=\"Empty\"/>\n");
    LogCapture log;
    auto root = load(text);
    ASSERT_TRUE(root);
    auto* one = dynamic_cast<DSPAdapter*>(child(*root, "One"));
    auto* two = dynamic_cast<DSPAdapter*>(child(*root, "Two"));
    auto* odd = dynamic_cast<DSPAdapter*>(child(*root, "Odd"));
    ASSERT_TRUE(one && two && odd);
    EXPECT_FALSE(one->isResampling());
    // No multiplier means blocks of one sample at the outer rate. The window size and overlap are
    // read all the same, as they do not depend on resampling.
    EXPECT_EQ(one->getInnerSettings()->bufferSize, 1u);
    EXPECT_EQ(one->getInnerSettings()->intSampleRate, 44100u);
    EXPECT_EQ(one->getInnerSettings()->fftSize, 1024u);
    EXPECT_EQ(one->getInnerSettings()->fftOverlap, 4u);
    EXPECT_TRUE(two->isResampling());
    EXPECT_EQ(two->getInnerSettings()->bufferSize, 128u);
    // Twice the outer 44100.
    EXPECT_EQ(two->getInnerSettings()->intSampleRate, 88200u);
    // A factor of 1.37 is not accepted; the adapter is still made, without resampling, and keeps
    // its group.
    EXPECT_FALSE(odd->isResampling());
    // Three of the four: the adapter that holds nothing is not built, and the ones around it are
    // unaffected.
    EXPECT_EQ(root->getChildMap().size(), 3u);
}

// A type nobody knows and a catalogue type this build cannot make (while
// the catalogue lists one) alike: the module keeps its pins, parameters and
// data and writes them back, and the user hears once which types were
// missing, each by the names of its modules.
TEST_F(LoadTest, UnknownTypeBecomesAPlaceholderThatSavesItsDataBack)
{
    Factory::setSetup(FactorySetup::standard());
    std::vector<std::string> types{"com.tarvik.NoSuchThing"};
    // Adds the first catalogue row that has no creator; the size test stops the search after one.
    // Where the build can make every row, only the invented type is tried.
    for (const BasicNodletsCatalogue::Row& row : BasicNodletsCatalogue::rows())
        if (!BasicNodletsCatalogue::creatorOf(row) && types.size() == 1)
            types.emplace_back(row.typeId);
    for (const std::string& type : types) {
        SCOPED_TRACE(type);
        // One module with pins, a preset block, a parameter and custom data, the things a
        // placeholder has to carry. Both modules of a round share the type and differ in UID and
        // name.
        const auto element = [&](const std::string& uid, const std::string& name) {
            return "<Nodlet id=\"" + uid + "\" type=\"" + type + "\" displayName=\"" + name +
                   "\" processingMode=\"mute\">\n"
                   "\t<Geometry x=\"1\" y=\"2\" w=\"30\" h=\"40\"/>\n"
                   "\t<ChannelConfig numSampleIn=\"2\" numSampleOut=\"1\" numMidiIn=\"1\" numMidiOut=\"0\" "
                   "numFreqIn=\"0\" numFreqOut=\"0\" numMagIn=\"0\" numMagOut=\"0\" numDiscIn=\"0\" "
                   "numDiscOut=\"0\"/>\n"
                   "\t<Presets uSize=\"12\" checkSum=\"-77\">QUJD</Presets>\n"
                   "\t<Parameter id=\"3\" userMin=\"0\" userMax=\"0\" lockedForRandom=\"false\" "
                   "mutationFactor=\"0.1\">abc</Parameter>\n"
                   "\t<CustomData name=\"State\">xyz</CustomData>\n"
                   "</Nodlet>\n";
        };
        ShownTexts messages;
        // The messenger is a local object, so it is taken out again before the checks, where a
        // failing assertion could leave the round early.
        UserMessenger::install(&messages);
        XMLSerializer serializer;
        auto root = load(patch(element("UID_900020", "Lost") + element("UID_900021", "Lost too")), &serializer);
        // Loading only collects the missing types. The alert comes from this call, which is why
        // two modules give a single message.
        serializer.tellMissingTypes();
        UserMessenger::install(nullptr);
        ASSERT_TRUE(root);
        auto* lost = dynamic_cast<UnknownNodlet*>(child(*root, "Lost"));
        ASSERT_NE(lost, nullptr);
        EXPECT_NE(dynamic_cast<UnknownNodlet*>(child(*root, "Lost too")), nullptr);
        EXPECT_EQ(lost->getNumInputs(SignalSample), 2u);
        EXPECT_EQ(lost->getNumInputs(SignalMIDI), 1u);
        const std::string text = patchText(root.get());
        EXPECT_NE(text.find("type=\"" + type + "\" displayName=\"Lost\" processingMode=\"mute\">"),
                  std::string::npos);
        // The block comes back with its size, sum and text as they stood; the placeholder does not
        // unpack it or compare the numbers with the text.
        EXPECT_NE(text.find("<Presets uSize=\"12\" checkSum=\"-77\">QUJD</Presets>"), std::string::npos);
        EXPECT_NE(text.find(">abc</Parameter>"), std::string::npos);
        EXPECT_NE(text.find("<CustomData name=\"State\">xyz</CustomData>"), std::string::npos);
        // The pin counts must be written as they were read, since cables of the patch refer to
        // pins by number.
        EXPECT_NE(text.find("numSampleIn=\"2\" numSampleOut=\"1\" numMidiIn=\"1\""), std::string::npos);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.kinds[0], UserMessenger::Warning);
        EXPECT_EQ(messages.shown[0], std::string(XMLSerializer::kMissingTypes) + "\nLost, Lost too (" + type + ")");
    }
}

// The alert names a missing type's modules as the patch names them, a few
// of them when there are many, and the type alone when none has a name.
TEST_F(LoadTest, TheMissingTypesAlertNamesTheModulesOfEachType)
{
    std::string modules;
    // Seven names against the five that the alert shows leaves 2 for its closing words.
    for (int i = 1; i <= 7; ++i)
        modules += "<Nodlet id=\"UID_90007" + std::to_string(i) + "\" type=\"com.tarvik.Gone\" displayName=\"Synth " +
                   std::to_string(i) + "\"/>\n";
    // The first of these has the same type but no name, and is not counted among the rest. The
    // second is the only module of its type and nameless, so its line gives the type alone.
    modules += "<Nodlet id=\"UID_900078\" type=\"com.tarvik.Gone\"/>\n"
               "<Nodlet id=\"UID_900079\" type=\"{12345678-9ABC-DEF0-1234-56789ABCDEF0}\"/>\n"
               "<Nodlet id=\"UID_900080\" type=\"1144210769\" displayName=\"Delay\"/>\n";
    ShownTexts messages;
    UserMessenger::install(&messages);
    XMLSerializer serializer;
    auto root = load(patch(modules), &serializer);
    serializer.tellMissingTypes();
    UserMessenger::install(nullptr);
    ASSERT_TRUE(root);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The lines do not follow the order of the file: the type with the module called Delay stands
    // last there and first here.
    EXPECT_EQ(messages.shown[0], std::string(XMLSerializer::kMissingTypes) +
                                     "\nDelay (1144210769)"
                                     "\nSynth 1, Synth 2, Synth 3, Synth 4, Synth 5 and 2 more (com.tarvik.Gone)"
                                     "\n{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
}

// Text of spaces only, in a text parameter and in custom data, reads back
// as it was written.
TEST_F(LoadTest, TextOfSpacesOnlyComesBackAsSaved)
{
    // tinyxml2 by default drops text made of whitespace alone, so these strings survive only if
    // saving and loading take care of them. Three spaces also show that a run is not shortened to
    // one.
    for (const std::string spaces : {" ", "   "}) {
        SCOPED_TRACE("[" + spaces + "]");
        auto root = c.makeRoot();
        auto* a = new PresetModule();
        a->setInstanceName("Spaces");
        a->init(&c.context, &c.dsp);
        root->addNodlet(a);
        a->getParameter(1)->setValue(spaces);
        a->setProperty("Spaces", spaces);
        auto loaded = load(patchText(root.get()));
        ASSERT_TRUE(loaded);
        Nodlet* b = child(*loaded, "Spaces");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getParameter(1)->getStringValue(), spaces);
        EXPECT_EQ(b->getProperty("Spaces"), spaces);
    }
}

TEST_F(LoadTest, VariantsOpenEachOthersFiles)
{
    // Pins come in two forms: one Channel element for each pin of a group, and a ChannelConfig
    // with counts for other modules. Both include discrete pins, which not every build has a type
    // for.
    const std::string text = patch(
        "<NodletGroup id=\"UID_900030\" displayName=\"Pins\">\n"
        "<Channel index=\"0\" name=\"a\" direction=\"input\" type=\"samples\"/>\n"
        "<Channel index=\"1\" name=\"d\" direction=\"input\" type=\"discrete\"/>\n"
        "<Channel index=\"0\" name=\"m\" direction=\"output\" type=\"magnitudes\"/>\n"
        "</NodletGroup>\n"
        "<Nodlet id=\"UID_900031\" type=\"com.tarvik.Gone\" displayName=\"Old\">\n"
        "<ChannelConfig numSampleIn=\"1\" numSampleOut=\"0\" numMidiIn=\"0\" numMidiOut=\"0\" numFreqIn=\"0\" "
        "numFreqOut=\"0\" numMagIn=\"0\" numMagOut=\"0\" numDiscIn=\"3\" numDiscOut=\"0\"/>\n"
        "</Nodlet>\n");
    auto root = load(text);
    ASSERT_TRUE(root);
    auto* pins = dynamic_cast<NodletGroup*>(child(*root, "Pins"));
    ASSERT_NE(pins, nullptr);
    const auto& inputs = pins->getConnectors(0);
    // Both input pins must be there. Leaving out the discrete one would shift the numbers of the
    // pins after it and so misplace their cables.
    ASSERT_EQ(inputs.size(), 2u);
    // Where the build has no discrete type the group keeps the pin as saved.
    EXPECT_EQ(inputs[1].type, SignalDiscrete);
    EXPECT_NE(patchText(root.get()).find("name=\"d\" direction=\"input\" type=\"discrete\""), std::string::npos);
#ifdef NODLET_DISCRETE
    EXPECT_EQ(child(*root, "Old")->getNumInputs(SignalDiscrete), 3u);
#else
    // The placeholder keeps the discrete pins this build has no type for.
    const auto& old = child(*root, "Old")->getConnectors(0);
    // One sample pin and three discrete ones. The last discrete pin has index 2, as the index
    // starts again at 0 for each type.
    ASSERT_EQ(old.size(), 4u);
    EXPECT_EQ(old[3].type, SignalDiscrete);
    EXPECT_EQ(old[3].indexInType, 2);
    EXPECT_NE(patchText(root.get()).find("numMagOut=\"0\" numDiscIn=\"3\" numDiscOut=\"0\"/>"), std::string::npos);
#endif
    EXPECT_EQ(inputs[1].name, "d");
}

// A plug-in of the widest side its host allows, with the latency pin after
// its outputs, saved while it played and opened where it is missing: the
// module standing in for it keeps that pin and its cable.
TEST_F(LoadTest, AMissingModuleKeepsTheLatencyPinOfTheWidestPlugin)
{
    // The 1025 outputs are 1024 and the latency pin. Channels count from 0, so the cable from that
    // last pin names channel 1024, and a limit of 1024 pins would lose both.
    const std::string text = patch(
        "<Nodlet id=\"UID_900050\" type=\"com.tarvik.Gone\" displayName=\"Wide\">"
        "<ChannelConfig numSampleIn=\"2\" numSampleOut=\"1025\"/></Nodlet>\n"
        "<Nodlet id=\"UID_900051\" type=\"com.tarvik.Gone\" displayName=\"Reader\">"
        "<ChannelConfig numSampleIn=\"1\" numSampleOut=\"0\"/></Nodlet>\n"
        "<Link producerId=\"UID_900050\" producerChannel=\"1024\" listenerId=\"UID_900051\" "
        "listenerChannel=\"0\"/>\n");
    auto root = load(text);
    ASSERT_TRUE(root);
    EXPECT_EQ(child(*root, "Wide")->getNumOutputs(SignalSample), 1025u);
    ASSERT_EQ(root->getLinks().size(), 1u);
    EXPECT_EQ(root->getLinks().front().producerOutput, 1024);
    // Saving again must keep the count and the cable too, so the patch still fits where the
    // plug-in is present.
    const std::string saved = patchText(root.get());
    EXPECT_NE(saved.find("numSampleOut=\"1025\""), std::string::npos);
    EXPECT_NE(saved.find("producerChannel=\"1024\""), std::string::npos);
}

// A module of a type this machine lacks writes back what its lines held:
// its window record, and its parameters' user ranges (in the digits they
// were written with), locks and mutation factors, which its own text
// parameters cannot hold. An attribute changed on it afterwards is saved
// as changed.
TEST_F(LoadTest, AMissingModuleWritesBackItsLinesAndWhatIsChangedOnIt)
{
#ifdef NODLET_DISCRETE
    // Without discrete pins the two counts are written only by builds that have the type, so the
    // expected line depends on the build.
    const std::string discrete = " numDiscIn=\"0\" numDiscOut=\"0\"";
#else
    const std::string discrete;
#endif
    // The ranges are chosen to expose any rewriting: 0.11234567890000001 has far more than the six
    // digits that attributes normally keep, so it returns only if its text was kept. One parameter
    // is locked and two have unusual mutation factors.
    const std::string lines =
        "\t\t<Nodlet id=\"UID_900060\" type=\"com.tarvik.Gone\" displayName=\"Gone\" processingMode=\"process\">\n"
        "\t\t\t<Geometry x=\"5\" y=\"6\" w=\"120\" h=\"40\"/>\n"
        "\t\t\t<ChannelConfig numSampleIn=\"1\" numSampleOut=\"2\" numMidiIn=\"0\" numMidiOut=\"0\" numFreqIn=\"0\" "
        "numFreqOut=\"0\" numMagIn=\"0\" numMagOut=\"0\"" + discrete + "/>\n"
        "\t\t\t<Gui state=\"normal\" hidden=\"false\" generic=\"true\">\n"
        "\t\t\t\t<Geometry x=\"10\" y=\"20\" w=\"300\" h=\"200\"/>\n"
        "\t\t\t</Gui>\n"
        "\t\t\t<Parameter id=\"-9\" userMin=\"0\" userMax=\"0\" lockedForRandom=\"false\" "
        "mutationFactor=\"0.1\">1.0</Parameter>\n"
        "\t\t\t<Parameter id=\"-7\" userMin=\"0\" userMax=\"1\" lockedForRandom=\"false\" "
        "mutationFactor=\"0.1\">1</Parameter>\n"
        "\t\t\t<Parameter id=\"-5\" userMin=\"0\" userMax=\"3\" lockedForRandom=\"false\" "
        "mutationFactor=\"0.1\">2.0</Parameter>\n"
        "\t\t\t<Parameter id=\"-2\" userMin=\"0\" userMax=\"2\" lockedForRandom=\"false\" "
        "mutationFactor=\"0.1\">0.0</Parameter>\n"
        "\t\t\t<Parameter id=\"0\" userMin=\"0.11234567890000001\" userMax=\"3.16228\" lockedForRandom=\"false\" "
        "mutationFactor=\"0.35\">0.5</Parameter>\n"
        "\t\t\t<Parameter id=\"1\" userMin=\"-20\" userMax=\"1e+06\" lockedForRandom=\"true\" "
        "mutationFactor=\"0.25\">some text</Parameter>\n"
        "\t\t\t<CustomData name=\"state\">abc</CustomData>\n"
        "\t\t</Nodlet>\n";
    // Cuts this module's lines out of a saved patch.
    auto linesOf = [](const std::string& saved) {
        const size_t start = saved.find("\t\t<Nodlet id=\"UID_900060\"");
        const size_t end = saved.find("\t\t</Nodlet>\n", start);
        // The closing line has 12 characters: two tabs, nine of the tag and the line break. If
        // either end is missing the result is empty, and the comparison fails instead of substr
        // throwing.
        return start == std::string::npos || end == std::string::npos ? std::string()
                                                                       : saved.substr(start, end + 12 - start);
    };
    auto root = load(patch(lines));
    ASSERT_TRUE(root);
    EXPECT_EQ(linesOf(patchText(root.get())), lines);

    Nodlet* gone = child(*root, "Gone");
    ASSERT_NE(gone, nullptr);
    // Changes one attribute after loading. The kept text must give way for this attribute and
    // still serve for the others.
    gone->getParameter(1)->setLockedForRandom(false);
    std::string changed = lines;
    // The attribute with its quotes is 22 characters long, and only parameter 1 has it as true, so
    // the first match is the right one.
    changed.replace(changed.find("lockedForRandom=\"true\""), 22, "lockedForRandom=\"false\"");
    EXPECT_EQ(linesOf(patchText(root.get())), changed);
}

TEST_F(LoadTest, CountsFromTheFileAreClamped)
{
    FakeAdapters adapters;
    std::string channels;
    // Pins listed one by one, to be held to the same limit as the bare number given for the last
    // module below.
    for (int i = 0; i < 1500; ++i)
        channels += "<Channel direction=\"input\" type=\"samples\"/>";
    const std::string text = patch(
        "<NodletGroup id=\"UID_900040\" displayName=\"Wide\">" + channels + "</NodletGroup>\n"
        "<PolyphonyAdapter id=\"UID_900041\" displayName=\"Many\" polyphony=\"100000\" noteProtection=\"lowest\" "
        "stealingPriority=\"newest\" retrigger=\"true\"><NodletGroup id=\"UID_900042\"/></PolyphonyAdapter>\n"
        "<PolyphonyAdapter id=\"UID_900043\" displayName=\"None\" polyphony=\"-5\">"
        "<NodletGroup id=\"UID_900044\"/></PolyphonyAdapter>\n"
        "<PolyphonyAdapter id=\"UID_900045\" displayName=\"Single\" polyphony=\"4\">"
        "<Nodlet id=\"UID_900046\" type=\"com.tarvik.Gone\"/></PolyphonyAdapter>\n"
        "<Nodlet id=\"UID_900047\" type=\"com.tarvik.Gone\" displayName=\"Huge\">"
        "<ChannelConfig numSampleIn=\"4000000000\" numMidiOut=\"-1\"/></Nodlet>\n");
    auto root = load(text);
    ASSERT_TRUE(root);
    EXPECT_EQ(child(*root, "Wide")->getConnectors(0).size(), XMLSerializer::kMaxPinsPerType);
    auto* many = dynamic_cast<FakePolyphonic*>(root->getNodlet("UID_900041"));
    auto* none = dynamic_cast<FakePolyphonic*>(root->getNodlet("UID_900043"));
    auto* single = dynamic_cast<FakePolyphonic*>(root->getNodlet("UID_900045"));
    ASSERT_TRUE(many && none && single);
    // The polyphony is kept between 1 and kMaxVoices: 100000 is cut down, and the -5 of the next
    // adapter is raised to 1.
    EXPECT_EQ(many->settings.polyphony, XMLSerializer::kMaxVoices);
    // The words of the file become numbers: lowest is 2 for note protection, and newest is 4 for
    // the stealing priority.
    EXPECT_EQ(many->settings.noteProtection, 2);
    EXPECT_EQ(many->settings.stealingPriority, 4);
    EXPECT_TRUE(many->settings.retrigger);
    EXPECT_EQ(none->settings.polyphony, 1u);
    // An adapter may hold a single module in place of a group, even one whose type is unknown.
    EXPECT_EQ(single->held->uidRef(), "UID_900046");
    EXPECT_EQ(child(*root, "Huge")->getNumInputs(SignalSample), XMLSerializer::kMaxPinsPerType);
    // A count of -1 gives no pins; taken as unsigned it would have become a huge number.
    EXPECT_EQ(child(*root, "Huge")->getNumOutputs(SignalMIDI), 0u);

    const std::string saved = patchText(root.get());
    // The file gave this adapter nothing but a polyphony. Saving writes the other settings out
    // with their defaults, and the held module directly, without a group around it.
    EXPECT_NE(saved.find("<PolyphonyAdapter id=\"UID_900045\" displayName=\"Single\" processingMode=\"process\" "
                         "retrigger=\"false\" noteProtection=\"none\" stealingPriority=\"arbitrary\" "
                         "polyphony=\"4\">\n\t\t\t<Nodlet id=\"UID_900046\""),
              std::string::npos)
        << saved;
}

TEST_F(LoadTest, RecordsNamingMissingModulesTouchNothing)
{
    auto root = c.makeRoot();
    // Lives outside the loaded patch but is known by its UID, so the records below have one end
    // that can be found and one that cannot.
    auto* a = c.add<PresetModule>(*root);
    const std::string uid = a->uidRef();
    // With one worker present number 0 exists, and the record fails only because its module does
    // not.
    DSPWorkerThreadPool::instance()->createWorkers(1);
    LogCapture log;
    XMLSerializer s;
    // A sync link is tried with the source missing and with the destination missing, since either
    // end may be looked up first.
    auto loaded = load(patch("", "<SyncLink source=\"UID_1\" destination=\"" + uid +
                                     "\"/>\n<SyncLink source=\"" + uid +
                                     "\" destination=\"UID_5\"/>\n<MPAssign nodletId=\"UID_77\" workerNum=\"0\"/>\n"
                                     "<ParameterLink producerId=\"UID_1\" producerParamId=\"0\" listenerId=\"" +
                                     uid + "\" listenerParamId=\"0\"/>\n"),
                       &s);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(a->getSyncSource(), nullptr);
    EXPECT_FALSE(a->isWorkerOwned());
    EXPECT_TRUE(log.contains("Cannot find either the producer or the listener of this paramlink"));
    DSPWorkerThreadPool::destroy();
}

TEST_F(LoadTest, OSCDestinationsOfAFileNeedTheUsersConsent)
{
    TableOSC osc;
    osc.servers[1] = {"Desk", "127.0.0.1", 9000};
    ScriptedQuestions questions;
    // The first server has the name of a known one but another address; the second is new. Both
    // are to receive the same module.
    const std::string records =
        "<OSCServer name=\"Desk\" ipAddress=\"10.9.9.9\" portNumber=\"1\"><OSCExport nodletID=\"UID_900050\"/>"
        "</OSCServer>\n<OSCServer name=\"Elsewhere\" ipAddress=\"203.0.113.5\" portNumber=\"7000\">"
        "<OSCExport nodletID=\"UID_900050\"/></OSCServer>\n";
    auto root = load(patch("<Nodlet id=\"UID_900050\" type=\"com.tarvik.test.Preset\"/>\n", records));
    ASSERT_TRUE(root);
    EXPECT_EQ(osc.servers.size(), 1u);
    // A known name keeps its known address, whatever the file says, and no question is asked about
    // it.
    EXPECT_EQ(osc.servers[1].address, "127.0.0.1");
    // The one question concerns the new server. It is not accepted here, so no server is added.
    EXPECT_EQ(questions.asked.size(), 1u);
    // The module is routed to the known server; the route to the refused one is not made.
    EXPECT_EQ(osc.routes.size(), 1u);

    questions.yes = true;
    osc.routes.clear();
    // The patch holds no module this time, yet the records find theirs, because the first tree is
    // still alive.
    auto again = load(patch("", records));
    EXPECT_EQ(osc.servers.size(), 2u);
    // Once the user agrees, the new server is added under the next number with the address from
    // the file.
    EXPECT_EQ(osc.servers[2].address, "203.0.113.5");
}

TEST_F(LoadTest, MissingMediaFilesRaiseOneQuestion)
{
    ScratchFolder folder;
    RecordingPool pool;
    ScriptedQuestions questions;
    const std::string here = folder.write("here.wav", "RIFF");
    // One file that exists, two that do not, and a device that exists but is no media file. The
    // last fails on loading, so it gets its own message and is not searched for.
    const std::string records = "<MediaPool>\n<MediaEntry filename =\"" + here +
                                "\" />\n<MediaEntry filename =\"/nowhere/a.wav\" />\n"
                                "<MediaEntry filename =\"/nowhere/b.wav\" />\n"
                                "<MediaEntry filename =\"/dev/zero\" />\n</MediaPool>\n";
    const std::string text = "<?xml version=\"1.0\"?>\n<BoardLayout>\n" + records +
                             "<NodletGroup id=\"UID_900060\"/>\n</BoardLayout>\n";
    MessageRecorder messages;
    ASSERT_TRUE(load(text));
    // The entries were read in order, and only the existing file went in; the question is put once
    // for all the missing ones.
    EXPECT_EQ(pool.loaded, std::vector<std::string>{here});
    EXPECT_EQ(questions.asked, std::vector<std::string>{"Cannot find some Mediapool files. Browse for them?"});
    EXPECT_TRUE(questions.dialogs.empty());
    // The files that were not found stay as missing entries, and the user
    // hears which they are.
    EXPECT_EQ(pool.missing, (std::vector<std::string>{"/nowhere/a.wav", "/nowhere/b.wav"}));
    EXPECT_EQ(messages.messages,
              (std::vector<std::string>{"Unable to load: /dev/zero",
                                        "These media files could not be found; they stay in the media pool as "
                                        "missing files:\n/nowhere/a.wav\n/nowhere/b.wav"}));

    questions.yes = true;
    pool.missing.clear();
    questions.asked.clear();
    pool.loaded.clear();
    const std::string found = folder.write("found/a.wav", "RIFF");
    const std::string alsoFound = folder.write("found/b.wav", "RIFF");
    // Only one answer is prepared for the dialog, so the second missing file has to be found
    // without asking again.
    questions.files = {found};
    ASSERT_TRUE(load(text));
    EXPECT_EQ(questions.asked.size(), 1u);
    // The second file is looked for where the first was found.
    ASSERT_EQ(questions.dialogs.size(), 1u);
    EXPECT_EQ(questions.dialogs[0], "Locate media file: a.wav||a.wav");
    // In the order of the file: the existing one first, then the chosen file, then the one found
    // beside it.
    EXPECT_EQ(pool.loaded, (std::vector<std::string>{here, found, alsoFound}));
    EXPECT_TRUE(pool.missing.empty());
}

TEST_F(LoadTest, GroupsKeepTheTypeTheirFileGives)
{
    // The type ends in a name other than the display name and has a space in it, so it can come
    // only from the attribute and must not be built from the name.
    const std::string inner = "<NodletGroup id=\"UID_900080\" displayName=\"Echo\" type=\"com.tarvik.groups.My Echo\"/>\n";
    auto root = load(patch(inner));
    ASSERT_TRUE(root);
    auto* echo = dynamic_cast<NodletGroup*>(child(*root, "Echo"));
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->getTypeId(), "com.tarvik.groups.My Echo");
    EXPECT_NE(test::patchText(root.get()).find("type=\"com.tarvik.groups.My Echo\""), std::string::npos);
}

TEST_F(LoadTest, MissingMediaIsLookedForOnlyInsideTheMediaAndBaseFolders)
{
    ScratchFolder folder;
    RecordingPool pool;
    ScriptedQuestions questions;
    questions.yes = true;
    // Lies directly above both configured folders, where a name with a leading parent step would
    // reach it from either of them.
    folder.write("secret.wav", "RIFF");
    const std::string snare = folder.write("media/snare.wav", "RIFF");
    const std::string kick = folder.write("base/inside/kick.wav", "RIFF");
    // The two settings are shared with the other tests, so their former values are read here and
    // written back before the checks.
    std::string oldMedia, oldBase;
    readConfigStringValue("Application.mediaDir", oldMedia);
    readConfigStringValue("Application.baseDir", oldBase);
    writeConfigStringValue("Application.mediaDir", folder / "media");
    writeConfigStringValue("Application.baseDir", folder / "base");
    std::string records = "<MediaPool>\n";
    // The first four names step out of their folder or end in a parent step, one of them with
    // backslashes and one after first going into a real subfolder. The last three can be found.
    for (const char* name : {"../secret.wav", "inside/../../secret.wav", "..\\secret.wav", "/gone/..",
                             "/old/machine/snare.wav", "inside/kick.wav", "/inside/kick.wav"})
        records += std::string("<MediaEntry filename=\"") + name + "\"/>\n";
    records += "</MediaPool>\n";
    EXPECT_TRUE(load(patch("", records)));
    writeConfigStringValue("Application.mediaDir", oldMedia);
    writeConfigStringValue("Application.baseDir", oldBase);
    // The absolute path from another machine is matched by its file name in the media folder. The
    // two kick entries, with and without a leading slash, both lead to the same file under the
    // base folder.
    EXPECT_EQ(pool.loaded, (std::vector<std::string>{snare, kick, kick}));
    // Seven names less the three found leave four, each of which is put to the user and not opened
    // from outside the folders.
    EXPECT_EQ(questions.dialogs.size(), 4u);
}

TEST_F(LoadTest, LargePatchesShowTheirProgressAndTooLargeOnesAreRefused)
{
    // Notes each call, so a test can tell a load that showed progress from one that stayed silent.
    struct Recorder : ProgressListener {
        void begin(const std::string& title, const std::string& message, int64_t maximum, Look look) override
        {
            began.push_back(title + "|" + message + "|" + std::to_string(maximum) + (look == Look::Cancellable ? "|cancel" : ""));
        }
        bool update(int64_t value, const std::string&) override
        {
            values.push_back(value);
            return true;
        }
        void end() override { ++ended; }
        std::vector<std::string> began;
        std::vector<int64_t> values;
        int ended = 0;
    } progress;
    ProgressListener::install(&progress);
    // Gives count modules with UIDs running on from first. The starts are far enough apart that
    // the two sets and the group never share one.
    auto modules = [](size_t count, size_t first) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += "<Nodlet id=\"UID_" + std::to_string(first + i) + "\" type=\"com.tarvik.test.Preset\"/>\n";
        return text;
    };
    // Groups count with what they hold.
    const std::string inner = "<NodletGroup id=\"UID_800000\" displayName=\"Inner\">\n" + modules(400, 810000) +
                              "</NodletGroup>\n";
    LogCapture quiet;
    {
        // 599 modules, the group and the 400 inside it make 1000, the number from which progress
        // is shown. The tree is deleted at the end of this scope, so the next load finds its UIDs
        // free.
        auto root = load(patch(modules(599, 800001) + inner));
        ASSERT_NE(root, nullptr);
        // Only direct children count here: 599 modules and the group.
        EXPECT_EQ(root->getChildMap().size(), 600u);
    }
    EXPECT_EQ(progress.began, std::vector<std::string>{"Loading patch|Building 1000 modules|1000"});
    ASSERT_FALSE(progress.values.empty());
    // Values may repeat but must not fall, and the last one has to reach the maximum given at the
    // start.
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_EQ(progress.values.back(), 1000);
    EXPECT_EQ(progress.ended, 1);

    // One module fewer loads unseen.
    progress.began.clear();
    // 598, the group and its 400 make 999.
    EXPECT_NE(load(patch(modules(598, 800001) + inner)), nullptr);
    EXPECT_TRUE(progress.began.empty());

    // Past the limit nothing is built at all.
    const size_t limit = XMLSerializer::kMaxModules;
    XMLSerializer s;
    // The group and its 400 modules on top of limit - 400 give limit + 1, the smallest number that
    // is refused.
    EXPECT_EQ(s.loadText(patch(modules(limit - 400, 1000000) + inner), &c.context, nullptr), nullptr);
    EXPECT_EQ(s.loadError, "the patch holds more than 100000 modules, the most a patch may hold");
    // Neither the first module at the top nor the first one inside the group exists, so the count
    // was made before anything was built.
    EXPECT_EQ(findNodletByUID("UID_1000000"), nullptr);
    EXPECT_EQ(findNodletByUID("UID_810000"), nullptr);
    EXPECT_TRUE(progress.began.empty());
    // The listener is a local object, so it must not stay installed when the test returns.
    ProgressListener::install(nullptr);
}

TEST_F(LoadTest, DamagedInputNeverCrashesAndBuildsNothing)
{
    ScratchFolder folder;
    const std::string good = patch("<Nodlet id=\"UID_900070\" type=\"com.tarvik.test.Preset\"/>\n");
    // The cases fail at different stages: no text, no XML, a patch cut in half, another root, a
    // comment only, a layout without a group, and long runs that never become a proper element.
    const std::string cases[] = {
        "",
        "not xml at all",
        good.substr(0, good.size() / 2),
        "<?xml version=\"1.0\"?><NodletSelection/>",
        "<?xml version=\"1.0\"?><!-- nothing -->",
        "<?xml version=\"1.0\"?><BoardLayout><Automation/></BoardLayout>",
        std::string(300, '<'),
        "<BoardLayout>" + std::string(5000, 'x') + "<NodletGroup" + std::string(2000, ' ') + "/></BoardLayout",
    };
    LogCapture log;
    for (const std::string& text : cases) {
        // A new serializer for each text, so the loadError checked below belongs to this text and
        // not to the one before.
        XMLSerializer s;
        EXPECT_FALSE(s.loadText(text, &c.context, nullptr)) << text.substr(0, 40);
        EXPECT_FALSE(s.loadError.empty());
    }
    std::string deep;
    // Thousands of groups opened inside one another and never closed. Code that called itself once
    // per level without a limit could run out of stack here instead of returning a failure.
    for (int i = 0; i < 5000; ++i)
        deep += "<NodletGroup>";
    XMLSerializer s;
    EXPECT_FALSE(s.loadText("<BoardLayout>" + deep, &c.context, nullptr));
    // A path with no file behind it fails with the same empty result as damaged text.
    EXPECT_FALSE(s.load(folder / "missing.nodlet", &c.context, nullptr));
}

} // namespace
} // namespace tarvik::test
