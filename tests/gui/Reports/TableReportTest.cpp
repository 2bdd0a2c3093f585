// The "Report Generator" dialog driven as the operator drives it: its pages,
// lists and header fields, the stored set-up, and the report it prints and
// exports, with the user's answers scripted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "core/common/IniFile.h"
#include "core/common/JsonHelper.h"
#include "gui/QtPlatform/QtUserDialogs.h"
#include "gui/QtPlatform/ReportPreview.h"
#include "gui/Reports/ReportListBox.h"
#include "gui/Reports/TableReport.h"
#include "gui/Reports/TableReportDocument.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SurveyFileLock.h"
#include "platform/UiServices.h"
#include "tests/gui/Painters/PainterFixture.h"
#include "tests/gui/Reports/ReportTestSupport.h"
#include "tests/support/FedFifo.h"
#include "tests/support/LasioRuleLasReader.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using TNames = std::vector<std::string>;

// The rows from top to bottom; the tests compare the result as a whole, so the order of a list is
// checked along with its contents.
TNames Texts(const TReportListBox* list)
{
    TNames texts;
    for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
    return texts;
}

// Replaces the selection, so rows left selected by an earlier step do not move along with the next
// one. Each name has to match exactly one row. A failed assertion leaves only this helper, and the
// calling test runs on with what is selected so far.
void Select(TReportListBox* list, const TNames& names)
{
    list->clearSelection();
    for (const std::string& name : names) {
        const auto found = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        found.front()->setSelected(true);
    }
}

// Moves the names one at a time with ">", so they arrive in this order.
void IncludeEach(TTableReport& dialog, TReportListBox* from, int tag, const TNames& names)
{
    // A selection moved in one go arrives reversed, hence one click for each name. The tag picks
    // the target: 4 is the list of displayed columns, while 1 to 3 are the header columns, so tag
    // 3 fills PickHeadingListBoxes[2].
    for (const std::string& name : names) {
        Select(from, {name});
        dialog.IncludeBtnClick(tag);
    }
}

// The search starts at the page and not at the dialog because several pages have a button of the
// same name, such as NextBtn. A button that is not found fails the test but is still returned as
// null.
QPushButton* Button(QWidget* page, const QString& name)
{
    auto* button = page->findChild<QPushButton*>(name);
    EXPECT_NE(button, nullptr) << name.toStdString();
    return button;
}

// The edits are told apart by their place: the one wanted starts at the label's left edge and at
// most 23 pixels below it. Rows are 40 pixels apart, so the edit of the next row is out of reach.
// Gives null when the panel has no such label or no edit under it.
QLineEdit* HeaderEdit(TTableReport& dialog, int panel, const QString& label)
{
    for (QLabel* l : dialog.FillHeadingPanels[static_cast<std::size_t>(panel)]->findChildren<QLabel*>())
        if (l->text() == label)
            for (QLineEdit* e : dialog.FillHeadingPanels[static_cast<std::size_t>(panel)]->findChildren<QLineEdit*>())
                if (e->x() == l->x() && e->y() > l->y() && e->y() - l->y() <= 23) return e;
    return nullptr;
}

// The returned text can be streamed into a failure message, as the message box test does.
std::string Screenshot(QWidget& widget, const std::string& name) { return SaveArtefact(widget.grab().toImage(), name); }

// Each test gets a fresh settings folder, a log of four stations (S0, S30, S60 and S90) and its
// own queue of scripted answers. scope_ is given the address of dialogs_, so dialogs_ has to stay
// declared before it: it is then built earlier and destroyed later.
class TableReport : public testing::Test {
protected:
    TableReport() : world_(4), scope_(nullptr, &dialogs_) { PinPlotFonts(); }

    std::string IniPath() const { return world_.settings.IniFilePath(); }

    TReportWorld world_;
    TScriptedDialogs dialogs_;
    qvp::TUiServicesScope scope_;
};

}  // namespace

