// A signed-in user records a meeting from the main window: the capture streams to the cloud
// stand-in, whose scripted transcript shows up as lines; after the stop the finished recording
// is uploaded, and what the cloud received is the file on disk, byte for byte. The meeting the
// upload made then opens with that recording, which plays, and the lines said during it.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "driven_program.hpp"
#include "process.hpp"
#include "pulse_test_support.hpp"
#include "signed_in_stand_ins.hpp"
#include "temp_dir.hpp"
#include "xvfb.hpp"

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kUser = "ada@example.com";

// What the cloud stand-in's speech-to-text side received, read through the page (whose policy
// lets it reach the cloud origin).
Json cloud_record(DrivenProgram& program) {
    const auto got = program.await_in(
        "main", std::string("fetch('") + CORVANE_API_ORIGIN + "/__dev/stt?user=" + kUser + "').then(r => r.json())");
    return got.contains("ok") ? got["ok"] : Json::object();
}

TEST(RecordingE2E, ASignedInUserRecordsSeesTheScriptedTranscriptAndTheFinishedFileIsUploadedAndOpensAsItsMeeting) {
    CORVANE_REQUIRE_PULSE();
    const std::string origin = CORVANE_API_ORIGIN;
    const auto port = origin_port(origin);
    if (!port) GTEST_SKIP() << "no stand-in port in " << origin;

    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path dir = tmp.path();

    // The cloud keeps uploaded files.
    auto env = testing::program_environment(dir.string(), xvfb.display());
    SignedInStandIns stand_ins(dir, env, *port, kUser, {"--upload-dir", (dir / "uploads").string()});
    if (auto missing = stand_ins.not_ready()) FAIL() << *missing;

    DrivenProgram program(env, (dir / "webdriver.log").string(), {"--automation"});
    ASSERT_TRUE(program.ok());
    auto& driver = program.driver();
    driver.switch_to(program.by_label().at("main"));
    const auto context = [&] { return stand_ins.context(); };

    // Past the gate with the account loaded, then the recording panel from the Meetings screen.
    ASSERT_TRUE(start_recording_from_meetings(driver)) << context();

    // A tone into the virtual microphone while the service says its lines (one every two seconds
    // of audio received).
    const auto tone = testing::tone_file(dir, 440, 4.0, 0.4, 1);
    testing::Playback play(tone, "vmic_sink");
    const auto lines = driver.poll(
        "return [...document.querySelectorAll('.transcript-line[data-confirmed=\"true\"]')].map(l => l.textContent);",
        [](const Json& v) {
            const auto text = v.dump();
            return text.find("Hello, can everyone hear me?") != std::string::npos &&
                   text.find("Yes, loud and clear.") != std::string::npos;
        },
        90s);
    EXPECT_NE(lines.dump().find("Yes, loud and clear."), std::string::npos) << lines.dump() << "\n" << context();
    EXPECT_TRUE(play.wait());

    ASSERT_EQ(driver.poll(click_script("[data-recording-view=\"live\"] button[aria-label=\"Stop\"]"), [](const Json& v) { return v == true; }),
              true);

    // The upload comes once the capture has finished the file.
    Json record;
    ASSERT_TRUE(testing::eventually(
        [&] {
            record = cloud_record(program);
            return record.contains("uploads") && !record["uploads"].empty() && !record["uploads"][0]["status"].is_null();
        },
        120s))
        << record.dump() << "\n" << context();
    ASSERT_EQ(record["uploads"].size(), 1u) << record.dump();
    const auto& upload = record["uploads"][0];
    EXPECT_EQ(upload["status"], 200) << upload.dump();

    std::vector<fs::path> wavs;
    for (const auto& e : fs::recursive_directory_iterator(dir / "data")) {
        if (e.path().extension() == ".wav") wavs.push_back(e.path());
    }
    ASSERT_EQ(wavs.size(), 1u);
    const std::string on_disk = file_text(wavs[0]);
    ASSERT_GT(on_disk.size(), 44u + 6400u * 20u) << "at least two seconds of audio";
    EXPECT_EQ(upload["file"]["name"], wavs[0].filename().string());
    EXPECT_EQ(upload["file"]["size"], on_disk.size());
    ASSERT_TRUE(upload["file"]["savedAs"].is_string());
    EXPECT_TRUE(file_text(upload["file"]["savedAs"].get<std::string>()) == on_disk) << "the uploaded bytes are the recording";
    // The microphone side (left) of the recording carries the tone: the capture used the
    // virtual microphone.
    int loudest = 0;
    for (std::size_t i = 44; i + 1 < on_disk.size(); i += 4) {
        const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(on_disk[i])) |
                                                 static_cast<std::uint16_t>(static_cast<unsigned char>(on_disk[i + 1]) << 8));
        loudest = std::max(loudest, std::abs(static_cast<int>(v)));
    }
    EXPECT_GT(loudest, 1000) << "loudest microphone sample";

    // One stream, spoken by the rules, ended with the goodbye.
    ASSERT_EQ(record["streams"].size(), 1u) << record.dump();
    const auto& stream = record["streams"][0];
    EXPECT_EQ(stream["errors"], Json::array()) << stream["errors"].dump();
    EXPECT_EQ(stream["bye"], true);
    EXPECT_GT(stream["frames"].get<int>(), 40);
    EXPECT_EQ(stream["query"]["provider"], Json::array({"deepgram"}));

    // The batch transcription completes the meeting; the stop has taken the page to the list.
    ASSERT_TRUE(upload["meetingId"].is_string()) << upload.dump();
    Json later;
    ASSERT_TRUE(testing::eventually(
        [&] {
            later = cloud_record(program);
            return later.contains("uploads") && !later["uploads"][0]["completedAt"].is_null();
        },
        60s))
        << later.dump();
    // The stop's processing view has given way to the meetings list (it navigates there when done).
    ASSERT_EQ(driver.poll("return location.pathname === '/meetings' && !document.querySelector('[data-recording-view]');",
                          [](const Json& v) { return v == true; }, 60s),
              true);
    ASSERT_EQ(driver.poll("const e = [...document.querySelectorAll('.meeting-row .meeting-row-title')].find(e => e.textContent.trim() === 'Untitled Meeting');"
                          " if (e) { e.click(); return true; } return false;",
                          [](const Json& v) { return v == true; }, 60s),
              true)
        << "the recorded meeting is not in the list";
    const std::string meeting = upload["meetingId"].get<std::string>();
    ASSERT_EQ(driver.poll("return location.pathname;", [&](const Json& v) { return v == "/meetings/" + meeting; }), "/meetings/" + meeting);
    ASSERT_EQ(driver.poll("return [...document.querySelectorAll('[role=tab]')].some(t => t.textContent.trim() === 'Transcript');",
                          [](const Json& v) { return v == true; }),
              true);
    // Tabs switch on a pointer press, which a script's click() does not make.
    ASSERT_TRUE(driver.click("[role=tab][id$=\"-trigger-transcript\"]").is_null());
    const auto shown = driver.poll(
        "const l = document.querySelector('[data-transcript-lines]'); return l ? l.innerText : '';",
        [](const Json& v) {
            const auto text = v.is_string() ? v.get<std::string>() : "";
            return text.find("Hello, can everyone hear me?") != std::string::npos && text.find("Yes, loud and clear.") != std::string::npos;
        },
        60s);
    EXPECT_NE(shown.dump().find("Yes, loud and clear."), std::string::npos) << shown.dump();
    // The player holds the recording the stand-in serves: the WAV on disk.
    const auto served = program.await_in(
        "main", "fetch(document.querySelector('.meeting-player audio').src).then(r => r.arrayBuffer()).then(b => b.byteLength)");
    EXPECT_EQ(served, Json({{"ok", on_disk.size()}})) << served.dump();
    const auto duration = driver.poll(
        "const d = document.querySelector('[data-testid=\"player-duration\"]'); return d ? d.textContent : null;",
        [](const Json& v) { return v.is_string() && v != "--:--"; }, 60s);
    ASSERT_TRUE(duration.is_string() && duration != "--:--") << "the player never learnt the recording's length";
    ASSERT_TRUE(driver.click("button[aria-label=\"Play\"]").is_null());
    const auto played = driver.poll("const a = document.querySelector('.meeting-player audio'); return a ? a.currentTime : 0;",
                                    [](const Json& v) { return v.is_number() && v.get<double>() > 0.3; }, 60s);
    EXPECT_GT(played.get<double>(), 0.3) << "the recording did not play";
    stand_ins.stop_cloud();
}

}  // namespace
}  // namespace corvane::e2e
