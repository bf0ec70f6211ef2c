// Meeting log, recording and retention on real files in a temporary folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "audio/record/artifact_names.hpp"
#include "audio/record/meeting_log.hpp"
#include "audio/record/retention.hpp"
#include "audio/record/wav_recorder.hpp"
#include "temp_dir.hpp"

namespace corvane::audio {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::uint32_t u32_at(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

unsigned mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777U;
}

TEST(MeetingLogFormat, ElapsedStampAndProviderLine) {
    EXPECT_EQ(elapsed_stamp(3h + 2min + 5250ms), "+03:02:05.250");
    EXPECT_EQ(elapsed_stamp(100h + 999999ns), "+100:00:00.000");
    EXPECT_EQ(elapsed_stamp(1999999us), "+00:00:01.999");
    const std::string sm = "wss://h/s?provider=speechmatics";
    EXPECT_EQ(provider_line(sm, R"({"transcription_config":{"audio_filtering_config":{"volume_threshold":7}}})"),
              "speechmatics: filter_mode=unknown volume_threshold=7.0 sample_rate=16000");
    EXPECT_EQ(provider_line(sm, R"({"investigation":{"audio_filter_mode":"strict"},"audio_format":{"sample_rate":8000}})"),
              "speechmatics: filter_mode=strict volume_threshold=disabled sample_rate=8000");
    EXPECT_EQ(provider_line(sm, R"({"audio_format":{"sample_rate":-1}})"),
              "speechmatics: filter_mode=unknown volume_threshold=disabled sample_rate=16000");
    EXPECT_EQ(provider_line(sm, "not json"), std::nullopt);
    EXPECT_EQ(provider_line(sm, std::nullopt), std::nullopt);
    EXPECT_EQ(provider_line("wss://h/s?provider=deepgram", "{}"), std::nullopt);
}

TEST(MeetingLogFile, HeaderLinesFooterAndPrivateMode) {
    corvane::testing::TempDir dir;
    CaptureConfig c;
    c.server_url = "ws://h/s";
    c.auth_token = "secret-token";
    c.session_id = "sess-1";
    auto t = std::chrono::steady_clock::time_point{} + 1h;
    SteadyNow clock = [&t] { return t; };
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 14;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    auto log = MeetingLog::open(dir.path() / "logs", c, when, clock);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->path().filename(), "meeting-12-14-09-05.log");
    t += 3h + 2min + 5250ms;
    log->meeting_log_line("hello");
    log->write_footer(640000, 6400, true);
    log.reset();
    const auto text = read(dir.path() / "logs" / "meeting-12-14-09-05.log");
    EXPECT_THAT(text, ::testing::StartsWith("session_id=sess-1\nstarted_at=12-14-09-05\n[+00:00:00.000] server_url=ws://h/s\n"
                                            "[+00:00:00.000] target_rate_hz=16000\n[+00:00:00.000] session_config={"));
    EXPECT_THAT(text, HasSubstr("\n[+03:02:05.250] hello\n[+03:02:05.250] totals: bytes_sent=640000 "
                                "non_silent_bytes_sent=6400\n[+03:02:05.250] outcome: ok\n--- session end ---\nended_at="));
    EXPECT_THAT(text, ::testing::EndsWith("\nduration_seconds=10925.2\n"));
    EXPECT_THAT(text, Not(HasSubstr("secret-token")));
    EXPECT_EQ(mode_of(dir.path() / "logs" / "meeting-12-14-09-05.log"), 0600U);
}

TEST(WavRecorderFile, TenSecondsMakeAFileOf640044Bytes) {
    corvane::testing::TempDir dir;
    const auto path = dir.path() / "new" / "folder" / "rec.wav";
    auto rec = WavRecorder::create(path);
    ASSERT_NE(rec, nullptr);
    const std::vector<std::uint8_t> frame(6400, 0x11);
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(rec->write_pcm(frame));
    ASSERT_TRUE(rec->finalize());
    const auto bytes = read(path);
    ASSERT_EQ(bytes.size(), 640044U);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(u32_at(bytes, 4), 640036U);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32_at(bytes, 16), 16U);
    EXPECT_EQ(u32_at(bytes, 20), 0x00020001U);  // PCM, 2 channels
    EXPECT_EQ(u32_at(bytes, 24), 16000U);
    EXPECT_EQ(u32_at(bytes, 28), 64000U);
    EXPECT_EQ(u32_at(bytes, 32), 0x00100004U);  // block 4, 16 bits
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(u32_at(bytes, 40), 640000U);
    EXPECT_EQ(mode_of(path), 0600U);
}

