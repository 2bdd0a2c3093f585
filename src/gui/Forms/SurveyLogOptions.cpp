#include "gui/Forms/SurveyLogOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/common/Convert.h"
#include "core/common/DelimitedText.h"
#include "core/common/TextEncoding.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/RadioGroup.h"
#include "gui/QtPlatform/StdText.h"
#include "platform/MessageBoxCodes.h"
#include "platform/Regional.h"
#include "platform/RegularFile.h"
#include "platform/ReplaceFile.h"
#include "platform/UiServices.h"

namespace {

constexpr double LogOptionsRadiansPerDegree = 0.017453292519943295;
constexpr const char* CsvFilter = "Comma Seperated Values (*.csv)|*.csv";
constexpr const char* MetricHeader = "Depth (m), Azimuth, Inclination";
constexpr const char* ImperialHeader = "Depth (ft), Azimuth, Inclination";
constexpr int MetricItem = 0;
constexpr int ImperialItem = 1;
constexpr int VerticalItem = 0;
constexpr int DipItem = 1;

// The lines of a text, any of CR, LF or CR LF ending a line; a last line
// end opens no further line.
std::vector<std::string> SplitLines(std::string_view bytes)
{
    // Each line copied once, whole, its end found by a search for each kind
    // of end, not a character at a time: a file may be megabytes.
    std::vector<std::string> lines;
    constexpr std::size_t None = std::string_view::npos;
    std::size_t cr = bytes.find('\r'), lf = bytes.find('\n');
    for (std::size_t start = 0; start < bytes.size();) {
        if (cr != None && cr < start) cr = bytes.find('\r', start);
        if (lf != None && lf < start) lf = bytes.find('\n', start);
        const std::size_t end = std::min(cr, lf);
        if (end == None) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

// UTF-16 bytes (after their byte order mark) as UTF-8; false when they are
// none: an odd length, or a surrogate without its other half.
bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& utf8)
{
    if (bytes.size() % 2 != 0) return false;
    utf8.reserve(bytes.size());
    const auto unitAt = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]), second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<std::uint32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        std::uint32_t code = unitAt(at);
        if (code >= 0xDC00 && code < 0xE000) return false;
        if (code >= 0xD800 && code < 0xDC00) {
            const std::uint32_t low = at + 3 < bytes.size() ? unitAt(at + 2) : 0;
            if (low < 0xDC00 || low >= 0xE000) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            at += 2;
        }
        AppendUtf8(utf8, code);
    }
    return true;
}

// The first refusals, one a line, then how many more there are.
std::string RefusalsText(const std::vector<std::string>& refused)
{
    constexpr std::size_t Shown = 5;
    std::string text = std::to_string(refused.size()) + (refused.size() == 1 ? " line" : " lines") +
                       " of the table cannot be taken:";
    for (std::size_t n = 0; n < refused.size() && n < Shown; ++n) text += "\r" + refused[n];
    if (refused.size() > Shown) text += "\r... and " + std::to_string(refused.size() - Shown) + " more.";
    return text;
}

// The texts joined by `between`: "a, and b".
std::string JoinedText(const std::vector<std::string>& texts, const std::string& between)
{
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : between) + text;
    return joined;
}

// The question where some depths carry a unit and others none, or carry
// different units: an example of each and the unit it would be read in.
std::string MixedDepthsQuestion(const TImportDepthsWritten& written, bool metric, int stations)
{
    const auto count = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " depth" : " depths"); };
    std::vector<std::string> examples;
    if (written.feet > 0)
        examples.push_back(TImportColumns::Quoted(written.firstFeet) + " is read in feet (" + count(written.feet) +
                           ")");
    if (written.metres > 0)
        examples.push_back(TImportColumns::Quoted(written.firstMetres) + " is read in metres (" +
                           count(written.metres) + ")");
    if (written.other > 0)
        examples.push_back(TImportColumns::Quoted(written.firstOther) +
                           " carries a unit this program cannot read and is not taken (" + count(written.other) + ")");
    if (written.bare > 0)
        examples.push_back(TImportColumns::Quoted(written.firstBare) + " carries no unit and would be read in " +
                           (metric ? "metres" : "feet") + ", the Depth Unit (" + count(written.bare) + ")");
    return std::string(written.bare > 0 ? "Some depths of the table carry a unit and others none: "
                                        : "The depths of the table carry different units: ") +
           JoinedText(examples, "; ") + ". The file may mean one unit for all of them.\r\rCreate the " +
           std::to_string(stations) + (stations == 1 ? " station" : " stations") + " so?";
}

// The red line's designed size, and the smallest it shrinks to for a long refusal.
constexpr int ErrorLinePoints = 12;
constexpr int SmallestErrorLinePoints = 8;

QFont ErrorLineFont(int points)
{
    QFont font = UiFont(points);
    font.setBold(true);
    return font;
}

QLabel* Panel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* panel = new QLabel(caption, parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    return panel;
}

void SetPanelColours(QLabel* panel, const QColor& background, const QColor& text)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    panel->setPalette(palette);
}

// Radio groups packed into the designed heights.
void Compact(TRadioGroup* group)
{
    group->layout()->setContentsMargins(8, 4, 8, 4);
    group->layout()->setSpacing(2);
}

QLabel* Caption(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

QLineEdit* Edit(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    return edit;
}

// A field as a cell of the import table holds and shows it: whole up to
// MaxCellBytes, else its start and "..." (never within a character). Laying
// out a text takes time and memory for every character, shown or not.
QString CellText(const std::string& field)
{
    return Q(field.size() > TSurveyLogOptions::MaxCellBytes ? ShortUtf8(field, TSurveyLogOptions::MaxCellBytes)
                                                            : field);
}

// The characters of a UTF-8 text.
std::size_t CharacterCount(const std::string& text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// "Line 3, column 2": a cell of the import table by the file's line.
std::string CellName(int row, int column)
{
    return "Line " + std::to_string(row) + ", column " + std::to_string(column + 1);
}

// The file to import (an existing one) or to export to; "" when none was chosen.
std::string AskCsvFile(const std::string& title, bool save)
{
    qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs();
    if (!dialogs) return {};
    qvp::TFileDialogRequest request;
    request.Title = title;
    request.Filter = CsvFilter;
    request.DefaultExtension = "csv";
    request.Options = save ? qvp::fd::OverwritePrompt : qvp::fd::FileMustExist;
    return save ? dialogs->SaveFile(request) : dialogs->OpenFile(request);
}

}  // namespace

// The import table's editor: a cell may refuse to be edited, and a typed
// text is handed to the dialog, which keeps it whole and gives the text the
// cell shows. Detached, it edits nothing and keeps nothing: an editor still
// open while the dialog is destroyed commits its text after the dialog's
// members are gone.
class TImportCellDelegate : public QStyledItemDelegate {
public:
    TImportCellDelegate(QObject* parent, std::function<bool(int, int)> mayEdit,
                        std::function<QString(int, int, const QString&)> typed)
            : QStyledItemDelegate(parent), mayEdit_(std::move(mayEdit)), typed_(std::move(typed))
    {
    }
    void Detach()
    {
        mayEdit_ = nullptr;
        typed_ = nullptr;
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!mayEdit_ || !mayEdit_(index.row(), index.column())) return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit || !typed_) return;
        model->setData(index, typed_(index.row(), index.column(), edit->text()), Qt::EditRole);
    }