// One walk through all four pages in the operator's order. Each page shows what was chosen on the
// one before, so a step left out here changes what the later checks see.
TEST_F(TableReport, DrivenThroughItsPagesItPrintsThePickedColumnsAndHeaderFields)
{
    TTableReport dialog(nullptr, world_.settings, world_.logs);
    dialog.show();
    // The clicks and the pixel checks below need a window that is really on the screen; the wait
    // may take up to a minute on a slow display server.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    EXPECT_EQ(dialog.size(), QSize(449, 692));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Report Generator"));
    EXPECT_EQ(dialog.MainPage->currentIndex(), 0);
    // First use: every Data column available, sorted letter case aside, none displayed.
    EXPECT_EQ(Texts(dialog.UnusedColumnsListBox).size(), 15u);
    EXPECT_EQ(Texts(dialog.UnusedColumnsListBox).front(), "Azimuth");
    EXPECT_TRUE(Texts(dialog.UsedColumnsListBox).empty());

    IncludeEach(dialog, dialog.UnusedColumnsListBox, 4, {"Measured Depth", "Inclin", "Azimuth", "Comment"});
    EXPECT_EQ(Texts(dialog.UsedColumnsListBox), (TNames{"Measured Depth", "Inclin", "Azimuth", "Comment"}));
    Screenshot(dialog, "table-report-page0");
    // The page markers: the current page's green, the others red (by pixel).
    const QImage page0 = dialog.grab().toImage();
    for (int m = 0; m < 4; ++m) {
        QWidget* marker = dialog.PageMarkers[0][static_cast<std::size_t>(m)];
        // The picture covers the whole dialog, so the marker's centre has to be turned into dialog
        // coordinates. The expected colours have blue in the highest byte: 0x0037D9 is red D9,
        // green 37 and blue 00.
        const QPoint centre = marker->mapTo(&dialog, marker->rect().center());
        EXPECT_EQ(PixelColour(page0, centre.x(), centre.y()), m == 0 ? 0x00D937u : 0x0037D9u) << "marker " << m;
    }

    QTest::mouseClick(Button(dialog.MainPage->widget(0), QStringLiteral("NextBtn")), Qt::LeftButton);
    ASSERT_EQ(dialog.MainPage->currentIndex(), 1);
    EXPECT_EQ(Texts(dialog.HeadingsToPickListBox).size(), 22u);
    // Sorted letter case aside: "Rig Name" before "RKB".
    const TNames names = Texts(dialog.HeadingsToPickListBox);
    // In plain byte order the capital K would sort before the small i and put "RKB" first, so this
    // pair tells the two orders apart.
    EXPECT_LT(std::find(names.begin(), names.end(), "Rig Name"), std::find(names.begin(), names.end(), "RKB"));
    IncludeEach(dialog, dialog.HeadingsToPickListBox, 1, {"Company", "Rig Name"});
    EXPECT_EQ(Texts(dialog.PickHeadingListBoxes[0]), (TNames{"Company", "Rig Name"}));
    Screenshot(dialog, "table-report-page1");

    QTest::mouseClick(Button(dialog.MainPage->widget(1), QStringLiteral("NextBtn")), Qt::LeftButton);
    ASSERT_EQ(dialog.MainPage->currentIndex(), 2);
    QLineEdit* company = HeaderEdit(dialog, 0, QStringLiteral("Company"));
    QLineEdit* rig = HeaderEdit(dialog, 0, QStringLiteral("Rig Name"));
    ASSERT_NE(company, nullptr);
    ASSERT_NE(rig, nullptr);
    // Two to a row: at left 10 and at half the panel's width, top 23.
    EXPECT_EQ(company->geometry(), QRect(10, 23, 150, 20));
    EXPECT_EQ(rig->geometry(), QRect(dialog.FillHeadingPanels[0]->width() / 2, 23, 150, 20));
    // 23 above the first edit, 40 for each row and 3 below: two fields share one row, which gives
    // 66.
    EXPECT_EQ(dialog.FillHeadingPanels[0]->height(), 23 + 40 + 3);
    QTest::keyClicks(company, QStringLiteral("ACME"));
    QTest::keyClicks(rig, QStringLiteral("R1"));
    QTest::keyClicks(dialog.CompanyNameEdit, QStringLiteral("ACME Drilling"));
    QTest::keyClicks(dialog.ReportTitleEdit, QStringLiteral("Survey Report"));
    // Nothing was typed here; the dialog fills this field in by itself.
    EXPECT_EQ(dialog.CalculationMethodEdit->text(), QStringLiteral("Minimum Curvature Method"));
    Screenshot(dialog, "table-report-page2");

    QTest::mouseClick(Button(dialog.MainPage->widget(2), QStringLiteral("NextBtn")), Qt::LeftButton);
    ASSERT_EQ(dialog.MainPage->currentIndex(), 3);
    // Each field takes two lines, the name with a colon and then the value indented by two spaces.
    // The value comes from the edits of the page before.
    EXPECT_EQ(dialog.ReportHeaderLabels[0]->text(), QStringLiteral("Company:\n  ACME\r\nRig Name:\n  R1\r\n"));
    EXPECT_EQ(dialog.DataColumnsLabel->text(),
              QStringLiteral("|| Measured Depth || Inclin || Azimuth || Comment || "));
    Screenshot(dialog, "table-report-page3");

    // Create Report: the preview, from which the PDF is exported.
    const std::string pdf = world_.dir / "dialog.pdf";
    // The answer is queued before the export asks for a name.
    dialogs_.Choose(pdf);
    bool previewSeen = false, hiddenMeanwhile = false;
    // The click on Create Report does not return while the preview is open. The timer is therefore
    // started before the click and fires inside the preview's own event loop, where the preview is
    // the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<TReportPreview*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        // A failed assertion in here leaves only the lambda, so the flag tells the test afterwards
        // that the steps did run.
        previewSeen = true;
        hiddenMeanwhile = !dialog.isVisible();
        EXPECT_EQ(preview->PageCount(), 1);
        EXPECT_TRUE(preview->ExportAs(TReportPreview::EExport::Pdf));
        // The field was printed as "Rig Name"; the search takes no account of letter case.
        EXPECT_TRUE(preview->Find(QStringLiteral("rig name")));
        Screenshot(*preview, "table-report-preview");
        // Ends the modal run; without it the click below would not come back.
        preview->accept();
    });
    QTest::mouseClick(dialog.CreateReportBtn, Qt::LeftButton);
    EXPECT_TRUE(previewSeen);
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_TRUE(dialog.isVisible());
    // One question in all, the file name: a PDF export that succeeds shows no message of its own.
    ASSERT_EQ(dialogs_.AskedCount(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].File.Filter, "PDF File (*.pdf)|*.pdf");

    const std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    std::string missing;
    // The order follows the page from top to bottom: header fields, title, column names, the
    // tie-in row before the station at depth 0, and the page number last.
    EXPECT_TRUE(InOrder(pages[0], {"Company: ACME", "Rig Name: R1", "ACME Drilling", "Measured Depth", "Inclin",
                                   "Azimuth", "Comment", "Tie In Station", "S0", "S30", "S60", "S90", "1 / 1"},
                        &missing))
        << missing << "\n" << pages[0];
}

// Columns and header names are stored for each mode under keys of their own, which is why saving
// in two modes leaves four keys and switching back finds the first set untouched.
TEST_F(TableReport, StoringWritesTheFourKeysAndAModeSwitchRestoresThem)
{
    TTableReport dialog(nullptr, world_.settings, world_.logs);
    IncludeEach(dialog, dialog.UnusedColumnsListBox, 4, {"Measured Depth", "Comment", "Azimuth"});
    IncludeEach(dialog, dialog.HeadingsToPickListBox, 3, {"Rig Name", "Date"});
    // Each save ends with a message box, so each needs one answer queued beforehand.
    dialogs_.Press(qvp::answer::Ok);
    dialog.SaveCurrentReportSetupBtnClick();
    dialog.SetQualityControlMode();
    // Nothing is stored for this mode yet, so it starts like a first use, with its own 13 columns
    // and none carried over from the Data mode.
    EXPECT_TRUE(Texts(dialog.UsedColumnsListBox).empty());
    EXPECT_EQ(Texts(dialog.UnusedColumnsListBox).size(), 13u);
    IncludeEach(dialog, dialog.UnusedColumnsListBox, 4, {"Gt", "Measured Depth"});
    dialogs_.Press(qvp::answer::Ok);
    dialog.SaveCurrentReportSetupBtnClick();
    ASSERT_EQ(dialogs_.AskedCount(), 2u);
    EXPECT_EQ(dialogs_.Asked()[1].Text, "Current Title and Column settings saved.");
    EXPECT_EQ(dialogs_.Asked()[1].Flags & qvp::mb::IconMask, qvp::mb::IconInformation);

    TIniFile ini(IniPath());
    // Sorted because the test cares which keys there are and not in what order the file holds
    // them.
    TNames keys = ini.ReadSection("Report");
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (TNames{"TableColumns.Data", "TableColumns.QualityControl", "TitleHeaders.Data",
                            "TitleHeaders.QualityControl"}));
    // Compared as parsed JSON, so spacing plays no part here; the raw text is checked further
    // down.
    EXPECT_EQ(TJson::parse(ini.ReadString("Report", "TableColumns.Data", "")),
              TJson::parse(R"({"Used":["Measured Depth","Comment","Azimuth"]})"));
    const TJson titles = TJson::parse(ini.ReadString("Report", "TitleHeaders.Data", ""));
    TNames order;
    // The expected order is not alphabetical: this JSON type has to keep the keys in the order in
    // which they were written, or "Unused Headers" would come last.
    for (const auto& item : titles.items()) order.push_back(item.key());
    EXPECT_EQ(order, (TNames{"Unused Headers", "Column One", "Column Two", "Column Three"}));
    EXPECT_EQ(titles["Column Three"], TJson::parse(R"(["Rig Name","Date"])"));
    // 22 names to start with, less the two moved into column three.
    EXPECT_EQ(titles["Unused Headers"].size(), 20u);
    // Raw compact JSON, not quoted or escaped.
    EXPECT_EQ(ini.ReadString("Report", "TableColumns.QualityControl", ""), R"({"Used":["Gt","Measured Depth"]})");

    // Leaves the first page, so that the index of 0 after the mode switch shows a reset and not
    // merely a dialog that never moved.
    dialog.MainPageNextBtnClick();
    dialog.SetDataMode();
    EXPECT_EQ(dialog.MainPage->currentIndex(), 0);
    EXPECT_EQ(Texts(dialog.UsedColumnsListBox), (TNames{"Measured Depth", "Comment", "Azimuth"}));
    EXPECT_EQ(Texts(dialog.PickHeadingListBoxes[2]), (TNames{"Rig Name", "Date"}));
    // The same mode again keeps everything, the page included.
    dialog.MainPageNextBtnClick();
    // A change that is not saved: had the second SetDataMode loaded the stored set again,
    // "Comment" would be back in the list.
    Select(dialog.UsedColumnsListBox, {"Comment"});
    dialog.ExcludeBtnClick(4);
    dialog.SetDataMode();
    EXPECT_EQ(dialog.MainPage->currentIndex(), 1);
    EXPECT_EQ(Texts(dialog.UsedColumnsListBox), (TNames{"Measured Depth", "Azimuth"}));
    // Another mode does load its stored set, in the order in which it was saved.
    dialog.SetQualityControlMode();
    EXPECT_EQ(Texts(dialog.UsedColumnsListBox), (TNames{"Gt", "Measured Depth"}));
}

