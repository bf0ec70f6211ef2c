#include "plugins/daemon_spawner/package_install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <system_error>
#include <vector>

#include "common/files.hpp"
#include "plugins/daemon_spawner/installation.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

namespace fs = std::filesystem;

bool has_dot_dot(const fs::path& p) {
    for (const auto& part : p) {
        if (part == "..") return true;
    }
    return false;
}

// Whether `target`, relative to the folder of the link at `name`, stays inside the tree.
bool stays_inside(const fs::path& name, const fs::path& target) {
    int depth = 0;
    for (const auto& part : name.parent_path()) {
        if (part != "." && !part.empty()) ++depth;
    }
    for (const auto& part : target) {
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (part != "." && !part.empty()) {
            ++depth;
        }
    }
    return true;
}

// Whether `rel`, a path beneath `root`, stays beneath it with every link on the way followed,
// the way the kernel would follow them; a part that does not exist is taken as written.
bool resolves_beneath(const fs::path& root, const fs::path& rel) {
    std::vector<fs::path> at;  // resolved parts beneath `root`, none of them a link
    std::deque<fs::path> todo(rel.begin(), rel.end());
    int links = 0;
    while (!todo.empty()) {
        const fs::path part = std::move(todo.front());
        todo.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (at.empty()) return false;
            at.pop_back();
            continue;
        }
        fs::path here = root;
        for (const auto& p : at) here /= p;
        here /= part;
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(here, ec))) {
            at.push_back(part);
            continue;
        }
        const auto target = fs::read_symlink(here, ec);
        if (ec || target.is_absolute() || ++links > 40) return false;
        todo.insert(todo.begin(), target.begin(), target.end());
    }
    return true;
}

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriterCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};

Result<void> unpack(const fs::path& archive_path, const fs::path& into) {
    std::unique_ptr<archive, ArchiveCloser> in(archive_read_new());
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_tar(in.get());
    if (archive_read_open_filename(in.get(), archive_path.c_str(), 1 << 16) != ARCHIVE_OK) {
        return fail("the package is not a tar.gz archive: {}", archive_error_string(in.get()));
    }
    // Entry names are checked before they are placed under the staging folder, and nothing is
    // ever written through a link: libarchive's guard refuses an entry whose path crosses one.
    // The guard looks at every part of the path, the folder's own ancestors too, so the folder
    // is named by its real path, which has no links in it.
    std::error_code ec;
    const auto root = fs::canonical(into, ec);
    if (ec) return fail("cannot prepare the new installation: {}", ec.message());
    std::unique_ptr<archive, WriterCloser> out(archive_write_disk_new());
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                  ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_NO_OVERWRITE);
    archive_entry* entry = nullptr;
    for (;;) {
        const int rc = archive_read_next_header(in.get(), &entry);
        if (rc == ARCHIVE_EOF) break;
        if (rc != ARCHIVE_OK) return fail("the package archive is damaged: {}", archive_error_string(in.get()));
        const char* raw_name = archive_entry_pathname(entry);
        const std::string name = raw_name != nullptr ? raw_name : "";
        const auto type = archive_entry_filetype(entry);
        const char* link = archive_entry_symlink(entry);
        const bool hardlink = archive_entry_hardlink(entry) != nullptr;
        const auto why = refuse_entry(name, type == AE_IFLNK, link != nullptr ? link : "", hardlink,
                                      type == AE_IFREG || type == AE_IFDIR);
        if (!why.empty()) return fail("the package holds {} \"{}\"", why, name);
        archive_entry_set_pathname(entry, (root / name).c_str());
        if (archive_write_header(out.get(), entry) != ARCHIVE_OK) {
            return fail("cannot unpack \"{}\": {}", name, archive_error_string(out.get()));
        }
        const void* buf = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int r = archive_read_data_block(in.get(), &buf, &size, &offset);
            if (r == ARCHIVE_EOF) break;
            if (r != ARCHIVE_OK) return fail("the package archive is damaged: {}", archive_error_string(in.get()));
            if (archive_write_data_block(out.get(), buf, size, offset) != ARCHIVE_OK) {
                return fail("cannot unpack \"{}\": {}", name, archive_error_string(out.get()));
            }
        }
        if (archive_write_finish_entry(out.get()) != ARCHIVE_OK) {
            return fail("cannot unpack \"{}\": {}", name, archive_error_string(out.get()));
        }
    }
    // Each link was checked on its own when its entry was read; together they may still lead
    // out (a link through another link, or one that a later entry turned outward). Resolved in
    // the finished tree, every one of them must stay inside it.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_symlink(ec)) continue;
        const auto rel = it->path().lexically_relative(root);
        if (!resolves_beneath(root, rel)) return fail("the package holds a link out of the tree \"{}\"", rel.string());
    }
    if (ec) return fail("cannot check the new installation: {}", ec.message());
    return {};
}

}  // namespace

