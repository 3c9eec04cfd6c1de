// nodlet-probe <format> <candidate>: probes one plug-in candidate for
// ProbeRunner and writes the results on descriptor 3 (ProbeReport). Exits 0
// when the probe ended (with or without records), 2 when it failed; once
// the answer is written it ends at once, so that no plug-in's teardown at
// exit can spoil a complete answer.
#include "hosts/PluginHosts.h"
#include "hosts/common/ProbeReport.h"

#include <exception>
#include <string>
#include <unistd.h>

// Under a sanitizer a plug-in that crashes here dies by its signal, as it
// does in a plain build, instead of the sanitizer's report and exit: the
// runner tells a crash by the signal. Unused where no sanitizer asks for it.
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigill=0:handle_sigfpe=0:handle_abort=0";
}

namespace {

int probe(int argc, char** argv)
{
    using namespace tarvik;
    ProbeReport report;
    if (argc != 3) {
        report.fail("usage: nodlet-probe <format> <candidate>");
        return 2;
    }
    const PluginHost* format = findPluginHost(argv[1]);
    if (!format) {
        report.fail(std::string("no plug-in format named ") + argv[1]);
        return 2;
    }
    try {
        format->probe(argv[2], report);
    } catch (const std::exception& e) {
        report.fail(e.what());
        return 2;
    } catch (...) {
        report.failUnknown("no standard exception");
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    _exit(probe(argc, argv));
}
