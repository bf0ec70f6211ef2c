#include "signed_in_stand_ins.hpp"

#include <fstream>
#include <iterator>

namespace corvane::e2e {
namespace fs = std::filesystem;

namespace {

// The folders both stand-ins need before either starts; the data directory they share.
fs::path prepared(const fs::path& dir) {
    fs::create_directories(dir / "stand-in");
    fs::create_directories(dir / "data-dir");
    return dir / "data-dir";
}

std::vector<std::string> cloud_command(const std::string& port, const fs::path& data_dir,
                                       const std::vector<std::string>& extra) {
    std::vector<std::string> argv{"node", CORVANE_DEV_CLOUD_MAIN, "--port", port, "--tokens-file",
                                  (data_dir / "dev-cloud-tokens.json").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

std::map<std::string, std::string> daemon_environment(const std::string& user, std::map<std::string, std::string> extra) {
    extra["CORVANE_DEV_DAEMON_SIGNED_IN"] = "1";
    extra["CORVANE_DEV_DAEMON_EMAIL"] = user;
    return extra;
}

}  // namespace

std::optional<std::string> origin_port(const std::string& origin) {
    const auto colon = origin.rfind(':');
    const auto scheme = origin.find("://");
    if (colon == std::string::npos || scheme == std::string::npos || colon < scheme + 3) return std::nullopt;
    return origin.substr(colon + 1);
}

std::string file_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

SignedInStandIns::SignedInStandIns(const fs::path& dir, const std::vector<std::string>& env, const std::string& port,
                                   const std::string& user, const std::vector<std::string>& cloud_args,
                                   const std::map<std::string, std::string>& daemon_env)
    : dir_(dir),
      data_dir_(prepared(dir)),
      cloud_(cloud_command(port, data_dir_, cloud_args), env, (dir / "cloud.log").string()),
      daemon_(dir / "stand-in", data_dir_, "8769", daemon_environment(user, daemon_env)) {}

std::optional<std::string> SignedInStandIns::not_ready() {
    if (daemon_.port() != 8769) return "the stand-in daemon did not come up on 8769: " + daemon_.output();
    if (!testing::eventually([&] { return file_text(dir_ / "cloud.log").find("listening on") != std::string::npos; }))
        return "the cloud stand-in is not listening: " + file_text(dir_ / "cloud.log");
    return std::nullopt;
}

std::string SignedInStandIns::context() const {
    return "cloud: " + file_text(dir_ / "cloud.log") + "\ndaemon: " + daemon_.output();
}

}  // namespace corvane::e2e
