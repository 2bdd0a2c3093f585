/*
 * Builds the survey, movement-threshold and memory pages inside a tab control and carries values
 * between their widgets and the settings. The owning dialog fills the widgets, and typing reruns
 * checks that put their findings in red labels. On saving, RefuseInvalidInput comes first and
 * reads those labels back, then the store methods write to the settings. Qt parents own the
 * widgets, while context_ bounds the life of the connections that call into this object. The
 * orientation group is the shared switch: index 1 means horizontal and brings in the starting
 * azimuth.
 */
#include "gui/Settings/SurveyPages.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include <QBoxLayout>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/Settings/MovementThresholdSettings.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SurveySettings.h"
#include "core/ViewFramework/UserResponse.h"
#include "core/common/IniFile.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/ResizeWatch.h"
#include "gui/QtPlatform/StdText.h"
#include "platform/MessageBoxCodes.h"
#include "platform/Regional.h"

namespace {

// The lowest byte is red, so this is red 255, green 251, blue 240.
constexpr std::uint32_t Cream = 0xF0FBFF;    // 0xBBGGRR
constexpr std::uint32_t SkyBlue = 0xF0CAA6;
// Side margins of the latitude field: the smaller one when the starting azimuth shares the row,
// the larger one when latitude has the row to itself.
constexpr int LatitudeMarginHorizontal = 70;
constexpr int LatitudeMarginVertical = 130;
// Room on each side of the query window's text on its bar.
constexpr int QueryBarPadding = 4;
constexpr const char* NoLatitudeText = "Please set a latitude";
constexpr const char* NoStartingAzimuthText = "Please set a starting azimuth";
constexpr const char* MissingFolderText = "This folder does not exist yet: saving the settings creates it.";

QLabel* Label(const char* name, const QString& text, QWidget* parent, bool wrap = false)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(wrap);
    return label;
}

QLabel* Heading(const char* name, const QString& text, QWidget* parent)
{
    QLabel* label = Label(name, text, parent);
    label->setFont(UiFontPx(16));
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// Red validation text under an input; empty until the dialog fills it.
QLabel* ErrorLabel(const char* name, QWidget* parent)
{
    QLabel* label = Label(name, QString(), parent, true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// The length limit also cuts text set by the program, not only typed text. The directory field
// therefore passes 32767, which is QLineEdit's own default, in place of 32.
QLineEdit* Edit(const char* name, QWidget* parent, int maxLength = 32)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    return edit;
}

QPushButton* Button(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Keeps Enter in a line edit from pressing one of the page buttons.
    button->setAutoDefault(false);
    return button;
}

// The page's layout is a QVBoxLayout in every case; the constructor relies on that when it casts
// layout() back without a check.
QWidget* Page(QTabWidget* pages, const char* name, const QString& caption)
{
    auto* page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    pages->addTab(page, caption);
    return page;
}

// Puts widgets side by side and takes them over as children, which is why the constructor can
// create them with a null parent. The widget at stretchIndex gets the spare width; an index of -1
// matches none, so no widget is favoured.
QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> widgets, int stretchIndex)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (QWidget* w : widgets) {
        w->setParent(row);
        layout->addWidget(w, i == stretchIndex ? 1 : 0);
        ++i;
    }
    return row;
}

QSlider* Slider(const char* name, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(TSurveyPages::SliderMinimum, TSurveyPages::SliderMaximum);
    // Keys and page clicks move by ten, but dragging can stop in between. BackwardSeconds and
    // ForwardSeconds round that away when they read the position.
    slider->setSingleStep(10);
    slider->setPageStep(10);
    slider->setTickInterval(10);
    slider->setTickPosition(QSlider::TicksBelow);
    return slider;
}

}  // namespace