private:
    std::function<bool(int, int)> mayEdit_;
    std::function<QString(int, int, const QString&)> typed_;
};

TSurveyLogOptions::TSurveyLogOptions(QWidget* owner, int stationCount, TDisplaySettingsEx& display,
                                     TSurveyLogs& logs, const std::string& surveyName)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowMaximizeButtonHint),
      display_(display), logs_(logs), logName_(surveyName), stationCount_(stationCount), surveyName_(surveyName)
{
    setObjectName("SurveyLogOptions");
    setWindowTitle("Survey Log Options");
    setFont(UiFont(8));
    setFixedSize(ClientWidth, ClientHeight);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    PageControl->setGeometry(4, 4, ClientWidth - 8, 428);
    OptionsPage = new QWidget;
    OptionsPage->setObjectName("OptionsPage");
    ImportPage = new QWidget;
    ImportPage->setObjectName("ImportPage");
    PageControl->addTab(OptionsPage, "Options");
    PageControl->addTab(ImportPage, "Import/Export Stations");
    BuildOptionsPage();
    BuildImportPage();

    // Between the pages and the buttons: two lines of the designed size,
    // wrapped inside the dialog (ShowOnErrorLine).
    ErrorLabelPanel = new QLabel(this);
    ErrorLabelPanel->setObjectName("ErrorLabelPanel");
    ErrorLabelPanel->setGeometry(4, 433, ClientWidth - 8, 42);
    ErrorLabelPanel->setAlignment(Qt::AlignCenter);
    ErrorLabelPanel->setWordWrap(true);
    ErrorLabelPanel->setFont(ErrorLineFont(ErrorLinePoints));
    SetPanelColours(ErrorLabelPanel, palette().color(QPalette::Window), Qt::red);

    DoneBtn = new QPushButton("Done", this);
    DoneBtn->setObjectName("DoneBtn");
    DoneBtn->setGeometry(ClientWidth / 2 - 160, 476, 150, 34);
    DoneBtn->setAutoDefault(false);
    connect(DoneBtn, &QPushButton::clicked, this, [this] { DoneBtnClick(); });
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(ClientWidth / 2 + 10, 476, 150, 34);
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

    PageControl->setCurrentIndex(0);
}

TSurveyLogOptions::~TSurveyLogOptions() { cellDelegate_->Detach(); }

QLineEdit* TSurveyLogOptions::LengthRow(QWidget* parent, const char* name, const char* label, int top, int left,
                                        QLabel** caption)
{
    QLabel* shown = Caption(parent, label, QRect(left, top + 4, 156, 18));
    if (caption) *caption = shown;
    QLineEdit* edit = Edit(parent, name, QRect(left + 156, top, 90, 24));
    UnitPanels.push_back(Panel(parent, (std::string(name) + "UnitPanel").c_str(), "m",
                               QRect(left + 250, top, 36, 24)));
    return edit;
}

void TSurveyLogOptions::BuildOptionsPage()
{
    QWidget* page = OptionsPage;
    Caption(page, "Survey Name:", QRect(12, 8, 290, 18));
    SurveyNameEdit = Edit(page, "SurveyNameEdit", QRect(12, 26, 290, 24));
    Caption(page, "Survey Log Type:", QRect(12, 56, 290, 18));
    SurveyLogTypeSelect = new QComboBox(page);
    SurveyLogTypeSelect->setObjectName("SurveyLogTypeSelect");
    SurveyLogTypeSelect->addItems({"Active Survey", "Collision Detect Survey", "Proposed Plan"});
    SurveyLogTypeSelect->setGeometry(12, 74, 290, 24);
    connect(SurveyLogTypeSelect, &QComboBox::currentIndexChanged, this, [this] { SurveyLogTypeSelectChange(); });

    Caption(page, "Click To Change Color:", QRect(320, 8, 290, 18));
    SurveyColorPanel = Panel(page, "SurveyColorPanel", "Survey Color", QRect(320, 26, 290, 40));
    SurveyColorPanel->setFont(UiFont(12));
    SurveyColorPanel->setCursor(Qt::PointingHandCursor);
    SurveyColorPanel->installEventFilter(this);

    CalculationMethodSelect = new TRadioGroup(
        "Calculation Method:", {"Minimum Curvature", "Radius of Curvature", "Balanced Tangential", "Average Angle"},
        2, page);
    CalculationMethodSelect->setObjectName("CalculationMethodSelect");
    CalculationMethodSelect->setGeometry(320, 74, 290, 84);
    Compact(CalculationMethodSelect);

    auto* heading = Caption(page, "Collar/Tie-In Coordinates", QRect(12, 108, 290, 20));
    QFont headingFont = UiFont(10);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    Caption(page, "Starting Azimuth", QRect(12, 134, 140, 18));
    StartingAzimuthEdit = Edit(page, "StartingAzimuthEdit", QRect(12, 152, 140, 24));
    Caption(page, "Starting Inclination", QRect(162, 134, 140, 18));
    StartingInclinationEdit = Edit(page, "StartingInclinationEdit", QRect(162, 152, 140, 24));
    StartingNSEdit = LengthRow(page, "StartingNSEdit", "Starting N/S Coordinates", 188);
    StartingEWEdit = LengthRow(page, "StartingEWEdit", "Starting E/W Coordinates", 218);
    StartingMeasuredDepthEdit = LengthRow(page, "StartingMeasuredDepthEdit", "Starting Measured Depth", 248);
    StartingVerticalDepthEdit = LengthRow(page, "StartingVerticalDepthEdit", "Starting Vertical Depth", 278);
    Caption(page, "Vertical Section Plane:  ", QRect(12, 322, 156, 18));
    VerticalSectionPlaneEdit = Edit(page, "VerticalSectionPlaneEdit", QRect(168, 318, 90, 24));

    SingleDistanceThresholdPanel = new QFrame(page);
    SingleDistanceThresholdPanel->setObjectName("SingleDistanceThresholdPanel");
    static_cast<QFrame*>(SingleDistanceThresholdPanel)->setFrameShape(QFrame::StyledPanel);
    SingleDistanceThresholdPanel->setGeometry(320, 166, 296, 150);
    auto* distances = Caption(SingleDistanceThresholdPanel, "Distances", QRect(6, 4, 284, 20));
    distances->setFont(headingFont);
    DistanceExplanationLabel = Caption(SingleDistanceThresholdPanel, "", QRect(6, 26, 284, 48));
    DistanceExplanationLabel->setWordWrap(true);
    DistanceExplanationLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SingleDistanceThresholdEdit =
        LengthRow(SingleDistanceThresholdPanel, "SingleDistanceThresholdEdit", "Distance Threshold:", 80, 6);
    // The hole size is never shown; its edit carries the log's hole radius.
    HoleRadiusEdit =
        LengthRow(SingleDistanceThresholdPanel, "HoleRadiusEdit", "Hole Size:", 110, 6, &HoleSizeLabel);
    HoleSizeLabel->setObjectName("HoleSizeLabel");
    HoleRadiusUnitPanel = UnitPanels.back();
    for (QWidget* w : {static_cast<QWidget*>(HoleSizeLabel), static_cast<QWidget*>(HoleRadiusEdit),
                       static_cast<QWidget*>(HoleRadiusUnitPanel)})
        w->hide();
}

