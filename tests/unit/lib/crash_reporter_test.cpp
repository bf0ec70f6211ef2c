#include <gtest/gtest.h>

#include <cstdlib>

#include "common/json.hpp"
#include "config/build_settings.hpp"
#include "env_scope.hpp"
#include "lib/crash_reporter.hpp"

namespace corvane::lib {
namespace {

TEST(CrashEndpoint, BuiltInEndpointParses) {
    const std::string builtin = config::build::crash_endpoint;
    auto e = parse_crash_endpoint(builtin);
    ASSERT_TRUE(e) << e.error().message();
    // The product's ingest over HTTPS; development and test builds report to the cloud stand-in.
    if (config::build::loopback_http_updates) {
        EXPECT_TRUE(e->scheme == "https" || e->host.starts_with("127.0.0.1:")) << builtin;
    } else {
        EXPECT_EQ(e->scheme, "https");
        EXPECT_TRUE(e->host.ends_with(std::string(".") + config::build::crash_ingest_host)) << builtin;
    }
    EXPECT_EQ(e->public_key.size(), 32U);
    EXPECT_EQ(e->store_url(), fmt::format("{}://{}/api/{}/store/", e->scheme, e->host, e->project_id));
}

TEST(CrashEndpoint, MalformedEndpointsAreRefused) {
    for (const char* bad : {
             "",
             "0123456789abcdef0123456789abcdef@host/1",               // no scheme
             "ftp://0123456789abcdef0123456789abcdef@host/1",         // scheme
             "https://host/1",                                        // no key
             "https://0123456789abcdef0123456789abcdeg@host/1",       // not hex
             "https://0123456789abcdef@host/1",                       // short key
             "https://0123456789abcdef0123456789abcdef@host",         // no project
             "https://0123456789abcdef0123456789abcdef@host/",        // empty project
             "https://0123456789abcdef0123456789abcdef@host/p12",     // not a number
             "https://0123456789abcdef0123456789abcdef@host/a/12",    // a path
         }) {
        EXPECT_FALSE(parse_crash_endpoint(bad)) << bad;
    }
    auto local = parse_crash_endpoint("http://0123456789abcdef0123456789abcdef@127.0.0.1:4321/7");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->store_url(), "http://127.0.0.1:4321/api/7/store/");
}

TEST(CrashOptions, OnlyTheReportersOwnVariablesApply) {
    testing::EnvScope env{{"CORVANE_CRASH_ENVIRONMENT", std::nullopt},
                          {"CORVANE_CRASH_HTTP_PROXY", std::nullopt},
                          {"CORVANE_CRASH_HTTPS_PROXY", std::nullopt},
                          {"CORVANE_CRASH_ACCEPT_INVALID_CERTS", std::nullopt},
                          {"https_proxy", "http://generic-proxy.invalid:1"}};
    auto o = crash_options_from_environment("E", "R");
    EXPECT_EQ(o.environment, "production");
    EXPECT_FALSE(o.http_proxy);
    EXPECT_FALSE(o.https_proxy);
    EXPECT_FALSE(o.accept_invalid_certs);
    EXPECT_EQ(o.endpoint, "E");
    EXPECT_EQ(o.release, "R");

    env.set("CORVANE_CRASH_ENVIRONMENT", "staging")
        .set("CORVANE_CRASH_HTTP_PROXY", "http://proxy.invalid:3128")
        .set("CORVANE_CRASH_ACCEPT_INVALID_CERTS", "TrUe");
    o = crash_options_from_environment("E", "R");
    EXPECT_EQ(o.environment, "staging");
    EXPECT_EQ(o.https_proxy, "http://proxy.invalid:3128");  // falls back to the HTTP proxy
    EXPECT_TRUE(o.accept_invalid_certs);

    env.set("CORVANE_CRASH_HTTPS_PROXY", "http://secure-proxy.invalid:3129").set("CORVANE_CRASH_ACCEPT_INVALID_CERTS", "yes");
    o = crash_options_from_environment("E", "R");
    EXPECT_EQ(o.https_proxy, "http://secure-proxy.invalid:3129");
    EXPECT_FALSE(o.accept_invalid_certs);
}

TEST(CrashReporter, FatalReportCarriesReleaseEnvironmentAndMessage) {
    CrashReporterOptions o;
    o.release = init_release_name();
    o.environment = "production";
    std::vector<CrashReport> sent;
    CrashReporter r(*parse_crash_endpoint("https://0123456789abcdef0123456789abcdef@ingest.example.invalid/42"), o,
                    [&](const CrashReport& rep, const CrashReporterOptions&) -> Result<long> {
                        sent.push_back(rep);
                        return 200L;
                    });
    ASSERT_TRUE(r.report_fatal("boom"));
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].url, "https://ingest.example.invalid/api/42/store/");
    EXPECT_NE(sent[0].auth_header.find("crash_key=0123456789abcdef0123456789abcdef"), std::string::npos);
    auto body = parse_json(sent[0].body);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->at("level"), "fatal");
    EXPECT_EQ(body->at("release"), "corvane-hud@0.1.0");
    EXPECT_EQ(body->at("environment"), "production");
    EXPECT_EQ(body->at("message").at("formatted"), "boom");
    EXPECT_EQ(body->at("event_id").get<std::string>().size(), 32U);
}

}  // namespace
}  // namespace corvane::lib
