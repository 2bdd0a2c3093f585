/*
 * Builds two tabs of large command buttons and hands them to the survey actions presenter. The
 * helpers make a button whose font follows its size, a hidden busy bar, and a cell that lays the
 * bar over the button. The constructor makes the actions first, then each tab's buttons and bars,
 * and last puts them into cells, which become their parents. Resizing drives the rest: a button
 * refits its caption and the tab control recomputes its tab width. Bind has to come after
 * construction and ends by refreshing the presenter.
 */
#include "gui/MainWindowForm/Pages/SurveyActionsPage.h"

#include <QAction>
#include <QGridLayout>
#include <QPushButton>
#include <QTabWidget>

#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "gui/Presenters/SurveyActionsPresenter.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/GridPanel.h"
#include "gui/QtPlatform/MarqueeBar.h"
#include "gui/QtPlatform/ResizeWatch.h"
#include "gui/QtPlatform/WordWrapButton.h"

namespace {

// A survey command: its caption grows with the button, a quarter of its
// height, wrapped at word breaks and made smaller only where it would not fit.
QPushButton* SurveyCommandButton(QWidget* parent, const char* name, QAction* action)
{
    QPushButton* button = PageWidgets::BindToAction(new TWordWrapButton(action->text(), parent), name, action);
    const auto fit = [button] {
        // Clear of the frame, and of the busy bar laid over the button's foot.
        const QSize room(button->width() - 12, button->height() - 20);
        // A button of 200 by 100 leaves room for 188 by 80 and asks for a caption height of 100 /
        // 4 = 25.
        button->setFont(
            WrappedCaptionFont(QString::fromLatin1(PageWidgets::FontFace), room, button->height() / 4, button->text()));
    };
    // The layout sets the button's size only later, so the font is worked out at each resize and
    // not once here.
    new TResizeWatch(button, fit);
    // The action may change its text while the size stays the same, so the fit is run again. With
    // the button as context object, Qt drops this connection when the button is destroyed, and the
    // captured pointer is not used after that.
    QObject::connect(action, &QAction::changed, button, fit);
    return button;
}

TMarqueeBar* SurveyCommandBusyBar(QWidget* parent, const char* name)
{
    auto* bar = Named(new TMarqueeBar(parent), name);
    // A range from 0 to 0 is Qt's busy state, which shows movement and no percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    // An explicit hide keeps the bar out of sight when its parent is shown; nothing in this page
    // shows it again.
    bar->hide();
    return bar;
}

// A survey button with its busy bar laid over its foot.
QWidget* SurveyCommandCell(QWidget* parent, QPushButton* button, TMarqueeBar* bar)
{
    auto* cell = new QWidget(parent);
    auto* grid = new QGridLayout(cell);
    grid->setContentsMargins(2, 2, 2, 2);
    button->setParent(cell);
    // The button takes the size of its cell and not that of its caption. Otherwise a larger font
    // would raise the size hint, the layout could enlarge the button, and the fit would then
    // choose a larger font again.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    grid->addWidget(button, 0, 0);
    if (bar) {
        bar->setParent(cell);
        // Both widgets share grid cell 0, 0, and the bottom alignment keeps the bar at its fixed
        // height. In a cell 100 high with margins of 2, the button spans 2 to 98 and the bar 90 to
        // 98. Raising the bar afterwards keeps it in front of the button.
        grid->addWidget(bar, 0, 0, Qt::AlignBottom);
        bar->raise();
    }
    return cell;
}

}  // namespace