void TSurveyLogOptions::BuildImportPage()
{
    QWidget* page = ImportPage;
    auto* hint = Caption(page, "Import Survey Data into table. Select data columns. Then create stations.",
                         QRect(8, 6, 600, 18));
    hint->setObjectName("Label9");

    DataLoadGrid = new QTableWidget(15, 3, page);
    DataLoadGrid->setObjectName("DataLoadGrid");
    DataLoadGrid->setGeometry(8, 28, 392, 366);
    DataLoadGrid->horizontalHeader()->hide();
    DataLoadGrid->verticalHeader()->hide();
    DataLoadGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    DataLoadGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataLoadGrid->setCursor(Qt::IBeamCursor);
    connect(DataLoadGrid, &QTableWidget::cellClicked, this,
            [this](int row, int column) { DataLoadGridClickCell(row, column); });
    cellDelegate_ = new TImportCellDelegate(
        DataLoadGrid, [this](int row, int column) { return MayEditCell(row, column); },
        [this](int row, int column, const QString& typed) { return KeepTypedText(row, column, typed); });
    DataLoadGrid->setItemDelegate(cellDelegate_);
    // An edit of the file's lines may mend, or make, a refusal of their units
    // (the heading and a units row may lie past blank lines).
    connect(DataLoadGrid, &QTableWidget::cellChanged, this, [this](int row, int) {
        if (row > 0) RecheckStationsRefusal();
    });

    const int left = 410;
    const int width = 206;
    ImportStationsBtn = new QPushButton("Import Survey Data", page);
    ImportStationsBtn->setObjectName("ImportStationsBtn");
    ImportStationsBtn->setGeometry(left, 28, width, 26);
    connect(ImportStationsBtn, &QPushButton::clicked, this, [this] { ImportStationsBtnClick(); });
    DepthUnitSelect = new TRadioGroup("Depth Unit", {"Metric", "Imperial"}, 2, page);
    DepthUnitSelect->setObjectName("DepthUnitSelect");
    DepthUnitSelect->setGeometry(left, 62, width, 56);
    Compact(DepthUnitSelect);
    DepthUnitSelect->OnClick = [this] { RecheckStationsRefusal(); };
    ZeroConventionSelect =
        new TRadioGroup("Zero Convention", {"0 Vertical (Inclination)", "0 Horizontal (Dip)"}, 1, page);
    ZeroConventionSelect->setObjectName("ZeroConventionSelect");
    ZeroConventionSelect->setGeometry(left, 122, width, 80);
    Compact(ZeroConventionSelect);
    ActiveColumnSelect = new TRadioGroup("Select Columns For Each Data Type:",
                                         {"Depth", "Inclination", "Azimuth", "Editing"}, 2, page);
    ActiveColumnSelect->setObjectName("ActiveColumnSelect");
    ActiveColumnSelect->setGeometry(left, 206, width, 80);
    Compact(ActiveColumnSelect);
    ActiveColumnSelect->SetItemIndex(PickDepth);
    ActiveColumnSelect->OnClick = [this] { ActiveColumnSelectClick(); };

    QFont numberFont = UiFont(14);
    numberFont.setBold(true);
    const auto numberPanel = [&](const char* name, const QColor& colour, int n) {
        QLabel* panel = Panel(page, name, QString::number(n + 1), QRect(left + n * 71, 292, 64, 36));
        panel->setFont(numberFont);
        SetPanelColours(panel, colour, Qt::white);
        return panel;
    };
    DepthColPanel = numberPanel("DepthColPanel", ToQColor(0x800000), 0);
    InclinationColPanel = numberPanel("InclinationColPanel", ToQColor(0x800080), 1);
    AzimuthColPanel = numberPanel("AzimuthColPanel", ToQColor(0x808000), 2);

    CreateStationsBtn = new QPushButton("Create Survey Stations ", page);
    CreateStationsBtn->setObjectName("CreateStationsBtn");
    CreateStationsBtn->setGeometry(left, 334, width, 26);
    connect(CreateStationsBtn, &QPushButton::clicked, this, [this] { CreateStationsBtnClick(); });
    ExportStationsBtn = new QPushButton("Export Survey Stations", page);
    ExportStationsBtn->setObjectName("ExportStationsBtn");
    ExportStationsBtn->setGeometry(left, 366, width, 26);
    connect(ExportStationsBtn, &QPushButton::clicked, this, [this] { ExportStationsBtnClick(); });
}

