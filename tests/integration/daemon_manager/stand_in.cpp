#include "stand_in.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <thread>

#include "build_binary.hpp"
#include "common/files.hpp"

extern char** environ;

namespace corvane::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& cond, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (cond()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return cond();
}

std::set<int> accepted_connections(const std::vector<Json>& record) {
    std::set<int> out;
    for (const auto& l : record) {
        if (l.value("event", "") == "sent" && l["message"].value("type", "") == "app:state") out.insert(l["connection"].get<int>());
        if (l.value("event", "") == "close") out.erase(l["connection"].get<int>());
    }
    return out;
}

StandIn::StandIn(const fs::path& dir, const fs::path& data_dir, const std::string& ports,
                 const std::map<std::string, std::string>& env)
    : dir_(dir) {
    std::vector<std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) vars.emplace_back(*e);
    vars.push_back("CORVANE_DATA_DIR=" + data_dir.string());
    vars.push_back("CORVANE_DEV_DAEMON_PORTS=" + ports);
    vars.push_back("CORVANE_DEV_DAEMON_RECORD=" + (dir / "record.jsonl").string());
    for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
    const int out = ::open((dir / "stand-in.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    auto child = platform::ChildProcess::spawn({testing::build_binary("corvane-daemon-x86_64-unknown-linux-gnu"), vars, out, out});
    if (out >= 0) ::close(out);
    if (child) child_.emplace(std::move(*child));
}

StandIn::~StandIn() {
    if (child_) child_->stop(5s);
}

std::string StandIn::output() const { return files::read_bytes(dir_ / "stand-in.log").value_or(""); }

std::uint16_t StandIn::port() {
    const std::string mark = "listening on 127.0.0.1:";
    std::uint16_t port = 0;
    (void)eventually([&] {
        const auto text = output();
        const auto at = text.find(mark);
        if (at == std::string::npos) return false;
        port = static_cast<std::uint16_t>(std::stoi(text.substr(at + mark.size())));
        return true;
    });
    return port;
}

std::vector<Json> StandIn::record_until(const std::function<bool(const std::vector<Json>&)>& done) {
    std::vector<Json> lines;
    (void)eventually([&] {
        lines.clear();
        if (auto text = files::read_bytes(dir_ / "record.jsonl")) {
            std::size_t start = 0;
            while (start < text->size()) {
                auto end = text->find('\n', start);
                if (end == std::string::npos) end = text->size();
                if (auto j = parse_json(std::string_view(*text).substr(start, end - start))) lines.push_back(*j);
                start = end + 1;
            }
        }
        return done(lines);
    });
    return lines;
}

}  // namespace corvane::testing