// Creates and connects the widgets but reads no settings; the owner fills them afterwards. The
// order of the Page calls is the order of the tabs.
TSurveyPages::TSurveyPages(QTabWidget* pages, TSurveySettings& survey, TOptionSettings& options, int greenSpan,
                           const QString& memoryCaption)
    : pages_(pages), survey_(survey), options_(options), greenSpan_(greenSpan)
{
    // Survey page.
    SurveyTabSheet = Page(pages, "SurveyTabSheet", QStringLiteral("Survey"));
    QVBoxLayout* survey_layout = static_cast<QVBoxLayout*>(SurveyTabSheet->layout());
    MeasurementTimeLabel = Heading("MeasurementTimeLabel", QStringLiteral("Measurement Time"), SurveyTabSheet);
    // Created without a parent, because Row adopts them further down.
    DecreaseTimeBtn = Button("DecreaseTimeBtn", QStringLiteral("-"), nullptr);
    IncreaseTimeBtn = Button("IncreaseTimeBtn", QStringLiteral("+"), nullptr);
    MeasurementTimeEdit = Label("MeasurementTimeEdit", QString(), nullptr);
    MeasurementTimeEdit->setAlignment(Qt::AlignCenter);
    MeasurementTimeEdit->setFont(UiFontPx(20));
    // Without this the label would not paint its background, and the colour ShowMeasurementTime
    // puts in the palette would not be seen.
    MeasurementTimeEdit->setAutoFillBackground(true);
    MeasurementTimeEdit->setFrameShape(QFrame::Panel);
    MeasurementTimeEdit->setFrameShadow(QFrame::Sunken);
    MeasurementTimeEdit->setMinimumHeight(34);
    for (QPushButton* b : {DecreaseTimeBtn, IncreaseTimeBtn}) {
        b->setFont(UiFontPx(20));
        b->setFixedSize(44, 34);
    }
    // With context_ as receiver the connection ends when this object does, even if the button
    // lives longer. The other connections that capture this follow the same rule.
    QObject::connect(DecreaseTimeBtn, &QPushButton::clicked, &context_, [this] { DecreaseTimeBtnClick(); });
    QObject::connect(IncreaseTimeBtn, &QPushButton::clicked, &context_, [this] { IncreaseTimeBtnClick(); });
    MeasurementTimeErrorLabel = ErrorLabel("MeasurementTimeErrorLabel", SurveyTabSheet);
    survey_layout->addWidget(MeasurementTimeLabel);
    survey_layout->addWidget(Row(SurveyTabSheet, {DecreaseTimeBtn, MeasurementTimeEdit, IncreaseTimeBtn}, 1));
    survey_layout->addWidget(MeasurementTimeErrorLabel);

    SurveyNameLabel = Label("SurveyNameLabel", QStringLiteral("Survey Name:"), nullptr);
    SurveyNameEdit = Edit("SurveyNameEdit", nullptr);
    DefaultSurveyNameButton = Button("DefaultSurveyNameButton", QStringLiteral("Set Default"), nullptr);
    QObject::connect(DefaultSurveyNameButton, &QPushButton::clicked, &context_,
                     [this] { DefaultSurveyNameButtonClick(); });
    SurveyNameErrorLabel = ErrorLabel("SurveyNameErrorLabel", SurveyTabSheet);
    survey_layout->addWidget(Row(SurveyTabSheet, {SurveyNameLabel, SurveyNameEdit, DefaultSurveyNameButton}, 1));
    survey_layout->addWidget(SurveyNameErrorLabel);

    SurveyDirectoryLabel = Label("SurveyDirectoryLabel", QStringLiteral("Survey Data Directory:"), nullptr);
    SurveyDirectoryEdit = Edit("SurveyDirectoryEdit", nullptr, 32767);
    SelectSurveyDirectoryBtn = Button("SelectSurveyDirectoryBtn", QStringLiteral("Browse"), nullptr);
    QObject::connect(SelectSurveyDirectoryBtn, &QPushButton::clicked, &context_,
                     [this] { SelectSurveyDirectoryBtnClick(); });
    SurveyDirectoryErrorLabel = ErrorLabel("SurveyDirectoryErrorLabel", SurveyTabSheet);
    survey_layout->addWidget(
        Row(SurveyTabSheet, {SurveyDirectoryLabel, SurveyDirectoryEdit, SelectSurveyDirectoryBtn}, 1));
    survey_layout->addWidget(SurveyDirectoryErrorLabel);

    OrientationSelectLabel = Label(
        "OrientationSelectLabel",
        QStringLiteral("Select horizontal for inclinations that are less than 15 degrees away from horizontal. "),
        SurveyTabSheet, true);
    // The order of the two captions matters: index 0 is vertical and index 1 horizontal wherever
    // the group is read or set.
    OrientationSelect = new TRadioGroup(QStringLiteral("Orientation Select"),
                                        {QStringLiteral("Vertical"), QStringLiteral("Horizontal")}, 2, SurveyTabSheet);
    OrientationSelect->setObjectName(QStringLiteral("OrientationSelect"));
    OrientationSelect->SetItemIndex(0);
    survey_layout->addWidget(OrientationSelectLabel);
    survey_layout->addWidget(OrientationSelect);

    SurveyInputsGridPanel = new QWidget(SurveyTabSheet);
    SurveyInputsGridPanel->setObjectName(QStringLiteral("SurveyInputsGridPanel"));
    inputsGrid_ = new QGridLayout(SurveyInputsGridPanel);
    inputsGrid_->setContentsMargins(0, 0, 0, 0);
    LatitudePanel = new QWidget(SurveyInputsGridPanel);
    LatitudePanel->setObjectName(QStringLiteral("LatitudePanel"));
    auto* latitude = new QVBoxLayout(LatitudePanel);
    LatitudeLabel = Label("LatitudeLabel", QStringLiteral("Survey Latitude:"), LatitudePanel);
    LatitudeEdit = Edit("LatitudeEdit", LatitudePanel);
    LatitudeErrorLabel = ErrorLabel("LatitudeErrorLabel", LatitudePanel);
    latitude->addWidget(LatitudeLabel);
    latitude->addWidget(LatitudeEdit);
    latitude->addWidget(LatitudeErrorLabel);
    StartingAzimuthPanel = new QWidget(SurveyInputsGridPanel);
    StartingAzimuthPanel->setObjectName(QStringLiteral("StartingAzimuthPanel"));
    auto* azimuth = new QVBoxLayout(StartingAzimuthPanel);
    azimuth->setContentsMargins(LatitudeMarginHorizontal, 0, LatitudeMarginHorizontal, 0);
    StartingAzimuthEditLabel = Label("StartingAzimuthEditLabel", QStringLiteral("Starting Azimuth:"), StartingAzimuthPanel);
    StartingAzimuthEdit = Edit("StartingAzimuthEdit", StartingAzimuthPanel);
    StartingAzimuthErrorLabel = ErrorLabel("StartingAzimuthErrorLabel", StartingAzimuthPanel);
    azimuth->addWidget(StartingAzimuthEditLabel);
    azimuth->addWidget(StartingAzimuthEdit);
    azimuth->addWidget(StartingAzimuthErrorLabel);
    inputsGrid_->addWidget(LatitudePanel, 0, 0);
    inputsGrid_->addWidget(StartingAzimuthPanel, 0, 1);
    survey_layout->addWidget(SurveyInputsGridPanel);
    survey_layout->addStretch(1);
    // Attached after the grid and both input panels exist, since the handler lays them out.
    OrientationSelect->OnClickWhile(&context_, [this] { OrientationSelectClick(); });
    // The red texts say what is wrong with what is typed now, not with what
    // was stored when the dialog opened.
    QObject::connect(SurveyNameEdit, &QLineEdit::textChanged, &context_, [this] {
        CheckSurveyName();
        // The folder message depends on the survey name as well, so a new name needs both checks.
        CheckSurveyDirectory();
    });
    QObject::connect(SurveyDirectoryEdit, &QLineEdit::textChanged, &context_, [this] { CheckSurveyDirectory(); });
    QObject::connect(LatitudeEdit, &QLineEdit::textChanged, &context_, [this] { CheckLatitude(); });
    QObject::connect(StartingAzimuthEdit, &QLineEdit::textChanged, &context_, [this] { CheckStartingAzimuth(); });

    // Movement thresholds page.
    MovementThresholdsTabSheet = Page(pages, "MovementThresholdsTabSheet", QStringLiteral("Movement Thresholds"));
    auto* thresholds = static_cast<QVBoxLayout*>(MovementThresholdsTabSheet->layout());
    MovementThresholdsLabel =
        Heading("MovementThresholdsLabel", QStringLiteral("Movement Abort Thresholds"), MovementThresholdsTabSheet);
    thresholds->addWidget(MovementThresholdsLabel);
    auto* gridPanel = new QWidget(MovementThresholdsTabSheet);
    gridPanel->setObjectName(QStringLiteral("ThresholdsGridPanel"));
    auto* grid = new QGridLayout(gridPanel);
    // The edit entry points at the member that is to receive the new line edit, so one loop can
    // create all eight fields and still leave each reachable by its own name.
    struct TCell {
        const char* label;
        const char* name;
        QLineEdit** edit;
        const char* unit;
    };
    const TCell cells[4][2] = {
        {{"Z Accel Mean:", "ZMeanEdit", &ZMeanEdit, "g"}, {"Z Gyro Mean:", "GMeanEdit", &GMeanEdit, "deg/s"}},
        {{"Z Accel Variance:", "ZVarianceEdit", &ZVarianceEdit, "g"},
         {"Z Gyro Variance:", "GVarianceEdit", &GVarianceEdit, "deg/s"}},
        {{"XY Accel Mean", "XYMeanEdit", &XYMeanEdit, "g"}, {"ZH Gyro Mean:", "GHMeanEdit", &GHMeanEdit, "deg/s"}},
        {{"XY Accel Variance:", "XYVarianceEdit", &XYVarianceEdit, "g"},
         {"ZH Gyro Variance:", "GHVarianceEdit", &GHVarianceEdit, "deg/s"}},
    };
    for (int row = 0; row < 4; ++row) {
        for (int side = 0; side < 2; ++side) {
            const TCell& cell = cells[row][side];
            auto* label = new QLabel(QString::fromLatin1(cell.label), gridPanel);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            *cell.edit = Edit(cell.name, gridPanel);
            auto* unit = new QLabel(QString::fromLatin1(cell.unit), gridPanel);
            // Each side takes three columns for label, field and unit: side 0 uses columns 0 to 2,
            // side 1 uses columns 3 to 5.
            grid->addWidget(label, row, side * 3);
            grid->addWidget(*cell.edit, row, side * 3 + 1);
            grid->addWidget(unit, row, side * 3 + 2);
        }
    }
    thresholds->addWidget(gridPanel);
    ResetThresholdsBtn = Button("ResetThresholdsBtn", QStringLiteral("Reset Threshold Defaults"), MovementThresholdsTabSheet);
    QObject::connect(ResetThresholdsBtn, &QPushButton::clicked, &context_, [this] { ResetThresholdsBtnClick(); });
    thresholds->addWidget(ResetThresholdsBtn, 0, Qt::AlignHCenter);
    thresholds->addStretch(1);

    // Memory survey page.
    MemoryTabSheet = Page(pages, "DataDumpTabSheet", memoryCaption);
    auto* memory = static_cast<QVBoxLayout*>(MemoryTabSheet->layout());
    IgnoreMemoryStationsTop = Heading("IgnoreMemoryStationsTop", QStringLiteral("Ignore Memory Stations"), MemoryTabSheet);
    IgnoreMemoryStationsLabel =
        Label("IgnoreMemoryStationsLabel",
              QStringLiteral("Check this box to get all stations when Downloading Data. Timestamps will be ignored and "
                             "the depth will be set to the current depth value."),
              MemoryTabSheet, true);
    IgnoreMemoryStationsCheckbox =
        new QCheckBox(QStringLiteral("Ignore Time/Depth Log And Get All Stations from Survey?"), MemoryTabSheet);
    IgnoreMemoryStationsCheckbox->setObjectName(QStringLiteral("IgnoreMemoryStationsCheckbox"));
    memory->addWidget(IgnoreMemoryStationsTop);
    memory->addWidget(IgnoreMemoryStationsLabel);
    memory->addWidget(IgnoreMemoryStationsCheckbox, 0, Qt::AlignHCenter);

    MaxRestReadingsLabel = Label("MaxRestReadingsLabel", QStringLiteral("Max Readings At Rest"), nullptr);
    MaxRestReadingsUpDown = new QSpinBox(nullptr);
    MaxRestReadingsUpDown->setObjectName(QStringLiteral("MaxRestReadingsUpDown"));
    MaxRestReadingsUpDown->setRange(0, 99);
    // The accessor looks inside the spin box, so it can be used only after the spin box has been
    // created.
    MaxRestReadingsEdit()->setObjectName(QStringLiteral("MaxRestReadingsEdit"));
    // Two characters are enough for the range of 0 to 99.
    MaxRestReadingsEdit()->setMaxLength(2);
    MinRestTimeLabel = Label("MinRestTimeLabel", QStringLiteral("Minimum Rest Time"), nullptr);
    MinRestTimeUpDown = new TRestTimeSpinBox(nullptr);
    MinRestTimeUpDown->setObjectName(QStringLiteral("MinRestTimeUpDown"));
    MinRestTimeEdit()->setObjectName(QStringLiteral("MinRestTimeEdit"));
    // No widget stretches here; the row keeps its natural width and is centred on the page.
    memory->addWidget(
        Row(MemoryTabSheet, {MaxRestReadingsLabel, MaxRestReadingsUpDown, MinRestTimeLabel, MinRestTimeUpDown}, -1),
        0, Qt::AlignHCenter);
    MinRestTimeErrorLabel = ErrorLabel("MinRestTimeErrorLabel", MemoryTabSheet);
    memory->addWidget(MinRestTimeErrorLabel);

    QueryWindowLabel = Heading("QueryWindowLabel", QStringLiteral("Query Window"), MemoryTabSheet);
    QueryWindowDescriptionLabel =
        Label("QueryWindowDescriptionLabel",
              QStringLiteral("Use the sliders to set how far backwards and forward the software will search through "
                             "time in the tool data looking for a matching measurement."),
              MemoryTabSheet, true);
    memory->addWidget(QueryWindowLabel);
    memory->addWidget(QueryWindowDescriptionLabel);
    WindowBackPanel = new QWidget(MemoryTabSheet);
    WindowBackPanel->setObjectName(QStringLiteral("WindowBackPanel"));
    // The bar is this layout's only item. UpdateQueryWindow places and sizes it by changing the
    // left and right margins.
    auto* back = new QHBoxLayout(WindowBackPanel);
    back->setContentsMargins(0, 0, 0, 0);
    WindowPanel = new QWidget(WindowBackPanel);
    WindowPanel->setObjectName(QStringLiteral("WindowPanel"));
    WindowPanel->setAutoFillBackground(true);
    QPalette bar = WindowPanel->palette();
    bar.setColor(QPalette::Window, ToQColor(SkyBlue));
    bar.setColor(QPalette::WindowText, Qt::white);
    WindowPanel->setPalette(bar);
    auto* barLayout = new QHBoxLayout(WindowPanel);
    barLayout->setContentsMargins(0, 2, 0, 2);
    WindowBackLabel = Label("WindowBackLabel", QString(), WindowPanel);
    QFont bold = WindowBackLabel->font();
    bold.setBold(true);
    WindowBackLabel->setFont(bold);
    WindowBackLabel->setAlignment(Qt::AlignCenter);
    barLayout->addWidget(WindowBackLabel);
    back->addWidget(WindowPanel);
    memory->addWidget(WindowBackPanel);
    // The bar's margins are shares of the panel's width, so they follow it.
    new TResizeWatch(WindowBackPanel, &context_, [this] { UpdateQueryWindow(); });

    BackwardsTrackBar = Slider("BackwardsTrackBar", nullptr);
    ForwardsTrackBar = Slider("ForwardsTrackBar", nullptr);
    BackwardsTrackbarLabel = Label("BackwardsTrackbarLabel", QString(), nullptr);
    ForwardsTrackbarLabel = Label("ForwardsTrackbarLabel", QString(), nullptr);
    auto* sliders = new QWidget(MemoryTabSheet);
    sliders->setObjectName(QStringLiteral("TrackBarsPanel"));
    auto* sliderGrid = new QGridLayout(sliders);
    sliderGrid->setContentsMargins(0, 0, 0, 0);
    sliderGrid->addWidget(BackwardsTrackBar, 0, 0);
    sliderGrid->addWidget(ForwardsTrackBar, 0, 1);
    sliderGrid->addWidget(BackwardsTrackbarLabel, 1, 0, Qt::AlignHCenter);
    sliderGrid->addWidget(ForwardsTrackbarLabel, 1, 1, Qt::AlignHCenter);
    memory->addWidget(sliders);
    memory->addStretch(1);
    QObject::connect(BackwardsTrackBar, &QSlider::valueChanged, &context_, [this] { UpdateQueryWindow(); });
    QObject::connect(ForwardsTrackBar, &QSlider::valueChanged, &context_, [this] { UpdateQueryWindow(); });
    // Gives the time field a text and a colour before the owner shows the stored choice.
    ShowMeasurementTime(0);
}

