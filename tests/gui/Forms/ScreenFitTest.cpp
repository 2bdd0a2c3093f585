// The survey logs manager and the report generator on the screen they are
// opened on: the whole window on it, and every button in reach, scrolled to
// where the screen is smaller than the window's design. CTest runs these
// also on offscreen screens of 800 x 600, 1024 x 768 and 1920 x 1080
// (screens/*.json); the screenshots carry the screen's size in their names.
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "gui/Forms/SurveyLogsView.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/Reports/TableReport.h"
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
