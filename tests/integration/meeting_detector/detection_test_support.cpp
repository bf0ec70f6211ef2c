#include "detection_test_support.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace corvane::testing {
namespace fs = std::filesystem;

bool pulse_required() {
    const char* v = std::getenv("CORVANE_TEST_PULSE");
    return v != nullptr && std::string(v) == "required";
}

PrivatePulse::PrivatePulse(fs::path dir) : dir_(std::move(dir)) { start(); }

PrivatePulse::~PrivatePulse() { stop(); }

bool PrivatePulse::start() {
    const auto script = fs::path(CORVANE_SOURCE_DIR) / "scripts" / "pulse-test-server";
    const auto out =
        run_capture({script.string(), "start", dir_.string()}, environment_with({}), std::chrono::seconds(30));
    const auto at = out.find("PULSE_SERVER=");
    if (at == std::string::npos) return false;
    server_ = out.substr(at + 13);
    while (!server_.empty() && (server_.back() == '\n' || server_.back() == ' ')) server_.pop_back();
    return true;
}

void PrivatePulse::stop() {
    if (server_.empty()) return;
    const auto script = fs::path(CORVANE_SOURCE_DIR) / "scripts" / "pulse-test-server";
    (void)run_capture({script.string(), "stop", dir_.string()}, environment_with({}), std::chrono::seconds(30));
    server_.clear();
}

std::string PrivatePulse::pactl(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"pactl"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_capture(argv, environment_with({{"PULSE_SERVER", server_}}), std::chrono::seconds(20));
}

fs::path program_copy(const std::string& program, const fs::path& dir, const std::string& name) {
    fs::path source;
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
    while (source.empty() && !rest.empty()) {
        const auto colon = rest.find(':');
        const fs::path candidate = fs::path(std::string(rest.substr(0, colon))) / program;
        if (fs::exists(candidate)) source = fs::canonical(candidate);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    if (source.empty()) throw std::runtime_error(program + " not found");
    const auto target = dir / name;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_all);
    return target;
}

}  // namespace corvane::testing