// The line edit inside a spin box is a child object, and QAbstractSpinBox::lineEdit is protected,
// so both accessors look it up among the children.
QLineEdit* TSurveyPages::MaxRestReadingsEdit() const { return MaxRestReadingsUpDown->findChild<QLineEdit*>(); }
QLineEdit* TSurveyPages::MinRestTimeEdit() const { return MinRestTimeUpDown->findChild<QLineEdit*>(); }

QString TSurveyPages::MeasurementTimeText(int index)
{
    static const char* const texts[MeasurementTypeCount] = {"None",      "5 Seconds", "15 Seconds", "30 Seconds",
                                                            "60 Seconds", "90 Seconds", "2 Minutes", "3 Minutes",
                                                            "4 Minutes", "8 Minutes"};
    // An index outside the list shows the nearest entry: -1 gives "None", and one past the end
    // gives the last text.
    return QString::fromLatin1(texts[std::clamp(index, 0, MeasurementTypeCount - 1)]);
}

// Darkens the green as the time gets longer. The fraction r runs from 0 at index 0 to 1 at index
// 9, and greenSpan is how far the green part falls on the way. With a span of 64, index 0 gives
// (119, 191, 101), index 3 gives (105, 169, 89) after truncation, and index 9 gives (79, 127, 67).
QColor TSurveyPages::MeasurementTimeColour(int index, int greenSpan)
{
    const double r = std::clamp(index, 0, MeasurementTypeCount - 1) / 9.0;
    return QColor(static_cast<int>(std::trunc(119 - 40 * r)), static_cast<int>(std::trunc(191 - greenSpan * r)),
                  static_cast<int>(std::trunc(101 - 34 * r)));
}

