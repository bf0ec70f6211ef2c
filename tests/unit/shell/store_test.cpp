#include <gtest/gtest.h>

#include <fmt/format.h>

#include "common/files.hpp"
#include "facility_harness.hpp"
#include "log_capture.hpp"
#include "shell/facilities/store_facility.hpp"

namespace corvane::shell::testing {
namespace {

namespace fs = std::filesystem;
using facilities::StoreFacility;

class Store : public ::testing::Test {
protected:
    void SetUp() override { harness = make(); }
    std::unique_ptr<Harness> make() {
        std::vector<std::unique_ptr<Facility>> list;
        list.push_back(std::make_unique<StoreFacility>([d = dir.path()]() -> Result<fs::path> { return d / "config"; }));
        return std::make_unique<Harness>(std::move(list));
    }
    Reply call(const std::string& op, Json args, const std::string& label = "main") {
        args["path"] = args.value("path", "settings.json");
        return harness->call(label, "plugin:store|" + op, std::move(args));
    }
    TempDir dir;
    std::unique_ptr<Harness> harness;
};

TEST_F(Store, ValuesPersistInAJsonFileAndSurviveARestart) {
    ASSERT_EQ(call("load", Json{{"defaults", {{"theme", "light"}}}}), Reply(Json("settings.json")));
    EXPECT_EQ(call("get", Json{{"key", "theme"}}), Reply(Json::array({"light", true})));
    EXPECT_EQ(call("set", Json{{"key", "theme"}, {"value", "dark"}}), Reply(Json(nullptr)));
    EXPECT_EQ(call("set", Json{{"key", "volume"}, {"value", 0.5}}, "hud"), Reply(Json(nullptr)));
    EXPECT_EQ(call("get", Json{{"key", "missing"}}), Reply(Json::array({nullptr, false})));
    EXPECT_EQ(call("keys", Json::object()), Reply(Json::array({"theme", "volume"})));
    EXPECT_EQ(call("entries", Json::object()), Reply(Json::parse(R"([["theme","dark"],["volume",0.5]])")));
    EXPECT_EQ(call("length", Json::object()), Reply(Json(2)));

    auto file = files::read_utf8(dir.path() / "config" / "settings.json");
    ASSERT_TRUE(file);
    EXPECT_EQ(Json::parse(*file), Json::parse(R"({"theme":"dark","volume":0.5})"));

    harness = make();  // a new process reads what the last one wrote
    EXPECT_EQ(call("get", Json{{"key", "volume"}}), Reply(Json::array({0.5, true})));
    EXPECT_EQ(call("has", Json{{"key", "theme"}}), Reply(Json(true)));
    EXPECT_EQ(call("delete", Json{{"key", "theme"}}), Reply(Json(true)));
    EXPECT_EQ(call("delete", Json{{"key", "theme"}}), Reply(Json(false)));
    EXPECT_EQ(call("clear", Json::object()), Reply(Json(nullptr)));
    EXPECT_EQ(call("values", Json::object()), Reply(Json::array()));
}

TEST_F(Store, ResetReturnsToTheDefaultsAndReloadRereadsTheFile) {
    ASSERT_TRUE(call("load", Json{{"defaults", {{"a", 1}}}, {"autoSave", false}}));
    EXPECT_TRUE(call("set", Json{{"key", "a"}, {"value", 2}}));
    EXPECT_FALSE(fs::exists(dir.path() / "config" / "settings.json")) << "written only on save";
    EXPECT_TRUE(call("save", Json::object()));
    write_file(dir.path() / "config" / "settings.json", R"({"a":3,"b":4})");
    EXPECT_TRUE(call("reload", Json::object()));
    EXPECT_EQ(call("entries", Json::object()), Reply(Json::parse(R"([["a",3],["b",4]])")));
    EXPECT_TRUE(call("reset", Json::object()));
    EXPECT_EQ(call("entries", Json::object()), Reply(Json::parse(R"([["a",1]])")));
    EXPECT_EQ(call("get_store", Json{{"path", "other.json"}}), Reply(Json(nullptr)));
    EXPECT_EQ(call("get_store", Json::object()), Reply(Json("settings.json")));
}

TEST_F(Store, ASetAtAMemberChangesOnlyThatMemberAndMakesTheObjectsOnTheWay) {
    ASSERT_TRUE(call("set", Json{{"key", "prefs"}, {"value", {{"language", "de"}, {"geometry", "broken"}}}}));
    EXPECT_TRUE(call("set", Json{{"key", "prefs"}, {"at", {"geometry", "pill"}}, {"value", {{"x", 1}}}}, "pill"));
    EXPECT_TRUE(call("set", Json{{"key", "prefs"}, {"at", {"language"}}, {"value", "fr"}}, "main"));
    EXPECT_TRUE(call("set", Json{{"key", "fresh"}, {"at", {"a", "b"}}, {"value", true}}));
    EXPECT_TRUE(call("set", Json{{"key", "whole"}, {"at", Json::array()}, {"value", 3}}));
    auto file = files::read_utf8(dir.path() / "config" / "settings.json");
    ASSERT_TRUE(file);
    EXPECT_EQ(Json::parse(*file),
              Json::parse(R"({"prefs":{"language":"fr","geometry":{"pill":{"x":1}}},"fresh":{"a":{"b":true}},"whole":3})"));
    EXPECT_FALSE(call("set", Json{{"key", "prefs"}, {"at", "language"}, {"value", "es"}}));
    EXPECT_EQ(call("get", Json{{"key", "prefs"}})->at(0).at("language"), "fr");
}

TEST_F(Store, NamesCannotLeaveTheConfigFolderAndBrokenFilesAreReported) {
    for (const char* bad : {"../escape.json", "/etc/passwd", "a/../../b.json", ""}) {
        EXPECT_FALSE(call("load", Json{{"path", bad}})) << bad;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "escape.json"));
    EXPECT_TRUE(call("set", Json{{"path", "nested/s.json"}, {"key", "k"}, {"value", true}}));
    EXPECT_TRUE(fs::exists(dir.path() / "config" / "nested" / "s.json"));
    write_file(dir.path() / "config" / "broken.json", "{not json");
    EXPECT_FALSE(call("load", Json{{"path", "broken.json"}}));
}

// `levels` arrays, one inside the other, around a number.
Json nested(std::size_t levels) {
    Json v = 0;
    for (std::size_t i = 0; i < levels; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(v));
        v = std::move(outer);
    }
    return v;
}

