#pragma once
// The logger facade: leveled records with a target per module.
//
// Records are filtered by target (the longest configured module path that equals the record's
// target or is its prefix at a "::" boundary gives the level) and handed to one sink. Until the
// program installs its file sink, records go to standard error.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace corvane::log {

enum class Level { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

[[nodiscard]] std::string_view level_name(Level level);  // "ERROR", "WARN", ...

// Per-target levels: a default and module-path overrides.
class LevelFilter {
public:
    explicit LevelFilter(Level default_level = Level::Warn) : default_(default_level) {}
    LevelFilter& set(std::string target, Level level);

    [[nodiscard]] Level level_for(std::string_view target) const;
    [[nodiscard]] bool enabled(Level level, std::string_view target) const { return level <= level_for(target); }
    // The most verbose level any target may log at.
    [[nodiscard]] Level max_level() const;

private:
    Level default_;
    std::vector<std::pair<std::string, Level>> targets_;
};

// The target of the web application's own records.
inline constexpr std::string_view kWebviewTarget = "webview";

// The program's filter: Warn by default, the audio module at Info (Debug when verbose), the rest
// of the program at Debug, the web application's messages at Warn.
[[nodiscard]] LevelFilter program_filter(bool verbose);

// "[2026-12-14][16:11:35][INFO][corvane_hud_lib::audio] message", local time.
[[nodiscard]] std::string format_line(Level level, std::string_view target, std::string_view message);

class Sink {
public:
    virtual ~Sink() = default;
    // Called for records that passed the filter; must be safe from any thread.
    virtual void write(Level level, std::string_view target, std::string_view message) = 0;
    virtual void flush() {}
};

// Installs the process-wide sink and filter. Returns false, changing nothing, when a sink other
// than the default standard-error one was already installed.
bool install(std::shared_ptr<Sink> sink, LevelFilter filter);

// Replaces the sink and filter unconditionally (tests only); returns the ones it replaced, for
// putting back.
std::pair<std::shared_ptr<Sink>, LevelFilter> replace_for_tests(std::shared_ptr<Sink> sink, LevelFilter filter);

[[nodiscard]] bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);
void flush();

template <class... A>
void emit(Level level, std::string_view target, fmt::format_string<A...> f, A&&... args) {
    if (!enabled(level, target)) return;
    write(level, target, fmt::format(f, std::forward<A>(args)...));
}

template <class... A>
void error(std::string_view target, fmt::format_string<A...> f, A&&... args) {
    emit(Level::Error, target, f, std::forward<A>(args)...);
}
template <class... A>
void warn(std::string_view target, fmt::format_string<A...> f, A&&... args) {
    emit(Level::Warn, target, f, std::forward<A>(args)...);
}
template <class... A>
void info(std::string_view target, fmt::format_string<A...> f, A&&... args) {
    emit(Level::Info, target, f, std::forward<A>(args)...);
}
template <class... A>
void debug(std::string_view target, fmt::format_string<A...> f, A&&... args) {
    emit(Level::Debug, target, f, std::forward<A>(args)...);
}
template <class... A>
void trace(std::string_view target, fmt::format_string<A...> f, A&&... args) {
    emit(Level::Trace, target, f, std::forward<A>(args)...);
}

// A sink that keeps records in memory, for tests.
class MemorySink final : public Sink {
public:
    struct Record {
        Level level;
        std::string target;
        std::string message;
    };
    void write(Level level, std::string_view target, std::string_view message) override;
    [[nodiscard]] std::vector<Record> records() const;
    // Messages logged at `level` under `target` or one of its submodules.
    [[nodiscard]] std::vector<std::string> messages(Level level, std::string_view target = "") const;
    void clear();

private:
    mutable std::mutex mu_;
    std::vector<Record> records_;
};

}  // namespace corvane::log
