/*
 * Lets the user set one of two offsets, inclination or tool face, by typing a value or from
 * accelerometer measurements taken with the tool. The constructor builds a stack of four pages, of
 * which a session uses the selection page, the manual page and the wireline page of its mode. The
 * button handlers write to offsets_ at once and then call RefreshView, which copies the stored
 * values back into the widgets, so the screen shows what was kept and not what was typed.
 * MeasureAccel fills one sample at a time, and a separate button applies the average as the
 * offset.
 */
#include "gui/Settings/SetOffset.h"

#include <array>
#include <exception>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/Logging/LogFile.h"
#include "core/Logging/LogManager.h"
#include "core/Packets/AccelDataPacket.h"
#include "core/Processing/QVDataProcessor.h"
#include "core/Processing/ResultType.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Tool/QVTool.h"
#include "gui/QtPlatform/Fonts.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"

namespace {

constexpr std::uint8_t AccelRequest = 'a';
constexpr int AccelTries = 2;
constexpr int LargeButtonHeight = 44;

struct TModeTexts {
    const char* caption;
    const char* current;
    const char* manual;
    const char* setAs;
    const char* selection;
};

// Indexed by mode_, so each entry must stay at the index of its mode: inclination first, tool face
// second. The constructor lets no other mode through to this lookup.
constexpr TModeTexts ModeTexts[2] = {
    {"Set Inclination Offset", "Current Inclin Offset", "Manually set the inclin offset.", "Set As Inclin Offset",
     "Select how to set inclin offset."},
    {"Set Tool Face Offset", "Current ToolFace Offset", "Manually set the tool face offset.",
     "Set As Tool Face Offset", "Select how to set tool face offset."},
};

// The label is made without a parent; the layout it is added to hands it to the page widget, which
// then owns it.
QLabel* WrappedLabel(const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setWordWrap(true);
    return label;
}

// The caption is copied once, so a later change to the action's text or enabled state would not
// reach the button. Several buttons can share one action this way, as the Back buttons of the
// manual and wireline pages do.
QPushButton* ActionButton(QAction* action)
{
    auto* button = new QPushButton(action->text());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

// The angle convention looking down the tool: the downhole tool's mark at
// the top, the survey tool's turned clockwise from it, which is positive.
QPixmap AnglesPicture(int side)
{
    QPixmap picture(side, side);
    // A new QPixmap has undefined contents, so it has to be filled before anything is drawn on it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(side / 2.0, side / 2.0);
    // The margin of 4 keeps the pen strokes inside the picture. For a side of 64 the centre is
    // (32, 32) and the radius 32 - 4 = 28.
    const double radius = side / 2.0 - 4.0;
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(QColor(0x20, 0x40, 0xC0), 2.0));
    painter.drawLine(centre, centre + QPointF(0, -radius));
    painter.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.0));
    // Pixel y grows downwards, so the minus sign points the line up. 0.7071 is both the sine and
    // the cosine of 45 degrees: with a radius of 28 the tip lies about 19.8 to the right of the
    // centre and 19.8 above it.
    const QPointF tip = centre + QPointF(radius * 0.7071, -radius * 0.7071);
    painter.drawLine(centre, tip);
    // The clockwise arc from the downhole mark to the survey tool's.
    QPainterPath arc;
    const QRectF box(centre.x() - radius * 0.55, centre.y() - radius * 0.55, radius * 1.1, radius * 1.1);
    // Qt counts arc angles counterclockwise from three o'clock, so 90 is the top and a sweep of
    // -45 runs clockwise to the second line. Without arcMoveTo, arcTo would first draw a line from
    // the path's start at the origin.
    arc.arcMoveTo(box, 90.0);
    arc.arcTo(box, 90.0, -45.0);
    painter.setPen(QPen(Qt::black, 1.2));
    painter.drawPath(arc);
    painter.setFont(UiFont(8));
    painter.drawText(QRectF(centre.x() + 2, centre.y() + 2, radius, radius), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("+"));
    return picture;
}

}  // namespace