// The clamped index is kept in measurementIndex_, from which the two buttons step. The label only
// displays it, so a change of time has to go through here to keep number, text and colour
// together.
void TSurveyPages::ShowMeasurementTime(int index)
{
    measurementIndex_ = std::clamp(index, 0, MeasurementTypeCount - 1);
    MeasurementTimeEdit->setEnabled(true);
    MeasurementTimeEdit->setText(MeasurementTimeText(measurementIndex_));
    QPalette palette = MeasurementTimeEdit->palette();
    palette.setColor(QPalette::Window, MeasurementTimeColour(measurementIndex_, greenSpan_));
    palette.setColor(QPalette::WindowText, ToQColor(Cream));
    MeasurementTimeEdit->setPalette(palette);
}

void TSurveyPages::DecreaseTimeBtnClick()
{
    // The choice stops at either end and does not wrap round; at index 0 the click does nothing.
    if (measurementIndex_ > 0) ShowMeasurementTime(measurementIndex_ - 1);
}

void TSurveyPages::IncreaseTimeBtnClick()
{
    if (measurementIndex_ < MeasurementTypeCount - 1) ShowMeasurementTime(measurementIndex_ + 1);
}

// Shows or hides the starting azimuth and shares out the width. For a vertical survey column 1 has
// no stretch and its panel is hidden, so latitude gets the whole row and the wider margins.
void TSurveyPages::LayoutSurveyInputs(bool horizontal)
{
    inputsGrid_->setColumnStretch(0, 1);
    inputsGrid_->setColumnStretch(1, horizontal ? 1 : 0);
    StartingAzimuthPanel->setVisible(horizontal);
    const int margin = horizontal ? LatitudeMarginHorizontal : LatitudeMarginVertical;
    LatitudePanel->layout()->setContentsMargins(margin, 0, margin, 0);
    // The azimuth message depends on the orientation: it appears for an empty field in a
    // horizontal survey and goes for a vertical one. The check reads the radio group, not the
    // argument, so the two must agree by now.
    CheckStartingAzimuth();
}

