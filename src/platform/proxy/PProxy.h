#pragma once
#include <string>

namespace tarvik {

// The system's proxy settings for downloads, as the desktop session gives
// them to programs: the environment's http_proxy and https_proxy (either
// case) and no_proxy. Any thread.

// The HTTP proxy: its host, or host ":" port ("" when none is set). An
// "http://" prefix and a trailing "/" are dropped; user credentials stay.
std::string PgetSystemProxy();

// The proxy for one address: https_proxy (else http_proxy) for "https://",
// http_proxy for "http://"; "" for other schemes, for loopback hosts and for
// hosts that no_proxy names ("*", a host, or a domain suffix with or
// without its leading ".").
std::string PgetSystemProxyFor(const std::string& url);

// A proxy text fit for a log line: the credentials before "@" left out.
std::string PProxyForLog(const std::string& proxy);

// The host of an address ("" when it has none): after "://", without
// credentials, port or brackets.
std::string PUrlHost(const std::string& url);

} // namespace tarvik
