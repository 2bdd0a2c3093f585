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
    // A free-text line of "~Other"; a '~' in it is written as '-'.
    void AddOtherInfo(const std::string& line);
    void AddLogData(const std::vector<std::string>& values);

    const TLASWellSection& GetWellSection() const { return well_; }
    const TLASCurveSection& GetCurveSection() const { return curve_; }
    const TLASParameterSection& GetParameterSection() const { return parameter_; }

    // The file's bytes: every line ended by CR LF, the last one too.
    std::string Text() const;
    // Writes the bytes beside `path` and renames them over it, so an earlier
    // file stays whole until the new one is complete. Throws ELASFileError
    // naming the file when it cannot be created or written.
    void Save(const std::filesystem::path& path) const;

private:
    TLASVersionSection version_;
    TLASWellSection well_;
    TLASCurveSection curve_;
    TLASParameterSection parameter_;
    TLASOtherSection other_;
    TLASAsciiLogSection log_;
};