// The dialog reads the settings file once: with a file of many megabytes,
// each key read on its own took seconds. What it read stands for the
// modes it shows later, the file since gone included.
TEST_F(TableReport, TheSettingsFileIsReadOnceForTheDialog)
{
    {
        TIniFile ini(IniPath());
        ini.WriteString("Report", "TableColumns.Data", R"({"Used":["Azimuth"]})");
        ini.WriteString("Report", "TableColumns.QualityControl", R"({"Used":["Gt"]})");
    }
    TTableReport dialog(nullptr, world_.settings, world_.logs);
    EXPECT_EQ(Texts(dialog.UsedColumnsListBox), (TNames{"Azimuth"}));
    // From here on a second read would find no file, so "Gt" can only come from what the dialog
    // took in when it was built.
    std::filesystem::remove(IniPath());
    dialog.SetQualityControlMode();
    EXPECT_EQ(Texts(dialog.UsedColumnsListBox), (TNames{"Gt"}));
    // A save writes through to the file at once.
    dialogs_.Press(qvp::answer::Ok);
    dialog.SaveCurrentReportSetupBtnClick();
    // The file was removed above, so the save has to create it anew. Reading it through a new
    // TIniFile shows what is on the disk and not what the dialog remembers.
    EXPECT_EQ(TIniFile(IniPath()).ReadString("Report", "TableColumns.QualityControl", ""), R"({"Used":["Gt"]})");
}

