// The options dialog of one survey log: its "Done" and "Cancel", the import
// table with its column picks, the stations created from it and the export.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <regex>
#include <tuple>
#include <utility>
#include <vector>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QWindowStateChangeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QWindowStateChangeEvent>
#include <QtTest/QTest>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/Stations/DepthKey.h"
#include "gui/Forms/SurveyLogOptions.h"
#include "gui/Presenters/SurveyLogGridPresenter.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/DataGrid.h"
#include "gui/QtPlatform/RadioGroup.h"
#include "platform/MessageBoxCodes.h"
#include "platform/Regional.h"
#include "tests/gui/Forms/SurveyLogsWindowSupport.h"
#include "tests/gui/Forms/WindowChecks.h"
#include "tests/support/FedFifo.h"

using namespace slwtest;

namespace {

constexpr double FeetInMetres = 0.3048;

// How the depths of a file that gives them no unit are said to be read.
std::string InDepthUnit(bool metric)
{
    return std::string("\rDepths are read in ") + (metric ? "metres" : "feet") +
           ", as the Depth Unit says: the file names no unit for them.";
}

// Header, a short line, a quoted field holding a comma and a line longer
// than the first, ended by CR, LF, CR LF and CR; the last line has no end.
const std::string Fixture = "Name,MD,Inc,Azi,Note\r"
                            "A,100\n"
                            "\"Pad 4, slot 2\",150.5,10,45,x\r\n"
                            "B,200,12.5,50,y,extra,more\r"
                            "C,250,15,55";

// Counts the events of one type sent to the watched object, spontaneous or not.
class TEventCounter : public QObject {
public:
    TEventCounter(QEvent::Type type, bool spontaneous, int& count) : type_(type), spontaneous_(spontaneous), count_(count)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == type_ && event->spontaneous() == spontaneous_) ++count_;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    bool spontaneous_;
    int& count_;
};

class SurveyLogOptionsDialog : public ::testing::Test {
protected:
    SurveyLogOptionsDialog()
    {
        AddLog(s.survey.Logs(), {"Well 7", TSurveyLogSettings::ActiveSurvey, 0x1E64B4, 10, {0, 0, 0, 0}, {}});
        Display().SetMetric(true);
        Display().SetZeroConvention(true, false);
    }

    TDisplaySettingsEx& Display() { return s.survey.settings.GetDisplaySettings(); }
    TSurveyLogs& Logs() { return s.survey.Logs(); }
    TSurveyLog Log(const std::string& name = "Well 7")
    {
        TSurveyLog log(0, "");
        EXPECT_TRUE(Logs().CopySurveyLog(name, log));
        return log;
    }
    std::unique_ptr<TSurveyLogOptions> Open(const std::string& name = "Well 7", int count = 0)
    {
        auto dialog = std::make_unique<TSurveyLogOptions>(nullptr, count, Display(), Logs(), name);
        dialog->show();
        return dialog;
    }
    // Loads a file into the table through "Import Survey Data", with the
    // answer to a question about the picks when one is given.
    void Import(TSurveyLogOptions& dialog, const std::string& bytes, std::optional<std::int32_t> picks = {})
    {
        const std::string path = s.survey.folder / "import.csv";
        WriteFileBytes(path, bytes);
        s.dialogs.Choose(path);
        if (picks) s.dialogs.Press(*picks);
        s.dialogs.Press(qvp::answer::Ok);
        dialog.ImportStationsBtn->click();
    }
    void Pick(TSurveyLogOptions& dialog, int kind, int column)
    {
        dialog.ActiveColumnSelect->SetItemIndex(kind);
        dialog.DataLoadGridClickCell(1, column);
    }
    // The log's stations in depth order: depth (m), inclination and azimuth (degrees).
    void ExpectStations(const std::vector<std::array<double, 3>>& expected)
    {
        const auto stations = Log().CopyStations();
        ASSERT_EQ(stations.size(), expected.size());
        for (std::size_t n = 0; n < expected.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_NEAR(stations[n].GetDepth(), expected[n][0], 1e-9);
            EXPECT_NEAR(stations[n].GetInclination(), expected[n][1] * Deg, 1e-12);
            EXPECT_NEAR(stations[n].GetAzimuth(), expected[n][2] * Deg, 1e-12);
        }
    }
    // Creates the stations, answering Yes to the question about the lines
    // that cannot be taken; the question.
    std::string CreateDespiteRefusals(TSurveyLogOptions& dialog)
    {
        s.dialogs.Press(qvp::answer::Yes);
        s.dialogs.Press(qvp::answer::Ok);
        dialog.CreateStationsBtn->click();
        const auto asked = s.dialogs.Asked();
        return asked.size() < 2 ? std::string() : asked[asked.size() - 2].Text;
    }
    // Creates the stations, answering Yes to the question about the lines
    // that cannot be taken (`refusals`) and No to the one about stations
    // that point upward; the questions asked, without the message after.
    std::vector<std::string> CreateButNotUpward(TSurveyLogOptions& dialog, bool refusals)
    {
        if (refusals) s.dialogs.Press(qvp::answer::Yes);
        s.dialogs.Press(qvp::answer::No);
        s.dialogs.Press(qvp::answer::Ok);
        const std::size_t before = s.dialogs.AskedCount();
        dialog.CreateStationsBtn->click();
        const auto asked = s.dialogs.Asked();
        std::vector<std::string> questions;
        for (std::size_t n = before; n + 1 < asked.size(); ++n) questions.push_back(asked[n].Text);
        EXPECT_EQ(LastMessage(), "No station was created.");
        return questions;
    }
    // The question about `count` stations that point upward.
    static std::string UpwardQuestion(int count)
    {
        const std::string n = std::to_string(count);
        return n + " of the " + n +
               " stations would point upward: their dips are above the horizontal, and dips are read from the "
               "horizontal, -90 straight down.\r\rCreate the stations as the dips say?";
    }
    void EmptyLog()
    {
        Logs().EditSurveyLog("Well 7", [](TSurveyLog& log) {
            for (const TSurveyLogStation& station : log.CopyStations()) log.RemoveStation(DepthKey(station.GetDepth()));
        });
        ASSERT_EQ(Log().GetStationCount(), 0);
    }
    std::string LastMessage() const
    {
        const auto asked = s.dialogs.Asked();
        return asked.empty() ? std::string() : asked.back().Text;
    }

    TSurveyWithDialogs s;
};

struct TImportCase {
    const char* name;
    bool metric, dip;
    // Depth (metres), inclination and azimuth (degrees) of the two stations.
    std::array<std::array<double, 3>, 2> expected;
};

class SurveyLogOptionsImport : public SurveyLogOptionsDialog, public testing::WithParamInterface<TImportCase> {};

TEST_P(SurveyLogOptionsImport, PickedColumnsOfTheTableBecomeExactlyTheseStations)
{
    const TImportCase& c = GetParam();
    auto dialog = Open("Well 7", 4);
    Import(*dialog, Fixture);
    // The table is as wide as the widest line and one row longer than the lines.
    EXPECT_EQ(dialog->DataLoadGrid->columnCount(), 7);
    EXPECT_EQ(dialog->DataLoadGrid->rowCount(), 6);
    EXPECT_EQ(dialog->DataLoadGrid->item(3, 0)->text(), "Pad 4, slot 2");
    EXPECT_EQ(dialog->DataLoadGrid->item(4, 6)->text(), "more");
    EXPECT_EQ(dialog->DataLoadGrid->item(5, 3)->text(), "55");
    EXPECT_EQ(s.dialogs.Asked().at(0).File.Filter, "Comma Seperated Values (*.csv)|*.csv");
    // The heading's names picked the columns, and the message says which.
    EXPECT_EQ(LastMessage(),
              "Data imported to table. Select the data columns from the table by selecting a data "
              "type and then selecting a column from the table.\r\rColumns picked by the heading:"
              "\rDepth: column 2 \"MD\"\rInclination: column 3 \"Inc\"\rAzimuth: column 4 \"Azi\"" +
                  InDepthUnit(true));

    Pick(*dialog, TSurveyLogOptions::PickDepth, 1);
    Pick(*dialog, TSurveyLogOptions::PickInclination, 2);
    Pick(*dialog, TSurveyLogOptions::PickAzimuth, 3);
    EXPECT_EQ(dialog->DepthColPanel->text(), "2");
    EXPECT_EQ(dialog->InclinationColPanel->text(), "3");
    EXPECT_EQ(dialog->AzimuthColPanel->text(), "4");
    EXPECT_EQ(dialog->DataLoadGrid->item(0, 1)->text(), "Depth");
    EXPECT_EQ(dialog->DataLoadGrid->item(0, 2)->text(), "Inclin");
    EXPECT_EQ(dialog->DataLoadGrid->item(0, 3)->text(), "Azimuth");
    EXPECT_EQ(dialog->DataLoadGrid->item(0, 0)->text(), "");
    dialog->DepthUnitSelect->SetItemIndex(c.metric ? 0 : 1);
    dialog->ZeroConventionSelect->SetItemIndex(c.dip ? 1 : 0);
    // The title line passes unsaid; the short line is named first, then the
    // line wider than the titles. Read as dips, the angles point upward,
    // which is asked about next.
    if (c.dip) s.dialogs.Press(qvp::answer::Yes);
    const std::size_t before = s.dialogs.AskedCount();
    const std::string last = CreateDespiteRefusals(*dialog);
    EXPECT_EQ(s.dialogs.Asked().at(before).Text,
              "2 lines of the table cannot be taken:\rLine 2 skipped: the azimuth is empty.\rLine 4 skipped: it has 7 "
              "fields but the heading names 5; is there a ',' inside a number?\r\rCreate the 2 stations of the other "
              "lines?");
    EXPECT_EQ(s.dialogs.AskedCount(), before + (c.dip ? 3 : 2));
    if (c.dip) {
        EXPECT_EQ(last,
                  "2 of the 2 stations would point upward: their dips are above the horizontal, and dips are "
                  "read from the horizontal, -90 straight down.\r\rCreate the stations as the dips say?");
    }
    EXPECT_EQ(LastMessage(),
              "Finished adding stations to survey.\r\r2 stations added to the survey.\r\r2 lines were not taken.\r" +
                  InDepthUnit(c.metric));
    EXPECT_EQ(dialog->StationCount(), 6);
    const auto stations = Log().CopyStations();
    ASSERT_EQ(stations.size(), 2u);
    for (std::size_t n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(stations[n].GetDepth(), c.expected[n][0], 1e-9);
        EXPECT_NEAR(stations[n].GetInclination(), c.expected[n][1] * Deg, 1e-12);
        EXPECT_NEAR(stations[n].GetAzimuth(), c.expected[n][2] * Deg, 1e-12);
    }
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// By hand: feet times 0.3048; a dip is measured from the horizontal, so the
// inclination from the vertical is the dip plus 90 degrees.
INSTANTIATE_TEST_SUITE_P(
    SurveyLogOptions, SurveyLogOptionsImport,
    testing::Values(TImportCase{"MetricInclination", true, false, {{{150.5, 10, 45}, {250, 15, 55}}}},
                    TImportCase{"ImperialInclination", false, false, {{{45.8724, 10, 45}, {76.2, 15, 55}}}},
                    TImportCase{"MetricDip", true, true, {{{150.5, 100, 45}, {250, 105, 55}}}},
                    TImportCase{"ImperialDip", false, true, {{{45.8724, 100, 45}, {76.2, 105, 55}}}}),
    [](const testing::TestParamInfo<TImportCase>& info) { return info.param.name; });

TEST_F(SurveyLogOptionsDialog, APlainDepthInclinationAzimuthFileNeedsNoPicks)
{
    auto dialog = Open();
    // A file of this program's own export puts the azimuth second ...
    Import(*dialog, "Depth (m), Azimuth, Inclination\r10.000, 20, 3\r");
    EXPECT_EQ(dialog->AzimuthColPanel->text().toStdString(), "2");
    // ... which does not carry over to the usual survey listing: measured
    // depth, inclination, azimuth.
    Import(*dialog, "30,1.5,45\r\n60,3.25,47.5\r\n");
    EXPECT_EQ(dialog->DepthColPanel->text().toStdString(), "1");
    EXPECT_EQ(dialog->InclinationColPanel->text().toStdString(), "2");
    EXPECT_EQ(dialog->AzimuthColPanel->text().toStdString(), "3");
    const char* const headers[] = {"Depth", "Inclin", "Azimuth"};
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(dialog->DataLoadGrid->item(0, column)->text().toStdString(), headers[column]) << column;
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(LastMessage(),
              "Finished adding stations to survey.\r\r2 stations added to the survey.\r" + InDepthUnit(true));
    ExpectStations({{30, 1.5, 45}, {60, 3.25, 47.5}});
}

TEST_F(SurveyLogOptionsDialog, AHeadingLineNamesThePicksAndTheOperatorCanStillChangeThem)
{
    struct TCase {
        const char* heading;
        // Columns from 1, as the panels show them.
        int depth, inclination, azimuth;
        // A heading that does not name all three: the picks are asked about.
        bool asked;
    };
    const TCase cases[] = {
        {"md,azi,inc", 1, 3, 2, false},
        {"Azimuth,Inclination,Depth", 3, 2, 1, false},
        {" INC , MD (m),AZI [deg]", 2, 1, 3, false},
        {"Station,DEPTH,Azi,Inc", 2, 4, 3, false},
        {"MD,AZIM,INCLIN", 1, 3, 2, false},
        {"md_m,azi_deg,inc_deg", 1, 3, 2, false},
        {"Measured Depth,Azim,Incl", 1, 3, 2, false},
        // Only the azimuth named: the others take the first free columns.
        {"x,Azi,y", 1, 3, 2, true},
        // Nothing named: by position, as a plain listing.
        {"a,b,c", 1, 2, 3, true},
    };
    auto dialog = Open();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.heading);
        const std::string path = s.survey.folder / "import.csv";
        WriteFileBytes(path, std::string(c.heading) + "\r100,5,40,7\r");
        s.dialogs.Choose(path);
        if (c.asked) s.dialogs.Press(qvp::answer::Yes);
        s.dialogs.Press(qvp::answer::Ok);
        dialog->ImportStationsBtn->click();
        const auto asked = s.dialogs.Asked();
        ASSERT_GE(asked.size(), 2u);
        EXPECT_EQ(asked[asked.size() - 2].Text.rfind("The heading of the file names no ", 0) == 0, c.asked);
        EXPECT_EQ(dialog->DepthColPanel->text().toStdString(), std::to_string(c.depth));
        EXPECT_EQ(dialog->InclinationColPanel->text().toStdString(), std::to_string(c.inclination));
        EXPECT_EQ(dialog->AzimuthColPanel->text().toStdString(), std::to_string(c.azimuth));
        EXPECT_EQ(dialog->DataLoadGrid->item(0, c.depth - 1)->text(), "Depth");
        EXPECT_EQ(dialog->DataLoadGrid->item(0, c.inclination - 1)->text(), "Inclin");
        EXPECT_EQ(dialog->DataLoadGrid->item(0, c.azimuth - 1)->text(), "Azimuth");
    }
    // Refused, the picks are not taken and the table stays as it was.
    const std::vector<std::string> before = dialog->ImportedLines();
    const std::string path = s.survey.folder / "import.csv";
    WriteFileBytes(path, "Name,B,C\r7,1,2\r");
    s.dialogs.Choose(path);
    s.dialogs.Press(qvp::answer::No);
    s.dialogs.Press(qvp::answer::Ok);
    dialog->ImportStationsBtn->click();
    EXPECT_EQ(LastMessage(), "Nothing was imported.");
    EXPECT_EQ(dialog->ImportedLines(), before);

    // The stations of a file headed md,azi,inc take the angles by their names.
    Import(*dialog, "md,azi,inc\r\n30,45,1.5\r\n60,47.5,3.25\r\n");
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(LastMessage(),
              "Finished adding stations to survey.\r\r2 stations added to the survey.\r" + InDepthUnit(true));
    ExpectStations({{30, 1.5, 45}, {60, 3.25, 47.5}});

    // A heading that lies is mended by picking the columns by hand.
    Import(*dialog, "md,azi,inc\r\n90,6.5,52\r\n");
    Pick(*dialog, TSurveyLogOptions::PickInclination, 1);
    Pick(*dialog, TSurveyLogOptions::PickAzimuth, 2);
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    ExpectStations({{30, 1.5, 45}, {60, 3.25, 47.5}, {90, 6.5, 52}});
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// A depth unit the file gives, in its heading or in a units row under it,
// is the one that file's depths are read in; the Depth Unit stays as the
// operator set it, and reads the files that give none. A unit that cannot
// be read is refused with the column's name.
TEST_F(SurveyLogOptionsDialog, TheFilesDepthUnitReadsItsDepthsOnlyOrIsRefusedByName)
{
    ASSERT_TRUE(Display().IsMetric());
    auto dialog = Open();
    Import(*dialog, "MD (ft),AZIM,INCLIN\r\n1000,118.4,2.25\r\n");
    EXPECT_EQ(dialog->DepthUnitSelect->ItemIndex(), 0);
    EXPECT_NE(LastMessage().find("\rDepths are read in feet, as the heading says."), std::string::npos)
        << LastMessage();
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    ExpectStations({{1000 * FeetInMetres, 2.25, 118.4}});
    // With the Depth Unit Imperial, a file headed in metres is read in metres ...
    dialog->DepthUnitSelect->SetItemIndex(1);
    Import(*dialog, "md_m,inc,azi\r\n500,3,4\r\n");
    EXPECT_EQ(dialog->DepthUnitSelect->ItemIndex(), 1);
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    // ... and one that gives no unit in feet, as the operator chose.
    Import(*dialog, "Depth,Inc,Azi\r\n2000,5,6\r\n");
    EXPECT_NE(LastMessage().find(InDepthUnit(false)), std::string::npos) << LastMessage();
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    // A units row under the heading gives the unit, and is no station.
    dialog->DepthUnitSelect->SetItemIndex(0);
    Import(*dialog, "MD,Inc,Azi\r\nft,deg,deg\r\n3000,7,8\r\n");
    EXPECT_NE(LastMessage().find("\rDepths are read in feet, as line 2 says."), std::string::npos) << LastMessage();
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(LastMessage(), "Finished adding stations to survey.\r\r1 station added to the survey."
                             "\r\rDepths are read in feet, as line 2 says.");
    ExpectStations(
        {{1000 * FeetInMetres, 2.25, 118.4}, {500, 3, 4}, {2000 * FeetInMetres, 5, 6}, {3000 * FeetInMetres, 7, 8}});

    const std::size_t asked = s.dialogs.AskedCount();
    const std::pair<const char*, const char*> refused[] = {
        {"MD,Inc,Azi\r\nmm,deg,deg\r\n4000,7,8\r\n",
         "Line 2 gives the depth column the unit \"mm\", which cannot be read: only m and ft."},
        {"MD (m),Inc,Azi\r\nft,deg,deg\r\n4000,7,8\r\n",
         "The depth column \"MD (m)\" is in metres, but line 2 gives \"ft\"."},
        {"Depth (km),Inc,Azi\r\n2,3,4\r\n",
         "The depth column \"Depth (km)\" is in \"km\", which cannot be read: only m and ft."},
        {"MD,Inc (rad),Azi\r\n2,3,4\r\n",
         "The inclination column \"Inc (rad)\" is in \"rad\", which cannot be read: only degrees."},
    };
    for (const auto& [file, why] : refused) {
        SCOPED_TRACE(file);
        Import(*dialog, file);
        dialog->CreateStationsBtn->click();
        EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(), why);
    }
    // Each import said its one message; no creation asked anything.
    EXPECT_EQ(s.dialogs.AskedCount(), asked + 2 * std::size(refused));
    EXPECT_EQ(Log().CopyStations().size(), 4u);
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
    dialog->DoneBtn->click();
    EXPECT_TRUE(Display().IsMetric());
}

