/*
 * Lays out a window of nested percentage grids and keeps its fonts in step with its height. A
 * resize runs from resizeEvent through FormResize and SetFontSize to FitReadouts; the layout sizes
 * the read-outs later, so an event filter on them calls FitReadouts again. fontSize_ is 0 until
 * the first accepted size, and that holds back the filter and the text-change handlers. Build must
 * come before the first resize event, because the fitting touches the controls. placed_ and the
 * form state decide where the window first appears.
 */
#include "gui/Forms/Compass.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <initializer_list>

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

#include "core/common/IniFile.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/GridPanel.h"
#include "gui/QtPlatform/PaintBox.h"
#include "gui/QtPlatform/WindowPlacement.h"
#include "gui/ViewFramework/SaveFormState.h"

namespace {

constexpr const char* FormName = "Compass";
constexpr const char* FontFace = "Tahoma";
constexpr const char* ClockText = "00:00:00";

// The pixel size is kept at 1 or more, as Qt refuses a pixel size of zero or less.
QFont FacePixels(int pixels)
{
    QFont font(SubstituteFontFamily(QString::fromLatin1(FontFace)));
    font.setPixelSize(std::max(1, pixels));
    return font;
}

QLabel* Caption(QWidget* parent, const char* name, const char* text)
{
    auto* label = Named(new QLabel(QString::fromLatin1(text), parent), name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel* UnitPanel(QWidget* parent, const char* name)
{
    auto* panel = Caption(parent, name, "m");
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

QLineEdit* Readout(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = Named(new QLineEdit(QStringLiteral("30"), parent), name);
    edit->setReadOnly(true);
    // Qt cuts a longer text to this length. The increment's 11 characters just hold 9,999 m in
    // feet, 32805.11811.
    edit->setMaxLength(maxLength);
    edit->setFont(FacePixels(TCompass::ReadoutFontPixels));
    return edit;
}

// "Current Depth:" over the edit and its unit, as high as its contents.
struct TDepthNames {
    const char* block;
    const char* label;
    const char* caption;
    const char* editPanel;
};

// The edit and the unit come in as children of another panel and are moved into the new edit
// panel; the label and that panel go back through the references for the caller's members. Edit
// and unit share the row's width as 75 to 25.
QWidget* DepthBlock(QWidget* parent, const TDepthNames& names, QLineEdit* edit, QLabel* unit, QLabel*& label,
                    QWidget*& editPanel)
{
    auto* block = Named(new QWidget(parent), names.block);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    label = Named(new QLabel(QString::fromLatin1(names.caption), block), names.label);
    editPanel = GridPanel(block, names.editPanel, {75, 25}, {100});
    edit->setParent(editPanel);
    unit->setParent(editPanel);
    Place(editPanel, edit, 0, 0);
    Place(editPanel, unit, 0, 1);
    // The edits keep the height they were designed with; their font then
    // follows that height, not the other way round.
    editPanel->setFixedHeight(edit->sizeHint().height());
    column->addWidget(label);
    column->addWidget(editPanel);
    return block;
}

}  // namespace

TCompass::TCompass(QWidget* owner, const std::string& folder) : QWidget(owner, Qt::Window)
{
    setObjectName(QString::fromLatin1(FormName));
    setWindowTitle(QStringLiteral("Quovane Data"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(FacePixels(DesignedFontPixels));
    // With this minimum, FormResize does not come out below the smallest font size.
    setMinimumSize(MinimumWidth, MinimumHeight);
    Build();
    // The window is still hidden, and Qt delivers the resize event at the first show, so the
    // designed fonts stay until then.
    resize(ClientWidth, ClientHeight);
    for (QWidget* readout : std::initializer_list<QWidget*>{CurrentDepthEdit, DepthIncrementEdit, MeasurementTimePanel})
        readout->installEventFilter(this);
    // A depth too long for the font shows whole in a smaller one.
    for (QLineEdit* edit : {CurrentDepthEdit, DepthIncrementEdit})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            if (fontSize_ >= SmallestFontSize) FitFontToText(*edit, QString::fromLatin1(FontFace));
        });
    // Only the presence of a stored section is looked up here. A missing file, or one that cannot
    // be read, leaves placed_ false, so the first show centres the window instead of failing.
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::path(folder) / TSaveFormState::FileName;
    if (std::filesystem::exists(file, ec)) {
        try {
            placed_ = TIniFile(file).SectionExists(FormName);
        } catch (const std::exception&) {
        }
    }
    formState_ = std::make_unique<TSaveFormState>(this, folder);
}

TCompass::~TCompass() { formState_.reset(); }

void TCompass::Build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // GridPanel takes the column shares first and then the row shares: one column, with 70 percent
    // of the height for the compass and 30 for the rest.
    MainGridPanel = GridPanel(this, "MainGridPanel", {100}, {70, 30});
    outer->addWidget(MainGridPanel);

    CompassPanel = Named(new QWidget(MainGridPanel), "CompassPanel");
    auto* compassFill = new QVBoxLayout(CompassPanel);
    compassFill->setContentsMargins(0, 0, 0, 0);
    CompassPaintBox = Named(new TPaintBox(CompassPanel), "CompassPaintBox");
    compassFill->addWidget(CompassPaintBox);
    Place(MainGridPanel, CompassPanel, 0, 0);

    // The logo's column has no share, so the clocks and the depths split the width 57.14 to 42.86
    // percent, a ratio of 4 to 3.
    BottomGridPanel = GridPanel(MainGridPanel, "BottomGridPanel", {0, 5714, 4286}, {100});
    Place(MainGridPanel, BottomGridPanel, 1, 0);
    LogoImage = Named(new QLabel(BottomGridPanel), "LogoImage");
    LogoImage->setFixedWidth(0);
    Place(BottomGridPanel, LogoImage, 0, 0);

    TimeGridPanel = GridPanel(BottomGridPanel, "TimeGridPanel", {100}, {15, 85});
    Place(BottomGridPanel, TimeGridPanel, 0, 1);
    CurrentTimeGridPanel = GridPanel(TimeGridPanel, "CurrentTimeGridPanel", {50, 50}, {100});
    Place(TimeGridPanel, CurrentTimeGridPanel, 0, 0);
    SurveyTimeLeft = Caption(CurrentTimeGridPanel, "SurveyTimeLeft", "Survey:");
    Place(CurrentTimeGridPanel, SurveyTimeLeft, 0, 0);
    SurveyTimeLabel = PlaceSteadyLabel(CurrentTimeGridPanel, "SurveyTimeLabel", QString::fromLatin1(ClockText), 0, 1);
    SurveyTimeLabel->setAlignment(Qt::AlignCenter);

    MeasurementGridPanel = GridPanel(TimeGridPanel, "MeasurementGridPanel", {100}, {20, 60, 20});
    Place(TimeGridPanel, MeasurementGridPanel, 1, 0);
    MeasurementTimeTop = Caption(MeasurementGridPanel, "MeasurementTimeTop", "Measurement:");
    MeasurementTimePanel = Caption(MeasurementGridPanel, "MeasurementTimePanel", ClockText);
    // A label does not paint its own background by default; with this set it fills itself from the
    // Window colour, which becomes the highlight colour below.
    MeasurementTimePanel->setAutoFillBackground(true);
    QPalette highlight = MeasurementTimePanel->palette();
    highlight.setColor(QPalette::Window, highlight.color(QPalette::Highlight));
    highlight.setColor(QPalette::WindowText, highlight.color(QPalette::HighlightedText));
    MeasurementTimePanel->setPalette(highlight);
    MeasurementTimePanel->setFrameStyle(QFrame::StyledPanel);
    MeasurementTimePanel->setFont(FacePixels(ReadoutFontPixels));
    MeasurementTimePanel->setMinimumHeight(ReadoutFontPixels);
    MeasurementProgressBar = Named(new QProgressBar(MeasurementGridPanel), "MeasurementProgressBar");
    MeasurementProgressBar->setRange(0, 100);
    MeasurementProgressBar->setValue(0);
    MeasurementProgressBar->setTextVisible(false);
    Place(MeasurementGridPanel, MeasurementTimeTop, 0, 0);
    Place(MeasurementGridPanel, MeasurementTimePanel, 1, 0);
    Place(MeasurementGridPanel, MeasurementProgressBar, 2, 0);

    DepthGridPanel = GridPanel(BottomGridPanel, "DepthGridPanel", {100}, {50, 50});
    Place(BottomGridPanel, DepthGridPanel, 0, 2);
    CurrentDepthEdit = Readout(DepthGridPanel, "CurrentDepthEdit", 13);
    CurrentDepthUnitPanel = UnitPanel(DepthGridPanel, "CurrentDepthUnitPanel");
    CurrentDepthPanel = DepthBlock(
        DepthGridPanel, {"CurrentDepthPanel", "CurrentDepthLabel", "Current Depth:", "CurrentDepthEditGridPanel"},
        CurrentDepthEdit, CurrentDepthUnitPanel, CurrentDepthLabel, CurrentDepthEditGridPanel);
    // Room for the longest increment shown: 9,999 m in feet at five decimals.
    DepthIncrementEdit = Readout(DepthGridPanel, "DepthIncrementEdit", 11);
    DepthIncrementUnitPanel = UnitPanel(DepthGridPanel, "DepthIncrementUnitPanel");
    DepthIncrementPanel = DepthBlock(
        DepthGridPanel, {"DepthIncrementPanel", "DepthIncrementLabel", "Depth Increment:", "DepthIncrementGridPanel"},
        DepthIncrementEdit, DepthIncrementUnitPanel, DepthIncrementLabel, DepthIncrementGridPanel);
    // Top alignment keeps each block at its own height instead of stretching it over half of the
    // grid.
    Place(DepthGridPanel, CurrentDepthPanel, 0, 0, Qt::AlignTop);
    Place(DepthGridPanel, DepthIncrementPanel, 1, 0, Qt::AlignTop);
}

void TCompass::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

// placed_ is set even without an owner, so only the first show can centre; later shows leave the
// window where the user put it.
void TCompass::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (placed_) return;
    placed_ = true;
    if (QWidget* owner = parentWidget()) CentreOnOwner(*this, owner);
}

// Scales linearly in whole numbers: a height of 458 gives 8, 600 gives 4800 / 458 = 10, and the
// cap of 18 takes effect from 1088, where the formula gives 19.
void TCompass::FormResize() { SetFontSize(height() * SmallestFontSize / MinimumHeight); }

void TCompass::SetFontSize(int size)
{
    if (size < SmallestFontSize) return;
    if (size > LargestFontSize) size = LargestFontSize;
    fontSize_ = size;
    // Children without a font of their own inherit this one; the read-outs have their own and are
    // fitted separately.
    setFont(PointSizeFont(QString::fromLatin1(FontFace), size));
    FitReadouts();
}

bool TCompass::eventFilter(QObject* watched, QEvent* event)
{
    // The layout sizes the read-outs after the window's own resize: their
    // fonts follow them once they have their new size.
    if (event->type() == QEvent::Resize && fontSize_ >= SmallestFontSize) FitReadouts();
    return QWidget::eventFilter(watched, event);
}

void TCompass::FitReadouts()
{
    // The read-outs take a font as high as the control, smaller only where
    // their text would not show whole: a scrolled depth loses its leading digits.
    for (QLineEdit* edit : {CurrentDepthEdit, DepthIncrementEdit}) FitFontToText(*edit, QString::fromLatin1(FontFace));
    // The full clock pattern is measured along with the current text, so a shorter text does not
    // lead to a font too large for a complete time.
    MeasurementTimePanel->setFont(
        HeightFittingFont(*MeasurementTimePanel, QString::fromLatin1(FontFace), {QString::fromLatin1(ClockText), MeasurementTimePanel->text()}));
}

// Changes the unit captions only; the numbers in the edits must be converted by whoever writes
// them.
void TCompass::SetDepthUnits(bool metric)
{
    const QString unit = metric ? QStringLiteral("m") : QStringLiteral("ft");
    CurrentDepthUnitPanel->setText(unit);
    DepthIncrementUnitPanel->setText(unit);
}