void TSurveyPages::OrientationSelectClick() { LayoutSurveyInputs(OrientationSelect->ItemIndex() == 1); }

// The backward slider is mirrored: its right end is the shortest time, so that both sliders widen
// the window when moved outwards. Subtracting from the sum of the limits undoes the mirroring, and
// the integer division rounds down to tens. If the range were 10 to 100, position 85 would give
// 110 - 85 = 25 and so 20 seconds.
int TSurveyPages::BackwardSeconds() const
{
    return (SliderMaximum + SliderMinimum - BackwardsTrackBar->value()) / 10 * 10;
}

// Not mirrored, only rounded down to tens: position 47 gives 40 seconds.
int TSurveyPages::ForwardSeconds() const { return ForwardsTrackBar->value() / 10 * 10; }

// The inverse of BackwardSeconds and ForwardSeconds. QSlider limits a value outside its range to
// the nearest end, and a stored value that is not a multiple of ten reads back rounded down, 37 as
// 30.
void TSurveyPages::ShowSearchWindow(int back, int forward)
{
    ForwardsTrackBar->setValue(forward);
    BackwardsTrackBar->setValue(SliderMaximum + SliderMinimum - back);
    // Needed for the case where neither slider moves, as valueChanged is then not emitted.
    UpdateQueryWindow();
}

