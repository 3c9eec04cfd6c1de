#include "document/catalog/CatalogSerializer.h"

#include "document/ProgressListener.h"
#include "document/SafeFileWriter.h"
#include "document/xml/SerializerBase.h"
#include "document/xml/XMLInput.h"
#include "document/catalog/CatalogException.h"
#include "document/catalog/HttpTransfer.h"
#include "model/context/UserMessenger.h"
#include "platform/folders/Folders.h"
#include "util/Log.h"
#include "util/XmlReading.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tarvik {

using tinyxml2::XMLElement;

namespace {

constexpr uint64_t kMaxCatalogBytes = uint64_t(32) << 20;

std::string attribute(const XMLElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value ? std::string(value) : std::string();
}

uint32_t leadingNumber(const char* text)
{
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min<uint64_t>(value * 10 + uint64_t(*text - '0'), UINT32_MAX);
    return uint32_t(value);
}

std::string versionText(uint32_t major, uint32_t minor)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u", major, minor);
    return text;
}

} // namespace

void CatalogSerializer::splitVersion(const char* text, uint32_t fallbackMajor, uint32_t fallbackMinor,
                                     uint32_t& major, uint32_t& minor)
{
    const char* dot = text ? std::strchr(text, '.') : nullptr;
    if (!dot) {
        major = fallbackMajor;
        minor = fallbackMinor;
        return;
    }
    major = leadingNumber(text);
    minor = leadingNumber(dot + 1);
}

void CatalogSerializer::load(const std::string& source, std::vector<CatalogEntry>& catalogue, bool remote)
{
    std::string text;
    if (remote) {
        HttpTransfer::Options options;
        options.maxBytes = kMaxCatalogBytes;
        const HttpTransfer::Result result = HttpTransfer::fetch(source, text, options);
        if (!result.ok)
            throw CatalogException(result.error);
        Log::info("CatalogSerializer::load start CURL passed");
    } else {
        Log::info("CatalogSerializer::load start");
        std::ifstream in(source, std::ios::binary);
        std::ostringstream bytes;
        if (in)
            bytes << in.rdbuf();
        text = bytes.str();
    }
    if (!text.empty())
        loadText(text, catalogue);
    Log::info("CatalogSerializer::load end");
}

bool CatalogSerializer::loadFile(const std::string& path, std::vector<CatalogEntry>& catalogue,
                                 std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf()) || bytes.str().size() > kMaxCatalogBytes) {
        error = "cannot read " + path;
        return false;
    }
    if (!loadText(bytes.str(), catalogue)) {
        error = path + " is not a catalogue";
        return false;
    }
    return true;
}

bool CatalogSerializer::loadText(std::string_view text, std::vector<CatalogEntry>& catalogue)
{
    tinyxml2::XMLDocument document;
    std::string why;
    if (!parseXml(text, document, why))
        return false;
    const XMLElement* root = document.FirstChildElement();
    if (!root)
        return false;
    for (const XMLElement* e = root->FirstChildElement("CatalogEntry"); e; e = e->NextSiblingElement("CatalogEntry")) {
        CatalogEntry entry;
        entry.name = attribute(*e, "name");
        entry.type = attribute(*e, "type");
        entry.url = attribute(*e, "url");
        entry.email = attribute(*e, "email");
        entry.author = attribute(*e, "author");
        entry.displayPath = attribute(*e, "displayPath");
        if (const tinyxml2::XMLNode* first = e->FirstChild(); first && first->Value())
            entry.description = first->ToText() ? first->Value() : "";
        splitVersion(e->Attribute("version"), 1, 0, entry.versionMajor, entry.versionMinor);
        splitVersion(e->Attribute("nodletVersion"), 0, 9, entry.programVersionMajor, entry.programVersionMinor);
        catalogue.push_back(std::move(entry));
    }
    return true;
}