// A mode other than ToolFaceMode is taken as InclinationMode. CustomizeWindowHint switches off the
// default window decorations, so the title bar has just the hints listed with it.
TSetOffset::TSetOffset(QWidget* owner, TQVTool& tool, TOffsetSettings& offsets, ICommunicator& communicator,
                       int mode)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      tool_(tool),
      offsets_(offsets),
      communicator_(communicator),
      mode_(mode == ToolFaceMode ? ToolFaceMode : InclinationMode)
{
    setObjectName(QStringLiteral("SetOffset"));
    setFont(UiFont(8));
    setModal(true);

    // The actions come before the pages because ActionButton reads their text and connects to them
    // while the pages are being built.
    BackAction = new QAction(QStringLiteral("<- Back"), this);
    DoneAction = new QAction(QStringLiteral("Done"), this);
    CancelAction = new QAction(QStringLiteral("Cancel"), this);
    connect(BackAction, &QAction::triggered, this, [this] { BackActionExecute(); });
    connect(DoneAction, &QAction::triggered, this, [this] { DoneActionExecute(); });
    connect(CancelAction, &QAction::triggered, this, [this] { CancelActionExecute(); });

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(6, 6, 6, 6);
    form->setSpacing(4);
    PageControl = new QStackedWidget;
    PageControl->setObjectName(QStringLiteral("PageControl"));
    SelectionTabSheet = MakeSelectionPage();
    ManualTabSheet = MakeManualPage();
    // Both wireline pages are built whatever the mode, since RefreshView writes to the widgets of
    // both.
    WirelineInclinTabSheet = MakeWirelinePage(false);
    WirelineToolFaceTabSheet = MakeWirelinePage(true);
    for (QWidget* page : {SelectionTabSheet, ManualTabSheet, WirelineInclinTabSheet, WirelineToolFaceTabSheet})
        PageControl->addWidget(page);
    form->addWidget(PageControl, 1);

    auto* bottom = new QHBoxLayout;
    CurrentOffsetLabel = new QLabel;
    CurrentOffsetLabel->setObjectName(QStringLiteral("CurrentOffsetLabel"));
    CurrentOffsetEdit = new QLabel;
    CurrentOffsetEdit->setObjectName(QStringLiteral("CurrentOffsetEdit"));
    CurrentOffsetEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* label : {CurrentOffsetLabel, CurrentOffsetEdit}) label->setFont(UiFontPx(18));
    bottom->addWidget(CurrentOffsetLabel, 65);
    bottom->addWidget(CurrentOffsetEdit, 35);
    form->addLayout(bottom);

    PageControl->setCurrentWidget(SelectionTabSheet);
    // Needs the four pages and the two bottom labels in place, because it sets values on all of
    // them. It also has to come before the size hint, which depends on the texts: the fixed size
    // is the larger of the client size and what the layout needs, so a wide font enlarges the
    // dialog and does not cut off the text.
    RefreshView();
    const QSize needed = minimumSizeHint();
    setFixedSize(std::max(ClientWidth, needed.width()), std::max(ClientHeight, needed.height()));
}

// Leaves SelectionLabel empty and the wireline button enabled; RefreshView sets the text for the
// mode and the button's state for the tool.
QWidget* TSetOffset::MakeSelectionPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("SelectionTabSheet"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    SelectionLabel = new QLabel;
    SelectionLabel->setObjectName(QStringLiteral("SelectionLabel"));
    layout->addWidget(SelectionLabel);
    SelectManuallyBtn = new QPushButton(QStringLiteral("Manually "));
    SelectManuallyBtn->setObjectName(QStringLiteral("SelectManuallyBtn"));
    SelectWirelineBtn = new QPushButton(QStringLiteral("Wireline Measurements"));
    SelectWirelineBtn->setObjectName(QStringLiteral("SelectWirelineBtn"));
    auto* cancel = ActionButton(CancelAction);
    cancel->setObjectName(QStringLiteral("SelectionCancelBtn"));
    for (QPushButton* button : {SelectManuallyBtn, SelectWirelineBtn, cancel}) {
        button->setMinimumHeight(LargeButtonHeight);
        button->setFont(UiFontPx(16));
        layout->addWidget(button);
    }
    layout->addStretch(1);
    connect(SelectManuallyBtn, &QPushButton::clicked, this, [this] { SelectManuallyBtnClick(); });
    connect(SelectWirelineBtn, &QPushButton::clicked, this, [this] { SelectWirelineBtnClick(); });
    return page;
}

// Called last for a page, after its stretch, so the buttons sit at the bottom right. The row's
// widgets get their parent when the row joins the page layout.
void TSetOffset::AddPageButtons(QVBoxLayout* page)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ActionButton(BackAction));
    row->addWidget(ActionButton(DoneAction));
    page->addLayout(row);
}

