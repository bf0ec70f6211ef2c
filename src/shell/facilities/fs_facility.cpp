#include "shell/facilities/fs_facility.hpp"

#include <glib.h>

#include <algorithm>

#include <boost/asio/post.hpp>

#include <fmt/format.h>

#include "common/files.hpp"
#include "common/text.hpp"
#include "config/grants.hpp"
#include "shell/facilities/file_range.hpp"
#include "shell/facilities/path_scope.hpp"
#include "shell/app.hpp"
#include "shell/facility_args.hpp"

namespace corvane::shell::facilities {

namespace fs = std::filesystem;

namespace {

std::string base64(std::string_view bytes) {
    gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string out(text);
    g_free(text);
    return out;
}

}  // namespace

FsFacility::FsFacility(RootsFn roots) : roots_(std::move(roots)) {}

bool FsFacility::handle(std::string_view op, Invocation& inv, App& app) {
    if (op == "read_text_file_lines_next") {
        CORVANE_FACILITY_ARG(rid, std::uint64_t, inv, "rid");
        auto it = readers_.find(rid);
        if (it == readers_.end()) {
            inv.reject(Json("the line reader is closed"));
            return true;
        }
        std::string line;
        if (!std::getline(*it->second, line)) {
            readers_.erase(it);
            inv.resolve(Json{{"line", nullptr}, {"done", true}});
            return true;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!text::is_valid_utf8(line)) {
            readers_.erase(it);
            inv.reject(Json("stream did not contain valid UTF-8"));
            return true;
        }
        inv.resolve(Json{{"line", line}, {"done", false}});
        return true;
    }

    static constexpr std::string_view kOps[] = {"exists", "mkdir", "read_dir", "read_text_file",
                                                "read_text_file_lines", "read_file", "read_file_range"};
    if (std::find(std::begin(kOps), std::end(kOps), op) == std::end(kOps)) return false;
    CORVANE_FACILITY_ARG(requested, std::string, inv, "path");
    auto path = resolve_in_scope(config::scopes().fs_scope, roots_(), fs::path(requested));
    if (!path) {
        inv.reject(Json(path.error().message()));
        return true;
    }
    std::error_code ec;
    auto os_fail = [&](std::string_view what) {
        inv.reject(Json(fmt::format("failed to {} {}: {}", what, requested, ec.message())));
        return true;
    };

    if (op == "exists") {
        const bool exists = fs::exists(fs::symlink_status(*path, ec));
        inv.resolve(Json(exists));
        return true;
    }
    if (op == "mkdir") {
        CORVANE_FACILITY_ARG(recursive, std::optional<bool>, inv, "recursive");
        if (recursive.value_or(false)) {
            fs::create_directories(*path, ec);
        } else if (!fs::create_directory(*path, ec) && !ec) {
            ec = std::make_error_code(std::errc::file_exists);
        }
        if (ec) return os_fail("create directory");
        inv.resolve(Json(nullptr));
        return true;
    }
    if (op == "read_dir") {
        Json list = Json::array();
        for (fs::directory_iterator it(*path, ec), end; !ec && it != end; it.increment(ec)) {
            const auto link = it->symlink_status(ec);
            list.push_back(Json{{"name", it->path().filename().string()},
                                {"isDirectory", it->is_directory(ec)},
                                {"isFile", it->is_regular_file(ec)},
                                {"isSymlink", fs::is_symlink(link)}});
            ec.clear();
        }
        if (ec) return os_fail("read directory");
        inv.resolve(std::move(list));
        return true;
    }
    if (op == "read_text_file") {
        auto text = files::read_utf8(*path);
        if (!text) {
            inv.reject(Json(fmt::format("failed to read {}: {}", requested, text.error().message())));
            return true;
        }
        inv.resolve(Json(std::move(*text)));
        return true;
    }
    if (op == "read_text_file_lines") {
        auto stream = std::make_unique<std::ifstream>(*path, std::ios::binary);
        if (!*stream) {
            ec = std::make_error_code(std::errc::no_such_file_or_directory);
            return os_fail("open");
        }
        const auto rid = next_reader_++;
        readers_.emplace(rid, std::move(stream));
        inv.resolve(Json(rid));
        return true;
    }
    if (op == "read_file_range") {
        // The binary-safe read: a range as base64 with the size and stamp it was read at, so the
        // page can assemble a large file in pieces and notice one that changes meanwhile.
        CORVANE_FACILITY_ARG(offset, std::uint64_t, inv, "offset");
        CORVANE_FACILITY_ARG(length, std::uint64_t, inv, "length");
        if (length == 0 || length > kMaxFileRange) {
            inv.reject(Json(fmt::format("length must be between 1 and {} bytes", kMaxFileRange)));
            return true;
        }
        // Reading, encoding and writing out the reply of megabytes happen on the runtime, so the
        // windows stay responsive while a recording is read for its upload.
        boost::asio::post(app.runtime(), [inv, path = *path, requested, offset, length] {
            auto range = read_file_range(path, offset, length);
            if (!range) {
                inv.reject(Json(fmt::format("failed to read {}: {}", requested, range.error().message())));
                return;
            }
            inv.resolve(Json{{"data", base64(range->bytes)}, {"size", range->size}, {"stamp", range->stamp}});
        });
        return true;
    }
    // read_file
    auto bytes = files::read_bytes(*path);
    if (!bytes) {
        inv.reject(Json(fmt::format("failed to read {}: {}", requested, bytes.error().message())));
        return true;
    }
    Json list = Json::array();
    for (char c : *bytes) list.push_back(static_cast<unsigned>(static_cast<unsigned char>(c)));
    inv.resolve(std::move(list));
    return true;
}

}  // namespace corvane::shell::facilities
