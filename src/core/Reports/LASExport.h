#pragma once
// The table report's LAS 2.0 export: the active survey log as one curve per
// report column (measured depth first), a data row for the tie-in and one
// per station in ascending depth, the depth range in the well section, the
// report's headings as parameters (and, under a dip zero convention, how
// the INCLIN curve counts) and its header fields as well or
// parameter lines.
//
// Every number in the file uses '.', whatever the regional settings, and
// every data row holds one number per curve: a value that is missing or is
// no number (a comment, "N/A") is written as the NULL value. The comments
// of a displayed Comment column go to the other section instead, one line
// each: the row's measured depth, a blank and the comment on one line.
#include <filesystem>
#include <string>
#include <vector>

#include "core/Reports/ReportSetup.h"

class TLASFile;
class TSettingsManager;
class TSurveyLogs;

inline constexpr const char* NoActiveLogLASMessage = "No active survey log: no LAS file was written.";

// "M" when metric, else "FT".
std::string DepthUnitText(bool metric);
// "DEG/30M" when metric, else "DEG/100FT".
std::string DoglegUnitText(bool metric);

// "Measured Depth", then the displayed titles without it, each title once.
std::vector<std::string> LASColumns(const std::vector<std::string>& displayedTitles);

// The curve line of one column (mnemonic, unit and description by title).
void AddLASCurve(const std::string& title, TLASFile& file, const TSettingsManager& settings);

// STRT, STOP and STEP, the curve lines and the data rows of the active log
// for the columns; a column whose curve is already there is left out. False,
// adding nothing, when there is no active survey log.
bool FillLASData(TLASFile& file, const std::vector<std::string>& columns, const TSurveyLogs& logs,
                 const TSettingsManager& settings);
// CALC and VERT, then COMP, TITL, RECT and RREF (Data) or GT, HER and TER
// (QualityControl) from the heading edits.
void FillLASParameters(TLASFile& file, const TReportSetup& setup);
// Under a dip zero convention, the parameter line INCCONV naming how the
// INCLIN curve's values count ("DIP FROM HORIZONTAL, POSITIVE DOWN");
// nothing under the inclination from the vertical.
void FillLASConvention(TLASFile& file, const TSettingsManager& settings);
// Each header field (panels one to three, in order) under its upper-cased
// name: into the well line of that description (its unit emptied) when no
// field took it before, else into a parameter line of its own (mnemonic and
// unit "*"), its name numbered when any line of the file has it already, as
// a mnemonic or description, letter case aside. No two fields share a line,
// and the depth range and NULL lines are never taken.
void FillLASHeadings(TLASFile& file, const TReportSetup& setup);

// A text the LAS file holds otherwise than the operator gave it.
struct TLASChangedText {
    // Where the operator gave it: the dialog's label ("Report Title"), the
    // header field's ("Location"), "Column <title>" or "Comment at <depth>";
    // " (as named in the file)", " (short name)" or " (unit)" follows when
    // the text is that of the line rather than the one typed in the field;
    // the number of a field whose name was numbered (" 2") follows its name
    // on its other texts' lines.
    std::string field;
    std::string given, written;  // UTF-8
    unsigned changes = 0;        // LASChange bits (core/Las/LASFile.h)
};

enum class ELASExport { Written, NoActiveLog };
// Fills a LAS file from the active survey log and the set-up and saves it
// to `path`. Without an active survey log nothing is written (the caller
// shows NoActiveLogLASMessage). Throws ELASFileError when the file cannot
// be written; an earlier file of the name is then left as it was.
// `changed` receives each text of the file written otherwise than given.
ELASExport CreateLASFile(const std::filesystem::path& path, const TReportSetup& setup, const TSurveyLogs& logs,
                         const TSettingsManager& settings, std::vector<TLASChangedText>* changed = nullptr);

// What the operator is told after a LAS file was written: that it was, and
// each text it holds otherwise than typed, with the rules that changed them.
std::string LASWrittenMessage(const std::string& path, const std::vector<TLASChangedText>& changed);
