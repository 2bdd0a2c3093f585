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
    // `unitWidth`, the value right-aligned to `valueWidth`. Nothing is cut: a
    // longer entry pushes the rest of its line to the right. Outside comment
    // lines, a character that would end a text early for a LAS reader is
    // written as another: line breaks as blanks, a dot, colon, blank or '~'
    // of the mnemonic and a colon, blank or '~' of the unit as '_', a colon
    // of the value or description as ';' and a '~' there as '-' (readers
    // end the value at the first colon and open a section at any '~').
    std::string FormatLine(int mnemonicWidth, int unitWidth, int valueWidth) const;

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
