#pragma once
// A LAS 2.0 well-log file (unwrapped, one line per depth step), built in
// memory and written in one go: the version, well, curve, parameter and
// other sections and the "~A" data rows. It knows nothing of surveys: every
// value arrives as text.
//
// Texts are given as UTF-8 and held as the Windows-1252 bytes the file will
// contain (a character the code page lacks becomes '?'), so the columns
// line up in the file as written.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/Las/LASAsciiLogSection.h"
#include "core/Las/LASCurveSection.h"
#include "core/Las/LASOtherSection.h"
#include "core/Las/LASParameterSection.h"
#include "core/Las/LASVersionSection.h"
#include "core/Las/LASWellSection.h"

class TLASFile {
public:
    TLASFile() = default;

    void SetWellInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                     const std::string& description);
    // False, adding nothing, when no well line has the mnemonic or description.
    bool ReplaceWellInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                         const std::string& description);
    void SetCurveInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                      const std::string& description);
    void SetParameterInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                          const std::string& description);
    // A free-text line of "~Other" (see LASOtherLineText).
    void AddOtherInfo(const std::string& line);
    void AddLogData(const std::vector<std::string>& values);

    const TLASWellSection& GetWellSection() const { return well_; }
    const TLASCurveSection& GetCurveSection() const { return curve_; }
    const TLASParameterSection& GetParameterSection() const { return parameter_; }

    // Every text the file holds otherwise than it was given, one line each
    // (UTF-8): where it stands, the text given and the text written, e.g.
    // `~Well DATE value "2025-01-12 08:30 ~5:x" written as "2025-01-12 08:30 ~5¦x"`.
    // Empty when every text is written as given.
    std::vector<std::string> Alterations() const;

    // The file's bytes: every line ended by CR LF, the last one too.
    std::string Text() const;
    // Writes the bytes beside `path` and renames them over it, so an earlier
    // file stays whole until the new one is complete. Throws ELASFileError
    // naming the file when it cannot be created or written.
    void Save(const std::filesystem::path& path) const;

private:
    // The text as Windows-1252, remembering what was given when the code
    // page lacks a character of it.
    std::string As1252(const std::string& utf8);
    void AddOrReplaceAs1252(TLASSection& section, const std::string& mnemonic, const std::string& unit,
                            const std::string& value, const std::string& description);
    std::string GivenText(const std::string& held) const;

    std::map<std::string, std::string> given_;
    TLASVersionSection version_;
    TLASWellSection well_;
    TLASCurveSection curve_;
    TLASParameterSection parameter_;
    TLASOtherSection other_;
    TLASAsciiLogSection log_;
};
