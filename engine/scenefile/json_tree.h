#pragma once
// A read-only JSON tree for content files, filled from nlohmann-json's SAX parser.
//
// nlohmann's own document builds a std::map per object, which made building it most of
// the time of reading a large scene file; this keeps every value in one flat array.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonTree;

// A value in a JsonTree, or nothing (a key that is not there). Valid while its tree lives.
class JsonRef {
public:
    JsonRef() = default;
    explicit operator bool() const { return tree_ != nullptr; }

    bool isNull() const;
    bool isBool() const;
    bool isNumber() const;
    // Written without a fraction or exponent.
    bool isInteger() const;
    bool isString() const;
    bool isArray() const;
    bool isObject() const;

    bool boolean() const;
    double number() const;
    std::string_view string() const;

    // Items of an array, or members of an object.
    size_t size() const;
    JsonRef operator[](size_t i) const;
    std::string_view key(size_t i) const; // objects only
    // The member of that name (the last one, if the name is there twice); nothing when
    // there is none or this is not an object.
    JsonRef find(std::string_view name) const;
    bool contains(std::string_view name) const { return bool(find(name)); }

    // A short text of the value for messages ("\"left\"", "[1]", "an object").
    std::string describe() const;

private:
    friend class JsonTree;
    JsonRef(const JsonTree* tree, uint32_t index) : tree_(tree), index_(index) {}
    const auto& v() const;
    const JsonTree* tree_ = nullptr;
    uint32_t index_ = 0;
};

class JsonTree {
public:
    // False, with nlohmann's message in `error`, when the text is not JSON.
    bool parse(std::string_view text, std::string& error);
    JsonRef root() const { return values_.empty() ? JsonRef() : JsonRef(this, 0); }

private:
    friend class JsonRef;
    friend class JsonTreeBuilder;
    enum class Type : uint8_t { Null, Bool, Integer, Float, String, Array, Object };
    struct Value {
        Type type = Type::Null;
        // string: offset and length in strings_; array, object: first slot and count in
        // members_; bool: a
        uint32_t a = 0, b = 0;
        double number = 0;
    };
    struct Member {
        uint32_t value;
        uint32_t keyOffset, keyLength; // objects only
    };
    void describe(uint32_t index, std::string& out) const;

    std::vector<Value> values_;
    std::vector<Member> members_;
    std::string strings_;
};

} // namespace engine
