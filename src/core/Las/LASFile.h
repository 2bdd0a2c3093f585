#pragma once
// A LAS 2.0 well-log file (unwrapped, one line per depth step), built in
// memory and written in one go: the version, well, curve, parameter and
// other sections and the "~A" data rows. It knows nothing of surveys: every
// value arrives as text.
//
// Texts are given as UTF-8 and held as the Windows-1252 bytes the file will
// contain (a character the code page lacks becomes '?'), so the columns
// line up in the file as written.
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Las/LASAsciiLogSection.h"
#include "core/Las/LASCurveSection.h"
#include "core/Las/LASOtherSection.h"
#include "core/Las/LASParameterSection.h"
#include "core/Las/LASVersionSection.h"
#include "core/Las/LASWellSection.h"

// Why a text was written otherwise than it was given: bits of
// TLASAlteration::changes.
namespace LASChange {
// A colon that would end a value early, as the broken bar.
inline constexpr unsigned Colon = 1;
// A '~' first on an ~Other line, as the small tilde.
inline constexpr unsigned Tilde = 2;
// A blank, dot, colon or control character of a mnemonic or unit, or a '~'
// first in a mnemonic, as '_'.
inline constexpr unsigned NameCharacter = 4;
// A line break or other control character of a value, description or
// ~Other line, as a blank.
inline constexpr unsigned LineBreak = 8;
// A character Windows-1252 lacks, as '?'.
inline constexpr unsigned CodePage = 16;
// A line's description that another line of the file, in any section,
// already has as its mnemonic or description (letter case aside), with " 2"
// (" 3", ...) after it.
inline constexpr unsigned Numbered = 32;
}  // namespace LASChange

// One text the file holds otherwise than it was given.
struct TLASAlteration {
    enum class EText { Mnemonic, Unit, Value, Description, OtherLine };
    char section = 'V';  // 'V', 'W', 'C' or 'P'; 'O' for a line of ~Other
    EText text = EText::Value;
    // What the caller named the line's texts when it last set them (the
    // field they came from); empty when it named nothing.
    std::string field;
    std::string given, written;  // UTF-8
    unsigned changes = 0;        // LASChange bits
    // The number the line's description was written with (2 for " 2");
    // 0 when it was not numbered.
    unsigned number = 0;
};

class TLASFile {
public:
    TLASFile() = default;

    // `field` names where the texts came from, for TLASAlteration::field;
    // a line set again takes the later name.
    void SetWellInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                     const std::string& description, const std::string& field = {});
    // False, changing nothing, when no well line has the mnemonic or
    // description, or when that line was already set for a named field: two
    // fields never share a line.
    bool ReplaceWellInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                         const std::string& description, const std::string& field = {});
    void SetCurveInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                      const std::string& description, const std::string& field = {});
    void SetParameterInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                          const std::string& description, const std::string& field = {});
    // A parameter line of its own, whatever the others hold: when another
    // line of the file, in any section, is written with that name as its
    // mnemonic or description, letter case and the blanks around it aside
    // (as readers compare names), this one's description is numbered (" 2",
    // " 3", ...) so that a reader can tell them apart.
    void AddParameterInfo(const std::string& mnemonic, const std::string& unit, const std::string& value,
                          const std::string& description, const std::string& field = {});
    // A free-text line of "~Other" (see LASOtherLineText).
    void AddOtherInfo(const std::string& line, const std::string& field = {});
    void AddLogData(const std::vector<std::string>& values);

    const TLASWellSection& GetWellSection() const { return well_; }
    const TLASCurveSection& GetCurveSection() const { return curve_; }
    const TLASParameterSection& GetParameterSection() const { return parameter_; }

    // Every text the file holds otherwise than it was given, in file order,
    // each compared with what was given for that very text: two texts given
    // apart and written alike are two alterations, and a text written as
    // given is none. Empty when every text is written as given.
    std::vector<TLASAlteration> Alterations() const;

    // The file's bytes: every line ended by CR LF, the last one too.
    std::string Text() const;
    // Writes the bytes beside `path` and renames them over it, so an earlier
    // file stays whole until the new one is complete. Throws ELASFileError
    // naming the file when it cannot be created or written.
    void Save(const std::filesystem::path& path) const;

private:
    using TTextKey = std::tuple<char, std::size_t, TLASAlteration::EText>;

    // Set: the line of `section` (letter `name`) that matches the mnemonic
    // or description, else a new one. Replace: that line only, unless a named
    // field set it; false when there is none. Apart: always a new line.
    enum class EPut { Set, Replace, Apart };
    bool Put(char name, TLASSection& section, EPut how, const std::string& mnemonic, const std::string& unit,
             const std::string& value, const std::string& description, const std::string& field);
    // The description's bytes and 0; or, when a line of the file is named
    // so, the bytes numbered with the first number that names no line, and
    // that number.
    std::pair<std::string, unsigned> DistinctDescription(const std::string& bytes) const;
    // Whether a line of a header section has the written name (compared
    // as readers read names: letter case and the blanks around it aside) as
    // its mnemonic or description.
    bool NameTaken(const std::string& written) const;
    // The text as Windows-1252, remembering what was given for the text at
    // `key` when the code page lacks a character of it.
    std::string As1252(const TTextKey& key, const std::string& utf8);
    // What was given for the text at `key`, which the file holds as `held`.
    std::string GivenText(const TTextKey& key, const std::string& held) const;
    const std::string& FieldOf(char section, std::size_t line) const;

    std::map<TTextKey, std::string> given_;
    // The lines whose description was numbered, with its number.
    std::map<std::pair<char, std::size_t>, unsigned> numbered_;
    std::map<std::pair<char, std::size_t>, std::string> fields_;
    TLASVersionSection version_;
    TLASWellSection well_;
    TLASCurveSection curve_;
    TLASParameterSection parameter_;
    TLASOtherSection other_;
    TLASAsciiLogSection log_;
};
