/*
 * Carries type descriptions from a probe child back to the host as escaped text lines. In the
 * child, report loads the bundle through SDKPluginFormat::probe and records one encoded line per
 * type; in the host, inChild runs that child and decodes its lines. encode and decode must change
 * together.
 */
#include "hosts/sdk/SDKProbe.h"

#include "hosts/common/ProbeReport.h"
#include "hosts/common/ProbeRunner.h"
#include "hosts/sdk/SDKPluginFormat.h"
#include "util/Log.h"

namespace tarvik {

namespace {

void appendEscaped(const std::string& text, std::string& out)
{
    // A raw tab would read as a field end, so it becomes a backslash and a letter. The backslash
    // itself is doubled, so a text that already holds a backslash followed by t comes back
    // unchanged.
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

std::string SDKProbe::encode(const PluginDescription& d)
{
    std::string line;
    appendEscaped(d.typeId, line);
    line += '\t';
    appendEscaped(d.name, line);
    line += '\t';
    appendEscaped(d.category, line);
    return line;
}

bool SDKProbe::decode(const std::string& line, PluginDescription& out)
{
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            // Undoes appendEscaped: backslash and t put a tab inside the field, while a raw tab
            // starts a new field. Another character after a backslash stands for itself, and a
            // lone backslash at the end of the line is kept.
            const char next = line[++i];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            fields.back() += c;
        }
    }
    // out is written only past this check, so a refused line leaves it untouched.
    if (fields.size() != 3)
        return false;
    out.typeId = fields[0];
    out.name = fields[1];
    out.category = fields[2];
    return true;
}

void SDKProbe::report(const std::string& candidate, ProbeReport& report)
{
    SDKPluginFormat format;
    for (const PluginDescription& d : format.probe(candidate))
        report.record(encode(d));
}

std::vector<PluginDescription> SDKProbe::inChild(const ProbeRunner& runner, const std::string& candidate)
{
    std::vector<PluginDescription> out;
    const ProbeResult result = runner.run(kFormatName, candidate);
    if (!result.ok()) {
        Log::error("Nodlet SDK: skipped, %s", result.summary(candidate).c_str());
        return out;
    }
    for (const std::string& line : result.records) {
        PluginDescription d;
        if (!decode(line, d)) {
            Log::error("Nodlet SDK: skipped a malformed probe record of %s", candidate.c_str());
            continue;
        }
        // The record holds no path; the one the host asked about is filled in here.
        d.bundlePath = candidate;
        out.push_back(std::move(d));
    }
    return out;
}

} // namespace tarvik
