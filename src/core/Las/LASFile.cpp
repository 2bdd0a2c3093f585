#include "core/Las/LASFile.h"

#include <algorithm>

#include "core/Las/LASFileError.h"
#include "core/common/TextEncoding.h"
#include "platform/ReplaceFile.h"

namespace {

void AddOrReplaceAs1252(TLASSection& section, const std::string& mnemonic, const std::string& unit,
                        const std::string& value, const std::string& description)
{
    section.AddOrReplace(ToWindows1252(mnemonic), ToWindows1252(unit), ToWindows1252(value),
                         ToWindows1252(description));
}

}  // namespace

void TLASFile::SetWellInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                           const std::string& description)
{
    AddOrReplaceAs1252(well_, mnemonic, unit, value, description);
}

bool TLASFile::ReplaceWellInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                               const std::string& description)
{
    return well_.Replace(ToWindows1252(mnemonic), ToWindows1252(unit), ToWindows1252(value),
                         ToWindows1252(description));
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

void TLASFile::AddOtherInfo(const std::string& line)
{
    // Some readers open a section at any '~' of the file.
    std::string text = ToWindows1252(line);
    std::replace(text.begin(), text.end(), '~', '-');
    other_.AddLine(text);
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
    }
    throw ELASFileError("Cannot write the LAS file " + path.string() + "; an earlier file of that name is as it was.");
}
