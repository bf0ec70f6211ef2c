#include <gtest/gtest.h>

#include "common/files.hpp"
#include "facility_harness.hpp"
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

}  // namespace
}  // namespace corvane::shell::testing