// Draws the window as a bar whose left half stands for the time back and right half for the time
// forward. The margins are the parts of each half not searched. If the sliders ran from 10 to 100
// and the panel were 400 wide, 50 seconds each way would put the backward slider at 60: left is
// (60 - 10) * 200 / 100 = 100, right is (100 - 50) * 200 / 100 = 100, and the bar is 200 wide.
void TSurveyPages::UpdateQueryWindow()
{
    const int width = WindowBackPanel->width();
    const int w = width / 2;
    int left = (BackwardsTrackBar->value() - BackwardsTrackBar->minimum()) * w / BackwardsTrackBar->maximum();
    int right = (ForwardsTrackBar->maximum() - ForwardsTrackBar->value()) * w / ForwardsTrackBar->maximum();
    const QString total = QString::number(BackwardSeconds() + ForwardSeconds()) + QStringLiteral(" Seconds");
    WindowBackLabel->setText(total);
    // A short window's bar is narrower than its text: widened about its
    // middle to carry the whole text.
    const int needed = WindowBackLabel->fontMetrics().horizontalAdvance(total) + 2 * QueryBarPadding;
    // Before the panel has a width there is nothing to fit, so zero skips this step.
    if (const int bar = width - left - right; bar < needed && width > 0) {
        // The bar cannot be wider than the panel, which also keeps the upper limit of the clamp
        // below from going negative.
        const int fitted = std::min(needed, width);
        // With width 400, margins of 180 and 90 needed, the bar of 40 grows to 90: left becomes
        // 180 + 20 - 45 = 155, and right is 155 too. Near an edge the clamp shifts the bar inwards
        // instead of letting it run out of the panel.
        left = std::clamp(left + bar / 2 - fitted / 2, 0, width - fitted);
        right = width - fitted - left;
    }
    WindowBackPanel->layout()->setContentsMargins(left, 0, right, 0);
    BackwardsTrackbarLabel->setText(QStringLiteral("Backward %1 seconds.").arg(BackwardSeconds()));
    ForwardsTrackbarLabel->setText(QStringLiteral("Forward %1 seconds.").arg(ForwardSeconds()));
}

// Shows the stored thresholds as the settings format them. It is used both when the dialog fills
// its pages and after a reset, and replaces whatever was typed.
void TSurveyPages::FillThresholds()
{
    const TMovementThresholdSettings& t = survey_.GetMovementThresholds();
    ZMeanEdit->setText(QString::fromStdString(t.ZAccelMeanText()));
    XYMeanEdit->setText(QString::fromStdString(t.XYAccelMeanText()));
    GMeanEdit->setText(QString::fromStdString(t.ZGyroMeanText()));
    GHMeanEdit->setText(QString::fromStdString(t.ZHGyroMeanText()));
    ZVarianceEdit->setText(QString::fromStdString(t.ZAccelVarianceText()));
    XYVarianceEdit->setText(QString::fromStdString(t.XYAccelVarianceText()));
    GVarianceEdit->setText(QString::fromStdString(t.ZGyroVarianceText()));
    GHVarianceEdit->setText(QString::fromStdString(t.ZHGyroVarianceText()));
}

// Hands over all eight texts in one call and returns its verdict. The order is the four means,
// then the four variances, each as Z accel, XY accel, Z gyro, ZH gyro. All are strings, so the
// compiler would not notice two of them swapped.
bool TSurveyPages::StoreThresholds()
{
    const auto text = [](QLineEdit* e) { return e->text().toStdString(); };
    return survey_.GetMovementThresholds().SetFromText(text(ZMeanEdit), text(XYMeanEdit), text(GMeanEdit),
                                                       text(GHMeanEdit), text(ZVarianceEdit), text(XYVarianceEdit),
                                                       text(GVarianceEdit), text(GHVarianceEdit));
}

// Changes the settings at once, not just the fields. TSettingsSurvey depends on its snapshot to
// take this back on Cancel.
void TSurveyPages::ResetThresholdsBtnClick()
{
    survey_.GetMovementThresholds().ResetDefaults();
    FillThresholds();
}

void TSurveyPages::DefaultSurveyNameButtonClick()
{
    // Only the field changes here; the name reaches the options in StoreNames. The change of text
    // reruns the name and folder checks.
    SurveyNameEdit->setText(QString::fromStdString(TOptionSettings::TimestampText()));
}

void TSurveyPages::ShowSurveyDirectory(const std::string& folder)
{
    // Set before the field, because a changed text runs CheckSurveyDirectory at once, and that
    // compares the field with shownDirectory_.
    shownDirectory_ = folder;
    SurveyDirectoryEdit->setText(QPath(folder));
    SurveyDirectoryEdit->setToolTip(QPath(folder));
}

