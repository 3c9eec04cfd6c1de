#include "platform/launcher/PLauncher.h"

#include <cctype>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace tarvik {

namespace {

std::string& urlOpener()
{
    static std::string program = "xdg-open";
    return program;
}

bool isSchemeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+'
        || c == '-' || c == '.';
}

} // namespace

bool PLaunchDetached(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv[0].empty())
        return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool PIsOpenableUrl(const char* text)
{
    if (!text)
        return false;
    const char* p = text;
    if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')))
        return false;
    while (isSchemeChar(*p))
        ++p;
    if (*p != ':' || p[1] == '\0')
        return false;
    for (; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c >= 0x7f)
            return false;
    }
    return true;
}

bool POpenUrl(const char* url)
{
    if (!PIsOpenableUrl(url))
        return false;
    return PLaunchDetached({urlOpener(), url});
}

void PSetUrlOpener(const std::string& program)
{
    urlOpener() = program;
}

std::string PUrlOpener()
{
    return urlOpener();
}

bool PIsWebUrl(const char* text)
{
    if (!PIsOpenableUrl(text))
        return false;
    const std::string url(text);
    const std::string scheme = url.substr(0, url.find(':'));
    std::string lower;
    for (char c : scheme)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "http" || lower == "https" || lower == "mailto";
}

void startBrowser(const char* url)
{
    if (PIsWebUrl(url))
        POpenUrl(url);
}

} // namespace tarvik