std::string refuse_entry(std::string_view name, bool is_symlink, std::string_view link_target, bool is_hardlink,
                         bool is_file_or_dir) {
    const fs::path p{std::string(name)};
    if (name.empty()) return "an unnamed entry";
    if (p.is_absolute()) return "the absolute path";
    if (has_dot_dot(p)) return "a path with \"..\"";
    if (is_hardlink) return "a hard link";
    if (is_symlink) {
        const fs::path t{std::string(link_target)};
        if (t.empty() || t.is_absolute() || !stays_inside(p, t)) return "a link out of the tree";
        return {};
    }
    if (!is_file_or_dir) return "a special file";
    return {};
}

Result<void> install_package(const fs::path& archive_path, const fs::path& requested_dir) {
    const auto install_dir = requested_dir.lexically_normal();
    if (!install_dir.has_parent_path()) return fail("the installation folder has no parent");
    // Replaced whole: only a folder that an installed package marked as the program's own.
    if (auto r = check_replaceable(install_dir); !r) return r;
    const auto parent = install_dir.parent_path();
    std::string staging = (parent / ("." + install_dir.filename().string() + ".new-XXXXXX")).string();
    if (::mkdtemp(staging.data()) == nullptr) return fail("cannot prepare the new installation: {}", files::os_error_text(errno));
    std::error_code ec;
    auto unpacked = unpack(archive_path, staging);
    if (!unpacked) {
        fs::remove_all(staging, ec);
        return unpacked;
    }
    if (!is_installation(staging)) {
        fs::remove_all(staging, ec);
        return fail("the package is no installation of the program: it holds no {}", kInstallationMarker);
    }
    fs::permissions(staging, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec, ec);
    std::string old = (parent / ("." + install_dir.filename().string() + ".old-XXXXXX")).string();
    if (::mkdtemp(old.data()) == nullptr) {
        fs::remove_all(staging, ec);
        return fail("cannot prepare the new installation: {}", files::os_error_text(errno));
    }
    fs::remove(old, ec);
    if (::rename(install_dir.c_str(), old.c_str()) != 0) {
        const int e = errno;
        fs::remove_all(staging, ec);
        return fail("cannot replace the installation: {}", files::os_error_text(e));
    }
    if (::rename(staging.c_str(), install_dir.c_str()) != 0) {
        const int e = errno;
        // Put the old tree back: the program must stay runnable.
        (void)::rename(old.c_str(), install_dir.c_str());
        fs::remove_all(staging, ec);
        return fail("cannot replace the installation: {}", files::os_error_text(e));
    }
    // The running program keeps its open files; the old tree's names go.
    fs::remove_all(old, ec);
    return {};
}

bool managed_by_package_manager(const fs::path& install_dir) {
    const auto s = install_dir.lexically_normal().string();
    if (s.starts_with("/usr/local/")) return false;
    return s.starts_with("/usr/") || s.starts_with("/bin") || s.starts_with("/lib") || s.starts_with("/sbin");
}

}  // namespace corvane::plugins::daemon_spawner
