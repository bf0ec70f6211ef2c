#include <gtest/gtest.h>

#include "audio/session/bridge_message.hpp"
#include "common/env_flags.hpp"

namespace corvane::audio {
namespace {

std::string relay(const std::string& text) {
    auto m = parse_bridge_message(text);
    if (!m) return "unreadable";
    return audio_event_json(to_audio_event(*m));
}

TEST(ServiceMessages, MappedToEvents) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::vector<Case> cases = {
        {R"({"kind":"interim","text":"hi","channel":0,"confidence":0.9,"start_ms":10})",
         R"({"kind":"live","text":"hi","source":"microphone","speaker":"mic:0","confidence":0.9,"start_ms":10})"},
        {R"({"kind":"interim","text":"hi","channel":1,"confidence":0.5,"start_ms":10})",
         R"({"kind":"live","text":"hi","source":"speaker","speaker":null,"confidence":0.5,"start_ms":10})"},
        {R"({"kind":"interim","text":"hi","channel":1,"speaker":2,"confidence":1,"start_ms":10,"provider":"x"})",
         R"({"kind":"live","text":"hi","source":"speaker","speaker":"loop:2","confidence":1.0,"start_ms":10})"},
        {R"({"kind":"final","text":"ok","channel":0,"speaker":3,"confidence":0.25,"start_ms":1,"end_ms":2})",
         R"({"kind":"confirmed","text":"ok","source":"microphone","speaker":"mic:3","confidence":0.25,"start_ms":1,"end_ms":2,"translated_text":null})"},
        {R"(["final","ok",0,null,0.5,1,2,"bien"])",
         R"({"kind":"confirmed","text":"ok","source":"microphone","speaker":"mic:0","confidence":0.5,"start_ms":1,"end_ms":2,"translated_text":"bien"})"},
        {R"({"kind":"utterance_end","channel":0})", R"({"kind":"recorded","source":"microphone"})"},
        {R"({"kind":"levels","mic_db":-100,"loopback_db":-3.25})", R"({"kind":"levels","mic_db":-100.0,"loopback_db":-3.25})"},
        {R"( {"kind":"stopped"} )", R"({"kind":"stopped","reason":null})"},
        {R"({"kind":"started","whatever":1})", R"({"kind":"started"})"},
        {R"({"kind":"provider_error","error_type":"quota"})", R"({"kind":"provider_error","error_type":"quota","reason":null})"},
        {R"({"kind":"meeting_created","meeting_id":"m"})", R"({"kind":"meeting_created","meeting_id":"m"})"},
        {R"({"kind":"final","text":"ok","channel":0,"confidence":0.5,"start_ms":1})", "unreadable"},
        {R"({"kind":"interim","text":"hi","channel":256,"confidence":0.9,"start_ms":10})", "unreadable"},
        {R"({"kind":"interim","text":"hi","channel":0,"confidence":0.9,"start_ms":1.5})", "unreadable"},
        {R"({"kind":"interim","text":"hi","channel":0,"confidence":0.9,"start_ms":-1})", "unreadable"},
        {R"({"kind":"hello"})", "unreadable"},
        {R"({"kind":"warning","kind":"warning","message":"m"})", "unreadable"},
        {R"({"kind":"warning","message":"m","message":"n"})", "unreadable"},
        {R"(not json)", "unreadable"},
        {R"({"kind":"warning","message":"m"} x)", "unreadable"},
    };
    for (const auto& c : cases) EXPECT_EQ(relay(c.in), c.out) << c.in;
}

TEST(AudioEvents, FloatFormAndNonFiniteLevels) {
    EXPECT_EQ(audio_event_json(ev::Levels{-100.0F, std::numeric_limits<float>::infinity()}),
              R"({"kind":"levels","mic_db":-100.0,"loopback_db":null})");
    EXPECT_EQ(audio_event_json(ev::Levels{0.1F, std::numeric_limits<float>::quiet_NaN()}),
              R"({"kind":"levels","mic_db":0.1,"loopback_db":null})");
    EXPECT_EQ(audio_event_json(ev::Warning{"a \"q\"\n"}), R"({"kind":"warning","message":"a \"q\"\n"})");
}

TEST(AudioEvents, VerboseSummaries) {
    EXPECT_EQ(audio_event_summary(ev::Stopped{}), "stopped reason=None");
    EXPECT_EQ(audio_event_summary(ev::Stopped{"x"}), "stopped reason=Some(\"x\")");
    EXPECT_EQ(audio_event_summary(ev::Live{"héllo", Source::Microphone, "mic:0", 0.9F, 1}),
              "live source=Microphone len=6 confidence=0.90");
    EXPECT_EQ(audio_event_summary(ev::Confirmed{"ab", Source::Speaker, std::nullopt, 1.0F, 1, 2, "xyz"}),
              "confirmed source=Speaker len=2 confidence=1.00 translated_len=Some(3)");
    EXPECT_EQ(audio_event_summary(ev::Confirmed{"ab", Source::Speaker, std::nullopt, 1.0F, 1, 2, std::nullopt}),
              "confirmed source=Speaker len=2 confidence=1.00 translated_len=None");
    EXPECT_EQ(audio_event_summary(ev::Warning{"abc"}), "warning len=3");
    EXPECT_EQ(audio_event_summary(ev::ProviderWarning{}), "provider_warning type=None");
    EXPECT_EQ(audio_event_summary(ev::Recorded{Source::Speaker}), "recorded source=Speaker");
    EXPECT_EQ(audio_event_summary(ev::MeetingCreated{"m-1"}), "meeting_created id=m-1");
    EXPECT_EQ(audio_event_summary(ev::Levels{}), "levels");
}

TEST(EnvFlags, OneOrTrueInAnyCase) {
    EXPECT_TRUE(env_flag_value_on("1"));
    EXPECT_TRUE(env_flag_value_on("true"));
    EXPECT_TRUE(env_flag_value_on("TRUE"));
    EXPECT_TRUE(env_flag_value_on("tRuE"));
    EXPECT_FALSE(env_flag_value_on(" 1"));
    EXPECT_FALSE(env_flag_value_on("yes"));
    EXPECT_FALSE(env_flag_value_on(""));
    EXPECT_FALSE(env_flag_value_on(std::nullopt));
}

}  // namespace
}  // namespace corvane::audio
