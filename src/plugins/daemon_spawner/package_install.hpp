#pragma once
// Installing a verified package: a tar.gz of the installation tree, unpacked beside the
// installed one and swapped in by rename.

#include <filesystem>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace corvane::plugins::daemon_spawner {

// Why an archive entry is refused, or empty when it may be unpacked. Refused: absolute names,
// names with a ".." component, links whose target is absolute or leads out of the tree, and
// anything but files, folders and symbolic links.
[[nodiscard]] std::string refuse_entry(std::string_view name, bool is_symlink, std::string_view link_target,
                                       bool is_hardlink, bool is_file_or_dir);

// Unpacks `archive` into a new folder beside `install_dir` and puts it in place of
// `install_dir`, whose old content is removed afterwards. `install_dir` must be an installation
// (installation.hpp: `check_replaceable`), and so must the unpacked package, so that what is put
// in place is one again. Nothing of `install_dir` changes unless the whole archive unpacked. Beyond the rules of `refuse_entry`, no entry is written
// through a link, and every link of the unpacked tree, followed through the others, must stay
// inside it.
[[nodiscard]] Result<void> install_package(const std::filesystem::path& archive, const std::filesystem::path& install_dir);

// An installation the system's package manager owns (under /usr but not /usr/local, or under
// /bin, /sbin, /lib): the program never rewrites it.
[[nodiscard]] bool managed_by_package_manager(const std::filesystem::path& install_dir);

}  // namespace corvane::plugins::daemon_spawner
