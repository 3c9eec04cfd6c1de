// Loads the device library as a mixer does, asks it to launch the program and
// prints the path of the program it started (its child), then ends that
// program.
//   nodlet_device_launch <device library>
// Exit status 0 when the library reported the launch and a child runs.
#include <dirent.h>
#include <dlfcn.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The first process whose parent is this one, or 0.
pid_t findChild()
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return 0;
    pid_t found = 0;
    while (dirent* entry = ::readdir(proc)) {
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // "pid (name) state ppid ...": the name may hold spaces.
        const size_t close = line.rfind(')');
        char state = 0;
        int parent = 0;
        if (close != std::string::npos && std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2
            && parent == ::getpid()) {
            found = pid;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

std::string programOf(pid_t pid)
{
    char path[4096];
    const ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

void endChild(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(50000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <device library>\n", argv[0]);
        return 2;
    }
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], ::dlerror());
        return 1;
    }
    using Launch = int32_t (*)();
    auto launch = reinterpret_cast<Launch>(::dlsym(library, "RWDEFLaunchPanelApp"));
    if (!launch) {
        std::fprintf(stderr, "no RWDEFLaunchPanelApp in %s\n", argv[1]);
        return 1;
    }
    const int32_t answer = launch();
    const pid_t child = findChild();
    std::printf("answer %d\nprogram %s\n", int(answer), child > 0 ? programOf(child).c_str() : "");
    std::fflush(stdout);
    if (child > 0)
        endChild(child);
    return answer == 1 && child > 0 ? 0 : 1;
}
