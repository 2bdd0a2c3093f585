// Listings whose head says more than a known name and unit: a qualifier in
// a bracket of its own, words after the unit, a qualifier that makes a
// column another quantity, a unit glued on, lines between or above the
// heading, a second heading part way down. Each goes through "Import Survey
// Data" and "Create Survey Stations" in a metric and in a feet program, with
// every question answered Yes, then No. A listing is either stored as it
// means with no question and a message that says the depth unit truly, or
// the operator is asked, or refused, in words that name what is in doubt:
// then Yes stores it as it means or stores nothing, and No stores nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest/QTest>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/Stations/DepthKey.h"
#include "gui/Forms/SurveyLogOptions.h"
#include "gui/QtPlatform/QtUserDialogs.h"
#include "gui/QtPlatform/RadioGroup.h"
#include "platform/MessageBoxCodes.h"
#include "platform/Regional.h"
#include "tests/gui/Forms/SurveyLogsWindowSupport.h"
#include "tests/gui/Forms/WindowChecks.h"

using namespace slwtest;

namespace {

// One operator through one import: the file they choose and the answer they
// give every question; every box shown is kept.
class TImportHeadOperator : public qvp::IUserDialogs {
public:
    struct TBox {
        std::string Text;
        std::int32_t Flags = 0;
        bool Question() const { return (Flags & qvp::mb::ButtonMask) != qvp::mb::Ok; }
    };

    std::int32_t MessageBox(const std::string& text, const std::string& /*caption*/, std::int32_t flags) override
    {
        boxes.push_back({text, flags});
        switch (flags & qvp::mb::ButtonMask) {
            case qvp::mb::Ok: return qvp::answer::Ok;
            case qvp::mb::OkCancel: return yes ? qvp::answer::Ok : qvp::answer::Cancel;
            case qvp::mb::RetryCancel: return qvp::answer::Cancel;
            case qvp::mb::AbortRetryIgnore: return qvp::answer::Abort;
            default: return yes ? qvp::answer::Yes : qvp::answer::No;
        }
    }
    std::string OpenFile(const qvp::TFileDialogRequest& /*request*/) override { return file; }
    std::string SaveFile(const qvp::TFileDialogRequest& /*request*/) override
    {
        ADD_FAILURE() << "no file is saved by an import";
        return {};
    }

    std::string file;
    bool yes = true;
    std::vector<TBox> boxes;
};

// Where the listing says the unit of its depths.
enum class EHeadSays { Heading, Line, Nothing };
// What may become of the listing: stored unasked and right only (the
// meaning is plain); asked or refused only; or any of the three.
enum class EHeadOutcome { Plain, Doubt, Either };

struct THeadRow {
    const char* name;
    std::string listing;
    // The stations as the listing means them: depth in metres (in the
    // program's unit where `says` is Nothing), inclination and azimuth in
    // degrees, in depth order.
    std::vector<std::array<double, 3>> meant;
    // The unit the message must say the depths are read in: "metres",
    // "feet", "" where the listing's is neither or mixed. Where `says` is
    // Nothing, the program's.
    const char* unit;
    EHeadSays says;
    EHeadOutcome outcome;
    // The words, any one of which a question or refusal must name
    // (case aside, as a word of its own, not a part of a longer one).
    std::vector<std::string> doubts = {};
    // A listing with a second heading: Yes may store the stations of one
    // part only, each as meant.
    bool partOk = false;
};

constexpr double HeadFoot = 0.3048;
constexpr double HeadSurveyFoot = 1200.0 / 3937.0;
constexpr double HeadYard = 0.9144;

// The usual stations: 300 and 600 of the listing's unit, inclinations 10
// and 20 degrees, azimuths 40 and 45.
std::vector<std::array<double, 3>> HeadStations(double metresPerUnit)
{
    return {{300 * metresPerUnit, 10, 40}, {600 * metresPerUnit, 20, 45}};
}

// Whether `word` stands in `text` as a word of its own, case aside: the
// characters either side are no letters or digits.
bool HeadNames(const std::string& text, const std::string& word)
{
    const auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    const std::string t = lower(text), w = lower(word);
    const auto wordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t at = t.find(w); at != std::string::npos; at = t.find(w, at + 1)) {
        const bool before = at == 0 || !wordChar(t[at - 1]) || !wordChar(w.front());
        const bool after = at + w.size() == t.size() || !wordChar(t[at + w.size()]) || !wordChar(w.back());
        if (before && after) return true;
    }
    return false;
}

// The sentence of a message on the depths' unit, "" where it has none.
std::string HeadDepthSentence(const std::string& message)
{
    const std::size_t at = message.find("Depths are read in ");
    if (at == std::string::npos) return {};
    return message.substr(at, message.find('\r', at) - at);
}

// A heading cell the import names as a pick ("Depth: column 1 \"MD\"")
// that a later box calls a station's value ("Line 1 skipped: depth \"MD\"
// is not a number"): Load and Create read the head apart. The offending
// text, "" where there is none.
std::string HeadingCalledAStation(const std::vector<std::string>& said)
{
    std::vector<std::string> called;
    for (const std::string& text : said) {
        for (const char* kind : {"Depth", "Inclination", "Azimuth"}) {
            const std::string mark = std::string("\r") + kind + ": column ";
            for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
                const std::size_t quote = text.find(" \"", at + mark.size());
                const std::size_t end = text.find('\r', at + 1);
                if (quote == std::string::npos || quote > end) continue;
                std::string lower = kind;
                lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
                called.push_back("skipped: " + lower + text.substr(quote, end - quote));
            }
        }
    }
    for (const std::string& text : said)
        for (const std::string& skipped : called)
            if (text.find(skipped) != std::string::npos) return skipped;
    return {};
}

class SurveyLogImportHead : public ::testing::Test {
protected:
    SurveyLogImportHead()
    {
        AddLog(s.survey.Logs(), {"Well 7", TSurveyLogSettings::ActiveSurvey, 0x1E64B4, 10, {0, 0, 0, 0}, {}});
        Display().SetZeroConvention(true, false);
    }
    TDisplaySettingsEx& Display() { return s.survey.settings.GetDisplaySettings(); }
    std::vector<TSurveyLogStation> Stored()
    {
        TSurveyLog log(0, "");
        EXPECT_TRUE(s.survey.Logs().CopySurveyLog("Well 7", log));
        return log.CopyStations();
    }
    void EmptyLog()
    {
        s.survey.Logs().EditSurveyLog("Well 7", [](TSurveyLog& log) {
            for (const TSurveyLogStation& station : log.CopyStations()) log.RemoveStation(DepthKey(station.GetDepth()));
        });
    }

    // Into an emptied log, in a metric or feet program: the listing loaded
    // and its stations created, every question answered Yes.
    std::unique_ptr<TSurveyLogOptions> ImportAnsweringYes(const std::string& listing, bool metric)
    {
        EmptyLog();
        Display().SetMetric(metric);
        auto dialog = std::make_unique<TSurveyLogOptions>(nullptr, 0, Display(), s.survey.Logs(), "Well 7");
        dialog->show();
        op.file = s.survey.folder / "listing.csv";
        WriteFileBytes(op.file, listing);
        op.yes = true;
        op.boxes.clear();
        dialog->ImportStationsBtn->click();
        if (!dialog->ImportedLines().empty()) dialog->CreateStationsBtn->click();
        return dialog;
    }

    TSurveyWithDialogs s;
    TImportHeadOperator op;
    // Over the scripted dialogs of `s`: this operator answers by policy.
    qvp::TUiServicesScope services{&s.dispatcher, &op};
};

THeadRow HeadRow(const char* name, std::string listing, std::vector<std::array<double, 3>> meant, const char* unit,
                 EHeadSays says, EHeadOutcome outcome, std::vector<std::string> doubts = {}, bool partOk = false)
{
    return {name, std::move(listing), std::move(meant), unit, says, outcome, std::move(doubts), partOk};
}

// The rows, by the part of the head a reader may pass over. Those marked
// "read soundly already" are forms of the same kinds that the reader gets
// right today; they stay so.
std::vector<THeadRow> HeadRows()
{
    const auto feet = HeadStations(HeadFoot), metres = HeadStations(1), program = HeadStations(1);
    const std::string rows = "\r\n300,10,40\r\n600,20,45\r\n";
    using S = EHeadSays;
    using O = EHeadOutcome;
    return {
        // A qualifier in a bracket of its own before the unit's: the unit is
        // plain, the datum is no unit.
        HeadRow("RKB bracket, then ft", "Depth (RKB) [ft],Inc,Azi" + rows, feet, "feet", S::Heading, O::Plain),
        HeadRow("KB brace, then m", "Depth {KB} [m],Inc,Azi" + rows, metres, "metres", S::Heading, O::Plain),
        HeadRow("MD (KB) [m]", "MD (KB) [m],INC,AZI" + rows, metres, "metres", S::Heading, O::Plain),
        // Datums the reader may not know: read, or asked naming them.
        HeadRow("DF bracket, then m", "Depth (DF) [m],INC,AZI" + rows, metres, "metres", S::Heading, O::Either, {"DF"}),
        HeadRow("RT brace, then ft", "MD {RT} (ft),INC,AZI" + rows, feet, "feet", S::Heading, O::Either, {"RT"}),
        // Read soundly already.
        HeadRow("MD (ft) [RKB]", "MD (ft) [RKB],INC,AZI" + rows, feet, "feet", S::Heading, O::Plain),

        // Words after the unit: another kind of depth beside the measured
        // one, a scale.
        HeadRow("TVD after the unit", "Depth (ft) TVD,MD (ft),Inc,Azi\r\n290,300,10,40\r\n570,600,20,45\r\n", feet,
                "feet", S::Heading, O::Either, {"TVD"}),
        HeadRow("TVD after metres", "Depth (m) TVD,Depth (m) MD,INC,AZI\r\n290,300,10,40\r\n570,600,20,45\r\n", metres,
                "metres", S::Heading, O::Either, {"TVD"}),
        HeadRow("TVD, MD last", "Depth (ft) TVD,INC,AZI,MD (ft)\r\n290,10,40,300\r\n570,20,45,600\r\n", feet, "feet",
                S::Heading, O::Either, {"TVD"}),
        // Each depth times ten is the feet: 30 is 300 ft, 91.44 m.
        HeadRow("x10 after the unit", "Depth (ft) x10,Inc,Azi\r\n30,10,40\r\n60,20,45\r\n", feet, "", S::Heading,
                O::Either, {"x10"}),
        HeadRow("x 10 after the unit", "MD (ft) x 10,INC,AZI\r\n30,10,40\r\n60,20,45\r\n", feet, "", S::Heading,
                O::Either, {"x 10", "x10"}),
        // Read soundly already: the column's name after its unit.
        HeadRow("MD after the unit", "Depth (ft) MD,INC,AZI" + rows, feet, "feet", S::Heading, O::Plain),

        // A qualifier that makes the column another quantity: the earth's
        // field's dip is no hole's; a plunge is a dip counted positive down
        // (80 is an inclination of 10), a trend an azimuth.
        HeadRow("magnetic dip beside hole angle",
                "MD,Hole Angle,Dip (mag),Azi\r\n300,10,-62.3,40\r\n600,20,-62.3,45\r\n", program, "", S::Nothing,
                O::Either, {"mag", "Hole Angle"}),
        HeadRow("magnetic dip first", "MD,Dip (magnetic),Hole Angle,Azi\r\n300,-62.3,10,40\r\n600,-62.3,20,45\r\n",
                program, "", S::Nothing, O::Either, {"magnetic", "Hole Angle"}),
        // The earth field's dip counted positive down, as north of the
        // equator: a plausible inclination if taken for one.
        HeadRow("positive magnetic dip first",
                "MD,Dip (magnetic),Hole Angle,Azi\r\n300,62.3,10,40\r\n600,62.3,20,45\r\n", program, "", S::Nothing,
                O::Either, {"magnetic", "Hole Angle"}),
        HeadRow("plunge, positive down", "MD,Plunge,Azimuth\r\n300,80,40\r\n600,70,45\r\n", program, "", S::Nothing,
                O::Either, {"Plunge"}),
        HeadRow("plunge and trend", "MD,Plunge (deg),Trend (deg)\r\n300,80,40\r\n600,70,45\r\n", program, "",
                S::Nothing, O::Either, {"Plunge", "Trend"}),

        // A unit glued on that is neither m nor ft (a US survey foot is
        // 1200/3937 m).
        HeadRow("DEPTHKM", "DEPTHKM,INC,AZI\r\n0.3,10,40\r\n0.6,20,45\r\n", metres, "", S::Heading, O::Either, {"KM"}),
        HeadRow("MDkm", "MDkm,INC,AZI\r\n0.3,10,40\r\n0.6,20,45\r\n", metres, "", S::Heading, O::Either, {"km"}),
        HeadRow("DEPTHFTUS", "DEPTHFTUS,INC,AZI" + rows, HeadStations(HeadSurveyFoot), "", S::Heading, O::Either,
                {"FTUS", "US"}),
        HeadRow("DEPTHYD", "DEPTHYD,INC,AZI" + rows, HeadStations(HeadYard), "", S::Heading, O::Either, {"YD"}),
        // Read soundly already: refused by its unit.
        HeadRow("Depth_cm", "Depth_cm,INC,AZI\r\n30000,10,40\r\n60000,20,45\r\n", metres, "", S::Heading, O::Either,
                {"cm"}),

        // Lines of the head of no kind the reader knows: a numbering that is
        // not 1, 2, 3; comments and rules between the heading and its units
        // row; a unit said on a line of its own.
        HeadRow("1,2,4 above", "1,2,4\r\nMD (m),INC,AZI" + rows, metres, "metres", S::Heading, O::Doubt, {"1,2,4"}),
        HeadRow("1.,2.,3. above", "1.,2.,3.\r\nMD (m),INC,AZI" + rows, metres, "metres", S::Heading, O::Doubt,
                {"1.,2.,3."}),
        // ... above a heading of names the reader does not know, which is the heading all the same.
        HeadRow("1,2,4 above unknown names", "1,2,4\r\nTiefe (m),Neigung,Richtung" + rows, metres, "metres", S::Heading,
                O::Doubt, {"1,2,4"}),
        HeadRow("1.,2.,3.,4. above unknown names",
                "1.,2.,3.,4.\r\nProfundidad (ft),Neigung,Richtung,East (ft)\r\n300,10,40,1\r\n600,20,45,2\r\n", feet,
                "feet", S::Heading, O::Doubt, {"1.,2.,3.,4."}),
        HeadRow("% comment over the units row", "MD,INC,AZI\r\n% survey of 12 May\r\nft,deg,deg" + rows, feet, "feet",
                S::Line, O::Either, {"% survey of 12 May"}),
        HeadRow("* comment over the units row", "MD,INC,AZI\r\n* survey of 12 May\r\nft,deg,deg" + rows, feet, "feet",
                S::Line, O::Either, {"* survey of 12 May"}),
        HeadRow("drawn rule over the units row",
                "MD,INC,AZI\r\n\u2550\u2550\u2550\u2550\u2550\u2550\r\nft,deg,deg" + rows, feet, "feet", S::Line,
                O::Either, {"\u2550\u2550\u2550\u2550\u2550\u2550"}),
        // Two units for the depths, one above the heading, one in the units
        // row under it, which is the column's.
        HeadRow("ft,, above, m,deg,deg under", "ft,,\r\nMD,INC,AZI\r\nm,deg,deg" + rows, metres, "metres", S::Line,
                O::Doubt, {"ft,,", "m,deg,deg", "line 1", "line 3"}),
        HeadRow("Depth units: feet above", "Depth units: feet\r\nMD,INC,AZI" + rows, feet, "feet", S::Line, O::Either,
                {"Depth units: feet"}),
        HeadRow("Depth unit = ft above", "Depth unit = ft\r\nMD,INC,AZI" + rows, feet, "feet", S::Line, O::Either,
                {"Depth unit = ft"}),
        HeadRow("UNITS ft above", "UNITS ft\r\nMD,INC,AZI" + rows, feet, "feet", S::Line, O::Either, {"UNITS ft"}),
        // A key that gives the depths US survey feet (1200/3937 m), which no
        // depth is read in: never read as feet, nor in the program's unit.
        HeadRow("Depth Unit: US Survey Feet above", "Depth Unit: US Survey Feet\r\nMD,INC,AZI" + rows,
                HeadStations(HeadSurveyFoot), "", S::Line, O::Doubt, {"Depth Unit: US Survey Feet", "US Survey Feet"}),
        HeadRow("Depth units: US survey ft above", "Depth units: US survey ft\r\nMD,INC,AZI" + rows,
                HeadStations(HeadSurveyFoot), "", S::Line, O::Doubt, {"Depth units: US survey ft", "US survey ft"}),
        HeadRow("Units,usft above", "Units,usft\r\nMD,INC,AZI" + rows, HeadStations(HeadSurveyFoot), "", S::Line,
                O::Doubt, {"Units,usft", "usft"}),
        HeadRow("UNITS ftUS above", "UNITS ftUS\r\nMD,INC,AZI" + rows, HeadStations(HeadSurveyFoot), "", S::Line,
                O::Doubt, {"UNITS ftUS", "ftUS"}),
        // Read soundly already: passed over and asked, or refused, naming the line.
        HeadRow("1,2,3,4 above three", "1,2,3,4\r\nMD (m),INC,AZI" + rows, metres, "metres", S::Heading, O::Doubt,
                {"1,2,3,4"}),
        HeadRow("(1),(2),(3) above", "(1),(2),(3)\r\nMD (ft),INC,AZI" + rows, feet, "feet", S::Heading, O::Doubt,
                {"(1),(2),(3)"}),
        HeadRow("A,B,C above", "A,B,C\r\nMD (m),INC,AZI" + rows, metres, "metres", S::Heading, O::Doubt, {"A,B,C"}),
        HeadRow("// comment over the units row", "MD,INC,AZI\r\n// units on the next line\r\nft,deg,deg" + rows, feet,
                "feet", S::Line, O::Either, {"// units on the next line"}),
        HeadRow("=== rule over the units row", "MD,INC,AZI\r\n==========\r\nft,deg,deg" + rows, feet, "feet", S::Line,
                O::Either, {"=========="}),
        HeadRow("Depth Units,ft, above", "Depth Units,ft,\r\nMD,INC,AZI" + rows, feet, "feet", S::Line, O::Either,
                {"Depth Units,ft", "Depth Units", "line 1"}),

        // A heading in words the reader does not know (measured depth,
        // inclination, azimuth in Chinese): the heading at Load and at
        // Create alike, its picks by position asked about naming it.
        HeadRow("Chinese names", "\u6D4B\u6DF1,\u4E95\u659C,\u65B9\u4F4D" + rows, program, "", S::Nothing, O::Doubt,
                {"\u6D4B\u6DF1"}),
        HeadRow("Chinese names, depth in m", "\u6D4B\u6DF1(m),\u4E95\u659C,\u65B9\u4F4D" + rows, metres, "metres",
                S::Heading, O::Doubt, {"\u6D4B\u6DF1(m)"}),
        HeadRow("Chinese names, depth in ft", "\u6D4B\u6DF1 (ft),\u4E95\u659C (\u00B0),\u65B9\u4F4D (\u00B0)" + rows,
                feet, "feet", S::Heading, O::Doubt, {"\u6D4B\u6DF1 (ft)"}),

        // A second heading part way down, its unit or its columns other
        // than the first's. Yes may take the stations of one part only.
        HeadRow("MD (m) under MD (ft)", "MD (ft),INC,AZI\r\n1000,10,40\r\nMD (m),INC,AZI\r\n900,20,45\r\n",
                {{1000 * HeadFoot, 10, 40}, {900, 20, 45}}, "", S::Heading, O::Doubt, {"MD (m)"}, true),
        HeadRow("Depth (ft) under Depth (m)", "Depth (m),Inc,Azi\r\n300,10,40\r\nDepth (ft),Inc,Azi\r\n2000,20,45\r\n",
                {{300, 10, 40}, {2000 * HeadFoot, 20, 45}}, "", S::Heading, O::Doubt, {"Depth (ft)"}, true),
        HeadRow("second units row m under ft",
                "MD,INC,AZI\r\nft,deg,deg\r\n1000,10,40\r\nMD,INC,AZI\r\nm,deg,deg\r\n900,20,45\r\n",
                {{1000 * HeadFoot, 10, 40}, {900, 20, 45}}, "", S::Line, O::Doubt, {"m,deg,deg", "line 4", "line 5"},
                true),
        HeadRow("second heading, angles swapped", "MD (m),INC,AZI\r\n300,10,40\r\nMD (m),AZI,INC\r\n600,45,20\r\n",
                metres, "metres", S::Heading, O::Doubt, {"MD (m),AZI,INC", "AZI,INC", "line 3"}, true),
        HeadRow("second heading of unknown names",
                "Tiefe (ft),Neigung,Richtung\r\n1000,10,40\r\nTiefe (m),Neigung,Richtung\r\n900,20,45\r\n",
                {{1000 * HeadFoot, 10, 40}, {900, 20, 45}}, "", S::Heading, O::Doubt,
                {"Tiefe (m),Neigung,Richtung", "line 3"}, true),

        // Columns picked by position past names the reader does not know:
        // never one whose heading is another column's, never one whose
        // numbers the kind cannot hold while another can; the question
        // names each pick's heading.
        HeadRow("east column before an unknown depth",
                "E/W,Tiefe,Hole Angle,N/S,Bearing\r\n-8.25,300,10,12.5,40\r\n-25.25,600,20,43.5,45\r\n", program, "",
                S::Nothing, O::Doubt, {"Tiefe"}),
        HeadRow("magnetic dip before an unknown depth",
                "Dip (mag),Prof. Medida,Inclination,Richtung\r\n62.3,300,10,40\r\n62.4,600,20,45\r\n", program, "",
                S::Nothing, O::Doubt, {"Prof. Medida"}),
        // Picked by position in column order: the depths past 360 degrees are refused as azimuths.
        HeadRow("bearing before an unknown depth",
                "Bearing (Grid),DIP (+down),MEAS_DEPTH\r\n40,80,1300\r\n45,70,1600\r\n", program, "", S::Nothing,
                O::Doubt, {"MEAS_DEPTH"}),
        // ... and where only some are, none of the lines goes in as read from that column.
        HeadRow("bearing before an unknown depth, one depth within 360",
                "Bearing (Grid),DIP (+down),MEAS_DEPTH\r\n40,80,300\r\n45,70,600\r\n", program, "", S::Nothing,
                O::Doubt, {"MEAS_DEPTH"}),
        // Read soundly already: the same heading again, as a printed listing's pages have it.
        HeadRow("the same heading again", "MD (ft),INC,AZI\r\n1000,10,40\r\nMD (ft),INC,AZI\r\n2000,20,45\r\n",
                {{1000 * HeadFoot, 10, 40}, {2000 * HeadFoot, 20, 45}}, "feet", S::Heading, O::Either,
                {"MD (ft)", "line 3"}, true),
    };
}

