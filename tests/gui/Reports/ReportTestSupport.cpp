/*
 * Prepares what the report tests print and reads back what they export. A TReportWorld gets its
 * settings folder first and then a log filled station by station, while DataSetup supplies the
 * choices that go with it. On the way back, PdfPages turns a written PDF into page texts by
 * running pdftotext through CommandOutput, and InOrder checks the sequence of texts on such a
 * page.
 */
#include "tests/gui/Reports/ReportTestSupport.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettingsEx.h"

void AddReportLog(TSurveyLogs& logs, int stations)
{
    constexpr double Deg = std::numbers::pi / 180;
    ASSERT_TRUE(logs.AddSurveyLog("Well A"));
    ASSERT_TRUE(logs.SetActiveSurveyLog("Well A"));
    logs.EditSurveyLog("Well A", [&](TSurveyLog& log) {
        log.SetSettings(TSurveyLogStation(0, 0, 0), 0, 0, 0, 10, 0, 0x0000FF);
        for (int i = 0; i < stations; ++i) {
            const double depth = 30.0 * i;
            // The angles are turned from degrees into radians: station 3 lies at depth 90 with 1.3
            // and 40.6 degrees, and its comment is S90.
            TSurveyLogStation station(depth, (1 + 0.1 * i) * Deg, (40 + 0.2 * i) * Deg);
            station.SetComment("S" + std::to_string(static_cast<int>(depth)));
            log.AddStation(station);
        }
        log.Recalculate();
    });
    ASSERT_EQ(logs.GetActiveStationCount(), stations);
}

// dir is declared before settings in the struct, so the folder exists when its path is handed
// over.
TReportWorld::TReportWorld(int stations) : settings(dir.Path().string())
{
    settings.GetDisplaySettings().SetDisplayOptions(2, true, false, true);
    AddReportLog(logs, stations);
}

TReportSetup DataSetup()
{
    TReportSetup setup;
    setup.mode = EReportMode::Data;
    setup.displayedTitles = {"Measured Depth", "Inclin", "Azimuth", "Comment"};
    setup.companyName = "ACME Drilling";
    setup.reportTitle = "Survey Report";
    setup.calculationMethod = "Minimum Curvature Method";
    setup.verticalSectionPlane = "0.00";
    setup.verticalSectionReference = "Wellhead";
    setup.rectangularCoordinatesReference = "Slot 3";
    setup.headerPanels = {THeaderFields{{"Company", "ACME"}, {"Rig Name", "R1"}}, THeaderFields{}, THeaderFields{}};
    return setup;
}

std::string CommandOutput(const std::string& command, int* status)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int rc = ::pclose(pipe);
    // pclose gives a wait status, not an exit code; a command ended by a signal has no exit code
    // and is reported as -1.
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

std::vector<std::string> PdfPages(const std::string& path)
{
    // Stays -1 when the pipe cannot be opened, so the check below fails then too.
    int status = -1;
    const std::string text = CommandOutput("pdftotext -layout '" + path + "' -", &status);
    EXPECT_EQ(status, 0) << "pdftotext failed on " << path;
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t feed = text.find('\f'); feed != std::string::npos; feed = text.find('\f', start)) {
        pages.push_back(text.substr(start, feed - start));
        start = feed + 1;
    }
    // Text after the last form feed counts as a page only if it holds more than spaces and line
    // ends.
    if (start < text.size() && text.find_first_not_of(" \n", start) != std::string::npos)
        pages.push_back(text.substr(start));
    return pages;
}

void KeepArtefact(const std::string& path, const std::string& name)
{
    const std::filesystem::path dir(QV_ARTEFACT_DIR);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(path, dir / name, std::filesystem::copy_options::overwrite_existing);
}

bool InOrder(const std::string& text, const std::vector<std::string>& needles, std::string* missing)
{
    std::size_t at = 0;
    for (const std::string& needle : needles) {
        const std::size_t found = text.find(needle, at);
        if (found == std::string::npos) {
            if (missing) *missing = needle;
            return false;
        }
        // The search goes on behind the hit, so a needle listed twice has to occur twice.
        at = found + needle.size();
    }
    return true;
}
