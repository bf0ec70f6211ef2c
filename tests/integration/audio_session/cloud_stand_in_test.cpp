// The program's capture against the cloud stand-in's speech-to-text stream: what the service
// says reaches the page as audio events, what the program sends keeps to the stream's rules, and
// a stream the service will not open fails the start. The stand-in's scripts and records are what
// the recording's browser and e2e tests rely on, so they are checked here against the real client.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "headless_driver.hpp"
#include "process.hpp"
#include "temp_dir.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kUser = "ada@example.com";
constexpr int kChunks = 30;

std::string text_of(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t gather(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The stand-in on a port of its own, driven through its test controls.
class CloudStandIn {
public:
    explicit CloudStandIn(const fs::path& dir)
        : log_(dir / "cloud.log"),
          child_({"node", CORVANE_DEV_CLOUD_MAIN, "--port", "0", "--token", std::string("tok=") + kUser},
                 environment_with({}), log_.string()) {
        const std::string mark = "listening on http://127.0.0.1:";
        for (int i = 0; i < 600 && port_.empty(); ++i) {
            const auto text = text_of(log_);
            if (const auto at = text.find(mark); at != std::string::npos) {
                port_ = text.substr(at + mark.size(), text.find('\n', at) - at - mark.size());
            } else {
                std::this_thread::sleep_for(50ms);
            }
        }
    }

    [[nodiscard]] bool up() const { return !port_.empty(); }
    [[nodiscard]] std::string stream_url(const std::string& org) const {
        return "ws://127.0.0.1:" + port_ + "/v1/" + org + "/projects/main/stt/stream?provider=deepgram";
    }
    [[nodiscard]] std::string log() const { return text_of(log_); }

    Json control(const std::string& method, const std::string& path, const Json& body = nullptr) const {
        std::string out;
        CURL* curl = curl_easy_init();
        const std::string url = "http://127.0.0.1:" + port_ + "/__dev/" + path;
        const std::string text = body.is_null() ? "" : body.dump();
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        if (!body.is_null()) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, gather);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
        const auto rc = curl_easy_perform(curl);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        if (rc != CURLE_OK || out.empty()) return nullptr;
        return parse_json(out).value_or(nullptr);
    }

private:
    fs::path log_;
    Child child_;
    std::string port_;
};

std::map<std::string, std::string> program_env(const fs::path& dir) {
    return {{"HOME", dir.string()},
            {"XDG_DATA_HOME", (dir / "xdg-data").string()},
            {"XDG_CONFIG_HOME", (dir / "xdg-config").string()},
            {"CORVANE_DATA_DIR", (dir / "data").string()}};
}

Json capture_config(const std::string& url, const std::string& token) {
    return {{"server_url", url}, {"auth_token", token}, {"session_id", "7a1c9e2b-3333-4444-8555-666677778888"},
            {"language", "multi"}, {"model", "nova-3"}, {"diarize_model", "latest"}};
}

const Json* audio_payload(const Json& line) {
    return line.contains("event") && line["event"] == "audio_event" ? &line["payload"] : nullptr;
}

TEST(CloudStandInStream, TheServicesScriptReachesThePageAndTheProgramKeepsToTheStreamsRules) {
    const TempDir tmp;
    CloudStandIn cloud(tmp.path());
    ASSERT_TRUE(cloud.up()) << cloud.log();
    const Json script = {{"user", kUser},
                         {"every", 4},
                         {"meetingId", "m-live"},
                         {"providerError", {{"reason", "quota exceeded"}, {"afterLines", 1}}},
                         {"transcript", Json::array({{{"text", "hello there"}, {"channel", 0}},
                                                     {{"text", "general kenobi"}, {"channel", 1}, {"speaker", 1}}})}};
    ASSERT_FALSE(cloud.control("POST", "stt", script).is_null());

    auto env = program_env(tmp.path());
    env["CORVANE_TEST_CHUNKS"] = std::to_string(kChunks);
    HeadlessDriver hud(env, {}, "corvane-hud-scripted");
    hud.invoke(1, "audio_start", {{"config", capture_config(cloud.stream_url("ada"), "tok")}});
    const auto started = hud.reply(1, 30s);
    ASSERT_TRUE(started && (*started)["ok"] == true) << (started ? started->dump() : hud.stderr_text()) << cloud.log();
    ASSERT_TRUE(hud.read_until([](const Json& l) {
        const auto* p = audio_payload(l);
        return p && (*p)["kind"] == "confirmed" && (*p)["text"] == "general kenobi";
    }, 60s)) << cloud.log();
    // The scripted microphone's chunks come as one backlog; the control and the stop go once the
    // stream has taken all of it, so that neither lands in the middle of a frame's send.
    const auto stream_has = [&](const std::function<bool(const Json&)>& done) {
        Json r;
        for (int i = 0; i < 600; ++i, std::this_thread::sleep_for(50ms)) {
            r = cloud.control("GET", std::string("stt?user=") + kUser);
            if (r.contains("streams") && r["streams"].size() == 1 && done(r["streams"][0])) return true;
        }
        ADD_FAILURE() << r.dump();
        return false;
    };
    // Every chunk has been cut into a frame (one "levels" event each) and sent: a speech onset
    // sends its pre-roll frames again, so there can be a few more frames than chunks.
    int levels = 0;
    for (const auto& l : hud.seen) {
        if (const auto* p = audio_payload(l); p && (*p)["kind"] == "levels") ++levels;
    }
    ASSERT_TRUE(levels >= kChunks || hud.read_until([&](const Json& l) {
        const auto* p = audio_payload(l);
        return p && (*p)["kind"] == "levels" && ++levels == kChunks;
    }, 60s));
    int last = -1;
    ASSERT_TRUE(stream_has([&](const Json& s) {
        const int frames = s["frames"].get<int>();
        return std::exchange(last, frames) == frames && frames >= kChunks;
    }));
    hud.invoke(2, "audio_send_control", {{"message", {{"type", "speaker_labels"}, {"labels", {{"loop:1", "Dana"}}}}}});
    ASSERT_TRUE(hud.reply(2));
    ASSERT_TRUE(stream_has([](const Json& s) { return !s["controls"].empty(); }));
    hud.invoke(3, "audio_stop");
    ASSERT_TRUE(hud.reply(3));
    ASSERT_TRUE(hud.read_until([](const Json& l) {
        const auto* p = audio_payload(l);
        return p && (*p)["kind"] == "stopped" && !p->contains("from_service");
    }, 60s)) << hud.stderr_text();

    // What the service said, as the page gets it.
    std::vector<std::string> said;
    for (const auto& l : hud.seen) {
        const auto* p = audio_payload(l);
        if (p == nullptr) continue;
        const auto kind = (*p)["kind"].get<std::string>();
        const bool relayed = kind == "meeting_created" || kind == "live" || kind == "confirmed" || kind == "recorded" ||
                             kind == "provider_error" || (kind == "started" && p->contains("from_service"));
        if (!relayed) continue;
        std::string line = (*p)["kind"].get<std::string>();
        for (const char* k : {"text", "source", "speaker", "meeting_id", "reason"}) {
            if (p->contains(k) && (*p)[k].is_string()) line += " " + (*p)[k].get<std::string>();
        }
        said.push_back(line);
    }
    EXPECT_EQ(said, (std::vector<std::string>{"started", "meeting_created m-live", "live hello microphone mic:0",
                                              "confirmed hello there microphone mic:0", "recorded microphone",
                                              "provider_error quota exceeded", "live general speaker loop:1",
                                              "confirmed general kenobi speaker loop:1", "recorded speaker"}));

    // What the service received.
    const Json record = cloud.control("GET", std::string("stt?user=") + kUser);
    ASSERT_EQ(record["streams"].size(), 1u) << record.dump();
    const Json& stream = record["streams"][0];
    EXPECT_EQ(stream["errors"], Json::array()) << stream.dump();
    EXPECT_EQ(stream["authorization"], "Bearer tok");
    EXPECT_EQ(stream["session"], "7a1c9e2b-3333-4444-8555-666677778888");
    EXPECT_EQ(stream["hello"]["language"], "multi");
    EXPECT_EQ(stream["query"]["channels"], Json::array({"2"}));
    EXPECT_EQ(stream["query"]["multichannel"], Json::array({"true"}));
    EXPECT_EQ(stream["controls"], Json::parse(R"([{"labels":{"loop:1":"Dana"},"type":"speaker_labels"}])"));
    EXPECT_EQ(stream["frames"], last);
    EXPECT_EQ(stream["soundFrames"]["mic"], stream["frames"]) << "the scripted microphone never falls silent";
    EXPECT_EQ(stream["bye"], true);
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0);
}

