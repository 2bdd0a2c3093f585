/*
 * Builds the page that works out the bearing and distance between two typed points and shows them
 * on a dial. A click hands the four input edits and the two result edits to CalculateBearingInto,
 * and the dial is repainted if that succeeds. The paint handler reads the result edits, so their
 * texts are what links calculation and drawing; the page keeps no numbers of its own. The paint
 * box calls back into the page, so its handler is set after the edits exist and cleared before
 * they go.
 */
#include "gui/Settings/BearingPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "gui/Forms/BearingFields.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/PaintBox.h"

namespace {

constexpr int DialSide = 200;

// Takes two grid rows: the caption goes into `row` and the edit into the one below, so the next
// item in that column starts at row + 2. The grid must already belong to a widget, which becomes
// the parent of both.
QLineEdit* LabelledEdit(const char* name, const QString& caption, QGridLayout* grid, int row, int column)
{
    auto* edit = new QLineEdit(grid->parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    grid->addWidget(new QLabel(caption, grid->parentWidget()), row, column);
    grid->addWidget(edit, row + 1, column);
    return edit;
}

QLabel* Caption(const QString& text, QWidget* parent, int fontPx)
{
    auto* label = new QLabel(text, parent);
    label->setFont(UiFontPx(fontPx));
    return label;
}

}  // namespace

TBearingPage::TBearingPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BearingCalculator"));
    auto* page = new QVBoxLayout(this);
    BearingLabel = Caption(QStringLiteral("Bearing Calculator"), this, 16);
    BearingLabel->setObjectName(QStringLiteral("BearingLabel"));
    BearingLabel->setAlignment(Qt::AlignCenter);
    DescriptionLabel = new QLabel(QStringLiteral("Enter a starting and ending latitude and longitude to calculate the "
                                                 "bearing and distance between the two points. Enter all values as "
                                                 "decimal numbers. Use negative values for South and West."),
                                  this);
    DescriptionLabel->setObjectName(QStringLiteral("DescriptionLabel"));
    DescriptionLabel->setWordWrap(true);
    DescriptionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    page->addWidget(BearingLabel);
    page->addWidget(DescriptionLabel);

    auto* body = new QHBoxLayout;
    page->addLayout(body, 1);
    auto* inputs = new QWidget(this);
    inputs->setObjectName(QStringLiteral("InputPanel"));
    auto* grid = new QGridLayout(inputs);
    grid->setVerticalSpacing(1);
    grid->addWidget(Caption(QStringLiteral("Starting Point:"), inputs, 13), 0, 0, 1, 2);
    // The starting edits fill rows 1 and 2, so the next heading sits in row 3. The ending edits
    // fill 4 and 5, the results 8 and 9, and row 10 takes the spare height.
    StartingLatitudeEdit = LabelledEdit("StartingLatitudeEdit", QStringLiteral("Latitude:"), grid, 1, 0);
    StartingLongitudeEdit = LabelledEdit("StartingLongitudeEdit", QStringLiteral("Longitude:"), grid, 1, 1);
    grid->addWidget(Caption(QStringLiteral("Ending Point:"), inputs, 13), 3, 0, 1, 2);
    EndingLatitudeEdit = LabelledEdit("EndingLatitudeEdit", QStringLiteral("Latitude:"), grid, 4, 0);
    EndingLongitudeEdit = LabelledEdit("EndingLongitudeEdit", QStringLiteral("Longitude:"), grid, 4, 1);
    CalculateBearingBtn = new QPushButton(QStringLiteral("Calculate Bearing"), inputs);
    CalculateBearingBtn->setObjectName(QStringLiteral("CalculateBearingBtn"));
    // In a dialog, Enter can press an auto-default button; this one answers only when it is
    // pressed itself.
    CalculateBearingBtn->setAutoDefault(false);
    grid->addWidget(CalculateBearingBtn, 6, 0, 1, 2);
    grid->addWidget(Caption(QStringLiteral("Result:"), inputs, 16), 7, 0, 1, 2);
    FinalBearingEdit = LabelledEdit("FinalBearingEdit", QStringLiteral("Bearing:"), grid, 8, 0);
    FinalDistanceEdit = LabelledEdit("FinalDistanceEdit", QStringLiteral("Distance:"), grid, 8, 1);
    // The dial is painted from these two texts, so a value typed here would be drawn as if it had
    // been calculated.
    FinalBearingEdit->setReadOnly(true);
    FinalDistanceEdit->setReadOnly(true);
    grid->setRowStretch(10, 1);
    body->addWidget(inputs, 1);

    BearingPaintBox = new TPaintBox(this);
    BearingPaintBox->setObjectName(QStringLiteral("BearingPaintBox"));
    BearingPaintBox->setFixedSize(DialSide, DialSide);
    body->addWidget(BearingPaintBox, 0, Qt::AlignTop | Qt::AlignHCenter);

    connect(CalculateBearingBtn, &QPushButton::clicked, this, [this] { CalculateBearingBtnClick(); });
    TPaintBox::THandlers handlers;
    handlers.Paint = [this](QPainter& canvas) { BearingPaintBoxPaint(canvas); };
    BearingPaintBox->SetHandlers(this, std::move(handlers));
}

// The paint box is a child widget, deleted by the QWidget base only after this body has run.
// Clearing the handler here keeps a late paint from calling into a page already partly destroyed.
TBearingPage::~TBearingPage() { BearingPaintBox->ClearHandlers(this); }

void TBearingPage::CalculateBearingBtnClick()
{
    // The inputs go in as latitude then longitude, start before end. All four have the same type,
    // so a swapped pair would still compile.
    if (CalculateBearingInto({StartingLatitudeEdit, StartingLongitudeEdit, EndingLatitudeEdit, EndingLongitudeEdit},
                             *FinalBearingEdit, *FinalDistanceEdit))
        BearingPaintBox->repaint();
}

void TBearingPage::BearingPaintBoxPaint(QPainter& canvas)
{
    PaintBearingDial(canvas, *BearingPaintBox, *FinalBearingEdit, *FinalDistanceEdit);
}
