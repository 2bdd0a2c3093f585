// The survey logs manager and the report generator on the screen they are
// opened on: the whole window on it, and every button in reach, scrolled to
// where the screen is smaller than the window's design. CTest runs these
// also on offscreen screens of 800 x 600, 1024 x 768 and 1920 x 1080
// (screens/*.json); the screenshots carry the screen's size in their names.
#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/Settings/SurveySettings.h"
#include "gui/Forms/SurveyLogsView.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/QtPlatform/ReportPreview.h"
#include "gui/Reports/TableReport.h"
#include "gui/Reports/TableReportDocument.h"
#include "gui/Settings/Settings.h"
#include "gui/Settings/SurveyPages.h"
#include "tests/gui/Forms/SurveyLogsWindowSupport.h"
#include "tests/gui/Forms/WindowChecks.h"

using namespace slwtest;

namespace {

QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

std::string ScreenName()
{
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    return std::to_string(area.width()) + "x" + std::to_string(area.height());
}

// Scrolls every scroll area around `widget` to it; then the whole widget
// must show inside its window and on the screen, where a click reaches it.
void ExpectInReach(QWidget& widget)
{
    SCOPED_TRACE(widget.objectName().isEmpty() ? widget.metaObject()->className() : widget.objectName().toStdString());
    for (QWidget* up = widget.parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) area->ensureWidgetVisible(&widget, 0, 0);
    QApplication::processEvents();
    const QRect global(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    QWidget& window = *widget.window();
    EXPECT_TRUE(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).contains(global)) << "inside its window";
    EXPECT_TRUE(ScreenArea().contains(global)) << "on the screen";
    for (QWidget* up = widget.parentWidget(); up && up != &window; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            const QRect inView(widget.mapTo(area->viewport(), QPoint(0, 0)), widget.size());
            EXPECT_TRUE(area->viewport()->rect().contains(inView)) << "scrolled into view";
        }
    }
}

QPushButton* VisibleButton(QWidget& in, const QString& caption)
{
    for (QPushButton* button : in.findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == caption) return button;
    return nullptr;
}

class WindowsOnTheScreen : public ::testing::Test {
protected:
    TSurveyWithDialogs s;
    TSurveyDataPresenter presenter{s.survey.doc, s.survey.settings};
};

}  // namespace

TEST_F(WindowsOnTheScreen, TheSurveyLogsManagerLiesOnItAndEveryPartIsInReach)
{
    TSurveyLogsView view(nullptr, presenter, s.survey.settings, s.survey.Logs());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QSize designed(TSurveyLogsView::ClientWidth, TSurveyLogsView::ClientHeight);
    const QSize frame = view.frameGeometry().size() - view.size();
    EXPECT_TRUE(ScreenArea().contains(view.frameGeometry()))
        << view.frameGeometry().x() << "," << view.frameGeometry().y() << " " << view.frameGeometry().width() << "x"
        << view.frameGeometry().height();
    // Where the design fits, the window is as designed.
    if (ScreenArea().width() >= designed.width() + frame.width() + 40) {
        EXPECT_EQ(view.size(), designed);
    }
    SaveScreenshot(view, "survey_logs_manager_on_" + ScreenName());
    // Its far corners and the buttons.
    for (QWidget* part : {static_cast<QWidget*>(view.AddSurveyBtn), static_cast<QWidget*>(view.SurveyLogPageControl),
                          static_cast<QWidget*>(view.DoneBtn)})
        ExpectInReach(*part);
    SaveScreenshot(view, "survey_logs_manager_scrolled_on_" + ScreenName());
    QTest::mouseClick(view.DoneBtn, Qt::LeftButton);
    EXPECT_FALSE(view.isVisible());
}

TEST_F(WindowsOnTheScreen, TheReportGeneratorLiesOnItAndItsButtonsAreInReach)
{
    TTableReport dialog(nullptr, s.survey.settings, s.survey.Logs());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QSize frame = dialog.frameGeometry().size() - dialog.size();
    EXPECT_TRUE(ScreenArea().contains(dialog.frameGeometry()))
        << dialog.frameGeometry().y() << " " << dialog.frameGeometry().height();
    if (ScreenArea().height() >= 692 + frame.height()) {
        EXPECT_EQ(dialog.size(), QSize(449, 692));
    }
    SaveScreenshot(dialog, "report_generator_on_" + ScreenName());
    QPushButton* cancel = VisibleButton(dialog, QStringLiteral("Cancel"));
    ASSERT_NE(cancel, nullptr);
    ExpectInReach(*cancel);
    // Next through the pages, as the operator goes.
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(dialog.MainPage->currentIndex(), page);
        QPushButton* next = VisibleButton(dialog, QStringLiteral("Next"));
        ASSERT_NE(next, nullptr);
        ExpectInReach(*next);
        if (page == 0) SaveScreenshot(dialog, "report_generator_scrolled_on_" + ScreenName());
        QTest::mouseClick(next, Qt::LeftButton);
    }
    EXPECT_EQ(dialog.MainPage->currentIndex(), 3);
    QPushButton* done = VisibleButton(dialog, QStringLiteral("Done"));
    ASSERT_NE(done, nullptr);
    ExpectInReach(*done);
    dialog.reject();
}

