// Presets documents as presets files and patches hold them. Input: the
// document. Whatever it says, reading it into a module never crashes, and
// the presets read are written back as a document that reads back to the
// same text.
#include "FuzzSupport.h"
#include "document/PresetSerializer.h"
#include "document/xml/XMLInput.h"
#include "model/context/DSPInfo.h"
#include "model/registry/Factory.h"
#include "model/module/Nodlet.h"
#include "modules/Register.h"
#include "util/Log.h"

#include <memory>
#include <sstream>
#include <string>
#include <tinyxml2.h>

namespace {

std::unique_ptr<tarvik::Nodlet> module(tarvik::DSPInfo& dsp)
{
    std::unique_ptr<tarvik::Nodlet> m(tarvik::Factory::instance()->newInstance(nullptr, "com.tarvik.Gain", ""));
    m->init(nullptr, &dsp);
    return m;
}

std::string written(tarvik::Nodlet& m)
{
    std::ostringstream out;
    tarvik::PresetSerializer::writePresets(out, m);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        tarvik::Log::setSink([](tarvik::Log::Level, const std::string&) {}, true);
        tarvik::registerBuiltinModules();
        tarvik::Factory::setSetup(tarvik::FactorySetup::standard());
        return true;
    }();
    (void)quiet;
    static tarvik::DSPInfo dsp{44100, 64, 512, 2, 0, 0};
    tinyxml2::XMLDocument document;
    std::string error;
    if (!tarvik::XMLInput::parseText(std::string(reinterpret_cast<const char*>(data), size), document, error))
        return 0;
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (!root)
        return 0;
    auto first = module(dsp);
    tarvik::PresetSerializer reader;
    reader.readPresets(*root, *first, "", 0, 0);
    const std::string text = written(*first);

    tinyxml2::XMLDocument again;
    NODLET_FUZZ_CHECK(tarvik::XMLInput::parseText(text, again, error));
    auto second = module(dsp);
    reader.readPresets(*again.FirstChildElement(), *second, "", 0, 0);
    NODLET_FUZZ_CHECK(written(*second) == text);
    return 0;
}
