#pragma once
// An application with the facilities under test and no event loop: calls go through the same
// routing as a page's (grants first), and the facilities here answer before the call returns.

#include <filesystem>
#include <memory>
#include <vector>

#include "shell/app.hpp"
#include "temp_dir.hpp"

namespace corvane::shell::testing {

using corvane::testing::TempDir;

void write_file(const std::filesystem::path& path, std::string_view bytes);

class Harness {
public:
    explicit Harness(std::vector<std::unique_ptr<Facility>> facilities, CommandHandler commands = nullptr);
    ~Harness();
    // Calls `cmd` from the window `label` and waits for its reply (facilities may answer from
    // the runtime); fails the test when none came within a minute.
    Reply call(const std::string& label, const std::string& cmd, Json args = Json::object());
    App& app() { return *app_; }

private:
    int in_[2] = {-1, -1};
    int out_ = -1;
    std::unique_ptr<App> app_;
};

}  // namespace corvane::shell::testing
