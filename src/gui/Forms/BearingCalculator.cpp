/*
 * Builds a fixed-size modal window in code and wires its three buttons and its dial. The edits are
 * the only store for the values: a click on Calculate Bearing hands the four input edits to
 * CalculateBearingInto, which writes its results into two read-only edits, and the dial is then
 * painted from the text of those two. The constructor makes the controls before it connects
 * signals, sets the paint handler and creates the form state. The destructor undoes the last two
 * in reverse order.
 */
#include "gui/Forms/BearingCalculator.h"


#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/Forms/BearingFields.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/PaintBox.h"
#include "gui/ViewFramework/SaveFormState.h"

namespace {

constexpr int BtnsPanelHeight = 41;
constexpr int InputPanelWidth = 286;
constexpr int PaintBoxSideMargin = 55;
// The side margins work against fixed widths: 286 - 2 * 40 leaves 206 pixels for a button in the
// input panel, and 627 - 2 * 217 leaves 193 for Done.
constexpr int ButtonSideMargin = 40;
constexpr int DoneSideMargin = 217;
constexpr int DescriptionSideMargin = 50;

QLabel* Label(const char* name, const QString& text, int pixels, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(UiFontPx(pixels));
    return label;
}

// An edit with its label above it, in a column of a two-row grid.
QLineEdit* LabelledEdit(const char* name, const QString& caption, QGridLayout* grid, int column)
{
    // The grid must already be installed on its panel, as EditPairPanel does; a grid without one
    // would give no parent here.
    QWidget* panel = grid->parentWidget();
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(QString::fromLatin1(name));
    grid->addWidget(new QLabel(caption, panel), 0, column);
    grid->addWidget(edit, 1, column);
    return edit;
}

// A panel for two labelled edits side by side.
QGridLayout* EditPairPanel(const char* name, QWidget*& panel, QWidget* parent)
{
    // The panel goes back through the reference, so the caller's member is set before the grid is
    // filled.
    panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 0, 8, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(1);
    return grid;
}

QHBoxLayout* WithSideMargins(QWidget* w, int margin)
{
    // The row has no parent yet; the caller hands it to addLayout, which takes ownership and gives
    // the widget its place.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(margin, 0, margin, 0);
    row->addWidget(w);
    return row;
}

}  // namespace

