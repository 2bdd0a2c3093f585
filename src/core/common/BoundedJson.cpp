#include "core/common/BoundedJson.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Follows the nesting of a parse: its depth, and for the first few levels
// the member or element being read, to name the place the bound was passed.
class TNestingPlace {
public:
    TNestingPlace(std::size_t maxDepth, std::size_t outer) : maxDepth_(maxDepth), depth_(outer), outer_(outer) {}

    // A value begins: an element of the list it is in is counted.
    void Value()
    {
        const std::size_t level = depth_ - outer_;
        if (depth_ > outer_ && level <= TBoundedJson::PlaceSteps && steps_[level - 1].list) ++steps_[level - 1].element;
    }
    // A list or object opens; false when it passes the bound.
    bool Open(bool list)
    {
        Value();
        if (++depth_ > maxDepth_) return false;
        const std::size_t level = depth_ - outer_;
        if (level <= TBoundedJson::PlaceSteps) steps_[level - 1] = {list, 0, {}};
        return true;
    }
    void Key(const std::string& key)
    {
        const std::size_t level = depth_ - outer_;
        if (level >= 1 && level <= TBoundedJson::PlaceSteps) steps_[level - 1].key = key;
    }
    void Close() { --depth_; }

    // The place of the container that passed the bound: the steps down to it.
    std::string Text() const
    {
        std::string text;
        const std::size_t levels = std::min(depth_ - 1 - outer_, TBoundedJson::PlaceSteps);
        for (std::size_t l = 0; l < levels; ++l) {
            if (!text.empty()) text += ", ";
            text += steps_[l].list ? "element " + std::to_string(steps_[l].element) : "\"" + steps_[l].key + "\"";
        }
        return text;
    }

private:
    struct TStep {
        bool list = false;
        std::size_t element = 0;
        std::string key;
    };
    const std::size_t maxDepth_;
    std::size_t depth_;
    const std::size_t outer_;
    std::array<TStep, TBoundedJson::PlaceSteps> steps_{};
};

// The events of a parse, watched for the bound and passed on to `TInner`
// (the library's tree builder, or nothing).
template <class TInner>
class TBoundedSax {
public:
    using number_integer_t = TJson::number_integer_t;
    using number_unsigned_t = TJson::number_unsigned_t;
    using number_float_t = TJson::number_float_t;
    using string_t = TJson::string_t;
    using binary_t = TJson::binary_t;

    TBoundedSax(TInner& inner, std::size_t maxDepth, std::size_t outer) : inner_(inner), place_(maxDepth, outer) {}

    bool null() { return Scalar() && inner_.null(); }
    bool boolean(bool v) { return Scalar() && inner_.boolean(v); }
    bool number_integer(number_integer_t v) { return Scalar() && inner_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return Scalar() && inner_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return Scalar() && inner_.number_float(v, s); }
    bool string(string_t& v) { return Scalar() && inner_.string(v); }
    bool binary(binary_t& v) { return Scalar() && inner_.binary(v); }
    bool start_object(std::size_t n) { return Open(false) && inner_.start_object(n); }
    bool key(string_t& k)
    {
        place_.Key(k);
        return inner_.key(k);
    }
    bool end_object()
    {
        place_.Close();
        return inner_.end_object();
    }
    bool start_array(std::size_t n) { return Open(true) && inner_.start_array(n); }
    bool end_array()
    {
        place_.Close();
        return inner_.end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        outcome = TBoundedJson::EParse::NotJson;
        detail = e.what();
        return false;
    }

    TBoundedJson::EParse outcome = TBoundedJson::EParse::Done;
    std::string detail;

private:
    bool Scalar()
    {
        place_.Value();
        return true;
    }
    bool Open(bool list)
    {
        if (place_.Open(list)) return true;
        outcome = TBoundedJson::EParse::TooDeep;
        detail = place_.Text();
        return false;
    }

    TInner& inner_;
    TNestingPlace place_;
};

// Builds nothing.
struct TNoTree {
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(TJson::number_integer_t) { return true; }
    bool number_unsigned(TJson::number_unsigned_t) { return true; }
    bool number_float(TJson::number_float_t, const TJson::string_t&) { return true; }
    bool string(TJson::string_t&) { return true; }
    bool binary(TJson::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(TJson::string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
};

template <class TInner>
TBoundedJson::EParse RunBounded(std::string_view text, TInner& inner, std::size_t maxDepth, std::size_t outer,
                                std::string& detail)
{
    TBoundedSax<TInner> sax(inner, maxDepth, outer);
    if (!TJson::sax_parse(text, &sax) && sax.outcome == TBoundedJson::EParse::Done)
        sax.outcome = TBoundedJson::EParse::NotJson;  // not expected: the parser tells its errors
    detail = std::move(sax.detail);
    return sax.outcome;
}

}  // namespace

TBoundedJson::EParse TBoundedJson::Parse(std::string_view text, std::size_t maxDepth, TJson& value,
                                         std::string& detail, std::size_t outer)
{
    detail.clear();
    TJson built;
    // The tree builder throws nothing; its errors come to the watcher.
    nlohmann::detail::json_sax_dom_parser<TJson> tree(built, false);
    const EParse outcome = RunBounded(text, tree, maxDepth, outer, detail);
    if (outcome == EParse::Done) value = std::move(built);
    return outcome;
}

TBoundedJson::EParse TBoundedJson::Check(std::string_view text, std::size_t maxDepth, std::string& detail)
{
    detail.clear();
    TNoTree nothing;
    return RunBounded(text, nothing, maxDepth, 0, detail);
}