// However the depth column is named, the unit its heading gives reads the
// file's depths, and the question, the message of the table and the one of
// the stations say so; a units row is found above or below the heading and
// past blank lines and rules; titles, comments and rules above the heading
// are passed over and said. Where the file gives no unit, the depths are
// read in the Depth Unit and the messages say so, and where the file may
// mean another (an abbreviation beside the name, another column in a unit
// of length) the question names the unit first. Each file is tried in a
// metric and in a feet program; the stations of every file are 300 m and
// 600 m deep, at inclinations 10 and 20 and azimuths 40 and 45.
TEST_F(SurveyLogOptionsDialog, TheDepthUnitOfAnyHeadingReadsTheFileAndIsSaid)
{
    qvp::TDecimalSeparatorOverride dot('.');
    const std::string feet = "\rDepths are read in feet, as the heading says.";
    const std::string metres = "\rDepths are read in metres, as the heading says.";
    // The depths as the file writes them: D1 and D2 replaced by 300 and 600 m
    // in the unit the depths are read in.
    const std::string plain = "D1,10,40\r\nD2,20,45\r\n";
    // "%s": the unit of the Depth Unit, as the messages say it.
    const auto byDepthUnit = [](const std::string& why) {
        return "\rDepths are read in %s, as the Depth Unit says: " + why;
    };
    const std::string noUnit = byDepthUnit("the file names no unit for them.");
    const std::string dips =
        "\rInclinations are read as dips from the horizontal, -90 straight down, as the heading says.";
    struct TCase {
        // The lines above the stations.
        std::string top;
        // Whether the operator is asked before the table is loaded.
        bool asked;
        // The three picked columns' fields as quoted: depth, inclination, azimuth.
        std::array<const char*, 3> fields;
        // How the depths are read, as the question and the messages say it.
        std::string reading;
        // A line of the table not taken; "" when every line is.
        std::string refused = "";
        // The lines passed over, as the question and the table's message say them.
        std::string passed = "";
        // Asked though the heading names all three columns.
        bool named = false;
        // The stations' lines; "" for `plain`.
        std::string stations = "";
        // The columns picked, from 1: depth, inclination, azimuth.
        std::array<int, 3> columns = {1, 2, 3};
    };
    const auto depth = [&](const char* field) { return std::array<const char*, 3>{field, "INC", "AZI"}; };
    // A case with stations' lines of its own, and the columns they put the values in.
    const auto own = [](TCase c, const char* stations, std::array<int, 3> columns = {1, 2, 3}) {
        c.stations = stations;
        c.columns = columns;
        return c;
    };
    const char* const dipLines = "D1,-80,40\r\nD2,-70,45\r\n";
    const char* const swapped = "D1,40,10\r\nD2,45,20\r\n";
    const char* const tvdFirst = "1,D1,10,40\r\n2,D2,20,45\r\n";
    const char* const northings = "D1,10,40,1,2\r\nD2,20,45,3,4\r\n";
    const char* const rates = "D1,10,40,1.5\r\nD2,20,45,2\r\n";
    const std::string besideTvd = byDepthUnit("the depth column names no unit, though \"TVD (ft)\" is in feet.");
    const std::string besideNorthing = byDepthUnit("the depth column names no unit, though \"N/S (ft)\" is in feet.");
    const std::string besideRate =
        byDepthUnit("the depth column names no unit, though \"DLS (deg/100ft)\" names a length.");
    // A depth picked by position under a heading that names no depth: said, with the unit it gives.
    const auto unnamed = [](const std::string& field, bool inFeet) {
        return std::string("\rDepths are read in ") + (inFeet ? "feet" : "metres") +
               ", as the heading says.\rThe heading \"" + field +
               "\" names no depth this program reads; depths are read in " + (inFeet ? "feet." : "metres.");
    };
    const TCase cases[] = {
        {"MD RKB (ft),INC,AZI", true, depth("MD RKB (ft)"), feet},
        {"Hole Depth (ft),INC,AZI", true, depth("Hole Depth (ft)"), unnamed("Hole Depth (ft)", true)},
        {"Hole Depth [ft],INC,AZI", true, depth("Hole Depth [ft]"), unnamed("Hole Depth [ft]", true)},
        {"Bit Depth (ft),INC,AZI", true, depth("Bit Depth (ft)"), unnamed("Bit Depth (ft)", true)},
        {"Depth MD (ft),INC,AZI", true, depth("Depth MD (ft)"), feet},
        {"Hole Depth (ft RKB),INC,AZI", true, depth("Hole Depth (ft RKB)"), unnamed("Hole Depth (ft RKB)", true)},
        {"HOLE_DEPTH_FT,INC,AZI", true, depth("HOLE_DEPTH_FT"), unnamed("HOLE_DEPTH_FT", true)},
        // A known name with its unit after it names the column too.
        {"MD ft RKB,INC,AZI", false, depth("MD ft RKB"), feet},
        {"\"MD, ft\",INC,AZI", false, depth("MD, ft"), feet},
        {"MD/ft,INC,AZI", false, depth("MD/ft"), feet},
        {"Measured Depth - ft,INC,AZI", false, depth("Measured Depth - ft"), feet},
        // LAS curve mnemonics with their units.
        {"DEPT.FT,INC.DEG,AZI.DEG", false, {"DEPT.FT", "INC.DEG", "AZI.DEG"}, feet},
        {"DEPT.F,INC,AZI", false, depth("DEPT.F"), feet},
        // A unit set off by a colon.
        {"DEPTH:FT,INC:DEG,AZI:DEG", false, {"DEPTH:FT", "INC:DEG", "AZI:DEG"}, feet},
        {"Hole Depth: ft,INC,AZI", true, depth("Hole Depth: ft"), unnamed("Hole Depth: ft", true)},
        {"Hole Depth [m],INC,AZI", true, depth("Hole Depth [m]"), unnamed("Hole Depth [m]", false)},
        // A unit word glued to the name, in braces, or of the listings' own spelling.
        {"DEPTHFT,INC,AZI", false, depth("DEPTHFT"), feet},
        {"DepthM,INC,AZI", false, depth("DepthM"), metres},
        {"DEPT.MTR,INC,AZI", false, depth("DEPT.MTR"), metres},
        {"MD mtrs,INC,AZI", false, depth("MD mtrs"), metres},
        {"MD {ft},INC,AZI", false, depth("MD {ft}"), feet},
        // No unit given: the Depth Unit reads the depths. "MD", "RKB" are no unit.
        {"Hole Depth,INC,AZI", true, depth("Hole Depth"),
         byDepthUnit("its heading \"Hole Depth\" names no depth this program reads.")},
        {"DEPTH_MD,INC,AZI", true, depth("DEPTH_MD"), noUnit},
        {"MD,INC,AZI", false, depth("MD"), noUnit},
        {"Depth (MD),INC,AZI", false, depth("Depth (MD)"), noUnit},
        {"MD (RKB),INC,AZI", false, depth("MD (RKB)"), noUnit},
        // ... but where the file may mean another unit, the question names the one used.
        {"Depth M.D.,INC,AZI", true, depth("Depth M.D."),
         byDepthUnit("\"M.D.\" in its heading is no unit this program reads."), "", "", true},
        {"Hole Depth M.D.,INC,AZI", true, depth("Hole Depth M.D."),
         byDepthUnit("\"M.D.\" in its heading \"Hole Depth M.D.\" is no unit this program reads.")},
        own({"TVD (ft),MD,INC,AZI", true, {"MD", "INC", "AZI"}, besideTvd, "", "", true}, tvdFirst, {2, 3, 4}),
        own({"MD,INC,AZI,N/S (ft),E/W (ft)", true, depth("MD"), besideNorthing, "", "", true}, northings),
        own({"MD,INC,AZI,DLS (deg/100ft)", true, depth("MD"), besideRate, "", "", true}, rates),
        // A units row above the heading, alone above the stations, or past
        // a blank line (which the table holds as empty cells) or a rule.
        {"ft,deg,deg\r\nMD,INC,AZI", false, depth("MD"), "\rDepths are read in feet, as line 1 says."},
        {"ft,deg,deg", true, {"ft", "deg", "deg"}, "\rDepths are read in feet, as line 1 says."},
        // A blank line above the stations is no station, nor one skipped.
        {"MD,INC,AZI\r\n\r\nft,deg,deg", false, depth("MD"), "\rDepths are read in feet, as line 3 says."},
        {"\r\nMD,INC,AZI\r\nft,deg,deg", false, depth("MD"), "\rDepths are read in feet, as line 3 says."},
        {",,\r\nMD (ft),INC,AZI", false, depth("MD (ft)"), feet},
        {"MD,INC,AZI\r\n---,---,---\r\nft,deg,deg", true, depth("MD"), "\rDepths are read in feet, as line 3 says.", "",
         "\rLine 2 passed over: \"---,---,---\".", true},
        {"MD,INC,AZI\r\n(ft RKB),(deg),(deg)", false, depth("MD"), "\rDepths are read in feet, as line 2 says."},
        // Titles, comments and rules above the heading.
        {"Survey Listing Well A-7\r\nMD (ft),INC,AZI", true, depth("MD (ft)"), feet, "",
         "\rLine 1 passed over: \"Survey Listing Well A-7\".", true},
        {"Survey Listing Well A-7\r\nMD (m),INC,AZI", true, depth("MD (m)"), metres, "",
         "\rLine 1 passed over: \"Survey Listing Well A-7\".", true},
        {"Company: Acme Drilling\r\nWell: A-7\r\nMD (ft),INC,AZI", true, depth("MD (ft)"), feet, "",
         "\rLines 1\u20132 passed over: \"Company: Acme Drilling\", \"Well: A-7\".", true},
        {"Survey Listing Well A-7\r\n\r\nMD (ft),INC,AZI", true, depth("MD (ft)"), feet, "",
         "\rLine 1 passed over: \"Survey Listing Well A-7\".", true},
        {"# Survey export\r\nMD (ft),INC,AZI", true, depth("MD (ft)"), feet, "",
         "\rLine 1 passed over: \"# Survey export\".", true},
        // A title in Windows-1252 is quoted as the heading is read.
        {"Relev\xE9 de forage\r\nMD (m),INC,AZI", true, depth("MD (m)"), metres, "",
         "\rLine 1 passed over: \"Relev\u00E9 de forage\".", true},
        // A row numbering the columns above their heading.
        {"1,2,3\r\nMD (m),INC,AZI", true, depth("MD (m)"), metres, "", "\rLine 1 passed over: \"1,2,3\".", true},
        {"-----------\r\nMD (ft),INC,AZI\r\n-------,---,---", true, depth("MD (ft)"), feet, "",
         "\rLines 1, 3 passed over: \"-----------\", \"-------,---,---\".", true},
        {"Survey Listing\r\nHole Depth (ft),INC,AZI", true, depth("Hole Depth (ft)"), unnamed("Hole Depth (ft)", true),
         "", "\rLine 1 passed over: \"Survey Listing\"."},
        // A key the reader knows gives the depths their unit.
        {"WELL: A-7\r\nUNITS: FEET\r\nMD,INC,AZI", true, depth("MD"), "\rDepths are read in feet, as line 2 says.", "",
         "\rLines 1\u20132 passed over: \"WELL: A-7\", \"UNITS: FEET\".", true},
        // Angle headings with their unit glued on, and qualifiers that are no unit.
        own({"MD (ft),Dip\u00B0,AZI", false, {"MD (ft)", "Dip\u00B0", "AZI"}, feet + dips}, dipLines),
        own({"MD (ft),DIP\u00B0,AZI", false, {"MD (ft)", "DIP\u00B0", "AZI"}, feet + dips}, dipLines),
        own({"MD (ft),Dipdeg,AZI", false, {"MD (ft)", "Dipdeg", "AZI"}, feet + dips}, dipLines),
        own({"MD (ft),Azi\u00B0,Inc\u00B0", false, {"MD (ft)", "Inc\u00B0", "Azi\u00B0"}, feet}, swapped, {1, 3, 2}),
        own({"MD (ft),Azimuth (True),INC", false, {"MD (ft)", "INC", "Azimuth (True)"}, feet}, swapped, {1, 3, 2}),
        // Grid north: asked, as the stations hold azimuths from true north.
        {"MD (ft),INC,Azimuth (Grid)", true, {"MD (ft)", "INC", "Azimuth (Grid)"},
         feet + "\r\"Grid\" in the heading \"Azimuth (Grid)\" says grid north, and no grid convergence is applied; "
                "azimuths are read as written.",
         "", "", true},
        {"MD (ft),INC,Azi (TN)", false, {"MD (ft)", "INC", "Azi (TN)"}, feet},
        {"MD (ft),INC (D),AZI", false, {"MD (ft)", "INC (D)", "AZI"}, feet},
        // A spreadsheet's heading in Windows-1252: 0xB0 is the degree sign.
        {"MD (ft),INC (\xB0),AZI", false, {"MD (ft)", "INC (\u00B0)", "AZI"}, feet},
        // Two depth columns: the measured depths, never the vertical ones.
        own({"Depth TVD (ft),Depth MD (ft),Inc,Azi", true, {"Depth MD (ft)", "Inc", "Azi"}, feet}, tvdFirst, {2, 3, 4}),
        own({"Depth (TVD),Depth (MD),INC,AZI", false, {"Depth (MD)", "INC", "AZI"}, noUnit}, tvdFirst, {2, 3, 4}),
    };
    for (const bool metric : {true, false}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.top + (metric ? " (metric)" : " (feet)"));
            EmptyLog();
            auto dialog = Open();
            dialog->DepthUnitSelect->SetItemIndex(metric ? 0 : 1);
            std::string reading = c.reading;
            if (const std::size_t at = reading.find("%s"); at != std::string::npos)
                reading.replace(at, 2, metric ? "metres" : "feet");
            const bool fileInFeet = reading.find("read in feet") != std::string::npos;
            std::string stations = c.stations.empty() ? plain : c.stations;
            stations.replace(stations.find("D1"), 2, fileInFeet ? "984.251968503937" : "300");
            stations.replace(stations.find("D2"), 2, fileInFeet ? "1968.503937007874" : "600");
            const std::size_t before = s.dialogs.AskedCount();
            Import(*dialog, c.top + "\r\n" + stations,
                   c.asked ? std::optional<std::int32_t>(qvp::answer::Yes) : std::nullopt);
            std::string picks;
            for (std::size_t kind = 0; kind < 3; ++kind)
                picks += std::string("\r") + std::array{"Depth", "Inclination", "Azimuth"}[kind] + ": column " +
                         std::to_string(c.columns[kind]) + " \"" + c.fields[kind] + "\"";
            const bool byHeading = !c.asked || c.named;
            const auto asked = s.dialogs.Asked();
            ASSERT_EQ(asked.size(), before + (c.asked ? 3 : 2));
            if (c.asked) {
                const std::string& question = asked[before + 1].Text;
                EXPECT_EQ(question.rfind("The heading of the file names no ", 0) == 0, !byHeading) << question;
                EXPECT_EQ(question.substr(question.find("The columns picked")),
                          std::string("The columns picked ") + (byHeading ? "by the heading:" : "by position:") +
                              picks + reading + c.passed +
                              "\r\rLoad the table with these picks? Other columns can still be picked before the "
                              "stations are created.");
            }
            const std::string loaded = LastMessage();
            EXPECT_EQ(loaded.substr(loaded.find("\r\rColumns picked")), std::string("\r\rColumns picked") +
                                                                            (byHeading ? " by the heading:" : ":") +
                                                                            picks + reading + c.passed);
            if (!c.refused.empty()) s.dialogs.Press(qvp::answer::Yes);
            s.dialogs.Press(qvp::answer::Ok);
            dialog->CreateStationsBtn->click();
            if (!c.refused.empty()) {
                EXPECT_EQ(s.dialogs.Asked()[s.dialogs.AskedCount() - 2].Text,
                          "1 line of the table cannot be taken:\r" + c.refused +
                              "\r\rCreate the 2 stations of the other lines?");
            }
            EXPECT_EQ(LastMessage(), "Finished adding stations to survey.\r\r2 stations added to the survey." +
                                         std::string(c.refused.empty() ? "" : "\r\r1 line was not taken.") + "\r" +
                                         reading);
            ExpectStations({{300, 10, 40}, {600, 20, 45}});
            // The program's own unit stays as it was chosen.
            EXPECT_EQ(dialog->DepthUnitSelect->ItemIndex(), metric ? 0 : 1);
            EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
        }
    }

    // A unit no depth is read in, two, or one with a scale or a word beside
    // it, is refused by the column's name, whatever the name and the
    // program's unit; nothing is created or asked.
    EmptyLog();
    // The heading's depth field, whether it names the column, and the refusal.
    const std::tuple<const char*, bool, const char*> refused[] = {
        {"Hole Depth (km)", false, "\"Hole Depth (km)\" is in \"km\""},
        {"Hole Depth km", false, "\"Hole Depth km\" is in \"km\""},
        {"Bit Depth [mm]", false, "\"Bit Depth [mm]\" is in \"mm\""},
        {"MD ft m", true, "\"MD ft m\" is in \"ft m\""},
        {"Hole Depth (ft/m)", false, "\"Hole Depth (ft/m)\" is in \"ft/m\""},
        {"Depth (0.1 ft)", true, "\"Depth (0.1 ft)\" is in \"0.1 ft\""},
        {"Depth 0.1 ft", false, "\"Depth 0.1 ft\" is in \"0.1 ft\""},
        {"Depth M D", true, "\"Depth M D\" is in \"M D\""},
        {"MD (ft xyz)", true, "\"MD (ft xyz)\" is in \"ft xyz\""},
    };
    for (const bool metric : {true, false}) {
        auto dialog = Open();
        dialog->DepthUnitSelect->SetItemIndex(metric ? 0 : 1);
        for (const auto& [field, named, why] : refused) {
            SCOPED_TRACE(std::string(field) + (metric ? " (metric)" : " (feet)"));
            Import(*dialog, std::string(field) + ",INC,AZI\r\n300,10,40\r\n600,20,45\r\n",
                   named ? std::nullopt : std::optional<std::int32_t>(qvp::answer::Yes));
            const std::size_t asked = s.dialogs.AskedCount();
            dialog->CreateStationsBtn->click();
            EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(),
                      std::string("The depth column ") + why + ", which cannot be read: only m and ft.");
            EXPECT_EQ(s.dialogs.AskedCount(), asked);
        }
    }
    EXPECT_EQ(Log().GetStationCount(), 0);
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// Every word of the picked columns' headings has its place, or the question
// names the word and the unit the depths would be read in, or the stations
// are refused naming it: a unit behind a qualifier's bracket, a kind of
// depth or a scale after the unit, the earth field's dip, a plunge, a unit
// glued to the name, a datum or north the reader knows. Each file in a
// metric and in a feet program; its depths are 300 m and 600 m.
TEST_F(SurveyLogOptionsDialog, EveryWordOfAPickedHeadingIsReadOrNamedBeforeAStationIsStored)
{
    qvp::TDecimalSeparatorOverride dot('.');
    const std::string feet = "\rDepths are read in feet, as the heading says.";
    const std::string metres = "\rDepths are read in metres, as the heading says.";
    // "%s": the Depth Unit's, as the messages say it.
    const std::string byDepthUnit = "\rDepths are read in %s, as the Depth Unit says: ";
    struct TCase {
        // D1 and D2 stand for the depths in `unit`: "ft", "m", or "" for the Depth Unit's.
        std::string file;
        const char* unit;
        bool asked;
        // What the question says of the picks, "" where none is asked.
        std::string question;
        // How the finished import says the picks were read; or the red line,
        // where nothing is created.
        std::string reading, refusal = "";
    };
    const TCase cases[] = {
        {"Depth (RKB) [ft],Inc,Azi\r\nD1,10,40\r\nD2,20,45\r\n", "ft", false, "", feet},
        {"Depth {KB} [m],Inc,Azi\r\nD1,10,40\r\nD2,20,45\r\n", "m", false, "", metres},
        {"Depth (ft) TVD,MD (ft),Inc,Azi\r\n900,D1,10,40\r\n1800,D2,20,45\r\n", "ft", false, "", feet},
        {"Depth (T.V.D.),MD (ft),Inc,Azi\r\n900,D1,10,40\r\n1800,D2,20,45\r\n", "ft", false, "", feet},
        {"Depth (M.D.),INC,AZI\r\nD1,10,40\r\nD2,20,45\r\n", "", false, "",
         byDepthUnit + "the file names no unit for them."},
        {"MD (ft BRT),INC,AZI\r\nD1,10,40\r\nD2,20,45\r\n", "ft", false, "", feet},
        {"MD (ft AH),INC,AZI\r\nD1,10,40\r\nD2,20,45\r\n", "ft", false, "", feet},
        {"MD (ft),INC,AZI (\u00B0TN)\r\nD1,10,40\r\nD2,20,45\r\n", "ft", false, "", feet},
        {"MD (m),Plunge (+ down),AZI\r\nD1,80,40\r\nD2,70,45\r\n", "m", false, "",
         metres + "\rInclinations are read as dips from the horizontal, 90 straight down, as the heading says."},
        // The earth field's dip is no hole's: the hole's angle is its inclination, unasked.
        {"MD (m),Hole Angle,Dip (mag),AZI\r\nD1,10,-62.3,40\r\nD2,20,-62.3,45\r\n", "m", false, "", metres},
        {"MD (m),Dip (magnetic),Hole Angle,AZI\r\nD1,62.3,10,40\r\nD2,62.3,20,45\r\n", "m", false, "", metres},
        // Words in doubt: named, with the unit the depths would be read in.
        {"Depthmax,INC,AZI\r\nD1,10,40\r\nD2,20,45\r\n", "", true,
         byDepthUnit + "\"max\" in the heading \"Depthmax\" is not understood.",
         byDepthUnit + "\"max\" in the heading \"Depthmax\" is not understood."},
        {"Depth (RKB) foo,INC,AZI\r\nD1,10,40\r\nD2,20,45\r\n", "", true,
         byDepthUnit + "\"foo\" in the heading \"Depth (RKB) foo\" is not understood.",
         byDepthUnit + "\"foo\" in the heading \"Depth (RKB) foo\" is not understood."},
        {"Depth (ft) TVD,INC,AZI\r\nD1,10,40\r\nD2,20,45\r\n", "ft", true,
         feet + "\rThe heading \"Depth (ft) TVD\" names vertical depths; depths are read in feet.",
         feet + "\rThe heading \"Depth (ft) TVD\" names vertical depths; depths are read in feet."},
        {"ft,INC,AZI\r\nD1,10,40\r\nD2,20,45\r\n", "", true,
         byDepthUnit + "\"ft\" in the heading \"ft\" is not understood.",
         byDepthUnit + "\"ft\" in the heading \"ft\" is not understood."},
        {"Depth furlongs,INC,AZI\r\nD1,10,40\r\nD2,20,45\r\n", "", true,
         byDepthUnit + "\"furlongs\" in the heading \"Depth furlongs\" is not understood.",
         byDepthUnit + "\"furlongs\" in the heading \"Depth furlongs\" is not understood."},
        {"MD (ft),INC,Azimuth (Mag)\r\nD1,10,40\r\nD2,20,45\r\n", "ft", true,
         "The columns picked by the heading:\rDepth: column 1 \"MD (ft)\"\rInclination: column 2 \"INC\"\rAzimuth: "
         "column 3 \"Azimuth (Mag)\"" +
             feet +
             "\r\"Mag\" in the heading \"Azimuth (Mag)\" says magnetic north, and no declination is applied; "
             "azimuths are read as written.",
         feet + "\r\"Mag\" in the heading \"Azimuth (Mag)\" says magnetic north, and no declination is applied; "
                "azimuths are read as written."},
        // A scale, a length no depth is read in, a plunge without its sign: refused by name.
        {"Depth (ft) x10,Inc,Azi\r\n98.4,10,40\r\n196.9,20,45\r\n", "", false, "", "",
         "The depth column \"Depth (ft) x10\" is in \"ft x10\", which cannot be read: only m and ft."},
        {"Depth x10,Inc,Azi\r\n30,10,40\r\n60,20,45\r\n", "", true, "Depth: column 1 \"Depth x10\"", "",
         "The depth column \"Depth x10\" is in \"x10\", which cannot be read: only m and ft."},
        {"DEPTHKM,INC,AZI\r\n0.3,10,40\r\n0.6,20,45\r\n", "", false, "", "",
         "The depth column \"DEPTHKM\" is in \"KM\", which cannot be read: only m and ft."},
        // US survey feet are no feet: read as such they would be 2 parts in a million short.
        {"DEPTHFTUS,INC,AZI\r\nD1,10,40\r\nD2,20,45\r\n", "", false, "", "",
         "The depth column \"DEPTHFTUS\" is in \"FTUS\", which cannot be read: only m and ft."},
        {"MD,Plunge,Azimuth\r\nD1,80,40\r\nD2,70,45\r\n", "", false, "", "",
         "The inclination column \"Plunge\" holds plunges, which cannot be read without their sign: write it in "
         "the heading, as \"Plunge (+ down)\"."},
    };
    const auto inUnit = [](std::string text, bool metric) {
        for (std::size_t at; (at = text.find("%s")) != std::string::npos;)
            text.replace(at, 2, metric ? "metres" : "feet");
        return text;
    };
    for (const bool metric : {true, false}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.file.substr(0, c.file.find('\r')) + (metric ? " (metric)" : " (feet)"));
            EmptyLog();
            auto dialog = Open();
            dialog->DepthUnitSelect->SetItemIndex(metric ? 0 : 1);
            const bool inFeet = c.unit == std::string("ft") || (c.unit == std::string() && !metric);
            std::string file = c.file;
            if (const std::size_t at = file.find("D1"); at != std::string::npos)
                file.replace(at, 2, inFeet ? "984.251968503937" : "300");
            if (const std::size_t at = file.find("D2"); at != std::string::npos)
                file.replace(at, 2, inFeet ? "1968.503937007874" : "600");
            const std::size_t before = s.dialogs.AskedCount();
            Import(*dialog, file, c.asked ? std::optional<std::int32_t>(qvp::answer::Yes) : std::nullopt);
            const auto asked = s.dialogs.Asked();
            ASSERT_EQ(asked.size(), before + (c.asked ? 3 : 2));
            if (c.asked) {
                const std::string& question = asked[before + 1].Text;
                EXPECT_NE(question.find(inUnit(c.question, metric)), std::string::npos) << question;
            }
            if (c.refusal.empty()) s.dialogs.Press(qvp::answer::Ok);
            dialog->CreateStationsBtn->click();
            if (!c.refusal.empty()) {
                EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(), c.refusal);
                EXPECT_EQ(Log().GetStationCount(), 0);
            } else {
                EXPECT_EQ(LastMessage(), "Finished adding stations to survey.\r\r2 stations added to the survey.\r" +
                                             inUnit(c.reading, metric));
                ExpectStations({{300, 10, 40}, {600, 20, 45}});
            }
            EXPECT_EQ(dialog->DepthUnitSelect->ItemIndex(), metric ? 0 : 1);
            EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
        }
    }
}