// A stored value of the wrong shape must count as no value: the dialog opens as on first use and
// neither fails nor shows half a set.
TEST_F(TableReport, MalformedStoredValuesLeaveTheLists)
{
    // The columns go wrong in three ways: text that does not parse, "Used" as a string and not an
    // array, and an array where an object belongs. The titles go wrong as an array of numbers, as
    // an object without "Column Three", and with "Column Three" as a string.
    const struct {
        const char* columns;
        const char* titles;
    } cases[] = {
        {"{not json", "[1,2]"},
        {R"({"Used":"Azimuth"})", R"({"Unused Headers":[],"Column One":[],"Column Two":[]})"},
        {R"(["Azimuth"])", R"({"Unused Headers":[],"Column One":[],"Column Two":[],"Column Three":"x"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        TIniFile ini(IniPath());
        ini.WriteString("Report", "TableColumns.Data", c.columns);
        ini.WriteString("Report", "TitleHeaders.Data", c.titles);
        // Built anew for each case, after the values are written, because the dialog reads them
        // only once.
        TTableReport dialog(nullptr, world_.settings, world_.logs);
        EXPECT_TRUE(Texts(dialog.UsedColumnsListBox).empty());
        // 15 columns and 22 header names are the full first-use lists, so nothing was lost to a
        // partly read value.
        EXPECT_EQ(Texts(dialog.UnusedColumnsListBox).size(), 15u);
        EXPECT_EQ(Texts(dialog.HeadingsToPickListBox).size(), 22u);
        for (TReportListBox* list : dialog.PickHeadingListBoxes) EXPECT_EQ(list->count(), 0);
    }
}

// The button and the mouse treat a selection of several rows differently, and a report's column
// order depends on it. The test moves the same three names both ways and compares the results.
TEST_F(TableReport, IncludeReversesASelectionWhileDraggingKeepsItsOrder)
{
    TTableReport dialog(nullptr, world_.settings, world_.logs);
    const TNames three{"Azimuth", "Closure Direction", "Closure Distance"};
    const TNames available = Texts(dialog.UnusedColumnsListBox);
    // The three names fill the top rows of the sorted list. The check on the selected row below
    // relies on that, as the first item moved then stood at row 0.
    ASSERT_EQ(TNames(available.begin(), available.begin() + 3), three);
    Select(dialog.UnusedColumnsListBox, three);
    dialog.IncludeBtnClick(4);
    EXPECT_EQ(Texts(dialog.UsedColumnsListBox), (TNames{"Closure Distance", "Closure Direction", "Azimuth"}));
    // The source keeps a selection at the first moved item's place.
    EXPECT_EQ(dialog.UnusedColumnsListBox->SelectedRows(), std::vector<int>{0});

    // Puts the columns back where they came from, so the drag starts from the same state as the
    // button did.
    dialog.ExAllBtnClick(4);
    EXPECT_TRUE(Texts(dialog.UsedColumnsListBox).empty());
    Select(dialog.UnusedColumnsListBox, three);
    dialog.ListBoxDragDrop(dialog.UnusedColumnsListBox, dialog.UsedColumnsListBox, 0);
    EXPECT_EQ(Texts(dialog.UsedColumnsListBox), three);
    // Within one list: taken out and put back in their order at the drop row.
    Select(dialog.UsedColumnsListBox, {"Azimuth", "Closure Direction"});
    // Row 3 is the end of the list as it stood before the move. Once the two selected names are
    // taken out only "Closure Distance" is left, and both go in behind it.
    dialog.ListBoxDragDrop(dialog.UsedColumnsListBox, dialog.UsedColumnsListBox, 3);
    EXPECT_EQ(Texts(dialog.UsedColumnsListBox), (TNames{"Closure Distance", "Azimuth", "Closure Direction"}));
    // Header names straight from one column to another; "Up" swaps texts.
    IncludeEach(dialog, dialog.HeadingsToPickListBox, 1, {"Date", "Grid"});
    // Only "Grid" is selected, so "Date" has to stay behind in column one.
    Select(dialog.PickHeadingListBoxes[0], {"Grid"});
    dialog.ListBoxDragDrop(dialog.PickHeadingListBoxes[0], dialog.PickHeadingListBoxes[2], 0);
    EXPECT_EQ(Texts(dialog.PickHeadingListBoxes[0]), TNames{"Date"});
    EXPECT_EQ(Texts(dialog.PickHeadingListBoxes[2]), TNames{"Grid"});
    Select(dialog.UsedColumnsListBox, {"Azimuth"});
    // "Azimuth" stands at row 1 and trades places with "Closure Distance" at row 0; the third row
    // is not touched.
    dialog.SwapUpBtnClick(dialog.UsedColumnsListBox);
    EXPECT_EQ(Texts(dialog.UsedColumnsListBox), (TNames{"Azimuth", "Closure Distance", "Closure Direction"}));
}

// The fill page builds its edits from the chosen header names whenever it is entered. A typed
// value is carried over by name within its panel, and a name moved to another panel starts empty
// there.
TEST_F(TableReport, HeaderValuesSurviveARebuildInTheirPanelOnly)
{
    TTableReport dialog(nullptr, world_.settings, world_.logs);
    dialog.show();
    IncludeEach(dialog, dialog.HeadingsToPickListBox, 1, {"Rig Name", "Date", "Grid"});
    dialog.MainPage->setCurrentIndex(2);
    // Three fields need two rows: 23 + 2 * 40 + 3 = 106.
    EXPECT_EQ(dialog.FillHeadingPanels[0]->height(), 106);
    ASSERT_NE(HeaderEdit(dialog, 0, QStringLiteral("Grid")), nullptr);
    // The third field opens the second row on the left, 40 pixels below the first: 23 + 40 = 63.
    EXPECT_EQ(HeaderEdit(dialog, 0, QStringLiteral("Grid"))->pos(), QPoint(10, 63));
    // The edits are looked up again after each page change and no pointer is held, as a rebuild
    // may replace them.
    HeaderEdit(dialog, 0, QStringLiteral("Rig Name"))->setText(QStringLiteral("R7"));
    // Leaving the page and coming back with the same names is the plain rebuild, in which the
    // value has to survive.
    dialog.MainPage->setCurrentIndex(1);
    dialog.MainPage->setCurrentIndex(2);
    EXPECT_EQ(HeaderEdit(dialog, 0, QStringLiteral("Rig Name"))->text(), QStringLiteral("R7"));
    dialog.MainPage->setCurrentIndex(1);
    Select(dialog.PickHeadingListBoxes[0], {"Rig Name"});
    // "Rig Name" goes from column one to column two while the fill page is not shown; the next
    // visit sets up both panels to match.
    dialog.ListBoxDragDrop(dialog.PickHeadingListBoxes[0], dialog.PickHeadingListBoxes[1], 0);
    dialog.MainPage->setCurrentIndex(2);
    ASSERT_NE(HeaderEdit(dialog, 1, QStringLiteral("Rig Name")), nullptr);
    EXPECT_EQ(HeaderEdit(dialog, 1, QStringLiteral("Rig Name"))->text(), QString());
}

// A logo that is no picture: the message, then the preview without it,
// then the dialog again, still in its modal run until "Done".
TEST_F(TableReport, AnUnreadableLogoIsReportedAndTheDialogComesBack)
{
    const std::string logo = world_.dir / "logo.png";
    std::ofstream(logo) << "no picture";
    TTableReport dialog(nullptr, world_.settings, world_.logs);
    dialogs_.Choose(logo);
    dialog.OpenLogoBtnClick();
    EXPECT_EQ(dialog.LogoFileLabel->text().toStdString(), logo);
    // Queued for the message about the logo, which comes while the report is being made and not
    // when the file is picked.
    dialogs_.Press(qvp::answer::Ok);

    bool previewSeen = false, stillModal = false;
    // Two modal runs are nested here. This timer fires inside the dialog's own run, started by
    // ShowModal below, and the inner one fires inside the preview's run, started by
    // CreateReportBtnClick.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(dialog.isVisible());
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<TReportPreview*>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            // The dialog has to be hidden while the preview is open.
            previewSeen = !dialog.isVisible();
            preview->reject();
        });
        // Returns only after the inner timer has closed the preview, so the next line sees the
        // dialog as the operator finds it afterwards.
        dialog.CreateReportBtnClick();
        stillModal = dialog.isVisible();
        // Stands for "Done" and ends ShowModal; until then the modal run must have lasted through
        // the whole preview.
        dialog.accept();
    });
    EXPECT_EQ(dialog.ShowModal(), QDialog::Accepted);
    EXPECT_TRUE(previewSeen);
    EXPECT_TRUE(stillModal);
    // The file dialog for the logo, then the message about it; the preview itself asks nothing.
    ASSERT_EQ(dialogs_.AskedCount(), 2u);
    EXPECT_EQ(dialogs_.Asked()[1].Text, "Unable to load the logo file " + logo + ".");
}

// A pipe in the logo's place would hold the program until someone wrote
// to it, a device be read without end: neither is opened, the report is
// made without a logo, and the message says why.
TEST_F(TableReport, ALogoThatIsNoFileIsRefusedUnreadWithTheReason)
{
    const std::string pipe = world_.dir / "pipe.png";
    const TFedFifo fed(pipe, "no picture");
    const std::string zero = world_.dir / "zero.png";
    // Reading /dev/zero never comes to an end, and the link gives it a name that looks like a
    // picture.
    std::filesystem::create_symlink("/dev/zero", zero);
    for (const std::string& logo : {pipe, zero}) {
        SCOPED_TRACE(logo);
        TTableReport dialog(nullptr, world_.settings, world_.logs);
        dialogs_.Choose(logo);
        dialog.OpenLogoBtnClick();
        dialogs_.Press(qvp::answer::Ok);
        // dialogs_ serves both passes of the loop and its count keeps growing, so the test counts
        // from here and not from zero.
        const std::size_t asked = dialogs_.AskedCount();
        bool previewSeen = false;
        // Nested as in the test before: the outer timer runs in the dialog's modal run, the inner
        // one in the preview's.
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                auto* preview = qobject_cast<TReportPreview*>(QApplication::activeModalWidget());
                ASSERT_NE(preview, nullptr);
                previewSeen = true;
                preview->reject();
            });
            dialog.CreateReportBtnClick();
            dialog.accept();
        });
        EXPECT_EQ(dialog.ShowModal(), QDialog::Accepted);
        EXPECT_TRUE(previewSeen);
        // Exactly one more question, the message box: the preview opens after it without asking
        // anything else.
        ASSERT_EQ(dialogs_.AskedCount(), asked + 1);
        EXPECT_EQ(dialogs_.Asked().back().Text, "Unable to load the logo file " + logo + ": it is not a file.");
    }
}

