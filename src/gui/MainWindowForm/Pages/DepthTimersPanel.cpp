/*
 * Builds the panel as nested grids, with one row each for the logo, the depths and the times, and
 * keeps fonts and sizes matched as the layout changes. The constructor makes every widget and sets
 * the resize and text watches; the Bind calls then hand the finished widgets to the presenters.
 * Once the window has at least its minimum width, a resized read-out leads to FitReadouts, while a
 * resized unit panel sets the size of the up-down beside it. A change of unit changes only the two
 * unit labels, not the numbers in the edits.
 */
#include "gui/MainWindowForm/Pages/DepthTimersPanel.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "gui/Presenters/DepthPresenter.h"
#include "gui/Presenters/QVPresenter.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/GridPanel.h"
#include "gui/QtPlatform/ResizeWatch.h"

namespace {

// The starting text of all three times, and one of the two texts FitReadouts passes when it picks
// the measurement time's font.
constexpr const char* DepthTimersClockText = "00:00:00";
constexpr int DepthTimersReadoutPixels = 19;
// The groups' sides: their texts keep clear of the window's edge and of the
// survey buttons' frame.
constexpr int DepthTimersGroupMargin = 4;
constexpr int DepthTimersReadoutMargin = 3;
// The longest texts the depth presenter writes: 999,999 m in feet and an
// increment of 9,999 m in feet, at five decimals.
constexpr int CurrentDepthMaxLength = 13;
// In numbers: 999,999 m is about 3280836.61417 ft, which is 7 digits, a point and 5 decimals, so
// 13 characters; 9,999 m is about 32805.11811 ft, so 11. More decimals or a larger range need
// larger limits here.
constexpr int DepthIncrementMaxLength = 11;

// Both unit labels start as "m". They have to start alike, because SetDepthUnits looks at only one
// of them before it changes both.
QLabel* DepthUnitPanel(QWidget* parent, const char* name)
{
    auto* panel = Named(new QLabel(QStringLiteral("m"), parent), name);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

// QLineEdit cuts text longer than `maxLength`, also when code sets it, so the limit must cover the
// longest number written. The font is set here because the constructor later takes the row's
// height from the edit's size hint.
QLineEdit* DepthReadout(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = Named(new QLineEdit(QStringLiteral("30"), parent), name);
    edit->setAlignment(Qt::AlignCenter);
    edit->setMaxLength(maxLength);
    edit->setFont(PageWidgets::FacePixels(DepthTimersReadoutPixels));
    return edit;
}

}  // namespace

// This object is owned by `window`, while the widgets are made under `parent`. The column shares
// come first in a GridPanel call and the row shares second; Place takes the row before the column.
TDepthTimersPanel::TDepthTimersPanel(QWidget* window, QWidget* parent) : QObject(window), window_(window)
{
    TimeDepthGridPanel = GridPanel(parent, "TimeDepthGridPanel", {100}, {16, 42, 42});
    VelmoraLogoImage = Named(new QLabel(QStringLiteral("VELMORA"), TimeDepthGridPanel), "VelmoraLogoImage");
    VelmoraLogoImage->setAlignment(Qt::AlignCenter);
    QFont logo = PageWidgets::FacePixels(22);
    logo.setBold(true);
    // 100 is normal spacing, so 140 adds 40% of a character's width after it: 4 pixels after one
    // 10 pixels wide.
    logo.setLetterSpacing(QFont::PercentageSpacing, 140);
    VelmoraLogoImage->setFont(logo);
    Place(TimeDepthGridPanel, VelmoraLogoImage, 0, 0);

    // The depth group.
    auto* depth = Named(new QWidget(TimeDepthGridPanel), "DepthGroup");
    auto* depthColumn = new QVBoxLayout(depth);
    depthColumn->setContentsMargins(DepthTimersGroupMargin, 2, DepthTimersGroupMargin, 2);
    depthColumn->setSpacing(2);
    CurrentDepthLabel = Named(new QLabel(QStringLiteral("Current Depth:"), depth), "CurrentDepthLabel");
    depthColumn->addWidget(CurrentDepthLabel);
    CurrentDepthEditGridPanel = GridPanel(depth, "CurrentDepthEditGridPanel", {60, 20, 20}, {100});
    CurrentDepthEdit = DepthReadout(CurrentDepthEditGridPanel, "CurrentDepthEdit", CurrentDepthMaxLength);
    CurrentDepthUnitPanel = DepthUnitPanel(CurrentDepthEditGridPanel, "CurrentDepthUnitPanel");
    // Only its arrows count: the depth presenter steps on them.
    DepthEditUpDown = Named(new QSpinBox(CurrentDepthEditGridPanel), "DepthEditUpDown");
    DepthEditUpDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Hides the spin box's own number, which would otherwise show beside the depth in the edit.
    DepthEditUpDown->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
    Place(CurrentDepthEditGridPanel, CurrentDepthEdit, 0, 0);
    Place(CurrentDepthEditGridPanel, CurrentDepthUnitPanel, 0, 1);
    Place(CurrentDepthEditGridPanel, DepthEditUpDown, 0, 2, Qt::AlignCenter);
    // The size hint already counts the read-out font, so the row is exactly as high as the edit
    // wants and spare height goes to the stretch below.
    CurrentDepthEditGridPanel->setFixedHeight(CurrentDepthEdit->sizeHint().height());
    depthColumn->addWidget(CurrentDepthEditGridPanel);
    depthColumn->addWidget(new QLabel(QStringLiteral("Depth Increment:"), depth));
    auto* incrementPanel = GridPanel(depth, "DepthIncrementGridPanel", {45, 15, 20, 20}, {100});
    DepthIncrementEdit = DepthReadout(incrementPanel, "DepthIncrementEdit", DepthIncrementMaxLength);
    DepthIncrementUnitPanel = DepthUnitPanel(incrementPanel, "DepthIncrementUnitPanel");
    IncrementUpBtn = PageWidgets::Button(incrementPanel, "IncrementUpBtn", "Increment Up");
    IncrementDownBtn = PageWidgets::Button(incrementPanel, "IncrementDownBtn", "Increment Down");
    // The caption has to be copied to the tool tip before the arrow replaces it; the other way
    // round the tip would show only the arrow. Auto-exclusive buttons form a group by their common
    // parent, here incrementPanel, so checking one releases the other.
    for (QPushButton* b : {IncrementUpBtn, IncrementDownBtn}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setToolTip(b->text());
        b->setText(b == IncrementUpBtn ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
    }
    // One direction is down from the start; from then on the group keeps exactly one checked.
    IncrementUpBtn->setChecked(true);
    Place(incrementPanel, DepthIncrementEdit, 0, 0);
    Place(incrementPanel, DepthIncrementUnitPanel, 0, 1);
    Place(incrementPanel, IncrementUpBtn, 0, 2);
    Place(incrementPanel, IncrementDownBtn, 0, 3);
    incrementPanel->setFixedHeight(DepthIncrementEdit->sizeHint().height());
    depthColumn->addWidget(incrementPanel);
    // Takes up the spare height, so the depth rows stay together at the top of their group.
    depthColumn->addStretch(1);
    Place(TimeDepthGridPanel, depth, 1, 0);

    // The time group.
    auto* time = GridPanel(TimeDepthGridPanel, "TimeGroup", {50, 50}, {20, 20, 30, 30});
    time->layout()->setContentsMargins(DepthTimersGroupMargin, 0, DepthTimersGroupMargin, 0);
    Place(time, new QLabel(QStringLiteral("Current Time:"), time), 0, 0);
    CurrentTimeLabel = PlaceSteadyLabel(time, "CurrentTimeLabel", QString::fromLatin1(DepthTimersClockText), 0, 1);
    Place(time, new QLabel(QStringLiteral("Survey Time:"), time), 1, 0);
    SurveyTimeLabel = PlaceSteadyLabel(time, "SurveyTimeLabel", QString::fromLatin1(DepthTimersClockText), 1, 1);
    Place(time, new QLabel(QStringLiteral("Measurement Time:"), time), 2, 0);
    MeasurementTimePanel = Named(new QLabel(QString::fromLatin1(DepthTimersClockText), time), "MeasurementTimePanel");
    MeasurementTimePanel->setAlignment(Qt::AlignCenter);
    // Its digits keep clear of the highlight's sides.
    MeasurementTimePanel->setMargin(DepthTimersReadoutMargin);
    // A label doesn't paint its background by itself; without this the highlight colour set below
    // as Window would not show.
    MeasurementTimePanel->setAutoFillBackground(true);
    QPalette highlight = MeasurementTimePanel->palette();
    // Only the Window and WindowText roles are changed, to the palette's own selection colours, so
    // the panel follows the colour scheme it was made under.
    highlight.setColor(QPalette::Window, highlight.color(QPalette::Highlight));
    highlight.setColor(QPalette::WindowText, highlight.color(QPalette::HighlightedText));
    MeasurementTimePanel->setPalette(highlight);
    MeasurementTimePanel->setFont(PageWidgets::FacePixels(DepthTimersReadoutPixels));
    MeasurementTimePanel->setMinimumHeight(DepthTimersReadoutPixels);
    Place(time, MeasurementTimePanel, 2, 1);
    MeasurementProgressBar = Named(new QProgressBar(time), "MeasurementProgressBar");
    MeasurementProgressBar->setTextVisible(false);
    PlaceSpan(time, MeasurementProgressBar, 3, 0, 1, 2);
    Place(TimeDepthGridPanel, time, 2, 0);

    // The layout sizes them after the window's own resize. The read-outs
    // keep their designed size while the window is narrower than its
    // minimum, as its fonts do.
    new TResizeWatch(CurrentDepthUnitPanel, [this] { CurrentDepthEditGridPanelResize(); });
    // The list's type is spelled out because its members are pointers to different classes, from
    // which no common type can be deduced.
    for (QWidget* readout : std::initializer_list<QWidget*>{CurrentDepthEdit, DepthIncrementEdit, MeasurementTimePanel})
        new TResizeWatch(readout, [this] {
            // A resize of one read-out refits all three. Below the window's minimum width nothing
            // is refitted and the fonts stay as they were.
            if (window_->width() >= window_->minimumWidth()) FitReadouts();
        });
    // A text too long for the font shows whole in a smaller one.
    for (QLineEdit* edit : {CurrentDepthEdit, DepthIncrementEdit})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            // A new text can only affect its own edit, so just that one is refitted, under the
            // same width condition as for a resize.
            if (window_->width() >= window_->minimumWidth())
                FitFontToText(*edit, QString::fromLatin1(PageWidgets::FontFace));
        });
}

