#include "build_binary.hpp"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace corvane::testing {
namespace fs = std::filesystem;

namespace {

bool executable(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

fs::path build_binary(std::string_view name) {
    if (const char* dir = std::getenv("CORVANE_TEST_BIN_DIR"); dir != nullptr && *dir != '\0') {
        if (auto p = fs::path(dir) / name; executable(p)) return p;
    }
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("cannot resolve the test binary: " + ec.message());
    for (fs::path dir = self.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (auto p = dir / name; executable(p)) return p;
        if (dir == dir.root_path()) break;
    }
    throw std::runtime_error("no " + std::string(name) + " in or above " + self.parent_path().string());
}

}  // namespace corvane::testing
