#pragma once
// A LAS header section: its title and lines, laid out in four columns whose
// widths grow with the longest entry added, so the dots, values and colons
// of a section stand in straight columns. Widths never shrink.
//
// The sections keep texts as the bytes the file will hold.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/Las/LASHeader.h"

class TLASSection {
public:
    // Replaces the unit and value of a matching line (Replace), else appends
    // the line and widens the columns from the texts given. A comment line
    // (mnemonic beginning with "#") never widens them.
    void AddOrReplace(const std::string& mnemonic, const std::string& unit, const std::string& value,
                      const std::string& description);
    // The first line whose mnemonic equals the given non-empty mnemonic, or
    // whose description equals the given non-empty description, takes the
    // unit and value (an empty unit too); mnemonic and description stay.
    // Only the unit and value widths grow. False, changing nothing, when no
    // line matches.
    bool Replace(const std::string& mnemonic, const std::string& unit, const std::string& value,
                 const std::string& description);
    // The index of the line Replace would take; none when no line matches.
    std::optional<std::size_t> LineOf(const std::string& mnemonic, const std::string& description) const;

    // Appends "~" and the title, the column header, every line and a "#"
    // line; nothing at all when the section has no lines.
    virtual void Write(std::vector<std::string>& lines) const;
    // The column-header line and the rule line; none here.
    virtual void WriteColumnHeader(std::vector<std::string>& lines) const;
    // The dashed comment line under the column header, at the current widths.
    std::string RuleLine() const;

    const std::vector<TLASHeader>& GetLines() const { return lines_; }
    int GetMnemonicWidth() const { return mnemonicWidth_; }
    int GetUnitWidth() const { return unitWidth_; }
    int GetValueWidth() const { return valueWidth_; }
    int GetDescriptionWidth() const { return descriptionWidth_; }

protected:
    explicit TLASSection(std::string title);
    // Sections are held by value and never deleted through this base.
    ~TLASSection() = default;
    TLASSection(const TLASSection&) = default;
    TLASSection& operator=(const TLASSection&) = default;

    const std::string& GetTitle() const { return title_; }
    // "#MNEM.UNIT <valueHeading>:    DESCRIPTION" and the rule line.
    void WriteColumnHeading(std::vector<std::string>& lines, const std::string& valueHeading) const;

private:
    void WidenValue(const std::string& value);

    int mnemonicWidth_ = 5;
    int unitWidth_ = 4;
    int valueWidth_ = 15;
    int descriptionWidth_ = 15;
    std::string title_;
    std::vector<TLASHeader> lines_;
};
