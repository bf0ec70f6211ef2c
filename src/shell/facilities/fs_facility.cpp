#include "shell/facilities/fs_facility.hpp"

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

// Written straight into a string of its final size: for a large file the encoded text is the
// biggest thing a read holds, and a copy of it would be another third more than the file.
std::string base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    std::size_t o = 0;
    for (; i + 3 <= bytes.size(); i += 3, o += 4) {
        const std::uint32_t v = (std::uint32_t{in[i]} << 16U) | (std::uint32_t{in[i + 1]} << 8U) | in[i + 2];
        out[o] = kAlphabet[(v >> 18U) & 63U];
        out[o + 1] = kAlphabet[(v >> 12U) & 63U];
        out[o + 2] = kAlphabet[(v >> 6U) & 63U];
        out[o + 3] = kAlphabet[v & 63U];
    }
    if (i < bytes.size()) {
        std::uint32_t v = std::uint32_t{in[i]} << 16U;
        if (i + 1 < bytes.size()) v |= std::uint32_t{in[i + 1]} << 8U;
        out[o] = kAlphabet[(v >> 18U) & 63U];
        out[o + 1] = kAlphabet[(v >> 12U) & 63U];
        if (i + 1 < bytes.size()) out[o + 2] = kAlphabet[(v >> 6U) & 63U];
    }
    return out;
}

}  // namespace

FsFacility::FsFacility(RootsFn roots) : roots_(std::move(roots)) {}

bool FsFacility::handle(std::string_view op, Invocation& inv, App& app) {
    if (op == "read_text_file_lines_next") {
        CORVANE_FACILITY_ARG(rid, std::uint64_t, inv, "rid");
        std::shared_ptr<LineReader> reader;
        {
            std::lock_guard lock(readers_->mu);
            if (auto it = readers_->open.find(rid); it != readers_->open.end()) reader = it->second;
        }
        if (!reader) {
            inv.reject(Json("the line reader is closed"));
            return true;
        }
        boost::asio::post(app.runtime(), [inv, readers = readers_, reader = std::move(reader), rid] {
            const auto close = [&] {
                std::lock_guard lock(readers->mu);
                readers->open.erase(rid);
            };
            auto next = reader->next(kMaxWholeFile);
            if (!next) {
                close();
                inv.reject(Json(fmt::format("failed to read a line: {}", next.error().message())));
                return;
            }
            if (!*next) {
                close();
                inv.resolve(Json{{"line", nullptr}, {"done", true}});
                return;
            }
            std::string line = std::move(**next);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!text::is_valid_utf8(line)) {
                close();
                inv.reject(Json("stream did not contain valid UTF-8"));
                return;
            }
            Json out = Json::object();
            out["line"] = std::move(line);
            out["done"] = false;
            inv.resolve(std::move(out));
        });
        return true;
    }

    static constexpr std::string_view kOps[] = {"exists", "mkdir", "read_dir", "read_text_file",
                                                "read_text_file_lines", "read_file", "read_file_range"};
    if (std::find(std::begin(kOps), std::end(kOps), op) == std::end(kOps)) return false;
    CORVANE_FACILITY_ARG(requested, std::string, inv, "path");
    // The download folder is open to whole-file reads alone; the application folders to all.
    const bool reads_file = op == "read_file" || op == "read_file_range";
    auto scope = config::scopes().fs_scope;
    if (reads_file) {
        const auto& extra = config::scopes().fs_read_file_scope;
        scope.insert(scope.begin(), extra.begin(), extra.end());
    }
    auto path = resolve_in_scope(scope, roots_(), fs::path(requested));
    // A file the user picked in an open dialog is readable as it is, and only read.
    const bool reads = op == "exists" || reads_file;
    if (!path && reads && is_picked_file(fs::path(requested))) path = fs::weakly_canonical(fs::path(requested));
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

    // The reads. Opening, reading, encoding and writing out the reply happen on the runtime.
    const auto read_failed = [inv, requested](const Error& e) {
        inv.reject(Json(fmt::format("failed to read {}: {}", requested, e.message())));
    };
    if (op == "read_text_file_lines") {
        boost::asio::post(app.runtime(), [inv, readers = readers_, path = *path, requested] {
            auto reader = LineReader::open(path);
            if (!reader) {
                inv.reject(Json(fmt::format("failed to open {}: {}", requested, reader.error().message())));
                return;
            }
            std::uint64_t rid = 0;
            {
                std::lock_guard lock(readers->mu);
                rid = readers->next++;
                readers->open.emplace(rid, std::move(*reader));
            }
            inv.resolve(Json(rid));
        });
        return true;
    }
    if (op == "read_file_range") {
        // The binary-safe read of a file of any size: a range as base64 with the size and stamp it
        // was read at, so the page can assemble a large file in pieces and notice one that
        // changes meanwhile.
        CORVANE_FACILITY_ARG(offset, std::uint64_t, inv, "offset");
        CORVANE_FACILITY_ARG(length, std::uint64_t, inv, "length");
        if (length == 0 || length > kMaxFileRange) {
            inv.reject(Json(fmt::format("length must be between 1 and {} bytes", kMaxFileRange)));
            return true;
        }
        boost::asio::post(app.runtime(), [inv, path = *path, read_failed, offset, length] {
            auto range = read_file_range(path, offset, length);
            if (!range) return read_failed(range.error());
            inv.resolve(Json{{"data", base64(range->bytes)}, {"size", range->size}, {"stamp", range->stamp}});
        });
        return true;
    }
    const bool text_file = op == "read_text_file";
    boost::asio::post(app.runtime(), [inv, path = *path, read_failed, text_file] {
        auto bytes = read_whole_file(path, kMaxWholeFile);
        if (!bytes) return read_failed(bytes.error());
        if (text_file) {
            if (!text::is_valid_utf8(*bytes)) return read_failed(Error("stream did not contain valid UTF-8"));
            inv.resolve(Json(std::move(*bytes)));
            return;
        }
        // read_file: the bytes as one base64 text, which the page decodes into its byte array.
        // The bytes go before the reply is written out, so that the file is held at most twice
        // and a third over (the text, and its copy inside the reply).
        std::string text = base64(*bytes);
        bytes->clear();
        bytes->shrink_to_fit();
        inv.resolve(Json(std::move(text)));
    });
    return true;
}

}  // namespace corvane::shell::facilities