// Returns the folder exactly as it was given as long as the field still shows it. Converting the
// displayed text back could alter a name that does not survive the trip through QString, so PathOf
// is used only for text that has been edited.
std::string TSurveyPages::SurveyDirectory() const
{
    const QString text = SurveyDirectoryEdit->text();
    return text == QPath(shownDirectory_) ? shownDirectory_ : PathOf(text);
}

void TSurveyPages::SelectSurveyDirectoryBtnClick()
{
    QWidget* window = SurveyTabSheet->window();
    const QString folder = QFileDialog::getExistingDirectory(window, QString(), SurveyDirectoryEdit->text());
    // An empty result means the folder picker was cancelled: the field keeps its text, and the
    // dialog is brought back to the front.
    if (!folder.isEmpty()) {
        ShowSurveyDirectory(PathOf(folder));
    } else {
        window->raise();
        window->activateWindow();
    }
}

// Goes by the stored settings, not the typed text, so it fits right after the fields have been
// filled from them. The order is name, latitude, then starting azimuth, the last only for a
// horizontal survey. It returns true when something needs attention, even if the field could not
// take the focus.
bool TSurveyPages::FocusFirstError()
{
    QLineEdit* target = nullptr;
    if (!options_.IsValid(false))
        target = SurveyNameEdit;
    else if (!survey_.IsLatitudeSet())
        target = LatitudeEdit;
    else if (survey_.IsHorizontal() && !survey_.IsStartingAzimuthSet())
        target = StartingAzimuthEdit;
    if (target == nullptr) return false;
    pages_->setCurrentWidget(SurveyTabSheet);
    // A refused focus (disabled, or not shown yet) is simply ignored.
    if (target->isEnabled()) target->setFocus(Qt::OtherFocusReason);
    return true;
}

// Measurement time, folder, orientation and the query window sliders are not in the list and stay
// usable. RefuseInvalidInput passes over a disabled field, so locking also takes these inputs out
// of its check.
void TSurveyPages::SetSurveyControlsLocked(bool locked)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             SurveyNameEdit, MinRestTimeEdit(), MaxRestReadingsEdit(), LatitudeEdit, StartingAzimuthEdit, ZMeanEdit,
             ZVarianceEdit, XYMeanEdit, XYVarianceEdit, GMeanEdit, GVarianceEdit, GHMeanEdit, GHVarianceEdit,
             ResetThresholdsBtn})
        w->setEnabled(!locked);
}

// Stores the folder first and the name second, and returns true only when both are taken. A
// refused name leaves the new folder created and stored. On either failure the reason goes into
// the field's red label, and the survey page is opened with the focus on that field.
bool TSurveyPages::StoreNames()
{
    const std::string folder = SurveyDirectory();
    // The next survey start writes its file there: a folder that is not
    // there would only fail then, with nothing said now.
    const std::string folderFailure = TOptionSettings::CreateSurveyDataDirectory(folder);
    if (!folderFailure.empty()) {
        SurveyDirectoryErrorLabel->setText(QString::fromStdString(folderFailure));
        pages_->setCurrentWidget(SurveyTabSheet);
        SurveyDirectoryEdit->setFocus(Qt::OtherFocusReason);
        return false;
    }
    options_.SetSurveyDataDirectory(folder);
    // The folder exists now, so a note that saving will create it must be replaced.
    CheckSurveyDirectory();
    const std::string name = SurveyNameEdit->text().toStdString();
    if (options_.SetSurveyName(name)) return true;
    SurveyNameErrorLabel->setText(QString::fromStdString(TOptionSettings::SurveyNameSafetyError(name)));
    pages_->setCurrentWidget(SurveyTabSheet);
    SurveyNameEdit->setFocus(Qt::OtherFocusReason);
    return false;
}

