#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <expected>
#include <fstream>
#include <optional>

#include "facility_harness.hpp"
#include "shell/facilities/fs_facility.hpp"
#include "shell/facilities/opener_facility.hpp"
#include "shell/facilities/path_scope.hpp"

namespace corvane::shell::testing {
namespace {

namespace fs = std::filesystem;
using facilities::FsFacility;
using facilities::kMaxFileRange;
using facilities::kMaxWholeFile;
using facilities::OpenerBackend;
using facilities::OpenerFacility;

class FsAndOpener : public ::testing::Test {
protected:
    void SetUp() override {
        downloads = dir.path() / "Downloads";
        write_file(downloads / "a.txt", "hello\nwörld\r\n");
        write_file(downloads / "sub" / "b.bin", std::string("\x00\x01\xff", 3));
        write_file(dir.path() / "outside" / "secret.txt", "secret");
        fs::create_symlink("../outside/secret.txt", downloads / "link.txt");
        fs::create_symlink("../outside", downloads / "dirlink");
        app_data = dir.path() / "data" / "app";
        app_log = app_data / "logs";
        app_config = dir.path() / "config" / "app";
        app_cache = dir.path() / "cache*";  // a folder name that would be a wildcard in a pattern
        std::vector<std::unique_ptr<Facility>> list;
        auto where = [d = downloads] { return d; };
        auto roots = [this] {
            return facilities::ScopeRoots{{"$DOWNLOAD", downloads}, {"$APPCONFIG", app_config},
                                          {"$APPDATA", app_data},   {"$APPLOCALDATA", app_data},
                                          {"$APPCACHE", app_cache}, {"$APPLOG", app_log}};
        };
        OpenerBackend backend{
            [this](std::string_view uri) { opened.emplace_back(uri); return Result<void>{}; },
            [this](const fs::path& p) { opened.push_back("path:" + p.string()); return Result<void>{}; },
            [this](const fs::path& p) { opened.push_back("reveal:" + p.string()); return Result<void>{}; },
        };
        list.push_back(std::make_unique<FsFacility>(roots));
        list.push_back(std::make_unique<OpenerFacility>(backend, where));
        harness = std::make_unique<Harness>(std::move(list), [](Invocation& inv, App&) {
            if (inv.cmd != "read_ipc_token") return false;
            inv.resolve(Json("token"));
            return true;
        });
    }

    // A whole-file read, its base64 decoded.
    Reply read(const std::string& label, const fs::path& path) {
        auto r = harness->call(label, "plugin:fs|read_file", Json{{"path", path.string()}});
        if (!r || !r->is_string()) return r;
        gsize n = 0;
        guchar* raw = g_base64_decode(r->get<std::string>().c_str(), &n);
        std::string bytes(reinterpret_cast<const char*>(raw), n);
        g_free(raw);
        return Json(bytes);
    }

    struct Range {
        std::string bytes;
        std::uint64_t size = 0;
        std::string stamp;
    };
    // One "read_file_range" call, its base64 decoded; a refusal's text as the error.
    std::expected<Range, std::string> range(const fs::path& path, Json offset, Json length,
                                            const std::string& label = "main") {
        auto r = harness->call(label, "plugin:fs|read_file_range",
                               Json{{"path", path.string()}, {"offset", offset}, {"length", length}});
        if (!r) return std::unexpected(r.error().is_string() ? r.error().get<std::string>() : r.error().dump());
        gsize n = 0;
        guchar* raw = g_base64_decode(r->at("data").get<std::string>().c_str(), &n);
        Range out{std::string(reinterpret_cast<const char*>(raw), n), r->at("size").get<std::uint64_t>(),
                  r->at("stamp").get<std::string>()};
        g_free(raw);
        return out;
    }