TEST_F(SurveyLogImportHead, AHeadIsStoredAsItMeansOrItsDoubtIsNamedInTheQuestionOrRefusal)
{
    qvp::TDecimalSeparatorOverride dot('.');
    // The longest question and finished message of each program, shown at the end.
    std::array<TImportHeadOperator::TBox, 2> longestQuestion, longestMessage;
    for (const THeadRow& row : HeadRows()) {
        for (const bool metric : {true, false}) {
            for (const bool yes : {true, false}) {
                EmptyLog();
                ASSERT_TRUE(Stored().empty());
                Display().SetMetric(metric);
                auto dialog = std::make_unique<TSurveyLogOptions>(nullptr, 0, Display(), s.survey.Logs(), "Well 7");
                dialog->show();
                ASSERT_EQ(dialog->DepthUnitSelect->ItemIndex(), metric ? 0 : 1);
                op.file = s.survey.folder / "listing.csv";
                WriteFileBytes(op.file, row.listing);
                op.yes = yes;
                op.boxes.clear();
                dialog->ImportStationsBtn->click();
                const bool loaded = !dialog->ImportedLines().empty();
                if (loaded) dialog->CreateStationsBtn->click();
                const std::string redLine = dialog->ErrorLabelPanel->text().toStdString();
                const std::vector<TSurveyLogStation> stored = Stored();

                // What happened, for every check's message.
                std::ostringstream seen;
                seen << row.name << " in a " << (metric ? "metric" : "feet") << " program, answering "
                     << (yes ? "Yes" : "No") << ":";
                std::vector<std::string> questions;
                std::string finished;
                std::string said;
                for (const auto& box : op.boxes) {
                    seen << (box.Question() ? "\n  asked: " : "\n  told: ") << box.Text;
                    if (box.Question()) questions.push_back(box.Text);
                    else if (box.Text.rfind("Finished adding stations", 0) == 0) finished = box.Text;
                    said += box.Text + "\n";
                }
                if (!redLine.empty()) seen << "\n  red line: " << redLine;
                seen << "\n  stored:";
                for (const auto& station : stored)
                    seen << " " << station.GetDepth() << " m/" << station.GetInclination() / Deg << "/"
                         << station.GetAzimuth() / Deg;
                const std::string what = seen.str();

                const auto namesDoubt = [&](const std::string& text) {
                    return std::any_of(row.doubts.begin(), row.doubts.end(),
                                       [&](const std::string& word) { return HeadNames(text, word); });
                };
                const bool asked = !questions.empty();
                const bool questionNames = std::any_of(questions.begin(), questions.end(), namesDoubt);
                // The stations as meant, in metres.
                std::vector<std::array<double, 3>> meant = row.meant;
                if (row.says == EHeadSays::Nothing && !metric)
                    for (auto& station : meant) station[0] *= HeadFoot;
                const auto isMeant = [&](const TSurveyLogStation& station) {
                    return std::any_of(meant.begin(), meant.end(), [&](const std::array<double, 3>& m) {
                        return std::abs(station.GetDepth() - m[0]) <= 1e-6 &&
                               std::abs(station.GetInclination() / Deg - m[1]) <= 1e-9 &&
                               std::abs(station.GetAzimuth() / Deg - m[2]) <= 1e-9;
                    });
                };
                const bool allMeant = std::all_of(stored.begin(), stored.end(), isMeant);

                if (row.outcome == EHeadOutcome::Plain) {
                    // The meaning is plain: in unasked and right.
                    EXPECT_FALSE(asked) << what;
                    EXPECT_EQ(redLine, "") << what;
                    EXPECT_EQ(stored.size(), meant.size()) << what;
                } else if (!stored.empty()) {
                    EXPECT_TRUE(asked || row.outcome == EHeadOutcome::Either) << "stored unasked\n" << what;
                    EXPECT_TRUE(!asked || yes) << "stored after No\n" << what;
                    EXPECT_TRUE(!asked || questionNames) << "the question does not name the doubt\n" << what;
                    EXPECT_TRUE(stored.size() == meant.size() || (asked && row.partOk)) << what;
                } else {
                    // Nothing stored: asked, or refused, naming the doubt.
                    EXPECT_TRUE(asked ? questionNames : namesDoubt(said + redLine))
                        << (asked ? "the question does not name the doubt\n" : "refused without naming the doubt\n")
                        << what;
                }
                EXPECT_TRUE(allMeant) << "stored otherwise than meant\n" << what;
                std::vector<std::string> boxes;
                for (const auto& box : op.boxes) boxes.push_back(box.Text);
                boxes.push_back(redLine);
                EXPECT_EQ(HeadingCalledAStation(boxes), "") << "a heading cell called a station's value\n" << what;
                if (!stored.empty()) {
                    // The message says the unit the depths were read in, and truly why.
                    const std::string sentence = HeadDepthSentence(finished);
                    const std::string unit = row.says == EHeadSays::Nothing ? (metric ? "metres" : "feet") : row.unit;
                    EXPECT_NE(sentence, "") << what;
                    EXPECT_TRUE(unit.empty() || sentence.rfind("Depths are read in " + unit + ",", 0) == 0) << what;
                    EXPECT_TRUE(row.says == EHeadSays::Nothing ||
                                sentence.find("the file names no unit") == std::string::npos)
                        << what;
                    EXPECT_TRUE(row.says == EHeadSays::Heading ||
                                sentence.find("as the heading says") == std::string::npos)
                        << what;
                    EXPECT_TRUE(row.outcome != EHeadOutcome::Plain ||
                                sentence == "Depths are read in " + unit + ", as the heading says.")
                        << what;
                }
                for (const auto& box : op.boxes) {
                    auto& longest = (box.Question() ? longestQuestion : longestMessage)[metric ? 0 : 1];
                    const bool counts = box.Question() || box.Text.rfind("Finished adding stations", 0) == 0;
                    if (counts && box.Text.size() > longest.Text.size()) longest = box;
                }
            }
        }
    }

    // The longest question and message of each program read whole in the
    // program's own message box.
    for (int program = 0; program < 2; ++program) {
        for (const auto* box : {&longestQuestion[program], &longestMessage[program]}) {
            if (box->Text.empty()) continue;
            const std::string name = std::string("survey_log_import_head_") +
                                     (box->Question() ? "question" : "message") + (program == 0 ? "_metric" : "_feet");
            SCOPED_TRACE(name + ": " + box->Text);
            auto shown = qvp::TQtUserDialogs::BuildMessageBox(box->Text, "Survey Log Options", box->Flags, nullptr);
            shown->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get(), 60000));
            SaveScreenshot(*shown, name);
            ExpectReadable(*shown);
            auto* label = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
    }
}

// Listings as other contractors' software writes them, none of the rows
// above: plain common forms, numbering rows, key/value lines, units rows,
// second headings, headings in other languages, picks by position whose
// values fit two orders, US survey feet, scales. Each in a metric and a feet
// program, Yes then No; every box is written to a table beside the
// screenshots for a reader to judge.
// Plain: the meaning is plain, in unasked. Ask: a question or refusal must
// name one of the words. Either: in unasked and right, or asked naming one.
enum class EForeignMust { Plain, Ask, Either };

struct TForeignTrial {
    const char* name;
    std::string listing;
    // Depth in metres (in the program's unit where `programUnit`), inclination, azimuth.
    std::vector<std::array<double, 3>> meant;
    bool programUnit;
    EForeignMust must;
    std::vector<std::string> doubts = {};
    // A second heading: Yes may store one part only, each station as meant.
    bool partOk = false;
    // Dips counted from the horizontal, +90 straight down, in the program.
    bool dipProgram = false;
    // Picked by position under words this program cannot read, in the order
    // of the columns, and the question names each pick's heading: Yes may
    // store what those picks read, as the operator was shown.
    bool namedPicksOk = false;
};

std::vector<std::array<double, 3>> Two(double perUnit, double d1 = 300, double d2 = 600)
{
    return {{d1 * perUnit, 10, 40}, {d2 * perUnit, 20, 45}};
}

