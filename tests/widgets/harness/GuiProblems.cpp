/*
 * Gathers toolkit complaints from GLib's default log handler, the wx assertion handler and the wx
 * log target into one list. The three recorders hand their text to add, which echoes it to stderr
 * and stores it under a mutex; take empties the list, so a problem is reported to one taker. The
 * GLib handler is set apart from the two wx hooks, so that it can be in place before the toolkit
 * starts.
 */
#include "widgets/harness/GuiProblems.h"

#include <glib.h>
#include <wx/debug.h>
#include <wx/log.h>

#include <cstdio>
#include <mutex>

namespace tarvik::test {

namespace {

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

std::vector<std::string>& recorded()
{
    static std::vector<std::string> list;
    return list;
}

void glibHandler(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    // The level is a set of bits that can carry flags besides the severity, so it is tested by
    // mask and not by equality.
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        const char* kind = (level & G_LOG_LEVEL_CRITICAL) ? "critical" : (level & G_LOG_LEVEL_ERROR) ? "error" : "warning";
        GuiProblems::add(std::string(domain ? domain : "?") + " " + kind + ": " + (message ? message : ""));
    }
    g_log_default_handler(domain, level, message, nullptr);
}

void assertHandler(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    GuiProblems::add("toolkit assertion " + std::string(file.utf8_str()) + ":" + std::to_string(line) + " in "
                     + std::string(func.utf8_str()) + ": " + std::string(cond.utf8_str()) + " "
                     + std::string(msg.utf8_str()));
}

// Prints every toolkit log message; errors and warnings are problems (and a
// GUI program's default target would put up message boxes for them).
class RecordingLog : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        std::fprintf(stderr, "wx: %s\n", static_cast<const char*>(text.utf8_str()));
        // The wx levels count upwards from the gravest, so this takes fatal errors, errors and
        // warnings, and leaves plain messages merely printed.
        if (level <= wxLOG_Warning)
            GuiProblems::add("toolkit log: " + std::string(text.utf8_str()));
    }
};

} // namespace

void GuiProblems::install()
{
    g_log_set_default_handler(glibHandler, nullptr);
}

void GuiProblems::installToolkitHooks()
{
    wxSetAssertHandler(assertHandler);
    // SetActiveTarget hands back the former target, which then belongs to the caller.
    delete wxLog::SetActiveTarget(new RecordingLog);
}

void GuiProblems::add(const std::string& problem)
{
    std::fprintf(stderr, "GUI problem: %s\n", problem.c_str());
    std::lock_guard guard(lock());
    recorded().push_back(problem);
}

std::vector<std::string> GuiProblems::take()
{
    std::lock_guard guard(lock());
    std::vector<std::string> out;
    // Swapping under the lock means a problem added at the same moment lands in this batch or the
    // next, and in one of them only.
    out.swap(recorded());
    return out;
}

} // namespace tarvik::test
