/*
 * Works out which proxy a download should use, reading the process environment afresh on every
 * call and keeping no state. PgetSystemProxyFor takes the scheme and host from the address, gives
 * up early on hosts that need no proxy, then picks a variable and strips its text down. Hosts and
 * the exclusion list are both lowercased before they are compared, so matching ignores case.
 */
#include "platform/proxy/PProxy.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tarvik {

namespace {

std::string environment(const char* lower, const char* upper)
{
    const char* value = std::getenv(lower);
    // A variable that is set but empty counts as unset, so the upper-case name still gets its
    // turn.
    if (!value || !*value)
        value = std::getenv(upper);
    return value ? std::string(value) : std::string();
}

std::string normalized(std::string proxy)
{
    if (proxy.rfind("http://", 0) == 0)
        proxy.erase(0, 7);
    while (!proxy.empty() && proxy.back() == '/')
        proxy.pop_back();
    return proxy;
}

std::string lowered(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative char values, which
    // UTF-8 bytes can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool isLoopback(const std::string& host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0 ||
           (host.size() > 10 && host.compare(host.size() - 10, 10, ".localhost") == 0);
}

bool bypassed(const std::string& host)
{
    const std::string list = lowered(environment("no_proxy", "NO_PROXY"));
    size_t from = 0;
    // from ends up one past the size after the last entry, which stops the loop; an empty list
    // gives one empty entry, skipped below.
    while (from <= list.size()) {
        size_t end = list.find(',', from);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(from, end - from);
        from = end + 1;
        entry.erase(std::remove_if(entry.begin(), entry.end(), [](unsigned char c) { return std::isspace(c); }),
                    entry.end());
        if (entry.empty())
            continue;
        if (entry == "*")
            return true;
        if (entry.front() == '.')
            entry.erase(0, 1);
        if (host == entry ||
            (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
             host[host.size() - entry.size() - 1] == '.'))
            return true;
    }
    return false;
}

} // namespace

std::string PgetSystemProxy()
{
    return normalized(environment("http_proxy", "HTTP_PROXY"));
}

std::string PUrlHost(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return std::string();
    const size_t start = scheme + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (const size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    // Bracketed IPv6 hosts come before the port cut, since their own colons would end the host
    // early: "[::1]:80" gives "::1".
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        return lowered(authority.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    }
    return lowered(authority.substr(0, authority.find(':')));
}

std::string PgetSystemProxyFor(const std::string& url)
{
    // Without "://" the whole text lands here, fails the test below and yields no proxy.
    const std::string scheme = lowered(url.substr(0, url.find("://")));
    if (scheme != "http" && scheme != "https")
        return std::string();
    const std::string host = PUrlHost(url);
    if (host.empty() || isLoopback(host) || bypassed(host))
        return std::string();
    if (scheme == "https") {
        std::string secure = normalized(environment("https_proxy", "HTTPS_PROXY"));
        if (!secure.empty())
            return secure;
    }
    return PgetSystemProxy();
}

std::string PProxyForLog(const std::string& proxy)
{
    const size_t at = proxy.rfind('@');
    if (at == std::string::npos)
        return proxy;
    const size_t scheme = proxy.find("://");
    const std::string prefix = scheme != std::string::npos && scheme < at ? proxy.substr(0, scheme + 3) : "";
    return prefix + proxy.substr(at + 1);
}

} // namespace tarvik