TBearingCalculator::TBearingCalculator(QWidget* owner, const std::string& folder) : QDialog(owner)
{
    setObjectName(QStringLiteral("BearingCalculator"));
    setWindowTitle(QStringLiteral("BearingCalculator"));
    // CustomizeWindowHint drops the default title-bar buttons, leaving the title and the close
    // button.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(UiFontPx(11));
    setFixedSize(ClientWidth, ClientHeight);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);

    BearingPanel = new QFrame(this);
    BearingPanel->setObjectName(QStringLiteral("BearingPanel"));
    BearingPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    BearingPanel->setLineWidth(1);
    auto* bearing = new QVBoxLayout(BearingPanel);
    bearing->setContentsMargins(1, 1, 1, 1);
    bearing->setSpacing(0);

    BearingLabel = Label("BearingLabel", QStringLiteral("Bearing Calculator"), 16, BearingPanel);
    BearingLabel->setAlignment(Qt::AlignCenter);
    bearing->addWidget(BearingLabel);

    DescriptionLabel =
        Label("DescriptionLabel", QStringLiteral("Enter a starting and ending latitude and longitude to calculate the bearing and distance "
                             "between the two points. Enter all values as decimal numbers. Use negative values for "
                             "South and West."),
              13, BearingPanel);
    DescriptionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    DescriptionLabel->setWordWrap(true);
    auto* description = WithSideMargins(DescriptionLabel, DescriptionSideMargin);
    // Replaces the margins just set by WithSideMargins, to add 5 pixels above the text while
    // keeping the sides.
    description->setContentsMargins(DescriptionSideMargin, 5, DescriptionSideMargin, 0);
    bearing->addLayout(description);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    bearing->addLayout(body, 1);

    InputPanel = new QWidget(BearingPanel);
    InputPanel->setObjectName(QStringLiteral("InputPanel"));
    InputPanel->setFixedWidth(InputPanelWidth);
    auto* input = new QVBoxLayout(InputPanel);
    input->setContentsMargins(0, 2, 0, 2);
    input->setSpacing(2);
    StartingLabel = Label("StartingLabel", QStringLiteral("Starting Point:"), 13, InputPanel);
    input->addWidget(StartingLabel);
    QGridLayout* pair = EditPairPanel("StartingEditPanel", StartingEditPanel, InputPanel);
    StartingLatitudeEdit = LabelledEdit("StartingLatitudeEdit", QStringLiteral("Latitude:"), pair, 0);
    StartingLongitudeEdit = LabelledEdit("StartingLongitudeEdit", QStringLiteral("Longitude:"), pair, 1);
    input->addWidget(StartingEditPanel);
    EndingLabel = Label("EndingLabel", QStringLiteral("Ending Point:"), 13, InputPanel);
    input->addWidget(EndingLabel);
    pair = EditPairPanel("EndingEditPanel", EndingEditPanel, InputPanel);
    EndingLatitudeEdit = LabelledEdit("EndingLatitudeEdit", QStringLiteral("Latitude:"), pair, 0);
    EndingLongitudeEdit = LabelledEdit("EndingLongitudeEdit", QStringLiteral("Longitude:"), pair, 1);
    input->addWidget(EndingEditPanel);
    CalculateBearingBtn = new QPushButton(QStringLiteral("Calculate Bearing"), InputPanel);
    CalculateBearingBtn->setObjectName(QStringLiteral("CalculateBearingBtn"));
    input->addLayout(WithSideMargins(CalculateBearingBtn, ButtonSideMargin));
    FinalResultLabel = Label("FinalResultLabel", QStringLiteral("Result:"), 16, InputPanel);
    input->addWidget(FinalResultLabel);
    pair = EditPairPanel("FinalEditsPanel", FinalEditsPanel, InputPanel);
    FinalBearingEdit = LabelledEdit("FinalBearingEdit", QStringLiteral("Bearing:"), pair, 0);
    FinalDistanceEdit = LabelledEdit("FinalDistanceEdit", QStringLiteral("Distance:"), pair, 1);
    FinalBearingEdit->setReadOnly(true);
    FinalDistanceEdit->setReadOnly(true);
    input->addWidget(FinalEditsPanel);
    CopyBearingBtn = new QPushButton(QStringLiteral("Copy Bearing To Clipboard"), InputPanel);
    CopyBearingBtn->setObjectName(QStringLiteral("CopyBearingBtn"));
    input->addLayout(WithSideMargins(CopyBearingBtn, ButtonSideMargin));
    input->addStretch(1);
    body->addWidget(InputPanel);

    PaintboxPanel = new QWidget(BearingPanel);
    PaintboxPanel->setObjectName(QStringLiteral("PaintboxPanel"));
    auto* paintbox = new QVBoxLayout(PaintboxPanel);
    paintbox->setContentsMargins(PaintBoxSideMargin, 0, PaintBoxSideMargin, 0);
    BearingPaintBox = new TPaintBox(PaintboxPanel);
    BearingPaintBox->setObjectName(QStringLiteral("BearingPaintBox"));
    BearingPaintBox->setFixedSize(PaintBoxWidth, PaintBoxHeight);
    BearingPaintBox->setCursor(Qt::ArrowCursor);  // nothing to click on the dial
    paintbox->addWidget(BearingPaintBox, 0, Qt::AlignTop | Qt::AlignHCenter);
    paintbox->addStretch(1);
    body->addWidget(PaintboxPanel, 1);

    form->addWidget(BearingPanel, 1);

    BtnsPanel = new QWidget(this);
    BtnsPanel->setObjectName(QStringLiteral("BtnsPanel"));
    BtnsPanel->setFixedHeight(BtnsPanelHeight);
    auto* buttons = new QHBoxLayout(BtnsPanel);
    buttons->setContentsMargins(DoneSideMargin, 0, DoneSideMargin, 0);
    DoneBtn = new QPushButton(QStringLiteral("Done"), BtnsPanel);
    DoneBtn->setObjectName(QStringLiteral("DoneBtn"));
    DoneBtn->setAutoDefault(false);
    // Expanding in both directions lets the button fill the panel's 41 pixels of height; a push
    // button otherwise keeps its own height.
    DoneBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    buttons->addWidget(DoneBtn);
    form->addWidget(BtnsPanel);

    // In a dialog push buttons are auto-default unless told otherwise, and Enter in an edit would
    // then click one of them.
    for (QPushButton* b : {CalculateBearingBtn, CopyBearingBtn}) b->setAutoDefault(false);
    connect(CalculateBearingBtn, &QPushButton::clicked, this, [this] { CalculateBearingBtnClick(); });
    connect(CopyBearingBtn, &QPushButton::clicked, this, [this] { CopyBearingBtnClick(); });
    connect(DoneBtn, &QPushButton::clicked, this, [this] { DoneBtnClick(); });
    TPaintBox::THandlers handlers;
    handlers.Paint = [this](QPainter& canvas) { BearingPaintBoxPaint(canvas); };
    // The handler captures this, so it is registered under this and must be cleared with the same
    // key in the destructor.
    BearingPaintBox->SetHandlers(this, std::move(handlers));

    formState_ = std::make_unique<TSaveFormState>(this, folder);
}

// The placement is written first, while the window is still whole. The paint box is a child and is
// deleted only by the QWidget base destructor, after this class's part has gone, so its handler
// must be cleared here or a late paint could call into a dead object.
TBearingCalculator::~TBearingCalculator()
{
    formState_.reset();
    BearingPaintBox->ClearHandlers(this);
}

// The order of the edits is fixed: start latitude, start longitude, end latitude, end longitude.
// When a text does not parse, the earlier results and the dial stay as they are; on success the
// dial is repainted at once, because it reads the new texts only while painting.
void TBearingCalculator::CalculateBearingBtnClick()
{
    if (CalculateBearingInto({StartingLatitudeEdit, StartingLongitudeEdit, EndingLatitudeEdit, EndingLongitudeEdit},
                             *FinalBearingEdit, *FinalDistanceEdit))
        BearingPaintBox->repaint();
}

void TBearingCalculator::BearingPaintBoxPaint(QPainter& canvas)
{
    PaintBearingDial(canvas, *BearingPaintBox, *FinalBearingEdit, *FinalDistanceEdit);
}

// Copies the text as shown, so before the first calculation the clipboard receives an empty text.
void TBearingCalculator::CopyBearingBtnClick() { QGuiApplication::clipboard()->setText(FinalBearingEdit->text()); }

// Takes the same path as the title bar's close button; the placement is written later, by the
// destructor.
void TBearingCalculator::DoneBtnClick() { close(); }
