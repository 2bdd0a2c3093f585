#pragma once
// One line of a LAS header section: mnemonic, unit, value and description,
// laid out in the section's columns when written.
#include <string>

class TLASHeader {
public:
    // An empty mnemonic becomes "*" and so does the unit then, whatever was given.
    TLASHeader(const std::string& mnemonic, const std::string& unit, const std::string& value,
               const std::string& description);

    // " MNEM.UNIT   VALUE:    DESCRIPTION": the mnemonic (after one blank, none
    // on a comment line) filled to `mnemonicWidth`, the unit filled to
    // `unitWidth`, the value right-aligned to `valueWidth`, each as Written()
    // gives it. Nothing is cut: a longer entry pushes the rest of its line to
    // the right.
    std::string FormatLine(int mnemonicWidth, int unitWidth, int valueWidth) const;

    struct TTexts {
        std::string mnemonic, unit, value, description;
    };
    // The four texts as the file holds them. Outside comment lines, a
    // character that would end a text early for a LAS reader is written as
    // another of the same width: line breaks as blanks; a dot, colon or blank
    // of the mnemonic, a '~' first in it, and a colon or blank of the unit as
    // '_'; a colon of the description, and one of the value that is not a
    // time's ("08:30" stays), as the broken bar (Windows-1252 0xA6). A '~'
    // elsewhere, a ';' and every other character stay.
    TTexts Written() const;

    const std::string& GetMnemonic() const { return mnemonic_; }
    const std::string& GetUnit() const { return unit_; }
    const std::string& GetValue() const { return value_; }
    const std::string& GetDescription() const { return description_; }
    void SetUnitAndValue(const std::string& unit, const std::string& value);
    // A mnemonic beginning with "#".
    bool IsComment() const;

private:
    std::string mnemonic_;
    std::string unit_;
    std::string value_;
    std::string description_;
};

// A free-text line of "~Other" as the file holds it: line breaks as blanks,
// and a '~' first on the line (which would open a section) as the small
// tilde of Windows-1252 (0x98).
std::string LASOtherLineText(std::string line);
