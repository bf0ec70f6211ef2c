// The whole program, headless, capturing from the test sound server's devices and streaming to a
// stand-in of the speech-to-text service on 127.0.0.1: the tone played into the speaker is the
// right channel of the frames sent and of the recording.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "headless_driver.hpp"
#include "pulse_test_support.hpp"
#include "stream_sink_server.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string audio_kind(const Json& line) {
    if (!line.contains("event") || line["event"] != "audio_event") return "";
    return line["payload"].value("kind", "");
}

// The right channel of interleaved 16-bit little-endian stereo, as floats.
std::vector<float> right_channel(const std::vector<std::uint8_t>& bytes) {
    std::vector<float> out;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::int16_t v = 0;
        std::memcpy(&v, bytes.data() + i + 2, 2);
        out.push_back(static_cast<float>(v) / 32768.0F);
    }
    return out;
}

TEST(RealStream, TheSpeakerToneIsTheRightChannelOfTheFramesAndTheRecording) {
    CORVANE_REQUIRE_PULSE();
    TempDir dir;
    const fs::path logs = dir.path() / "xdg-data" / "com.corvane.desktop" / "logs";
    const fs::path wav = logs / "meeting-devices-e2e.wav";
    const auto tone = tone_file(dir.path(), 1000, 3.0, 0.5, 2);
    StreamSinkServer server;
    {
        HeadlessDriver hud({{"HOME", dir.path().string()},
                            {"XDG_DATA_HOME", (dir.path() / "xdg-data").string()},
                            {"XDG_CONFIG_HOME", (dir.path() / "xdg-config").string()},
                            {"CORVANE_DATA_DIR", (dir.path() / "data").string()}});
        const Json config = {{"server_url", "ws://127.0.0.1:" + std::to_string(server.port()) + "/v1/stream"},
                             {"auth_token", "token"},
                             {"session_id", "0d6f5a3c-2222-4333-8444-555566667777"},
                             {"record_output_path", wav.string()}};
        hud.invoke(1, "audio_start", {{"config", config}});
        auto started = hud.reply(1, 20s);
        ASSERT_TRUE(started) << hud.stderr_text();
        ASSERT_EQ((*started)["ok"], Json(true)) << started->dump();
        // Half a second of capture before the tone, then the tone, then a little after it.
        int levels = 0;
        ASSERT_TRUE(hud.read_until([&](const Json& l) { return audio_kind(l) == "levels" && ++levels == 5; }, 20s))
            << hud.stderr_text();
        Playback play(tone);
        EXPECT_TRUE(play.wait());
        levels = 0;
        ASSERT_TRUE(hud.read_until([&](const Json& l) { return audio_kind(l) == "levels" && ++levels == 5; }, 20s));
        hud.invoke(2, "audio_stop");
        ASSERT_TRUE(hud.reply(2, 20s));
        ASSERT_TRUE(hud.read_until([](const Json& l) { return audio_kind(l) == "stopped"; }, 30s)) << hud.stderr_text();
        for (const auto& l : hud.seen) EXPECT_NE(audio_kind(l), "loopback_failed") << l.dump();
        hud.close_input();
        EXPECT_EQ(hud.wait_exit(), 0);
    }

    std::vector<std::uint8_t> sent;
    for (const auto& f : server.frames()) {
        EXPECT_EQ(f.size(), 6400U);
        sent.insert(sent.end(), f.begin(), f.end());
    }
    const auto streamed = measure_tone(right_channel(sent), 16000.0, 2.0);
    ASSERT_TRUE(streamed.found) << server.frames().size() << " frames";
    EXPECT_NEAR(streamed.frequency, 1000.0, 5.0) << streamed.gaps << " gaps";
    EXPECT_GT(streamed.rms, 0.2);

    std::ifstream in(wav, std::ios::binary);
    ASSERT_TRUE(in) << wav;
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(file.size(), 44U);
    const auto recorded = measure_tone(right_channel(std::vector<std::uint8_t>(file.begin() + 44, file.end())), 16000.0, 2.0);
    ASSERT_TRUE(recorded.found);
    EXPECT_NEAR(recorded.frequency, 1000.0, 5.0) << recorded.gaps << " gaps";
    EXPECT_NEAR(recorded.rms, streamed.rms, 0.02);
}

}  // namespace
}  // namespace corvane::testing