// The heading and the set button are created without text, as RefreshView fills both in by mode.
// Enter in the edit runs the same handler as the button.
QWidget* TSetOffset::MakeManualPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("ManualTabSheet"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    ManualLabel = new QLabel;
    ManualLabel->setObjectName(QStringLiteral("ManualLabel"));
    layout->addWidget(ManualLabel);
    layout->addWidget(WrappedLabel("When looking down towards the bottom of the tool the offset is measured as the "
                                   "angle from the downhole tool to the ZD4K tool."));
    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("Offset Value:")));
    ManualOffsetEdit = new QLineEdit;
    ManualOffsetEdit->setObjectName(QStringLiteral("ManualOffsetEdit"));
    entry->addWidget(ManualOffsetEdit, 1);
    ManualSetAsOffsetBtn = new QPushButton;
    ManualSetAsOffsetBtn->setObjectName(QStringLiteral("ManualSetAsOffsetBtn"));
    entry->addWidget(ManualSetAsOffsetBtn);
    layout->addLayout(entry);
    auto* convention = new QHBoxLayout;
    convention->addWidget(WrappedLabel("Clockwise angles are positive and CounterClockwise angles are negative"), 1);
    AnglesImage = new QLabel;
    AnglesImage->setObjectName(QStringLiteral("AnglesImage"));
    AnglesImage->setPixmap(AnglesPicture(64));
    convention->addWidget(AnglesImage);
    layout->addLayout(convention);
    layout->addStretch(1);
    AddPageButtons(layout);
    connect(ManualSetAsOffsetBtn, &QPushButton::clicked, this, [this] { ManualSetAsOffsetBtnClick(); });
    connect(ManualOffsetEdit, &QLineEdit::returnPressed, this, [this] { ManualSetAsOffsetBtnClick(); });
    return page;
}