// What the store's file could not give back after a restart is refused, in memory and on disk:
// a member path past the bound, a value nesting past what the reader takes, a store larger than
// its file may be. Nothing already stored is lost.
TEST_F(Store, ASetTheFileCouldNotGiveBackIsRefusedAndEverythingElseReadsBackAfterARestart) {
    ASSERT_TRUE(call("set", Json{{"key", "theme"}, {"value", "dark"}}));
    const std::vector<std::string> deepest(facilities::kMaxStoreMemberPath, "m");
    struct Case {
        const char* what;
        Json args;
        const char* refused;  // nullptr: taken
    };
    const Case cases[] = {
        {"a member path at the bound", {{"key", "at8"}, {"at", deepest}, {"value", 1}}, nullptr},
        {"a member path past the bound",
         {{"key", "at9"}, {"at", std::vector<std::string>(facilities::kMaxStoreMemberPath + 1, "m")}, {"value", 1}},
         "a member path has at most 8 names, not 9"},
        {"600 names", {{"key", "at600"}, {"at", std::vector<std::string>(600, "m")}, {"value", 1}},
         "a member path has at most 8 names, not 600"},
        {"a value that fills the file's depth", {{"key", "deep"}, {"value", nested(kMaxJsonDepth - 1)}}, nullptr},
        {"a value one level past it", {{"key", "deeper"}, {"value", nested(kMaxJsonDepth)}}, "nests too deep"},
        {"a value at two names that fills it",
         {{"key", "prefs"}, {"at", {"windowGeometry", "pill"}}, {"value", nested(kMaxJsonDepth - 3)}},
         nullptr},
        {"a value at two names past it",
         {{"key", "prefs"}, {"at", {"windowGeometry", "hud"}}, {"value", nested(kMaxJsonDepth - 2)}},
         "nests too deep"},
        {"a value 600 deep", {{"key", "theme"}, {"value", nested(600)}}, "nests too deep"},
        {"a store larger than its file may be", {{"key", "huge"}, {"value", std::string(5U << 20U, 'x')}},
         "more than the 4194304 its file may hold"},
        {"the same at a member of a kept key",
         {{"key", "prefs"}, {"at", {"language"}}, {"value", std::string(5U << 20U, 'x')}},
         "more than the 4194304 its file may hold"},
    };
    for (const auto& c : cases) {
        auto r = call("set", c.args);
        if (c.refused == nullptr) {
            EXPECT_EQ(r, Reply(Json(nullptr))) << c.what << ": " << (r ? "" : r.error().dump());
        } else {
            ASSERT_FALSE(r) << c.what;
            EXPECT_NE(r.error().get<std::string>().find(c.refused), std::string::npos) << c.what << ": " << r.error();
        }
    }
    const Json kept = Json::parse(R"(["theme","at8","deep","prefs"])");
    EXPECT_EQ(call("keys", Json::object()), Reply(kept));

    harness = make();  // the file as the next start reads it
    EXPECT_EQ(call("keys", Json::object()), Reply(kept));
    EXPECT_EQ(call("get", Json{{"key", "theme"}}), Reply(Json::array({"dark", true})));
    EXPECT_EQ(call("get", Json{{"key", "deep"}})->at(0), nested(kMaxJsonDepth - 1));
    const Json prefs = call("get", Json{{"key", "prefs"}})->at(0);
    EXPECT_EQ(prefs.at("windowGeometry").at("pill"), nested(kMaxJsonDepth - 3));
    EXPECT_FALSE(prefs.at("windowGeometry").contains("hud"));
    EXPECT_FALSE(prefs.contains("language"));
}

TEST_F(Store, AFileLargerThanAStoreMayBeIsIgnoredForTheDefaults) {
    const auto file = dir.path() / "config" / "settings.json";
    write_file(file, R"({"theme":"light","pad":")" + std::string(5U << 20U, 'x') + R"("})");
    corvane::testing::LogCapture logs(log::Level::Warn);
    ASSERT_EQ(call("load", Json{{"defaults", {{"theme", "system"}}}}), Reply(Json("settings.json")));
    EXPECT_EQ(call("entries", Json::object()), Reply(Json::parse(R"([["theme","system"]])")));
    const auto warnings = logs.messages(log::Level::Warn);
    ASSERT_EQ(warnings.size(), 1u);
    const auto said = fmt::format("settings.json is {} bytes, more than the 4194304", fs::file_size(file));
    EXPECT_NE(warnings[0].find(said), std::string::npos) << warnings[0];
    // A change replaces it with a file the store can read.
    EXPECT_TRUE(call("set", Json{{"key", "theme"}, {"value", "dark"}}));
    harness = make();
    EXPECT_EQ(call("entries", Json::object()), Reply(Json::parse(R"([["theme","dark"]])")));
}

}  // namespace
}  // namespace corvane::shell::testing
