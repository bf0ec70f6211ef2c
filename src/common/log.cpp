#include "common/log.hpp"

#include <atomic>
#include <chrono>
#include <ctime>
#include <shared_mutex>

#include <spdlog/sinks/stdout_sinks.h>

#include "common/text.hpp"

namespace corvane::log {
namespace {

bool matches(std::string_view configured, std::string_view target) {
    if (!target.starts_with(configured)) return false;
    if (target.size() == configured.size()) return true;
    return target.substr(configured.size()).starts_with("::");
}

class StderrSink final : public Sink {
public:
    // The line is formatted here already; spdlog's own prefix would give it a second date and level.
    StderrSink() { sink_.set_pattern("%v"); }
    void write(Level level, std::string_view target, std::string_view message) override {
        const auto line = format_line(level, target, message);
        sink_.log(spdlog::details::log_msg(spdlog::source_loc{}, "", spdlog::level::info, line));
    }
    void flush() override { sink_.flush(); }

private:
    spdlog::sinks::stderr_sink_mt sink_{};
};

struct Logger {
    std::shared_mutex mu;
    std::shared_ptr<Sink> sink = std::make_shared<StderrSink>();
    LevelFilter filter = program_filter(false);
    bool installed = false;
};

Logger& logger() {
    static Logger instance;
    return instance;
}

}  // namespace

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        case Level::Warn: return "WARN";
        case Level::Info: return "INFO";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
        case Level::Off: break;
    }
    return "OFF";
}

LevelFilter& LevelFilter::set(std::string target, Level level) {
    for (auto& [t, l] : targets_) {
        if (t == target) {
            l = level;
            return *this;
        }
    }
    targets_.emplace_back(std::move(target), level);
    return *this;
}

Level LevelFilter::level_for(std::string_view target) const {
    std::size_t best_len = 0;
    std::optional<Level> best;
    for (const auto& [t, l] : targets_) {
        if (matches(t, target) && (!best || t.size() > best_len)) {
            best = l;
            best_len = t.size();
        }
    }
    return best.value_or(default_);
}

Level LevelFilter::max_level() const {
    Level m = default_;
    for (const auto& [t, l] : targets_) m = std::max(m, l);
    return m;
}

LevelFilter program_filter(bool verbose) {
    LevelFilter f(Level::Warn);
    f.set("corvane_hud_lib", Level::Debug);
    f.set("corvane_hud_lib::audio", verbose ? Level::Debug : Level::Info);
    f.set(std::string(kWebviewTarget), Level::Warn);
    return f;
}

std::string format_line(Level level, std::string_view target, std::string_view message) {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    return fmt::format("[{:04}-{:02}-{:02}][{:02}:{:02}:{:02}][{}][{}] {}", tm.tm_year + 1900, tm.tm_mon + 1,
                       tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, level_name(level), target, message);
}

bool install(std::shared_ptr<Sink> sink, LevelFilter filter) {
    auto& l = logger();
    std::unique_lock lock(l.mu);
    if (l.installed) return false;
    l.sink = std::move(sink);
    l.filter = std::move(filter);
    l.installed = true;
    return true;
}

std::pair<std::shared_ptr<Sink>, LevelFilter> replace_for_tests(std::shared_ptr<Sink> sink, LevelFilter filter) {
    auto& l = logger();
    std::unique_lock lock(l.mu);
    return {std::exchange(l.sink, std::move(sink)), std::exchange(l.filter, std::move(filter))};
}

bool enabled(Level level, std::string_view target) {
    auto& l = logger();
    std::shared_lock lock(l.mu);
    return l.filter.enabled(level, target);
}

void write(Level level, std::string_view target, std::string_view message) {
    auto& l = logger();
    std::shared_ptr<Sink> sink;
    {
        std::shared_lock lock(l.mu);
        if (!l.filter.enabled(level, target)) return;
        sink = l.sink;
    }
    // The page's own records are kept as it sent them; everything the program writes is cleared
    // of what URLs carry in their queries and credentials.
    if (target == kWebviewTarget || message.find("://") == std::string_view::npos) {
        sink->write(level, target, message);
    } else {
        sink->write(level, target, text::redact_urls(message));
    }
}

void flush() {
    auto& l = logger();
    std::shared_ptr<Sink> sink;
    {
        std::shared_lock lock(l.mu);
        sink = l.sink;
    }
    sink->flush();
}

void MemorySink::write(Level level, std::string_view target, std::string_view message) {
    std::lock_guard lock(mu_);
    records_.push_back(Record{level, std::string(target), std::string(message)});
}

std::vector<MemorySink::Record> MemorySink::records() const {
    std::lock_guard lock(mu_);
    return records_;
}

std::vector<std::string> MemorySink::messages(Level level, std::string_view target) const {
    std::lock_guard lock(mu_);
    std::vector<std::string> out;
    for (const auto& r : records_) {
        if (r.level == level && (target.empty() || matches(target, r.target))) out.push_back(r.message);
    }
    return out;
}

void MemorySink::clear() {
    std::lock_guard lock(mu_);
    records_.clear();
}

}  // namespace corvane::log