    // A whole file the way the page assembles it: ranges of `length` until the reported size.
    std::string read_in_ranges(const fs::path& path, std::uint64_t length, int& calls) {
        std::string out;
        std::optional<std::string> stamp;
        for (calls = 1;; ++calls) {
            auto r = range(path, out.size(), length);
            EXPECT_TRUE(r) << r.error();
            if (!r) return out;
            if (stamp) {
                EXPECT_EQ(r->stamp, *stamp) << "the file did not change";
            }
            stamp = r->stamp;
            out += r->bytes;
            if (r->bytes.size() < length || out.size() == r->size) return out;
        }
    }

    TempDir dir;
    fs::path downloads, app_data, app_log, app_config, app_cache;
    std::vector<std::string> opened;
    std::unique_ptr<Harness> harness;
};

TEST_F(FsAndOpener, MainReadsUnderTheDownloadFolderOnly) {
    EXPECT_EQ(read("main", downloads / "a.txt"), Reply(Json("hello\nwörld\r\n")));
    EXPECT_EQ(read("main", downloads / "sub" / ".." / "a.txt"), Reply(Json("hello\nwörld\r\n")));
    const fs::path escapes[] = {
        downloads / "sub" / ".." / ".." / "outside" / "secret.txt",  // ".." out of the folder
        downloads / "link.txt",                                      // a link to a file outside
        downloads / "dirlink" / "secret.txt",                        // through a linked folder
        downloads / "nothing" / ".." / ".." / "outside" / "secret.txt",
        dir.path() / "outside" / "secret.txt",
        downloads,  // the folder itself is not a file under it
    };
    for (const auto& p : escapes) {
        auto r = read("main", p);
        ASSERT_FALSE(r) << p;
        EXPECT_THAT(r.error().get<std::string>(), ::testing::StartsWith("forbidden path: ")) << p;
    }
    auto relative = read("main", "Downloads/a.txt");
    ASSERT_FALSE(relative);
    EXPECT_THAT(relative.error().get<std::string>(), ::testing::HasSubstr("must be absolute"));
}

TEST_F(FsAndOpener, AFilePickedInTheOpenDialogIsReadableAndNothingBesideIt) {
    const fs::path picked = dir.path() / "picked" / "call.wav";
    write_file(picked, "RIFFcall");
    write_file(dir.path() / "picked" / "other.wav", "RIFFother");
    ASSERT_FALSE(range(picked, 0, 4));
    facilities::grant_picked_file(dir.path() / "picked" / "." / "call.wav");
    auto r = range(picked, 0, 4);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->bytes, "RIFF");
    EXPECT_EQ(r->size, 8u);
    // Its neighbour, its folder and writes stay out of reach.
    auto other = range(dir.path() / "picked" / "other.wav", 0, 4);
    ASSERT_FALSE(other);
    EXPECT_THAT(other.error(), ::testing::StartsWith("forbidden path: "));
    EXPECT_FALSE(harness->call("main", "plugin:fs|read_dir", Json{{"path", (dir.path() / "picked").string()}}));
    EXPECT_FALSE(harness->call("hud", "plugin:fs|read_file_range", Json{{"path", picked.string()}, {"offset", 0}, {"length", 4}}));
}

// The download folder is open to whole-file reads alone; the other operations keep to the
// application folders.
TEST_F(FsAndOpener, TheOtherFileOperationsKeepToTheApplicationFolders) {
    // Whole files travel as one base64 text.
    auto bytes = harness->call("main", "plugin:fs|read_file", Json{{"path", (downloads / "sub" / "b.bin").string()}});
    EXPECT_EQ(bytes, Reply(Json("AAH/")));
    struct Refused {
        const char* op;
        Json args;
    };
    const Refused in_downloads[] = {
        {"exists", Json{{"path", (downloads / "a.txt").string()}}},
        {"mkdir", Json{{"path", (downloads / "x").string()}}},
        {"read_dir", Json{{"path", (downloads / "sub").string()}}},
        {"read_text_file", Json{{"path", (downloads / "a.txt").string()}}},
        {"read_text_file_lines", Json{{"path", (downloads / "a.txt").string()}}},
    };
    for (const auto& c : in_downloads) {
        auto r = harness->call("main", std::string("plugin:fs|") + c.op, c.args);
        ASSERT_FALSE(r) << c.op;
        EXPECT_THAT(r.error().get<std::string>(), ::testing::StartsWith("forbidden path: ")) << c.op;
    }
    EXPECT_FALSE(fs::exists(downloads / "x"));

    write_file(app_data / "a.txt", "hello\nwörld\r\n");
    write_file(app_data / "sub" / "b.bin", std::string("\x00\x01\xff", 3));
    fs::create_symlink(dir.path() / "outside", app_data / "dirlink");
    EXPECT_EQ(harness->call("main", "plugin:fs|read_text_file", Json{{"path", (app_data / "a.txt").string()}}),
              Reply(Json("hello\nwörld\r\n")));
    EXPECT_EQ(harness->call("main", "plugin:fs|exists", Json{{"path", (app_data / "none").string()}}), Reply(Json(false)));
    EXPECT_EQ(harness->call("main", "plugin:fs|exists", Json{{"path", (app_data / "a.txt").string()}}), Reply(Json(true)));
    EXPECT_FALSE(harness->call("main", "plugin:fs|exists", Json{{"path", (dir.path() / "outside").string()}}));
    EXPECT_EQ(harness->call("main", "plugin:fs|mkdir", Json{{"path", (app_data / "x" / "y").string()}, {"recursive", true}}),
              Reply(Json(nullptr)));
    EXPECT_TRUE(fs::is_directory(app_data / "x" / "y"));
    EXPECT_FALSE(harness->call("main", "plugin:fs|mkdir", Json{{"path", (app_data / "dirlink" / "new").string()}}));
    EXPECT_FALSE(fs::exists(dir.path() / "outside" / "new"));

    auto listing = harness->call("main", "plugin:fs|read_dir", Json{{"path", (app_data / "sub").string()}});
    ASSERT_TRUE(listing);
    EXPECT_EQ(*listing, Json::parse(R"([{"name":"b.bin","isDirectory":false,"isFile":true,"isSymlink":false}])"));

    auto rid = harness->call("main", "plugin:fs|read_text_file_lines", Json{{"path", (app_data / "a.txt").string()}});
    ASSERT_TRUE(rid);
    std::vector<Json> lines;
    for (int i = 0; i < 5; ++i) {
        auto next = harness->call("main", "plugin:fs|read_text_file_lines_next", Json{{"rid", *rid}});
        ASSERT_TRUE(next);
        lines.push_back(*next);
        if ((*next)["done"] == true) break;
    }
    EXPECT_EQ(Json(lines), Json::parse(R"([{"line":"hello","done":false},{"line":"wörld","done":false},{"line":null,"done":true}])"));
    EXPECT_FALSE(harness->call("main", "plugin:fs|read_text_file_lines_next", Json{{"rid", *rid}})) << "closed at the end";
}

TEST_F(FsAndOpener, OverlaysGetNoFileSystemOrOpenerButTheProgramsCommands) {
    for (const char* overlay : {"hud", "pill", "notification"}) {
        auto r = read(overlay, downloads / "a.txt");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), Json(std::string("fs.read_file not allowed on window `") + overlay + "`"));
        EXPECT_FALSE(harness->call(overlay, "plugin:opener|open_url", Json{{"url", "https://example.com/"}}));
        EXPECT_EQ(harness->call(overlay, "read_ipc_token"), Reply(Json("token")));
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(FsAndOpener, OpenerKeepsToItsUrlListAndPathScope) {
    EXPECT_TRUE(harness->call("main", "plugin:opener|open_url", Json{{"url", "https://example.com/a?b"}}));
    EXPECT_TRUE(harness->call("main", "plugin:opener|open_url", Json{{"url", "tel:+15551234"}}));
    auto refused = harness->call("main", "plugin:opener|open_url", Json{{"url", "file:///etc/passwd"}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), Json("Not allowed to open url file:///etc/passwd"));
    EXPECT_FALSE(harness->call("main", "plugin:opener|open_url", Json{{"url", "https://x.com"}, {"with", "sh"}}));

    EXPECT_TRUE(harness->call("main", "plugin:opener|open_path", Json{{"path", (downloads / "a.txt").string()}}));
    EXPECT_TRUE(harness->call("main", "plugin:opener|open_path", Json{{"path", downloads.string()}}));
    EXPECT_FALSE(harness->call("main", "plugin:opener|open_path", Json{{"path", (downloads / "link.txt").string()}}));
    EXPECT_FALSE(harness->call("main", "plugin:opener|open_path", Json{{"path", (downloads / ".." / "outside").string()}}));

    const auto root = fs::canonical(downloads);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a?b", "tel:+15551234",
                                                "path:" + (root / "a.txt").string(), "path:" + root.string()}));
}

