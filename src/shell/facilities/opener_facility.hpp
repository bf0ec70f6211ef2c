#pragma once
// Opens addresses and files with the desktop's default application (through GIO, never a shell),
// within the opener's URL list and global scope and the path scope.

#include <filesystem>
#include <functional>

#include "common/error.hpp"
#include "shell/facility.hpp"

namespace corvane::shell::facilities {

struct OpenerBackend {
    std::function<Result<void>(std::string_view uri)> open_uri;
    std::function<Result<void>(const std::filesystem::path&)> open_path;
    std::function<Result<void>(const std::filesystem::path&)> reveal;
};
[[nodiscard]] OpenerBackend gio_opener();

class OpenerFacility final : public Facility {
public:
    OpenerFacility(OpenerBackend backend, std::function<std::filesystem::path()> download_dir);
    [[nodiscard]] std::string_view name() const override { return "opener"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

private:
    OpenerBackend backend_;
    std::function<std::filesystem::path()> download_dir_;
};

}  // namespace corvane::shell::facilities