void TSurveyLogOptions::showEvent(QShowEvent* event)
{
    // A spontaneous show is the minimised dialog restored: what was typed stays.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

bool TSurveyLogOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SurveyColorPanel && event->type() == QEvent::MouseButtonRelease) SurveyColorPanelClick();
    return QDialog::eventFilter(watched, event);
}

void TSurveyLogOptions::FormShow()
{
    TSurveyLog log(0, "");
    if (!logs_.CopySurveyLog(logName_, log)) return;
    const TSurveyLogSettings settings = log.CopySettings();
    const TSurveyLogTieIn tieIn = log.CopyTieInStation();
    fieldsMetric_ = display_.IsMetric();
    SetSurveyColour(log.GetSurveyColour());
    SurveyNameEdit->setText(Q(surveyName_));
    filled_.clear();
    const auto length = [this](QLineEdit* edit, double metres) {
        Fill(edit, Q(display_.LengthText(metres, false, 2)), metres);
    };
    const auto degrees = [this](QLineEdit* edit, double radians) {
        Fill(edit, Q(RadiansToDegreesText(radians, 2, 8)), radians);
    };
    const double depth = tieIn.GetDepth();
    length(StartingMeasuredDepthEdit, depth == TBaseStation::NotSetLength ? 0 : depth);
    length(StartingVerticalDepthEdit, tieIn.GetTrueVerticalDepth());
    length(StartingNSEdit, tieIn.GetNorthSouth());
    length(StartingEWEdit, tieIn.GetEastWest());
    degrees(StartingAzimuthEdit, tieIn.GetAzimuth());
    Fill(StartingInclinationEdit, Q(display_.InclinationText(tieIn.GetInclination(), 2, 8)),
         tieIn.GetInclination());
    degrees(VerticalSectionPlaneEdit, settings.GetVerticalSectionPlane());
    CalculationMethodSelect->SetItemIndex(settings.GetCalculationMethod());
    SurveyLogTypeSelect->setCurrentIndex(log.GetLogType());
    length(SingleDistanceThresholdEdit, log.GetMinDistanceThreshold());
    length(HoleRadiusEdit, log.GetHoleRadius());
    for (QLabel* panel : UnitPanels) panel->setText(Q(display_.LengthUnitText()));
    SurveyLogTypeSelectChange();
    PaintPicks();
    ZeroConventionSelect->SetItemIndex(display_.IsOilGasConvention() ? VerticalItem : DipItem);
    DepthUnitSelect->SetItemIndex(display_.IsMetric() ? MetricItem : ImperialItem);
}

void TSurveyLogOptions::SurveyLogTypeSelectChange()
{
    switch (SurveyLogTypeSelect->currentIndex()) {
    case 1:
        DistanceExplanationLabel->setText(
            "Minimum distance between this survey's stations and another survey's to consider a collision.");
        SingleDistanceThresholdPanel->show();
        break;
    case 2:
        DistanceExplanationLabel->setText(
            "Maximum distance between this survey's planning stations and the closest station before detection.");
        SingleDistanceThresholdPanel->show();
        break;
    default: SingleDistanceThresholdPanel->hide(); break;
    }
}

void TSurveyLogOptions::SetSurveyColour(TColourRef colour)
{
    colour_ = colour;
    const bool light = (colour & 0xFF) > 0x80 || ((colour >> 8) & 0xFF) > 0x80 || ((colour >> 16) & 0xFF) > 0x80;
    SetPanelColours(SurveyColorPanel, ToQColor(colour), light ? Qt::black : Qt::white);
}

void TSurveyLogOptions::SurveyColorPanelClick()
{
    const QColor chosen = QColorDialog::getColor(ToQColor(colour_), this, "Survey Color");
    if (!chosen.isValid()) return;
    SetSurveyColour(static_cast<TColourRef>(chosen.red()) | static_cast<TColourRef>(chosen.green()) << 8 |
                    static_cast<TColourRef>(chosen.blue()) << 16);
}

void TSurveyLogOptions::Fill(QLineEdit* edit, const QString& text, double value)
{
    edit->setText(text);
    filled_[edit] = {text, fieldsMetric_, value};
}

void TSurveyLogOptions::KeepIfUnchanged(const QLineEdit* edit, double& value) const
{
    const auto found = filled_.find(edit);
    if (found == filled_.end() || found->second.Text != edit->text() || found->second.Metric != fieldsMetric_)
        return;
    value = found->second.Value;
}

void TSurveyLogOptions::ShowOnErrorLine(const std::string& message)
{
    // Wrapped within the dialog; a refusal too long for the line at its
    // designed size is drawn smaller rather than cut.
    const QString text = Q(message);
    const QRect room = ErrorLabelPanel->contentsRect();
    int points = ErrorLinePoints;
    for (; points > SmallestErrorLinePoints; --points) {
        const QRect laid =
            QFontMetrics(ErrorLineFont(points)).boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, text);
        if (room.contains(laid)) break;
    }
    ErrorLabelPanel->setFont(ErrorLineFont(points));
    ErrorLabelPanel->setText(text);
}

void TSurveyLogOptions::Fail(const std::string& message, QLineEdit* edit)
{
    ShowOnErrorLine(message);
    stationsRefusal_.clear();
    if (!edit) return;
    edit->clear();
    // The operator must be able to reach the emptied field, or "Done" could
    // never succeed again: it may lie on the other page, in the distance
    // panel an active survey hides, or be the hole size that is never shown.
    PageControl->setCurrentWidget(OptionsPage);
    if (edit == HoleRadiusEdit) {
        HoleSizeLabel->show();
        HoleRadiusEdit->show();
        HoleRadiusUnitPanel->show();
    }
    if (SingleDistanceThresholdPanel->isAncestorOf(edit)) SingleDistanceThresholdPanel->show();
    edit->setFocus();
}

bool TSurveyLogOptions::ReadNumber(QLineEdit* edit, const std::string& label, double& value)
{
    if (edit->isHidden()) {
        value = 0;
        return true;
    }
    if (qvp::TryParseDouble(edit->text().toStdString(), value)) return true;
    Fail("Invalid " + label, edit);
    return false;
}