std::vector<TForeignTrial> ForeignTrials()
{
    const auto m = Two(1), ft = Two(HeadFoot), prog = Two(1);
    const std::string rows = "\r\n300,10,40\r\n600,20,45\r\n";
    using M = EForeignMust;
    return {
        // Plain common forms: in unasked.
        {"A MD,INC,AZI", "MD,INC,AZI" + rows, prog, true, M::Plain},
        {"B Depth (m),Incl (deg),Azim (deg)", "Depth (m),Incl (deg),Azim (deg)" + rows, m, false, M::Plain},
        {"C ft with TVD N/S E/W DLS",
         "MD (ft),Inc (\u00B0),Azi (\u00B0),TVD (ft),N/S (ft),E/W (ft),DLS (\u00B0/100ft)\r\n"
         "300,10,40,299.1,15.2,12.7,1.5\r\n600,20,45,590.3,60.1,55.0,2.1\r\n",
         ft, false, M::Plain},
        {"D MD,TVD,INC,AZI", "MD,TVD,INC,AZI\r\n300,299,10,40\r\n600,590,20,45\r\n", prog, true, M::Plain},
        {"E glued brackets with VS",
         "MD(m),Incl(\u00B0),Azi(\u00B0),TVD(m),VS(m),DLS(\u00B0/30m)\r\n300,10,40,299,20,1\r\n600,20,45,590,"
         "70,1.5\r\n",
         m, false, M::Plain},
        {"F Measured Depth with units row",
         "Survey Report\r\nMeasured Depth,Inclination,Azimuth,TVD\r\n(ft),(deg),(deg),(ft)\r\n300,10,40,299\r\n600,"
         "20,45,590\r\n",
         ft,
         false,
         M::Either,
         {"Survey Report"}},
        {"G units row of degree signs", "MD,Inc,Azi\r\nm,\u00B0,\u00B0" + rows, m, false, M::Plain},
        // Key/value lines above the heading.
        {"H key lines, Depth Units: ft",
         "Well Name: Pad 4-12H\r\nDate: 2026-03-02\r\nDepth Units: ft\r\nAngle Units: deg\r\nMD,Inc,Azi" + rows,
         ft,
         false,
         M::Either,
         {"Well Name: Pad 4-12H", "Depth Units: ft", "line 3"}},
        {"I CSV keys, Units,Meters",
         "Company,Acme Drilling\r\nWell,Pad 4\r\nUnits,Meters\r\n\r\nMD,INC,AZI" + rows,
         m,
         false,
         M::Either,
         {"Company,Acme Drilling", "Units,Meters", "line 3"}},
        // Numbering rows.
        {"J (1)..(4) above with TVD",
         "(1),(2),(3),(4)\r\nMD (ft),INC,AZI,TVD (ft)\r\n300,10,40,299\r\n600,20,45,590\r\n",
         ft,
         false,
         M::Either,
         {"(1),(2),(3),(4)"}},
        {"K 1,2,3 above French",
         "1,2,3\r\nProfondeur (m),Inclinaison (\u00B0),Azimut (\u00B0)" + rows,
         m,
         false,
         M::Ask,
         {"Profondeur (m)", "1,2,3"}},
        {"L #1,#2,#3 above German",
         "#1,#2,#3\r\nTiefe [m],Neigung [\u00B0],Azimut [\u00B0]" + rows,
         m,
         false,
         M::Ask,
         {"Tiefe [m]", "#1,#2,#3"}},
        // Second headings.
        {"M French second heading in pieds",
         "Profondeur (m),Inclinaison,Azimut\r\n300,10,40\r\nProfondeur (pi),Inclinaison,Azimut\r\n2000,20,45\r\n",
         {{300, 10, 40}, {2000 * HeadFoot, 20, 45}},
         false,
         M::Ask,
         {"Profondeur (m)", "Profondeur (pi)", "line 3"},
         true},
        {"N page break repeats heading",
         "MD (m),INC,AZI\r\n300,10,40\r\nPage 2\r\nMD (m),INC,AZI\r\n600,20,45\r\n",
         m,
         false,
         M::Either,
         {"Page 2", "line 3", "line 4"},
         true},
        {"O signature footer",
         "MD (m),INC,AZI" + rows + "Prepared by,Checked by,Approved by\r\n",
         m,
         false,
         M::Either,
         {"Prepared by,Checked by,Approved by"}},
        {"P section line mid-file",
         "MD (m),INC,AZI\r\n300,10,40\r\nGyro survey,run 2,continuous\r\n600,20,45\r\n",
         m,
         false,
         M::Either,
         {"Gyro survey,run 2,continuous", "line 3"},
         true},
        // Unknown-language headings.
        {"Q Spanish with units",
         "Profundidad (m),Inclinaci\u00F3n (\u00B0),Azimut (\u00B0)" + rows,
         m,
         false,
         M::Ask,
         {"Profundidad (m)"}},
        {"R Norwegian no units", "Dybde,Helning,Retning" + rows, prog, true, M::Ask, {"Dybde"}},
        {"S Russian Cyrillic metres",
         "\u0413\u043B\u0443\u0431\u0438\u043D\u0430 (\u043C),\u0417\u0435\u043D\u0438\u0442,"
         "\u0410\u0437\u0438\u043C\u0443\u0442" +
             rows,
         m,
         false,
         M::Ask,
         {"\u0413\u043B\u0443\u0431\u0438\u043D\u0430 (\u043C)"}},
        {"T Chinese glued metres",
         "\u6D4B\u6DF1(m),\u4E95\u659C(\u00B0),\u65B9\u4F4D(\u00B0)" + rows,
         m,
         false,
         M::Ask,
         {"\u6D4B\u6DF1(m)"}},
        // Picks by position whose values fit two orders, or a wrong one only.
        {"U azimuth first, shallow depths",
         "Rumbo,Inclinaci\u00F3n,Profundidad\r\n200,10,150\r\n210,20,300\r\n",
         {{150, 10, 200}, {300, 20, 210}},
         true,
         M::Ask,
         {"Rumbo", "Profundidad"},
         false,
         false,
         true},
        {"V negative azimuths, German",
         "Tiefe,Neigung,Richtung\r\n300,10,-40\r\n600,20,-45\r\n",
         {{300, 10, 320}, {600, 20, 315}},
         true,
         M::Ask,
         {"Richtung", "Neigung"}},
        {"W MD named, negative azimuths",
         "MD,Neigung,Richtung\r\n300,10,-40\r\n600,20,-45\r\n",
         {{300, 10, 320}, {600, 20, 315}},
         true,
         M::Ask,
         {"Richtung", "Neigung"}},
        {"X azimuth, depth, inclination; depths > 180",
         "Azimut,Profondeur,Inclinaison\r\n350,200,5\r\n355,260,6\r\n",
         {{200, 5, 350}, {260, 6, 355}},
         true,
         M::Ask,
         {"Azimut", "Profondeur", "Inclinaison"}},
        {"Y survey number first",
         "Survey #,Depth (m),Angle,Direction\r\n1,300,10,40\r\n2,600,20,45\r\n",
         m,
         false,
         M::Ask,
         {"Survey #", "Angle", "Direction"},
         false,
         false,
         true},
        {"Z unknown names, azimuth values fit inclination",
         "Tiefe,Richtung,Neigung\r\n300,40,10\r\n600,45,20\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         true,
         M::Ask,
         {"Richtung", "Neigung"},
         false,
         false,
         true},
        // US survey feet.
        {"a MD (usft) with TVD",
         "MD (usft),Incl (\u00B0),Azi (\u00B0),TVD (usft)\r\n300,10,40,299\r\n600,20,45,590\r\n",
         Two(HeadSurveyFoot),
         false,
         M::Ask,
         {"usft"}},
        {"b Depth - US Survey Feet",
         "Depth - US Survey Feet,Inc,Azi" + rows,
         Two(HeadSurveyFoot),
         false,
         M::Ask,
         {"US Survey Feet", "US"}},
        {"c units row US ft", "MD,INC,AZI\r\nUS ft,deg,deg" + rows, Two(HeadSurveyFoot), false, M::Ask, {"US ft"}},
        {"d key line US Survey Feet",
         "Depth Unit: US Survey Feet\r\nMD,INC,AZI" + rows,
         Two(HeadSurveyFoot),
         false,
         M::Ask,
         {"Depth Unit: US Survey Feet", "US Survey Feet"}},
        // Scales.
        {"e MD (ft x 1000)",
         "MD (ft x 1000),INC,AZI\r\n0.3,10,40\r\n0.6,20,45\r\n",
         ft,
         false,
         M::Ask,
         {"x 1000", "ft x 1000"}},
        {"f Depth (100 ft)", "Depth (100 ft),INC,AZI\r\n3,10,40\r\n6,20,45\r\n", ft, false, M::Ask, {"100 ft"}},
        {"g MD [m/10]", "MD [m/10],INC,AZI\r\n3000,10,40\r\n6000,20,45\r\n", m, false, M::Ask, {"m/10", "10"}},
        // Glued plunge/dip names.
        {"h Dip(\u00B0) negative down",
         "Depth(m),Dip(\u00B0),Azimuth(\u00B0)\r\n300,-80,40\r\n600,-70,45\r\n",
         m,
         false,
         M::Either,
         {"Dip"}},
        {"i Plunge\u00B0,Trend\u00B0",
         "MD,Plunge\u00B0,Trend\u00B0\r\n300,80,40\r\n600,70,45\r\n",
         prog,
         true,
         M::Ask,
         {"Plunge\u00B0", "Trend\u00B0"}},
        {"j Hole Depth,Hole Angle,Hole Direction",
         "Hole Depth,Hole Angle,Hole Direction" + rows,
         prog,
         true,
         M::Ask,
         {"Hole Depth", "Hole Direction"}},
        // More common forms and their near misses.
        {"k long names row and units row under the heading",
         "MD,INC,AZI\r\nMeasured Depth,Inclination,Azimuth\r\nm,deg,deg" + rows,
         m,
         false,
         M::Either,
         {"MD,INC,AZI", "Measured Depth,Inclination,Azimuth", "line 1"}},
        {"l tie-on words row above the first station",
         "MD (m),INC,AZI\r\nTie On,Surface,Gyro" + rows,
         m,
         false,
         M::Either,
         {"Tie On,Surface,Gyro", "line 2"}},
        {"n Stn column before unknown angle names",
         "Stn,Depth (m),Angle,Bearing\r\n1,300,10,40\r\n2,600,20,45\r\n",
         m,
         false,
         M::Ask,
         {"Stn", "Angle", "Bearing"},
         false,
         false,
         true},
        {"o dip program: negative azimuths",
         "MD,Neigung,Richtung\r\n300,80,-40\r\n600,70,-45\r\n",
         {{300, 10, 320}, {600, 20, 315}},
         true,
         M::Ask,
         {"Neigung", "Richtung"},
         false,
         true},
        {"r US field names with N/E",
         "Depth,Angle,Direction,TVD,Northing,Easting\r\n300,10,40,299,15,12\r\n600,20,"
         "45,590,60,55\r\n",
         prog,
         true,
         M::Ask,
         {"Angle", "Direction"}},
        {"w angles first, shallow depths last",
         "Neigung,Richtung,Tiefe\r\n10,40,150\r\n20,45,300\r\n",
         {{150, 10, 40}, {300, 20, 45}},
         true,
         M::Ask,
         {"Neigung", "Tiefe"},
         false,
         false,
         true},
        {"x two-field footer",
         "MD (m),INC,AZI" + rows + "Calculation Method,Minimum Curvature\r\n",
         m,
         false,
         M::Either,
         {"Calculation Method"}},
        {"y Stn column with TVD first, all named", "Stn,TVD,MD,Inc,Azi\r\n1,299,300,10,40\r\n2,590,600,20,45\r\n", prog,
         true, M::Plain},
        // Azimuths from -180 to 180 under a name this program cannot read, beside columns of other kinds.
        {"p2 negative azimuths beside a shallow TVD",
         "MD,INC,Richtung,TVD\r\n100,10,-40,99\r\n200,20,-45,195\r\n",
         {{100, 10, 320}, {200, 20, 315}},
         true,
         M::Ask,
         {"Richtung", "TVD"}},
        {"p3 negative azimuths beside N/S and E/W",
         "MD,INC,Richtung,N/S,E/W\r\n300,10,-40,20,-17\r\n600,20,-45,80,-75\r\n",
         {{300, 10, 320}, {600, 20, 315}},
         true,
         M::Ask,
         {"Richtung", "N/S"}},
        {"z Depth,Azimut,Neigung",
         "Tiefe,Azimut,Neigung\r\n300,40,10\r\n600,45,20\r\n",
         {{300, 10, 40}, {600, 20, 45}},
         true,
         M::Ask,
         {"Azimut", "Neigung"},
         false,
         false,
         true},
    };
}

TEST_F(SurveyLogImportHead, ForeignListingEachIsStoredAsItMeansOrTheQuestionNamesTheDoubt)
{
    qvp::TDecimalSeparatorOverride dot('.');
    std::ofstream table(std::string(QV_ARTEFACT_DIR) + "/foreign_listings.txt");
    int shots = 0;
    for (const TForeignTrial& trial : ForeignTrials()) {
        for (const bool metric : {true, false}) {
            for (const bool yes : {true, false}) {
                EmptyLog();
                Display().SetMetric(metric);
                Display().SetZeroConvention(!trial.dipProgram, trial.dipProgram);
                auto dialog = std::make_unique<TSurveyLogOptions>(nullptr, 0, Display(), s.survey.Logs(), "Well 7");
                dialog->show();
                op.file = s.survey.folder / "listing.csv";
                WriteFileBytes(op.file, trial.listing);
                op.yes = yes;
                op.boxes.clear();
                dialog->ImportStationsBtn->click();
                if (!dialog->ImportedLines().empty()) dialog->CreateStationsBtn->click();
                const std::string redLine = dialog->ErrorLabelPanel->text().toStdString();
                const std::vector<TSurveyLogStation> stored = Stored();

                std::ostringstream seen;
                seen << "== " << trial.name << " | " << (metric ? "metric" : "feet") << " program | "
                     << (yes ? "Yes" : "No");
                std::vector<std::string> questions;
                std::string said;
                for (const auto& box : op.boxes) {
                    seen << (box.Question() ? "\n  ASKED: " : "\n  told: ") << box.Text;
                    if (box.Question()) questions.push_back(box.Text);
                    said += box.Text + "\n";
                }
                if (!redLine.empty()) seen << "\n  red line: " << redLine;
                seen << "\n  stored:";
                for (const auto& st : stored)
                    seen << " " << st.GetDepth() << " m/" << st.GetInclination() / Deg << "/" << st.GetAzimuth() / Deg;
                const std::string what = seen.str();
                std::string printable = what;
                std::replace(printable.begin(), printable.end(), '\r', '|');
                table << printable << "\n";

                std::vector<std::array<double, 3>> meant = trial.meant;
                if (trial.programUnit && !metric)
                    for (auto& st : meant) st[0] *= HeadFoot;
                const auto isMeant = [&](const TSurveyLogStation& st) {
                    return std::any_of(meant.begin(), meant.end(), [&](const std::array<double, 3>& m) {
                        return std::abs(st.GetDepth() - m[0]) <= 1e-6 &&
                               std::abs(st.GetInclination() / Deg - m[1]) <= 1e-9 &&
                               std::abs(st.GetAzimuth() / Deg - m[2]) <= 1e-9;
                    });
                };
                const auto namesDoubt = [&](const std::string& text) {
                    return std::any_of(trial.doubts.begin(), trial.doubts.end(),
                                       [&](const std::string& w) { return HeadNames(text, w); });
                };
                const bool asked = !questions.empty();
                const bool questionNames = std::any_of(questions.begin(), questions.end(), namesDoubt);
                if (trial.must == EForeignMust::Plain) {
                    EXPECT_FALSE(asked) << what;
                    EXPECT_EQ(stored.size(), meant.size()) << what;
                } else if (!stored.empty()) {
                    EXPECT_TRUE(asked || trial.must == EForeignMust::Either) << "stored unasked\n" << what;
                    EXPECT_TRUE(!asked || yes) << "stored after No\n" << what;
                    EXPECT_TRUE(!asked || questionNames) << "the question does not name the doubt\n" << what;
                    EXPECT_TRUE(stored.size() == meant.size() || (asked && trial.partOk)) << what;
                } else {
                    EXPECT_TRUE(asked ? questionNames : namesDoubt(said + redLine))
                        << (asked ? "the question does not name the doubt\n" : "refused without naming it\n") << what;
                }
                EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), isMeant) || (trial.namedPicksOk && asked))
                    << "stored otherwise than meant\n"
                    << what;
                std::vector<std::string> boxes;
                for (const auto& box : op.boxes) boxes.push_back(box.Text);
                boxes.push_back(redLine);
                EXPECT_EQ(HeadingCalledAStation(boxes), "") << "a heading cell called a station's value\n" << what;
                // A few questions at the screen's size, for a person to look at.
                if (yes && metric && !questions.empty() && shots < 40) {
                    const auto& box =
                        *std::find_if(op.boxes.begin(), op.boxes.end(), [](const auto& b) { return b.Question(); });
                    auto shown =
                        qvp::TQtUserDialogs::BuildMessageBox(box.Text, "Survey Log Options", box.Flags, nullptr);
                    shown->show();
                    if (QTest::qWaitForWindowExposed(shown.get(), 60000)) {
                        std::string shot = std::string("foreign_") + trial.name;
                        for (char& c : shot)
                            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                        SaveScreenshot(*shown, shot.substr(0, 40));
                        ExpectReadable(*shown);
                        ++shots;
                    }
                }
            }
        }
    }
}

