/*
 * Runs a libcurl transfer to its end on the calling thread, into a string or a file. fetch and
 * fetchToFile each fill a Session with a sink and the write callback that suits it; perform sets
 * up the handle, runs it and turns the outcome into a Result. Meanwhile libcurl calls
 * writeBounded, which checks the size and passes the block on, and progressOf, which can stop the
 * transfer. Nothing is delivered unless the Result is ok: the string stays empty, the temporary
 * file is removed.
 */
#include "document/catalog/HttpTransfer.h"

#include "platform/proxy/PProxy.h"
#include "util/Log.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace tarvik {

namespace {

// fetch and fetchToFile fill this by position, so the order of the fields matters. write has to
// match sink: curlWriteToString takes a CurlBuffer, curlWriteToFile a FILE.
struct Session {
    const HttpTransfer::Progress* progress = nullptr;
    uint64_t maxBytes = 0;
    uint64_t written = 0;
    void* sink = nullptr;
    size_t (*write)(char*, size_t, size_t, void*) = nullptr;
};

size_t writeBounded(char* data, size_t size, size_t count, void* user)
{
    auto* session = static_cast<Session*>(user);
    const uint64_t bytes = uint64_t(size) * count;
    // Counts the bytes that arrive, which also bounds a body of unannounced length. With a limit
    // of 100 and 90 written, 10 more are taken and 11 refused; answering fewer bytes than were
    // given makes libcurl end the transfer.
    if (session->written + bytes > session->maxBytes)
        return 0;
    session->written += bytes;
    return session->write(data, size, count, session->sink);
}

int progressOf(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* session = static_cast<Session*>(user);
    // An empty function must not be called, hence the test; a non-zero answer makes libcurl abort.
    if (session->progress && *session->progress && !(*session->progress)(int64_t(received), int64_t(total)))
        return 1;
    return 0;
}

std::string schemeOf(const std::string& url)
{
    const size_t end = url.find("://");
    std::string scheme = end == std::string::npos ? std::string() : url.substr(0, end);
    for (char& c : scheme)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

HttpTransfer::Result perform(const std::string& url, Session& session, const HttpTransfer::Options& options)
{
    static std::once_flag once;
    // libcurl's global set-up has to come before the first handle, and several jobs may get here
    // at the same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpTransfer::Result result;
    const std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https" && scheme != "file") {
        result.error = "Unsupported address: " + url;
        return result;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "Cannot start a transfer";
        return result;
    }
    // Zeroed, so that an empty text after a failure means libcurl wrote no details and
    // curl_easy_strerror is used.
    char errorText[CURL_ERROR_SIZE] = {};
    std::string proxy = options.proxy.empty() ? PgetSystemProxyFor(url) : options.proxy;
    if (proxy == "none")
        proxy.clear();
    if (!proxy.empty())
        Log::info("Proxy detected: %s", PProxyForLog(proxy).c_str());

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBounded);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &session);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // An empty proxy text means no proxy at all (not the environment's).
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, scheme == "file" ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
    // Keeps libcurl from using signals for time-outs, which do not suit a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progressOf);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &session);

    const CURLcode code = curl_easy_perform(curl);
    result.curlCode = int(code);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_cleanup(curl);

    if (code != CURLE_OK) {
        Log::error("%sCURLCode: %d", options.logPrefix.c_str(), int(code));
        result.error = errorText[0] ? errorText : curl_easy_strerror(code);
        if (code == CURLE_WRITE_ERROR && session.written >= session.maxBytes)
            result.error = "The download is larger than " + std::to_string(options.maxBytes) + " bytes";
        return result;
    }
    // libcurl reports success for an error page too, so a 404 is turned into a failure here and
    // the caller drops its body.
    if (scheme != "file" && result.status != 200) {
        Log::error("%sHTTP status %ld for %s", options.logPrefix.c_str(), result.status, url.c_str());
        result.error = "The server answered with status " + std::to_string(result.status);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

CurlBuffer::~CurlBuffer()
{
    std::free(data);
}

size_t curlWriteToString(char* data, size_t size, size_t count, void* buffer)
{
    auto* b = static_cast<CurlBuffer*>(buffer);
    const size_t bytes = size * count;
    // Written as a subtraction so that it cannot overflow: with limit 10 and size 6, 4 bytes fit
    // and 5 do not.
    if (bytes > b->limit || b->size > b->limit - bytes)
        return 0;
    // If realloc fails, the old block stays in b->data and is freed by the buffer's destructor.
    char* grown = static_cast<char*>(std::realloc(b->data, b->size + bytes + 1));
    if (!grown)
        return 0;
    b->data = grown;
    std::memcpy(b->data + b->size, data, bytes);
    b->size += bytes;
    b->data[b->size] = '\0';
    return bytes;
}

size_t curlWriteToFile(char* data, size_t size, size_t count, void* file)
{
    // An element size of 1 makes fwrite count bytes, which libcurl compares with what it gave.
    return std::fwrite(data, 1, size * count, static_cast<FILE*>(file));
}

HttpTransfer::Result HttpTransfer::fetch(const std::string& url, std::string& body, const Options& options,
                                         const Progress& progress)
{
    body.clear();
    CurlBuffer buffer;
    Session session{&progress, options.maxBytes, 0, &buffer, curlWriteToString};
    Result result = perform(url, session, options);
    if (result.ok && buffer.data)
        body.assign(buffer.data, buffer.size);
    return result;
}

HttpTransfer::Result HttpTransfer::fetchToFile(const std::string& url, const std::string& target,
                                               const Options& options, const Progress& progress)
{
    Result result;
    // Beside the target, hence in the same folder, so that the rename replaces the target in one
    // step; mkstemp puts a unique ending in place of the six X.
    std::string temp = target + ".partXXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        result.error = "Unable to write local file: " + target + " (" + std::strerror(errno) + ")";
        return result;
    }
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
        result.error = "Unable to write local file: " + target;
        return result;
    }
    Session session{&progress, options.maxBytes, 0, file, curlWriteToFile};
    result = perform(url, session, options);
    // The stream's buffer has to be flushed before fsync can put it on disk, and both come before
    // the rename, so that the target's name does not point to unwritten data.
    const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    if (result.ok && !(flushed && closed)) {
        result.ok = false;
        result.error = "Unable to write local file: " + target;
    }
    if (result.ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        result.ok = false;
        result.error = "Unable to write local file: " + target + " (" + std::strerror(errno) + ")";
    }
    if (!result.ok)
        ::unlink(temp.c_str());
    return result;
}

} // namespace tarvik