// Checks what is typed before anything is stored, and returns true when the save must stop. Only
// the first bad input is reported, in page order. With the latitude left blank, the message begins
// "Survey Latitude: Please set a latitude".
bool TSurveyPages::RefuseInvalidInput(const std::string& caption)
{
    // Brings the red labels up to date, since their texts are read below as the reasons.
    CheckInputs();
    struct TInput {
        QWidget* page;
        QLineEdit* edit;
        const char* field;
        std::string why;
    };
    // An empty string means the text is acceptable. The finite test turns away text that parses to
    // infinity or NaN.
    const auto number = [](QLineEdit* edit) {
        double value = 0;
        return qvp::TryParseDouble(edit->text().toStdString(), value) && std::isfinite(value)
                   ? std::string()
                   : std::string("not a number.");
    };
    // The folder is not among these inputs; StoreNames deals with it when it tries to create it.
    // For a vertical survey the azimuth label is empty, so that entry passes.
    std::vector<TInput> inputs{
        {SurveyTabSheet, SurveyNameEdit, "Survey Name", SurveyNameErrorLabel->text().toStdString()},
        {SurveyTabSheet, LatitudeEdit, "Survey Latitude", LatitudeErrorLabel->text().toStdString()},
        {SurveyTabSheet, StartingAzimuthEdit, "Starting Azimuth", StartingAzimuthErrorLabel->text().toStdString()}};
    const std::pair<QLineEdit*, const char*> thresholds[] = {
        {ZMeanEdit, "Z Accel Mean"},         {ZVarianceEdit, "Z Accel Variance"}, {XYMeanEdit, "XY Accel Mean"},
        {XYVarianceEdit, "XY Accel Variance"}, {GMeanEdit, "Z Gyro Mean"},        {GVarianceEdit, "Z Gyro Variance"},
        {GHMeanEdit, "ZH Gyro Mean"},        {GHVarianceEdit, "ZH Gyro Variance"}};
    for (const auto& [edit, field] : thresholds)
        inputs.push_back({MovementThresholdsTabSheet, edit, field, number(edit)});
    for (const TInput& input : inputs) {
        // A locked input holds the stored value, and the operator could not mend it.
        if (input.why.empty() || !input.edit->isEnabled()) continue;
        // The page is switched first, so the field to correct is in view along with the message.
        pages_->setCurrentWidget(input.page);
        input.edit->setFocus(Qt::OtherFocusReason);
        TUserResponse(caption,
                      std::string(input.field) + ": " + input.why +
                          "\r\rNothing was saved. Correct the field and save again.",
                      qvp::mb::Ok | qvp::mb::IconWarning);
        return true;
    }
    return false;
}

void TSurveyPages::CheckInputs()
{
    CheckSurveyName();
    CheckSurveyDirectory();
    CheckLatitude();
    CheckStartingAzimuth();
}

// The label holds the result of the check: an empty text means the name is acceptable, and
// RefuseInvalidInput reads it from there.
void TSurveyPages::CheckSurveyName()
{
    SurveyNameErrorLabel->setText(
        QString::fromStdString(TOptionSettings::SurveyNameTextError(SurveyNameEdit->text().toStdString())));
}

void TSurveyPages::CheckSurveyDirectory()
{
    // Taken through SurveyDirectory, so the check looks at the same path that StoreNames will
    // store.
    const std::string folder = SurveyDirectory();
    const std::string name = SurveyNameEdit->text().toStdString();
    std::string text;
    // With an error code, exists returns false on failure and does not throw, which matters
    // because this runs at each change of the text.
    std::error_code error;
    // A missing folder that can be created gets a note, not an error, because StoreNames creates
    // it on saving. Empty, existing and impossible folders go to the location check, which also
    // weighs the survey name and whether its data may be overwritten.
    if (!folder.empty() && !std::filesystem::exists(folder, error) && TOptionSettings::CanCreateFolder(folder)) {
        text = MissingFolderText;
    } else {
        text = TOptionSettings::SurveyLocationError(folder, name, options_.MayOverwrite(folder, name));
    }
    SurveyDirectoryErrorLabel->setText(QString::fromStdString(text));
}

// A blank field, or one with only spaces, asks for a latitude. Other text goes untrimmed to the
// settings' own check, whose empty answer clears the label.
void TSurveyPages::CheckLatitude()
{
    const QString text = LatitudeEdit->text();
    LatitudeErrorLabel->setText(QString::fromStdString(text.trimmed().isEmpty()
                                                           ? std::string(NoLatitudeText)
                                                           : TSurveySettings::LatitudeTextError(text.toStdString())));
}

void TSurveyPages::CheckStartingAzimuth()
{
    std::string error;
    // For a vertical survey the error stays empty, which also clears a message left from when
    // horizontal was selected.
    if (OrientationSelect->ItemIndex() == 1) {
        const QString text = StartingAzimuthEdit->text();
        error = text.trimmed().isEmpty() ? std::string(NoStartingAzimuthText)
                                         : TSurveySettings::StartingAzimuthTextError(text.toStdString());
    }
    StartingAzimuthErrorLabel->setText(QString::fromStdString(error));
}

// Only an explicit Yes lets the reset go ahead; every other answer counts as no.
bool TSurveyPages::ConfirmResetAll()
{
    TUserResponse question;
    return question.Ask("Are you sure?",
                        "Are you sure you want to restore all default settings? \rThis cannot be undone. Click 'Yes' "
                        "to continue.",
                        qvp::mb::YesNo | qvp::mb::IconQuestion) == qvp::answer::Yes;
}

// Opens the ini file, lets the caller write its groups through the callback, and flushes them
// together. A failure is shown to the operator but not returned, so the caller carries on with the
// defaults it has already set in memory.
void TSurveyPages::WriteResetGroups(const std::string& folder, const std::string& iniPath,
                                    const std::function<void(TIniFile&)>& write)
{
    try {
        std::error_code error;
        // The error code form keeps a failed creation from throwing a filesystem error, which the
        // handler below does not catch.
        std::filesystem::create_directories(folder, error);
        TIniFile ini(iniPath, TIniFile::EMode::Batched);
        write(ini);
        // Flushed inside the try, so that an EIniFileError raised by the writing ends in the
        // message below.
        ini.Flush();
    } catch (const EIniFileError& e) {
        TUserResponse(std::string("Settings"), e.what(), qvp::mb::Ok | qvp::mb::IconWarning);
    }
}
