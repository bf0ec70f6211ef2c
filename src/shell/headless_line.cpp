#include "shell/headless_line.hpp"

#include <array>

#include "common/decode.hpp"

namespace corvane::shell {
namespace {

// The reader turns a number with a fraction, an exponent or more digits than 64 bits hold into
// a double, which prints differently from what the driver sent. This second pass finds the
// text of the top-level "id" number as written, so the reply carries it back unchanged.
class IdNumberText {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(number_integer_t) { return value(); }
    bool number_unsigned(number_unsigned_t) { return value(); }
    bool number_float(number_float_t, const string_t& raw) {
        if (at_id()) text_ = raw;
        return value();
    }
    bool string(string_t&) { return value(); }
    bool binary(binary_t&) { return value(); }
    bool start_object(std::size_t) {
        ++depth_;
        return value();
    }
    bool key(string_t& k) {
        id_next_ = depth_ == 1 && k == "id";
        return true;
    }
    bool end_object() {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) {
        ++depth_;
        return value();
    }
    bool end_array() {
        --depth_;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    [[nodiscard]] const std::optional<std::string>& text() const { return text_; }

private:
    [[nodiscard]] bool at_id() const { return id_next_ && depth_ == 1; }
    bool value() {
        id_next_ = false;
        return true;
    }

    std::size_t depth_ = 0;
    bool id_next_ = false;
    std::optional<std::string> text_;
};

std::string id_text(std::string_view line, const Json& id) {
    if (id.is_number_float()) {
        IdNumberText finder;
        Json::sax_parse(line.begin(), line.end(), &finder, nlohmann::detail::input_format_t::json, true);
        if (finder.text()) return *finder.text();
    }
    return to_compact(id);
}

}  // namespace

std::expected<HeadlessLine, std::string> parse_headless_line(std::string_view line) {
    using Bad = std::unexpected<std::string>;
    if (line.size() > kMaxHeadlessLine) return Bad(line_too_long_reason());
    // The reader would stop at the byte and take the rest for trailing input.
    if (line.find('\0') != std::string_view::npos) return Bad("NUL byte in the line");
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) return BlankLine{};

    auto parsed = parse_json(line);
    if (!parsed) return Bad(parsed.error().message());
    const Json& v = *parsed;
    if (!v.is_object()) return Bad("expected a JSON object");

    // The reader keeps members given twice; which of two commands or ids was meant is unknowable.
    static constexpr std::array<std::string_view, 7> kEnvelope = {"id",    "cmd",    "args",   "window",
                                                                  "event", "target", "payload"};
    std::array<bool, kEnvelope.size()> seen{};
    for (auto it = v.begin(); it != v.end(); ++it) {
        for (std::size_t i = 0; i < kEnvelope.size(); ++i) {
            if (it.key() != kEnvelope[i]) continue;
            if (seen[i]) return Bad(json::duplicate_field(kEnvelope[i]));
            seen[i] = true;
        }
    }

    std::string window = "main";
    if (auto w = v.find("window"); w != v.end()) {
        if (!w->is_string()) return Bad("`window` must be a string");
        window = w->get<std::string>();
    }
    if (auto cmd = v.find("cmd"); cmd != v.end()) {
        if (!cmd->is_string()) return Bad("`cmd` must be a string");
        HeadlessCall call;
        call.id_text = v.contains("id") ? id_text(line, v.at("id")) : "null";
        call.cmd = cmd->get<std::string>();
        call.window = std::move(window);
        if (auto a = v.find("args"); a != v.end()) call.args = *a;
        return call;
    }
    if (auto ev = v.find("event"); ev != v.end()) {
        if (!ev->is_string()) return Bad("`event` must be a string");
        HeadlessEvent event;
        event.event = ev->get<std::string>();
        if (auto t = v.find("target"); t != v.end() && t->is_string()) event.target = t->get<std::string>();
        event.payload_json = v.contains("payload") ? to_compact(v.at("payload")) : "null";
        return event;
    }
    return Bad("expected `cmd` or `event`");
}

std::string line_too_long_reason() { return fmt::format("longer than {} bytes", kMaxHeadlessLine); }

std::string invalid_line_reply(std::string_view why) {
    return to_compact(Json{{"id", nullptr}, {"ok", false}, {"error", "invalid input line: " + std::string(why)}});
}

}  // namespace corvane::shell