TEST_F(FsAndOpener, MainReachesTheApplicationFoldersAndNothingBesideThem) {
    write_file(app_log / "meeting-12-16-17-05.wav", "RIFF");
    write_file(app_data / "state.json", "{}");
    write_file(app_config / "app-preferences.json", "{\"a\":1}");
    write_file(app_cache / "c.txt", "cached");
    write_file(dir.path() / "data" / "appx" / "a.txt", "sibling");
    write_file(dir.path() / "data" / "a.txt", "parent");
    write_file(dir.path() / "cachex" / "c.txt", "not the cache");
    fs::create_symlink(dir.path() / "outside" / "secret.txt", app_log / "escape.wav");
    struct Case {
        fs::path path;
        const char* content;  // null: refused
    };
    const Case cases[] = {
        {app_log / "meeting-12-16-17-05.wav", "RIFF"},
        {app_data / "state.json", "{}"},
        {app_config / "app-preferences.json", "{\"a\":1}"},
        {app_cache / "c.txt", "cached"},
        {app_log / ".." / "state.json", "{}"},
        {app_log / ".." / ".." / ".." / "outside" / "secret.txt", nullptr},  // ".." out of the folders
        {app_log / "none" / ".." / ".." / ".." / ".." / "outside" / "secret.txt", nullptr},
        {app_log / "escape.wav", nullptr},                        // a link to a file outside
        {dir.path() / "data" / "appx" / "a.txt", nullptr},        // a sibling sharing the name's start
        {dir.path() / "data" / "a.txt", nullptr},                 // the folder above
        {dir.path() / "cachex" / "c.txt", nullptr},               // matches only if "cache*" were a glob
    };
    for (const auto& c : cases) {
        auto text = read("main", c.path);
        auto bytes = range(c.path, 0, 64);
        if (c.content == nullptr) {
            ASSERT_FALSE(text) << c.path;
            EXPECT_THAT(text.error().get<std::string>(), ::testing::StartsWith("forbidden path: ")) << c.path;
            ASSERT_FALSE(bytes) << c.path;
            EXPECT_THAT(bytes.error(), ::testing::StartsWith("forbidden path: ")) << c.path;
        } else {
            EXPECT_EQ(text, Reply(Json(c.content))) << c.path;
            ASSERT_TRUE(bytes) << c.path << ": " << bytes.error();
            EXPECT_EQ(bytes->bytes, c.content) << c.path;
        }
    }
    auto listing = harness->call("main", "plugin:fs|read_dir", Json{{"path", app_log.string()}});
    ASSERT_TRUE(listing) << listing.error();
    EXPECT_EQ(listing->size(), 2U);
}