bool TSurveyLogOptions::ReadLength(QLineEdit* edit, const std::string& label, double& metres)
{
    if (!ReadNumber(edit, label, metres)) return false;
    metres = ToMetres(metres, fieldsMetric_);
    return true;
}

void TSurveyLogOptions::DoneBtnClick()
{
    // Every length is read in the unit its panel shows; the program's unit
    // and the name change only once everything was read.
    const std::string name = SurveyNameEdit->text().toStdString();
    if (name.empty()) return Fail("Enter a survey name!", nullptr);
    if (name != logName_ && logs_.HasSurveyLog(name))
        return Fail("A survey log named " + name + " already exists.", nullptr);
    double measuredDepth = 0, verticalDepth = 0, azimuth = 0, inclination = 0, northSouth = 0, eastWest = 0;
    if (!ReadLength(StartingMeasuredDepthEdit, "Starting Measured Depth", measuredDepth) ||
        !ReadLength(StartingVerticalDepthEdit, "Starting Vertical Depth", verticalDepth) ||
        !ReadNumber(StartingAzimuthEdit, "Starting Azimuth", azimuth) ||
        !ReadNumber(StartingInclinationEdit, "Starting Inclination", inclination) ||
        !ReadLength(StartingNSEdit, "Starting N/S", northSouth) ||
        !ReadLength(StartingEWEdit, "Starting E/W", eastWest))
        return;
    azimuth *= LogOptionsRadiansPerDegree;
    inclination = display_.InclinationToRadians(inclination);
    double plane = 0;
    if (!qvp::TryParseDouble(VerticalSectionPlaneEdit->text().toStdString(), plane))
        return Fail("Invalid Starting Vertical Section Angle.", VerticalSectionPlaneEdit);
    plane *= LogOptionsRadiansPerDegree;
    const auto method = static_cast<std::uint16_t>(std::max(0, CalculationMethodSelect->ItemIndex()));
    const auto logType = static_cast<std::uint16_t>(std::max(0, SurveyLogTypeSelect->currentIndex()));
    double threshold = 0;
    if (!qvp::TryParseDouble(SingleDistanceThresholdEdit->text().toStdString(), threshold))
        return Fail("Invalid Distance Threshold.", SingleDistanceThresholdEdit);
    threshold = ToMetres(threshold, fieldsMetric_);
    // The hidden edit is read as it stands: it carries the log's radius.
    double holeRadius = 0;
    if (!qvp::TryParseDouble(HoleRadiusEdit->text().toStdString(), holeRadius) || holeRadius < 0)
        return Fail("Invalid Hole Radius.", HoleRadiusEdit);
    holeRadius = ToMetres(holeRadius, fieldsMetric_);
    // A field still holding the text it was filled with keeps the log's exact
    // value: its text is rounded, and opening and leaving must change nothing.
    const std::pair<QLineEdit*, double*> fields[] = {
        {StartingMeasuredDepthEdit, &measuredDepth}, {StartingVerticalDepthEdit, &verticalDepth},
        {StartingAzimuthEdit, &azimuth},             {StartingInclinationEdit, &inclination},
        {StartingNSEdit, &northSouth},               {StartingEWEdit, &eastWest},
        {VerticalSectionPlaneEdit, &plane},          {SingleDistanceThresholdEdit, &threshold},
        {HoleRadiusEdit, &holeRadius}};
    for (const auto& [edit, value] : fields) KeepIfUnchanged(edit, *value);

    TSurveyLogStation tieIn(measuredDepth, inclination, azimuth);
    tieIn.SetCoordinates(northSouth, eastWest, verticalDepth);
    const TColourRef colour = colour_;
    logs_.EditSurveyLog(logName_, [&](TSurveyLog& log) {
        log.SetSettings(tieIn, plane, method, logType, threshold, holeRadius, colour);
    });
    display_.SetMetric(DepthUnitSelect->ItemIndex() != ImperialItem);
    surveyName_ = name;
    ErrorLabelPanel->clear();
    resultCode_ = ResultDone;
    done(QDialog::Accepted);
}

void TSurveyLogOptions::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSurveyLogOptions::CancelBtnClick()
{
    ErrorLabelPanel->clear();
    resultCode_ = ResultCancel;
    done(QDialog::Rejected);
}

