#pragma once
#include <string>
#include <string_view>

namespace tarvik {

// The probe program's side of ProbeRunner's pipe: one line per result, a
// tag, a space and the text, ended by a line feed (line feeds and carriage
// returns inside the text become spaces):
//   "R <line>"  a record, in the format's own cache-line form
//   "I <text>"  an information line for the program's log
//   "E <text>"  an error line for the program's log
//   "F <text>"  the probe failed with a standard exception's text
//   "U <text>"  the probe failed with something that is no standard exception
// While a report is installed, the probe's own log lines reach the
// program's log through it.
//
// Threads: the probe program's main thread.
class ProbeReport {
public:
    explicit ProbeReport(int fd = kFd);
    ~ProbeReport();
    ProbeReport(const ProbeReport&) = delete;
    ProbeReport& operator=(const ProbeReport&) = delete;

    void record(std::string_view line) { send('R', line); }
    void info(std::string_view text) { send('I', text); }
    void error(std::string_view text) { send('E', text); }
    void fail(std::string_view text) { send('F', text); }
    void failUnknown(std::string_view text) { send('U', text); }

    static constexpr int kFd = 3;

private:
    void send(char tag, std::string_view text);
    int fd_;
};

} // namespace tarvik
