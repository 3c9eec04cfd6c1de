/*
 * Loads, merges and rewrites one text file per domain. The constructor fills values_ through
 * readFile and parse; setValue changes only memory and notes the key in pending_. synchronize
 * reads the file again, lays the pending keys over it and passes the result to writeFile, which
 * turns it into text with format. forDomain gives callers in the process one shared store per
 * domain, so they see the same values_ and pending_. In synchronize the store's lock is taken
 * first and the lock file second.
 */
#include "platform/preferences/PPreferences.h"

#include "platform/folders/PStandardFolders.h"
#include "platform/preferences/PTextEncoding.h"
#include "util/FolderSync.h"
#include "util/Log.h"
#include "util/threads/MutexLocker.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// File format, one entry a line, fields separated by a tab:
//   NodletPreferences 1
//   int  <key> <decimal>        str  <key> <text>
//   bool <key> 0|1              real <key> <shortest round-trip decimal>
//   end  <number of entries>
// Keys and texts escape "\" "\t" "\n" "\r" as \\ \t \n \r. The trailer with
// the count is what tells a whole file from a truncated one.

namespace tarvik {

namespace {

const char* const kHeader = "NodletPreferences 1";
// 16777216 bytes; a file of exactly this size is still read.
constexpr size_t kMaxFileBytes = 16u << 20;

// Leaves no raw tab or line break in a field, so parse can split on them. Doubling the backslash
// keeps it reversible: a tab becomes \t, while a backslash followed by the letter t becomes \\t.
std::string escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Strict inverse of escape: a backslash at the very end or before an unknown letter gives false,
// and out then holds only the part decoded so far.
bool unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

template <class T>
bool parseNumber(std::string_view text, T& value)
{
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Without the end test "12x" would pass as 12. A number too large for T sets ec, and an
    // unsigned T takes no minus sign.
    return ec == std::errc() && ptr == end;
}

// Serialises the read-merge-write of synchronize() between processes (both
// builds of the application share the domain). Best effort: without the lock
// file the flush still goes ahead.
class FileLock {
public:
    // The lock file is created on first use and stays there afterwards. O_NOFOLLOW makes the open
    // fail when the path is a symbolic link.
    explicit FileLock(const std::string& path)
        : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        if (fd_ >= 0) {
            // Blocks until the other holder lets go. A signal restarts the wait; another error
            // ends the loop without the lock.
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

// A local static is built on the first call, so the registry can be used while other globals are
// still being constructed.
std::mutex& registryLock()
{
    static std::mutex m;
    return m;
}

std::map<std::string, std::shared_ptr<PPreferences>>& registry()
{
    static std::map<std::string, std::shared_ptr<PPreferences>> stores;
    return stores;
}

} // namespace

// Takes no lock, since no other thread can know the object yet. Damaged and Unreadable both start
// empty here, but synchronize() replaces only a damaged file and refuses to touch an unreadable
// one.
PPreferences::PPreferences(std::string domain, std::string filePath)
    : domain_(std::move(domain)), filePath_(std::move(filePath))
{
    std::string why;
    switch (readFile(values_, why)) {
    case FileState::Missing:
    case FileState::Good:
        break;
    case FileState::Damaged:
        values_.clear();
        Log::error("Preferences file %s is damaged (%s); using the defaults until the next flush",
                   filePath_.c_str(), why.c_str());
        break;
    case FileState::Unreadable:
        values_.clear();
        Log::error("Preferences file %s cannot be read (%s); using the defaults",
                   filePath_.c_str(), why.c_str());
        break;
    }
}

bool PPreferences::isUsableDomain(const std::string& domain)
{
    if (domain.empty() || domain == "." || domain == ".." || !PIsValidUtf8(domain))
        return false;
    for (char c : domain) {
        // The cast matters where char is signed: byte 0xC3 would be -61, count as below 0x20 and
        // shut out valid non-ASCII names.
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

std::string PPreferences::storeFolder()
{
    // A variable that is set but empty counts as not set.
    if (const char* dir = getenv("NODLET_PREFERENCES_DIR"); dir && *dir)
        return dir;
    return PUserConfigFolder();
}

// Does not check the domain; forDomain has done that before it calls. An empty result means there
// is no folder.
std::string PPreferences::filePathFor(const std::string& domain)
{
    std::string folder = storeFolder();
    if (folder.empty())
        return {};
    return folder + "/" + domain + ".prefs";
}

std::shared_ptr<PPreferences> PPreferences::forDomain(const std::string& domain)
{
    if (!isUsableDomain(domain))
        return nullptr;
    // Held through lookup, file read and insertion. Otherwise two threads asking for a new domain
    // could each build a store, and values set in one would not show in the other.
    std::lock_guard guard(registryLock());
    auto& stores = registry();
    auto it = stores.find(domain);
    if (it != stores.end())
        return it->second;
    std::string path = filePathFor(domain);
    if (path.empty()) {
        Log::error("No folder for the preferences of %s", domain.c_str());
        return nullptr;
    }
    auto store = std::make_shared<PPreferences>(domain, path);
    stores.emplace(domain, store);
    return store;
}

// A caller that still holds a shared_ptr keeps its old store alive; the next forDomain then builds
// a second one with separate memory for the same domain.
void PPreferences::forgetAllDomains()
{
    std::lock_guard guard(registryLock());
    registry().clear();
}

std::optional<PPreferences::Value> PPreferences::copyValue(const std::string& key) const
{
    MutexLocker locker(lock_);
    if (!locker) {
        Log::error("PPreferences::copyValue MutexLocker FAILED!");
        return std::nullopt;
    }
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    // Returned as a copy, so the caller can use it after the lock is gone and another thread has
    // changed the entry.
    return it->second;
}

void PPreferences::setValue(const std::string& key, Value value)
{
    MutexLocker locker(lock_);
    if (!locker) {
        Log::error("PPreferences::setValue MutexLocker FAILED!");
        return;
    }
    values_[key] = std::move(value);
    // Only keys noted here are written over the file's content by synchronize(). A key set several
    // times is kept once and flushed with its last value.
    pending_.insert(key);
}

bool PPreferences::synchronize()
{
    MutexLocker locker(lock_);
    if (!locker) {
        Log::error("PPreferences::synchronize MutexLocker FAILED!");
        return false;
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(filePath_).parent_path();
    // Must come before the FileLock, whose file lies in the same folder. A folder that exists
    // already is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        Log::error("Cannot create the preferences folder %s: %s", folder.c_str(),
                   ec.message().c_str());
        return false;
    }
    // Held from the read to the rename, because a flush by another process in between would be
    // overwritten. The lock sits on a separate file since the rename puts a new file under the
    // preferences name, and a lock on the old one would no longer keep others out.
    FileLock otherProcesses(filePath_ + ".lock");
    Map merged;
    std::string why;
    switch (readFile(merged, why)) {
    case FileState::Missing:
    case FileState::Good:
        break;
    // The content is unknown and may be whole, so nothing is written over it.
    case FileState::Unreadable:
        Log::error("Preferences file %s cannot be read (%s); not replacing it",
                   filePath_.c_str(), why.c_str());
        return false;
    case FileState::Damaged: {
        merged.clear();
        const std::string kept = filePath_ + ".damaged";
        // The rename replaces an earlier ".damaged" file, so just the latest one is kept.
        if (rename(filePath_.c_str(), kept.c_str()) != 0) {
            Log::error("Preferences file %s is damaged (%s) and cannot be kept as %s: %s",
                       filePath_.c_str(), why.c_str(), kept.c_str(), strerror(errno));
            return false;
        }
        Log::error("Preferences file %s was damaged (%s); kept as %s", filePath_.c_str(),
                   why.c_str(), kept.c_str());
        break;
    }
    }
    // Say the file now holds a=1 and b=5, while memory holds a=3, set here, and b=2 from an older
    // read. Only a is pending, so the result is a=3 and b=5.
    for (const auto& key : pending_) {
        auto it = values_.find(key);
        if (it != values_.end())
            merged[key] = it->second;
    }
    if (!writeFile(merged))
        return false;
    // Memory takes over the merged map, which is how changes by other processes become visible to
    // copyValue. pending_ is cleared only after the write has succeeded.
    values_ = std::move(merged);
    pending_.clear();
    return true;
}

// The map is ordered by key, so equal maps give equal text. An empty map still gives a header and
// an end line with count 0.
std::string PPreferences::format(const Map& values)
{
    std::string out = kHeader;
    out += '\n';
    for (const auto& [key, value] : values) {
        switch (value.type) {
        case Value::Type::Integer:
            out += "int\t" + escape(key) + '\t' + std::to_string(value.integer);
            break;
        case Value::Type::Text:
            out += "str\t" + escape(key) + '\t' + escape(value.text);
            break;
        case Value::Type::Boolean:
            out += "bool\t" + escape(key) + '\t' + (value.integer ? "1" : "0");
            break;
        case Value::Type::Real: {
            char buf[64];
            // Without a precision argument to_chars writes the shortest text that reads back as
            // the same double, at most 24 characters, so the buffer is large enough.
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value.real);
            out += "real\t" + escape(key) + '\t' +
                   (ec == std::errc() ? std::string(buf, end) : std::string("0"));
            break;
        }
        }
        out += '\n';
    }
    out += "end\t" + std::to_string(values.size()) + '\n';
    return out;
}

// Entries collect in a local map and reach values only after the end line has been checked, so a
// file is taken whole or not at all.
bool PPreferences::parse(const std::string& text, Map& values, std::string& why)
{
    values.clear();
    Map parsed;
    std::string_view rest(text);
    size_t lineNumber = 0;
    bool ended = false;
    while (!rest.empty()) {
        size_t eol = rest.find('\n');
        // Each line must end in a line break, the last one too. Otherwise an end line cut from 123
        // to 12 could not be told from a real count.
        if (eol == std::string_view::npos) {
            why = "last line is cut off";
            return false;
        }
        std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol + 1);
        ++lineNumber;
        if (ended) {
            why = "text after the end line";
            return false;
        }
        if (lineNumber == 1) {
            if (line != kHeader) {
                why = "not a preferences file";
                return false;
            }
            continue;
        }
        size_t tab1 = line.find('\t');
        if (tab1 == std::string_view::npos) {
            why = "line " + std::to_string(lineNumber) + " has no fields";
            return false;
        }
        std::string_view type = line.substr(0, tab1);
        std::string_view fields = line.substr(tab1 + 1);
        if (type == "end") {
            size_t count = 0;
            // Compares with the number of distinct keys: two lines for the same key and a count of
            // 2 leave one entry in the map and fail.
            if (!parseNumber(fields, count) || count != parsed.size()) {
                why = "entry count does not match";
                return false;
            }
            ended = true;
            continue;
        }
        size_t tab2 = fields.find('\t');
        std::string key;
        if (tab2 == std::string_view::npos || !unescape(fields.substr(0, tab2), key)) {
            why = "line " + std::to_string(lineNumber) + " has a bad key";
            return false;
        }
        std::string_view raw = fields.substr(tab2 + 1);
        Value value;
        // Stays false for a type word that matches no branch, so an unknown type makes the whole
        // file count as damaged.
        bool ok = false;
        if (type == "int") {
            int64_t v = 0;
            ok = parseNumber(raw, v);
            value = Value::ofInteger(v);
        } else if (type == "str") {
            std::string v;
            ok = unescape(raw, v);
            value = Value::ofText(std::move(v));
        } else if (type == "bool") {
            ok = raw == "0" || raw == "1";
            value = Value::ofBoolean(raw == "1");
        } else if (type == "real") {
            double v = 0.0;
            ok = parseNumber(raw, v);
            value = Value::ofReal(v);
        }
        if (!ok) {
            why = "line " + std::to_string(lineNumber) + " has a bad value";
            return false;
        }
        parsed[key] = std::move(value);
    }
    if (!ended) {
        // A file of zero bytes is damaged, not an empty store; only a file that does not exist
        // counts as Missing.
        why = lineNumber == 0 ? "file is empty" : "end line is missing";
        return false;
    }
    values = std::move(parsed);
    return true;
}

PPreferences::FileState PPreferences::readFile(Map& values, std::string& why) const
{
    values.clear();
    int fd = open(filePath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return FileState::Missing;
        why = strerror(errno);
        return FileState::Unreadable;
    }
    struct stat info{};
    // Opening a folder read-only succeeds, so this test is what turns it down.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        why = "not a regular file";
        return FileState::Unreadable;
    }
    if (size_t(info.st_size) > kMaxFileBytes) {
        close(fd);
        why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return FileState::Damaged;
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = strerror(errno);
            close(fd);
            return FileState::Unreadable;
        }
        if (n == 0)
            break;
        text.append(buffer, size_t(n));
        // The size from fstat can be out of date by now; checking again keeps a growing file from
        // filling memory.
        if (text.size() > kMaxFileBytes) {
            close(fd);
            why = "grew while being read";
            return FileState::Damaged;
        }
    }
    close(fd);
    if (!parse(text, values, why)) {
        values.clear();
        return FileState::Damaged;
    }
    return FileState::Good;
}

// The new text goes to a temporary file in the same folder, because rename is atomic only within
// one file system. A reader finds either the old file or the new one, complete.
bool PPreferences::writeFile(const Map& values) const
{
    const std::filesystem::path target(filePath_);
    std::string temp = filePath_ + ".XXXXXX";
    // mkostemp overwrites the six X in temp, so from here on temp is the real name that rename and
    // unlink need.
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        Log::error("Cannot create a temporary file beside %s: %s", filePath_.c_str(),
                   strerror(errno));
        return false;
    }
    const std::string text = format(values);
    bool ok = fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take only part of the text, and the loop goes on from done. Zero counts as
        // failure so that the loop cannot spin.
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // empty or partial file.
    ok = ok && fsync(fd) == 0;
    // close stands on the left so that it runs even after an earlier failure; the descriptor would
    // leak otherwise.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), filePath_.c_str()) == 0;
    if (!ok) {
        Log::error("Cannot write the preferences file %s: %s", filePath_.c_str(), strerror(errno));
        unlink(temp.c_str());
        return false;
    }
    syncFolderOf(target.string());  // the rename itself lasts through a crash
    return true;
}

} // namespace tarvik
