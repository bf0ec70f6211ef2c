#include "plugins/meeting_detector/app_table.hpp"

#include <algorithm>
#include <array>

namespace corvane::meeting_detector {
namespace {

constexpr std::array<std::string_view, 1> kTeamsLinux{"teams-for-linux"};
constexpr std::array<std::string_view, 2> kChromeLinux{"google-chrome", "google-chrome-stable"};
constexpr std::array<std::string_view, 1> kBraveLinux{"brave-browser"};
constexpr std::array<std::string_view, 2> kFirefoxLinux{"firefox-esr", "firefox-bin"};
constexpr std::array<std::string_view, 1> kVivaldiLinux{"vivaldi-bin"};
constexpr std::array<std::string_view, 1> kZenLinux{"zen-bin"};

constexpr std::array<AppRow, 17> kRows{{
    {"Zoom.exe", "Zoom", false, {}},
    {"ZoomWorkplace.exe", "Zoom", false, {}},
    {"Teams.exe", "Microsoft Teams", false, kTeamsLinux},
    {"MSTeams.exe", "Microsoft Teams", false, {}},
    {"ms-teams.exe", "Microsoft Teams", false, {}},
    {"webex.exe", "Webex", false, {}},
    {"CiscoCollabHost.exe", "Webex", false, {}},
    {"slack.exe", "Slack", false, {}},
    {"chrome.exe", "Chrome", true, kChromeLinux},
    {"msedge.exe", "Microsoft Edge", true, {}},
    {"brave.exe", "Brave", true, kBraveLinux},
    {"Arc.exe", "Arc", true, {}},
    {"firefox.exe", "Firefox", true, kFirefoxLinux},
    {"opera.exe", "Opera", true, {}},
    {"vivaldi.exe", "Vivaldi", true, kVivaldiLinux},
    {"chromium.exe", "Chromium", true, {}},
    {"zen.exe", "Zen", true, kZenLinux},
}};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::span<const AppRow> app_table() { return kRows; }

bool ascii_iequal(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool row_matches(const AppRow& row, std::string_view process_name) {
    if (ascii_iequal(process_name, row.executable)) return true;
    auto bare = row.executable;
    if (bare.ends_with(".exe")) bare.remove_suffix(4);
    if (ascii_iequal(process_name, bare)) return true;
    return std::any_of(row.linux_names.begin(), row.linux_names.end(),
                       [&](std::string_view n) { return ascii_iequal(process_name, n); });
}

}  // namespace corvane::meeting_detector
