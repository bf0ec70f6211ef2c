#include "audio/record/meeting_log.hpp"

#include <ctime>

#include <fmt/format.h>

#include "audio/dsp/wire_format.hpp"
#include "audio/record/artifact_names.hpp"
#include "common/private_file.hpp"
#include "common/json.hpp"

namespace corvane::audio {
namespace {

constexpr std::size_t kBufferBytes = 8192;

// "%Y-%m-%d %H:%M:%S" in local time.
std::string end_stamp(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                       tm.tm_min, tm.tm_sec);
}

const Json* at_path(const Json& root, std::initializer_list<const char*> keys) {
    const Json* cur = &root;
    for (const char* k : keys) {
        if (!cur->is_object()) return nullptr;
        const Json* next = nullptr;
        for (const auto& [key, value] : cur->items()) {
            if (key == k) next = &value;  // the last of repeated keys, as a map reader keeps
        }
        if (next == nullptr) return nullptr;
        cur = next;
    }
    return cur;
}

}  // namespace

std::string elapsed_stamp(std::chrono::nanoseconds d) {
    using namespace std::chrono;
    const auto total_s = duration_cast<seconds>(d).count();
    const auto ms = (d - duration_cast<seconds>(d)).count() / 1'000'000;
    return fmt::format("+{:02}:{:02}:{:02}.{:03}", total_s / 3600, (total_s / 60) % 60, total_s % 60, ms);
}

std::optional<std::string> provider_line(std::string_view server_url, const std::optional<std::string>& provider_config) {
    if (server_url.find("provider=speechmatics") == std::string_view::npos || !provider_config) return std::nullopt;
    auto parsed = parse_json(*provider_config);
    if (!parsed) return std::nullopt;
    const Json& root = *parsed;
    std::string mode = "unknown";
    if (const Json* m = at_path(root, {"investigation", "audio_filter_mode"}); m != nullptr && m->is_string())
        mode = m->get<std::string>();
    std::uint64_t rate = kStreamRate;
    if (const Json* r = at_path(root, {"audio_format", "sample_rate"}); r != nullptr && r->is_number_unsigned())
        rate = r->get<std::uint64_t>();
    const Json* th = at_path(root, {"transcription_config", "audio_filtering_config", "volume_threshold"});
    if (th != nullptr && th->is_number()) {
        return fmt::format("speechmatics: filter_mode={} volume_threshold={:.1f} sample_rate={}", mode,
                           th->get<double>(), rate);
    }
    return fmt::format("speechmatics: filter_mode={} volume_threshold=disabled sample_rate={}", mode, rate);
}

MeetingLog::MeetingLog(std::FILE* file, std::filesystem::path path, SteadyNow now)
    : file_(file), path_(std::move(path)), now_(std::move(now)), opened_(now_()) {
    std::setvbuf(file_, nullptr, _IOFBF, kBufferBytes);
}

MeetingLog::~MeetingLog() { std::fclose(file_); }

std::unique_ptr<MeetingLog> MeetingLog::open(const std::filesystem::path& dir, const CaptureConfig& config,
                                             std::chrono::system_clock::time_point wall_now, SteadyNow steady_now) {
    const std::string stamp = meeting_stamp(wall_now);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // a failure shows when the file is created
    auto path = dir / meeting_log_file_name(stamp);
    std::FILE* f = create_private_file(path);
    if (f == nullptr) return nullptr;
    std::unique_ptr<MeetingLog> log(new MeetingLog(f, std::move(path), std::move(steady_now)));
    log->meeting_log_write("session_id=" + config.session_id);
    log->meeting_log_write("started_at=" + stamp);
    log->meeting_log_line("server_url=" + config.server_url);
    log->meeting_log_line(fmt::format("target_rate_hz={}", kStreamRate));
    if (auto line = provider_line(config.server_url, config.provider_config)) log->meeting_log_line(*line);
    log->meeting_log_line("session_config=" + session_config_json(config));
    return log;
}

void MeetingLog::meeting_log_line(std::string_view text) {
    const auto line = fmt::format("[{}] {}\n", elapsed_stamp(now_() - opened_), text);
    (void)std::fwrite(line.data(), 1, line.size(), file_);
}

void MeetingLog::meeting_log_write(std::string_view text) {
    (void)std::fwrite(text.data(), 1, text.size(), file_);
    (void)std::fputc('\n', file_);
}

void MeetingLog::write_footer(std::uint64_t total_bytes, std::uint64_t total_non_silent_bytes, bool ok) {
    meeting_log_line(fmt::format("totals: bytes_sent={} non_silent_bytes_sent={}", total_bytes, total_non_silent_bytes));
    meeting_log_line(fmt::format("outcome: {}", ok ? "ok" : "error"));
    const double duration = std::chrono::duration<double>(now_() - opened_).count();
    meeting_log_write("--- session end ---");
    meeting_log_write("ended_at=" + end_stamp(std::chrono::system_clock::now()));
    meeting_log_write(fmt::format("duration_seconds={:.1f}", duration));
    (void)std::fflush(file_);
}

}  // namespace corvane::audio