// Each line above the stations is read for what it is, in a metric and a
// feet program alike: numbers over the columns, comments and drawn rules
// between the heading and its units row, a key that gives the depths' unit,
// blank lines; a line of no kind is named, a second heading stops the
// reading, a UTF-16 file is read as text, and a text quoted keeps its
// controls and direction marks visible. Stations of 300 m and 600 m.
TEST_F(SurveyLogOptionsDialog, EachLineAboveTheStationsIsReadForWhatItIsInEitherProgram)
{
    qvp::TDecimalSeparatorOverride dot('.');
    struct TCase {
        // The lines; D1 and D2 the depths in the file's unit.
        std::string file;
        bool feet;
        // Fragments of the question before the table is loaded; none when not asked.
        std::vector<std::string> asked;
        // The lines Create Survey Stations cannot take, as the question names them.
        std::vector<std::string> refused;
        // How the depths are read, as the question and the messages say.
        std::string reading;
        // Only the first station goes in.
        bool firstOnly = false;
    };
    const std::string feetHeading = "\rDepths are read in feet, as the heading says.";
    const std::string stations = "D1,10,40\r\nD2,20,45\r\n";
    const TCase cases[] = {
        {"1,2,4\r\nMD (ft),INC,AZI\r\n" + stations, true, {"\rLine 1 passed over: \"1,2,4\"."}, {}, feetHeading},
        {"1.,2.,3.\r\nMD (ft),INC,AZI\r\n" + stations, true, {"\rLine 1 passed over: \"1.,2.,3.\"."}, {}, feetHeading},
        {"(1),(2),(3)\r\n\r\nMD (ft),INC,AZI\r\n" + stations,
         true,
         {"\rLine 1 passed over: \"(1),(2),(3)\"."},
         {},
         feetHeading},
        {"MD,INC,AZI\r\n% depths in feet\r\nft,deg,deg\r\n" + stations,
         true,
         {"\rLine 2 passed over: \"% depths in feet\"."},
         {},
         "\rDepths are read in feet, as line 3 says."},
        {"MD,INC,AZI\r\n\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\r\nft,deg,deg\r\n" + stations,
         true,
         {"\rLine 2 passed over: \"\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\"."},
         {},
         "\rDepths are read in feet, as line 3 says."},
        {"ft,,\r\nMD,INC,AZI\r\nm,deg,deg\r\n" + stations,
         false,
         {"\rLine 1, passed over, is none of a title, a comment, a rule, a key and its value or the heading with its "
          "units: \"ft\"."},
         {},
         "\rDepths are read in metres, as line 3 says."},
        {"Depth units: feet\r\nMD,INC,AZI\r\n" + stations,
         true,
         {"\rLine 1 passed over: \"Depth units: feet\"."},
         {},
         "\rDepths are read in feet, as line 1 says."},
        {"WELL: A-7\r\nUNITS: FEET\r\nMD,INC,AZI\r\n" + stations,
         true,
         {"\rLines 1\u20132 passed over: \"WELL: A-7\", \"UNITS: FEET\"."},
         {},
         "\rDepths are read in feet, as line 2 says."},
        // Blank lines above the heading are no stations skipped, and not asked about.
        {"\r\n\r\nMD (ft),INC,AZI\r\n" + stations, true, {}, {}, feetHeading},
        // A second heading half way down: the rows under it are never read in the first one's unit.
        {"MD (ft),INC,AZI\r\nD1,10,40\r\nMD (m),INC,AZI\r\n900,30,50\r\n",
         true,
         {"\rLine 3 names the columns again under the first station: \"MD (m),INC,AZI\"; neither it nor any line "
          "under it is read, as they may be in another unit."},
         {"Line 3 skipped: it names the columns again under the first station, \"MD (m),INC,AZI\": it and the lines "
          "under it may be in another unit.",
          "Line 4 skipped: it is under line 3, which names the columns again under the first station."},
         feetHeading,
         true},
        // Texts quoted show their controls and direction marks.
        {"Well \u202E7-A\x1B[2J\r\nMD (ft),INC,AZI\r\n" + stations,
         true,
         {"\rLine 1 passed over: \"Well \\u202E7-A\\x1B[2J\"."},
         {},
         feetHeading},
    };
    const auto checkText = [](const std::string& text) {
        EXPECT_EQ(text.find('\x1B'), std::string::npos) << text;
        EXPECT_EQ(text.find("\u202E"), std::string::npos) << text;
    };
    for (const bool metric : {true, false}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.file + (metric ? " (metric)" : " (feet)"));
            EmptyLog();
            auto dialog = Open();
            dialog->DepthUnitSelect->SetItemIndex(metric ? 0 : 1);
            std::string bytes = c.file;
            bytes.replace(bytes.find("D1"), 2, c.feet ? "984.251968503937" : "300");
            if (const std::size_t at = bytes.find("D2"); at != std::string::npos)
                bytes.replace(at, 2, c.feet ? "1968.503937007874" : "600");
            const std::size_t before = s.dialogs.AskedCount();
            Import(*dialog, bytes, c.asked.empty() ? std::nullopt : std::optional<std::int32_t>(qvp::answer::Yes));
            const auto asked = s.dialogs.Asked();
            ASSERT_EQ(asked.size(), before + (c.asked.empty() ? 2 : 3));
            if (!c.asked.empty()) {
                const std::string& question = asked[before + 1].Text;
                for (const std::string& words : c.asked) EXPECT_NE(question.find(words), std::string::npos) << question;
                EXPECT_NE(question.find(c.reading), std::string::npos) << question;
                EXPECT_EQ(question.find("names no unit"), std::string::npos) << question;
                checkText(question);
            }
            checkText(LastMessage());
            if (!c.refused.empty()) s.dialogs.Press(qvp::answer::Yes);
            s.dialogs.Press(qvp::answer::Ok);
            dialog->CreateStationsBtn->click();
            if (!c.refused.empty()) {
                std::string refusals = std::to_string(c.refused.size()) + " lines of the table cannot be taken:";
                for (const std::string& line : c.refused) refusals += "\r" + line;
                EXPECT_EQ(s.dialogs.Asked()[s.dialogs.AskedCount() - 2].Text,
                          refusals + "\r\rCreate the 1 station of the other lines?");
            }
            const std::string added = c.firstOnly ? "1 station added" : "2 stations added";
            EXPECT_EQ(LastMessage(),
                      "Finished adding stations to survey.\r\r" + added + " to the survey." +
                          (c.refused.empty() ? std::string()
                                             : "\r\r" + std::to_string(c.refused.size()) + " lines were not taken.") +
                          "\r" + c.reading);
            if (c.firstOnly) ExpectStations({{300, 10, 40}});
            else ExpectStations({{300, 10, 40}, {600, 20, 45}});
            EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
        }
    }
}