void TSurveyLogOptions::ActiveColumnSelectClick()
{
    DataLoadGrid->setEditTriggers(ActiveColumnSelect->ItemIndex() == PickEditing
                                      ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
}

void TSurveyLogOptions::PaintPicks()
{
    const QColor navy = ToQColor(0x800000), purple = ToQColor(0x800080), teal = ToQColor(0x808000);
    QFont bold = DataLoadGrid->font();
    bold.setBold(true);
    for (int column = 0; column < DataLoadGrid->columnCount(); ++column) {
        QTableWidgetItem* item = DataLoadGrid->item(0, column);
        if (!item) {
            item = new QTableWidgetItem;
            DataLoadGrid->setItem(0, column, item);
        }
        item->setFlags(Qt::ItemIsEnabled);
        item->setFont(bold);
        QString text;
        QBrush background;
        if (column == depthColumn_) text = "Depth", background = navy;
        else if (column == inclinationColumn_) text = "Inclin", background = purple;
        else if (column == azimuthColumn_) text = "Azimuth", background = teal;
        item->setText(text);
        item->setBackground(background);
        item->setForeground(background.style() == Qt::NoBrush ? QBrush() : QBrush(Qt::white));
    }
    DepthColPanel->setText(QString::number(depthColumn_ + 1));
    InclinationColPanel->setText(QString::number(inclinationColumn_ + 1));
    AzimuthColPanel->setText(QString::number(azimuthColumn_ + 1));
    DataLoadGrid->viewport()->update();
}

void TSurveyLogOptions::DataLoadGridClickCell(int /*row*/, int column)
{
    if (column < 0) return;
    switch (ActiveColumnSelect->ItemIndex()) {
    case PickDepth: depthColumn_ = column; break;
    case PickInclination: inclinationColumn_ = column; break;
    case PickAzimuth: azimuthColumn_ = column; break;
    default: return;
    }
    PaintPicks();
    RecheckStationsRefusal();
}

void TSurveyLogOptions::ShowMessage(const std::string& text, std::int32_t icon) const
{
    if (qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs())
        dialogs->MessageBox(text, "Survey Log Options", qvp::mb::Ok | icon);
}

std::int32_t TSurveyLogOptions::Ask(const std::string& question) const
{
    const std::int32_t flags = qvp::mb::YesNo | qvp::mb::IconWarning | qvp::mb::DefaultButton2;
    qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs();
    return dialogs ? dialogs->MessageBox(question, "Survey Log Options", flags) : qvp::RefusalAnswer(flags);
}

void TSurveyLogOptions::ImportStationsBtnClick()
{
    const std::string path = AskCsvFile("Import Survey Data", false);
    if (path.empty()) return;
    // A pipe or a device named ".csv" would hold the window until it ended, or never end.
    qvp::TRegularFile file;
    const qvp::TRegularFile::EOpen opened = file.Open(path, MaxImportBytes);
    std::string bytes;
    if (opened == qvp::TRegularFile::EOpen::TooLarge || (opened == qvp::TRegularFile::EOpen::Opened &&
                                                          !file.ReadAll(bytes) && file.Error() == EFBIG))
        return ShowMessage(path + " is larger than 16 MB and was not imported.", qvp::mb::IconError);
    if (opened != qvp::TRegularFile::EOpen::Opened || file.Error() != 0)
        return ShowMessage("Unable to read " + path + ": " + file.Refusal(opened) + ".", qvp::mb::IconError);
    if (!LoadLines(bytes)) return;
    ShowMessage(
        "Data imported to table. Select the data columns from the table by selecting a data type and then "
        "selecting a column from the table." +
            importPicks_,
        qvp::mb::IconInformation);
}

bool TSurveyLogOptions::LoadLines(const std::string& bytes)
{
    // A spreadsheet's UTF-8 file starts with a byte order mark, which would
    // hide the heading's first name and unit, or make a first station a heading.
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    const std::string_view text(bytes);
    // "Unicode text" of a spreadsheet is UTF-16 with its mark: read as the
    // text it is, not as bytes with a zero between the letters.
    if (text.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
        text.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
        ShowMessage("The file is UTF-32 text, which cannot be imported: save it as UTF-8 or UTF-16 text.",
                    qvp::mb::IconError);
        return false;
    }
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        std::string decoded;
        if (!Utf16ToUtf8(text.substr(2), text.starts_with("\xFE\xFF"), decoded)) {
            ShowMessage("The file is marked as UTF-16 text but is not all such text; it was not imported.",
                        qvp::mb::IconError);
            return false;
        }
        return LoadLines(std::string(ByteOrderMark) + decoded);
    }
    std::vector<std::string> lines =
        SplitLines(text.starts_with(ByteOrderMark) ? text.substr(ByteOrderMark.size()) : text);
    if (lines.empty()) {
        ShowMessage("The file holds no lines to import.", qvp::mb::IconWarning);
        return false;
    }
    std::vector<std::vector<std::string>> rows;
    std::size_t width = 1;
    for (const std::string& line : lines) {
        rows.push_back(SplitDelimited(line, ','));
        // The table holds a cell for every column of every row.
        if (rows.back().size() > MaxImportColumns) {
            ShowMessage("Line " + std::to_string(rows.size()) + " has more than " + std::to_string(MaxImportColumns) +
                            " fields; the file was not imported.",
                        qvp::mb::IconError);
            return false;
        }
        width = std::max(width, rows.back().size());
    }
    // Columns separated otherwise than by commas would be read as one field
    // of a heading, or of stations: said as they are.
    std::size_t separated = 0;
    if (const std::string separator = TImportColumns::OtherSeparator(lines, rows, separated); !separator.empty()) {
        ShowMessage("The columns of line " + std::to_string(separated + 1) + " are separated by " + separator +
                        ", not by commas: " + TImportColumns::Quoted(lines[separated]) +
                        ". Only comma-separated columns are imported; save the file with commas between its "
                        "columns to import it.",
                    qvp::mb::IconWarning);
        return false;
    }
    // A new table starts from the usual listing's picks (depth, inclination,
    // azimuth), so picks made for an earlier file cannot swap this one's
    // angles. A heading names the columns; where it names not all three,
    // the operator confirms the picks before anything is loaded. A unit the
    // heading or a units row gives is the unit this file is read in, and a
    // column headed as a dip holds dips; the Depth Unit and the Zero
    // Convention stay as the operator set them, for the program and for
    // files that give none. A file this program exported is read back as
    // it was written: depth in the header's unit, then azimuth and
    // inclination from the vertical.
    // Lines passed over above the stations, depths the file may mean in
    // another unit than the Depth Unit they would be read in, and words of
    // the picked columns' headings that have no place, are asked about as
    // picks by position are.
    const TImportColumns columns(rows);
    const TImportColumns::TPicks picks = columns.Picks();
    std::string told;
    // Without a heading too, a value that may say the depths' unit is asked about.
    if (columns.HasHeading() || columns.LinesToAsk() || !columns.DepthDoubt(picks[0]).empty()) {
        const std::string& unnamed = columns.Unnamed();
        const bool byHeading = columns.HasHeading() && unnamed.empty();
        // The units the depths carry on each value, down to where the reading stops.
        TImportDepthsWritten written;
        const std::size_t end = columns.StopLine() >= 0 ? static_cast<std::size_t>(columns.StopLine()) : rows.size();
        for (std::size_t line = columns.StationsLine(); line < end; ++line)
            if (static_cast<std::size_t>(picks[0]) < rows[line].size())
                TSurveyLog::CountWrittenDepth(rows[line][static_cast<std::size_t>(picks[0])], written);
        const std::string reading =
            columns.PicksText(picks) +
            columns.ReadingTextWithDepthUnit(picks, DepthUnitSelect->ItemIndex() != ImperialItem,
                                             display_.IsPositiveDown(), written) +
            columns.PassedText();
        const std::string lead =
            columns.HasHeading() && !unnamed.empty() ? "The heading of the file names no " + unnamed + " column. " : "";
        if ((!byHeading || columns.LinesToAsk() || columns.InDoubt(picks)) &&
            Ask(lead + "The columns picked by " + (byHeading ? "the heading:" : "position:") + reading +
                "\r\rLoad the table with these picks? Other columns can still be picked before the stations "
                "are created.") != qvp::answer::Yes) {
            ShowMessage("Nothing was imported.", qvp::mb::IconInformation);
            return false;
        }
        told = "\r\rColumns picked" + std::string(byHeading ? " by the heading:" : ":") + reading;
    }
    if (lines.front() == MetricHeader || lines.front() == ImperialHeader)
        ZeroConventionSelect->SetItemIndex(VerticalItem);
    lines_ = std::move(lines);
    depthColumn_ = picks[0];
    inclinationColumn_ = picks[1];
    azimuthColumn_ = picks[2];
    // The cells hold a field's start; the stations are read from the fields.
    typed_.clear();
    // A refusal of the table this one replaces says nothing about it (and
    // is not checked again for each cell filled).
    ClearStationsRefusal();
    DataLoadGrid->clearContents();
    DataLoadGrid->setColumnCount(static_cast<int>(width));
    DataLoadGrid->setRowCount(static_cast<int>(rows.size()) + 1);
    std::size_t cut = 0;
    std::string firstCut;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            const std::string& field = rows[row][column];
            if (field.size() > MaxCellBytes && cut++ == 0)
                firstCut = CellName(static_cast<int>(row) + 1, static_cast<int>(column)) + " holds " +
                           std::to_string(CharacterCount(field)) + " characters";
            DataLoadGrid->setItem(static_cast<int>(row) + 1, static_cast<int>(column),
                                  new QTableWidgetItem(CellText(field)));
        }
    }
    fields_ = std::move(rows);
    if (cut == 1)
        told += "\r\r" + firstCut +
                ": the table shows its start, and it cannot be edited there. The stations are created from the "
                "file's text.";
    else if (cut > 1)
        told += "\r\r" + std::to_string(cut) + " fields are longer than a cell shows (the first: " + firstCut +
                "): the table shows their start, and they cannot be edited there. The stations are created from "
                "the file's text.";
    importPicks_ = told;
    PaintPicks();
    return true;
}