TEST_F(FsAndOpener, RangesOfAFileAddUpToItsBytesAtEveryChunkSize) {
    std::string content;
    for (int i = 0; i < 3017; ++i) content.push_back(static_cast<char>((i * 131 + i / 7) % 256));
    content[0] = '\0';
    content[1500] = '\xff';
    write_file(app_log / "rec.wav", content);
    struct Case {
        std::uint64_t length;
        int calls;
    };
    // A short range or the reported size ends the reading: an exact multiple needs no call at the end.
    const Case cases[] = {{1000, 4}, {97, 32}, {431, 7}, {3017, 1}, {3018, 1}, {kMaxFileRange, 1}};
    for (const auto& c : cases) {
        int calls = 0;
        EXPECT_EQ(read_in_ranges(app_log / "rec.wav", c.length, calls), content) << c.length;
        EXPECT_EQ(calls, c.calls) << c.length;
    }
    auto at_end = range(app_log / "rec.wav", 3017, 10);
    ASSERT_TRUE(at_end) << at_end.error();
    EXPECT_EQ(at_end->bytes, "");
    EXPECT_EQ(at_end->size, 3017U);
}

TEST_F(FsAndOpener, AFileLargerThanTheLargestRangeIsReadInSeveral) {
    std::string content(kMaxFileRange + 5, '\0');
    for (std::size_t i = 0; i < content.size(); i += 4093) content[i] = static_cast<char>(i % 251);
    write_file(app_log / "long.wav", content);
    int calls = 0;
    EXPECT_EQ(read_in_ranges(app_log / "long.wav", kMaxFileRange, calls), content);
    EXPECT_EQ(calls, 2);
    EXPECT_THAT(range(app_log / "long.wav", 0, kMaxFileRange + 1).error(),
                ::testing::HasSubstr("length must be between 1 and 8388608 bytes"));
}

