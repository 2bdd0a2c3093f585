/*
 * Builds a LAS file from UTF-8 texts, holding them as Windows-1252 bytes in its sections. Put
 * files each header line in a section and records beside it, under the section's letter and the
 * line's index, the text given where the bytes cannot show it, any number added and the caller's
 * field. Those indexes have to stay valid, so lines may only be appended or replaced in place.
 * Alterations compares the records with what the sections will write, Text joins the sections into
 * the file's content, and Save puts that on disk.
 */
#include "core/Las/LASFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/Las/LASFileError.h"
#include "core/common/TextEncoding.h"
#include "platform/ReplaceFile.h"

namespace {

using ELASAlteredText = TLASAlteration::EText;

// What made the file hold `written` for the bytes `held`, character for
// character (each rule keeps a text's length).
unsigned ChangesMade(const std::string& held, const std::string& written)
{
    // Judged by the written byte, and only where the two differ, so an underscore that was already
    // held does not count. "A:B" written with the byte A6 in the middle gives Colon alone. A
    // replacement not listed here counts as LineBreak.
    unsigned changes = 0;
    for (std::size_t n = 0; n < held.size() && n < written.size(); ++n) {
        if (held[n] == written[n]) continue;
        switch (written[n]) {
            case '\xA6': changes |= LASChange::Colon; break;
            case '\x98': changes |= LASChange::Tilde; break;
            case '_': changes |= LASChange::NameCharacter; break;
            default: changes |= LASChange::LineBreak; break;
        }
    }
    return changes;
}

// A Windows-1252 byte as LAS readers compare names: a small letter as its
// capital, every other byte as it is.
char NameCase(char c)
{
    // Compared unsigned, as bytes above 7F are negative where char is signed. E9 becomes C9; F7 is
    // left out because it is the division sign, not a letter.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7))
        return static_cast<char>(byte - 0x20);
    if (byte == 0x9A || byte == 0x9C || byte == 0x9E) return static_cast<char>(byte - 0x10);  // š œ ž
    // Taking 20 off, as above, would give DF, which is a different letter.
    if (byte == 0xFF) return '\x9F';                                                          // ÿ
    return c;
}

// A name as readers take it: without the blanks around it. A control
// character is written as a blank.
std::string_view ReadName(std::string_view name)
{
    // The cast keeps accented letters from counting as control characters where char is signed.
    // The view returned still points into the caller's text, so it must not outlive it.
    const auto blank = [](char c) { return c == ' ' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    while (!name.empty() && blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && blank(name.back())) name.remove_suffix(1);
    return name;
}

bool SameName(std::string_view a, std::string_view b)
{
    a = ReadName(a);
    b = ReadName(b);
    // The sizes are compared first because std::equal reads as many characters of the second name
    // as the first one has. Two empty names are the same.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return NameCase(x) == NameCase(y); });
}

}  // namespace

std::string TLASFile::As1252(const TTextKey& key, const std::string& utf8)
{
    std::string bytes = ToWindows1252(utf8);
    // The text is kept only when converting the bytes back does not restore it. Otherwise an older
    // record under this key has to go, or a replaced unit or value would still be reported with
    // its former text.
    if (FromWindows1252(bytes) != utf8) given_[key] = utf8;
    else given_.erase(key);
    return bytes;
}

std::string TLASFile::GivenText(const TTextKey& key, const std::string& held) const
{
    const auto found = given_.find(key);
    // Without a record, the held bytes convert back to the text that was given.
    return found != given_.end() ? found->second : FromWindows1252(held);
}

const std::string& TLASFile::FieldOf(char section, std::size_t line) const
{
    // Static, so that the reference returned for a line without a field stays valid after the
    // call.
    static const std::string none;
    const auto found = fields_.find({section, line});
    return found != fields_.end() ? found->second : none;
}

bool TLASFile::NameTaken(const std::string& written) const
{
    // Names are compared across all four header sections, not just the one a line is going into.
    const TLASSection* const sections[] = {&version_, &well_, &curve_, &parameter_};
    for (const TLASSection* section : sections) {
        for (const TLASHeader& line : section->GetLines()) {
            if (line.IsComment()) continue;
            const TLASHeader::TTexts texts = line.Written();
            // "*" stands for no mnemonic: such a line is named by its description.
            if ((line.GetMnemonic() != "*" && SameName(texts.mnemonic, written)) ||
                SameName(texts.description, written))
                return true;
        }
    }
    return false;
}

std::pair<std::string, unsigned> TLASFile::DistinctDescription(const std::string& bytes) const
{
    // An empty description names nothing to tell apart.
    const std::string name(ReadName(bytes));
    if (name.empty()) return {bytes, 0};
    // The candidate is put through a header line first, so that it is compared in the form it will
    // be written in, as NameTaken does with the lines already there.
    const auto taken = [&](const std::string& candidate) {
        return NameTaken(TLASHeader("", "", "", candidate).Written().description);
    };
    if (!taken(bytes)) return {bytes, 0};
    // The number follows the name as it is read, not a blank around it.
    unsigned number = 2;
    while (taken(name + " " + std::to_string(number))) ++number;
    // With "Gamma" and "Gamma 2" taken, "Gamma" comes back as "Gamma 3" with the number 3. A
    // returned number of 0 means that the description was left alone.
    return {name + " " + std::to_string(number), number};
}

bool TLASFile::Put(char name, TLASSection& section, EPut how, const std::string& mnemonic, const std::string& unit,
                   const std::string& value, const std::string& description, const std::string& field)
{
    // The section matches lines by the bytes written, as the file's readers will.
    const std::string mnemonicBytes = ToWindows1252(mnemonic);
    std::string descriptionBytes = ToWindows1252(description);
    const std::optional<std::size_t> found =
        how == EPut::Apart ? std::nullopt : section.LineOf(mnemonicBytes, descriptionBytes);
    // Replace takes only an existing line that has no field recorded; once a line is filed with a
    // field, a later Replace leaves it alone. This has to return before As1252, which already
    // changes the records.
    if (how == EPut::Replace && (!found || !FieldOf(name, *found).empty())) return false;
    // A new line goes to the end, so the section's present size is the index its records need
    // before it is added.
    const std::size_t line = found ? *found : section.GetLines().size();
    const std::string unitBytes = As1252({name, line, ELASAlteredText::Unit}, unit);
    const std::string valueBytes = As1252({name, line, ELASAlteredText::Value}, value);
    if (found) {
        section.Replace(mnemonicBytes, unitBytes, valueBytes, descriptionBytes);
    } else {
        // A line keeps the mnemonic and description it was added with.
        As1252({name, line, ELASAlteredText::Mnemonic}, mnemonic);
        As1252({name, line, ELASAlteredText::Description}, description);
        if (how == EPut::Apart) {
            auto [distinct, number] = DistinctDescription(descriptionBytes);
            if (number != 0) {
                // As1252 keeps no record of a description that converts without loss. Without this
                // one, "Gamma" held as "Gamma 2" would look as if it had been given that way.
                given_[{name, line, ELASAlteredText::Description}] = description;
                numbered_[{name, line}] = number;
                descriptionBytes = std::move(distinct);
            }
        }
        section.AddOrReplace(mnemonicBytes, unitBytes, valueBytes, descriptionBytes);
    }
    fields_[{name, line}] = field;
    return true;
}

void TLASFile::SetWellInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                           const std::string& description, const std::string& field)
{
    Put('W', well_, EPut::Set, mnemonic, unit, value, description, field);
}

