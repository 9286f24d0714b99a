/*
 * Parses JSON text into flat arrays and reads them back through light references. The nlohmann SAX
 * parser reports values one by one to the builder, which gives each an index in values_, appends
 * its characters to the shared strings_ and lays each container's members out as one run in
 * members_. A JsonRef is a tree pointer plus an index, so it holds good only while the tree lives
 * and is not parsed again. Asking one for the wrong type gives false, zero or something empty.
 */
#include "engine/scenefile/json_tree.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace engine {

// Values arrive depth first; an array's or object's members collect on a stack until it
// closes, then move into one contiguous run of members_.
class JsonTreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit JsonTreeBuilder(JsonTree& tree) : tree_(tree) {}

    bool null() override { return add({}); }
    bool boolean(bool v) override { return add({JsonTree::Type::Bool, v ? 1u : 0u, 0, 0}); }
    // Integers are stored as doubles, so they are exact only up to 2^53; the Integer type just
    // records how the number was written.
    bool number_integer(number_integer_t v) override { return add({JsonTree::Type::Integer, 0, 0, double(v)}); }
    bool number_unsigned(number_unsigned_t v) override { return add({JsonTree::Type::Integer, 0, 0, double(v)}); }
    bool number_float(number_float_t v, const string_t&) override { return add({JsonTree::Type::Float, 0, 0, v}); }
    bool string(string_t& s) override { return add({JsonTree::Type::String, text(s), uint32_t(s.size()), 0}); }
    bool binary(binary_t&) override { return add({}); }
    bool start_object(std::size_t) override { return open(JsonTree::Type::Object); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonTree::Type::Array); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        // Kept until the value that follows is added, which copies it into its member entry.
        keyOffset_ = text(k);
        keyLength_ = uint32_t(k.size());
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error_ = e.what();
        return false;
    }
    const std::string& error() const { return error_; }

private:
    // Returns an offset and not a pointer, because the string may move as it grows.
    uint32_t text(const std::string& s) {
        auto at = uint32_t(tree_.strings_.size());
        tree_.strings_ += s;
        return at;
    }
    bool add(JsonTree::Value v) {
        auto index = uint32_t(tree_.values_.size());
        tree_.values_.push_back(v);
        // The root has no open container around it and so becomes no member. Array elements carry
        // whatever key came last, which does no harm since key() answers only for objects.
        if (!open_.empty()) pending_.push_back({index, keyOffset_, keyLength_});
        return true;
    }
    bool open(JsonTree::Type type) {
        uint32_t index = uint32_t(tree_.values_.size());
        // Added before it is opened, so that the container is listed as a member of its parent and
        // takes its key before inner keys replace it. Its own members then start just after that
        // entry.
        add({type, 0, 0, 0});
        open_.push_back({index, uint32_t(pending_.size())});
        return true;
    }
    // Inner containers close first. For {"a":[1,2]} the object is value 0, the array 1 and the
    // numbers 2 and 3. Closing the array moves 2 and 3 to members_ with a = 0, b = 2; closing the
    // object then appends 1, with a = 2, b = 1.
    bool close() {
        auto [index, from] = open_.back();
        open_.pop_back();
        JsonTree::Value& v = tree_.values_[index];
        v.a = uint32_t(tree_.members_.size());
        v.b = uint32_t(pending_.size() - from);
        tree_.members_.insert(tree_.members_.end(), pending_.begin() + from, pending_.end());
        pending_.resize(from);
        return true;
    }

    struct Open {
        uint32_t index, firstPending;
    };
    JsonTree& tree_;
    std::vector<Open> open_;
    std::vector<JsonTree::Member> pending_;
    uint32_t keyOffset_ = 0, keyLength_ = 0;
    std::string error_;
};

bool JsonTree::parse(std::string_view text, std::string& error) {
    values_.clear();
    members_.clear();
    strings_.clear();
    // A rough guess of one value per eight characters; the vector still grows if there are more.
    values_.reserve(text.size() / 8);
    JsonTreeBuilder builder(*this);
    if (!nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder)) {
        error = builder.error();
        // Drops what was read before the error, which may include containers whose member run was
        // never set.
        values_.clear();
        return false;
    }
    return true;
}

// --- JsonRef ---------------------------------------------------------------------------

const auto& JsonRef::v() const { return tree_->values_[index_]; }

// These tests check the tree first because v() goes through it. An empty reference is thus of no
// type at all, not even null.
bool JsonRef::isNull() const { return tree_ && v().type == JsonTree::Type::Null; }
bool JsonRef::isBool() const { return tree_ && v().type == JsonTree::Type::Bool; }
bool JsonRef::isNumber() const {
    return tree_ && (v().type == JsonTree::Type::Integer || v().type == JsonTree::Type::Float);
}
bool JsonRef::isInteger() const { return tree_ && v().type == JsonTree::Type::Integer; }
bool JsonRef::isString() const { return tree_ && v().type == JsonTree::Type::String; }
bool JsonRef::isArray() const { return tree_ && v().type == JsonTree::Type::Array; }
bool JsonRef::isObject() const { return tree_ && v().type == JsonTree::Type::Object; }

bool JsonRef::boolean() const { return isBool() && v().a != 0; }
double JsonRef::number() const { return isNumber() ? v().number : 0; }
std::string_view JsonRef::string() const {
    if (!isString()) return {};
    // The view points into the tree's own text and is not a copy.
    return std::string_view(tree_->strings_).substr(v().a, v().b);
}

size_t JsonRef::size() const { return isArray() || isObject() ? v().b : 0; }

JsonRef JsonRef::operator[](size_t i) const {
    if (i >= size()) return {};
    return {tree_, tree_->members_[v().a + i].value};
}

std::string_view JsonRef::key(size_t i) const {
    if (!isObject() || i >= size()) return {};
    const JsonTree::Member& m = tree_->members_[v().a + i];
    return std::string_view(tree_->strings_).substr(m.keyOffset, m.keyLength);
}

JsonRef JsonRef::find(std::string_view name) const {
    if (!isObject()) return {};
    // Searching from the end makes the last of repeated keys win: {"a":1,"a":2} gives 2.
    for (size_t i = size(); i-- > 0;)
        if (key(i) == name) return (*this)[i];
    return {};
}

std::string JsonRef::describe() const {
    if (!tree_) return "missing";
    if (isObject()) return "an object";
    std::string out;
    tree_->describe(index_, out);
    // 37 characters and the three dots make exactly 40.
    if (out.size() > 40) out = out.substr(0, 37) + "...";
    return out;
}

void JsonTree::describe(uint32_t index, std::string& out) const {
    // Stops the recursion once there is more text than the caller will keep. A single long string
    // can still overshoot, which the caller trims.
    if (out.size() > 40) return;
    const Value& v = values_[index];
    switch (v.type) {
    case Type::Null: out += "null"; break;
    case Type::Bool: out += v.a ? "true" : "false"; break;
    case Type::Integer:
    case Type::Float: {
        char text[32];
        // %g keeps six significant digits, so 1234567 appears as 1.23457e+06.
        std::snprintf(text, sizeof text, "%g", v.number);
        out += text;
        break;
    }
    case Type::String:
        out += '"';
        out.append(strings_, v.a, v.b);
        out += '"';
        break;
    case Type::Array:
        out += '[';
        for (uint32_t i = 0; i < v.b && out.size() <= 40; ++i) {
            if (i) out += ',';
            describe(members_[v.a + i].value, out);
        }
        out += ']';
        break;
    // Nested objects are not opened up: [1,{"a":2}] reads as [1,{...}].
    case Type::Object: out += "{...}"; break;
    }
}

} // namespace engine