TEST(CloudStandInStream, AStreamTheServiceWillNotOpenFailsTheStartAndIsNeverServed) {
    const TempDir tmp;
    CloudStandIn cloud(tmp.path());
    ASSERT_TRUE(cloud.up()) << cloud.log();
    const std::string path = "/v1/ada/projects/main/stt/stream";
    struct Case {
        const char* name;
        std::string org;
        std::string token;
        Json fault;
    };
    const std::vector<Case> cases = {
        {"an unknown token", "ada", "nope", nullptr},
        {"an organization not the user's", "other", "tok", nullptr},
        {"a refusal", "ada", "tok", {{"path", path}, {"kind", "status"}, {"status", 503}, {"times", 1}}},
        {"an upgrade never answered", "ada", "tok", {{"path", path}, {"kind", "hang"}, {"times", 1}}},
    };
    HeadlessDriver hud(program_env(tmp.path()), {}, "corvane-hud-scripted");
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.fault.is_null()) {
            ASSERT_TRUE(cloud.control("POST", "faults", c.fault).is_null());
        }
        hud.invoke(++id, "audio_start", {{"config", capture_config(cloud.stream_url(c.org), c.token)}});
        const auto reply = hud.reply(id, 60s);
        ASSERT_TRUE(reply) << hud.stderr_text();
        EXPECT_EQ((*reply)["ok"], false) << reply->dump();
        EXPECT_EQ((*reply)["error"]["message"].get<std::string>().rfind("audio service unavailable", 0), 0u) << reply->dump();
    }
    EXPECT_EQ(cloud.control("GET", "stt")["streams"], Json::array());
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0);
}

}  // namespace
}  // namespace corvane::testing
