/*
 * Collects header lines and lays them out in shared columns. Adding first looks for a line to
 * update and appends only when none matches; both paths can widen the columns. Write uses the
 * widths as they stand at that moment, so heading, rule and lines agree. A derived section
 * supplies its heading by overriding WriteColumnHeader, which Write calls after the title.
 */
#include "core/Las/LASSection.h"

#include <utility>

namespace {

int TextLength(const std::string& text) { return static_cast<int>(text.size()); }

}  // namespace

TLASSection::TLASSection(std::string title) : title_(std::move(title)) {}

void TLASSection::AddOrReplace(const std::string& mnemonic, const std::string& unit, const std::string& value,
                               const std::string& description)
{
    if (Replace(mnemonic, unit, value, description)) return;
    TLASHeader line(mnemonic, unit, value, description);
    // At the initial width of 5, "STRT" and its blank fit exactly, while "DEPTH" widens the column
    // to 6.
    if (!line.IsComment()) {
        // From the texts given, not the "*" of an empty mnemonic; the
        // mnemonic column also holds the blank in front of it.
        if (TextLength(mnemonic) >= mnemonicWidth_) mnemonicWidth_ = TextLength(mnemonic) + 1;
        if (TextLength(unit) > unitWidth_) unitWidth_ = TextLength(unit);
        WidenValue(value);
        if (TextLength(description) > descriptionWidth_) descriptionWidth_ = TextLength(description);
    }
    lines_.push_back(std::move(line));
}

bool TLASSection::Replace(const std::string& mnemonic, const std::string& unit, const std::string& value,
                          const std::string& description)
{
    const std::optional<std::size_t> at = LineOf(mnemonic, description);
    if (!at) return false;
    lines_[*at].SetUnitAndValue(unit, value);
    if (TextLength(unit) > unitWidth_) unitWidth_ = TextLength(unit);
    WidenValue(value);
    return true;
}

std::optional<std::size_t> TLASSection::LineOf(const std::string& mnemonic, const std::string& description) const
{
    // One pass tests both texts, so an earlier line matching by description wins over a later one
    // matching by mnemonic. Letter case counts, and when both texts are empty nothing matches.
    for (std::size_t n = 0; n < lines_.size(); ++n) {
        const TLASHeader& line = lines_[n];
        if ((!mnemonic.empty() && line.GetMnemonic() == mnemonic) ||
            (!description.empty() && line.GetDescription() == description))
            return n;
    }
    return std::nullopt;
}

// At the initial width of 15 a 12-character value fits, while one of 13 widens the column to 16.
void TLASSection::WidenValue(const std::string& value)
{
    // At least three blanks stand in front of the longest value.
    if (TextLength(value) > valueWidth_ - 3) valueWidth_ = TextLength(value) + 3;
}

void TLASSection::Write(std::vector<std::string>& lines) const
{
    if (lines_.empty()) return;
    lines.push_back("~" + title_);
    WriteColumnHeader(lines);
    for (const TLASHeader& line : lines_) lines.push_back(line.FormatLine(mnemonicWidth_, unitWidth_, valueWidth_));
    lines.push_back("#");
}

void TLASSection::WriteColumnHeader(std::vector<std::string>&) const {}

void TLASSection::WriteColumnHeading(std::vector<std::string>& lines, const std::string& valueHeading) const
{
    lines.push_back(
        TLASHeader("#MNEM", "UNIT", valueHeading, "DESCRIPTION").FormatLine(mnemonicWidth_, unitWidth_, valueWidth_));
    lines.push_back(RuleLine());
}

std::string TLASSection::RuleLine() const
{
    const auto dashes = [](int count) { return std::string(count > 0 ? static_cast<std::size_t>(count) : 0, '-'); };
    // Each part fills its column: at the initial widths, "#" and 4 dashes, 4 dashes, then 2 blanks
    // and 13 dashes. The "#" also makes FormatLine omit the leading blank.
    const TLASHeader rule("#" + dashes(mnemonicWidth_ - 1), dashes(unitWidth_), "  " + dashes(valueWidth_ - 2),
                          dashes(descriptionWidth_));
    return rule.FormatLine(mnemonicWidth_, unitWidth_, valueWidth_);
}