// Every export format has to fail in the same way: ExportAs gives false, one message names the
// file and the reason, and what was there before is still there.
TEST_F(TableReport, AFailedExportIsShownWithTheFileAndLeavesItAlone)
{
    TTableReport dialog(nullptr, world_.settings, world_.logs);
    IncludeEach(dialog, dialog.UnusedColumnsListBox, 4, {"Measured Depth"});
    // The preview is built straight from the dialog's current set-up, with an empty image for no
    // logo, so no modal run is needed.
    TReportPreview preview(TableReportDocument(dialog.CurrentSetup(), world_.logs, world_.settings, QImage()));
    // A folder in the file's place cannot be replaced by a file: the export
    // fails, and what the folder holds stays.
    const std::filesystem::path taken = world_.dir / "taken.pdf";
    std::filesystem::create_directory(taken);
    std::ofstream(taken / "keep.txt") << "kept";
    for (auto kind : {TReportPreview::EExport::Pdf, TReportPreview::EExport::Xml, TReportPreview::EExport::Docx}) {
        // Two kinds of refusal, a place under /proc and a folder that already has the name. The
        // reason in the message is the system's own wording for each.
        for (const auto& [path, reason] :
             {std::pair<std::string, std::string>{"/proc/version", "No such file or directory"},
              std::pair<std::string, std::string>{taken.string(), "Is a directory"}}) {
            SCOPED_TRACE(path);
            // Each export uses up two answers in this order: the path for the file dialog and then
            // Ok for the message about the failure.
            dialogs_.Choose(path);
            dialogs_.Press(qvp::answer::Ok);
            EXPECT_FALSE(preview.ExportAs(kind));
            EXPECT_EQ(dialogs_.Asked().back().Text, "Unable to write to " + path + ": " + reason + ".");
            // Every export asks before it replaces a file.
            EXPECT_EQ(dialogs_.Asked().at(dialogs_.AskedCount() - 2).File.Options & qvp::fd::OverwritePrompt,
                      qvp::fd::OverwritePrompt);
        }
    }
    ASSERT_TRUE(std::filesystem::is_directory(taken));
    // Still one entry: six failed exports, three of them aimed at this folder, left nothing of
    // their own inside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(taken), std::filesystem::directory_iterator()), 1);
    std::ifstream kept(taken / "keep.txt");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()), "kept");
}

// The page image is written at the name the dialog gave when it is a JPEG
// name, in the operator's own letters; another name keeps what was typed and
// gets ".jpg" after it, and a file there under that name is asked about, in
// the dialog's words, No writing nothing. Where the image went is said.
TEST_F(TableReport, AJpegExportWritesTheNameItWasGivenAndSaysWhere)
{
    TTableReport dialog(nullptr, world_.settings, world_.logs);
    IncludeEach(dialog, dialog.UnusedColumnsListBox, 4, {"Measured Depth"});
    TReportPreview preview(TableReportDocument(dialog.CurrentSetup(), world_.logs, world_.settings, QImage()));
    ASSERT_EQ(preview.PageCount(), 1);
    const std::filesystem::path other = world_.dir / "x.jpg";
    // Stands next to the names used below. It would be overwritten if "x.jpeg" were turned into
    // "x.jpg", or if ".jpg" took the place of ".png" where it has to be added.
    WriteFileBytes(other, "another program's picture");
    // What is picked in the file dialog and the name the image then gets. Only the last pair
    // differs, as ".png" is no JPEG ending; the others keep their spelling, capitals included.
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"x.jpeg", "x.jpeg"}, {"x.JPG", "x.JPG"}, {"y.JPEG", "y.JPEG"}, {"x.png", "x.png.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const std::filesystem::path named = world_.dir / c.chosen;
        const std::filesystem::path page = world_.dir / c.written;
        // Runs for "x.png" alone. A file already stands under the name that will be written, so
        // the first try is answered with No and has to leave it unchanged.
        if (named != page) {
            WriteFileBytes(page, "kept");
            dialogs_.Choose(named.string());
            dialogs_.Press(qvp::answer::No);
            EXPECT_FALSE(preview.ExportAs(TReportPreview::EExport::Jpeg));
            EXPECT_EQ(dialogs_.Asked().back().Text,
                      std::string(c.written) + " already exists.\nDo you want to replace it?");
            EXPECT_EQ(ReadFileBytes(page), "kept");
        }
        dialogs_.Choose(named.string());
        // The question comes only where a file is in the way. The other three names are new, and
        // an answer queued for them would be left over at the end of the pass.
        if (named != page) dialogs_.Press(qvp::answer::Yes);
        dialogs_.Press(qvp::answer::Ok);
        EXPECT_TRUE(preview.ExportAs(TReportPreview::EExport::Jpeg));
        // A JPEG file starts with the bytes FF D8 FF.
        EXPECT_EQ(ReadFileBytes(page).substr(0, 3), "\xFF\xD8\xFF") << "a JPEG image now";
        EXPECT_EQ(dialogs_.Asked().back().Text, "The report was written to " + page.string() + ".");
        EXPECT_EQ(dialogs_.Asked().back().Flags, qvp::mb::Ok | qvp::mb::IconInformation);
        // An answer left over would mean that an expected question was not asked, and it would
        // also be given to the wrong question in the next pass.
        EXPECT_EQ(dialogs_.UnusedAnswers(), 0u);
    }
    EXPECT_EQ(ReadFileBytes(other), "another program's picture");
    EXPECT_FALSE(std::filesystem::exists(world_.dir / "x.png")) << "no image under a name it does not carry";
}