bool TLASFile::ReplaceWellInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                               const std::string& description, const std::string& field)
{
    return Put('W', well_, EPut::Replace, mnemonic, unit, value, description, field);
}

void TLASFile::SetCurveInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                            const std::string& description, const std::string& field)
{
    Put('C', curve_, EPut::Set, mnemonic, unit, value, description, field);
}

void TLASFile::SetParameterInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                                const std::string& description, const std::string& field)
{
    Put('P', parameter_, EPut::Set, mnemonic, unit, value, description, field);
}

void TLASFile::AddParameterInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                                const std::string& description, const std::string& field)
{
    Put('P', parameter_, EPut::Apart, mnemonic, unit, value, description, field);
}

void TLASFile::AddOtherInfo(const std::string& line, const std::string& field)
{
    // Taken before the line is added, as the size is then the index the new line will have.
    const std::size_t at = other_.GetText().size();
    other_.AddLine(As1252({'O', at, ELASAlteredText::OtherLine}, line));
    fields_[{'O', at}] = field;
}

std::vector<TLASAlteration> TLASFile::Alterations() const
{
    std::vector<TLASAlteration> altered;
    const auto note =
        [&](char section, std::size_t line, ELASAlteredText text, const std::string& held, const std::string& written) {
        const TTextKey key{section, line, text};
        const std::string given = GivenText(key, held), shown = FromWindows1252(written);
        if (given == shown) return;
        // Compares the held bytes with the written ones, so it sees only the replacements made on
        // writing. Loss in the conversion and an added number happened before that and are found
        // separately below.
        unsigned changes = ChangesMade(held, written);
        // The conversion is tried again because a record in given_ does not prove a loss: Put also
        // keeps one for a numbered description.
        if (FromWindows1252(ToWindows1252(given)) != given) changes |= LASChange::CodePage;
        const auto numbered = numbered_.find({section, line});
        const unsigned number = numbered != numbered_.end() ? numbered->second : 0;
        if (text == ELASAlteredText::Description && number != 0) changes |= LASChange::Numbered;
        altered.push_back({section, text, FieldOf(section, line), given, shown, changes, number});
    };
    const std::pair<char, const TLASSection*> sections[] = {
        {'V', &version_}, {'W', &well_}, {'C', &curve_}, {'P', &parameter_}};
    for (const auto& [name, section] : sections) {
        const std::vector<TLASHeader>& lines = section->GetLines();
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const TLASHeader& line = lines[n];
            // Comments are skipped but still counted in n, which keeps it equal to the index Put
            // filed the records under.
            if (line.IsComment()) continue;
            const TLASHeader::TTexts written = line.Written();
            note(name, n, ELASAlteredText::Mnemonic, line.GetMnemonic(), written.mnemonic);
            note(name, n, ELASAlteredText::Unit, line.GetUnit(), written.unit);
            note(name, n, ELASAlteredText::Value, line.GetValue(), written.value);
            note(name, n, ELASAlteredText::Description, line.GetDescription(), written.description);
        }
    }
    const std::vector<std::string>& other = other_.GetText();
    for (std::size_t n = 0; n < other.size(); ++n)
        note('O', n, ELASAlteredText::OtherLine, other[n], LASOtherLineText(other[n]));
    return altered;
}

