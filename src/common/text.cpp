#include "common/text.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace corvane::text {
namespace {

struct Decoded {
    char32_t cp;
    std::size_t len;
};

std::optional<Decoded> decode_at(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return Decoded{b0, 1};
    std::size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    if (i + len > s.size()) return std::nullopt;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return Decoded{cp, len};
}

bool is_white_space(char32_t c) {
    // The White_Space property of the Unicode Character Database.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Length of the UTF-8 sequence that ends at `end` (exclusive).
std::size_t last_char_start(std::string_view s, std::size_t end) {
    std::size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        auto d = decode_at(bytes, i);
        if (!d) return false;
        i += d->len;
    }
    return true;
}

std::string_view utf8_prefix(std::string_view s, std::size_t max_bytes) {
    if (s.size() <= max_bytes) return s;
    std::size_t cut = max_bytes;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return s.substr(0, cut);
}

std::string_view trim(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        auto d = decode_at(s, begin);
        if (!d || !is_white_space(d->cp)) break;
        begin += d->len;
    }
    std::size_t end = s.size();
    while (end > begin) {
        const std::size_t start = last_char_start(s, end);
        auto d = decode_at(s, start);
        if (!d || start + d->len != end || !is_white_space(d->cp)) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

bool env_utf8(const char* name, std::string& out) {
    const char* v = std::getenv(name);
    if (v == nullptr) return false;
    std::string_view sv(v);
    if (!is_valid_utf8(sv)) return false;
    out.assign(sv);
    return true;
}

std::string url_for_log(std::string_view url) {
    std::string out;
    const auto cut = url.find_first_of("?#");
    std::string_view head = url.substr(0, cut);
    if (const auto scheme = head.find("://"); scheme != std::string_view::npos) {
        const auto authority_start = scheme + 3;
        const auto authority_end = head.find('/', authority_start);
        const auto at = head.substr(0, authority_end).rfind('@');
        if (at != std::string_view::npos && at >= authority_start) {
            out.append(head.substr(0, authority_start)).append("***");
            head.remove_prefix(at);
        }
    }
    out.append(head);
    if (cut == std::string_view::npos) return out;
    const auto hash = url.find('#', cut);
    if (url[cut] == '?') out += "?***";
    if (hash != std::string_view::npos) out += "#***";
    return out;
}

std::string redact_urls(std::string_view text) {
    auto scheme_char = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
               c == '.';
    };
    // Where a URL ends in running text. Brackets and commas may belong to a URL's query, so only
    // trailing ones are left out: an over-long cut only hides more.
    auto ends_url = [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '\'' || c == '`' || c == '<' || c == '>' ||
               c == 0x7f;
    };
    std::string out;
    std::size_t done = 0;
    std::size_t from = 0;
    while (true) {
        const auto mark = text.find("://", from);
        if (mark == std::string_view::npos) break;
        std::size_t start = mark;
        while (start > done && scheme_char(text[start - 1])) --start;
        const bool has_scheme = start < mark && ((text[start] >= 'a' && text[start] <= 'z') ||
                                                 (text[start] >= 'A' && text[start] <= 'Z'));
        if (!has_scheme) {
            from = mark + 3;
            continue;
        }
        std::size_t end = mark + 3;
        while (end < text.size() && !ends_url(text[end])) ++end;
        // Punctuation closing the sentence (an error chain's ": ") stays outside.
        while (end > mark + 3 && std::string_view(".,;:!)]}").find(text[end - 1]) != std::string_view::npos) --end;
        out.append(text.substr(done, start - done));
        out.append(url_for_log(text.substr(start, end - start)));
        done = end;
        from = end;
    }
    if (done == 0) return std::string(text);
    out.append(text.substr(done));
    return out;
}

}  // namespace corvane::text