// A name typed with another extension is not the file written ("x.png"
// writes "x.png.jpg"): the file dialog does not ask about replacing it, and
// the file there stays; the name written is asked about when a file is
// there, the one the dialog gave too, and No writes nothing.
TEST_F(TableReport, AJpegExportAsksAboutTheFilesItWritesAndNoOther)
{
    TTableReport dialog(nullptr, world_.settings, world_.logs);
    IncludeEach(dialog, dialog.UnusedColumnsListBox, 4, {"Measured Depth"});
    TReportPreview preview(TableReportDocument(dialog.CurrentSetup(), world_.logs, world_.settings, QImage()));
    ASSERT_EQ(preview.PageCount(), 1);
    const std::filesystem::path png = world_.dir / "x.png";
    WriteFileBytes(png, "another program's picture");
    // Only an Ok is queued, for the closing message: "x.png.jpg" does not exist yet, so there is
    // nothing to ask about.
    dialogs_.Choose(png.string());
    dialogs_.Press(qvp::answer::Ok);
    EXPECT_TRUE(preview.ExportAs(TReportPreview::EExport::Jpeg));
    const auto asked = dialogs_.Asked();
    // The file dialog and the closing message, with no question about replacing between them.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].File.Options & qvp::fd::OverwritePrompt, 0u) << "the dialog would ask about x.png";
    EXPECT_EQ(ReadFileBytes(png), "another program's picture");
    EXPECT_EQ(ReadFileBytes(world_.dir / "x.png.jpg").substr(0, 3), "\xFF\xD8\xFF");

    // This name is written just as given. As the file dialog was told not to ask, the question has
    // to come from the export itself.
    const std::filesystem::path jpg = world_.dir / "y.jpg";
    WriteFileBytes(jpg, "kept");
    dialogs_.Choose(jpg.string());
    dialogs_.Press(qvp::answer::No);
    EXPECT_FALSE(preview.ExportAs(TReportPreview::EExport::Jpeg));
    EXPECT_EQ(dialogs_.Asked().back().Text, "y.jpg already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadFileBytes(jpg), "kept");
    EXPECT_EQ(dialogs_.UnusedAnswers(), 0u);
}

// A report of many pages exported again to the same name: the page images
// there are asked about in one question, and No keeps them.
TEST_F(TableReport, AJpegExportAsksOnceForAllThePageImagesThere)
{
    // The fixture's four stations fit on one page, so this test makes its own log, with 120
    // stations.
    TReportWorld world(120);
    TReportPreview preview(TableReportDocument(DataSetup(), world.logs, world.settings, QImage()));
    ASSERT_GT(preview.PageCount(), 2);
    const std::filesystem::path named = world.dir / "x.jpg";
    // The first page takes the plain name and later ones add their number. Each file holds its own
    // name as its content, so a mix-up between them would show as well as a change.
    for (const char* name : {"x.jpg", "x_2.jpg", "x_3.jpg"}) WriteFileBytes(world.dir / name, name);

    dialogs_.Choose(named.string());
    dialogs_.Press(qvp::answer::No);
    EXPECT_FALSE(preview.ExportAs(TReportPreview::EExport::Jpeg));
    ASSERT_EQ(dialogs_.AskedCount(), 2u) << "the file dialog, then one question";
    EXPECT_EQ(dialogs_.Asked().back().Text, "x.jpg, x_2.jpg and x_3.jpg already exist.\nDo you want to replace them?");
    // After No all three are as before: the question comes ahead of the first page and not between
    // pages.
    for (const char* name : {"x.jpg", "x_2.jpg", "x_3.jpg"}) EXPECT_EQ(ReadFileBytes(world.dir / name), name);

    dialogs_.Choose(named.string());
    dialogs_.Press(qvp::answer::Yes);
    dialogs_.Press(qvp::answer::Ok);
    EXPECT_TRUE(preview.ExportAs(TReportPreview::EExport::Jpeg));
    // Two from the refused try and three from this one: the file dialog, the question and the
    // closing message.
    EXPECT_EQ(dialogs_.AskedCount(), 5u);
    for (const char* name : {"x.jpg", "x_2.jpg", "x_3.jpg"})
        EXPECT_EQ(ReadFileBytes(world.dir / name).substr(0, 3), "\xFF\xD8\xFF") << name << ": a JPEG image now";
    const std::string written = dialogs_.Asked().back().Text;
    // Only the start of the message is compared, as what follows the third name depends on the
    // number of pages. The "and" after "x_3.jpg" expects more than three pages.
    const std::string said = "The report's " + std::to_string(preview.PageCount()) + " pages were written to " +
                             world.dir.Path().string() + ": x.jpg, x_2.jpg, x_3.jpg and ";
    // rfind with position 0 looks only at the start of the text, so this reads as "begins with".
    EXPECT_EQ(written.rfind(said, 0), 0u) << written;
    EXPECT_EQ(dialogs_.UnusedAnswers(), 0u);
}

// Print to a file the print dialog named: a running survey's file is refused
// and said, like every export; another file is replaced whole, keeping its mode.
TEST_F(TableReport, PrintingToAFileWritesItAsAnExportDoes)
{
    TTableReport dialog(nullptr, world_.settings, world_.logs);
    IncludeEach(dialog, dialog.UnusedColumnsListBox, 4, {"Measured Depth"});
    TReportPreview preview(TableReportDocument(dialog.CurrentSetup(), world_.logs, world_.settings, QImage()));
    const std::filesystem::path survey = world_.dir / "Well T.qvd";
    // 26 bytes, less than the 64 compared below, so the comparison covers the whole file and would
    // also notice text added at its end.
    const std::string held = "{\"Survey Name\": \"Well T\"}\n";
    WriteFileBytes(survey, held);
    const std::filesystem::path other = world_.dir / "report.pdf";
    WriteFileBytes(other, "an earlier report");
    // A mode unlike the usual default for new files, so that a replacement which forgot to carry
    // it over would show.
    std::filesystem::permissions(other, std::filesystem::perms(0640));
    QPrinter printer(QPrinter::ScreenResolution);
    {
        // Holds the claim on the survey file while the first print is tried, which is what makes
        // that file count as being saved by this program.
        qvp::TSurveyFileLock::TClaim running;
        std::string holder, reason;
        ASSERT_EQ(qvp::TSurveyFileLock::ClaimFile(survey.string(), qvp::TSurveyFileLock::EShare::WithThisProcess,
                                                  running, holder, reason),
                  qvp::TSurveyFileLock::EClaim::Held)
            << reason;
        // Set by hand because the survey's name does not end in ".pdf", and Qt picks the PDF
        // format by itself only for that ending.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(survey.string()));
        dialogs_.Press(qvp::answer::Ok);
        const std::size_t asked = dialogs_.AskedCount();
        EXPECT_FALSE(preview.PrintTo(printer));
        // At most the start: a PDF put in its place is not shown whole.
        EXPECT_EQ(ReadFileBytes(survey).substr(0, 64), held)
            << "a running survey's file is not the printer's to replace";
        // The refusal is shown once, as a message box that uses up the Ok queued above.
        ASSERT_EQ(dialogs_.AskedCount(), asked + 1);
        EXPECT_EQ(dialogs_.Asked().back().Text,
                  "Unable to write to " + survey.string() + ": this program is saving it now.");
    }

    // The same printer goes on to the second file, so the refusal before must not have left it
    // unusable.
    printer.setOutputFileName(QString::fromStdString(other.string()));
    EXPECT_TRUE(preview.PrintTo(printer));
    // A PDF file starts with "%PDF-"; the earlier report's text is gone.
    EXPECT_EQ(ReadFileBytes(other).substr(0, 5), "%PDF-");
    EXPECT_EQ(std::filesystem::status(other).permissions() & std::filesystem::perms::all, std::filesystem::perms(0640));
    EXPECT_EQ(printer.outputFileName(), QString::fromStdString(other.string())) << "the dialog's choice stays";
    EXPECT_EQ(dialogs_.UnusedAnswers(), 0u);
}

// Goes through the three outcomes of the button in turn: a file written, the file dialog
// cancelled, and a place that cannot be written. The question count runs on across them, so the
// indexes below depend on this order.
TEST_F(TableReport, CreateLasFileAsksForALasNameAndWritesTheLog)
{
    TTableReport dialog(nullptr, world_.settings, world_.logs);
    IncludeEach(dialog, dialog.UnusedColumnsListBox, 4, {"Azimuth", "Comment"});
    const std::string path = world_.dir / "out.las";
    dialogs_.Choose(path);
    dialogs_.Press(qvp::answer::Ok);
    dialog.CreateLASBtnClick();
    ASSERT_EQ(dialogs_.AskedCount(), 2u);
    EXPECT_EQ(dialogs_.Asked()[0].File.Filter, "LAS File (*.las)|*.las");
    EXPECT_EQ(dialogs_.Asked()[0].File.DefaultExtension, "las");
    // Every text as typed: the operator is told in a word that the file was written.
    EXPECT_EQ(dialogs_.Asked()[1].Kind, TScriptedDialogs::EKind::MessageBox);
    EXPECT_EQ(dialogs_.Asked()[1].Text, "The LAS file " + path + " was written.");
    // Opened as binary so that the CR LF line ends, which the row count below relies on, arrive
    // unchanged.
    std::ifstream in(path, std::ios::binary);
    const std::string las((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(las.find("~V"), std::string::npos);
    std::string missing;
    // "MD" is looked for although the columns picked are only Azimuth and Comment.
    EXPECT_TRUE(InOrder(las, {"MD", "AZIM", "~A"}, &missing)) << missing;
    // Read as the outside readers do: every header value and data row alike.
    // The data rows: the lines after the "~A" line, each ended by CR LF.
    std::size_t dataRows = 0;
    // Starts at the CR LF that ends the "~A" line and counts each line end that has text after it.
    // With two rows the line ends after "~A" and after row one count, and the one after row two
    // closes the file and stops the loop, which gives 2.
    for (std::size_t at = las.find("\r\n", las.find("\r\n~A") + 2); at != std::string::npos && at + 2 < las.size();
         at = las.find("\r\n", at + 2))
        ++dataRows;
    // Guards the next check, which would say little about a file without data rows.
    EXPECT_GT(dataRows, 0u);
    EXPECT_EQ(lasread::LasReadCutShort(las, dataRows), "");

    // Cancelled: nothing written, nothing said.
    std::filesystem::remove(path);
    dialogs_.Choose("");
    dialog.CreateLASBtnClick();
    EXPECT_FALSE(std::filesystem::exists(path));
    // An unwritable place: the writer's error is shown.
    dialogs_.Choose("/proc/out.las");
    dialogs_.Press(qvp::answer::Ok);
    dialog.CreateLASBtnClick();
    // Two from the first try, one file dialog from the cancelled one, and the file dialog and
    // message from this one.
    ASSERT_EQ(dialogs_.AskedCount(), 5u);
    EXPECT_EQ(dialogs_.Asked()[4].Kind, TScriptedDialogs::EKind::MessageBox);
    // The wording of the error is left open: it has to name the path and must not read like the
    // message of success.
    EXPECT_NE(dialogs_.Asked()[4].Text.find("/proc/out.las"), std::string::npos) << dialogs_.Asked()[4].Text;
    EXPECT_EQ(dialogs_.Asked()[4].Text.find("was written"), std::string::npos) << dialogs_.Asked()[4].Text;
}

// Nine header fields typed long, each with a colon the file cannot keep:
// the message after Create LAS File fits an 800x600 screen, its text whole
// and its button on the screen.
TEST_F(TableReport, LasMessageOfManyLongChangedTextsFitsTheScreen)
{
    // The box takes its width from the screen's, which is 800 here.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 800);
    const QSize screen(800, 600);
    TTableReport dialog(nullptr, world_.settings, world_.logs);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    const TNames headings = Texts(dialog.HeadingsToPickListBox);
    ASSERT_GE(headings.size(), 9u);
    // Any nine names will do, so the first ones in the list are taken and not spelled out here.
    const TNames nine(headings.begin(), headings.begin() + 9);
    IncludeEach(dialog, dialog.HeadingsToPickListBox, 1, nine);
    // Two clicks on Next, one on each of the first two pages, lead to the page with the header
    // edits.
    for (int page = 0; page < 2; ++page)
        QTest::mouseClick(Button(dialog.MainPage->widget(page), QStringLiteral("NextBtn")), Qt::LeftButton);
    ASSERT_EQ(dialog.MainPage->currentIndex(), 2);
    for (std::size_t n = 0; n < nine.size(); ++n) {
        QLineEdit* edit = HeaderEdit(dialog, 0, QString::fromStdString(nine[n]));
        ASSERT_NE(edit, nullptr) << nine[n];
        // Typed key by key as an operator would. The number makes the nine texts differ, from
        // "Block 1" to "Block 9", and each has one colon.
        QTest::keyClicks(edit, QStringLiteral("Block %1 north of the river crossing by the old road past the "
                                              "quarry and the ridge: 5 km east of camp")
                                   .arg(n + 1));
    }
    const std::string path = world_.dir / "long.las";
    dialogs_.Choose(path);
    dialogs_.Press(qvp::answer::Ok);
    dialog.CreateLASBtnClick();
    ASSERT_EQ(dialogs_.AskedCount(), 2u);
    // The scripted dialogs only record the message and put nothing on the screen, so the real box
    // is built from the recorded text below.
    const std::string message = dialogs_.Asked()[1].Text;

    // Built with the same function as the program's own message boxes and shown without a modal
    // run, so that it can be measured while it is open.
    auto box = qvp::TQtUserDialogs::BuildMessageBox(message, "Report Generator", qvp::mb::Ok | qvp::mb::IconInformation,
                                                    nullptr);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get(), 60000));
    const std::string shot = Screenshot(*box, "las-message-long-texts");
    EXPECT_LE(box->height(), screen.height()) << shot;
    EXPECT_LE(box->width(), screen.width()) << shot;
    // The object name Qt itself gives to the text label inside a QMessageBox.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    // heightForWidth is the height the wrapped text needs at the label's present width; a lower
    // label would cut off its last lines.
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << shot;
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    // The button's lower edge is measured inside the box, whose own height was checked above, so
    // it also catches a button pushed out below the box.
    EXPECT_LE(ok->mapTo(box.get(), ok->rect().bottomRight()).y(), screen.height()) << shot;
}

// Uses no fixture, so it sets up the fonts and its own world of 120 stations. Nothing here asks
// the user anything, so no scripted answers are needed.
TEST(ReportPreview, PagesAreWalkedZoomedAndSearched)
{
    PinPlotFonts();
    TReportWorld world(120);
    TReportSetup setup = DataSetup();
    TReportPreview preview(TableReportDocument(setup, world.logs, world.settings, QImage()));
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, 60000));
    const int pages = preview.PageCount();
    ASSERT_GT(pages, 2);
    EXPECT_EQ(preview.CurrentPage(), 1);
    preview.GoToPage(3);
    EXPECT_EQ(preview.CurrentPage(), 3);
    // A number past the end goes to the last page and is not refused.
    preview.GoToPage(pages + 5);
    EXPECT_EQ(preview.CurrentPage(), pages);
    // The last station is on the last page, the title block on the first.
    preview.GoToPage(1);
    // The last of 120 stations has index 119, and 30 * 119 = 3570. It was stored as "S3570", so
    // this also shows that letter case does not matter.
    EXPECT_TRUE(preview.Find(QStringLiteral("s3570")));
    EXPECT_EQ(preview.CurrentPage(), pages);
    // The view is on the last page now and the title is on the first: the search has to go round
    // to the start, not give up at the end.
    EXPECT_TRUE(preview.Find(QStringLiteral("ACME Drilling")));
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_FALSE(preview.Find(QStringLiteral("no such text")));
    const double zoom = preview.Zoom();
    // The action is found by its text and triggered, which takes the same way as a click on it in
    // the preview.
    for (QAction* action : preview.findChildren<QAction*>())
        if (action->text() == QStringLiteral("Zoom In")) action->trigger();
    EXPECT_GT(preview.Zoom(), zoom);
    Screenshot(preview, "table-report-preview-zoomed");
}

