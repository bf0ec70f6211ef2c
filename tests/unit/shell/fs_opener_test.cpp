#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "facility_harness.hpp"
#include "shell/facilities/fs_facility.hpp"
#include "shell/facilities/opener_facility.hpp"
#include "shell/facilities/path_scope.hpp"

namespace corvane::shell::testing {
namespace {

namespace fs = std::filesystem;
using facilities::FsFacility;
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
        std::vector<std::unique_ptr<Facility>> list;
        auto where = [d = downloads] { return d; };
        OpenerBackend backend{
            [this](std::string_view uri) { opened.emplace_back(uri); return Result<void>{}; },
            [this](const fs::path& p) { opened.push_back("path:" + p.string()); return Result<void>{}; },
            [this](const fs::path& p) { opened.push_back("reveal:" + p.string()); return Result<void>{}; },
        };
        list.push_back(std::make_unique<FsFacility>(where));
        list.push_back(std::make_unique<OpenerFacility>(backend, where));
        harness = std::make_unique<Harness>(std::move(list), [](Invocation& inv, App&) {
            if (inv.cmd != "read_ipc_token") return false;
            inv.resolve(Json("token"));
            return true;
        });
    }

    Reply read(const std::string& label, const fs::path& path) {
        return harness->call(label, "plugin:fs|read_text_file", Json{{"path", path.string()}});
    }

    TempDir dir;
    fs::path downloads;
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

TEST_F(FsAndOpener, TheOtherFileOperationsKeepToTheScope) {
    auto bytes = harness->call("main", "plugin:fs|read_file", Json{{"path", (downloads / "sub" / "b.bin").string()}});
    EXPECT_EQ(bytes, Reply(Json::array({0, 1, 255})));
    EXPECT_EQ(harness->call("main", "plugin:fs|exists", Json{{"path", (downloads / "none").string()}}), Reply(Json(false)));
    EXPECT_EQ(harness->call("main", "plugin:fs|exists", Json{{"path", (downloads / "a.txt").string()}}), Reply(Json(true)));
    EXPECT_FALSE(harness->call("main", "plugin:fs|exists", Json{{"path", (dir.path() / "outside").string()}}));
    EXPECT_EQ(harness->call("main", "plugin:fs|mkdir", Json{{"path", (downloads / "x" / "y").string()}, {"recursive", true}}),
              Reply(Json(nullptr)));
    EXPECT_TRUE(fs::is_directory(downloads / "x" / "y"));
    EXPECT_FALSE(harness->call("main", "plugin:fs|mkdir", Json{{"path", (downloads / "dirlink" / "new").string()}}));
    EXPECT_FALSE(fs::exists(dir.path() / "outside" / "new"));

    auto listing = harness->call("main", "plugin:fs|read_dir", Json{{"path", (downloads / "sub").string()}});
    ASSERT_TRUE(listing);
    EXPECT_EQ(*listing, Json::parse(R"([{"name":"b.bin","isDirectory":false,"isFile":true,"isSymlink":false}])"));

    auto rid = harness->call("main", "plugin:fs|read_text_file_lines", Json{{"path", (downloads / "a.txt").string()}});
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
        EXPECT_EQ(r.error(), Json(std::string("fs.read_text_file not allowed on window `") + overlay + "`"));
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

}  // namespace
}  // namespace corvane::shell::testing