void TLASFile::AddLogData(const std::vector<std::string>& values)
{
    std::vector<std::string> row;
    row.reserve(values.size());
    // No record is kept for data values, so Alterations does not cover them.
    for (const std::string& value : values) row.push_back(ToWindows1252(value));
    log_.AddRow(row);
}

std::string TLASFile::Text() const
{
    std::vector<std::string> curveMnemonics;
    // Headings follow the order of the curve lines, so the values of each row have to come in that
    // order too.
    for (const TLASHeader& line : curve_.GetLines())
        if (!line.IsComment()) curveMnemonics.push_back(line.GetMnemonic());

    std::vector<std::string> lines;
    version_.Write(lines);
    well_.Write(lines);
    curve_.Write(lines);
    parameter_.Write(lines);
    other_.Write(lines);
    // The data section has to come last in a LAS file.
    log_.Write(lines, curveMnemonics);

    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TLASFile::Save(const std::filesystem::path& path) const
{
    // errno has to be read right after this call, before another library call can change it; a
    // value of 0 adds no reason to the message.
    const qvp::EReplaceFile written = qvp::ReplaceFile(path, Text());
    // Why it failed, as the system said it.
    const std::string reason = errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
    switch (written) {
    case qvp::EReplaceFile::Done: return;
    case qvp::EReplaceFile::CannotCreate:
        throw ELASFileError("Cannot create the LAS file " + path.string() + reason + ".");
    // Leaves the switch for the throw below it, whose message says that an earlier file is
    // unchanged.
    case qvp::EReplaceFile::WriteFailed: break;
    case qvp::EReplaceFile::SurveyFile:
        // What holds it, in the words every writer uses.
        throw ELASFileError(qvp::UnableToWriteText(path.string(), qvp::EReplaceFile::SurveyFile));
    }
    throw ELASFileError("Cannot write the LAS file " + path.string() + reason +
                        "; an earlier file of that name is as it was.");
}