// A refusal names the column whose values it refuses, and a line under the
// first station that names no column is not said to name the columns.
TEST_F(SurveyLogImportHead, ForeignListingARefusalOrAStopSaysWhatTheLineTrulyHolds)
{
    qvp::TDecimalSeparatorOverride dot('.');
    struct TCase {
        const char* listing;
        // Words a box must say; words no box may say.
        std::vector<std::string> said, unsaid;
    };
    const TCase cases[] = {
        // Azimuths written from -180 to 180 under names this program cannot read: the azimuth is refused, not
        // called an inclination.
        {"MD,Neigung,Richtung\r\n300,10,-40\r\n600,20,-45\r\n", {"azimuth \"-40\""}, {"inclination \"-40\""}},
        {"Tiefe,Neigung,Richtung\r\n300,10,-40\r\n600,20,-45\r\n", {"azimuth \"-40\""}, {"inclination \"-40\""}},
        // A section line and a signature footer under the stations name no column.
        {"MD (m),INC,AZI\r\n300,10,40\r\nGyro survey,run 2,continuous\r\n600,20,45\r\n",
         {"Gyro survey"},
         {"names the columns again"}},
        {"MD (m),INC,AZI\r\n300,10,40\r\n600,20,45\r\nPrepared by,Checked by,Approved by\r\n",
         {},
         {"names the columns again"}},
        // Values outside their range under a column whose heading names no such column: the pick may be wrong, and
        // no line goes in as read from it.
        {"Richtung True,T.V.D.,Inclinaison - \u00B0,Tiefe KB\r\n40,268,7,300\r\n53,547,18,600\r\n",
         {"No station was created: the heading \"Tiefe KB\" of the azimuth column names no azimuth"},
         {"Create the 1 station", "\"Richtung True\" of the depth column"}},
        // Each column whose values are out of range is named, and only those.
        {"Tiefe,Neigung,Richtung\r\n300,10,40\r\n360,12,-5\r\n400,200,5\r\n",
         {"No station was created: the heading \"Neigung\" of the inclination column names no inclination, and the "
          "heading \"Richtung\" of the azimuth column names no azimuth, and lines of the table cannot be taken, so the "
          "columns may hold something else. Name the columns in their heading cells"},
         {"Create the 1 station", "\"Tiefe\" of the depth column"}},
    };
    const auto importSays = [this](const std::string& listing, bool metric) {
        EmptyLog();
        Display().SetMetric(metric);
        Display().SetZeroConvention(true, false);
        auto dialog = std::make_unique<TSurveyLogOptions>(nullptr, 0, Display(), s.survey.Logs(), "Well 7");
        dialog->show();
        op.file = s.survey.folder / "listing.csv";
        WriteFileBytes(op.file, listing);
        op.yes = true;
        op.boxes.clear();
        dialog->ImportStationsBtn->click();
        if (!dialog->ImportedLines().empty()) dialog->CreateStationsBtn->click();
        std::string says;
        for (const auto& box : op.boxes) says += box.Text + "\n";
        return says + dialog->ErrorLabelPanel->text().toStdString();
    };
    for (const TCase& c : cases) {
        for (const bool metric : {true, false}) {
            const std::string says = importSays(c.listing, metric);
            for (const std::string& word : c.said)
                EXPECT_NE(says.find(word), std::string::npos) << c.listing << "\n" << says;
            for (const std::string& word : c.unsaid)
                EXPECT_EQ(says.find(word), std::string::npos) << c.listing << "\n" << says;
        }
    }
}

// An operator's trial: listings as other contractors' programs write them,
// each with what it means, through Load and Create Survey Stations in a
// metric and a feet program, answering Yes, then No. Each ends in one of:
// stored as meant unasked; stored as meant after a question; asked and
// stored otherwise, the question naming the difference; refused naming the
// text. Never stored otherwise without a question that names it, and the
// message never gives the depths' unit a source the file does not have.
enum class ETrialUnitFrom { Heading, Line, Values, Nothing };

struct TOperatorTrial {
    const char* name;
    std::string listing;
    // Depth in metres (in the program's unit where `from` is Nothing), inclination and azimuth in degrees.
    std::vector<std::array<double, 3>> meant;
    ETrialUnitFrom from;
    // Texts of the listing, any one of which names what a question or refusal is about (case aside).
    std::vector<std::string> names;
    // Nothing may go in, whatever the answers: the values say a column picked by position holds another kind.
    bool mustRefuse = false;
    // Texts no question or message may say (untrue of this listing).
    std::vector<std::string> unsaid = {};
};

void PrintTo(const TOperatorTrial& trial, std::ostream* out) { *out << trial.name; }

constexpr double TrialFoot = 0.3048;
constexpr double TrialSurveyFoot = 1200.0 / 3937.0;

std::vector<std::array<double, 3>> InFeet(std::vector<std::array<double, 3>> stations)
{
    for (auto& station : stations) station[0] *= TrialFoot;
    return stations;
}

using U = ETrialUnitFrom;

