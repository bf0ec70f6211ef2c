#include "platform/global_shortcuts.hpp"

#include <array>
#include <utility>
#include <vector>

namespace corvane::platform {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kModifiers{{
    {"CommandOrControl", "<Control>"},
    {"CmdOrCtrl", "<Control>"},
    {"Control", "<Control>"},
    {"Ctrl", "<Control>"},
    {"Shift", "<Shift>"},
    {"Alt", "<Alt>"},
    {"Option", "<Alt>"},
    {"AltGr", "<Mod5>"},
    {"Super", "<Super>"},
    {"Meta", "<Super>"},
    {"Command", "<Super>"},
    {"Cmd", "<Super>"},
}};

// Keys whose page names differ from the X key names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kKeys{{
    {"Space", "space"},   {"Enter", "Return"},   {"Return", "Return"}, {"Esc", "Escape"},
    {"Escape", "Escape"}, {"Tab", "Tab"},        {"Backspace", "BackSpace"}, {"Delete", "Delete"},
    {"Up", "Up"},         {"Down", "Down"},      {"Left", "Left"},     {"Right", "Right"},
    {"Plus", "plus"},     {"PageUp", "Page_Up"},
}};

bool is_plain_key(std::string_view key) {
    if (key.size() == 1) return (key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= 'a' && key[0] <= 'z') || (key[0] >= '0' && key[0] <= '9');
    if (key.size() >= 2 && key.size() <= 3 && (key[0] == 'F' || key[0] == 'f')) {
        for (char c : key.substr(1)) {
            if (c < '0' || c > '9') return false;
        }
        return true;
    }
    return false;
}

}  // namespace

Result<std::string> gtk_accelerator(std::string_view shortcut) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto plus = shortcut.find('+');
        parts.push_back(shortcut.substr(0, plus));
        if (plus == std::string_view::npos) break;
        shortcut.remove_prefix(plus + 1);
    }
    std::string out;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        bool known = false;
        for (const auto& [name, gtk] : kModifiers) {
            if (name == parts[i]) {
                if (out.find(gtk) == std::string::npos) out += gtk;
                known = true;
                break;
            }
        }
        if (!known) return fail("unknown modifier `{}` in shortcut", parts[i]);
    }
    const auto key = parts.back();
    if (key.empty()) return fail("shortcut without a key");
    for (const auto& [name, x] : kKeys) {
        if (name == key) return out + std::string(x);
    }
    if (!is_plain_key(key)) return fail("unknown key `{}` in shortcut", key);
    std::string k(key);
    if (k.size() == 1 && k[0] >= 'a' && k[0] <= 'z') k[0] = static_cast<char>(k[0] - 'a' + 'A');
    if (k[0] == 'f') k[0] = 'F';
    return out + k;
}

}  // namespace corvane::platform