// Builds either wireline page; toolFace picks the column table, the widget arrays that are filled
// and the handler behind the set button. Call it once per kind, because a second call would
// overwrite the stored widget pointers and RefreshView would then update the newer page alone.
QWidget* TSetOffset::MakeWirelinePage(bool toolFace)
{
    auto* page = new QWidget;
    page->setObjectName(toolFace ? QStringLiteral("WirelineToolFaceTabSheet") : QStringLiteral("WirelineInclinTabSheet"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Use wireline data to calculate the offset:")));
    layout->addWidget(WrappedLabel(
        toolFace ? "With the ZD4K tool installed on the downhole tool orient the downhole tool horizontally and take "
                   "four measurements to calculate the tool face offset. "
                 : "With the ZD4K tool installed on the downhole tool orient the downhole tool horizontally and take "
                   "four measurements to calculate the inclin offset. "));

    // Columns in the order shown; each names the sample it fills.
    struct TColumn {
        const char* title;
        const char* degrees;
        const char* name;
        // Counted from 1, as GetSample and SetSample are called here; the widget arrays use sample
        // - 1.
        int sample;
    };
    const std::array<TColumn, 4> inclin{{{"ONE", nullptr, "WirelineInclinOne", 1},
                                         {"TWO", nullptr, "WirelineInclinTwo", 2},
                                         {"THREE", nullptr, "WirelineInclinThree", 3},
                                         {"FOUR", nullptr, "WirelineInclinFour", 4}}};
    // The columns follow the rotation, but the sample numbers do not. RIGHT is the second column
    // and sample 3, so its edit and button go to index 2 and a click calls MeasureAccel(3, true);
    // DOWN is the third column and sample 2. Changing a number would hand the reading to the
    // offset under another position.
    const std::array<TColumn, 4> face{{{"UP", "0 DEG", "WirelineToolFaceUp", 1},
                                       {"RIGHT", "90 DEG", "WirelineToolFaceRight", 3},
                                       {"DOWN", "180 DEG", "WirelineToolFaceDown", 2},
                                       {"LEFT", "270 DEG", "WirelineToolFaceLeft", 4}}};
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    int column = 0;
    for (const TColumn& c : toolFace ? face : inclin) {
        QString caption = QString::fromUtf8(c.title);
        if (c.degrees) caption += QStringLiteral("\n") + QString::fromUtf8(c.degrees);
        auto* title = new QLabel(caption);
        title->setAlignment(Qt::AlignCenter);
        grid->addWidget(title, 0, column);
        grid->addWidget(new QLabel(QStringLiteral("Value:")), 1, column);
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromUtf8(c.name) + QStringLiteral("Edit"));
        // For display: the value arrives through RefreshView after a measurement, and nothing
        // reads the text back.
        edit->setEnabled(false);
        grid->addWidget(edit, 2, column);
        auto* button = new QPushButton(QStringLiteral("Measure"));
        button->setObjectName(QString::fromUtf8(c.name) + (toolFace ? QStringLiteral("Btn") : QStringLiteral("OffsetBtn")));
        grid->addWidget(button, 3, column);
        (toolFace ? ToolFaceSampleEdits : InclinSampleEdits)[c.sample - 1] = edit;
        (toolFace ? ToolFaceMeasureBtns : InclinMeasureBtns)[c.sample - 1] = button;
        // The click handler runs long after this function has returned and its local tables are
        // gone, so it captures a copy of the number and not the column.
        const int sample = c.sample;
        connect(button, &QPushButton::clicked, this, [this, sample, toolFace] { MeasureAccel(sample, toolFace); });
        ++column;
    }
    layout->addLayout(grid);

    auto* calculated = new QHBoxLayout;
    calculated->addWidget(new QLabel(QStringLiteral("Calculated Offset:")));
    auto* result = new QLineEdit;
    result->setEnabled(false);
    auto* set = new QPushButton(QStringLiteral("Set As Offset"));
    calculated->addWidget(result, 1);
    calculated->addWidget(set);
    layout->addLayout(calculated);
    layout->addStretch(1);
    AddPageButtons(layout);
    // Up to here the result edit and set button are built alike; now they get the names, members
    // and handler of their own page.
    if (toolFace) {
        result->setObjectName(QStringLiteral("WirelineToolFaceEdit"));
        set->setObjectName(QStringLiteral("WirelineToolFaceSetBtn"));
        WirelineToolFaceEdit = result;
        WirelineToolFaceSetBtn = set;
        connect(set, &QPushButton::clicked, this, [this] { WirelineToolFaceSetBtnClick(); });
    } else {
        result->setObjectName(QStringLiteral("WirelineInclinEdit"));
        set->setObjectName(QStringLiteral("WirelineSetInclinationOffsetBtn"));
        WirelineInclinEdit = result;
        WirelineSetInclinationOffsetBtn = set;
        connect(set, &QPushButton::clicked, this, [this] { WirelineSetInclinationOffsetBtnClick(); });
    }
    return page;
}

// Serves the parts shared by both modes, the current offset line and the manual edit. The wireline
// handlers name their offset directly, since each belongs to one page.
TOffsetValue& TSetOffset::ModeValue()
{
    return mode_ == ToolFaceMode ? offsets_.GetToolFace() : offsets_.GetInclination();
}

void TSetOffset::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Refreshing on those would replace a value the user has typed but not yet set.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TSetOffset::FormShow() { RefreshView(); }

// Brings every page up to date, not just the visible one, so switching pages needs no refresh of
// its own. It replaces the text of ManualOffsetEdit, so handlers must read that edit before
// calling it. The wireline button follows the survey state as of this call and does not change by
// itself while the dialog is open.
void TSetOffset::RefreshView()
{
    const TModeTexts& texts = ModeTexts[mode_];
    SelectWirelineBtn->setEnabled(tool_.IsInSurvey());
    setWindowTitle(QString::fromUtf8(texts.caption));
    CurrentOffsetLabel->setText(QString::fromUtf8(texts.current));
    ManualLabel->setText(QString::fromUtf8(texts.manual));
    ManualSetAsOffsetBtn->setText(QString::fromUtf8(texts.setAs));
    SelectionLabel->setText(QString::fromUtf8(texts.selection));
    CurrentOffsetEdit->setText(QString::fromStdString(ModeValue().OffsetText()));
    ManualOffsetEdit->setText(QString::fromStdString(ModeValue().TypedValueText()));

    TOffsetValue& inclination = offsets_.GetInclination();
    TOffsetValue& toolFace = offsets_.GetToolFace();
    for (int i = 0; i < 4; ++i) {
        InclinSampleEdits[i]->setText(
            QString::fromStdString(TOffsetValue::DegreesText(inclination.GetSample(i + 1), 2)));
        ToolFaceSampleEdits[i]->setText(
            QString::fromStdString(TOffsetValue::DegreesText(toolFace.GetSample(i + 1), 2)));
    }
    WirelineInclinEdit->setText(QString::fromStdString(inclination.AverageText()));
    // The same value "Set As Offset" applies.
    WirelineToolFaceEdit->setText(QString::fromStdString(toolFace.ToolFaceAverageText()));
}

void TSetOffset::SelectManuallyBtnClick() { PageControl->setCurrentWidget(ManualTabSheet); }

void TSetOffset::SelectWirelineBtnClick()
{
    PageControl->setCurrentWidget(mode_ == ToolFaceMode ? WirelineToolFaceTabSheet : WirelineInclinTabSheet);
}

// The text is read first because RefreshView overwrites the edit. After a rejected text the edit
// therefore goes back to the stored value, with no message.
void TSetOffset::ManualSetAsOffsetBtnClick()
{
    const std::string text = ManualOffsetEdit->text().toStdString();
    // A text that is not a number changes nothing.
    if (mode_ == ToolFaceMode) (void)offsets_.SetToolFaceOffsetText(text);
    else (void)offsets_.SetInclinationOffsetText(text);
    RefreshView();
}

// When no dialog service is installed the text is dropped, so MeasureAccel writes each failure to
// the log before calling this.
void TSetOffset::ShowMessage(const char* text)
{
    if (qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs())
        (void)dialogs->MessageBox(text, windowTitle().toStdString(), qvp::mb::Ok);
}

// Requests one accelerometer packet, calibrates it with the tool's active record and stores the
// resulting angle as the given sample, counted from 1. On a failure it logs, tells the user and
// returns before SetSample, so the earlier sample stays. The page passes toolFace, so the target
// does not depend on mode_.
void TSetOffset::MeasureAccel(int sample, bool toolFace)
{
    TLogFile& log = TLogManager::Instance().SoftwareLog();
    TAccelDataPacket packet(log, TLogManager::Instance().PacketsLog());
    // Model is tested after a successful request as well, because it is dereferenced below.
    if (!packet.Request(AccelRequest, communicator_, AccelTries) || !packet.Model()) {
        log.Error("Could Not Get Accel Packet", LogSource, __LINE__);
        ShowMessage("Could Not Get Accel Packet");
        RefreshView();
        return;
    }
    TResultType result;
    bool calibrated = false;
    // Building the processor and calibrating are both covered: an exception must not escape from a
    // Qt click handler. It leaves calibrated false, so a throw and a plain refusal end in the same
    // failure branch, the throw with its own log line in addition.
    try {
        const TQVDataProcessor processor(tool_.Calibration().GetActiveRecord());
        std::array<std::int32_t, 3> counts{};
        std::int16_t temperature = 0;
        packet.Model()->GetAccelVector(counts, temperature);
        calibrated = processor.CalibrateSample(counts, temperature, result);
    } catch (const std::exception& e) {
        log.Error(e.what(), LogSource, __LINE__);
    }
    // Without a usable calibration the result holds no angles: store none.
    if (!calibrated) {
        log.Error("Could Not Calibrate Accel Packet", LogSource, __LINE__);
        ShowMessage("Could Not Calibrate Accel Packet: nothing was stored.");
        RefreshView();
        return;
    }
    // One calibrated reading yields both angles; just the one that belongs to the page is kept.
    if (toolFace) offsets_.GetToolFace().SetSample(sample, result.GetGravityToolFace());
    else offsets_.GetInclination().SetSample(sample, result.GetInclination());
    RefreshView();
}

// Applies the average of the samples held by the inclination offset; the refresh then shows the
// result in the current offset line too.
void TSetOffset::WirelineSetInclinationOffsetBtnClick()
{
    offsets_.GetInclination().ApplyAverage();
    RefreshView();
}

// Uses the tool-face average and not ApplyAverage, matching the value RefreshView displays beside
// the button.
void TSetOffset::WirelineToolFaceSetBtnClick()
{
    offsets_.GetToolFace().ApplyToolFaceAverage();
    RefreshView();
}

// Changes the page and nothing else: samples and offsets already set stay as they are.
void TSetOffset::BackActionExecute() { PageControl->setCurrentWidget(SelectionTabSheet); }

// Done and Cancel differ in the dialog result alone. The set buttons have written their values by
// then, so there is nothing left to store here.
void TSetOffset::DoneActionExecute() { accept(); }

void TSetOffset::CancelActionExecute() { reject(); }
