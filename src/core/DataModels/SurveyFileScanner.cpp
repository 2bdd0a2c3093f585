#include "core/DataModels/SurveyFileScanner.h"

#include <cstddef>
#include <cstring>

#include "core/common/JsonHelper.h"

namespace {

constexpr std::string_view ScanRawStationsKey = "Raw Stations";
constexpr std::string_view ScanSurveyLogsKey = "Survey Logs";
constexpr std::string_view ScanSelectedStationsKey = "Selected Stations";
constexpr std::size_t ScanNothingKept = static_cast<std::size_t>(-1);

bool IsScanBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsScanStructural(char c) { return c == '"' || c == '{' || c == '[' || c == '}' || c == ']'; }

// The scan's place in the text: the piece in hand, the rest built so far.
class TScanCursor {
public:
    TScanCursor(const TSurveyFileScanner::TSource& source, std::string& rest, TSurveyFileScanner::ISink& sink)
        : source_(source), rest_(rest), sink_(sink)
    {
    }

    bool Document()
    {
        if (!Blanks() || text_[at_] != '{') return false;
        const bool members = Members([this](const std::string& key) {
            if (key == ScanRawStationsKey && text_[at_] == '[') return List(nullptr);
            if (key == ScanSurveyLogsKey && text_[at_] == '{') return SurveyLogs();
            return Skip();
        });
        if (!members) return false;
        // Whatever follows the object is the rest's too (the parse refuses
        // anything but blanks).
        while (More()) at_ = text_.size();
        rest_.append(text_, restFrom_, std::string::npos);
        return true;
    }

private:
    // True while a character is in hand at the cursor, reading the next
    // piece when the cursor is at the end of this one. The text before the
    // cursor is let go, but for the part of the rest not yet copied and the
    // element or name being scanned.
    bool More()
    {
        if (at_ < text_.size()) return true;
        std::size_t from = kept_ == ScanNothingKept ? at_ : kept_;
        if (!inList_) {
            rest_.append(text_, restFrom_, from - restFrom_);
            restFrom_ = from;
        }
        text_.erase(0, from);
        at_ -= from;
        restFrom_ -= inList_ ? 0 : from;
        if (kept_ != ScanNothingKept) kept_ -= from;
        while (at_ >= text_.size())
            if (!source_(text_)) return false;
        return true;
    }

    // Past the blanks; false at the end of the text.
    bool Blanks()
    {
        while (More() && IsScanBlank(text_[at_])) ++at_;
        return More();
    }

    // The members of the object opening at the cursor, each value handed to
    // `value` with the cursor on its first character; the cursor ends past
    // the closing brace.
    template <class F>
    bool Members(F value)
    {
        ++at_;
        if (!Blanks()) return false;
        if (text_[at_] == '}') {
            ++at_;
            return true;
        }
        std::string key;
        for (;;) {
            if (text_[at_] != '"' || !Key(key) || !Blanks() || text_[at_] != ':') return false;
            ++at_;
            if (!Blanks() || !value(key) || !Blanks()) return false;
            if (text_[at_] == '}') {
                ++at_;
                return true;
            }
            if (text_[at_] != ',') return false;
            ++at_;
            if (!Blanks()) return false;
        }
    }

    bool SurveyLogs()
    {
        return Members([this](const std::string& name) {
            if (text_[at_] != '{') return Skip();
            return Members([this, &name](const std::string& key) {
                if (key == ScanSelectedStationsKey && text_[at_] == '[') return List(&name);
                return Skip();
            });
        });
    }

    // The list opening at the cursor: its elements handed on, left out of the rest.
    bool List(const std::string* log)
    {
        sink_.List(log);
        ++at_;
        rest_.append(text_, restFrom_, at_ - restFrom_);
        inList_ = true;
        if (!Blanks()) return false;
        if (text_[at_] != ']') {
            for (;;) {
                kept_ = at_;
                if (!Skip()) return false;
                const bool more = sink_.Element(std::string_view(text_).substr(kept_, at_ - kept_));
                kept_ = ScanNothingKept;
                if (!more) return false;
                if (!Blanks()) return false;
                if (text_[at_] == ']') break;
                if (text_[at_] != ',') return false;
                ++at_;
                if (!Blanks()) return false;
            }
        }
        inList_ = false;
        restFrom_ = at_;
        ++at_;
        return true;
    }

    // Past the string opening at the cursor; `escaped` when it holds a backslash.
    bool String(bool& escaped)
    {
        ++at_;
        while (More()) {
            // The rest of the piece in hand at once: most of a file is texts.
            const char* const begin = text_.data();
            const char* const end = begin + text_.size();
            const char* quote = static_cast<const char*>(std::memchr(begin + at_, '"', end - (begin + at_)));
            const char* stop = quote ? quote : end;
            const char* slash = static_cast<const char*>(std::memchr(begin + at_, '\\', stop - (begin + at_)));
            if (slash) {
                escaped = true;
                at_ = static_cast<std::size_t>(slash - begin) + 1;
                if (!More()) return false;
                ++at_;
                continue;
            }
            at_ = static_cast<std::size_t>(stop - begin);
            if (quote) {
                ++at_;
                return true;
            }
        }
        return false;
    }

    // A member's name, its escapes decoded as the parse decodes them.
    // (Names are scanned outside the lists' elements only.)
    bool Key(std::string& key)
    {
        kept_ = at_;
        bool escaped = false;
        const bool ended = String(escaped);
        const std::string_view quoted = std::string_view(text_).substr(kept_, at_ - kept_);
        kept_ = ScanNothingKept;
        if (!ended) return false;
        if (!escaped) {
            key.assign(quoted.substr(1, quoted.size() - 2));
            return true;
        }
        const TJson decoded = TJson::parse(quoted, nullptr, false);
        if (!decoded.is_string()) return false;
        key = decoded.get_ref<const std::string&>();
        return true;
    }

    // Past the value at the cursor.
    bool Skip()
    {
        bool escaped = false;
        const char c = text_[at_];
        if (c == '"') return String(escaped);
        if (c == '{' || c == '[') {
            int depth = 0;
            while (More()) {
                // Up to the next character that matters, within the piece in hand.
                const char* const begin = text_.data();
                const char* p = begin + at_;
                const char* const end = begin + text_.size();
                while (p < end && !IsScanStructural(*p)) ++p;
                at_ = static_cast<std::size_t>(p - begin);
                if (p == end) continue;
                const char d = *p;
                if (d == '"') {
                    if (!String(escaped)) return false;
                    continue;
                }
                if (d == '{' || d == '[') {
                    ++depth;
                } else if (--depth == 0) {
                    ++at_;
                    return true;
                }
                ++at_;
            }
            return false;
        }
        // A number, true, false or null: up to what ends it.
        while (More()) {
            const char d = text_[at_];
            if (d == ',' || d == ']' || d == '}' || IsScanBlank(d)) break;
            ++at_;
        }
        return true;
    }

    const TSurveyFileScanner::TSource& source_;
    std::string& rest_;
    TSurveyFileScanner::ISink& sink_;
    // The piece in hand, from where the text is still needed.
    std::string text_;
    std::size_t at_ = 0;
    // Where the rest not yet copied begins (outside a list).
    std::size_t restFrom_ = 0;
    bool inList_ = false;
    // Where the element or name being scanned begins.
    std::size_t kept_ = ScanNothingKept;
};

}  // namespace

bool TSurveyFileScanner::Scan(const TSource& source, std::string& rest, ISink& sink)
{
    rest.clear();
    TScanCursor cursor(source, rest, sink);
    if (cursor.Document()) return true;
    rest.clear();
    return false;
}