// A spreadsheet's "Unicode text" is UTF-16 with its byte order mark, either
// way round: read as the text it is. UTF-32, or a mark over bytes that are
// no such text, is refused plainly, without quoting the bytes.
TEST_F(SurveyLogOptionsDialog, AUtf16FileIsReadAsItsText)
{
    qvp::TDecimalSeparatorOverride dot('.');
    const std::u16string text =
        u"Relev\u00E9 A-7\r\nMD (ft),INC (\u00B0),AZI\r\n984.251968503937,10,40\r\n"
        u"1968.503937007874,20,45\r\n";
    const auto encoded = [&text](bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : text) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    for (const bool metric : {true, false})
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(std::string(bigEndian ? "big" : "little") + (metric ? " (metric)" : " (feet)"));
            EmptyLog();
            auto dialog = Open();
            dialog->DepthUnitSelect->SetItemIndex(metric ? 0 : 1);
            Import(*dialog, encoded(bigEndian), qvp::answer::Yes);
            const auto asked = s.dialogs.Asked();
            const std::string& question = asked[asked.size() - 2].Text;
            EXPECT_NE(question.find("\rDepth: column 1 \"MD (ft)\"\rInclination: column 2 \"INC (\u00B0)\""),
                      std::string::npos)
                << question;
            EXPECT_NE(question.find("\rLine 1 passed over: \"Relev\u00E9 A-7\"."), std::string::npos) << question;
            s.dialogs.Press(qvp::answer::Ok);
            dialog->CreateStationsBtn->click();
            EXPECT_EQ(LastMessage(),
                      "Finished adding stations to survey.\r\r2 stations added to the survey.\r"
                      "\rDepths are read in feet, as the heading says.");
            ExpectStations({{300, 10, 40}, {600, 20, 45}});
        }
    auto dialog = Open();
    const int rows = dialog->DataLoadGrid->rowCount();
    const std::pair<std::string, std::string> refused[] = {
        {std::string("\xFF\xFE\0\0M\0\0\0", 8),
         "The file is UTF-32 text, which cannot be imported: save it as UTF-8 or UTF-16 text."},
        {std::string("\xFF\xFEM\0D\0\x00\xDC", 8),
         "The file is marked as UTF-16 text but is not all such text; it was not imported."},
        {std::string("\xFE\xFF\0M\xD8\x00\0D", 8),
         "The file is marked as UTF-16 text but is not all such text; it was not imported."},
        {std::string("\xFE\xFF\0M\0", 5),
         "The file is marked as UTF-16 text but is not all such text; it was not imported."},
    };
    for (const auto& [bytes, message] : refused) {
        const std::string path = s.survey.folder / "import.csv";
        WriteFileBytes(path, bytes);
        s.dialogs.Choose(path);
        s.dialogs.Press(qvp::answer::Ok);
        dialog->ImportStationsBtn->click();
        EXPECT_EQ(LastMessage(), message);
    }
    EXPECT_EQ(dialog->DataLoadGrid->rowCount(), rows);
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// A depth heading whose unit is glued to its datum or kind ("MD_ftKB",
// "ftMD", "mRKB") reads the file in that unit, not in the program's, and the
// messages say so. The stations of every file are 300 m and 600 m deep.
TEST_F(SurveyLogOptionsDialog, ADepthUnitGluedToItsDatumReadsTheFile)
{
    qvp::TDecimalSeparatorOverride dot('.');
    // The heading's depth field, the Depth Unit (true: metric) and whether the
    // heading names the depth column.
    const std::tuple<const char*, bool, bool> cases[] = {
        {"MD_ftKB", true, true},          {"ftMD", true, false},      {"MDft", true, false},
        {"mRKB", false, false},           {"Depth mMD", false, true}, {"MD (ftKB)", true, true},
        {"Depth in metres", false, true},
    };
    for (const auto& [field, metric, named] : cases) {
        SCOPED_TRACE(field);
        EmptyLog();
        auto dialog = Open();
        dialog->DepthUnitSelect->SetItemIndex(metric ? 0 : 1);
        // The file is in the other unit than the program's.
        const std::string rows =
            metric ? "984.251968503937,10,40\r\n1968.503937007874,20,45\r\n" : "300,10,40\r\n600,20,45\r\n";
        Import(*dialog, std::string(field) + ",INC,AZI\r\n" + rows,
               named ? std::nullopt : std::optional<std::int32_t>(qvp::answer::Yes));
        const std::string reading =
            std::string("\rDepths are read in ") + (metric ? "feet" : "metres") + ", as the heading says.";
        EXPECT_NE(LastMessage().find(reading), std::string::npos) << LastMessage();
        s.dialogs.Press(qvp::answer::Ok);
        dialog->CreateStationsBtn->click();
        EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(), "");
        // A datum alone names no depth, which is said; "ftMD" says measured depths.
        const std::string unnamed = std::string(field) != "mRKB"
                                        ? ""
                                        : "\rThe heading \"" + std::string(field) +
                                              "\" names no depth this program reads; depths are read in " +
                                              (metric ? "feet." : "metres.");
        EXPECT_EQ(LastMessage(),
                  "Finished adding stations to survey.\r\r2 stations added to the survey.\r" + reading + unnamed);
        ExpectStations({{300, 10, 40}, {600, 20, 45}});
        EXPECT_EQ(dialog->DepthUnitSelect->ItemIndex(), metric ? 0 : 1);
        EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
    }
}