// Prints through PrintOn with a printer set up here, and a PDF file takes the place of the paper
// so that the pages can be read back.
TEST(ReportPreview, PrintsEveryPageOnThePrinter)
{
    PinPlotFonts();
    TReportWorld world(120);
    TReportPreview preview(TableReportDocument(DataSetup(), world.logs, world.settings, QImage()));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string path = world.dir / "printed.pdf";
    printer.setOutputFileName(QString::fromStdString(path));
    // Coordinates then start at the corner of the sheet and not at the printable area. Together
    // with the empty margins below, the page has the full Letter sheet in landscape.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF()));
    preview.PrintOn(&printer);
    const std::vector<std::string> pages = PdfPages(path);
    // An assertion, as the page numbers checked next would mean little if the printed count
    // differed from the preview's.
    ASSERT_EQ(static_cast<int>(pages.size()), preview.PageCount());
    // Each page has to carry its own number and the total, "1 / N" up to "N / N", which also shows
    // that the pages come in order.
    for (std::size_t p = 0; p < pages.size(); ++p)
        EXPECT_NE(pages[p].find(std::to_string(p + 1) + " / " + std::to_string(pages.size())), std::string::npos)
            << pages[p];
}

TEST_F(TableReport, NewHeaderNamesJoinTheSortedListAndTheWheelScrollsTheFillPage)
{
    TTableReport dialog(nullptr, world_.settings, world_.logs);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 60000));
    EXPECT_EQ(dialog.NewHeaderLabel->text(), QStringLiteral("Enter a new header:"));
    // Nothing has been typed yet, and the click must not add an empty name: the count stays at 22.
    dialog.AddNewHeaderBtnClick();
    EXPECT_EQ(dialog.HeadingsToPickListBox->count(), 22);
    dialog.NewHeaderEdit->setText(QStringLiteral("api number"));
    dialog.AddNewHeaderBtnClick();
    const TNames names = Texts(dialog.HeadingsToPickListBox);
    ASSERT_EQ(names.size(), 23u);
    EXPECT_EQ(names[0], "api number");  // letter case aside, before "Company"
    EXPECT_EQ(dialog.NewHeaderLabel->text(), QStringLiteral("Header Added. Enter Another:"));
    EXPECT_EQ(dialog.NewHeaderEdit->text(), QStringLiteral("api number"));
    // Entering the edit again selects the whole text, ready to be typed over.
    dialog.MainPage->setCurrentIndex(1);
    dialog.activateWindow();
    // The selection and the focus are both dropped first, so that the selected text below can only
    // come from entering the edit again. The window is made active before that because focus
    // events go to the active window.
    dialog.NewHeaderEdit->deselect();
    dialog.NewHeaderEdit->clearFocus();
    dialog.NewHeaderEdit->setFocus();
    // Lets events that are still waiting take effect before the selection is looked at.
    QApplication::processEvents();
    EXPECT_EQ(dialog.NewHeaderEdit->selectedText(), QStringLiteral("api number"));

    // Six fields make three rows, enough for the page to outgrow its scroll box.
    IncludeEach(dialog, dialog.HeadingsToPickListBox, 1, {"Company", "Country", "Date", "Grid", "Location", "RKB"});
    dialog.MainPage->setCurrentIndex(2);
    QScrollBar* bar = dialog.FillHeadingsScrollBox->verticalScrollBar();
    // Without this much room the bar would stop at its end, and the steps below could not be told
    // from a smaller one.
    ASSERT_GT(bar->maximum(), 12);
    bar->setValue(0);
    const QPointF at(200, 300);
    // One notch of a wheel is 120, so -240 is two notches down; the bar moves 6 for each, from 0
    // to 12. The event goes to the dialog and not to the scroll box, so the dialog has to pass it
    // on.
    QWheelEvent down(at, dialog.mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&dialog, &down);
    EXPECT_EQ(bar->value(), 12);
    // One notch back up: 12 - 6 = 6.
    QWheelEvent up(at, dialog.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&dialog, &up);
    EXPECT_EQ(bar->value(), 6);
}
