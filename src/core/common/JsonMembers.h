#pragma once
// Visitors of a station's JSON members. A station part lists its members
// once, in the order the survey file has them, as calls on a visitor
// (VisitJsonMembers); one visitor writes them into an object, another takes
// them into the object's std::hash without building it, a third counts them.
// A member written only sometimes is a call made only sometimes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/common/JsonHash.h"
#include "core/common/JsonText.h"

class TJsonMemberWriter {
public:
    explicit TJsonMemberWriter(TJson& object) : object_(object) {}

    void Double(const char* key, double value) { object_[key] = JsonDoubleText(value); }
    void Int(const char* key, std::int64_t value) { object_[key] = JsonIntText(value); }
    void Doubles(const char* key, const std::array<double, 3>& values)
    {
        object_[key] = TJson::array({values[0], values[1], values[2]});
    }
    void Text(const char* key, const std::string& text) { object_[key] = text; }

private:
    TJson& object_;
};

class TJsonMemberHasher {
public:
    explicit TJsonMemberHasher(std::size_t seed) : seed_(seed) {}

    void Double(const char* key, double value) { seed_ = JsonDoubleMemberHash(seed_, key, value); }
    void Int(const char* key, std::int64_t value) { seed_ = JsonIntMemberHash(seed_, key, value); }
    void Doubles(const char* key, const std::array<double, 3>& values) { Member(key, JsonDoublesHash(values)); }
    void Text(const char* key, const std::string& text) { Member(key, JsonTextHash(text)); }
    std::size_t Seed() const { return seed_; }

private:
    void Member(std::string_view key, std::size_t valueHash)
    {
        seed_ = JsonMemberHash(seed_, std::hash<std::string_view>{}(key), valueHash);
    }

    std::size_t seed_;
};

class TJsonMemberCounter {
public:
    void Double(const char*, double) { ++count_; }
    void Int(const char*, std::int64_t) { ++count_; }
    void Doubles(const char*, const std::array<double, 3>&) { ++count_; }
    void Text(const char*, const std::string&) { ++count_; }
    std::size_t Count() const { return count_; }

private:
    std::size_t count_ = 0;
};

// The instances a part's VisitJsonMembers, defined in its own source file,
// is made for.
#define QV_JSON_MEMBER_VISITORS(Class)                               \
    template void Class::VisitJsonMembers(TJsonMemberWriter&) const; \
    template void Class::VisitJsonMembers(TJsonMemberHasher&) const; \
    template void Class::VisitJsonMembers(TJsonMemberCounter&) const
