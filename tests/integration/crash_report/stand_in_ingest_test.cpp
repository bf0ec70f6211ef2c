// The cloud stand-in's crash ingest, which development and test builds report to: the program's
// own reports and the pages' envelopes are kept with their project and key, for tests to read.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "cloud_stand_in.hpp"
#include "lib/crash_reporter.hpp"
#include "temp_dir.hpp"

namespace corvane::lib {
namespace {

constexpr const char* kKey = "7d2e4f6a8b0c1d3e5f708192a3b4c5d6";

long post(const std::string& url, const std::string& body) {
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/plain;charset=UTF-8");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, std::size_t s, std::size_t n, void*) { return s * n; });
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return status;
}

TEST(StandInCrashIngest, KeepsTheProgramsReportAndThePagesEnvelopeWithProjectAndKey) {
    const corvane::testing::TempDir tmp;
    const corvane::testing::CloudStandIn cloud(CORVANE_DEV_CLOUD_MAIN, tmp.path());
    ASSERT_TRUE(cloud.up()) << cloud.log();

    CrashReporterOptions options;
    options.release = init_release_name();
    CrashReporter reporter(*parse_crash_endpoint(fmt::format("http://{}@127.0.0.1:{}/4242", kKey, cloud.port())), options,
                           curl_transport());
    auto status = reporter.report_fatal("fatal: configuration thread died");
    ASSERT_TRUE(status) << status.error().full();
    EXPECT_EQ(*status, 200);

    // An envelope as the page's reporter sends it: its header, then an item header with the
    // payload's length, then the payload (a newline inside it included).
    const std::string event = R"({"event_id":"e1","message":"Connection refused by\npeer","tags":{"window":"main"}})";
    const std::string envelope = R"({"event_id":"e1","sent_at":"2026-12-17T08:00:00Z"})" "\n" R"({"type":"event","length":)" +
                                 std::to_string(event.size()) + "}\n" + event + "\n" + R"({"type":"client_report"})" "\n" +
                                 R"({"discarded_events":[]})" "\n";
    EXPECT_EQ(post(cloud.url(std::string("/api/4242/envelope/?sentry_key=") + kKey + "&sentry_version=7"), envelope), 200);

    const auto seen = cloud.control("GET", "crash");
    ASSERT_TRUE(seen.is_array() && seen.size() == 2) << seen;
    EXPECT_EQ(seen[0]["kind"], "store");
    EXPECT_EQ(seen[0]["project"], "4242");
    EXPECT_EQ(seen[0]["key"], kKey);
    EXPECT_EQ(seen[0]["items"][0]["payload"]["message"]["formatted"], "fatal: configuration thread died");
    EXPECT_EQ(seen[1]["kind"], "envelope");
    EXPECT_EQ(seen[1]["key"], kKey);
    EXPECT_EQ(seen[1]["envelopeHeader"]["event_id"], "e1");
    ASSERT_EQ(seen[1]["items"].size(), 2U) << seen[1];
    EXPECT_EQ(seen[1]["items"][0]["payload"]["message"], "Connection refused by\npeer");
    EXPECT_EQ(seen[1]["items"][0]["payload"]["tags"]["window"], "main");
    EXPECT_EQ(seen[1]["items"][1]["header"]["type"], "client_report");

    // Forgotten on request; a path that is no ingest's is not taken.
    EXPECT_TRUE(cloud.control("DELETE", "crash").is_null());
    EXPECT_EQ(cloud.control("GET", "crash"), Json::array());
    EXPECT_NE(post(cloud.url("/api/x/envelope/"), envelope), 200);
}

}  // namespace
}  // namespace corvane::lib
