#pragma once
#include <string>
#include <vector>

// Starting other programs and opening addresses with the desktop's default
// application. Programs get an argument vector; nothing goes through a shell.
// Any thread may call these.
namespace tarvik {

// Starts argv[0] (looked up in PATH) with the given arguments and does not
// wait for it; a detached thread reaps the child when it ends. False when the
// vector is empty or the program could not be started.
bool PLaunchDetached(const std::vector<std::string>& argv);

// True for an absolute URL: a scheme (a letter, then letters, digits, "+",
// "-" or "."), ":" and at least one more character, all printable ASCII
// without blanks. Such a text can never be taken for a command-line option.
bool PIsOpenableUrl(const char* text);

// Hands an openable URL to the URL opener as its one argument; false when the
// text is not an openable URL or the opener could not be started.
bool POpenUrl(const char* url);

// The program that opens URLs: "xdg-open" unless a test points it at a
// recorder. Not for use while another thread opens URLs.
void PSetUrlOpener(const std::string& program);
std::string PUrlOpener();

// True for an openable URL whose scheme is http, https or mailto (any case):
// the only addresses that texts of panels, skins and patches may open.
bool PIsWebUrl(const char* text);

// Asks the desktop to open a web or mail address (PIsWebUrl) with the user's
// default application. Never through a shell; anything else (file:, other
// schemes, option-like text) is ignored, since such texts come from patches
// and panels that anyone may have written. Nothing is reported either way.
void startBrowser(const char* url);

} // namespace tarvik
