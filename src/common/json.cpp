#include "common/json.hpp"

#include <vector>

namespace corvane {
namespace {

// Builds a DOM like nlohmann's own SAX DOM builder, except that object members are appended
// to the underlying vector, so a repeated key is kept instead of overwriting the first.
class PreservingBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit PreservingBuilder(Json& root) : root_(root) {}

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) { return put(Json(v)); }
    bool string(string_t& v) { return put(Json(std::move(v))); }
    bool binary(binary_t& v) { return put(Json::binary(std::move(v))); }

    bool start_object(std::size_t) {
        if (too_deep()) return false;
        Json* slot = place(Json::object());
        stack_.push_back(slot);
        return true;
    }
    bool key(string_t& k) {
        keys_.push_back(std::move(k));
        return true;
    }
    bool end_object() {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        if (too_deep()) return false;
        Json* slot = place(Json::array());
        stack_.push_back(slot);
        return true;
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        error_ = ex.what();
        return false;
    }

    [[nodiscard]] const std::string& error() const { return error_; }

private:
    bool too_deep() {
        if (stack_.size() < kMaxJsonDepth) return false;
        error_ = "recursion limit exceeded";
        return true;
    }

    bool put(Json v) {
        place(std::move(v));
        return true;
    }

    Json* place(Json v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.get_ref<Json::array_t&>().push_back(std::move(v));
            return &parent.get_ref<Json::array_t&>().back();
        }
        auto& members = static_cast<Json::object_t::Container&>(parent.get_ref<Json::object_t&>());
        members.emplace_back(std::move(keys_.back()), std::move(v));
        keys_.pop_back();
        return &members.back().second;
    }

    Json& root_;
    std::vector<Json*> stack_;
    std::vector<std::string> keys_;
    std::string error_;
};

}  // namespace

Result<Json> parse_json(std::string_view text) {
    Json root;
    PreservingBuilder builder(root);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
    if (!ok) return fail(builder.error().empty() ? std::string("invalid JSON") : builder.error());
    return root;
}

std::string to_compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace corvane
