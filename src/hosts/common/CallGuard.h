#pragma once
#include <cstddef>
#include <exception>
#include <string>
#include <utility>

namespace tarvik {

// Runs one call into a plug-in and catches whatever it throws, standard or
// not, so that foreign code can neither end the program nor unwind through
// the host. The caller reports the failure (ProblemReporter) with the
// operation's name and arguments.
//
// Threads: whichever thread makes the call; no state.
class CallGuard {
public:
    // True when f returned; false when it threw. Then what (when given,
    // whatSize bytes) holds the standard exception's text, cut to fit, and
    // standard tells whether there was one. Neither allocates.
    template <typename F>
    static bool run(F&& f, char* what = nullptr, size_t whatSize = 0, bool* standard = nullptr) noexcept
    {
        try {
            std::forward<F>(f)();
            return true;
        } catch (const std::exception& e) {
            copyText(what, whatSize, e.what());
            if (standard)
                *standard = true;
        } catch (...) {
            copyText(what, whatSize, "");
            if (standard)
                *standard = false;
        }
        return false;
    }

private:
    static void copyText(char* to, size_t size, const char* text) noexcept
    {
        if (!to || size == 0)
            return;
        size_t i = 0;
        for (; text && text[i] && i + 1 < size; ++i)
            to[i] = text[i];
        to[i] = '\0';
    }
};

} // namespace tarvik
