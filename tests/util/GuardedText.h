#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

namespace tarvik::test {

// A copy of a text that ends a readable page: the byte after the text is a
// terminating zero, the last readable byte, and the next page cannot be read.
// A parser that reads past the text's end (or past its zero) faults at once,
// also in code built without the address sanitizer, such as system libraries.
class GuardedText {
public:
    explicit GuardedText(std::string_view text)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t pages = (text.size() + 1 + page - 1) / page;
        length_ = (pages + 1) * page;
        void* map = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) {
            map_ = nullptr;
            return;
        }
        map_ = static_cast<char*>(map);
        mprotect(map_ + pages * page, page, PROT_NONE);
        char* start = map_ + pages * page - text.size() - 1;
        std::memcpy(start, text.data(), text.size());
        start[text.size()] = '\0';
        view_ = std::string_view(start, text.size());
    }
    ~GuardedText()
    {
        if (map_)
            munmap(map_, length_);
    }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    std::string_view view() const { return view_; }
    const char* c_str() const { return view_.data(); }

private:
    char* map_ = nullptr;
    size_t length_ = 0;
    std::string_view view_;
};

} // namespace tarvik::test