TEST(WavRecorderFile, AKilledProgramLeavesAValidWav) {
    corvane::testing::TempDir dir;
    const auto path = dir.path() / "killed.wav";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto rec = WavRecorder::create(path);
        const std::vector<std::uint8_t> frame(6400, 0x22);
        for (int i = 0; i < 45; ++i) (void)rec->write_pcm(frame);  // 4.5 s
        ::_exit(0);  // no destructors, no flush
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto bytes = read(path);
    const std::uint32_t data = u32_at(bytes, 40);
    EXPECT_EQ(data, 2 * kWavHeaderRefreshBytes);  // sizes brought up to date at 2 s and 4 s
    EXPECT_EQ(u32_at(bytes, 4), data + 36);
    EXPECT_GE(bytes.size(), kWavHeaderBytes + data);
}

TEST(WavRecorderFile, StopsBeforeTheSizesOverflow) {
    corvane::testing::TempDir dir;
    const auto path = dir.path() / "full.wav";
    auto rec = WavRecorder::create(path, 8);
    const std::vector<std::uint8_t> frame(6, 0x01);
    EXPECT_TRUE(rec->write_pcm(frame));
    EXPECT_FALSE(rec->full());
    EXPECT_TRUE(rec->write_pcm(frame));
    EXPECT_TRUE(rec->full());
    ASSERT_TRUE(rec->finalize());
    const auto bytes = read(path);
    EXPECT_EQ(bytes.size(), 44U + 8U);
    EXPECT_EQ(u32_at(bytes, 40), 8U);
    EXPECT_EQ(kWavMaxDataBytes % 4, 0U);
    EXPECT_LE(kWavMaxDataBytes + 36, 0xFFFFFFFFULL);
}

TEST(RecordingPath, OnlyInsideTheLogDirectory) {
    corvane::testing::TempDir dir;
    const auto logs = dir.path() / "logs";
    fs::create_directories(logs);
    fs::create_directories(dir.path() / "outside");
    fs::create_symlink(dir.path() / "outside", logs / "link");
    EXPECT_TRUE(resolve_recording_path(logs / "meeting-01-01-01-01.wav", logs));
    EXPECT_TRUE(resolve_recording_path(logs / "sub" / "new" / "x.wav", logs));
    EXPECT_TRUE(resolve_recording_path(logs / "sub" / ".." / "x.wav", logs));
    EXPECT_FALSE(resolve_recording_path(logs / ".." / "x.wav", logs));
    EXPECT_FALSE(resolve_recording_path(logs / "link" / "x.wav", logs));
    EXPECT_FALSE(resolve_recording_path(dir.path() / "outside" / "x.wav", logs));
    EXPECT_FALSE(resolve_recording_path(logs, logs));
    EXPECT_FALSE(resolve_recording_path("relative.wav", logs));
    // A link as the file itself is refused when the file is created.
    fs::create_symlink(dir.path() / "outside" / "target.wav", logs / "trap.wav");
    EXPECT_FALSE(resolve_recording_path(logs / "trap.wav", logs));
    EXPECT_EQ(WavRecorder::create(logs / "trap.wav"), nullptr);
    EXPECT_FALSE(fs::exists(dir.path() / "outside" / "target.wav"));
}

TEST(Retention, PrunesOnlyStaleArtifacts) {
    corvane::testing::TempDir dir;
    const auto now = std::chrono::system_clock::now();
    struct Case {
        std::string name;
        std::chrono::hours age;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"meeting-01-02-03-04.wav", 24h * 8, false}, {"hud_2026-01-01_00-00-00.log", 24h * 8, false},
        {"meeting-01-02-03-05.log", 24h * 8, false}, {"meeting-01-02-03-04.log", 24h * 6, true},
        {"hud_2026-01-02_00-00-00.log", 24h * 6, true}, {"hud.log", 24h * 30, true},
        {"meeting-notes.txt", 24h * 30, true},       {"Meeting-01-02-03-04.wav", 24h * 30, true},
        {"hud_x.wav", 24h * 30, true},
    };
    for (const auto& c : cases) {
        std::ofstream(dir.path() / c.name) << "x";
        fs::last_write_time(dir.path() / c.name, std::chrono::file_clock::from_sys(now - c.age));
    }
    prune_stale_artifacts(dir.path(), now);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), c.kept) << c.name;
    prune_stale_artifacts(dir.path() / "missing", now);  // silently nothing
}

}  // namespace
}  // namespace corvane::audio
