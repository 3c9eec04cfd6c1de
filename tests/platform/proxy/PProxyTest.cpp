#include "platform/proxy/PProxy.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using test::ScopedEnv;

TEST(PProxy, EnvironmentProxiesPerSchemeWithExceptions)
{
    ScopedEnv http("http_proxy", "http://user:secret@proxy.lan:3128/");
    ScopedEnv httpUpper("HTTP_PROXY", "");
    ScopedEnv https("https_proxy", "");
    ScopedEnv httpsUpper("HTTPS_PROXY", "secure.lan:8443");
    ScopedEnv none("no_proxy", " intranet.example, .corp.example ,10.1.2.3");
    ScopedEnv noneUpper("NO_PROXY", "");
    EXPECT_EQ(PgetSystemProxy(), "user:secret@proxy.lan:3128");
    EXPECT_EQ(PProxyForLog(PgetSystemProxy()), "proxy.lan:3128");
    EXPECT_EQ(PProxyForLog("socks5://u:p@s:1"), "socks5://s:1");
    struct Case {
        const char* url;
        const char* proxy;
    } cases[] = {
        {"http://groups.example.com/catalog.xml", "user:secret@proxy.lan:3128"},
        {"https://groups.example.com/catalog.xml", "secure.lan:8443"},
        {"HTTPS://user@Groups.Example.com:444/x", "secure.lan:8443"},
        {"http://intranet.example/x", ""},
        {"http://a.intranet.example/x", ""},
        {"http://notintranet.example/x", "user:secret@proxy.lan:3128"},
        {"http://corp.example/x", ""},
        {"http://www.corp.example:8080/x", ""},
        {"http://10.1.2.3/x", ""},
        {"http://127.0.0.1:8080/x", ""},
        {"http://localhost/x", ""},
        {"http://[::1]:80/x", ""},
        {"file:///srv/catalog.xml", ""},
        {"nonsense", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PgetSystemProxyFor(c.url), c.proxy) << c.url;

    ScopedEnv all("no_proxy", "*");
    EXPECT_EQ(PgetSystemProxyFor("http://groups.example.com/"), "");
}

} // namespace
} // namespace tarvik
