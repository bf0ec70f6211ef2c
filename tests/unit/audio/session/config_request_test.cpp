#include <gtest/gtest.h>

#include "audio/capture_config.hpp"
#include "audio/session/request.hpp"
#include "common/json.hpp"

namespace corvane::audio {
namespace {

json::Decoded<CaptureConfig> decode_text(const std::string& text) { return json::decode<CaptureConfig>(*parse_json(text)); }

TEST(CaptureConfigDecode, ObjectAndArrayFormsWithTheirTexts) {
    struct Case {
        std::string input;
        std::string error;  // empty: decodes
    };
    const std::vector<Case> cases = {
        {R"({"server_url":"ws://h/","auth_token":"t","session_id":"s","extra":1})", ""},
        {R"({"auth_token":"t"})", "missing field `server_url`"},
        {R"({"server_url":"u","session_id":"s"})", "missing field `auth_token`"},
        {R"({"server_url":"u","auth_token":"t","session_id":"s","language":"a","language":"b"})",
         "duplicate field `language`"},
        {R"({"server_url":"u","auth_token":"t","session_id":"s","diarize":null})",
         "invalid type: null, expected a boolean"},
        {R"({"server_url":"u","auth_token":"t","session_id":"s","keyterm":null})",
         "invalid type: null, expected a sequence"},
        {R"({"server_url":5,"auth_token":"t","session_id":"s"})", "invalid type: integer `5`, expected a string"},
        {R"("text")", "invalid type: string \"text\", expected struct CaptureConfig"},
        {R"(["u","t","s",null])", "invalid length 4, expected struct CaptureConfig with 14 elements"},
        {R"(["u","t","s",null,null])", ""},
        {R"(["u","t","s",null,null,null,null,null,null,true,null,[],null,null,1])",
         "invalid length 15, expected fewer elements in array"},
    };
    for (const auto& c : cases) {
        auto r = decode_text(c.input);
        if (c.error.empty()) {
            EXPECT_TRUE(r.has_value()) << c.input << ": " << r.error();
        } else {
            ASSERT_FALSE(r.has_value()) << c.input;
            EXPECT_EQ(r.error(), c.error) << c.input;
        }
    }
}

TEST(CaptureConfigDecode, DiarizeDefaultsToOnAndKeytermToEmpty) {
    auto r = decode_text(R"({"server_url":"u","auth_token":"t","session_id":"s","speaker_count":3})");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->diarize);
    EXPECT_TRUE(r->keyterm.empty());
    EXPECT_EQ(r->speaker_count, 3U);
    auto arr = decode_text(R"(["u","t","s","Mic",null,"en",null,null,2,false,null,["a"]])");
    ASSERT_TRUE(arr);
    EXPECT_EQ(arr->mic_device, "Mic");
    EXPECT_FALSE(arr->diarize);
    EXPECT_EQ(arr->keyterm, std::vector<std::string>{"a"});
}

TEST(CaptureConfigJson, SessionConfigIsSortedAndHasNoToken) {
    CaptureConfig c;
    c.server_url = "ws://h/";
    c.auth_token = "secret-token";
    c.session_id = "s";
    c.provider_config = R"({"a":1})";
    c.keyterm = {"x"};
    EXPECT_EQ(session_config_json(c),
              R"({"diarize":true,"diarize_model":null,"keyterm":["x"],"language":null,"meeting_url":null,)"
              R"("mic_device":null,"model":null,"provider_config":"{\"a\":1}","record_output_path":null,)"
              R"("server_url":"ws://h/","session_id":"s","speaker_count":null,"title":null})");
}

CaptureConfig base(std::string url) {
    CaptureConfig c;
    c.server_url = std::move(url);
    c.auth_token = "tok";
    c.session_id = "sid";
    return c;
}

TEST(BuildAudioRequest, QueryOrderAndEncoding) {
    struct Case {
        std::string name;
        CaptureConfig config;
        std::string url;
    };
    auto deepgram = base("wss://h/listen?provider=deepgram");
    deepgram.language = "multi";
    deepgram.diarize_model = "latest";
    auto plain = base("ws://h/listen?provider=deepgram");
    auto no_query = base("ws://h/s");
    no_query.diarize = false;
    auto encoded = base("ws://h/s");
    encoded.title = "Weekly sync+é";
    encoded.language = "";
    encoded.keyterm = {"a b", ""};
    encoded.speaker_count = 0;
    encoded.provider_config = R"({"k":"v"})";
    encoded.meeting_url = "https://m.example/x?y=1";
    encoded.model = "nova-3";
    const std::vector<Case> cases = {
        {"deepgram", deepgram, "wss://h/listen?provider=deepgram&channels=2&multichannel=true&language=multi&diarize_model=latest"},
        {"diarize default", plain, "ws://h/listen?provider=deepgram&channels=2&multichannel=true&diarize=true"},
        {"no query", no_query, "ws://h/s?channels=2&diarize=false"},
        {"encoded", encoded,
         "ws://h/s?channels=2&model=nova-3&title=Weekly%20sync%2B%C3%A9&diarize=true&speaker_count=0&keyterm=a%20b&keyterm="
         "&provider_config=%7B%22k%22%3A%22v%22%7D&meeting_url=https%3A%2F%2Fm.example%2Fx%3Fy%3D1"},
    };
    for (const auto& c : cases) {
        auto r = build_audio_request(c.config);
        ASSERT_TRUE(r) << c.name << ": " << r.error().message();
        EXPECT_EQ(r->url, c.url) << c.name;
    }
}

TEST(BuildAudioRequest, HeadersAndFailures) {
    auto c = base("ws://127.0.0.1:9/p?x=1");
    c.auth_token = "  lead";
    auto r = build_audio_request(c);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->headers, (std::vector<std::pair<std::string, std::string>>{{"Authorization", "Bearer   lead"},
                                                                          {"X-Corvane-Session", "sid"}}));
    EXPECT_EQ(r->parsed.host, "127.0.0.1");
    EXPECT_EQ(r->parsed.port, "9");
    EXPECT_EQ(r->parsed.target, "/p?x=1&channels=2&diarize=true");

    auto blank = base("ws://h/");
    blank.auth_token = " \t\u3000";
    EXPECT_EQ(build_audio_request(blank).error().message(), "missing audio auth token");
    auto bad_header = base("ws://h/");
    bad_header.session_id = "a\nb";
    EXPECT_EQ(build_audio_request(bad_header).error().message(), "failed to parse header value");
    auto tab = base("ws://h/");
    tab.session_id = "a\tb";
    EXPECT_TRUE(build_audio_request(tab));
    EXPECT_FALSE(build_audio_request(base("")));
    EXPECT_FALSE(build_audio_request(base("ws:///nohost")));
}

TEST(ParseWsUrl, DefaultPortsAndIpv6) {
    auto a = parse_ws_url("WSS://example.com");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->scheme, "wss");
    EXPECT_EQ(a->port, "443");
    EXPECT_EQ(a->target, "/");
    auto b = parse_ws_url("ws://[::1]:8080/x");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->host, "::1");
    EXPECT_EQ(b->port, "8080");
    EXPECT_FALSE(parse_ws_url("ws://h:99999/"));
}

}  // namespace
}  // namespace corvane::audio
