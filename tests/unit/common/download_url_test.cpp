#include <gtest/gtest.h>

#include "common/download_url.hpp"

namespace corvane::download_url {
namespace {

TEST(DownloadUrl, PlainHttpOnlyOnALiteralLoopbackAddressAndOnlyWhenAllowed) {
    struct Case {
        const char* url;
        bool with_loopback_http;  // allowed when the build takes plain HTTP from loopback
    };
    const Case cases[] = {
        {"http://127.0.0.1:8791/desktop/latest.json", true},
        {"http://127.0.0.1/desktop/packages/p.tar.gz", true},
        {"http://127.1.2.3:80/x", true},
        {"http://[::1]:8791/desktop/latest.json", true},
        {"http://127.0.0.1:8791", true},
        // Names are resolved (a hosts file, a proxy): never trusted as loopback.
        {"http://localhost:8791/desktop/latest.json", false},
        {"http://127.0.0.1.example.com/x", false},
        {"http://128.0.0.1/x", false},
        {"http://10.0.0.1/x", false},
        {"http://0177.0.0.1/x", false},  // octal to some parsers
        {"http://127.0.0/x", false},
        {"http://127.0.0.1.1/x", false},
        {"http://127.0.0.256/x", false},
        {"http://[::2]/x", false},
        {"http://[::ffff:127.0.0.1]/x", false},
        // Something that could carry the request to another host.
        {"http://evil.example@127.0.0.1/x", false},
        {"http://127.0.0.1@evil.example/x", false},
        {"http://127.0.0.1:8791\\@evil.example/x", false},
        {"http://127.0.0.1:8791/x\\@evil.example", false},
        {"http://127.0.0.1:/x", false},
        {"http://127.0.0.1:1234567/x", false},
        {"http://127.0.0.1?x", false},
        {"http://127.0.0.1/x y", false},
        {"HTTP://127.0.0.1/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(allowed(c.url, true), c.with_loopback_http) << c.url;
        EXPECT_FALSE(allowed(c.url, false)) << c.url << " over plain HTTP where the build takes none";
    }
    for (const char* https : {"https://content.corvane.com/desktop/latest.json", "https://127.0.0.1:8443/x"}) {
        EXPECT_TRUE(allowed(https, false)) << https;
        EXPECT_TRUE(allowed(https, true)) << https;
    }
    for (const char* bad : {"https://", "https:///x", "https://:443/x"}) EXPECT_FALSE(allowed(bad, true)) << bad;
}

}  // namespace
}  // namespace corvane::download_url