// A column headed as a dip holds angles from the horizontal, -90 straight
// down: read so whatever the Zero Convention that reads other files, named
// by the heading or picked by position or by hand, and said each time.
TEST_F(SurveyLogOptionsDialog, AColumnHeadedAsADipIsReadAsDipsAndSaid)
{
    const std::string dipsRead =
        "\rInclinations are read as dips from the horizontal, -90 straight down, as the heading says.";
    const std::string stations = "\r\n100,-90,0\r\n200,-75,40\r\n300,-60,45\r\n";
    // The Zero Convention's items: "0 Vertical (Inclination)", "0 Horizontal (Dip)".
    constexpr int Vertical = 0, Dip = 1;
    for (const char* depth : {"MD", "Hole Depth"}) {
        const bool asks = std::string(depth) != "MD";
        // A depth picked by position under words this program does not read is doubted, naming them.
        const std::string dips = (asks ? "\rDepths are read in metres, as the Depth Unit says: its heading \"" +
                                             std::string(depth) + "\" names no depth this program reads."
                                       : InDepthUnit(true)) +
                                 dipsRead;
        const std::string picks = std::string("\rDepth: column 1 \"") + depth +
                                  "\"\rInclination: column 2 \"DIP\"\rAzimuth: column 3 \"AZI\"";
        for (const int convention : {Vertical, Dip}) {
            SCOPED_TRACE(std::string(depth) + " " + std::to_string(convention));
            EmptyLog();
            auto dialog = Open();
            dialog->ZeroConventionSelect->SetItemIndex(convention);
            Import(*dialog, depth + (",DIP,AZI" + stations),
                   asks ? std::optional<std::int32_t>(qvp::answer::Yes) : std::nullopt);
            const auto asked = s.dialogs.Asked();
            ASSERT_GE(asked.size(), 2u);
            if (asks) {
                EXPECT_EQ(asked[asked.size() - 2].Text,
                          "The heading of the file names no depth column. The columns picked by position:" + picks +
                              dips +
                              "\r\rLoad the table with these picks? Other columns can still be picked before the "
                              "stations are created.");
            }
            EXPECT_EQ(LastMessage().substr(LastMessage().find("\r\rColumns picked")),
                      std::string("\r\rColumns picked") + (asks ? ":" : " by the heading:") + picks + dips);
            s.dialogs.Press(qvp::answer::Ok);
            dialog->CreateStationsBtn->click();
            EXPECT_EQ(LastMessage(),
                      "Finished adding stations to survey.\r\r3 stations added to the survey.\r" + dips);
            ExpectStations({{100, 0, 0}, {200, 15, 40}, {300, 30, 45}});
            // The operator's choice for other files stays.
            EXPECT_EQ(dialog->ZeroConventionSelect->ItemIndex(), convention);
            EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
        }
    }
    // Beside an inclination column, a dip column is not picked and the
    // inclinations read as inclinations; picked by hand, it reads as dips.
    for (const bool byHand : {false, true}) {
        SCOPED_TRACE(byHand);
        EmptyLog();
        auto dialog = Open();
        dialog->ZeroConventionSelect->SetItemIndex(Vertical);
        Import(*dialog, "MD,INC,AZI,DIP\r\n400,35,50,-55\r\n500,36,51,-54\r\n");
        EXPECT_EQ(LastMessage().find("dips"), std::string::npos) << LastMessage();
        if (byHand) Pick(*dialog, TSurveyLogOptions::PickInclination, 3);
        s.dialogs.Press(qvp::answer::Ok);
        dialog->CreateStationsBtn->click();
        EXPECT_EQ(LastMessage(), "Finished adding stations to survey.\r\r2 stations added to the survey.\r" +
                                     InDepthUnit(true) + (byHand ? dipsRead : ""));
        ExpectStations({{400, 35, 50}, {500, 36, 51}});
        EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
    }
    // A dip that is the earth field's is no borehole's: picked by position,
    // it reads as the Zero Convention says, and its magnetic word is named.
    EmptyLog();
    auto dialog = Open();
    dialog->ZeroConventionSelect->SetItemIndex(Vertical);
    Import(*dialog, "MD,Mag Dip,AZI\r\n600,65,52\r\n", qvp::answer::Yes);
    EXPECT_EQ(LastMessage().find("dips"), std::string::npos) << LastMessage();
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(LastMessage(), "Finished adding stations to survey.\r\r1 station added to the survey.\r" +
                                 InDepthUnit(true) +
                                 "\r\"Mag\" in the heading \"Mag Dip\" says the earth field's angle, which is no "
                                 "hole's; inclinations are read as written.");
    ExpectStations({{600, 65, 52}});
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// Dips above the horizontal (a file that counts its dips positive downward)
// would go in as a hole drilled upward: the operator is asked first, and
// nothing is created unless they say so. A dip of 0 is no question.
TEST_F(SurveyLogOptionsDialog, DipsAboveTheHorizontalAreAskedAboutFirst)
{
    const std::string question =
        "2 of the 3 stations would point upward: their dips are above the horizontal, "
        "and dips are read from the horizontal, -90 straight down.\r\rCreate the stations "
        "as the dips say?";
    // The Zero Convention's items: "0 Vertical (Inclination)", "0 Horizontal (Dip)".
    for (const int convention : {0, 1}) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::to_string(convention) + (yes ? " yes" : " no"));
            EmptyLog();
            auto dialog = Open();
            dialog->ZeroConventionSelect->SetItemIndex(convention);
            Import(*dialog, "MD,DIP,AZI\r\n100,0,0\r\n200,80,40\r\n300,70,45\r\n");
            s.dialogs.Press(yes ? qvp::answer::Yes : qvp::answer::No);
            s.dialogs.Press(qvp::answer::Ok);
            dialog->CreateStationsBtn->click();
            const auto asked = s.dialogs.Asked();
            ASSERT_GE(asked.size(), 2u);
            EXPECT_EQ(asked[asked.size() - 2].Text, question);
            if (yes) {
                EXPECT_EQ(LastMessage().substr(0, 68),
                          "Finished adding stations to survey.\r\r3 stations added to the survey.");
                ExpectStations({{100, 90, 0}, {200, 170, 40}, {300, 160, 45}});
            } else {
                EXPECT_EQ(LastMessage(), "No station was created.");
                EXPECT_EQ(Log().GetStationCount(), 0);
            }
            EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
        }
    }
    // Dips at and below the horizontal go in without the question.
    EmptyLog();
    auto dialog = Open();
    Import(*dialog, "MD,DIP,AZI\r\n100,0,0\r\n200,-80,40\r\n");
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(LastMessage().find("Finished adding stations"), 0u) << LastMessage();
    ExpectStations({{100, 90, 0}, {200, 10, 40}});
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// A dip column counts as its heading states (a sign and the way it counts,
// in brackets), else as the program's own dips count ("Positive Down?"),
// else from the horizontal, -90 straight down, where a file of the other
// sign points upward and is asked about. A heading that names an
// inclination, read as dips by the dialog's Zero Convention alone, is never
// taken for dips of the program's sign: its stations are asked about.
TEST_F(SurveyLogOptionsDialog, ADipCountsAsItsHeadingStatesElseAsTheProgramsDipsElseIsAskedAbout)
{
    const std::string heading = "\rInclinations are read as dips from the horizontal, ";
    const std::string down = heading + "90 straight down, as the heading says.";
    const std::string up = heading + "-90 straight down, as the heading says.";
    const std::string program =
        heading + "as the heading says, 90 straight down, as \"Positive Down?\" of the Display Settings says.";
    struct TCase {
        const char* name;
        bool oilGas, positiveDown;
        std::string file;
        // The message's line on the angles; nullopt where the stations
        // would point upward and the operator is asked.
        std::optional<std::string> reading;
    };
    const std::string plus = "\r\n100,80,10\r\n200,70,20\r\n", minus = "\r\n100,-80,10\r\n200,-70,20\r\n";
    const TCase cases[] = {
        {"+ down", true, false, "MD,Dip (+ down),AZI" + plus, down},
        {"glued +down", true, false, "MD,Dip (+down),AZI" + plus, down},
        {"-ve down", true, false, "MD,DIP (-ve down),AZI" + minus, up},
        {"positive up", true, false, "MD,Dip (Positive Up),AZI" + minus, up},
        {"neg up", true, false, "MD,Hole Dip [neg up],AZI" + plus, down},
        {"the heading over the program's sign", false, true, "MD,Dip (- down),AZI" + minus, up},
        {"no sign, positive down program", false, true, "MD,DIP,AZI" + plus, program},
        {"no sign, mining program", false, false, "MD,DIP,AZI" + minus, up},
        {"no heading, positive down program", false, true, plus.substr(2), ""},
        {"no sign, inclination program", true, false, "MD,DIP,AZI" + plus, std::nullopt},
        {"inclinations read as dips", false, true, "MD,Inc,AZI\r\n100,10,10\r\n200,20,20\r\n", std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyLog();
        Display().SetZeroConvention(c.oilGas, c.positiveDown);
        auto dialog = Open();
        Import(*dialog, c.file);
        if (c.reading) {
            EXPECT_TRUE(LastMessage().ends_with(*c.reading)) << LastMessage();
            s.dialogs.Press(qvp::answer::Ok);
            dialog->CreateStationsBtn->click();
            // None of these files gives its depths a unit: the message says which was used.
            EXPECT_EQ(LastMessage(), "Finished adding stations to survey.\r\r2 stations added to the survey.\r" +
                                         InDepthUnit(true) + *c.reading);
            ExpectStations({{100, 10, 10}, {200, 20, 20}});
        } else {
            EXPECT_EQ(CreateButNotUpward(*dialog, false), std::vector<std::string>{UpwardQuestion(2)});
            EXPECT_EQ(Log().GetStationCount(), 0);
        }
        EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
    }
    // A sign with a unit beside it in the brackets states neither plainly:
    // the stations are refused, naming what the brackets hold.
    EmptyLog();
    Display().SetZeroConvention(true, false);
    auto dialog = Open();
    Import(*dialog, "MD,Dip (+ down deg),AZI" + plus);
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(),
              "The inclination column \"Dip (+ down deg)\" is in \"+ down deg\", which cannot be read: only degrees.");
    EXPECT_EQ(Log().GetStationCount(), 0);
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// A file saved as UTF-8 by a spreadsheet starts with a byte order mark: the
// heading, and its unit, are read as if it were not there.
TEST_F(SurveyLogOptionsDialog, AByteOrderMarkHidesNeitherTheHeadingNorItsUnit)
{
    auto dialog = Open();
    Import(*dialog, "\xEF\xBB\xBFMD (ft),AZIM,INCLIN\r\n1000,118.4,2.25\r\n");
    for (const auto& asked : s.dialogs.Asked()) EXPECT_EQ(asked.Text.find("names no"), std::string::npos) << asked.Text;
    EXPECT_NE(LastMessage().find("\rDepths are read in feet, as the heading says."), std::string::npos)
        << LastMessage();
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    // Without a heading, the first line is a station like the others.
    Import(*dialog,
           "\xEF\xBB\xBF"
           "500,3,4\r\n600,5,6\r\n");
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    ExpectStations({{1000 * FeetInMetres, 2.25, 118.4}, {500, 3, 4}, {600, 5, 6}});
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// A heading of fewer fields than its rows, or of one field of megabytes:
// the picks stay within the table and the question quotes a few dozen
// characters of a field.
TEST_F(SurveyLogOptionsDialog, AHostileHeadingIsAskedAboutInAShortQuestion)
{
    auto dialog = Open();
    for (const char* heading : {"Inc,Azi", "AZI,INC"}) {
        SCOPED_TRACE(heading);
        Import(*dialog, std::string(heading) + "\r\n1000,2.5,118\r\n", qvp::answer::Yes);
        const auto asked = s.dialogs.Asked();
        ASSERT_GE(asked.size(), 2u);
        EXPECT_NE(asked[asked.size() - 2].Text.find("The heading of the file names no depth column. The columns "
                                                    "picked by position:\rDepth: column 3\r"),
                  std::string::npos)
            << asked[asked.size() - 2].Text;
        EXPECT_NE(LastMessage().find(InDepthUnit(true)), std::string::npos) << LastMessage();
        EXPECT_EQ(dialog->DepthColPanel->text(), "3");
        EXPECT_EQ(dialog->DataLoadGrid->item(0, 2)->text(), "Depth");
    }
    const std::string huge(8'000'000, 'X');
    Import(*dialog, huge + ",INC,AZI\r\n1000,2.5,118\r\n", qvp::answer::No);
    const auto asked = s.dialogs.Asked();
    ASSERT_GE(asked.size(), 2u);
    const std::string& question = asked[asked.size() - 2].Text;
    EXPECT_LT(question.size(), 400u);
    EXPECT_NE(question.find("\rDepth: column 1 \"" + huge.substr(0, TImportColumns::QuotedLength) + "...\"\r"),
              std::string::npos)
        << question.substr(0, 400);
    EXPECT_EQ(LastMessage(), "Nothing was imported.");
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// A field longer than a cell holds (an 8 MB heading) shows its start in its
// cell, whole characters only, and cannot be edited there: the operator is
// told. The stations are read from the file's fields whole (this heading's
// unit stands past the part shown), and a cell the operator edited, in the
// same line, as typed.
TEST_F(SurveyLogOptionsDialog, AFieldLongerThanACellShowsItsStartAndIsReadWholeFromTheFile)
{
    auto dialog = Open();
    dialog->PageControl->setCurrentWidget(dialog->ImportPage);
    QTableWidget* grid = dialog->DataLoadGrid;
    const std::string heading = "MD" + std::string(8 * 1024 * 1024, ' ') + "(ft)";
    std::string note;
    for (int n = 0; n < 300; ++n) note += "\u00E9";
    Import(*dialog, heading + ",INC,AZI,Note\r\n1000,2.5,118," + note + "\r\n");
    EXPECT_NE(LastMessage().find("\rDepths are read in feet, as the heading says."), std::string::npos)
        << LastMessage().substr(0, 600);
    EXPECT_NE(LastMessage().find("\r\r2 fields are longer than a cell shows (the first: Line 1, column 1 holds " +
                                 std::to_string(heading.size()) +
                                 " characters): the table shows their start, and they cannot be edited there. The "
                                 "stations are created from the file's text."),
              std::string::npos)
        << LastMessage().substr(0, 600);
    // Each cell holds no more than its bound: the heading's first bytes, the
    // note's first whole characters (two bytes each).
    ASSERT_EQ(TSurveyLogOptions::MaxCellBytes % 2, 0u);
    QString noteShown;
    for (std::size_t n = 0; n < TSurveyLogOptions::MaxCellBytes / 2; ++n) noteShown += QChar(0xE9);
    EXPECT_EQ(grid->item(1, 0)->text(), "MD" + QString(int(TSurveyLogOptions::MaxCellBytes) - 2, ' ') + "...");
    EXPECT_EQ(grid->item(2, 3)->text(), noteShown + "...");
    for (int row = 1; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column)
            if (const QTableWidgetItem* item = grid->item(row, column)) {
                EXPECT_LE(std::size_t(item->text().toUtf8().size()), TSurveyLogOptions::MaxCellBytes + 3);
            }
    SaveScreenshot(*dialog, "survey_log_options_long_field");

    dialog->ActiveColumnSelect->SetItemIndex(TSurveyLogOptions::PickEditing);
    const auto edit = [&](int row, int column) -> QLineEdit* {
        const QModelIndex index = grid->model()->index(row, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        return qobject_cast<QLineEdit*>(grid->indexWidget(index));
    };
    const auto type = [&](int row, int column, const char* text) {
        QLineEdit* editor = edit(row, column);
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    // The cut heading is not edited, and the red line says why.
    EXPECT_EQ(edit(1, 0), nullptr);
    EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(),
              "Line 1, column 1 is too long to be edited in the table (" + std::to_string(heading.size()) +
                  " characters); the stations are created from the file's text.");
    SaveScreenshot(*dialog, "survey_log_options_long_field_refused");
    // A text typed longer than a cell holds is kept, shown as a field of the file is.
    type(1, 3, std::string(300, 'n').c_str());
    EXPECT_EQ(grid->item(1, 3)->text(), QString(int(TSurveyLogOptions::MaxCellBytes), 'n') + "...");
    EXPECT_EQ(edit(1, 3), nullptr);
    EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(),
              "Line 1, column 4 is too long to be edited in the table (300 characters); the stations are created "
              "from the text typed.");
    // A cell beside it edited: read as typed, the heading still whole from the file.
    type(1, 1, "Inc (m)");
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(),
              "The inclination column \"Inc (m)\" is in \"m\", which cannot be read: only degrees.");
    EXPECT_EQ(Log().GetStationCount(), 0);
    type(1, 1, "Inc");
    EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(), "");
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    // The "(ft)" lies past what the cell shows: read from the file, and said.
    EXPECT_EQ(LastMessage(), "Finished adding stations to survey.\r\r1 station added to the survey.\r\rDepths are "
                             "read in feet, as the heading says.");
    ExpectStations({{1000 * FeetInMetres, 2.5, 118}});
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// The dialog destroyed (the program closing) while a cell's editor holds a
// typed text: the editor commits it as it goes, after the dialog's own
// members, and nothing may take it then (the sanitizer presets see a write
// into freed memory).
TEST_F(SurveyLogOptionsDialog, DestroyedWhileACellIsBeingEditedItTakesNothingMore)
{
    auto dialog = Open();
    dialog->PageControl->setCurrentWidget(dialog->ImportPage);
    QApplication::setActiveWindow(dialog.get());
    QTableWidget* grid = dialog->DataLoadGrid;
    Import(*dialog, "MD,INC,AZI\r\n1000,2.5,118\r\n");
    dialog->ActiveColumnSelect->SetItemIndex(TSurveyLogOptions::PickEditing);
    const QModelIndex index = grid->model()->index(2, 1);
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->setText("77");
    QApplication::processEvents();
    dialog.reset();
    EXPECT_EQ(Log().GetStationCount(), 0);
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// A refusal of any length reads whole on the red line: wrapped inside the
// dialog, drawn smaller when two lines of the designed size do not hold it;
// its red ink lies inside the line, clear of its ends.
TEST_F(SurveyLogOptionsDialog, ARefusalOfAnyLengthReadsWholeInsideTheDialog)
{
    auto dialog = Open();
    dialog->PageControl->setCurrentWidget(dialog->ImportPage);
    QLabel& line = *dialog->ErrorLabelPanel;
    const QRect lineRect(line.mapTo(dialog.get(), QPoint(0, 0)), line.size());
    EXPECT_TRUE(dialog->rect().contains(lineRect));
    // Files, and the column then picked for the depth (-1: none).
    const std::pair<const char*, int> cases[] = {
        {"10,20,30\r\n", 1},
        {"MD (furlongs),Inc,Azi\r\n1,2,3\r\n", -1},
        {"MD,Inc (grads from the vertical in the tool listing),Azi\r\n1,2,3\r\n", -1},
    };
    for (const auto& [file, depth] : cases) {
        SCOPED_TRACE(file);
        Import(*dialog, file);
        if (depth >= 0) Pick(*dialog, TSurveyLogOptions::PickDepth, depth);
        dialog->CreateStationsBtn->click();
        const QString refusal = line.text();
        ASSERT_FALSE(refusal.isEmpty());
        const QImage shot = SaveScreenshot(*dialog, "survey_log_options_refusal_" + std::to_string(refusal.size()));
        const QRect room = line.contentsRect();
        const int flags = int(line.alignment()) | (line.wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect laid = QFontMetrics(line.font()).boundingRect(room, flags, refusal);
        EXPECT_TRUE(room.contains(laid)) << refusal.toStdString() << ": " << laid.width() << " x " << laid.height();
        QRect ink;
        for (int y = lineRect.top(); y <= lineRect.bottom(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() - std::max(c.green(), c.blue()) > 60) ink |= QRect(x, y, 1, 1);
            }
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.left(), lineRect.left() + 1);
        EXPECT_LT(ink.right(), lineRect.right() - 1);
        EXPECT_GE(line.font().pointSize(), 8) << "still readable";
    }
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

TEST_F(SurveyLogOptionsDialog, LinesThatCannotBeTakenAreNamedBeforeAnythingIsAdded)
{
    Logs().EditSurveyLog("Well 7", [](TSurveyLog& log) { log.AddStation(TSurveyLogStation(500, 0.1, 0.2)); });
    const TSurveyLog before = Log();
    auto dialog = Open();
    Import(*dialog, "MD,Inc,Azi\r"
                    "1e308,1,10\r"
                    "30,-5,10\r"
                    "40,1e308,10\r"
                    "50,NaN,10\r"
                    "60,,10\r"
                    "70;1;10\r"
                    "80,2,20\r"
                    "500,3,30\r"
                    "90,3,30\r");
    const std::string question = "7 lines of the table cannot be taken:"
                                 "\rLine 2 skipped: depth \"1e308\" is outside -100000 to 100000 m."
                                 "\rLine 3 skipped: inclination \"-5\" is outside 0 to 180 degrees."
                                 "\rLine 4 skipped: inclination \"1e308\" is outside 0 to 180 degrees."
                                 "\rLine 5 skipped: inclination \"NaN\" is not a number."
                                 "\rLine 6 skipped: the inclination is empty."
                                 "\r... and 2 more.\r\rCreate the 2 stations of the other lines?";
    // Asked first, and "No" leaves the log as it was.
    s.dialogs.Press(qvp::answer::No);
    dialog->CreateStationsBtn->click();
    ASSERT_EQ(s.dialogs.AskedCount(), 3u);
    EXPECT_EQ(LastMessage(), question);
    EXPECT_EQ(s.dialogs.Asked().back().Flags & qvp::mb::ButtonMask, qvp::mb::YesNo);
    EXPECT_EQ(Log().GetStationCount(), 1);
    EXPECT_FALSE(Log().ChangedSinceStamp(before.GetLastChangeStamp()));
    EXPECT_EQ(dialog->StationCount(), 0);

    s.dialogs.Press(qvp::answer::Yes);
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(s.dialogs.Asked().at(3).Text, question);
    EXPECT_EQ(LastMessage(),
              "Finished adding stations to survey.\r\r2 stations added to the survey.\r\r7 lines were not taken.\r" +
                  InDepthUnit(true));
    const auto stations = Log().CopyStations();
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_NEAR(stations[0].GetDepth(), 80, 1e-9);
    EXPECT_NEAR(stations[0].GetInclination(), 2 * Deg, 1e-12);
    EXPECT_NEAR(stations[1].GetDepth(), 90, 1e-9);
    EXPECT_NEAR(stations[2].GetInclination(), 0.1, 1e-12);

    // Nothing to take: said, and nothing is asked or added.
    Import(*dialog, "10,200,10\r20,30,400\r");
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(LastMessage(), "No station was created: no line of the table can be taken.\r\r"
                             "2 lines of the table cannot be taken:"
                             "\rLine 1 skipped: inclination \"200\" is outside 0 to 180 degrees."
                             "\rLine 2 skipped: azimuth \"400\" is outside 0 to 360 degrees.");
    EXPECT_EQ(Log().GetStationCount(), 3);
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// A depth in another unit than the heading's, in a unit that cannot be read
// or with a ',' that may group thousands is named with its line before
// anything is added, and so is a line at the tie-in's depth.
TEST_F(SurveyLogOptionsDialog, ADepthThatCannotBeReadAsWrittenIsNamedWithItsLine)
{
    qvp::TDecimalSeparatorOverride dot('.');
    auto dialog = Open();
    Import(*dialog,
           "MD (ft),Inc,Azi\r\n"
           "0,0,0\r\n"
           "1000,2,118\r\n"
           "300 m,3,120\r\n"
           "300 mm,3,120\r\n"
           "\"1,500\",4,121\r\n");
    const std::string question =
        "4 lines of the table cannot be taken:"
        "\rLine 2 skipped: the tie-in at depth 0.000 m is already in the log, with the same azimuth and inclination."
        "\rLine 4 skipped: depth \"300 m\" is in metres, but the heading gives the depths in feet."
        "\rLine 5 skipped: depth \"300 mm\" is in \"mm\", which cannot be read: only m and ft."
        "\rLine 6 skipped: depth \"1,500\" may mean 1500 or 1.500; write it without the ',' or with a '.'."
        "\r\rCreate the 1 station of the other lines?";
    s.dialogs.Press(qvp::answer::No);
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(LastMessage(), question);
    EXPECT_TRUE(Log().CopyStations().empty());

    s.dialogs.Press(qvp::answer::Yes);
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(LastMessage(),
              "Finished adding stations to survey.\r\r1 station added to the survey.\r\r4 lines were not taken."
              "\r\rDepths are read in feet, as the heading says.");
    ExpectStations({{1000 * FeetInMetres, 2, 118}});
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// A line wider than the heading has a ',' inside a value: named with its
// line before anything is added; a spreadsheet's empty trailing field is
// no such line.
TEST_F(SurveyLogOptionsDialog, ALineWiderThanTheHeadingIsNamedAndATrailingEmptyFieldIsNot)
{
    qvp::TDecimalSeparatorOverride dot('.');
    auto dialog = Open();
    Import(*dialog, "MD,INC,AZI\r\n1500,5,4,122\r\n1600,4,122,\r\n");
    EXPECT_EQ(CreateDespiteRefusals(*dialog),
              "1 line of the table cannot be taken:\rLine 2 skipped: it has 4 fields but the heading names 3; is "
              "there a ',' inside a number?\r\rCreate the 1 station of the other lines?");
    ExpectStations({{1600, 4, 122}});
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// The heading and the units row are read as the table shows them when the
// stations are created: a cell the operator edited counts, not the file.
TEST_F(SurveyLogOptionsDialog, AnEditedHeadingUnitOrUnitsRowIsReadAsEdited)
{
    qvp::TDecimalSeparatorOverride dot('.');
    ASSERT_TRUE(Display().IsMetric());
    auto dialog = Open();
    QTableWidget* grid = dialog->DataLoadGrid;
    // Types into the cell of the file's line (from 1) through the table's editor.
    const auto edit = [&](int line, int column, const char* text) {
        dialog->ActiveColumnSelect->SetItemIndex(TSurveyLogOptions::PickEditing);
        const QModelIndex index = grid->model()->index(line, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(grid->item(line, column)->text().toStdString(), text);
    };
    const auto create = [&] {
        s.dialogs.Press(qvp::answer::Ok);
        dialog->CreateStationsBtn->click();
        EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(), "");
    };
    Import(*dialog, "MD (ft),Inc,Azi\r\n1000,3,4\r\n");
    edit(1, 0, "MD (m)");
    create();
    ExpectStations({{1000, 3, 4}});

    Import(*dialog, "MD,Inc,Azi\r\nft,deg,deg\r\n2000,5,6\r\n");
    edit(2, 0, "m");
    create();
    ExpectStations({{1000, 3, 4}, {2000, 5, 6}});

    // A station typed over the units row is a station, in the Depth Unit.
    Import(*dialog, "MD,Inc,Azi\r\nft,deg,deg\r\n3000,7,8\r\n");
    edit(2, 0, "2500");
    edit(2, 1, "6");
    edit(2, 2, "7");
    create();
    EXPECT_EQ(LastMessage(),
              "Finished adding stations to survey.\r\r2 stations added to the survey.\r" + InDepthUnit(true));
    ExpectStations({{1000, 3, 4}, {2000, 5, 6}, {2500, 6, 7}, {3000, 7, 8}});

    // A unit refused goes from the red line once it is mended in the table.
    Import(*dialog, "MD (km),Inc,Azi\r\n4,9,10\r\n");
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(),
              "The depth column \"MD (km)\" is in \"km\", which cannot be read: only m and ft.");
    edit(1, 0, "MD (ft)");
    EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(), "");
    create();
    ExpectStations({{4 * FeetInMetres, 9, 10}, {1000, 3, 4}, {2000, 5, 6}, {2500, 6, 7}, {3000, 7, 8}});

    // So are plunges once their sign is written, and a depth heading once its scale is gone.
    Import(*dialog, "MD,Plunge,Azi\r\n5000,80,11\r\n");
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(),
              "The inclination column \"Plunge\" holds plunges, which cannot be read without their sign: write it in "
              "the heading, as \"Plunge (+ down)\".");
    edit(1, 1, "Plunge (+ down)");
    EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(), "");
    create();
    Import(*dialog, "Depth (ft) x10,Inc,Azi\r\n600,12,13\r\n");
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(),
              "The depth column \"Depth (ft) x10\" is in \"ft x10\", which cannot be read: only m and ft.");
    edit(1, 0, "Depth (ft)");
    create();
    ExpectStations({{4 * FeetInMetres, 9, 10},
                    {600 * FeetInMetres, 12, 13},
                    {1000, 3, 4},
                    {2000, 5, 6},
                    {2500, 6, 7},
                    {3000, 7, 8},
                    {5000, 10, 11}});
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// The heading and the units row may lie past blank lines: a refused unit
// mended there goes from the red line as it does on the first two lines.
TEST_F(SurveyLogOptionsDialog, AUnitMendedPastABlankLineGoesFromTheRedLine)
{
    qvp::TDecimalSeparatorOverride dot('.');
    auto dialog = Open();
    QTableWidget* grid = dialog->DataLoadGrid;
    // The file, the table's row and column to mend, the refusal and the mended text.
    const std::tuple<const char*, int, int, const char*, const char*> cases[] = {
        {"MD,Inc,Azi\r\n\r\nkm,deg,deg\r\n4,9,10\r\n", 3, 0,
         "Line 3 gives the depth column the unit \"km\", which cannot be read: only m and ft.", "ft"},
        {"\r\n\r\nMD (km),Inc,Azi\r\n4,9,10\r\n", 3, 0,
         "The depth column \"MD (km)\" is in \"km\", which cannot be read: only m and ft.", "MD (ft)"},
    };
    for (const auto& [file, row, column, refusal, mended] : cases) {
        SCOPED_TRACE(file);
        EmptyLog();
        Import(*dialog, file);
        dialog->CreateStationsBtn->click();
        EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(), refusal);
        dialog->ActiveColumnSelect->SetItemIndex(TSurveyLogOptions::PickEditing);
        const QModelIndex index = grid->model()->index(row, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
        ASSERT_NE(editor, nullptr);
        editor->setText(mended);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(), "");
        // The blank lines are no station, nor one skipped; the station is read in feet.
        s.dialogs.Press(qvp::answer::Ok);
        dialog->CreateStationsBtn->click();
        EXPECT_EQ(LastMessage().find("not taken"), std::string::npos) << LastMessage();
        ExpectStations({{4 * FeetInMetres, 9, 10}});
    }
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

// The red line speaks of the table it was said for: a file loaded after it,
// even the same file again, starts without it.
TEST_F(SurveyLogOptionsDialog, AFileLoadedAfterARefusalStartsWithoutItsRedLine)
{
    qvp::TDecimalSeparatorOverride dot('.');
    auto dialog = Open();
    const int stations = Log().GetStationCount();
    const std::string refused = "MD (km),Inc,Azi\r\n4,9,10\r\n";
    for (const std::string& next : {refused, std::string("MD (ft),Inc,Azi\r\n4,9,10\r\n")}) {
        SCOPED_TRACE(next);
        Import(*dialog, refused);
        dialog->CreateStationsBtn->click();
        EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(),
                  "The depth column \"MD (km)\" is in \"km\", which cannot be read: only m and ft.");
        Import(*dialog, next);
        EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(), "");
    }
    EXPECT_EQ(Log().GetStationCount(), stations);
    EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
}

TEST_F(SurveyLogOptionsDialog, AFileWithNoLineLeavesTheTableAndTwoEqualPicksCreateNothing)
{
    auto dialog = Open();
    Import(*dialog, "");
    EXPECT_EQ(LastMessage(), "The file holds no lines to import.");
    EXPECT_EQ(dialog->DataLoadGrid->rowCount(), 15);
    EXPECT_EQ(dialog->DataLoadGrid->columnCount(), 3);
    EXPECT_TRUE(dialog->ImportedLines().empty());

    Import(*dialog, "10,20,30\r40,50,60\r");
    EXPECT_EQ(dialog->DataLoadGrid->rowCount(), 3);
    // Depth onto column 2 while that is picked for the inclination.
    Pick(*dialog, TSurveyLogOptions::PickDepth, 1);
    EXPECT_EQ(dialog->DepthColPanel->text(), "2");
    EXPECT_EQ(dialog->InclinationColPanel->text(), "2");
    dialog->CreateStationsBtn->click();
    EXPECT_EQ(dialog->ErrorLabelPanel->text(), "Pick different columns for each data type");
    EXPECT_EQ(Log().GetStationCount(), 0);
    // "Editing" picks nothing.
    Pick(*dialog, TSurveyLogOptions::PickEditing, 2);
    EXPECT_EQ(dialog->DepthColPanel->text(), "2");
    EXPECT_NE(dialog->DataLoadGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(SurveyLogOptionsDialog, ExportWritesTheHeaderAndStationsEachEndedByACarriageReturn)
{
    Logs().EditSurveyLog("Well 7", [](TSurveyLog& log) {
        log.AddStation(TSurveyLogStation(1234.5, 12.3456 * Deg, 100.1 * Deg));
        log.AddStation(TSurveyLogStation(30, 0.5 * Deg, 359.9996 * Deg));
    });
    const std::string metric = "Depth (m), Azimuth, Inclination\r30.000, 360, 0.5\r1234.500, 100.1, 12.346\r";
    const std::string imperial = "Depth (ft), Azimuth, Inclination\r98.425, 360, 0.5\r4050.197, 100.1, 12.346\r";
    auto dialog = Open();
    const std::string path = s.survey.folder / "out.csv";
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        qvp::TDecimalSeparatorOverride regional(separator);
        Display().SetMetric(true);
        s.dialogs.Choose(path);
        dialog->ExportStationsBtn->click();
        EXPECT_EQ(ReadFileBytes(path), metric);
        Display().SetMetric(false);
        s.dialogs.Choose(path);
        dialog->ExportStationsBtn->click();
        EXPECT_EQ(ReadFileBytes(path), imperial);
    }
    EXPECT_EQ(s.dialogs.Asked().back().File.DefaultExtension, "csv");
    // A folder that is not there: said, and nothing else written.
    const std::string nowhere = s.survey.folder / "missing/out.csv";
    s.dialogs.Choose(nowhere);
    s.dialogs.Press(qvp::answer::Ok);
    dialog->ExportStationsBtn->click();
    EXPECT_EQ(LastMessage(), "Unable to write to " + nowhere + ": No such file or directory.");
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_EQ(ReadFileBytes(path), imperial);
}

struct TRoundTrip {
    const char* name;
    bool oilGas, positiveDown, metric;
};

class SurveyLogOptionsRoundTrip : public SurveyLogOptionsDialog, public testing::WithParamInterface<TRoundTrip> {};

TEST_P(SurveyLogOptionsRoundTrip, AnExportImportedBackGivesTheSameStations)
{
    const TRoundTrip& c = GetParam();
    Display().SetZeroConvention(c.oilGas, c.positiveDown);
    Display().SetMetric(c.metric);
    const std::vector<std::array<double, 3>> stations = {
        {12.3456, 3.25, 359.5}, {250.0004, 47.125, 0.25}, {1033.3333, 91.5, 181.0625}};
    Logs().EditSurveyLog("Well 7", [&](TSurveyLog& log) {
        for (const auto& [depth, inc, azi] : stations) log.AddStation(TSurveyLogStation(depth, inc * Deg, azi * Deg));
    });
    const std::string path = s.survey.folder / "trip.csv";
    {
        auto dialog = Open();
        s.dialogs.Choose(path);
        dialog->ExportStationsBtn->click();
    }
    ASSERT_TRUE(Logs().AddSurveyLog("Back"));
    auto dialog = Open("Back");
    // The display's convention preselects dip for mining and reverse; the
    // file's own header sets it back.
    EXPECT_EQ(dialog->ZeroConventionSelect->ItemIndex(), c.oilGas ? 0 : 1);
    Import(*dialog, ReadFileBytes(path));
    EXPECT_EQ(dialog->ZeroConventionSelect->ItemIndex(), 0);
    EXPECT_EQ(dialog->DepthUnitSelect->ItemIndex(), c.metric ? 0 : 1);
    s.dialogs.Press(qvp::answer::Ok);
    dialog->CreateStationsBtn->click();
    const auto back = Log("Back").CopyStations();
    ASSERT_EQ(back.size(), stations.size());
    for (std::size_t n = 0; n < stations.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(back[n].GetDepth(), stations[n][0], 0.001);
        EXPECT_NEAR(back[n].GetInclination() / Deg, stations[n][1], 0.001);
        EXPECT_NEAR(back[n].GetAzimuth() / Deg, stations[n][2], 0.001);
    }
}

INSTANTIATE_TEST_SUITE_P(SurveyLogOptions, SurveyLogOptionsRoundTrip,
                         testing::Values(TRoundTrip{"OilGasMetric", true, false, true},
                                         TRoundTrip{"OilGasImperial", true, false, false},
                                         TRoundTrip{"MiningMetric", false, false, true},
                                         TRoundTrip{"MiningImperial", false, false, false},
                                         TRoundTrip{"ReverseMetric", false, true, true},
                                         TRoundTrip{"ReverseImperial", false, true, false}),
                         [](const testing::TestParamInfo<TRoundTrip>& info) { return info.param.name; });

// The survey-log grid's CSV heads its angle column as the grid shows it,
// and the import reads it by that heading: back in this program or in one
// of another convention, the file gives the same stations, and the message
// says how its angles were read. Inclinations that the dip convention of
// the receiving dialog would read as dips point upward and are asked about;
// read as the heading says, they are the same stations too.
TEST_F(SurveyLogOptionsDialog, TheGridsCsvReadsBackAsTheSameStationsUnderEveryConvention)
{
    struct TConvention {
        const char* name;
        bool oilGas, positiveDown;
        const char* heading;  // of the grid's angle column
        const char* reading;  // the message's line on the angles
    };
    const TConvention conventions[] = {
        {"oil and gas", true, false, "Inclination", ""},
        {"mining", false, false, "Dip (- down)",
         "\rInclinations are read as dips from the horizontal, -90 straight down, as the heading says."},
        {"reverse", false, true, "Dip (+ down)",
         "\rInclinations are read as dips from the horizontal, 90 straight down, as the heading says."},
    };
    // Angles the grid's two decimals hold exactly; a hole of 0.3 degrees too.
    const std::vector<std::array<double, 3>> stations = {{100, 0.3, 12.5}, {200, 20.25, 40}, {300, 89.5, 45.75}};
    Logs().EditSurveyLog("Well 7", [&](TSurveyLog& log) {
        for (const auto& [depth, inc, azi] : stations) log.AddStation(TSurveyLogStation(depth, inc * Deg, azi * Deg));
    });
    std::vector<std::string> files;
    for (const TConvention& from : conventions) {
        Display().SetZeroConvention(from.oilGas, from.positiveDown);
        TDataGrid grid;
        TSurveyLogGridPresenter presenter(&grid, Logs(), Display());
        files.push_back(grid.CsvText(','));
        const std::string heading = files.back().substr(0, files.back().find('\r'));
        EXPECT_NE(heading.find(std::string(",") + from.heading + ","), std::string::npos) << heading;
    }
    const auto refusals = [](const std::string& angles) {
        return "1 line of the table cannot be taken:\rLine 2 skipped: the tie-in at depth 0.000 m is already in the "
               "log, with " +
               angles + "\r\rCreate the 3 stations of the other lines?";
    };
    int back = 0;
    for (std::size_t exported = 0; exported < files.size(); ++exported) {
        const TConvention& from = conventions[exported];
        for (const TConvention& to : conventions) {
            SCOPED_TRACE(std::string(from.name) + " file read under " + to.name);
            Display().SetZeroConvention(to.oilGas, to.positiveDown);
            const std::string name = "Back " + std::to_string(++back);
            ASSERT_TRUE(Logs().AddSurveyLog(name));
            auto dialog = Open(name);
            Import(*dialog, files[exported]);
            if (from.oilGas && !to.oilGas) {
                // The dialog's Zero Convention reads the inclinations as dips:
                // nothing is created without a Yes.
                // Its vertical tie-in row reads as a dip of 0.
                EXPECT_EQ(
                    CreateButNotUpward(*dialog, true),
                    (std::vector<std::string>{refusals("azimuth 0 and dip -90 degrees; an import does not replace it."),
                                              UpwardQuestion(3)}));
                EXPECT_EQ(Log(name).GetStationCount(), 0);
                dialog->ZeroConventionSelect->SetItemIndex(0);
            }
            // The grid's first row is the tie-in, which the new log has at that depth.
            EXPECT_EQ(CreateDespiteRefusals(*dialog),
                      refusals(from.oilGas ? "the same azimuth and inclination." : "the same azimuth and dip."));
            EXPECT_EQ(LastMessage(), std::string("Finished adding stations to survey.\r\r3 stations added to the "
                                                 "survey.\r\r1 line was not taken.\r\rDepths are read in metres, as "
                                                 "the heading says.") +
                                         from.reading);
            const auto read = Log(name).CopyStations();
            ASSERT_EQ(read.size(), stations.size());
            for (std::size_t n = 0; n < stations.size(); ++n) {
                SCOPED_TRACE(n);
                EXPECT_NEAR(read[n].GetDepth(), stations[n][0], 1e-9);
                EXPECT_NEAR(read[n].GetInclination() / Deg, stations[n][1], 1e-9);
                EXPECT_NEAR(read[n].GetAzimuth() / Deg, stations[n][2], 1e-9);
            }
            EXPECT_EQ(s.dialogs.UnusedAnswers(), 0u);
        }
    }
}

TEST_F(SurveyLogOptionsDialog, DoneReadsLengthsInTheUnitTheyWereTypedInAndThenSwitchesTheProgram)
{
    struct TCase {
        bool metricShown;
        int unitPicked;
        double expectedMetres;
        bool metricAfter;
    };
    for (const TCase c : {TCase{true, 1, 100, false}, TCase{false, 1, 30.48, false}, TCase{false, 0, 30.48, true}}) {
        SCOPED_TRACE(c.expectedMetres);
        Display().SetMetric(c.metricShown);
        auto dialog = Open();
        EXPECT_EQ(dialog->UnitPanels.front()->text(), c.metricShown ? "m" : "ft");
        dialog->DepthUnitSelect->SetItemIndex(c.unitPicked);
        dialog->StartingMeasuredDepthEdit->setText("100");
        dialog->StartingVerticalDepthEdit->setText("100");
        dialog->StartingNSEdit->setText("-100");
        dialog->SingleDistanceThresholdEdit->setText("100");
        dialog->DoneBtn->click();
        EXPECT_EQ(dialog->ResultCode(), TSurveyLogOptions::ResultDone);
        EXPECT_EQ(Display().IsMetric(), c.metricAfter);
        const TSurveyLog log = Log();
        const TSurveyLogTieIn tieIn = log.CopyTieInStation();
        EXPECT_NEAR(tieIn.GetDepth(), c.expectedMetres, 1e-9);
        EXPECT_NEAR(tieIn.GetTrueVerticalDepth(), c.expectedMetres, 1e-9);
        EXPECT_NEAR(tieIn.GetNorthSouth(), -c.expectedMetres, 1e-9);
        EXPECT_NEAR(log.GetMinDistanceThreshold(), c.expectedMetres, 1e-9);
    }
}

TEST_F(SurveyLogOptionsDialog, DoneAppliesEveryFieldAndKeepsTheHiddenHoleRadius)
{
    Logs().EditSurveyLog("Well 7", [](TSurveyLog& log) {
        log.SetSettings(TSurveyLogStation(0, 0, 0), 0, 0, 0, 10, 0.15, 0x1E64B4);
    });
    Display().SetZeroConvention(false, false);
    auto dialog = Open();
    EXPECT_TRUE(dialog->HoleRadiusEdit->isHidden());
    EXPECT_EQ(dialog->HoleRadiusEdit->text(), "0.15");
    dialog->SurveyNameEdit->setText("Well 8");
    dialog->StartingAzimuthEdit->setText("30");
    // A dip of -20 degrees under the display's mining convention.
    dialog->StartingInclinationEdit->setText("-20");
    dialog->VerticalSectionPlaneEdit->setText("45");
    dialog->CalculationMethodSelect->SetItemIndex(2);
    dialog->SurveyLogTypeSelect->setCurrentIndex(1);
    dialog->SetSurveyColour(0x0000FF);
    dialog->DoneBtn->click();
    ASSERT_EQ(dialog->ResultCode(), TSurveyLogOptions::ResultDone);
    EXPECT_EQ(dialog->SurveyName(), "Well 8");
    const TSurveyLog log = Log();
    const TSurveyLogSettings settings = log.CopySettings();
    EXPECT_NEAR(log.GetHoleRadius(), 0.15, 1e-12);
    EXPECT_NEAR(log.CopyTieInStation().GetAzimuth(), 30 * Deg, 1e-12);
    EXPECT_NEAR(log.CopyTieInStation().GetInclination(), 70 * Deg, 1e-12);
    EXPECT_NEAR(settings.GetVerticalSectionPlane(), 45 * Deg, 1e-12);
    EXPECT_EQ(settings.GetCalculationMethod(), 2);
    EXPECT_EQ(log.GetLogType(), 1);
    EXPECT_EQ(log.GetSurveyColour(), 0x0000FFu);
    // The dialog renames nothing itself: the manager does after "Done".
    EXPECT_TRUE(Logs().HasSurveyLog("Well 7"));
}

TEST_F(SurveyLogOptionsDialog, OpeningAndPressingDoneKeepsEveryExactValueAndAnEditedFieldIsRead)
{
    TSurveyLogStation tieIn(12.3456, 3.4567 * Deg, 12.3456 * Deg);
    tieIn.SetCoordinates(1.23456, -7.65432, 11.1111);
    Logs().EditSurveyLog("Well 7", [&](TSurveyLog& log) {
        log.SetSettings(tieIn, 33.3333 * Deg, 0, 1, 10.1234, 0.1079, 0x1E64B4);
    });
    const TSurveyLog before = Log();
    for (const bool metric : {true, false}) {
        SCOPED_TRACE(metric);
        Display().SetMetric(metric);
        auto dialog = Open();
        dialog->DoneBtn->click();
        ASSERT_EQ(dialog->ResultCode(), TSurveyLogOptions::ResultDone);
        const TSurveyLog after = Log();
        const TSurveyLogTieIn was = before.CopyTieInStation(), is = after.CopyTieInStation();
        EXPECT_EQ(after.GetHoleRadius(), 0.1079);
        EXPECT_EQ(after.GetMinDistanceThreshold(), 10.1234);
        EXPECT_EQ(is.GetDepth(), was.GetDepth());
        EXPECT_EQ(is.GetTrueVerticalDepth(), was.GetTrueVerticalDepth());
        EXPECT_EQ(is.GetNorthSouth(), was.GetNorthSouth());
        EXPECT_EQ(is.GetEastWest(), was.GetEastWest());
        EXPECT_EQ(is.GetAzimuth(), was.GetAzimuth());
        EXPECT_EQ(is.GetInclination(), was.GetInclination());
        EXPECT_EQ(after.CopySettings().GetVerticalSectionPlane(), before.CopySettings().GetVerticalSectionPlane());
    }
    // A field typed over is read as typed, in the unit it was shown in.
    Display().SetMetric(false);
    auto dialog = Open();
    dialog->HoleRadiusEdit->setText("0.5");
    dialog->StartingEWEdit->setText("-7.65");
    dialog->DoneBtn->click();
    ASSERT_EQ(dialog->ResultCode(), TSurveyLogOptions::ResultDone);
    EXPECT_NEAR(Log().GetHoleRadius(), 0.5 * FeetInMetres, 1e-12);
    EXPECT_NEAR(Log().CopyTieInStation().GetEastWest(), -7.65 * FeetInMetres, 1e-12);
    EXPECT_EQ(Log().CopyTieInStation().GetDepth(), before.CopyTieInStation().GetDepth());
}

TEST_F(SurveyLogOptionsDialog, RestoringTheMinimisedDialogKeepsWhatWasTyped)
{
    auto dialog = Open();
    int spontaneousShows = 0;
    TEventCounter counter(QEvent::Show, true, spontaneousShows);
    dialog->installEventFilter(&counter);
    dialog->StartingMeasuredDepthEdit->setText("55");
    // What the window system sends when the minimised window comes back.
    QWindowStateChangeEvent restored(Qt::WindowMinimized);
    QCoreApplication::sendEvent(dialog.get(), &restored);
    ASSERT_EQ(spontaneousShows, 1);
    EXPECT_EQ(dialog->StartingMeasuredDepthEdit->text(), "55");
    // Shown again by the program, the dialog is filled from the log anew.
    dialog->hide();
    dialog->show();
    EXPECT_EQ(dialog->StartingMeasuredDepthEdit->text(), "0.00");
}

TEST_F(SurveyLogOptionsDialog, EscapeLeavesItOpenButAShutdownsRejectionClosesItApplyingNothing)
{
    const TSurveyLog before = Log();
    auto dialog = Open();
    QApplication::setActiveWindow(dialog.get());
    dialog->StartingMeasuredDepthEdit->setText("55");
    dialog->SurveyNameEdit->setText("Renamed");
    QTest::keyClick(dialog->StartingMeasuredDepthEdit, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->ResultCode(), 0);
    // What the program's shutdown does to every modal dialog.
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(dialog->ResultCode(), 0);
    EXPECT_EQ(dialog->SurveyName(), "Well 7");
    EXPECT_TRUE(Log().CopyTieInStation() == before.CopyTieInStation());
}

TEST_F(SurveyLogOptionsDialog, AFileTooLargeOrALineTooWideIsRefusedAndTheTableStays)
{
    auto dialog = Open();
    Import(*dialog, "10,20,30\r40,50,60\r");
    ASSERT_EQ(dialog->DataLoadGrid->rowCount(), 3);
    const auto fields = [](int count) {
        std::string line = "1";
        for (int n = 1; n < count; ++n) line += ",1";
        return line;
    };
    // The widest line taken.
    Import(*dialog, fields(256) + "\r");
    EXPECT_EQ(dialog->DataLoadGrid->columnCount(), 256);
    Import(*dialog, "10,20,30\r40,50,60\r");

    Import(*dialog, "1,2\r" + fields(300) + "\r3,4\r");
    EXPECT_EQ(LastMessage(), "Line 2 has more than 256 fields; the file was not imported.");
    // A file just over the limit, made sparse: no data is written.
    const std::string path = s.survey.folder / "large.csv";
    WriteFileBytes(path, "1,2,3\r");
    std::filesystem::resize_file(path, TSurveyLogOptions::MaxImportBytes + 1);
    s.dialogs.Choose(path);
    s.dialogs.Press(qvp::answer::Ok);
    dialog->ImportStationsBtn->click();
    EXPECT_EQ(LastMessage(), path + " is larger than 16 MB and was not imported.");
    for (const auto& [row, column, text] : {std::tuple{1, 0, "10"}, std::tuple{2, 2, "60"}}) {
        ASSERT_NE(dialog->DataLoadGrid->item(row, column), nullptr);
        EXPECT_EQ(dialog->DataLoadGrid->item(row, column)->text(), text);
    }
    EXPECT_EQ(dialog->DataLoadGrid->rowCount(), 3);
    EXPECT_EQ(dialog->DataLoadGrid->columnCount(), 3);
    EXPECT_EQ(dialog->ImportedLines(), (std::vector<std::string>{"10,20,30", "40,50,60"}));
}

// A pipe named ".csv" would hold the window until someone wrote to it, a
// link to a device read without end: neither is opened.
TEST_F(SurveyLogOptionsDialog, WhatIsNoFileIsRefusedUnreadAndTheTableStays)
{
    auto dialog = Open();
    Import(*dialog, "10,20,30\r40,50,60\r");
    ASSERT_EQ(dialog->DataLoadGrid->rowCount(), 3);
    const std::filesystem::path folder = s.survey.folder.Path();
    const TFedFifo pipe(folder / "pipe.csv", "1,2\r3,4\r5,6\r7,8\r");
    std::filesystem::create_symlink("/dev/zero", folder / "zero.csv");
    std::filesystem::create_directory(folder / "folder.csv");
    const std::pair<std::string, const char*> cases[] = {
        {"pipe.csv", "it is not a file"}, {"zero.csv", "it is not a file"}, {"folder.csv", "it is a folder"}};
    for (const auto& [name, why] : cases) {
        const std::string path = (folder / name).string();
        s.dialogs.Choose(path);
        s.dialogs.Press(qvp::answer::Ok);
        dialog->ImportStationsBtn->click();
        EXPECT_EQ(LastMessage(), "Unable to read " + path + ": " + why + ".");
        EXPECT_EQ(dialog->DataLoadGrid->rowCount(), 3) << name;
        EXPECT_EQ(dialog->ImportedLines(), (std::vector<std::string>{"10,20,30", "40,50,60"})) << name;
    }
}

struct TFailCase {
    const char* field;
    const char* text;
    const char* message;
};

TEST_F(SurveyLogOptionsDialog, AFailedDoneShowsItsMessageEmptiesTheFieldAndChangesNothingNorDoesCancel)
{
    const TFailCase cases[] = {
        {"StartingMeasuredDepthEdit", "abc", "Invalid Starting Measured Depth"},
        {"StartingVerticalDepthEdit", "", "Invalid Starting Vertical Depth"},
        {"StartingAzimuthEdit", "1..2", "Invalid Starting Azimuth"},
        {"StartingInclinationEdit", "x", "Invalid Starting Inclination"},
        {"StartingNSEdit", "1e", "Invalid Starting N/S"},
        {"StartingEWEdit", "-", "Invalid Starting E/W"},
        {"VerticalSectionPlaneEdit", "north", "Invalid Starting Vertical Section Angle."},
        {"SingleDistanceThresholdEdit", "far", "Invalid Distance Threshold."},
        {"HoleRadiusEdit", "-1", "Invalid Hole Radius."},
        {"SurveyNameEdit", "", "Enter a survey name!"},
    };
    ASSERT_TRUE(Logs().AddSurveyLog("Taken"));
    const TSurveyLog before = Log();
    for (const TFailCase& c : cases) {
        SCOPED_TRACE(c.field);
        auto dialog = Open();
        QApplication::setActiveWindow(dialog.get());
        dialog->DepthUnitSelect->SetItemIndex(1);
        dialog->StartingMeasuredDepthEdit->setText("100");
        if (std::string(c.field) != "SurveyNameEdit") dialog->SurveyNameEdit->setText("New name");
        auto* edit = dialog->findChild<QLineEdit*>(c.field);
        ASSERT_NE(edit, nullptr);
        edit->setText(c.text);
        dialog->DoneBtn->click();
        EXPECT_EQ(dialog->ErrorLabelPanel->text().toStdString(), c.message);
        EXPECT_EQ(dialog->ResultCode(), 0);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(edit->text().isEmpty());
        if (std::string(c.field) != "SurveyNameEdit") {
            // Reachable to be typed again, the hidden hole size included.
            EXPECT_TRUE(edit->isVisible());
            EXPECT_EQ(dialog->focusWidget(), edit);
        }
        EXPECT_TRUE(Display().IsMetric());
        EXPECT_EQ(dialog->SurveyName(), "Well 7");
        EXPECT_TRUE(Log().CopyTieInStation() == before.CopyTieInStation());
        EXPECT_EQ(Log().GetHoleRadius(), before.GetHoleRadius());
        dialog->CancelBtn->click();
        EXPECT_EQ(dialog->ResultCode(), TSurveyLogOptions::ResultCancel);
        EXPECT_TRUE(dialog->ErrorLabelPanel->text().isEmpty());
        EXPECT_EQ(dialog->SurveyName(), "Well 7");
        EXPECT_TRUE(Display().IsMetric());
    }
    auto dialog = Open();
    dialog->SurveyNameEdit->setText("Taken");
    dialog->DoneBtn->click();
    EXPECT_EQ(dialog->ErrorLabelPanel->text(), "A survey log named Taken already exists.");
    EXPECT_EQ(dialog->ResultCode(), 0);
    EXPECT_EQ(dialog->SurveyName(), "Well 7");
}

TEST_F(SurveyLogOptionsDialog, BothPagesAreReadableAndColouredAsDesigned)
{
    Logs().EditSurveyLog("Well 7", [](TSurveyLog& log) { log.SetSettings(TSurveyLogStation(0, 0, 0), 0, 0, 1, 10, 0, 0x1E64B4); });
    auto dialog = Open();
    dialog->HoleRadiusEdit->setText("-1");
    dialog->DoneBtn->click();
    EXPECT_EQ(dialog->ErrorLabelPanel->text(), "Invalid Hole Radius.");
    EXPECT_TRUE(dialog->SingleDistanceThresholdPanel->isVisible());
    EXPECT_EQ(dialog->DistanceExplanationLabel->text(),
              "Minimum distance between this survey's stations and another survey's to consider a collision.");
    QImage options = SaveScreenshot(*dialog, "survey_log_options_page");
    ExpectReadable(*dialog);
    EXPECT_EQ(dialog->width(), TSurveyLogOptions::ClientWidth);
    EXPECT_EQ(dialog->height(), TSurveyLogOptions::ClientHeight);
    // The colour panel in the log's colour (0xBBGGRR), a few pixels in from its frame.
    const QPoint panel = dialog->SurveyColorPanel->mapTo(dialog.get(), QPoint(5, 5));
    EXPECT_EQ(options.pixelColor(panel), ToQColor(0x1E64B4));
    EXPECT_GT(CountNear(options, dialog->ErrorLabelPanel->mapTo(dialog.get(), dialog->ErrorLabelPanel->rect().center()).x(),
                        dialog->ErrorLabelPanel->mapTo(dialog.get(), dialog->ErrorLabelPanel->rect().center()).y(), 60,
                        QColor(Qt::red)),
              0);
    dialog->SurveyLogTypeSelect->setCurrentIndex(0);
    EXPECT_FALSE(dialog->SingleDistanceThresholdPanel->isVisible());
    // The caption turns black on a colour with a channel above 0x80, white otherwise.
    for (const auto& [colour, caption] : {std::pair{0x800000u, Qt::white}, std::pair{0x810000u, Qt::black},
                                          std::pair{0x000081u, Qt::black}, std::pair{0x808080u, Qt::white}}) {
        dialog->SetSurveyColour(colour);
        EXPECT_EQ(dialog->SurveyColorPanel->palette().color(QPalette::WindowText), QColor(caption)) << colour;
    }

    Import(*dialog, Fixture);
    dialog->PageControl->setCurrentWidget(dialog->ImportPage);
    QImage import = SaveScreenshot(*dialog, "survey_log_options_import_page");
    ExpectReadable(*dialog);
    QTableWidget* grid = dialog->DataLoadGrid;
    const auto headerCentre = [&](int column) {
        return grid->viewport()->mapTo(dialog.get(), grid->visualRect(grid->model()->index(0, column)).topLeft() +
                                                         QPoint(3, 3));
    };
    // The fixture's heading names MD, Inc and Azi in columns 2 to 4.
    EXPECT_EQ(import.pixelColor(headerCentre(1)), ToQColor(0x800000));
    EXPECT_EQ(import.pixelColor(headerCentre(2)), ToQColor(0x800080));
    EXPECT_EQ(import.pixelColor(headerCentre(3)), ToQColor(0x808000));
    EXPECT_EQ(import.pixelColor(dialog->DepthColPanel->mapTo(dialog.get(), QPoint(4, 4))), ToQColor(0x800000));
    EXPECT_EQ(import.pixelColor(dialog->InclinationColPanel->mapTo(dialog.get(), QPoint(4, 4))), ToQColor(0x800080));
    EXPECT_EQ(import.pixelColor(dialog->AzimuthColPanel->mapTo(dialog.get(), QPoint(4, 4))), ToQColor(0x808000));
}

TEST_F(SurveyLogOptionsDialog, AColourChosenForThePanelIsTheOneDoneApplies)
{
    auto dialog = Open();
    int answered = 0;
    AnswerModal<QColorDialog>(
        [&](QColorDialog& colours) {
            // The choice starts at the panel's colour.
            EXPECT_EQ(colours.currentColor(), ToQColor(0x1E64B4));
            colours.setCurrentColor(QColor(0x10, 0x20, 0xF0));
            colours.accept();
        },
        &answered);
    QTest::mouseClick(dialog->SurveyColorPanel, Qt::LeftButton);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(dialog->SurveyColour(), 0xF02010u);
    AnswerModal<QColorDialog>([](QColorDialog& colours) {
        colours.setCurrentColor(Qt::black);
        colours.reject();
    });
    QTest::mouseClick(dialog->SurveyColorPanel, Qt::LeftButton);
    EXPECT_EQ(dialog->SurveyColour(), 0xF02010u);
    dialog->DoneBtn->click();
    EXPECT_EQ(Log().GetSurveyColour(), 0xF02010u);
}

// Answers every question Yes and every message Ok, and records both: a
// listing's import as an operator who accepts what is asked would run it.
class TYesToEverything : public qvp::IUserDialogs {
public:
    explicit TYesToEverything(std::string path) : path_(std::move(path)) {}
    std::int32_t MessageBox(const std::string& text, const std::string&, std::int32_t flags) override
    {
        const bool question = (flags & 0xF) == qvp::mb::YesNo || (flags & 0xF) == qvp::mb::YesNoCancel;
        (question ? questions : messages).push_back(text);
        return question ? qvp::answer::Yes : qvp::answer::Ok;
    }
    std::string OpenFile(const qvp::TFileDialogRequest&) override { return path_; }
    std::string SaveFile(const qvp::TFileDialogRequest&) override { return {}; }
    std::vector<std::string> questions, messages;

private:
    std::string path_;
};

constexpr double Ft(double feet) { return feet * FeetInMetres; }
// A US survey foot is 1200/3937 m, not the international foot: no unit the
// import converts, so such listings are refused rather than read 2 ppm short.
constexpr double UsFt(double feet) { return feet * 1200.0 / 3937.0; }

// A spreadsheet's "Unicode text": UTF-16, little-endian, after its byte order mark.
std::string Utf16Le(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    return bytes;
}

// How a listing must go in: stored as it means with no question, stored
// after a question that names what the program could not read as written,
// or refused naming it.
enum class EListing { Unasked, Asked, Refused };

struct TListing {
    // Where such a listing comes from, and what it means.
    const char* what;
    std::string text;
    // The stations it means: depth (m), inclination from the vertical and azimuth (degrees).
    std::vector<std::array<double, 3>> meant;
    // How it goes in, in a metric and in a feet program.
    EListing metric, feet;
    // What the question or the refusal must name.
    std::string names;
    // The stations stored after Yes, where they differ from those meant as the question said:
    // in a metric and in a feet program.
    std::optional<std::vector<std::array<double, 3>>> afterYes = {}, afterYesInFeet = {};
};

const std::vector<TListing>& Listings()
{
    static const std::vector<TListing> listings = {
        {"a drilling package's report: a title, long names, a units row in US survey feet",
         "Survey Report - Well NB-12 (Borealis Field)\r\nMeasured Depth,Inclination,Azimuth,TVD,N/S,E/W\r\n"
         "usft,deg,deg,usft,usft,usft\r\n1000.00,2.50,145.20,999.92,-1.52,1.07\r\n"
         "2000.00,5.75,150.10,1998.10,-40.10,22.30\r\n",
         {{UsFt(1000), 2.5, 145.2}, {UsFt(2000), 5.75, 150.1}},
         EListing::Refused,
         EListing::Refused,
         "usft"},
        {"an MWD listing with glued units and a rate column",
         "MD(ft),Inc(deg),Azm(deg),TVD(ft),DLS(deg/100ft),Temp(degF)\r\n5000.0,12.30,271.40,4980.20,1.20,180\r\n"
         "5095.0,13.10,272.00,5072.80,0.90,182\r\n",
         {{Ft(5000), 12.3, 271.4}, {Ft(5095), 13.1, 272}},
         EListing::Asked,
         EListing::Asked,
         "Azm"},
        {"a European spreadsheet's CSV: semicolons and decimal commas",
         "MD [m];Inc [\u00B0];Azi [\u00B0]\r\n1250,5;3,25;118,75\r\n1280,0;3,50;119,00\r\n",
         {{1250.5, 3.25, 118.75}, {1280, 3.5, 119}},
         EListing::Refused,
         EListing::Refused,
         "\"MD [m];Inc"},
        {"angles in radians",
         "MD (m),INC (rad),AZI (rad)\r\n300,0.174533,0.698132\r\n600,0.349066,0.785398\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "rad"},
        {"angles in gon",
         "Depth [m],Inclination [gon],Azimuth [gon]\r\n300,11.1111,44.4444\r\n600,22.2222,50\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "gon"},
        {"depths in kilometres",
         "Depth (km),Inc (deg),Azi (deg)\r\n0.300,10,40\r\n0.600,20,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "km"},
        {"depths in yards",
         "MD (yd),INC,AZI\r\n328.084,10,40\r\n656.168,20,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "yd"},
        {"US survey feet below the kelly bushing, true-north azimuths",
         "MD (usft RKB),INC (deg),AZI (deg TN)\r\n984.25,10,40\r\n1968.5,20,45\r\n",
         {{UsFt(984.25), 10, 40}, {UsFt(1968.5), 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "usft"},
        {"vertical depths beside the measured ones, first",
         "TVD (m),MD (m),Inc,Azi\r\n299.0,300,10,40\r\n590.0,600,20,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Unasked,
         EListing::Unasked,
         ""},
        {"vertical depths alone",
         "TVD (ft),Incl,Azim\r\n984.25,10,40\r\n1968.5,20,45\r\n",
         {{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}},
         EListing::Asked,
         EListing::Asked,
         "vertical"},
        {"grid azimuths",
         "MD (m),Inc (deg),Azi Grid (deg)\r\n300,10,40\r\n600,20,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Asked,
         EListing::Asked,
         "\"Azi Grid (deg)\""},
        {"magnetic azimuths, the north written after the name",
         "MD (ft),Inc,Azimuth Magnetic\r\n984.25,10,40\r\n1968.5,20,45\r\n",
         {{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}},
         EListing::Asked,
         EListing::Asked,
         "\"Magnetic\" in the heading \"Azimuth Magnetic\" says magnetic north"},
        {"a drillhole's dips, negative down in words",
         "Depth (m),Dip (negative down),Azimuth\r\n300,-80,40\r\n600,-70,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Unasked,
         EListing::Unasked,
         ""},
        {"a French listing in feet (\"pi\", pieds)",
         "Profondeur (pi),Inclinaison (\u00B0),Azimut (\u00B0)\r\n984.25,10,40\r\n1968.5,20,45\r\n",
         {{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "pi"},
        {"a fixed-layout heading converted: units in brackets on a row of their own, a TVD column",
         "MD,INC,AZI,TVD\r\n(ft),(deg),(deg),(ft)\r\n984.25,10,40,984.0\r\n1968.5,20,45,1960.0\r\n",
         {{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}},
         EListing::Unasked,
         EListing::Unasked,
         ""},
        {"a second page repeating its title and heading",
         "Page 1 of 2\r\nMD (ft),Inc,Azi\r\n984.25,10,40\r\n1968.5,20,45\r\n\r\nPage 2 of 2\r\nMD (ft),Inc,Azi\r\n"
         "2952.75,30,50\r\n",
         {{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}, {Ft(2952.75), 30, 50}},
         EListing::Asked,
         EListing::Asked,
         "Page 2 of 2",
         std::vector<std::array<double, 3>>{{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}},
         std::vector<std::array<double, 3>>{{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}}},
        {"comments that say the depths are in metres",
         "# Survey listing, depths in metres below rotary table\r\n# Azimuths referenced to true north\r\n"
         "MD,INC,AZI\r\n300,10,40\r\n600,20,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Asked,
         EListing::Asked,
         "depths in metres",
         {},
         std::vector<std::array<double, 3>>{{Ft(300), 10, 40}, {Ft(600), 20, 45}}},
        {"units glued to the names",
         "MDft,INCdeg,AZIdeg\r\n984.25,10,40\r\n1968.5,20,45\r\n",
         {{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}},
         EListing::Asked,
         EListing::Asked,
         "\"MDft\""},
        {"depths in tenths of a metre",
         "Depth (0.1 m),Inc,Azi\r\n3000,10,40\r\n6000,20,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "0.1 m"},
        {"a Spanish listing in feet (\"pies\")",
         "Prof. (pies),Incl.,Azim.\r\n984.25,10,40\r\n1968.5,20,45\r\n",
         {{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "pies"},
        {"metres abbreviated \"mts\"",
         "MD (mts),INC,AZI\r\n300,10,40\r\n600,20,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Unasked,
         EListing::Unasked,
         ""},
        {"a station number column and a units row that starts with '#'",
         "Stn,MD,Incl,Azi,TVD\r\n#,m,\u00B0,\u00B0,m\r\n1,300,10,40,299\r\n2,600,20,45,590\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Unasked,
         EListing::Unasked,
         ""},
        {"a key of units above names the program reads by position",
         "Depth Unit = ft\r\nDepth,Hole Angle,Hole Direction\r\n984.25,10,40\r\n1968.5,20,45\r\n",
         {{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}},
         EListing::Asked,
         EListing::Asked,
         "Hole Direction"},
        {"magnetic azimuths as \"MN\"",
         "MD (m),Inc,Azi (MN)\r\n300,10,40\r\n600,20,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Asked,
         EListing::Asked,
         "\"MN\" in the heading \"Azi (MN)\" says magnetic north"},
        {"a heading in metres over a units row in feet",
         "MD [m],INC,AZI\r\nft,deg,deg\r\n984.25,10,40\r\n1968.5,20,45\r\n",
         {{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "line 2 gives \"ft\""},
        {"a drillhole's dips, positive up",
         "Hole ID,Depth (m),Dip (+ve up),Azimuth\r\nDH01,300,-80,40\r\nDH01,600,-70,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Unasked,
         EListing::Unasked,
         ""},
        {"inclinations counted from the horizontal",
         "MD (m),Inclination (from horizontal),Azimuth\r\n300,80,40\r\n600,70,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "from horizontal"},
        {"a German listing: \"Grad\" is degrees there, gon elsewhere",
         "Teufe (m),Neigung (Grad),Azimut (Grad)\r\n300,10,40\r\n600,20,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "Grad"},
        {"a spreadsheet's \"Unicode text\": UTF-16 with tabs between the fields",
         Utf16Le(u"MD (m)\tInc (\u00B0)\tAzi (\u00B0)\r\n300\t10\t40\r\n600\t20\t45\r\n"),
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "\\x09"},
        // Refused as a heading in km is: read in the Depth Unit they would be 0.3 m.
        {"a key above a plain heading giving the depths in kilometres",
         "Depth units: km\r\nMD,INC,AZI\r\n0.300,10,40\r\n0.600,20,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "Line 1 gives the depths the unit \"km\", which cannot be read"},
        {"depths below sea level beside the measured ones",
         "Depth (m SS),MD (m),Inc,Azi\r\n270,300,10,40\r\n560,600,20,45\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         EListing::Unasked,
         EListing::Unasked,
         ""},
        {"depths below sea level alone",
         "Depth (ft) SS,Inc,Azi\r\n984.25,10,40\r\n1968.5,20,45\r\n",
         {{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}},
         EListing::Asked,
         EListing::Asked,
         "names vertical depths"},
        {"magnetic azimuths, the north written before the name",
         "MD (ft),Inc,Magnetic Azimuth\r\n984.25,10,40\r\n1968.5,20,45\r\n",
         {{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}},
         EListing::Asked,
         EListing::Asked,
         "\"Magnetic\" in the heading \"Magnetic Azimuth\" says magnetic north"},
        {"a geologist's structural log: the dips of the beds, not of the hole",
         "Depth (m),Bedding Dip,Dip Direction\r\n300,-35,120\r\n600,-40,125\r\n",
         {},
         EListing::Asked,
         EListing::Asked,
         "\"Bedding\" in the heading \"Bedding Dip\" is not understood",
         std::vector<std::array<double, 3>>{{300, 55, 120}, {600, 50, 125}},
         std::vector<std::array<double, 3>>{{300, 55, 120}, {600, 50, 125}}},
        {"feet written as the foot sign",
         "MD ('),Inc (\u00B0),Azi (\u00B0)\r\n984.25,10,40\r\n1968.5,20,45\r\n",
         {{Ft(984.25), 10, 40}, {Ft(1968.5), 20, 45}},
         EListing::Refused,
         EListing::Refused,
         "'"},
    };
    return listings;
}

class SurveyLogOptionsListing : public SurveyLogOptionsDialog,
                                public testing::WithParamInterface<std::tuple<std::size_t, bool>> {};

// Listings as other software writes them, each through the real import in a
// metric and a feet program, answering Yes to what is asked: none is stored
// otherwise than it means without a question naming the difference.
TEST_P(SurveyLogOptionsListing, IsStoredAsItMeansOrAskedOrRefusedNamingTheDifference)
{
    qvp::TDecimalSeparatorOverride dot('.');
    const auto [index, metric] = GetParam();
    const TListing& listing = Listings()[index];
    SCOPED_TRACE(listing.what);
    EmptyLog();
    const std::string path = s.survey.folder / "listing.csv";
    WriteFileBytes(path, listing.text);
    TYesToEverything operatorSays(path);
    qvp::TUiServicesScope scope(&s.dispatcher, &operatorSays);
    auto dialog = Open();
    dialog->DepthUnitSelect->SetItemIndex(metric ? 0 : 1);
    dialog->ImportStationsBtn->click();
    dialog->CreateStationsBtn->click();
    const std::string refusal = dialog->ErrorLabelPanel->text().toStdString();
    std::string questions, messages;
    for (const std::string& q : operatorSays.questions) questions += q + "\n";
    for (const std::string& m : operatorSays.messages) messages += m + "\n";
    SCOPED_TRACE("questions: " + questions + "messages: " + messages + "refusal: " + refusal);
    switch (metric ? listing.metric : listing.feet) {
        case EListing::Unasked:
            EXPECT_TRUE(operatorSays.questions.empty());
            ExpectStations(listing.meant);
            break;
        case EListing::Asked: {
            EXPECT_NE(questions.find(listing.names), std::string::npos);
            const auto& stored = metric ? listing.afterYes : listing.afterYesInFeet;
            ExpectStations(stored ? *stored : listing.meant);
            break;
        }
        case EListing::Refused:
            EXPECT_NE((refusal + messages).find(listing.names), std::string::npos);
            EXPECT_EQ(Log().GetStationCount(), 0);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(SurveyLogOptions, SurveyLogOptionsListing,
                         testing::Combine(testing::Range<std::size_t>(0, Listings().size()), testing::Bool()));

}  // namespace
