#pragma once
// File-system access for the main window, limited to the read scope (under the download folder).

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "shell/facility.hpp"

namespace corvane::shell::facilities {

class FsFacility final : public Facility {
public:
    using DirFn = std::function<std::filesystem::path()>;
    explicit FsFacility(DirFn download_dir);
    [[nodiscard]] std::string_view name() const override { return "fs"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

private:
    DirFn download_dir_;
    std::uint64_t next_reader_ = 1;
    std::map<std::uint64_t, std::unique_ptr<std::ifstream>> readers_;  // text files read by lines
};

}  // namespace corvane::shell::facilities