void TDepthTimersPanel::BindDepth(TDepthPresenter& depth)
{
    // The edits, the spin box and the two direction buttons go over together; the buttons are
    // given up first, then down, and being of one type they could be swapped unnoticed.
    depth.BindMainControls(DepthIncrementEdit, CurrentDepthEdit, DepthEditUpDown, IncrementUpBtn, IncrementDownBtn);
}

void TDepthTimersPanel::BindTimers(TQVPresenter& status)
{
    status.AddTimers(CurrentTimeLabel, SurveyTimeLabel, MeasurementTimePanel, MeasurementProgressBar);
}

// Changes the labels only; converting the depths is not done here. The current depth's label
// stands for both, so a call with the unit already shown returns early.
void TDepthTimersPanel::SetDepthUnits(bool metric)
{
    const QString unit = metric ? QStringLiteral("m") : QStringLiteral("ft");
    if (CurrentDepthUnitPanel->text() == unit) return;
    CurrentDepthUnitPanel->setText(unit);
    DepthIncrementUnitPanel->setText(unit);
}

// Safe to repeat: sizes are read afresh from the widgets each time.
void TDepthTimersPanel::FitReadouts()
{
    for (QLineEdit* edit : {CurrentDepthEdit, DepthIncrementEdit})
        FitFontToText(*edit, QString::fromLatin1(PageWidgets::FontFace));
    // The font is chosen with both the full clock text and the text now shown, so a time longer
    // than "00:00:00" is taken into account too.
    MeasurementTimePanel->setFont(
        HeightFittingFont(*MeasurementTimePanel, QString::fromLatin1(PageWidgets::FontFace),
                          {QString::fromLatin1(DepthTimersClockText), MeasurementTimePanel->text()}));
}

void TDepthTimersPanel::CurrentDepthEditGridPanelResize()
{
    // Two pixels less than the unit panel each way: a panel of 40 by 25 gives an up-down of 38 by
    // 23. The lower bound of 1 keeps the size positive while the panel is still unlaid or very
    // small.
    DepthEditUpDown->setFixedSize(std::max(CurrentDepthUnitPanel->width() - 2, 1),
                                  std::max(CurrentDepthUnitPanel->height() - 2, 1));
}