TEST_F(FsAndOpener, ARangeShowsThatTheFileChangedUnderTheReader) {
    const auto path = app_log / "growing.wav";
    write_file(path, std::string(100, 'a'));
    auto first = range(path, 0, 40);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->size, 100U);

    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(50, 'b');
    auto grown = range(path, 40, 200);
    ASSERT_TRUE(grown) << grown.error();
    EXPECT_EQ(grown->size, 150U);
    EXPECT_EQ(grown->bytes, std::string(60, 'a') + std::string(50, 'b'));
    EXPECT_NE(grown->stamp, first->stamp);

    // Replaced by a file of the same size: the stamp still differs.
    write_file(app_log / "next.wav", std::string(150, 'c'));
    fs::rename(app_log / "next.wav", path);
    auto replaced = range(path, 0, 10);
    ASSERT_TRUE(replaced) << replaced.error();
    EXPECT_EQ(replaced->size, 150U);
    EXPECT_NE(replaced->stamp, grown->stamp);

    fs::resize_file(path, 10);
    auto shrunk = range(path, 40, 40);
    ASSERT_FALSE(shrunk);
    EXPECT_THAT(shrunk.error(), ::testing::HasSubstr("offset 40 is past the end of the file (10 bytes)"));
}

TEST_F(FsAndOpener, RangeReadsRefuseWhatTheyCannotServe) {
    write_file(app_log / "rec.wav", "0123456789");
    ASSERT_EQ(::mkfifo((app_log / "pipe.wav").c_str(), 0600), 0);
    struct Case {
        std::string label;
        fs::path path;
        Json offset;
        Json length;
        std::string error;
    };
    const Case cases[] = {
        {"main", dir.path() / "outside" / "secret.txt", 0, 4, "forbidden path: "},
        {"main", downloads / "sub" / ".." / ".." / "outside" / "secret.txt", 0, 4, "forbidden path: "},
        {"main", "data/app/logs/rec.wav", 0, 4, "path must be absolute"},
        {"main", app_log, 0, 4, "not a regular file"},
        {"main", app_log / "pipe.wav", 0, 4, "not a regular file"},  // and no wait for a writer
        {"main", app_log / "none.wav", 0, 4, "No such file or directory"},
        {"main", app_log / "rec.wav", 11, 4, "offset 11 is past the end of the file (10 bytes)"},
        {"main", app_log / "rec.wav", 0, 0, "length must be between 1 and 8388608 bytes"},
        {"main", app_log / "rec.wav", -1, 4, "invalid args `offset`"},
        {"main", app_log / "rec.wav", 0, 1.5, "invalid args `length`"},
        {"main", app_log / "rec.wav", nullptr, 4, "missing required key offset"},
        {"hud", app_log / "rec.wav", 0, 4, "fs.read_file_range not allowed on window `hud`"},
        {"pill", app_log / "rec.wav", 0, 4, "fs.read_file_range not allowed on window `pill`"},
    };
    for (const auto& c : cases) {
        auto r = range(c.path, c.offset, c.length, c.label);
        ASSERT_FALSE(r) << c.path << " " << c.offset << " " << c.length;
        EXPECT_THAT(r.error(), ::testing::HasSubstr(c.error)) << c.path;
    }
}