// The report's preview, opened from the report generator: the whole window
// on the screen, its Close and Find where a click reaches them, and Close
// shuts it.
TEST_F(WindowsOnTheScreen, TheReportPreviewLiesOnItAndCloseAndFindAreInReach)
{
    TTableReport dialog(nullptr, s.survey.settings, s.survey.Logs());
    TReportPreview preview(TableReportDocument(dialog.CurrentSetup(), s.survey.Logs(), s.survey.settings, QImage()));
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    const QRect frame = preview.frameGeometry();
    EXPECT_TRUE(ScreenArea().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    const QImage shot = SaveScreenshot(preview, "report_preview_on_" + ScreenName());
    QToolButton* close = nullptr;
    for (QToolButton* button : preview.findChildren<QToolButton*>())
        if (button->defaultAction() && button->defaultAction()->text() == QStringLiteral("Close")) close = button;
    ASSERT_NE(close, nullptr);
    auto* find = preview.findChild<QLineEdit*>();
    ASSERT_NE(find, nullptr);
    for (QWidget* part : {static_cast<QWidget*>(close), static_cast<QWidget*>(find)}) {
        EXPECT_TRUE(part->isVisible());
        ExpectInReach(*part);
        // Drawn where it lies: the screenshot differs across the part from
        // the toolbar's plain background (its caption or its frame).
        const QRect inWindow(part->mapTo(&preview, QPoint(0, 0)), part->size());
        const QColor background = shot.pixelColor(inWindow.topLeft() - QPoint(1, 1));
        int differing = 0;
        for (int x = inWindow.left(); x <= inWindow.right(); ++x)
            if (shot.pixelColor(x, inWindow.center().y()) != background) ++differing;
        EXPECT_GT(differing, 0) << "nothing drawn across " << part->metaObject()->className();
    }
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(preview.isVisible());
}

// The software settings' Memory page with the shortest query window, ten
// seconds either side: the window's text stands whole, white on its bar.
TEST_F(WindowsOnTheScreen, TheQueryWindowsTextStandsWholeOnItsBar)
{
    s.survey.settings.GetSurveySettings().SetSearchWindow(10, 10);
    TSettings dialog(nullptr, s.survey.settings);
    dialog.show();
    dialog.SetPageIndex(TSettings::MemoryPage);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    EXPECT_TRUE(ScreenArea().contains(dialog.frameGeometry()));
    const QImage shot = SaveScreenshot(dialog, "settings_query_window_on_" + ScreenName());
    QLabel& label = *dialog.Survey->WindowBackLabel;
    ASSERT_EQ(label.text(), QStringLiteral("20 Seconds"));
    const QFontMetrics metrics(label.font());
    const QSize textSize(metrics.horizontalAdvance(label.text()), metrics.height());
    EXPECT_LE(textSize.width(), label.contentsRect().width()) << label.contentsRect().width();
    // The bar on both sides of the text, and the text drawn white within it.
    const QRect text = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, textSize, label.contentsRect());
    const QPoint origin = label.mapTo(&dialog, QPoint(0, 0));
    const int y = origin.y() + text.center().y();
    const QColor skyBlue(166, 202, 240);
    EXPECT_EQ(shot.pixelColor(origin.x() + text.left() - 1, y), skyBlue);
    EXPECT_EQ(shot.pixelColor(origin.x() + text.right() + 1, y), skyBlue);
    const QRect inWindow = text.translated(origin);
    int white = 0;
    for (int x = inWindow.left(); x <= inWindow.right(); ++x)
        for (int row = inWindow.top(); row <= inWindow.bottom(); ++row)
            if (shot.pixelColor(x, row) == QColor(Qt::white)) ++white;
    EXPECT_GT(white, 0);
}