TSurveyActionsPage::TSurveyActionsPage(QWidget* window, QWidget* parent) : QObject(window)
{
    WirelineSurveyAction = PageWidgets::MakeAction(this, "WirelineSurveyAction", "Start Survey");
    WirelineMeasurementAction = PageWidgets::MakeAction(this, "WirelineMeasurementAction", "Start Measurement");
    WirelineLastGyroAction = PageWidgets::MakeAction(this, "WirelineLastGyroAction", "Get Last Gyro Data");
    WirelineAccelAction = PageWidgets::MakeAction(this, "WirelineAccelAction", "Get Accel Data");
    MemorySurveyAction = PageWidgets::MakeAction(this, "MemorySurveyAction", "Start Survey");
    MemoryMeasurementAction = PageWidgets::MakeAction(this, "MemoryMeasurementAction", "Start Measurement");
    MemoryDownloadDataAction = PageWidgets::MakeAction(this, "MemoryDownloadDataAction", "Download Data");
    MemoryViewTimeDepthAction = PageWidgets::MakeAction(this, "MemoryViewTimeDepthAction", "View Time/Depth Log");

    SurveyActionsPageControl = Named(new QTabWidget(parent), "SurveyActionsPageControl");
    // Made without a parent, since addTab below takes it over. One column and four equal rows
    // match the rows 0 to 3 filled further down.
    auto* wireline = GridPanel(nullptr, "WirelineTabSheet", {100}, {25, 25, 25, 25});
    WirelineSurveyBtn = SurveyCommandButton(wireline, "WirelineSurveyBtn", WirelineSurveyAction);
    WirelineSurveyBtn->setDefault(true);
    WirelineSurveyProgress = SurveyCommandBusyBar(wireline, "WirelineSurveyProgress");
    WirelineMeasurementBtn = SurveyCommandButton(wireline, "WirelineMeasurementBtn", WirelineMeasurementAction);
    WirelineMeasurementProgress = SurveyCommandBusyBar(wireline, "WirelineMeasurementProgress");
    GetLastGyroDataBtn = SurveyCommandButton(wireline, "GetLastGyroDataBtn", WirelineLastGyroAction);
    GetLastGyroDataProgress = SurveyCommandBusyBar(wireline, "GetLastGyroDataProgress");
    GetAccelDataBtn = SurveyCommandButton(wireline, "GetAccelDataBtn", WirelineAccelAction);
    GetAccelDataProgress = SurveyCommandBusyBar(wireline, "GetAccelDataProgress");
    Place(wireline, SurveyCommandCell(wireline, WirelineSurveyBtn, WirelineSurveyProgress), 0, 0);
    Place(wireline, SurveyCommandCell(wireline, WirelineMeasurementBtn, WirelineMeasurementProgress), 1, 0);
    Place(wireline, SurveyCommandCell(wireline, GetLastGyroDataBtn, GetLastGyroDataProgress), 2, 0);
    Place(wireline, SurveyCommandCell(wireline, GetAccelDataBtn, GetAccelDataProgress), 3, 0);
    SurveyActionsPageControl->addTab(wireline, QStringLiteral("Wireline Mode"));

    auto* memory = GridPanel(nullptr, "MemoryTabSheet", {100}, {25, 25, 25, 25});
    MemorySurveyBtn = SurveyCommandButton(memory, "MemorySurveyBtn", MemorySurveyAction);
    MemorySurveyProgress = SurveyCommandBusyBar(memory, "MemorySurveyProgress");
    MemoryMeasurementBtn = SurveyCommandButton(memory, "MemoryMeasurementBtn", MemoryMeasurementAction);
    DownloadDataBtn = SurveyCommandButton(memory, "DownloadDataBtn", MemoryDownloadDataAction);
    ViewMemoryStationsBtn = SurveyCommandButton(memory, "ViewMemoryStationsBtn", MemoryViewTimeDepthAction);
    Place(memory, SurveyCommandCell(memory, MemorySurveyBtn, MemorySurveyProgress), 0, 0);
    // A null bar leaves the button alone in its cell. Of the memory commands just the survey has a
    // bar, which is why BindMemoryProgress takes a single pair.
    Place(memory, SurveyCommandCell(memory, MemoryMeasurementBtn, nullptr), 1, 0);
    Place(memory, SurveyCommandCell(memory, DownloadDataBtn, nullptr), 2, 0);
    Place(memory, SurveyCommandCell(memory, ViewMemoryStationsBtn, nullptr), 3, 0);
    SurveyActionsPageControl->addTab(memory, QStringLiteral("Memory Mode"));
    // The layout sizes the control after the window's own resize.
    new TResizeWatch(SurveyActionsPageControl, [this] { SurveyActionsPageControlResize(); });
}

void TSurveyActionsPage::Bind(TSurveyActionsPresenter& actions)
{
    actions.BindMemoryActions(MemorySurveyAction, MemoryMeasurementAction, MemoryDownloadDataAction,
                              MemoryViewTimeDepthAction);
    actions.BindWirelineActions(WirelineSurveyAction, WirelineMeasurementAction, WirelineLastGyroAction,
                                WirelineAccelAction);
    // Each button is followed by its own bar, but the order is not that of the tab: the survey
    // pair comes last here and first there.
    actions.BindWirelineProgress(WirelineMeasurementBtn, WirelineMeasurementProgress, GetLastGyroDataBtn,
                                 GetLastGyroDataProgress, GetAccelDataBtn, GetAccelDataProgress, WirelineSurveyBtn,
                                 WirelineSurveyProgress);
    actions.BindMemoryProgress(MemorySurveyBtn, MemorySurveyProgress);
    // Comes last, when the presenter has been given every action, button and bar.
    actions.Refresh();
}

void TSurveyActionsPage::SurveyActionsPageControlResize()
{
    // The divisor is the number of tabs, so another tab would need another one. A control 400 wide
    // gives 400 / 2 - 2 = 198 for each tab, which leaves 4 pixels over.
    PageWidgets::SetTabWidth(SurveyActionsPageControl, SurveyActionsPageControl->width() / 2 - 2);
}