// Whole-file and line reads open without waiting, take only regular files, and stop at a bound
// that sends larger files to the ranged read.
TEST_F(FsAndOpener, WholeFileAndLineReadsRefuseSpecialFilesAndFilesPastTheirBound) {
    fs::create_directories(app_log / "folder.log");
    ASSERT_EQ(::mkfifo((app_log / "pipe.log").c_str(), 0600), 0);
    write_file(app_log / "huge.wav", "");
    fs::resize_file(app_log / "huge.wav", kMaxWholeFile + 1);  // sparse: costs no disk
    write_file(app_log / "long-line.log", "");
    fs::resize_file(app_log / "long-line.log", kMaxWholeFile + 1);  // one line of NULs
    write_file(app_log / "latin1.txt", "caf\xe9");
    struct Case {
        const char* op;
        fs::path path;
        std::string error;
    };
    const std::string past_bound = "the file is 67108865 bytes, more than the 67108864 bytes a whole-file read answers: "
                                   "read it in ranges with read_file_range";
    const Case cases[] = {
        {"read_text_file", app_log / "pipe.log", "not a regular file"},  // and no wait for a writer
        {"read_file", app_log / "pipe.log", "not a regular file"},
        {"read_text_file_lines", app_log / "pipe.log", "not a regular file"},
        {"read_text_file", app_log / "folder.log", "not a regular file"},
        {"read_file", app_log / "folder.log", "not a regular file"},
        {"read_text_file_lines", app_log / "folder.log", "not a regular file"},
        {"read_file", app_log / "huge.wav", past_bound},
        {"read_text_file", app_log / "huge.wav", past_bound},
        {"read_text_file", app_log / "latin1.txt", "stream did not contain valid UTF-8"},
        {"read_file", app_log / "none.wav", "No such file or directory"},
    };
    for (const auto& c : cases) {
        auto r = harness->call("main", std::string("plugin:fs|") + c.op, Json{{"path", c.path.string()}});
        ASSERT_FALSE(r) << c.op << " " << c.path;
        EXPECT_THAT(r.error().get<std::string>(), ::testing::HasSubstr(c.error)) << c.op << " " << c.path;
    }

    // A line reader gives lines of any file up to the bound, and ends at a line past it.
    auto rid = harness->call("main", "plugin:fs|read_text_file_lines", Json{{"path", (app_log / "long-line.log").string()}});
    ASSERT_TRUE(rid) << rid.error();
    auto line = harness->call("main", "plugin:fs|read_text_file_lines_next", Json{{"rid", *rid}});
    ASSERT_FALSE(line);
    EXPECT_THAT(line.error().get<std::string>(), ::testing::HasSubstr("a line is longer than 67108864 bytes"));
    EXPECT_EQ(harness->call("main", "plugin:fs|read_text_file_lines_next", Json{{"rid", *rid}}),
              Reply(std::unexpected(Json("the line reader is closed"))));
}

}  // namespace
}  // namespace corvane::shell::testing
