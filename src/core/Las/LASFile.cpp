#include "core/Las/LASFile.h"

#include <fmt/format.h>

#include "core/Las/LASFileError.h"
#include "core/common/TextEncoding.h"
#include "platform/ReplaceFile.h"

namespace {

// A text quoted for a message line, its control characters shown as
// escapes ("\\r", "\\x1B") so that the line stays one line.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\r') quoted += "\\r";
        else if (c == '\n') quoted += "\\n";
        else if (c == '\t') quoted += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) quoted += fmt::format("\\x{:02X}", c);
        else quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

std::string TLASFile::As1252(const std::string& utf8)
{
    std::string bytes = ToWindows1252(utf8);
    if (FromWindows1252(bytes) != utf8) given_[bytes] = utf8;
    return bytes;
}

std::string TLASFile::GivenText(const std::string& held) const
{
    const auto found = given_.find(held);
    return found != given_.end() ? found->second : FromWindows1252(held);
}

void TLASFile::AddOrReplaceAs1252(TLASSection& section, const std::string& mnemonic, const std::string& unit,
                                  const std::string& value, const std::string& description)
{
    section.AddOrReplace(As1252(mnemonic), As1252(unit), As1252(value), As1252(description));
}

void TLASFile::SetWellInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                           const std::string& description)
{
    AddOrReplaceAs1252(well_, mnemonic, unit, value, description);
}

bool TLASFile::ReplaceWellInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                               const std::string& description)
{
    return well_.Replace(As1252(mnemonic), As1252(unit), As1252(value), As1252(description));
}

void TLASFile::SetCurveInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                            const std::string& description)
{
    AddOrReplaceAs1252(curve_, mnemonic, unit, value, description);
}

void TLASFile::SetParameterInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                                const std::string& description)
{
    AddOrReplaceAs1252(parameter_, mnemonic, unit, value, description);
}

void TLASFile::AddOtherInfo(const std::string& line) { other_.AddLine(As1252(line)); }

std::vector<std::string> TLASFile::Alterations() const
{
    std::vector<std::string> altered;
    const auto note = [&](const std::string& where, const std::string& held, const std::string& written) {
        const std::string given = GivenText(held), shown = FromWindows1252(written);
        if (given != shown) altered.push_back(where + " " + Quoted(given) + " written as " + Quoted(shown));
    };
    const std::pair<const char*, const TLASSection*> sections[] = {
        {"~Version", &version_}, {"~Well", &well_}, {"~Curve", &curve_}, {"~Parameter", &parameter_}};
    for (const auto& [name, section] : sections) {
        for (const TLASHeader& line : section->GetLines()) {
            if (line.IsComment()) continue;
            const TLASHeader::TTexts written = line.Written();
            const std::string where = std::string(name) + " " + FromWindows1252(written.mnemonic);
            note(where + " mnemonic", line.GetMnemonic(), written.mnemonic);
            note(where + " unit", line.GetUnit(), written.unit);
            note(where + " value", line.GetValue(), written.value);
            note(where + " description", line.GetDescription(), written.description);
        }
    }
    for (const std::string& line : other_.GetText()) note("~Other line", line, LASOtherLineText(line));
    return altered;
}

void TLASFile::AddLogData(const std::vector<std::string>& values)
{
    std::vector<std::string> row;
    row.reserve(values.size());
    for (const std::string& value : values) row.push_back(ToWindows1252(value));
    log_.AddRow(row);
}

std::string TLASFile::Text() const
{
    std::vector<std::string> curveMnemonics;
    for (const TLASHeader& line : curve_.GetLines())
        if (!line.IsComment()) curveMnemonics.push_back(line.GetMnemonic());

    std::vector<std::string> lines;
    version_.Write(lines);
    well_.Write(lines);
    curve_.Write(lines);
    parameter_.Write(lines);
    other_.Write(lines);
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
    switch (qvp::ReplaceFile(path, Text())) {
    case qvp::EReplaceFile::Done: return;
    case qvp::EReplaceFile::CannotCreate: throw ELASFileError("Cannot create the LAS file " + path.string() + ".");
    case qvp::EReplaceFile::WriteFailed: break;
    case qvp::EReplaceFile::SurveyFile:
        throw ELASFileError("Cannot write the LAS file " + path.string() + ": a survey is being written into it.");
    }
    throw ELASFileError("Cannot write the LAS file " + path.string() + "; an earlier file of that name is as it was.");
}