std::vector<std::string> TSurveyLogOptions::TableFields(int row) const
{
    const std::size_t line = static_cast<std::size_t>(std::max(row, 1) - 1);
    const std::vector<std::string>* file = row >= 1 && line < fields_.size() ? &fields_[line] : nullptr;
    std::vector<std::string> fields;
    for (int column = 0; column < DataLoadGrid->columnCount(); ++column) {
        const auto typed = typed_.find({row, column});
        if (typed != typed_.end()) fields.push_back(typed->second);
        else if (file && static_cast<std::size_t>(column) < file->size())
            fields.push_back((*file)[static_cast<std::size_t>(column)]);
        else fields.emplace_back();
    }
    return fields;
}

bool TSurveyLogOptions::CellIsCut(int row, int column) const
{
    const std::vector<std::string> fields = TableFields(row);
    return column >= 0 && static_cast<std::size_t>(column) < fields.size() &&
           fields[static_cast<std::size_t>(column)].size() > MaxCellBytes;
}

bool TSurveyLogOptions::MayEditCell(int row, int column)
{
    if (!CellIsCut(row, column)) return true;
    // An edit would start from the start the cell shows and lose the rest.
    const bool typed = typed_.count({row, column}) > 0;
    const std::string refusal = CellName(row, column) + " is too long to be edited in the table (" +
                                std::to_string(CharacterCount(TableFields(row)[static_cast<std::size_t>(column)])) +
                                " characters); the stations are created from " +
                                (typed ? "the text typed." : "the file's text.");
    ShowOnErrorLine(refusal);
    stationsRefusal_ = refusal;
    return false;
}

QString TSurveyLogOptions::KeepTypedText(int row, int column, const QString& typed)
{
    std::string text = typed.toStdString();
    QString shown = CellText(text);
    typed_[{row, column}] = std::move(text);
    return shown;
}

TImportColumns TSurveyLogOptions::TableColumns() const
{
    // The file's lines start below the row of the picks; the heading and a
    // units row are above its first station.
    return TImportColumns(static_cast<std::size_t>(std::max(DataLoadGrid->rowCount() - 1, 0)),
                          [this](std::size_t line) { return TableFields(static_cast<int>(line) + 1); });
}

std::string TSurveyLogOptions::StationsRefusal() const { return StationsRefusal(TableColumns()); }

std::string TSurveyLogOptions::StationsRefusal(const TImportColumns& columns) const
{
    if (depthColumn_ == inclinationColumn_ || depthColumn_ == azimuthColumn_ ||
        inclinationColumn_ == azimuthColumn_)
        return "Pick different columns for each data type";
    return columns.Refusal({depthColumn_, inclinationColumn_, azimuthColumn_});
}

void TSurveyLogOptions::ClearStationsRefusal()
{
    if (stationsRefusal_.empty()) return;
    stationsRefusal_.clear();
    ErrorLabelPanel->clear();
}

void TSurveyLogOptions::RecheckStationsRefusal()
{
    // The red line tells why the stations were not created only while that still holds.
    if (!stationsRefusal_.empty() && StationsRefusal() != stationsRefusal_) ClearStationsRefusal();
}

