#pragma once
// Shared by the report tests: survey logs to print, the report set-up the
// dialog would hand over, and the tools that read exported files back.
#include <string>
#include <vector>

#include "core/Reports/ReportSetup.h"
#include "core/Settings/SettingsManager.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "tests/support/TempDir.h"

// One active log "Well A": tie-in at 0 m, a station at depth 0 and further
// stations every 30 m (`stations` in all, the one at 0 included), each with
// a comment "S<depth>".
void AddReportLog(TSurveyLogs& logs, int stations);

// A settings folder (metric units, two decimals) and the survey logs with
// the report log of AddReportLog.
struct TReportWorld {
    explicit TReportWorld(int stations);
    TTempDir dir;
    TSettingsManager settings;
    TSurveyLogs logs;
};

// Data mode; the columns Measured Depth, Inclin, Azimuth and Comment;
// Company=ACME and Rig Name=R1 in header column one.
TReportSetup DataSetup();

// What a command prints on its standard output; the exit status in `status`.
std::string CommandOutput(const std::string& command, int* status = nullptr);
// The text of a PDF as `pdftotext -layout` gives it, pages split at form feeds.
std::vector<std::string> PdfPages(const std::string& path);
// Copies a written file among the test's artefacts, for a person to look at.
void KeepArtefact(const std::string& path, const std::string& name);
// Whether `needles` occur in `text` in this order, each after the previous.
bool InOrder(const std::string& text, const std::vector<std::string>& needles, std::string* missing = nullptr);