std::vector<CatalogEntry> CatalogSerializer::buildFromFiles(const std::set<std::string>& files, bool showProgress,
                                                            bool announce)
{
    Log::info("CatalogSerializer::buildFromFiles start");
    std::vector<CatalogEntry> entries;
    ProgressListener* progress = showProgress ? ProgressListener::shown() : nullptr;
    if (progress)
        progress->begin("Updating groups cache", "Processing: ", int64_t(files.size()),
                        ProgressListener::Look::Catalogue);
    int64_t index = 0;
    for (const std::string& path : files) {
        if (progress)
            progress->update(index, "Processing: " + path);
        ++index;
        tinyxml2::XMLDocument document;
        std::string error;
        if (!XMLInput::parseFile(path, document, error))
            continue;
        const XMLElement* layout = document.FirstChildElement("BoardLayout");
        const XMLElement* group = layout ? layout->FirstChildElement("NodletGroup") : nullptr;
        if (!group)
            continue;
        std::string fileName;
        wrap_FilenameFilename(path, fileName, true);
        CatalogEntry entry;
        entry.name = XMLInput::text(*group, "displayName");
        entry.type = XMLInput::text(*group, "type");
        entry.author = XMLInput::text(*group, "author");
        entry.displayPath = XMLInput::text(*group, "displayPath");
        const std::string version = XMLInput::text(*group, "version");
        splitVersion(version.c_str(), 1, 0, entry.versionMajor, entry.versionMinor);
        if (entry.type.empty())
            entry.type = "com.tarvik.groups." + fileName;
        if (entry.name.empty())
            entry.name = fileName;
        entry.url = path;
        entry.programVersionMajor = 1;
        entry.programVersionMinor = 0;
        entries.push_back(std::move(entry));
    }
    Log::info("CatalogSerializer::buildFromFiles end");
    if (showProgress) {
        if (progress)
            progress->end();
        char message[256];
        std::snprintf(message, sizeof message, "%d groups found", int(entries.size()));
        if (announce)
            UserMessenger::message(message, UserMessenger::Information);
        else
            Log::info("%s", message);
    }
    return entries;
}

void CatalogSerializer::classify(const std::vector<CatalogEntry>& local, const CatalogEntry& remote,
                                 std::vector<CatalogEntry>& upgradable, std::vector<CatalogEntry>& missing)
{
    for (const CatalogEntry& mine : local) {
        if (mine.type != remote.type)
            continue;
        if (remote.versionMajor > mine.versionMajor ||
            (remote.versionMajor == mine.versionMajor && remote.versionMinor > mine.versionMinor))
            upgradable.push_back(remote);
        return;
    }
    missing.push_back(remote);
}

std::string CatalogSerializer::text(const std::vector<CatalogEntry>& catalogue)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                      "<Catalog xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xsi:noNamespaceSchemaLocation='Catalog.xsd'>\n";
    auto put = [&out](const char* name, const std::string& value) {
        out += ' ';
        out += name;
        out += "=\"";
        out += SerializerBase::escape(value);
        out += '"';
    };
    for (const CatalogEntry& e : catalogue) {
        out += "\t<CatalogEntry";
        put("type", e.type);
        put("name", e.name);
        put("displayPath", e.displayPath);
        put("author", e.author);
        put("url", e.url);
        put("email", e.email);
        put("version", versionText(e.versionMajor, e.versionMinor));
        put("nodletVersion", versionText(e.programVersionMajor, e.programVersionMinor));
        out += '>';
        out += SerializerBase::escape(e.description);
        out += "</CatalogEntry>\n";
    }
    out += "</Catalog>\n";
    return out;
}

bool CatalogSerializer::save(const std::vector<CatalogEntry>& catalogue, const std::string& path)
{
    SafeFileWriter writer(path);
    std::string error;
    if (writer.open(error)) {
        writer.stream() << text(catalogue);
        if (writer.commit(false, error))
            return true;
    }
    Log::error("Unable to write the catalogue %s: %s", path.c_str(), error.c_str());
    return false;
}

} // namespace tarvik
