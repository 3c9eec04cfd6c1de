#pragma once
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarvik::test {

// Runs a program (found on PATH) with an argument vector, never a shell;
// its standard output goes to out when given, standard error is dropped.
// True when it ran and exited with status 0.
inline bool runTool(const std::vector<std::string>& argv, std::string* out = nullptr)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (int devNull = ::open("/dev/null", 1); devNull >= 0)
            dup2(devNull, STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[65536];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        if (out)
            out->append(buffer, size_t(n));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool toolAvailable(const std::string& name)
{
    return runTool({"sh", "-c", "command -v \"$0\"", name});
}

// Interleaved floats of a file as a program decodes it ("sox FILE -t f32 -",
// "ffmpeg -i FILE -f f32le -").
inline std::vector<float> floatsOf(const std::string& bytes)
{
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

} // namespace tarvik::test
