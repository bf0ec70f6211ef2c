#include <gtest/gtest.h>

#include "shell/facilities/os_facility.hpp"
#include "shell/facilities/deep_link_facility.hpp"

namespace corvane::shell::facilities {
namespace {

TEST(OsFacility, LocaleInTheWebsForm) {
    EXPECT_EQ(bcp47_from_posix_locale("en_US.UTF-8"), "en-US");
    EXPECT_EQ(bcp47_from_posix_locale("pt_BR"), "pt-BR");
    EXPECT_EQ(bcp47_from_posix_locale("de_DE@euro"), "de-DE");
    EXPECT_EQ(bcp47_from_posix_locale("fr"), "fr");
    EXPECT_EQ(bcp47_from_posix_locale("C.UTF-8"), std::nullopt);
    EXPECT_EQ(bcp47_from_posix_locale("POSIX"), std::nullopt);
    EXPECT_EQ(bcp47_from_posix_locale(""), std::nullopt);
}

TEST(DeepLinks, OnlyArgumentsOfTheSchemeAfterTheProgramPath) {
    const std::vector<std::string> args{"corvane://program-path-is-skipped", "--flag", "corvane://a/1", "CORVANE://b",
                                        "corvane:/c", "corvane://", "https://x"};
    EXPECT_EQ(links_in(args, {"corvane"}), (std::vector<std::string>{"corvane://a/1", "corvane://"}));
    EXPECT_TRUE(links_in({"prog"}, {"corvane"}).empty());
}

TEST(DeepLinks, DesktopEntryQuotesTheProgramAndNamesTheScheme) {
    const auto text = desktop_entry_text({"corvane-hud.desktop", "Corvane", "/opt/My Apps/$x/100%/corvane-hud", {"corvane"}});
    EXPECT_NE(text.find("Exec=\"/opt/My Apps/\\\\$x/100%%/corvane-hud\" %u\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=x-scheme-handler/corvane;\n"), std::string::npos) << text;
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n"));
}

}  // namespace
}  // namespace corvane::shell::facilities