void TSurveyLogOptions::CreateStationsBtnClick()
{
    // The depths are read in the unit the file gives them, else in the Depth
    // Unit chosen; a depth written in the other unit than the file's
    // contradicts the file. The heading and the units row are those the
    // table shows now: an edit of the operator's is read as typed. They are
    // read once, for the refusal, the check and the import alike.
    const TImportColumns columns = TableColumns();
    if (const std::string refusal = StationsRefusal(columns); !refusal.empty()) {
        Fail(refusal, nullptr);
        stationsRefusal_ = refusal;
        return;
    }
    const TImportHeading::EUnit fileUnit = columns.DepthUnit(depthColumn_);
    TSurveyLog::TImportUnit unit;
    unit.FromFile = fileUnit != TImportHeading::EUnit::None;
    unit.Metric =
        unit.FromFile ? fileUnit == TImportHeading::EUnit::Metres : DepthUnitSelect->ItemIndex() != ImperialItem;
    unit.UnitsLine = columns.UnitsLine();
    unit.Columns = &columns;
    // A column headed as a dip holds dips, whatever the convention of files that do not say. Dips count
    // as their heading says, else as the program's own: but a column headed as an inclination that the
    // Zero Convention reads as dips counts -90 straight down, so that its stations, which then point
    // upward, are asked about rather than stored as plausible dips.
    const bool dip = ZeroConventionSelect->ItemIndex() == DipItem || columns.DipColumn(inclinationColumn_);
    const TImportHeading::EDipSign dipSign = columns.DipSign(inclinationColumn_);
    unit.DipPositiveDown = dipSign == TImportHeading::EDipSign::PositiveDown ||
                           (dipSign == TImportHeading::EDipSign::None && display_.IsPositiveDown() &&
                            !columns.InclinationColumn(inclinationColumn_));
    std::vector<std::string> lines;
    for (int row = 1; row < DataLoadGrid->rowCount(); ++row) lines.push_back(JoinDelimited(TableFields(row), ','));
    // The operator learns which lines would not be taken, and why, before
    // anything is added, and may then keep the log as it is.
    std::vector<std::string> refused;
    std::vector<TSurveyLog::TOutsideValue> outside;
    int willAdd = 0, upward = 0;
    TImportDepthsWritten checked;
    unit.Written = &checked;
    logs_.EditSurveyLog(logName_, [&](TSurveyLog& log) {
        willAdd = log.CheckImport(lines, depthColumn_, azimuthColumn_, inclinationColumn_, unit, dip, refused, &upward,
                                  &outside);
    });
    // Where the file gives no unit, depths that carry one beside others
    // that carry none, or carry different ones, say no one unit for all:
    // the bare ones would go in in the Depth Unit without a word. Asked
    // before the lines refused are: a unit that refuses its line is what
    // puts the others in doubt.
    const bool mixed = !unit.FromFile && checked.Mixed();
    const auto unitsConfirmed = [&] {
        if (!mixed || Ask(MixedDepthsQuestion(checked, unit.Metric, willAdd)) == qvp::answer::Yes) return true;
        ShowMessage("No station was created.", qvp::mb::IconInformation);
        return false;
    };
    // Nothing to take and nothing refused: every line is the heading, or passed over.
    if (willAdd == 0 && refused.empty()) {
        const auto first =
            std::min(static_cast<std::size_t>(std::max(columns.HeadingLine(), columns.UnitsLine()) + 1), lines.size());
        const bool below =
            std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end(),
                        [](const std::string& line) { return !TImportColumns::IsBlankRow(SplitDelimited(line, ',')); });
        return ShowMessage(
            std::string("No station was created: ") +
                (columns.HasHeading() && !below ? "no line below the heading holds a station."
                                                : "every line of the table is passed over, and none holds a station.") +
                " Mend the lines of the table to create the stations.",
            qvp::mb::IconWarning);
    }
    if (!refused.empty()) {
        const std::string reasons = RefusalsText(refused);
        if (willAdd == 0)
            return ShowMessage("No station was created: no line of the table can be taken.\r\r" + reasons,
                               qvp::mb::IconWarning);
        // A value outside its kind's range under a column its heading does not name may say the column holds
        // something else: the other lines would go in as read from it. A column its heading names holds its kind.
        std::array<bool, 3> failed{};
        for (const TSurveyLog::TOutsideValue& value : outside) failed[static_cast<std::size_t>(value.Kind)] = true;
        const std::vector<std::string> unnamed =
            columns.UnnamedPicks({depthColumn_, inclinationColumn_, azimuthColumn_}, failed);
        const bool several = unnamed.size() > 1;
        if (!unnamed.empty())
            return ShowMessage("No station was created: " + JoinedText(unnamed, ", and ") +
                                   ", and lines of the table cannot be taken, so " +
                                   (several ? "the columns" : "the column") +
                                   " may hold something else. Name the column" + (several ? "s in their" : " in its") +
                                   " heading cell" + (several ? "s" : "") +
                                   ", or mend the lines, to create the stations.\r\r" + reasons,
                               qvp::mb::IconWarning);
        if (!unitsConfirmed()) return;
        if (Ask(reasons + "\r\rCreate the " + std::to_string(willAdd) + (willAdd == 1 ? " station" : " stations") +
                " of the other lines?") != qvp::answer::Yes)
            return;
    } else if (!unitsConfirmed()) {
        return;
    }
    // A file whose dips are positive downward would otherwise go in as a
    // hole drilled upward, without a word.
    if (dip && upward > 0 &&
        Ask(std::to_string(upward) + " of the " + std::to_string(willAdd) + (willAdd == 1 ? " station" : " stations") +
            " would point upward: their dips are above the horizontal, and dips are read from the horizontal, " +
            (unit.DipPositiveDown ? "90" : "-90") + " straight down.\r\rCreate the stations as the dips say?") !=
            qvp::answer::Yes) {
        ShowMessage("No station was created.", qvp::mb::IconInformation);
        return;
    }
    const int before = stationCount_;
    refused.clear();
    TImportDepthsWritten written;
    unit.Written = &written;
    logs_.EditSurveyLog(logName_, [&](TSurveyLog& log) {
        log.ImportStations(lines, stationCount_, depthColumn_, azimuthColumn_, inclinationColumn_, unit, dip, &refused);
    });
    const int added = stationCount_ - before;
    std::string message = "Finished adding stations to survey.\r\r" + std::to_string(added) +
                          (added == 1 ? " station added to the survey." : " stations added to the survey.");
    if (!refused.empty())
        message += "\r\r" + std::to_string(refused.size()) + (refused.size() == 1 ? " line was" : " lines were") +
                   " not taken.";
    // The columns may have been picked by hand since the table was loaded.
    message += "\r" + columns.ReadingTextWithDepthUnit({depthColumn_, inclinationColumn_, azimuthColumn_}, unit.Metric,
                                                       display_.IsPositiveDown(), written, mixed);
    ShowMessage(message, qvp::mb::IconInformation);
}

std::string TSurveyLogOptions::ExportText() const
{
    const bool metric = display_.IsMetric();
    std::ostringstream out;
    out << (metric ? MetricHeader : ImperialHeader) << '\r';
    TSurveyLog log(0, "");
    if (logs_.CopySurveyLog(logName_, log)) log.ExportStations(out, metric);
    return out.str();
}

void TSurveyLogOptions::ExportStationsBtnClick()
{
    const std::string path = AskCsvFile("Export Survey Stations", true);
    if (path.empty()) return;
    // Written beside the file and renamed over it: a failure leaves the old
    // file whole and is said.
    const qvp::EReplaceFile written = qvp::ReplaceFile(path, ExportText());
    if (written != qvp::EReplaceFile::Done) {
        const int reason = errno;
        ShowMessage(qvp::UnableToWriteText(path, written, reason), qvp::mb::IconError);
    }
}