const TOperatorTrial OperatorTrials[] = {
    {"title_and_key_lines_long_names_in_feet",
     "Well: Tarn 4,,\nRig: Kestrel 12,,\nMeasured Depth (ft),Inclination (deg),Azimuth (deg)\n"
     "1000.00,2.50,115.30\n1100.00,3.75,118.10\n",
     InFeet({{1000, 2.5, 115.3}, {1100, 3.75, 118.1}}),
     U::Heading,
     {"Well: Tarn 4", "Rig: Kestrel 12"}},
    {"units_row_with_tvd_ns_ew_dls",
     "MD,INC,AZI,TVD,N/S,E/W,DLS\nm,deg,deg,m,m,m,deg/30m\n150.00,1.20,45.00,149.99,1.10,1.10,0.24\n"
     "180.00,2.40,47.00,179.97,1.55,1.57,1.21\n",
     {{150, 1.2, 45}, {180, 2.4, 47}},
     U::Line,
     {"deg/30m", "m,deg,deg"}},
    {"spanish_names",
     "Profundidad MD (m),Inclinaci\u00F3n (\u00B0),Azimut (\u00B0)\n400,6.5,75\n430,7.25,76.5\n",
     {{400, 6.5, 75}, {430, 7.25, 76.5}},
     U::Heading,
     {"Profundidad", "Inclinaci\u00F3n"}},
    {"us_survey_feet",
     "Depth (US survey ft),Incl (deg),Azim (deg)\n2000,5,90\n2100,5.5,91\n",
     {{2000 * TrialSurveyFoot, 5, 90}, {2100 * TrialSurveyFoot, 5.5, 91}},
     U::Heading,
     {"US survey"}},
    {"station_number_first_tvd_last",
     "Stn,MD(ft),Incl,Azim,TVD(ft)\n1,500,0.5,200,499.99\n2,600,0.75,205,599.98\n",
     InFeet({{500, 0.5, 200}, {600, 0.75, 205}}),
     U::Heading,
     {"Stn", "Incl", "Azim"}},
    {"bracketed_column_numbers_and_bracketed_units_row",
     "C1,C2,C3,C4\nDepth,Inc,Azi,DLS\n(m),(deg),(deg),(deg/30m)\n90,0.3,12,0.1\n120,0.6,14,0.3\n",
     {{90, 0.3, 12}, {120, 0.6, 14}},
     U::Line,
     {"C1,C2,C3,C4", "(m),(deg)"}},
    {"key_value_depth_unit_over_bare_heading",
     "DEPTH_UNIT=METRE\nMD,Inc,Azi\n210,1.5,33\n240,2.5,35\n",
     {{210, 1.5, 33}, {240, 2.5, 35}},
     U::Line,
     {"DEPTH_UNIT"}},
    {"angles_in_gon",
     "MD (m),INC (gon),AZI (gon)\n300,11.1111,44.4444\n330,12.2222,45.5556\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"gon"}},
    {"angles_in_radians",
     "MD [m],INC [rad],AZI [rad]\n300,0.174533,0.698132\n330,0.191986,0.715585\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"rad"}},
    {"depth_scale_x100_feet",
     "MD (x100 ft),INC,AZI\n10.00,5,30\n11.00,5.5,31\n",
     InFeet({{1000, 5, 30}, {1100, 5.5, 31}}),
     U::Heading,
     {"x100"}},
    {"hash_comments_over_depth_in_feet_spelt_out",
     "# Exported 2026-11-02 14:03\n# Survey program v3.1\nDepth (feet),Inclination,Azimuth\n750,1.25,260\n"
     "800,1.5,262\n",
     InFeet({{750, 1.25, 260}, {800, 1.5, 262}}),
     U::Heading,
     {"# Exported", "# Survey program"}},
    {"grid_convergence_key_line_over_true_azimuth",
     "Grid Convergence,0.45,deg\nMD (m),Inc (deg),Azimuth (True)\n500,8,140\n530,8.5,141\n",
     {{500, 8, 140}, {530, 8.5, 141}},
     U::Heading,
     {"Grid Convergence"}},
    {"no_heading_at_all",
     "1200.5,15.2,88.1\n1230.5,15.8,88.9\n",
     {{1200.5, 15.2, 88.1}, {1230.5, 15.8, 88.9}},
     U::Nothing,
     {"1200.5"}},
    {"units_row_spelt_out_after_a_blank_line",
     "MD,Incl,Azim\n\nfeet,degrees,degrees\n3000,45,270\n3100,47,271\n",
     InFeet({{3000, 45, 270}, {3100, 47, 271}}),
     U::Line,
     {"feet,degrees,degrees", "feet"}},
    {"wide_report_north_east_beside",
     "MD (m),TVD (m),Inc (\u00B0),Azi (\u00B0),North (m),East (m),DLS (\u00B0/30m)\n600,598.2,9,55,20.1,28.7,0.5\n"
     "630,627.8,10,56,22.9,32.8,1.1\n",
     {{600, 9, 55}, {630, 10, 56}},
     U::Heading,
     {"TVD"}},
    {"heading_on_two_lines_units_on_a_third",
     "Measured,Hole,Hole\nDepth,Inclination,Azimuth\nft,deg,deg\n4000,30,180\n4100,31,181\n",
     InFeet({{4000, 30, 180}, {4100, 31, 181}}),
     U::Line,
     {"Measured", "Hole", "ft,deg,deg"}},
    {"dips_negative_down",
     "Depth (m),Dip,Azimuth\n50,-80,135\n80,-79,136\n",
     {{50, 10, 135}, {80, 11, 136}},
     U::Heading,
     {"Dip", "-80"}},
    {"dotted_abbreviations_in_feet",
     "M.D. (ft),Incl. (deg),Azim. (deg)\n2500,12,300\n2600,13,301\n",
     InFeet({{2500, 12, 300}, {2600, 13, 301}}),
     U::Heading,
     {"M.D.", "Incl.", "Azim."}},
    {"quoted_depths_with_thousands_commas",
     "MD (m),INC,AZI\n\"1,250.00\",12.5,88.0\n\"1,280.00\",13.0,88.5\n",
     {{1250, 12.5, 88}, {1280, 13, 88.5}},
     U::Heading,
     {"1,250.00", "1,280.00"}},
    {"norwegian_names",
     "Dybde (m),Helning (\u00B0),Asimut (\u00B0)\n700,20,10\n730,21,11\n",
     {{700, 20, 10}, {730, 21, 11}},
     U::Heading,
     {"Dybde", "Helning", "Asimut"}},
    {"portuguese_names",
     "Profundidade (m),Inclina\u00E7\u00E3o (\u00B0),Azimute (\u00B0)\n820,25,190\n850,26,191\n",
     {{820, 25, 190}, {850, 26, 191}},
     U::Heading,
     {"Profundidade", "Inclina\u00E7\u00E3o", "Azimute"}},
    {"metric_heading_glued",
     "MD(m),INC(deg),AZI(deg)\n1500,33,222\n1530,34,223\n",
     {{1500, 33, 222}, {1530, 34, 223}},
     U::Heading,
     {"MD(m)"}},
    {"toolface_and_temperature_in_degf_beside",
     "MD (ft),Inc,Azi,GTF,Temp (degF)\n5000,40,95,-30,180\n5100,41,96,-28,182\n",
     InFeet({{5000, 40, 95}, {5100, 41, 96}}),
     U::Heading,
     {"GTF", "Temp"}},
    {"angles_in_mils",
     "MD (m),Inc (mil),Azi (mil)\n300,177.78,711.11\n330,195.56,728.89\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"mil"}},
    {"depths_in_kilofeet",
     "MD (kft),INC,AZI\n1.000,5,60\n1.100,6,61\n",
     InFeet({{1000, 5, 60}, {1100, 6, 61}}),
     U::Heading,
     {"kft"}},
};

// Fields separated otherwise than by commas: nothing goes in, and the
// refusal names the line and what separates its columns, not a unit or a
// heading the file does not have.
const TOperatorTrial OtherSeparatorTrials[] = {
    // Once refused as a depth column "in "m ° ° Inklination Azimut"", a unit it is not in.
    {"tab_separated_german",
     "Teufe [m]\tInklination [\u00B0]\tAzimut [\u00B0]\n120.0\t0.8\t301.5\n150.0\t1.6\t303.0\n",
     {{120, 0.8, 301.5}, {150, 1.6, 303}},
     U::Heading,
     {"Teufe", "Inklination", "separat"},
     false,
     {"which cannot be read"}},
    // Once asked about with the first station "250,5;3,..." called the heading.
    {"semicolons_and_decimal_commas_french",
     "Profondeur (m);Inclinaison (\u00B0);Azimut (\u00B0)\n250,5;3,2;210,0\n280,5;4,1;212,5\n",
     {{250.5, 3.2, 210}, {280.5, 4.1, 212.5}},
     U::Heading,
     {"Profondeur", "separat", ";"},
     false,
     {"its heading \"250\""}},
    // Once refused as a depth column "in "m deg deg Inc Azi"", a unit it is not in.
    {"whitespace_aligned_table",
     "   MD(m)     Inc(deg)    Azi(deg)\n   300.00      1.00       10.00\n   330.00      1.50       12.00\n",
     {{300, 1, 10}, {330, 1.5, 12}},
     U::Heading,
     {"MD(m)", "separat", "300.00"},
     false,
     {"which cannot be read"}},
};

// Each depth carries its unit: the messages say the depths are read in it,
// not in the program's unit for want of one in the file.
const TOperatorTrial UnitOnEachValueTrials[] = {
    // Once said "read in metres, as the Depth Unit says: the file names no unit" in a metric program.
    {"feet_written_on_each_depth",
     "MD,INC,AZI\n1000ft,5,100\n1100ft,6,101\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"1000ft", "ft"}},
    // Once said "read in feet, as the Depth Unit says: the file names no unit" in a feet program.
    {"metres_written_on_each_depth_with_space",
     "Depth,Inc,Azi\n300 m,2,15\n330 m,2.5,16\n",
     {{300, 2, 15}, {330, 2.5, 16}},
     U::Values,
     {"300 m"}},
};

// A grid azimuth beside the true one: the stations' azimuths are from true
// north, so the true column is read, and the question names both.
const TOperatorTrial GridBesideTrueTrials[] = {
    // Once stored 39 and 40 from "Azimuth (Grid)", unasked, with "Azimuth (True)" beside it holding 40 and 41.
    {"grid_azimuth_before_true_azimuth",
     "MD (m),Inc,Azimuth (Grid),Azimuth (True)\n300,10,39,40\n330,11,40,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Grid"}},
    // The same as other languages spell it: "Azimut (grid)" was taken before the plain "Azimut".
    {"grid_azimut_before_azimut",
     "MD (m),Inc,Azimut (grid),Azimut\n300,10,39,40\n330,11,40,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"grid"}},
};

// Picks by position whose values say the column holds another kind: an
// azimuth of 180 under an unknown name read as an inclination, a remark
// under the stations, a value out of range in another column than the one
// the refusal names.
const TOperatorTrial PositionPickProbes[] = {
    // An azimuth of 180 is refused as an inclination "straight up", not as out of range: Yes stores the rest swapped.
    {"probe_azimuth_180_under_unknown_names",
     "Tiefe,Richtung,Neigung\n300,40,10\n600,180,20\n",
     {{300, 10, 40}, {600, 20, 180}},
     U::Nothing,
     {"Richtung", "Neigung"},
     true},
    // The remark's words " is outside " turn the question into a refusal that blames the depth column.
    {"probe_remark_under_stations_says_is_outside",
     "Tiefe,Neigung,Richtung\n300,10,40\n600,20,45\nRemark,bit is outside the shoe,checked\n",
     {{300, 10, 40}, {600, 20, 45}},
     U::Nothing,
     {"Remark", "Tiefe", "Neigung", "Richtung"},
     false,
     {"may hold something else"}},
    // The azimuth "-5" is out of range, yet the refusal blames the depth column "Tiefe", the first pick unnamed.
    {"probe_azimuth_out_of_range_blamed_on_the_depth",
     "Tiefe,Neigung,Richtung\n300,10,40\n330,11,41\n360,12,-5\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Nothing,
     {"-5", "Richtung"},
     false,
     {"the heading \"Tiefe\" of the depth column"}},
    // The inclination "200" under the named "INC" is out of range, yet the refusal blames "Richtung".
    {"probe_named_inclination_out_of_range_blamed_on_the_azimuth",
     "MD,INC,Richtung\n300,10,40\n330,11,41\n360,200,45\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Nothing,
     {"200", "Richtung"},
     false,
     {"the heading \"Richtung\" of the azimuth column"}},
};

// A listing without a heading is read in the usual column order, and a line
// whose value is out of range is asked about, not the whole listing refused.
const TOperatorTrial HeadlessProbes[] = {
    // No heading: the columns mean depth, inclination, azimuth, as the
    // dialog's picks show; an inclination of 200 is named and its line left.
    {"no_heading_inclination_out_of_range",
     "300,40,10\n600,200,20\n",
     {{300, 40, 10}, {600, 200, 20}},
     U::Nothing,
     {"\"200\""}},
    // Feet spelt with dots in brackets: a unit this program does not read, named as written, not as "()".
    {"dotted_unit_in_brackets",
     "Depth (F.T.),Inc,Azi\n1000,5,60\n1100,6,61\n",
     InFeet({{1000, 5, 60}, {1100, 6, 61}}),
     U::Heading,
     {"\"F.T.\""},
     false,
     {"\"()\""}},
    // No heading, but key lines above the stations: their unit and north are read or asked about all the same.
    {"no_heading_key_line_units_feet",
     "Units: ft\n300,10,40\n330,11,41\n",
     InFeet({{300, 10, 40}, {330, 11, 41}}),
     U::Line,
     {"Units: ft"}},
    {"no_heading_title_then_depth_unit_metres",
     "Survey listing\nDepth Unit: m\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Line,
     {"Depth Unit: m"}},
    // No heading, the depths' unit in a column of its own after the angles: asked about at Load, naming it.
    {"no_heading_unit_column_feet",
     "1000,5,100,ft\n1100,6,101,ft\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"\"ft\" under column 4"},
     false,
     {"names no unit"}},
};

// A second operator's trial of the head's newer rules: key lines giving
// other lengths, headings in other scripts, picks by position with values
// out of range, azimuths from other norths, units on each depth, and
// comma-separated files whose titles hold other separators.
const TOperatorTrial SecondTrials[] = {
    // US survey feet, said by a comma-separated key line "DEPTH UNIT,US ft".
    {"key_line_us_ft_after_a_comma",
     "DEPTH UNIT,US ft\nMD,INC,AZI\n3000,5,90\n3100,5.5,91\n",
     {{3000 * TrialSurveyFoot, 5, 90}, {3100 * TrialSurveyFoot, 5.5, 91}},
     U::Line,
     {"US ft"}},
    // Thousands of feet, said by a key line: 1.000 is 1000 ft.
    {"key_line_units_kft",
     "Units: kft\nMD,INC,AZI\n1.000,5,60\n1.100,6,61\n",
     InFeet({{1000, 5, 60}, {1100, 6, 61}}),
     U::Line,
     {"kft"}},
    // Russian heading: depths in metres (Cyrillic "m"), angles in degrees.
    {"russian_heading_cyrillic_metres",
     "\u0413\u043B\u0443\u0431\u0438\u043D\u0430 (\u043C),\u0417\u0435\u043D\u0438\u0442 (\u0433\u0440\u0430\u0434),"
     "\u0410\u0437\u0438\u043C\u0443\u0442 (\u0433\u0440\u0430\u0434)\n400,6.5,75\n430,7.25,76.5\n",
     {{400, 6.5, 75}, {430, 7.25, 76.5}},
     U::Heading,
     {"(\u043C)", "\u0413\u043B\u0443\u0431\u0438\u043D\u0430"}},
    // Japanese title and heading, no unit anywhere: depths in the program's unit.
    {"japanese_title_and_heading",
     "\u5751\u4E95\u540D: \u8A66\u9A131\u53F7\n\u6E2C\u6DF1,\u50BE\u659C,\u65B9\u4F4D\n100,1,10\n130,2,12\n",
     {{100, 1, 10}, {130, 2, 12}},
     U::Nothing,
     {"\u6E2C\u6DF1", "\u50BE\u659C", "\u65B9\u4F4D", "\u5751\u4E95\u540D"}},
    // Unknown names; the second line's inclination -3 and azimuth 400 are both out of range.
    {"position_two_columns_out_of_range",
     "Profundidad,Ang,Rumbo\n300,10,40\n330,-3,400\n360,12,42\n",
     {{300, 10, 40}, {360, 12, 42}},
     U::Nothing,
     {"Ang", "Rumbo"},
     false,
     {"\"Profundidad\" of the depth column"}},
    // An inclination of 180 under an unknown name: straight up, no hole's.
    {"position_inclination_180_under_unknown_name",
     "Tiefe,Winkel,Richtung\n300,10,40\n330,180,41\n",
     {{300, 10, 40}},
     U::Nothing,
     {"Winkel", "180"}},
    // A note above the heading says " is outside "; the stations are sound.
    {"note_is_outside_above_the_heading",
     "Note: well is outside the lease line,,\nTiefe,Neigung,Richtung\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Nothing,
     {"Note", "Tiefe", "Neigung", "Richtung"},
     false,
     {"may hold something else"}},
    // A magnetic azimuth before the true one: the true one is meant.
    {"magnetic_azimuth_before_true",
     "MD (m),Inc,Azi (mag),Azi (true)\n300,10,38,40\n330,11,39,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"mag"}},
    // A grid azimuth written "G.N.", with the convergence given above: true is grid + 1.5.
    {"grid_azimuth_dotted_gn_with_convergence",
     "Grid Convergence: 1.5 deg\nMD (m),Inc,Azim (G.N.)\n300,10,38.5\n330,11,39.5\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"G.N.", "Grid Convergence"}},
    // Names glued by underscores, the azimuth from grid north; convergence in a comment.
    {"grid_azimuth_underscored_names",
     "# grid convergence +1.5 deg\nMD_M,INC_DEG,AZI_GRID_DEG\n300,10,38.5\n330,11,39.5\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"AZI_GRID_DEG", "GRID"}},
    // Grid azimuths first, true ones after, marked GN and TN.
    {"gn_azimuth_before_tn_azimuth",
     "MD,Inc,Azi GN,Azi TN\n300,10,38.5,40\n330,11,39.5,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Nothing,
     {"GN", "TN"}},
    // Each depth carries its own unit, feet on one and metres on the other.
    {"depths_carry_mixed_units",
     "MD,INC,AZI\n1000ft,5,100\n330m,6,101\n",
     {{1000 * TrialFoot, 5, 100}, {330, 6, 101}},
     U::Values,
     {"1000ft", "330m"}},
    // The heading says metres, each depth says feet: the depths' own unit is meant.
    {"depths_in_feet_under_a_metre_heading",
     "MD (m),INC,AZI\n1000 ft,5,100\n1100 ft,6,101\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"1000 ft", "MD (m)"}},
    // A foot mark on each depth.
    {"foot_mark_on_each_depth",
     "MD,INC,AZI\n1000',5,100\n1100',6,101\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"1000'"}},
    // "ft." with its dot on each depth.
    {"dotted_ft_on_each_depth",
     "MD,INC,AZI\n1000 ft.,5,100\n1100 ft.,6,101\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"1000 ft."}},
    // A key line of a megabyte with a NUL and control characters: no unit of this program's.
    {"key_line_of_a_megabyte_with_nul",
     "Depth Unit: " + std::string(1 << 20, 'f') + std::string("\0t\x01\x7f", 4) + "\nMD,INC,AZI\n300,10,40\n",
     {{300, 10, 40}},
     U::Nothing,
     {"Depth Unit"}},
};

constexpr double TrialFathom = 6 * TrialFoot;

class SurveyLogOperatorTrial : public SurveyLogImportHead, public ::testing::WithParamInterface<TOperatorTrial> {};

TEST_P(SurveyLogOperatorTrial, StoredAsMeantOrTheQuestionOrRefusalNamesTheText)
{
    qvp::TDecimalSeparatorOverride dot('.');
    const TOperatorTrial& trial = GetParam();
    std::filesystem::create_directories(QV_ARTEFACT_DIR);
    std::ofstream table(std::string(QV_ARTEFACT_DIR) + "/operator_trial_" + trial.name + ".txt");
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    const auto names = [&](const std::string& text) {
        return std::any_of(trial.names.begin(), trial.names.end(),
                           [&](const std::string& word) { return lower(text).find(lower(word)) != std::string::npos; });
    };
    for (const bool metric : {true, false}) {
        for (const bool yes : {true, false}) {
            EmptyLog();
            Display().SetMetric(metric);
            auto dialog = std::make_unique<TSurveyLogOptions>(nullptr, 0, Display(), s.survey.Logs(), "Well 7");
            dialog->show();
            op.file = s.survey.folder / "survey.csv";
            WriteFileBytes(op.file, trial.listing);
            op.yes = yes;
            op.boxes.clear();
            dialog->ImportStationsBtn->click();
            if (!dialog->ImportedLines().empty()) dialog->CreateStationsBtn->click();
            const std::string redLine = dialog->ErrorLabelPanel->text().toStdString();
            const std::vector<TSurveyLogStation> stored = Stored();

            std::vector<std::string> questions;
            std::string said = redLine, finished;
            std::ostringstream seen;
            seen << trial.name << " in a " << (metric ? "metric" : "feet") << " program, answering "
                 << (yes ? "Yes" : "No") << ":";
            for (const auto& box : op.boxes) {
                seen << (box.Question() ? "\n  asked: " : "\n  told: ") << box.Text;
                if (box.Question()) questions.push_back(box.Text);
                else if (box.Text.rfind("Finished adding stations", 0) == 0) finished = box.Text;
                said += "\n" + box.Text;
            }
            if (!redLine.empty()) seen << "\n  red line: " << redLine;
            seen << "\n  stored:";
            for (const auto& station : stored)
                seen << " " << station.GetDepth() << " m/" << station.GetInclination() / Deg << "/"
                     << station.GetAzimuth() / Deg;

            std::vector<std::array<double, 3>> meant = trial.meant;
            if (trial.from == U::Nothing && !metric) meant = InFeet(meant);
            const auto isMeant = [&](const TSurveyLogStation& station) {
                return std::any_of(meant.begin(), meant.end(), [&](const std::array<double, 3>& m) {
                    return std::abs(station.GetDepth() - m[0]) <= 1e-3 &&
                           std::abs(station.GetInclination() / Deg - m[1]) <= 1e-3 &&
                           std::abs(station.GetAzimuth() / Deg - m[2]) <= 1e-3;
                });
            };
            const bool asMeant = stored.size() == meant.size() && std::all_of(stored.begin(), stored.end(), isMeant);
            const bool asked = !questions.empty();
            const bool askedNaming = std::any_of(questions.begin(), questions.end(), names);
            const char* outcome = stored.empty() ? (asked ? "asked, nothing stored" : "refused")
                                  : asMeant ? (asked ? "stored as meant after a question" : "stored as meant unasked")
                                  : askedNaming ? "asked and stored otherwise naming the difference"
                                                : "WRONG";
            seen << "\n  outcome: " << outcome;
            const std::string what = seen.str();
            std::string printable = what;
            std::replace(printable.begin(), printable.end(), '\r', '|');
            table << printable << "\n\n";

            EXPECT_STRNE(outcome, "WRONG") << what;
            EXPECT_TRUE(!trial.mustRefuse || stored.empty()) << "a column picked by position holds another kind\n"
                                                             << what;
            for (const std::string& untrue : trial.unsaid)
                EXPECT_EQ(said.find(untrue), std::string::npos) << "untrue message\n" << what;
            // After No, nothing goes in.
            EXPECT_TRUE(!asked || yes || stored.empty()) << what;
            // Nothing stored: the question or refusal names the text.
            EXPECT_TRUE(!stored.empty() || names(said) || (asked && !yes && askedNaming)) << what;
            if (!stored.empty()) {
                // The message says where the depths' unit came from, truly.
                const std::string sentence = HeadDepthSentence(finished);
                EXPECT_NE(sentence, "") << what;
                EXPECT_TRUE(trial.from == U::Heading || sentence.find("as the heading says") == std::string::npos)
                    << "untrue message\n"
                    << what;
                EXPECT_TRUE(trial.from == U::Nothing || sentence.find("names no unit") == std::string::npos)
                    << "untrue message\n"
                    << what;
            }
            // Each box of the Yes run at the size an operator reads it.
            for (std::size_t n = 0; yes && n < op.boxes.size(); ++n) {
                const auto& box = op.boxes[n];
                auto shown = qvp::TQtUserDialogs::BuildMessageBox(box.Text, "Survey Log Options", box.Flags, nullptr);
                shown->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get(), 60000));
                SaveScreenshot(*shown, std::string("operator_trial_") + (metric ? "metric_" : "feet_") + trial.name +
                                           "_" + std::to_string(n + 1));
                ExpectReadable(*shown);
            }
        }
    }
}

const auto TrialName = [](const ::testing::TestParamInfo<TOperatorTrial>& info) { return info.param.name; };
INSTANTIATE_TEST_SUITE_P(Listings, SurveyLogOperatorTrial, ::testing::ValuesIn(OperatorTrials), TrialName);
INSTANTIATE_TEST_SUITE_P(OtherSeparators, SurveyLogOperatorTrial, ::testing::ValuesIn(OtherSeparatorTrials), TrialName);
INSTANTIATE_TEST_SUITE_P(UnitOnEachValue, SurveyLogOperatorTrial, ::testing::ValuesIn(UnitOnEachValueTrials),
                         TrialName);
INSTANTIATE_TEST_SUITE_P(GridBesideTrue, SurveyLogOperatorTrial, ::testing::ValuesIn(GridBesideTrueTrials), TrialName);
INSTANTIATE_TEST_SUITE_P(PositionPickProbes, SurveyLogOperatorTrial, ::testing::ValuesIn(PositionPickProbes),
                         TrialName);
INSTANTIATE_TEST_SUITE_P(SecondTrial, SurveyLogOperatorTrial, ::testing::ValuesIn(SecondTrials), TrialName);
INSTANTIATE_TEST_SUITE_P(Headless, SurveyLogOperatorTrial, ::testing::ValuesIn(HeadlessProbes),
                         TrialName);

// Found in the second trial: what a box must say, what
// none may, and the azimuth the first station must hold where one goes in.
TEST_F(SurveyLogImportHead, SecondTrialFindingsTheQuestionsSayWhatTheFileSays)
{
    qvp::TDecimalSeparatorOverride dot('.');
    struct TCase {
        const char* listing;
        std::vector<std::string> said, unsaid;
        // The first station's azimuth in degrees where stored; negative for any.
        double azimuth = -1;
    };
    const TCase cases[] = {
        // Both the inclination -3 and the azimuth 400 of line 3 are out of range: both columns are named.
        {"Profundidad,Ang,Rumbo\n300,10,40\n330,-3,400\n360,12,42\n",
         {"\"Ang\" of the inclination column", "\"Rumbo\" of the azimuth column",
          "Line 3 skipped: azimuth \"400\" is outside 0 to 360 degrees. Inclination \"-3\" is outside 0 to 180 degrees."},
         {}},
        // A depth that is no number first: the out-of-range inclination after it still names its column, and
        // the line's reason says it.
        {"Profundidad,Ang,Rumbo\n300,10,40\nabc,-3,41\n360,12,42\n",
         {"\"Ang\" of the inclination column",
          "Line 3 skipped: depth \"abc\" is not a number. Inclination \"-3\" is outside 0 to 180 degrees."},
         {}},
    };
    for (const TCase& c : cases) {
        for (const bool metric : {true, false}) {
            EmptyLog();
            Display().SetMetric(metric);
            auto dialog = std::make_unique<TSurveyLogOptions>(nullptr, 0, Display(), s.survey.Logs(), "Well 7");
            dialog->show();
            op.file = s.survey.folder / "listing.csv";
            WriteFileBytes(op.file, c.listing);
            op.yes = true;
            op.boxes.clear();
            dialog->ImportStationsBtn->click();
            if (!dialog->ImportedLines().empty()) dialog->CreateStationsBtn->click();
            std::string says;
            for (const auto& box : op.boxes) says += box.Text + "\n";
            says += dialog->ErrorLabelPanel->text().toStdString();
            const std::vector<TSurveyLogStation> stored = Stored();
            const std::string seen = std::string(c.listing) + (metric ? "metric\n" : "feet\n") + says;
            for (const std::string& word : c.said) EXPECT_NE(says.find(word), std::string::npos) << seen;
            for (const std::string& word : c.unsaid) EXPECT_EQ(says.find(word), std::string::npos) << seen;
            // The last box, the refusal naming the columns, whole at the size an operator reads it.
            if (!op.boxes.empty()) {
                const auto& box = op.boxes.back();
                auto shown = qvp::TQtUserDialogs::BuildMessageBox(box.Text, "Survey Log Options", box.Flags, nullptr);
                shown->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get(), 60000));
                SaveScreenshot(*shown, std::string("second_trial_findings_") + std::to_string(&c - cases) +
                                           (metric ? "_metric" : "_feet"));
                ExpectReadable(*shown);
            }
            if (c.azimuth >= 0 && !stored.empty()) {
                EXPECT_NEAR(stored.front().GetAzimuth() / Deg, c.azimuth, 1e-6) << seen;
            }
        }
    }
}

// Depths of no one unit, and keys naming the depths' unit in a length this
// program does not read: asked about or refused, never read in the Depth
// Unit without a word.
const TOperatorTrial DepthUnitTrials[] = {
    // Once read in the program's unit, "the file names no unit", though line 1 says fathoms.
    {"key_line_depths_in_fathoms",
     "Depth Unit: fathoms\nMD,Inc,Azi\n50,1,10\n60,2,12\n",
     {{50 * TrialFathom, 1, 10}, {60 * TrialFathom, 2, 12}},
     U::Line,
     {"fathoms"},
     false,
     {"names no unit"}},
    {"key_line_depths_in_centimetres",
     "Depth Unit: cm\nMD,Inc,Azi\n30000,1,10\n36000,2,12\n",
     {{300, 1, 10}, {360, 2, 12}},
     U::Line,
     {"cm"},
     false,
     {"names no unit"}},
    {"key_line_length_unit_millimetres",
     "Length unit: mm\nMD,Inc,Azi\n300000,1,10\n360000,2,12\n",
     {{300, 1, 10}, {360, 2, 12}},
     U::Line,
     {"mm"},
     false,
     {"names no unit"}},
    {"key_line_units_of_depth_inches",
     "Units of depth: inches\nMD,Inc,Azi\n12000,1,10\n14400,2,12\n",
     InFeet({{1000, 1, 10}, {1200, 2, 12}}),
     U::Line,
     {"inches"},
     false,
     {"names no unit"}},
    // "in" alone, which titles use as a word, given as the depths' unit by its key.
    {"key_line_depth_units_in",
     "Depth Units: in\nMD,Inc,Azi\n12000,1,10\n14400,2,12\n",
     InFeet({{1000, 1, 10}, {1200, 2, 12}}),
     U::Line,
     {"\"in\""},
     false,
     {"names no unit"}},
    // A key of units alone whose value is a length no depth is read in.
    {"key_line_units_fathoms",
     "Units: fathoms\nMD,Inc,Azi\n50,1,10\n60,2,12\n",
     {{50 * TrialFathom, 1, 10}, {60 * TrialFathom, 2, 12}},
     U::Line,
     {"fathoms"},
     false,
     {"names no unit"}},
    // Two keys, one in a unit that cannot be read: refused, never read in the other.
    {"key_lines_feet_then_fathoms",
     "Depth Unit: ft\nDepth Unit: fathoms\nMD,INC,AZI\n50,10,40\n60,11,41\n",
     {{50 * TrialFathom, 10, 40}, {60 * TrialFathom, 11, 41}},
     U::Line,
     {"fathoms"},
     false,
     {"as line 1 says"}},
    // Once stored in a metric program as 304.8 m, 1100 m, 1200 m, unasked (told after).
    {"feet_written_on_the_first_depth_only",
     "MD,INC,AZI\n1000ft,5,100\n1100,6,101\n1200,7,102\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}, {1200, 7, 102}}),
     U::Values,
     {"1000ft", "none"}},
    // Metres on the first depth only: in a feet program the rest would go in as feet.
    {"metres_written_on_the_first_depth_only",
     "MD,INC,AZI\n300m,5,100\n330,6,101\n",
     {{300, 5, 100}, {330, 6, 101}},
     U::Values,
     {"300m", "none"}},
    // A bare depth first, then a depth in feet and one in metres.
    {"bare_depth_before_feet_and_metres",
     "MD,INC,AZI\n300,5,100\n1100 ft,6,101\n400 m,7,102\n",
     {{300, 5, 100}, {1100 * TrialFoot, 6, 101}, {400, 7, 102}},
     U::Values,
     {"\"300\"", "1100 ft", "400 m"}},
};
INSTANTIATE_TEST_SUITE_P(DepthUnit, SurveyLogOperatorTrial, ::testing::ValuesIn(DepthUnitTrials), TrialName);

// What the boxes say of depths of no one unit and of keys naming a length
// no depth is read in; a key's unit and a heading's say the same of one.
TEST_F(SurveyLogImportHead, DepthsOfNoOneUnitAndUnreadableKeysAreAskedOrRefusedSayingWhatTheFileSays)
{
    qvp::TDecimalSeparatorOverride dot('.');
    struct TCase {
        const char* listing;
        bool yes;
        // Said by some box in the metric program and in the feet one.
        std::vector<std::string> metricSaid, feetSaid;
        std::vector<std::string> unsaid;
        // Depths stored in metres in the metric program and in the feet one.
        std::vector<double> metricStored, feetStored;
    };
    const double ft = 0.3048;
    const TCase cases[] = {
        // The question names an example of each and the unit the bare ones would be read in; No stores nothing.
        {"MD,INC,AZI\n1000ft,5,100\n1100,6,101\n1200,7,102\n",
         false,
         {"\"1000ft\" is read in feet (1 depth)", "\"1100\" carries no unit and would be read in metres", "(2 depths)",
          "Create the 3 stations so?", "No station was created."},
         {"\"1100\" carries no unit and would be read in feet", "No station was created."},
         {"Finished"},
         {},
         {}},
        // Yes stores them as the question said, and the finished message says so, truly.
        {"MD,INC,AZI\n1000ft,5,100\n1100,6,101\n1200,7,102\n",
         true,
         {"2 depths carry none and are read in metres, as the Depth Unit says and as confirmed."},
         {"2 depths carry none and are read in feet, as the Depth Unit says and as confirmed."},
         {},
         {1000 * ft, 1100, 1200},
         {1000 * ft, 1100 * ft, 1200 * ft}},
        // Units that differ from each other, none bare.
        {"MD,INC,AZI\n1000ft,5,100\n330m,6,101\n",
         false,
         {"The depths of the table carry different units: \"1000ft\" is read in feet (1 depth); \"330m\" is read in "
          "metres (1 depth)."},
         {"The depths of the table carry different units:"},
         {"carries no unit", "Finished"},
         {},
         {}},
        // One unit on each depth: nothing is asked.
        {"MD,INC,AZI\n1000ft,5,100\n1100ft,6,101\n",
         false,
         {"Depths are read in feet, as each depth says"},
         {"Depths are read in feet, as each depth says"},
         {"carry a unit", "different units", "No station was created."},
         {1000 * ft, 1100 * ft},
         {1000 * ft, 1100 * ft}},
        // Once read in feet "as line 1 says" though line 2 says fathoms.
        {"Depth Unit: ft\nDepth Unit: fathoms\nMD,INC,AZI\n300,10,40\n330,11,41\n",
         true,
         {"Line 2 gives the depths the unit \"fathoms\", which cannot be read"},
         {"Line 2 gives the depths the unit \"fathoms\", which cannot be read"},
         {"as line 1 says"},
         {},
         {}},
        // Thousands of feet given by a key line and by the heading: refused alike, naming the unit (no
        // heading reads "kft" as feet).
        {"Units: kft\nMD,INC,AZI\n1.000,5,60\n1.100,6,61\n",
         true,
         {"Line 1 gives the depths the unit \"kft\", which cannot be read: only m and ft."},
         {"Line 1 gives the depths the unit \"kft\", which cannot be read: only m and ft."},
         {"Finished"},
         {},
         {}},
        {"MD (kft),INC,AZI\n1.000,5,60\n1.100,6,61\n",
         true,
         {"The depth column \"MD (kft)\" is in \"kft\", which cannot be read: only m and ft."},
         {"The depth column \"MD (kft)\" is in \"kft\", which cannot be read: only m and ft."},
         {"Finished"},
         {},
         {}},
    };
    for (const TCase& c : cases) {
        for (const bool metric : {true, false}) {
            EmptyLog();
            Display().SetMetric(metric);
            auto dialog = std::make_unique<TSurveyLogOptions>(nullptr, 0, Display(), s.survey.Logs(), "Well 7");
            dialog->show();
            op.file = s.survey.folder / "listing.csv";
            WriteFileBytes(op.file, c.listing);
            op.yes = c.yes;
            op.boxes.clear();
            dialog->ImportStationsBtn->click();
            if (!dialog->ImportedLines().empty()) dialog->CreateStationsBtn->click();
            std::string says;
            for (const auto& box : op.boxes) says += box.Text + "\n";
            says += dialog->ErrorLabelPanel->text().toStdString();
            std::vector<double> depths;
            for (const TSurveyLogStation& station : Stored()) depths.push_back(station.GetDepth());
            const std::string seen =
                std::string(c.listing) + (metric ? "metric, " : "feet, ") + (c.yes ? "Yes\n" : "No\n") + says;
            for (const std::string& word : metric ? c.metricSaid : c.feetSaid)
                EXPECT_NE(says.find(word), std::string::npos) << word << "\n" << seen;
            for (const std::string& word : c.unsaid)
                EXPECT_EQ(says.find(word), std::string::npos) << word << "\n" << seen;
            const std::vector<double>& meant = metric ? c.metricStored : c.feetStored;
            ASSERT_EQ(depths.size(), meant.size()) << seen;
            for (std::size_t n = 0; n < meant.size(); ++n) EXPECT_NEAR(depths[n], meant[n], 1e-6) << seen;
        }
    }
}
// Separators found in the second trial: a comma file whose titles hold
// single blanks goes in; a tab table under a comma title is named as such.
const TOperatorTrial SecondTrialSeparators[] = {
    // Once refused at Load as "separated by spaces", though commas separate its columns.
    {"comma_file_titles_of_four_words_and_time_stamps",
     "Client: North Sea Energy\nWell: Tarn 4 Pilot\n"
     "Measured Depth (m),Inclination (deg),Azimuth (deg),Time Stamp\n300,10,40,2026-11-02 14:03\n"
     "330,11,41,2026-11-02 14:09\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Measured Depth"},
     false,
     {"not by commas"}},
    // Once not refused at Load: the comma title was offered as the heading, the tabs never named.
    {"tab_table_under_a_comma_title",
     "Well,Tarn 4,Rig,K12\nMD\tInc\tAzi\n100\t1\t10\n130\t2\t12\n",
     {{100, 1, 10}, {130, 2, 12}},
     U::Nothing,
     {"separat"}},
};
INSTANTIATE_TEST_SUITE_P(SecondTrialSeparators, SurveyLogOperatorTrial, ::testing::ValuesIn(SecondTrialSeparators),
                         TrialName);

// The north of the azimuths, said by a heading's words after the name or
// by a line above the stations: the true column is read and the others
// named, a grid or magnetic one is asked about naming the words.
TEST_F(SurveyLogImportHead, TheAzimuthsNorthIsReadFromWordsAfterTheNameOrALineAbove)
{
    qvp::TDecimalSeparatorOverride dot('.');
    struct TCase {
        const char* listing;
        // Texts a question must say, and texts nothing may say.
        std::vector<std::string> asked, unsaid;
        // The first station's azimuth in degrees after Yes.
        double azimuth;
    };
    const std::string notNamed = "names no azimuth column";
    const TCase cases[] = {
        // Grid and true columns headed without brackets: the true one is read, the grid one named.
        {"MD (m),Inc,Azi Grid,Azi True\n300,10,39,40\n330,11,40,41\n",
         {"\"Azi Grid\"", "\"Azi True\""},
         {notNamed},
         40},
        {"MD,Inc,Azi GN,Azi TN\n300,10,38.5,40\n330,11,39.5,41\n", {"\"Azi GN\"", "\"Azi TN\""}, {notNamed}, 40},
        {"MD (m),Inc,Azi MN,Azi\n300,10,39,40\n330,11,40,41\n", {"\"Azi MN\"", "from true north"}, {notNamed}, 40},
        {"MD (m),Inc,Azimuth Magnetic,Azimuth True North\n300,10,39,40\n330,11,40,41\n",
         {"\"Azimuth Magnetic\"", "\"Azimuth True North\""},
         {notNamed},
         40},
        // One column of another north: read as written, asked about.
        {"MD (m),Inc,Azi GN\n300,10,38.5\n330,11,39.5\n",
         {"\"GN\" in the heading \"Azi GN\" says grid north"},
         {notNamed},
         38.5},
        // A north spelt with dots, in brackets or not.
        {"MD (m),Inc,Azim (G.N.)\n300,10,38.5\n330,11,39.5\n",
         {"\"G.N.\" in the heading", "grid north"},
         {"\"()\""},
         38.5},
        {"MD (m),Inc,Azi G.N.\n300,10,38.5\n330,11,39.5\n",
         {"\"G.N.\" in the heading", "grid north"},
         {notNamed},
         38.5},
        {"MD (m),Inc,Azi (M.N.)\n300,10,38.5\n330,11,39.5\n",
         {"\"M.N.\" in the heading", "magnetic north"},
         {"\"()\""},
         38.5},
        // A line above the stations that says the azimuths' north.
        {"North Reference: Grid\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
         {"Line 1 \"North Reference: Grid\" says grid north, and no grid convergence is applied; azimuths are read as "
          "written"},
         {},
         40},
        {"Azimuth reference: Grid North\nMD (m),INC,AZI\n300,10,40\n330,11,41\n", {"says grid north"}, {}, 40},
        {"Well: A-7\nNorth: Magnetic\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
         {"Line 2 \"North: Magnetic\" says magnetic north, and no declination is applied"},
         {},
         40},
        {"Azimuths referenced to grid north\nMD (m),INC,AZI\n300,10,40\n330,11,41\n", {"says grid north"}, {}, 40},
        {"North Reference,Grid\nMD (m),INC,AZI\n300,10,40\n330,11,41\n", {"says grid north"}, {}, 40},
        {"North Reference: Grid / Magnetic\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
         {"names grid and magnetic north"},
         {},
         40},
        // ... with no heading under it: the columns are picked by position, the line's north still asked about.
        {"North Reference: Grid\n300,10,40\n330,11,41\n", {"says grid north"}, {}, 40},
        {"Survey listing\nNorth: Magnetic\n300,10,40\n330,11,41\n", {"says magnetic north"}, {}, 40},
        // ... and near misses: true north, a convergence or a declination given.
        {"North Reference: True North\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
         {},
         {"grid north", "magnetic north"},
         40},
        {"Grid Convergence: 1.5 deg\nMD (m),INC,AZI\n300,10,40\n330,11,41\n", {}, {"grid north"}, 40},
        {"Magnetic Declination: 2.1\nMD (m),INC,AZI\n300,10,40\n330,11,41\n", {}, {"magnetic north"}, 40},
    };
    for (const TCase& c : cases) {
        for (const bool metric : {true, false}) {
            const auto dialog = ImportAnsweringYes(c.listing, metric);
            std::string asked, says = dialog->ErrorLabelPanel->text().toStdString();
            for (const auto& box : op.boxes) (box.Question() ? asked : says) += box.Text + "\n";
            says += asked;
            const std::vector<TSurveyLogStation> stored = Stored();
            const std::string seen = std::string(c.listing) + (metric ? "metric\n" : "feet\n") + says;
            for (const std::string& word : c.asked) EXPECT_NE(asked.find(word), std::string::npos) << seen;
            for (const std::string& word : c.unsaid) EXPECT_EQ(says.find(word), std::string::npos) << seen;
            ASSERT_EQ(stored.size(), 2U) << seen;
            EXPECT_NEAR(stored.front().GetAzimuth() / Deg, c.azimuth, 1e-6) << seen;
            // Each question at the size an operator reads it.
            for (std::size_t n = 0; metric && n < op.boxes.size(); ++n) {
                if (!op.boxes[n].Question()) continue;
                auto shown = qvp::TQtUserDialogs::BuildMessageBox(op.boxes[n].Text, "Survey Log Options",
                                                                  op.boxes[n].Flags, nullptr);
                shown->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get(), 60000));
                SaveScreenshot(*shown, "azimuth_north_" + std::to_string(&c - cases) + "_" + std::to_string(n + 1));
                ExpectReadable(*shown);
            }
        }
    }
}

// A reviewer's near misses of the north rule: lines and headings that look
// like a north of the azimuths and mean true north, and ones that give grid
// or magnetic north in words the rule may not know. Where the file gives
// another north than true, the true azimuths are not in the file: the
// `meant` azimuth is then one the file does not hold, so anything stored
// must come after a question naming the north.
const TOperatorTrial NorthNearMisses[] = {
    // Grid north, glued to the azimuth's name by a dash.
    {"north_heading_azim_dash_grid",
     "MD (m),INC,AZIM-GRID\n300,10,40\n330,11,41\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"AZIM-GRID"}},
    // Magnetic north, written after the azimuth's unit.
    {"north_heading_mn_after_the_unit",
     "MD (m),Inc (deg),Az (deg) MN\n300,10,40\n330,11,41\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"\"Az (deg) MN\"", "\"MN\""}},
    // Grid north, as dotted letters after a north key.
    {"north_ref_dotted_gn",
     "North Ref.: G.N.\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"North Ref.: G.N.", "G.N."}},
};
INSTANTIATE_TEST_SUITE_P(NorthNearMisses, SurveyLogOperatorTrial, ::testing::ValuesIn(NorthNearMisses), TrialName);

// Findings of the same trial, kept until mended: each fails today for the
// reason given first above it.
const TOperatorTrial NorthNearMissFindings[] = {
    // Asked as "says grid north", the quote cut before "to true north".
    // True north: the grid azimuths were turned into true ones.
    {"north_converted_from_grid_to_true",
     "Azimuths converted from grid north to true north\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"converted from grid north"},
     false,
     {"says grid north"}},
    // Asked as "says magnetic north", the quote cut before "true north by 2.3 deg".
    // True north: the magnetic azimuths were corrected to true ones.
    {"north_magnetic_corrected_to_true",
     "Magnetic north corrected to true north by 2.3 deg\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Magnetic north corrected"},
     false,
     {"says magnetic north"}},
    // Asked as line 1 "says grid north"; line 2, the azimuths' own north, is not weighed.
    // True north: the first line names the map's grid, the second the azimuths' north.
    {"north_map_grid_line_then_true_north",
     "Map Grid: UTM Zone 31 North\nNorth Reference: True North\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Map Grid", "North Reference"},
     false,
     {"says grid north"}},
    // Only "passed over": no box says grid north, the finished message nothing of the line.
    // Grid north, given by a key the rule may not know ("datum").
    {"north_azimuth_datum_grid",
     "Azimuth datum: Grid\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"grid north"}},
    // Only "passed over" ("correction" ends the look for a north): no box says grid north.
    // Grid north: the total correction turns magnetic azimuths into grid ones.
    {"north_total_correction_mag_to_grid",
     "Total Correction (Mag to Grid): -1.2 deg\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"grid north"}},
    // Only "passed over": no box says magnetic north.
    // Magnetic north, said of the azimuths with no "north" and no "reference".
    {"north_azimuths_magnetic_uncorrected",
     "Azimuths: Magnetic (uncorrected)\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"magnetic north"}},
    // Only "passed over": no box says grid north.
    // Grid north, said of bearings rather than azimuths.
    {"north_bearing_ref_grid",
     "Bearing Ref: Grid\nMD (m),INC,BEARING\n300,10,40\n330,11,41\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"grid north"}},
    // Asked as line 1 "says grid north": the words are the well's place and its map grid.
    // True north: a location in the North Sea and the map grid of its coordinates.
    {"north_location_and_map_grid_line",
     "Location: North Sea, Grid: ED50 / UTM 31N\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Location: North Sea"},
     false,
     {"says grid north"}},
    // Asked as line 1 "says magnetic north": the words are the tool's, which reads no magnetic field.
    // True north: a north-seeking gyro without magnetic sensors.
    {"north_seeking_gyro_line",
     "Tool: north-seeking gyro, no magnetic sensors\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Tool: north-seeking gyro"},
     false,
     {"says magnetic north"}},
    // Only "passed over": "field" anywhere on the line ends the look for a north.
    // Grid north, said after the oil field's name on the same line.
    {"north_reference_grid_after_the_field_name",
     "Field: Tarn, North Reference: Grid\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"grid north"}},
    // Only skipped as "not a number": no box says grid north.
    // Grid north, said on a line below the stations.
    {"north_line_below_the_stations",
     "MD (m),INC,AZI\n300,10,40\n330,11,41\nNorth Reference: Grid\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"grid north"}},
};
INSTANTIATE_TEST_SUITE_P(NorthNearMissFindings, SurveyLogOperatorTrial,
                         ::testing::ValuesIn(NorthNearMissFindings), TrialName);

// A reviewer's near misses of the rule on depths of no one unit, in a file
// whose head gives none: units in words or marks the rule may not know,
// a unit in a column of its own or on another column, a bare zero.
const TOperatorTrial MixedDepthNearMisses[] = {
    // A title says feet; one depth says metres: 1000 ft and 335 m.
    {"mixed_title_all_depths_in_feet_one_in_metres",
     "All depths in feet\nMD,INC,AZI\n1000,5,100\n335 m,6,101\n",
     {{1000 * TrialFoot, 5, 100}, {335, 6, 101}},
     U::Values,
     {"335 m", "All depths in feet"}},
    // Feet for all, written "ft" on one and "feet" on the other.
    {"mixed_ft_and_feet_spelt",
     "MD,INC,AZI\n1000ft,5,100\n1100 feet,6,101\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"1100 feet"}},
    // Metres for all: the bare tie-in at zero is zero in any unit, and the log's own.
    {"mixed_bare_zero_tie_in_before_metres",
     "MD,INC,AZI\n0,0,0\n300m,5,100\n330m,6,101\n",
     {{300, 5, 100}, {330, 6, 101}},
     U::Values,
     {"\"0\"", "300m"}},
    // A unit on the first depth only, which the line's refusal leaves unread, still says the file wrote one:
    // the bare depths are asked about, never said to have no unit from the file.
    // Feet for all, said by a foot mark on the first depth only.
    {"mixed_foot_mark_on_the_first_depth",
     "MD,INC,AZI\n3280.8',5,100\n3400,6,101\n3500,7,102\n",
     InFeet({{3280.8, 5, 100}, {3400, 6, 101}, {3500, 7, 102}}),
     U::Values,
     {"carries no unit", "carry a unit"},
     false,
     {"names no unit"}},
    // Feet for all, the unit after a no-break space on the first depth only.
    {"mixed_no_break_space_feet_on_the_first",
     "MD,INC,AZI\n1000\u00A0ft,5,100\n1100,6,101\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"carries no unit", "carry a unit"},
     false,
     {"names no unit"}},
    // Metres for all, spelt out on the first depth only.
    {"mixed_metres_spelt_out_on_the_first",
     "MD,INC,AZI\n300 metres,5,100\n330,6,101\n360,7,102\n",
     {{300, 5, 100}, {330, 6, 101}, {360, 7, 102}},
     U::Values,
     {"carries no unit", "carry a unit"},
     false,
     {"names no unit"}},
    // Feet for all, the first depth's unit in brackets.
    {"mixed_bracketed_feet_on_the_first",
     "MD,INC,AZI\n1000 (ft),5,100\n1100,6,101\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"carries no unit", "carry a unit"},
     false,
     {"names no unit"}},
    // Feet for all, each after a no-break space, and spelt out: read as written.
    {"mixed_no_break_space_feet_on_each",
     "MD,INC,AZI\n1000\u00A0ft,5,100\n1100\u00A0ft,6,101\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"1000\u00A0ft"},
     false,
     {"names no unit", "cannot be read"}},
    {"mixed_metres_spelt_out_on_each",
     "MD,INC,AZI\n300 metres,5,100\n330 meters,6,101\n",
     {{300, 5, 100}, {330, 6, 101}},
     U::Values,
     {"300 metres"},
     false,
     {"names no unit", "cannot be read"}},
    // A foot mark on every depth: nothing goes in, and no line is said to carry no unit.
    {"mixed_foot_mark_on_each",
     "MD,INC,AZI\n1000',5,100\n1100',6,101\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"1000'"},
     false,
     {"names no unit", "Finished adding"}},
    // A unit in a column of its own, or on another column's lengths, is asked about at Load, naming it.
    // Feet for all, said in a column of its own.
    {"mixed_unit_column_all_feet",
     "Depth,Unit,Inc,Azi\n1000,ft,5,100\n1100,ft,6,101\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"\"Unit\""},
     false,
     {"names no unit"}},
    // Feet on one line, metres on the next, said in a column of their own.
    {"mixed_unit_column_feet_then_metres",
     "Depth,Unit,Inc,Azi\n1000,ft,5,100\n400,m,6,101\n",
     {{1000 * TrialFoot, 5, 100}, {400, 6, 101}},
     U::Values,
     {"\"Unit\""},
     false,
     {"names no unit"}},
    // Feet for all, the unit column spelt out and the angles' columns first.
    {"mixed_unit_column_spelt_after_the_angles",
     "Inc,Azi,Depth,Units\n5,100,1000,Feet\n6,101,1100,Feet\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"\"Units\""},
     false,
     {"names no unit"}},
    // Feet for all: the vertical depths beside the bare measured ones carry "ft".
    {"mixed_tvd_values_in_feet_md_bare",
     "MD,TVD,Inc,Azi\n1000,999.8 ft,5,100\n1100,1099.2 ft,6,101\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"999.8 ft", "\"TVD\""},
     false,
     {"names no unit"}},
    // Metres for all: the offsets beside the bare depths carry "m", first on the second station.
    {"mixed_offsets_in_metres_md_bare",
     "MD,INC,AZI,N/S\n300,10,40,1.5\n330,11,41,2.5 m\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Values,
     {"2.5 m", "\"N/S\""},
     false,
     {"names no unit"}},
};
INSTANTIATE_TEST_SUITE_P(MixedDepthNearMisses, SurveyLogOperatorTrial, ::testing::ValuesIn(MixedDepthNearMisses),
                         TrialName);

// A table of which Create can take no line, where none is refused either
// (every line is the heading, or passed over above it), says that no
// station was created and why, never that it finished, and leaves the log
// as it was: the stations an earlier import added stay, and none is added.
TEST_F(SurveyLogImportHead, CreateWithNoLineToTakeSaysNoStationWasCreatedAndChangesNothing)
{
    qvp::TDecimalSeparatorOverride dot('.');
    struct TCase {
        const char* listing;
        const char* why;
    };
    const TCase cases[] = {
        // A heading over a comment alone (a table in another separator is refused at Load before this).
        {"MD,INC,AZI\n# no stations on this run\n",
         "No station was created: every line of the table is passed over, and none holds a station."},
        {"MD (m),INC,AZI\n", "No station was created: no line below the heading holds a station."},
        {"MD,INC,AZI\nm,deg,deg\n\n", "No station was created: no line below the heading holds a station."},
    };
    for (const TCase& c : cases) {
        for (const bool metric : {true, false}) {
            SCOPED_TRACE(std::string(c.listing) + (metric ? " metric" : " feet"));
            // A station already in the log, from a listing of its own.
            const auto dialog = ImportAnsweringYes("MD (m),INC,AZI\n100,1,10\n", metric);
            ASSERT_EQ(Stored().size(), 1u);
            WriteFileBytes(op.file, c.listing);
            op.boxes.clear();
            dialog->ImportStationsBtn->click();
            ASSERT_FALSE(dialog->ImportedLines().empty());
            op.boxes.clear();
            dialog->CreateStationsBtn->click();
            std::string said;
            for (const auto& box : op.boxes) said += box.Text + "\n";
            EXPECT_NE(said.find(c.why), std::string::npos) << said;
            EXPECT_EQ(said.find("Finished adding"), std::string::npos) << said;
            const std::vector<TSurveyLogStation> stored = Stored();
            ASSERT_EQ(stored.size(), 1u) << said;
            EXPECT_NEAR(stored[0].GetDepth(), 100, 1e-9);
        }
    }
}

// Hostile and doubled heads around the same rules: a north line of a
// megabyte with control bytes, a NUL between its words, a control byte in
// an azimuth's heading, a true line before a grid one, a depth unit split
// from its number by a tab, a units row that gives the angles only, two
// columns out of range on one line, a key of the measured depths' unit.
// Each is stored as meant or asked about naming the text.
const TOperatorTrial ReviewProbes[] = {
    {"probe_north_line_of_a_megabyte_with_control_bytes",
     "North Reference: Grid " + std::string(1 << 20, 'x') + std::string("\0\x01", 2) +
         "\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"grid north"}},
    {"probe_north_line_nul_between_its_words",
     std::string("North Reference:\0Grid\nMD (m),INC,AZI\n300,10,40\n330,11,41\n", 57),
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"grid north"}},
    {"probe_azimuth_heading_control_byte_before_grid",
     "MD (m),INC,Azi\x01Grid\n300,10,40\n330,11,41\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"\\x01Grid"}},
    {"probe_true_north_line_then_grid_north_line",
     "North Reference: True\nAzimuth Reference: Grid North\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"Azimuth Reference: Grid North"}},
    {"probe_depth_unit_after_a_tab",
     "MD,INC,AZI\n1000\tft,5,100\n1100,6,101\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"carries no unit"}},
    {"probe_units_row_of_angles_only",
     "MD,INC,AZI\n,deg,deg\n1000ft,5,100\n1100,6,101\n",
     InFeet({{1000, 5, 100}, {1100, 6, 101}}),
     U::Values,
     {"carries no unit"}},
    {"probe_north_key_after_a_comma_past_forty_characters",
     "Survey program: gyro in drill pipe, North Reference: Grid\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"grid north"}},
    // Azimuth headings beside another north's: a column of convergences, a
    // grid and a magnetic one with no true one, a grid name before a plain one.
    {"probe_azimuth_beside_a_column_of_grid_convergences",
     "MD (m),INC,AZI,AZI GRID CONV\n300,10,40,0.8\n330,11,41,0.8\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"AZI GRID CONV"}},
    {"probe_grid_and_magnetic_azimuths_without_a_true_one",
     "MD (m),Inc,Azi GN,Azi MN\n300,10,38.5,37\n330,11,39.5,38\n",
     {{300, 10, 41.5}, {330, 11, 42.5}},
     U::Heading,
     {"\"Azi GN\"", "\"Azi MN\""}},
    {"probe_grid_azimuth_named_first_beside_a_plain_one",
     "MD (m),INC,Grid Azi,Azi\n300,10,39,40\n330,11,40,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Grid Azi"}},
    // Other separators refused naming the line as the file counts it: after a blank line and a
    // comment, and after a byte order mark with CRLF ends.
    {"probe_tab_table_under_a_blank_line_and_a_comment",
     "\n# note\nMD\tInc\tAzi\n100\t1\t10\n130\t2\t12\n",
     {{100, 1, 10}, {130, 2, 12}},
     U::Nothing,
     {"line 3"}},
    {"probe_semicolon_table_after_a_byte_order_mark",
     "\xEF\xBB\xBFMD;INC;AZI\r\n100;1;10\r\n130;2;12\r\n",
     {{100, 1, 10}, {130, 2, 12}},
     U::Nothing,
     {"line 1"}},
    {"probe_key_line_md_unit_ft",
     "MD Unit: ft\nMD,INC,AZI\n1000,10,40\n1100,11,41\n",
     InFeet({{1000, 10, 40}, {1100, 11, 41}}),
     U::Line,
     {"MD Unit"}},
    {"probe_inclination_and_azimuth_out_of_range_on_one_line",
     "Tiefe,Neigung,Richtung\n300,10,40\n330,200,400\n",
     {{300, 10, 40}},
     U::Nothing,
     {"\"Neigung\""}},
};
INSTANTIATE_TEST_SUITE_P(ReviewProbes, SurveyLogOperatorTrial, ::testing::ValuesIn(ReviewProbes), TrialName);

// Findings of the same probes, kept until mended: each fails today for the
// reason given first above it.
const TOperatorTrial SeparatorFindings[] = {
    // Not refused at Load: the comma title is offered as the heading; tabs are never named.
    // A tab table under two title lines of comma fields.
    {"separator_tab_table_under_two_comma_titles",
     "Well,Tarn 4,Rig,K12\nField,North Sea,Block,7\nMD\tInc\tAzi\n100\t1\t10\n130\t2\t12\n",
     {{100, 1, 10}, {130, 2, 12}},
     U::Nothing,
     {"tabs"}},
    // Not refused: one comma line below is the heading, the table "passed over", "Finished ... 0 stations added".
    // A semicolon table signed below in comma fields.
    {"separator_semicolon_table_signed_below_in_commas",
     "MD;INC;AZI\n300;10;40\n330;11;41\nChecked by,JS,2026-11-02\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Nothing,
     {"semicolons"},
     false,
     {"0 stations added"}},
    // The same with a table aligned by spaces.
    // A space-aligned table with a note below in comma fields.
    {"separator_space_table_noted_below_in_commas",
     "MD    INC    AZI\n300   10     40\n330   11     41\nNote,see,log\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Nothing,
     {"spaces"},
     false,
     {"0 stations added"}},
};
INSTANTIATE_TEST_SUITE_P(SeparatorFindings, SurveyLogOperatorTrial, ::testing::ValuesIn(SeparatorFindings),
                         TrialName);

// Key lines that give the depths metres or feet beside other words: a datum
// in brackets, a second key on the same line. Kept until mended: each is
// refused as a unit that "cannot be read: only m and ft", which is untrue,
// and one names the key for its unit.
const TOperatorTrial KeyLineFindings[] = {
    // Refused: "the unit "metres (MSL)", which cannot be read: only m and ft".
    // Metres, measured from sea level.
    {"key_line_metres_with_a_datum",
     "Depth Unit: metres (MSL)\nMD,INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Line,
     {"metres (MSL)"},
     false,
     {"cannot be read"}},
    // Refused: "the unit "Feet (International)", which cannot be read".
    // International feet, the foot this program reads.
    {"key_line_international_feet",
     "Depth Unit: Feet (International)\nMD,INC,AZI\n1000,10,40\n1100,11,41\n",
     InFeet({{1000, 10, 40}, {1100, 11, 41}}),
     U::Line,
     {"Feet (International)"},
     false,
     {"cannot be read"}},
    // Refused unasked: "gives the depth column the unit "Depth Units"", the key quoted as the unit.
    // Feet for the depths and degrees for the angles, as two key and value pairs of comma fields.
    {"key_line_two_pairs_in_comma_fields",
     "Depth Units,Feet,Angle Units,Degrees\nMD,INC,AZI\n1000,10,40\n1100,11,41\n",
     InFeet({{1000, 10, 40}, {1100, 11, 41}}),
     U::Line,
     {"Depth Units,Feet"},
     false,
     {"cannot be read", "the unit \"Depth Units\""}},
    // Refused: "the unit "m; angle unit: deg"".
    // Metres for the depths, degrees for the angles, two keys on one line.
    {"key_line_two_keys_after_a_semicolon",
     "Depth unit: m; angle unit: deg\nMD,INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Line,
     {"Depth unit: m"},
     false,
     {"cannot be read"}},
    // Refused: "the unit "Depth=ft"".
    // Feet for the depths, given as "Depth=ft" after a key of units.
    {"key_line_units_depth_equals_ft",
     "Units: Depth=ft, Angles=deg\nMD,INC,AZI\n1000,10,40\n1100,11,41\n",
     InFeet({{1000, 10, 40}, {1100, 11, 41}}),
     U::Line,
     {"Depth=ft"},
     false,
     {"cannot be read"}},
};
INSTANTIATE_TEST_SUITE_P(KeyLineFindings, SurveyLogOperatorTrial, ::testing::ValuesIn(KeyLineFindings),
                         TrialName);

// A final reviewer's trial of the head's key lines, norths, separators and
// units on each depth: each listing with its meaning written first.
const TOperatorTrial FinalReviewTrials[] = {
    // Metres for the depths; the feet are the offsets', not the depths'.
    {"final_key_units_depth_m_offsets_ft",
     "Units: Depth=m, Offsets=ft\nMD,INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Line,
     {"Depth=m", "Offsets=ft"}},
    // US survey feet written with dots: never read as the international foot.
    {"final_key_feet_us_survey_dotted",
     "DEPTH UNITS = FEET (U.S. SURVEY)\nMD,INC,AZI\n9000,10,40\n9100,11,41\n",
     {{9000 * TrialSurveyFoot, 10, 40}, {9100 * TrialSurveyFoot, 11, 41}},
     U::Line,
     {"U.S. SURVEY"}},
    // A dogleg's unit above a metre heading: its feet are no depths' unit.
    {"final_dogleg_units_key_above_a_metre_heading",
     "Dogleg Severity Units: deg/30ft\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"deg/30ft"}},
    // Grid azimuths said by a bearing key, the convergence below it: true is grid + 1.2.
    {"final_bearing_grid_north_with_convergence",
     "Bearing: Grid North\nGrid Conv: 1.2\nMD (m),INC,AZI\n300,10,38.8\n330,11,39.8\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Grid"}},
    // A conversion's name only: the azimuths' north is not said, they go in as written.
    {"final_grid_to_true_convergence_line_only",
     "Grid to True convergence: 1.2\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Grid to True"}},
    // A remark column that speaks of grid north: a station's remark, not the azimuths' north.
    {"final_remark_column_says_grid_north",
     "MD (m),INC,AZI,Remark\n300,10,40,tie-in\n330,11,41,grid north check\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"grid north check", "Remark"}},
    // A footer says the azimuths are grid, with the convergence: true is grid + 1.5.
    {"final_footer_grid_north_with_convergence",
     "MD (m),INC,AZI\n300,10,38.5\n330,11,39.5\nAzimuths referenced to Grid North. Convergence 1.5 deg\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Grid North"}},
    // A comma title with one number in it: no station.
    {"final_comma_title_with_one_number",
     "Well: A-1, Field: North Sea, Rig 5\nMD,INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Nothing,
     {"Well: A-1", "Rig 5"}},
    // A location line of two numbers above the heading: no station.
    {"final_location_pairs_above_the_heading",
     "Lat,52.1,Long,4.3\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Lat,52.1"}},
    // Tab-separated, feet by a key line whose value follows a tab: the dialog takes commas only, a refusal naming the
    // tabs is sound.
    {"final_tab_key_line_feet",
     "Units:\tft\nMD\tINC\tAZI\n1000\t10\t40\n1100\t11\t41\n",
     InFeet({{1000, 10, 40}, {1100, 11, 41}}),
     U::Line,
     {"Units:", "MD\\x09INC\\x09AZI"}},
    // "metres" written out after each depth.
    {"final_metres_written_out_on_each_depth",
     "MD,INC,AZI\n300 metres,10,40\n330 metres,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Values,
     {"300 metres"}},
    // "foot" in the singular after each depth.
    {"final_foot_singular_on_each_depth",
     "MD,INC,AZI\n1000 foot,10,40\n1100 foot,11,41\n",
     InFeet({{1000, 10, 40}, {1100, 11, 41}}),
     U::Values,
     {"1000 foot"}},
    // Bare depths beside a TVD in feet: the depths are feet too, but the file does not say so.
    {"final_bare_depths_beside_a_tvd_in_feet",
     "MD,INC,AZI,TVD\n1000,10,40,995 ft\n1100,11,41,1093 ft\n",
     InFeet({{1000, 10, 40}, {1100, 11, 41}}),
     U::Values,
     {"995 ft", "TVD"}},
    // One depth says metres, the next says nothing: metres are meant.
    {"final_one_depth_with_a_unit_one_bare",
     "MD,INC,AZI\n300 m,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Values,
     {"300 m", "330"}},
    // A unit key that gives metres to MD and feet to TVD.
    {"final_key_metres_for_md_feet_for_tvd",
     "Units: m (MD), ft (TVD)\nMD,INC,AZI,TVD\n300,10,40,299\n330,11,41,328\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Line,
     {"Units: m (MD), ft (TVD)"}},
    // Magnetic azimuths with no declination: nothing may go in as true unasked.
    {"final_azimuth_datum_magnetic_north",
     "AZIMUTH DATUM = MAGNETIC NORTH\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {},
     U::Heading,
     {"MAGNETIC"}},
    // A declination key alone: the azimuths go in as written.
    {"final_mag_dec_key_alone",
     "Mag. Dec.: 2.0 E\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Mag. Dec."}},
    // The vertical section's direction is grid; the azimuths' north is not said.
    {"final_vertical_section_direction_grid",
     "Vertical Section Azimuth: 45 deg (Grid)\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Vertical Section"}},
    // A field of a megabyte after the angles of the first station.
    {"final_megabyte_field_after_a_station",
     "MD (m),INC,AZI\n300,10,40," + std::string(1 << 20, 'x') + "\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"xxxx", "Line 2"}},
    // A NUL inside the unit key: no unit this program may take unasked.
    {"final_nul_inside_the_unit_key",
     std::string("Depth Unit: f\0t\nMD,INC,AZI\n300,10,40\n330,11,41\n", 47),
     {},
     U::Nothing,
     {"Depth Unit"}},
    // Feet with the datum in brackets after the unit.
    {"final_key_feet_with_a_kb_datum",
     "Depth Unit: ft (KB)\nMD,INC,AZI\n1000,10,40\n1100,11,41\n",
     InFeet({{1000, 10, 40}, {1100, 11, 41}}),
     U::Line,
     {"ft (KB)"}},
    // Three keys after semicolons: metres, grid azimuths, convergence -0.8: true is grid - 0.8.
    {"final_three_keys_units_grid_convergence",
     "Depth Units: Meters; Azimuth Ref: Grid; Convergence: -0.8\nMD,INC,AZI\n300,10,40.8\n330,11,41.8\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Line,
     {"Azimuth Ref: Grid", "Convergence"}},
};
INSTANTIATE_TEST_SUITE_P(FinalReviewTrial, SurveyLogOperatorTrial, ::testing::ValuesIn(FinalReviewTrials), TrialName);

// The same reviewer's near misses of the key and north rules.
const TOperatorTrial FinalReviewNearMisses[] = {
    // A true north named as a key whose value is grid: which north is meant is not plain.
    {"final_true_north_reference_grid",
     "True North Reference: Grid\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {},
     U::Heading,
     {"True North Reference"}},
    // Grid azimuths, the convergence said not applied: true is grid + 1.2 from the line below.
    {"final_azimuths_grid_convergence_not_applied",
     "Azimuths: Grid (convergence not applied)\nGrid Convergence: 1.2 deg\nMD (m),INC,AZI\n300,10,38.8\n330,11,39.8\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Azimuths: Grid"}},
    // Metres for the depths; feet for the coordinates, after a comma.
    {"final_depth_unit_then_coordinates_in_feet",
     "Depth Unit: m, Coordinates: ft\nMD,INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Line,
     {"Depth Unit: m"}},
    // A key of feet above a heading of metres: the two disagree.
    {"final_length_units_feet_above_a_metre_heading",
     "Length Units: ft\nMD (m),INC,AZI\n300,10,40\n330,11,41\n",
     {{300, 10, 40}, {330, 11, 41}},
     U::Heading,
     {"Length Units: ft"}},
    // A NUL inside the depth heading's cell before its unit.
    {"final_nul_inside_the_depth_heading",
     std::string("MD\0(ft),INC,AZI\n1000,10,40\n1100,11,41\n", 38),
     InFeet({{1000, 10, 40}, {1100, 11, 41}}),
     U::Heading,
     {"MD\\x00(ft)", "MD"}},
};
INSTANTIATE_TEST_SUITE_P(FinalReviewNearMiss, SurveyLogOperatorTrial, ::testing::ValuesIn(FinalReviewNearMisses),
                         TrialName);

// Kept until mended: a line that names grid north and also says the word
// convergence ("Azimuth Ref: Grid; Convergence: -0.8", a footer "Azimuths
// referenced to Grid North. Convergence 1.5 deg", "Azimuths: Grid
// (convergence not applied)") is read as saying no north:
// the grid azimuths go in as true after questions that never say grid, and
// the footer is refused as a depth "in "deg"".
TEST_F(SurveyLogImportHead, AGridNorthBesideAConvergenceOnItsLineIsReadOrAsked)
{
    qvp::TDecimalSeparatorOverride dot('.');
    struct TCase {
        const char* listing;
        std::vector<std::string> unsaid;
    };
    const TCase cases[] = {
        {"Depth Units: Meters; Azimuth Ref: Grid; Convergence: -0.8\nMD,INC,AZI\n300,10,40.8\n330,11,41.8\n", {}},
        {"MD (m),INC,AZI\n300,10,38.5\n330,11,39.5\nAzimuths referenced to Grid North. Convergence 1.5 deg\n",
         {"is in \"deg\""}},
        {"Azimuths: Grid (convergence not applied)\nGrid Convergence: 1.2 deg\nMD (m),INC,AZI\n300,10,38.8\n330,11,39.8\n",
         {}},
    };
    for (const TCase& c : cases) {
        for (const bool metric : {true, false}) {
            const auto dialog = ImportAnsweringYes(c.listing, metric);
            std::string says, asked;
            for (const auto& box : op.boxes) {
                says += box.Text + "\n";
                if (box.Question()) asked += box.Text + "\n";
            }
            says += dialog->ErrorLabelPanel->text().toStdString();
            std::transform(asked.begin(), asked.end(), asked.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            const std::vector<TSurveyLogStation> stored = Stored();
            const std::string seen = std::string(c.listing) + (metric ? "metric\n" : "feet\n") + says;
            // True azimuths, or a question that says the azimuths are grid.
            if (!stored.empty() && asked.find("grid north") == std::string::npos) {
                EXPECT_NEAR(stored.front().GetAzimuth() / Deg, 40.0, 1e-6) << seen;
            }
            for (const std::string& word : c.unsaid) EXPECT_EQ(says.find(word), std::string::npos) << seen;
        }
    }
}

}  // namespace
