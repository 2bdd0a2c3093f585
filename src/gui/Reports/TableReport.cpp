/*
 * Runs a four-step report dialog: choose data columns, pick headers for three columns, fill in
 * their values, then preview a report or write a LAS file. The widgets themselves hold the
 * choices; CurrentSetup gathers them into one TReportSetup, which the summary page, the report and
 * the LAS export share. Entering the third page rebuilds the value edits from the picked headers,
 * and entering the fourth refreshes the summaries, so both depend on the pages before them. Each
 * report mode keeps its own column and header choices as JSON in the ini file, read when the mode
 * changes and written only on request.
 */
#include "gui/Reports/TableReport.h"

#include <cmath>
#include <numbers>

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/Las/LASFileError.h"
#include "core/Reports/LASExport.h"
#include "core/Reports/ReportColumns.h"
#include "core/Reports/ReportHeaders.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/common/IniFile.h"
#include "core/common/JsonHelper.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/ReportPreview.h"
#include "gui/QtPlatform/StdText.h"
#include "gui/QtPlatform/WindowPlacement.h"
#include "gui/Reports/ReportListBox.h"
#include "gui/Reports/TableReportDocument.h"
#include "platform/MessageBoxCodes.h"
#include "platform/Regional.h"
#include "platform/RegularFile.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* Section = "Report";
constexpr std::uint32_t CurrentMarker = 0x00D937;
constexpr std::uint32_t OtherMarker = 0x0037D9;
constexpr int PanelWidth = 360;
// Keys of the stored header lists. Index 0 is the list of headers not yet picked, and index c + 1
// belongs to header column c. LoadTitles accepts a record only when all four are present, so
// renaming one makes records stored earlier unreadable.
const char* const HeaderKeys[4] = {"Unused Headers", "Column One", "Column Two", "Column Three"};

// A dot in a page's title row. Each page has its own four, coloured once in BuildPages, so moving
// between pages needs no repainting of markers.
class TPageMarker : public QWidget {
public:
    explicit TPageMarker(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }
    void SetCurrent(bool current)
    {
        colour_ = ToQColor(current ? CurrentMarker : OtherMarker);
        update();
    }
    QColor Colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour_);
        // One pixel is kept free on each side, so a 12 by 12 circle is drawn in the 14 by 14
        // widget and its smoothed edge isn't cut off.
        painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
    }

private:
    QColor colour_ = ToQColor(OtherMarker);
};

QStringList ToQStrings(const std::vector<std::string>& texts)
{
    QStringList list;
    for (const std::string& text : texts) list << Q(text);
    return list;
}

std::vector<std::string> StdList(const QStringList& texts)
{
    std::vector<std::string> list;
    for (const QString& text : texts) list.push_back(text.toStdString());
    return list;
}

QFont ListFont()
{
    QFont font(SubstituteFontFamily(QStringLiteral("Tahoma")));
    font.setPointSize(10);
    return font;
}

// The label above its edit, so long names and texts both show whole.
QLineEdit* LabelledEdit(QGridLayout* grid, int row, const QString& label, const QString& text, bool readOnly)
{
    auto* edit = new QLineEdit(text);
    edit->setReadOnly(readOnly);
    // Each logical row takes two grid rows: row 2, for example, has its label in grid row 4 and
    // its edit in grid row 5. Anything else put in the same grid must start below them.
    grid->addWidget(new QLabel(label), 2 * row, 0);
    grid->addWidget(edit, 2 * row + 1, 0);
    return edit;
}

// Items that aren't strings are passed over, so one bad entry in a stored list doesn't cost the
// others. The caller has already checked that the value is an array.
std::vector<std::string> JsonTexts(const TJson& array)
{
    std::vector<std::string> texts;
    for (const TJson& item : array)
        if (item.is_string()) texts.push_back(item.get<std::string>());
    return texts;
}

// Without an installed dialog service the message is dropped silently, so callers can't rely on
// the user having seen it.
void ShowMessage(const std::string& text, std::int32_t icon)
{
    if (qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs())
        dialogs->MessageBox(text, "Report Generator", qvp::mb::Ok | icon);
}

}  // namespace

TTableReport::TTableReport(QWidget* owner, TSettingsManager& settings, TSurveyLogs& logs)
    : QDialog(owner), settings_(settings), logs_(logs)
{
    setObjectName(QStringLiteral("TableReport"));
    setWindowTitle(QStringLiteral("Report Generator"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFont(UiFont(8));
    // As designed, or smaller with the pages scrolled on a smaller screen.
    setMaximumSize(449, 692);
    resize(449, 692);
    BuildPages();
    // SetMode does nothing but switch the tab when the mode is unchanged. Starting from the
    // opposite mode makes the next call load the columns and titles for the first time. The pages
    // must exist by then, as loading fills their lists.
    mode_ = EReportMode::QualityControl;
    SetDataMode();
}

TTableReport::~TTableReport() = default;

void TTableReport::BuildPages()
{
    MainPage = new QStackedWidget(this);
    const QString titles[4] = {QStringLiteral("Select Data Columns"), QStringLiteral("Pick Report Headers"),
                               QStringLiteral("Fill Headers"), QStringLiteral("Create Report")};
    // The bodies are made without a parent; adding them to the page layouts below gives them one,
    // and with it an owner.
    QWidget* bodies[4] = {BuildSelectColumnsPage(), BuildPickHeadersPage(), BuildFillHeadersPage(),
                          BuildCreateReportPage()};
    for (int p = 0; p < 4; ++p) {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* top = new QHBoxLayout;
        auto* title = new QLabel(titles[p]);
        title->setFont(UiFontPx(16));
        top->addWidget(title);
        top->addStretch();
        for (int m = 0; m < 4; ++m) {
            auto* marker = new TPageMarker(page);
            marker->SetCurrent(m == p);
            // The first index is the page the marker stands on, the second the step it represents.
            PageMarkers[static_cast<std::size_t>(p)][static_cast<std::size_t>(m)] = marker;
            top->addWidget(marker);
        }
        column->addLayout(top);
        column->addWidget(bodies[p], 1);
        MainPage->addWidget(page);
    }
    // Connected only now because adding the first page to an empty stack already makes it current
    // and emits this signal. The handler would then run while the other pages were still missing.
    connect(MainPage, &QStackedWidget::currentChanged, this, &TTableReport::MainPageChange);
    auto* pages = new QScrollArea;
    pages->setObjectName(QStringLiteral("PagesScrollArea"));
    pages->setFrameShape(QFrame::NoFrame);
    // The pages grow with the viewport, and scroll bars appear only when it is smaller than their
    // minimum size.
    pages->setWidgetResizable(true);
    pages->setWidget(MainPage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pages);
}

namespace {

// The ">>", ">", "<", "<<" column between two lists.
QWidget* MoveButtons(TTableReport* dialog, int tag)
{
    // The tag tells the handlers which two lists to work on, by way of ListPair: 1 to 3 for the
    // header columns, 4 for the data columns.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    const std::pair<const char*, void (TTableReport::*)(int)> buttons[] = {
        {">>", &TTableReport::IncAllBtnClick},
        {">", &TTableReport::IncludeBtnClick},
        {"<", &TTableReport::ExcludeBtnClick},
        {"<<", &TTableReport::ExAllBtnClick},
    };
    for (const auto& [text, handler] : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(text));
        button->setObjectName(QStringLiteral("Move%1_%2").arg(QString::fromLatin1(text)).arg(tag));
        button->setFixedWidth(32);
        // The handler is captured under its own initialiser because a structured binding can't be
        // captured directly before C++20. The dialog is the connection's context, so the lambda
        // isn't called after the dialog is gone.
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, tag, handler = handler] { (dialog->*handler)(tag); });
        column->addWidget(button);
    }
    column->addStretch();
    return box;
}

QWidget* UpDown(TTableReport* dialog, TReportListBox* list)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* down = new QPushButton(QStringLiteral("Down"));
    auto* up = new QPushButton(QStringLiteral("Up"));
    // The list pointer is captured at build time, so these buttons work on that one list whatever
    // has the focus.
    QObject::connect(down, &QPushButton::clicked, dialog, [dialog, list] { dialog->SwapDownBtnClick(list); });
    QObject::connect(up, &QPushButton::clicked, dialog, [dialog, list] { dialog->SwapUpBtnClick(list); });
    row->addWidget(down);
    row->addWidget(up);
    return box;
}

// Only creates the buttons. What they do differs from page to page, so the caller takes them
// through the out pointers and connects them itself.
QHBoxLayout* BackNext(TTableReport* dialog, const QString& back, const QString& next, QPushButton** backButton = nullptr,
                      QPushButton** nextButton = nullptr)
{
    auto* row = new QHBoxLayout;
    auto* b = new QPushButton(back);
    auto* n = new QPushButton(next);
    // The object name comes from the caption, giving "BackBtn" or "NextBtn". Several pages share
    // these names, so a lookup by name has to start from the page wanted.
    b->setObjectName(back + QStringLiteral("Btn"));
    n->setObjectName(next + QStringLiteral("Btn"));
    row->addWidget(b);
    row->addStretch();
    row->addWidget(n);
    if (backButton) *backButton = b;
    if (nextButton) *nextButton = n;
    (void)dialog;
    return row;
}

}  // namespace

QWidget* TTableReport::BuildSelectColumnsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // The available list is sorted, since its order carries no meaning. The displayed list isn't:
    // its order goes into the setup as the order of the titles.
    UnusedColumnsListBox = new TReportListBox(true);
    UsedColumnsListBox = new TReportListBox(false);
    UnusedColumnsListBox->setObjectName(QStringLiteral("UnusedColumnsListBox"));
    UsedColumnsListBox->setObjectName(QStringLiteral("UsedColumnsListBox"));
    grid->addWidget(new QLabel(QStringLiteral("Available Fields")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Displayed")), 0, 2);
    grid->addWidget(UnusedColumnsListBox, 1, 0);
    grid->addWidget(MoveButtons(this, 4), 1, 1);
    grid->addWidget(UsedColumnsListBox, 1, 2);
    grid->addWidget(UpDown(this, UsedColumnsListBox), 2, 2);
    QPushButton *cancel = nullptr, *next = nullptr;
    grid->addLayout(BackNext(this, QStringLiteral("Cancel"), QStringLiteral("Next"), &cancel, &next), 3, 0, 1, 3);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(next, &QPushButton::clicked, this, &TTableReport::MainPageNextBtnClick);
    for (TReportListBox* list : {UnusedColumnsListBox, UsedColumnsListBox}) {
        list->setFont(ListFont());
        list->onDrop = [this, list](TReportListBox* source, int row) {
            // Only the two lists of this page may exchange items; a drop from a header list is
            // ignored, so header names can't end up among the data columns.
            if (source == UnusedColumnsListBox || source == UsedColumnsListBox) ListBoxDragDrop(source, list, row);
        };
    }
    return page;
}

QWidget* TTableReport::BuildPickHeadersPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    HeadingsToPickListBox = new TReportListBox(true);
    HeadingsToPickListBox->setObjectName(QStringLiteral("HeadingsToPickListBox"));
    // These names are the starting choice. LoadTitles replaces them when the current mode has a
    // complete stored record, which may also contain headers the user added.
    HeadingsToPickListBox->SetTexts(ToQStrings(HeaderNames()));
    grid->addWidget(new QLabel(QStringLiteral("Available")), 0, 0);
    grid->addWidget(HeadingsToPickListBox, 1, 0, 6, 1);
    const char* names[3] = {"PickHeadingOneListBox", "PickHeadingTwoListBox", "PickHeadingThreeListBox"};
    for (int c = 0; c < 3; ++c) {
        auto* list = new TReportListBox(false);
        list->setObjectName(QString::fromLatin1(names[c]));
        list->setMaximumHeight(110);
        PickHeadingListBoxes[static_cast<std::size_t>(c)] = list;
        // Column c has its label in grid row 2c and its list in row 2c + 1, while the buttons span
        // rows 2c + 1 and 2c + 2. For the last column, c = 2, they end in row 6, so the controls
        // for a new header start in row 7.
        grid->addWidget(MoveButtons(this, c + 1), 2 * c + 1, 1, 2, 1);
        grid->addWidget(new QLabel(QStringLiteral("Column %1").arg(c + 1)), 2 * c, 2);
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(list);
        column->addWidget(UpDown(this, list));
        grid->addWidget(box, 2 * c + 1, 2);
    }
    std::vector<TReportListBox*> lists{HeadingsToPickListBox};
    lists.insert(lists.end(), PickHeadingListBoxes.begin(), PickHeadingListBoxes.end());
    for (TReportListBox* list : lists) {
        list->setFont(ListFont());
        // The vector is captured by value because the drop comes long after this function has
        // returned and its local copy is gone.
        list->onDrop = [this, list, lists](TReportListBox* source, int row) {
            if (std::find(lists.begin(), lists.end(), source) != lists.end()) ListBoxDragDrop(source, list, row);
        };
    }
    NewHeaderLabel = new QLabel(QStringLiteral("Enter a new header title:"));
    NewHeaderEdit = new QLineEdit;
    NewHeaderEdit->setObjectName(QStringLiteral("NewHeaderEdit"));
    // Lets eventFilter select the whole text whenever the edit gains the focus.
    NewHeaderEdit->installEventFilter(this);
    auto* add = new QPushButton(QStringLiteral("Add New Header"));
    add->setObjectName(QStringLiteral("AddNewHeaderBtn"));
    connect(add, &QPushButton::clicked, this, &TTableReport::AddNewHeaderBtnClick);
    grid->addWidget(NewHeaderLabel, 7, 0, 1, 3);
    grid->addWidget(NewHeaderEdit, 8, 0);
    grid->addWidget(add, 8, 2);
    QPushButton *back = nullptr, *next = nullptr;
    grid->addLayout(BackNext(this, QStringLiteral("Back"), QStringLiteral("Next"), &back, &next), 9, 0, 1, 3);
    connect(back, &QPushButton::clicked, this, &TTableReport::MainPageBackBtnClick);
    connect(next, &QPushButton::clicked, this, &TTableReport::MainPageNextBtnClick);
    return page;
}

QWidget* TTableReport::BuildFillHeadersPage()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    FillHeadingsScrollBox = new QScrollArea;
    FillHeadingsScrollBox->setObjectName(QStringLiteral("FillHeadingsScrollBox"));
    FillHeadingsScrollBox->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);

    auto* survey = new QGroupBox(QStringLiteral("Survey Heading"));
    auto* grid = new QGridLayout(survey);
    CompanyNameEdit = LabelledEdit(grid, 0, QString::fromLatin1(HeadingLabel::CompanyName), QString(), false);
    ReportTitleEdit = LabelledEdit(grid, 1, QString::fromLatin1(HeadingLabel::ReportTitle), QString(), false);
    AdditionalTitlesPageControl = new QTabWidget;
    auto* dataTab = new QWidget;
    auto* dataGrid = new QGridLayout(dataTab);
    // This text and the plane's "0.00" are shown until FillHeaderEdits finds an active log. The
    // edits marked read-only can't be typed into, as their values come from the log and the
    // settings.
    CalculationMethodEdit = LabelledEdit(dataGrid, 0, QString::fromLatin1(HeadingLabel::CalculationMethod),
                                         QStringLiteral("Minimum Curvature Method"), true);
    VerticalSectionPlaneEdit = LabelledEdit(dataGrid, 1, QString::fromLatin1(HeadingLabel::VerticalSectionPlane),
                                            QStringLiteral("0.00"), true);
    VerticalSectionReferenceEdit =
        LabelledEdit(dataGrid, 2, QString::fromLatin1(HeadingLabel::VerticalSectionReference), QString(), false);
    RectangularCoordinatesReferenceEdit =
        LabelledEdit(dataGrid, 3, QString::fromLatin1(HeadingLabel::RectangularCoordinatesReference), QString(), false);
    auto* qcTab = new QWidget;
    auto* qcGrid = new QGridLayout(qcTab);
    TotalEarthRotationEdit =
        LabelledEdit(qcGrid, 0, QString::fromLatin1(HeadingLabel::TotalEarthRotation), QString(), true);
    HorizontalEarthRotationEdit =
        LabelledEdit(qcGrid, 1, QString::fromLatin1(HeadingLabel::HorizontalEarthRotation), QString(), true);
    ExpectedGtEdit = LabelledEdit(qcGrid, 2, QString::fromLatin1(HeadingLabel::ExpectedGt), QString(), true);
    qcGrid->setRowStretch(3, 1);
    AdditionalTitlesPageControl->addTab(dataTab, QStringLiteral("Data"));
    AdditionalTitlesPageControl->addTab(qcTab, QStringLiteral("QualityControl"));
    // The two labelled edits above fill grid rows 0 to 3, so the tabs go in row 4 and the logo in
    // row 5.
    grid->addWidget(AdditionalTitlesPageControl, 4, 0);
    auto* logoRow = new QHBoxLayout;
    logoRow->addWidget(new QLabel(QStringLiteral("Logo File:")));
    LogoFileLabel = new QLabel;
    LogoFileLabel->setObjectName(QStringLiteral("LogoFileLabel"));
    LogoFileLabel->setMinimumWidth(200);
    // The upper limit keeps a long path from widening the page.
    LogoFileLabel->setMaximumWidth(260);
    logoRow->addWidget(LogoFileLabel, 1);
    auto* select = new QPushButton(QStringLiteral("Select"));
    select->setObjectName(QStringLiteral("OpenLogoBtn"));
    connect(select, &QPushButton::clicked, this, &TTableReport::OpenLogoBtnClick);
    logoRow->addWidget(select);
    grid->addLayout(logoRow, 5, 0);
    column->addWidget(survey);

    const char* headings[3] = {"Heading Column One", "Heading Column Two", "Heading Column Three"};
    const char* panels[3] = {"FillHeadingOnePanel", "FillHeadingTwoPanel", "FillHeadingThreePanel"};
    for (int c = 0; c < 3; ++c) {
        column->addWidget(new QLabel(QString::fromLatin1(headings[c])));
        auto* panel = new QWidget;
        panel->setObjectName(QString::fromLatin1(panels[c]));
        // The panel has no layout; BuildHeaderEdits places its children by coordinates. The fixed
        // size makes width() correct even before the panel is first shown, and that width decides
        // how the edits are arranged. Only the height changes later.
        panel->setFixedSize(PanelWidth, 26);
        FillHeadingPanels[static_cast<std::size_t>(c)] = panel;
        column->addWidget(panel);
    }
    column->addStretch();
    FillHeadingsScrollBox->setWidget(content);
    outer->addWidget(FillHeadingsScrollBox, 1);
    QPushButton *back = nullptr, *next = nullptr;
    outer->addLayout(BackNext(this, QStringLiteral("Back"), QStringLiteral("Next"), &back, &next));
    connect(back, &QPushButton::clicked, this, &TTableReport::MainPageBackBtnClick);
    connect(next, &QPushButton::clicked, this, &TTableReport::MainPageNextBtnClick);
    return page;
}

QWidget* TTableReport::BuildCreateReportPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* headers = new QGroupBox(QStringLiteral("Report Headers"));
    auto* headerRow = new QHBoxLayout(headers);
    // Taken by reference to the pointer, so that the new labels are stored in the member array and
    // not in a loop copy.
    for (QLabel*& label : ReportHeaderLabels) {
        label = new QLabel;
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        headerRow->addWidget(label, 1);
    }
    auto* survey = new QGroupBox(QStringLiteral("Survey Headers"));
    SurveyHeadersLabel = new QLabel;
    (new QVBoxLayout(survey))->addWidget(SurveyHeadersLabel);
    auto* data = new QGroupBox(QStringLiteral("Data Columns"));
    DataColumnsLabel = new QLabel;
    DataColumnsLabel->setWordWrap(true);
    (new QVBoxLayout(data))->addWidget(DataColumnsLabel);
    column->addWidget(headers);
    column->addWidget(survey);
    column->addWidget(data);
    CreateReportBtn = new QPushButton(QStringLiteral("Create Report"));
    CreateLASBtn = new QPushButton(QStringLiteral("Create LAS File"));
    SaveCurrentReportSetupBtn = new QPushButton(QStringLiteral("Store Current Settings As Default"));
    CreateReportBtn->setObjectName(QStringLiteral("CreateReportBtn"));
    CreateLASBtn->setObjectName(QStringLiteral("CreateLASBtn"));
    SaveCurrentReportSetupBtn->setObjectName(QStringLiteral("SaveCurrentReportSetupBtn"));
    connect(CreateReportBtn, &QPushButton::clicked, this, &TTableReport::CreateReportBtnClick);
    connect(CreateLASBtn, &QPushButton::clicked, this, &TTableReport::CreateLASBtnClick);
    connect(SaveCurrentReportSetupBtn, &QPushButton::clicked, this, &TTableReport::SaveCurrentReportSetupBtnClick);
    for (QPushButton* button : {CreateReportBtn, CreateLASBtn, SaveCurrentReportSetupBtn}) column->addWidget(button);
    column->addStretch();
    QPushButton *back = nullptr, *done = nullptr;
    column->addLayout(BackNext(this, QStringLiteral("Back"), QStringLiteral("Done"), &back, &done));
    connect(back, &QPushButton::clicked, this, &TTableReport::MainPageBackBtnClick);
    // Done closes the dialog as accepted without storing the setup; only the button for storing
    // the defaults writes to the ini file.
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    return page;
}

void TTableReport::SetDataMode() { SetMode(EReportMode::Data); }

void TTableReport::SetQualityControlMode() { SetMode(EReportMode::QualityControl); }

// Loading a mode discards the column choices not stored for the old one and returns to the first
// page. Asking for the mode already set leaves the lists and the page alone.
void TTableReport::SetMode(EReportMode mode)
{
    // Done before the early return, because the user can switch the tab by hand: even a repeated
    // call brings back the tab that fits the mode.
    AdditionalTitlesPageControl->setCurrentIndex(mode == EReportMode::Data ? 0 : 1);
    if (mode_ == mode) return;
    mode_ = mode;
    LoadColumns();
    LoadTitles();
    MainPage->setCurrentIndex(0);
}

// The file object is made on first use and then kept, so the path is asked for once. Creating it
// inside a const method requires the member to be mutable.
TIniFile& TTableReport::Ini() const
{
    if (!ini_) ini_ = std::make_unique<TIniFile>(settings_.IniFilePath(), TIniFile::EMode::Batched);
    return *ini_;
}

// A failed read counts as no stored value, so the dialog still opens with its starting lists.
// Failed writes, by contrast, are passed on by WriteIni.
std::string TTableReport::IniValue(const std::string& key) const
{
    try {
        return Ini().ReadString(Section, key, "");
    } catch (const std::exception&) {
        return {};
    }
}

void TTableReport::WriteIni(const std::string& key, const std::string& value)
{
    Ini().WriteString(Section, key, value);
    // The file is opened in batched mode, so the value is flushed here at once; an error then
    // surfaces while the user is still waiting for the result of the save.
    Ini().Flush();
}

void TTableReport::LoadColumns()
{
    std::vector<std::string> all;
    if (mode_ == EReportMode::Data)
        SurveyColumnTitles(all);
    else
        QualityControlColumnTitles(all);
    // Start from the state without stored choices: every column available and none displayed. The
    // returns below leave the lists like this.
    UsedColumnsListBox->clear();
    UnusedColumnsListBox->SetTexts(ToQStrings(all));
    // With exceptions switched off, text that isn't JSON gives a discarded value, which then fails
    // the is_object test like any other unsuitable record.
    const TJson stored = TJson::parse(IniValue("TableColumns." + ModeName(mode_)), nullptr, false);
    if (!stored.is_object() || !stored.contains("Used") || !stored["Used"].is_array()) return;
    std::vector<std::string> displayed, available;
    // Only the displayed titles are stored. Both lists are worked out again from them for the
    // current mode.
    FillColumnLists(mode_ == EReportMode::Data, JsonTexts(stored["Used"]), displayed, available);
    UsedColumnsListBox->SetTexts(ToQStrings(displayed));
    UnusedColumnsListBox->SetTexts(ToQStrings(available));
}

void TTableReport::SaveColumns()
{
    TJson object = TJson::object();
    // The order of the list is stored with it, as a JSON array keeps its order.
    object["Used"] = StdList(UsedColumnsListBox->Texts());
    WriteIni("TableColumns." + ModeName(mode_), object.dump());
}

void TTableReport::LoadTitles()
{
    const TJson stored = TJson::parse(IniValue("TitleHeaders." + ModeName(mode_)), nullptr, false);
    if (!stored.is_object()) return;
    // All four lists are checked before any is changed, so an incomplete record can't leave a
    // mixture of stored and earlier headers. Without a usable record the lists stay as they are.
    for (const char* key : HeaderKeys)
        if (!stored.contains(key) || !stored[key].is_array()) return;
    HeadingsToPickListBox->SetTexts(ToQStrings(JsonTexts(stored[HeaderKeys[0]])));
    for (std::size_t c = 0; c < 3; ++c) PickHeadingListBoxes[c]->SetTexts(ToQStrings(JsonTexts(stored[HeaderKeys[c + 1]])));
}

void TTableReport::SaveTitles()
{
    TJson object = TJson::object();
    object[HeaderKeys[0]] = StdList(HeadingsToPickListBox->Texts());
    for (std::size_t c = 0; c < 3; ++c) object[HeaderKeys[c + 1]] = StdList(PickHeadingListBoxes[c]->Texts());
    WriteIni("TitleHeaders." + ModeName(mode_), object.dump());
}

void TTableReport::SaveCurrentReportSetupBtnClick()
{
    try {
        // Each call writes its own key at once. If storing the titles fails, the columns have
        // already been written, and the user sees the error instead of the confirmation.
        SaveColumns();
        SaveTitles();
    } catch (const std::exception& e) {
        ShowMessage(e.what(), qvp::mb::IconError);
        return;
    }
    ShowMessage("Current Title and Column settings saved.", qvp::mb::IconInformation);
}

// Also runs when the dialog returns after a report preview, so the values taken from the active
// log and the settings are refreshed then too. Text the user typed in the other edits is kept.
void TTableReport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FitToScreen(*this);
    FillHeaderEdits();
    NewHeaderLabel->setText(QStringLiteral("Enter a new header:"));
}

void TTableReport::FillHeaderEdits()
{
    TSurveyLog log(0, "");
    // With no active log the edits keep what they showed before, including the values that come
    // from the settings.
    if (!logs_.CopyActiveSurveyLog(log)) return;
    // The plane is kept in radians and shown in degrees: a value of pi / 2 gives 90.00.
    const double plane = log.CopySettings().GetVerticalSectionPlane() * 180 / std::numbers::pi;
    VerticalSectionPlaneEdit->setText(Q(qvp::FormatFixed(plane, 2)));
    CalculationMethodEdit->setText(Q(log.GetCalculationMethodName() + " Method"));
    TotalEarthRotationEdit->setText(Q(TSurveySettings::EarthRateText(4)));
    HorizontalEarthRotationEdit->setText(Q(settings_.GetSurveySettings().HorizontalEarthRateText(4)));
    ExpectedGtEdit->setText(Q(settings_.GetTestingSettings().ExpectedGtText()));
}

void TTableReport::wheelEvent(QWheelEvent* event)
{
    if (MainPage->currentIndex() != 2) return QDialog::wheelEvent(event);
    // One wheel notch is reported as 120. Turning the wheel two notches away from the user gives
    // 240, so the bar value falls by 12 and the view moves up. The other pages leave the wheel to
    // the base class.
    const int notches = event->angleDelta().y() / 120;
    QScrollBar* bar = FillHeadingsScrollBox->verticalScrollBar();
    bar->setValue(bar->value() - 6 * notches);
    event->accept();
}

// Clamped to the last page. Setting the index that is already current emits no signal, so nothing
// is rebuilt.
void TTableReport::MainPageNextBtnClick() { MainPage->setCurrentIndex(std::min(MainPage->currentIndex() + 1, 3)); }

void TTableReport::MainPageBackBtnClick() { MainPage->setCurrentIndex(std::max(MainPage->currentIndex() - 1, 0)); }

// Moving one step at a time with the buttons passes through the third page before the fourth, so
// the header edits exist by the time the summary reads them. Coming back from the fourth page
// rebuilds the edits too, with their texts carried over.
void TTableReport::MainPageChange(int page)
{
    if (page == 2)
        for (int c = 0; c < 3; ++c)
            BuildHeaderEdits(c, StdList(PickHeadingListBoxes[static_cast<std::size_t>(c)]->Texts()));
    if (page == 3) {
        const TReportSetup setup = CurrentSetup();
        SurveyHeadersLabel->setText(
            Q(setup.companyName + "\r\n" + setup.reportTitle + "\r\n" + AdditionalTitlesText(setup)));
        for (std::size_t c = 0; c < 3; ++c)
            ReportHeaderLabels[c]->setText(Q(HeaderFieldsText(setup.headerPanels[c], true)));
        DataColumnsLabel->setText(Q(JoinListItems(setup.displayedTitles)));
    }
    // The page shows its new contents at their new sizes at once.
    QWidget* shown = MainPage->widget(page);
    // A changed layout is normally recalculated only when its posted request is handled. Here the
    // layouts inside the page are activated first, then the page's own, and the requests still
    // waiting are delivered last, so the old sizes aren't seen for a moment.
    for (QWidget* child : shown->findChildren<QWidget*>())
        if (child->layout()) child->layout()->activate();
    shown->layout()->activate();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Replaces a panel's edits with one for each place the layout gives, carrying typed text over by
// label. Only this panel's present edits are remembered: a header moved to another column, or
// removed and picked again after a rebuild, starts empty.
void TTableReport::BuildHeaderEdits(int panel, const std::vector<std::string>& names)
{
    std::vector<THeaderEdit>& edits = headerEdits_[static_cast<std::size_t>(panel)];
    QWidget* box = FillHeadingPanels[static_cast<std::size_t>(panel)];
    // From the last created to the first, so the earlier of two edits with
    // one label is the one remembered.
    std::map<std::string, std::string> remembered;
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        // If two edits labelled X hold "1" and "2", going backwards stores "2" and then overwrites
        // it with "1"; both new edits labelled X will show "1".
        remembered[it->label->text().toStdString()] = it->edit->text().toStdString();
        delete it->label;
        delete it->edit;
    }
    edits.clear();
    // The leading colons choose the free function that computes the places; the method of the same
    // name would otherwise hide it.
    const THeaderEditLayout layout = ::BuildHeaderEdits(names, box->width());
    for (const THeaderEditPlace& place : layout.edits) {
        const auto value = remembered.find(place.name);
        auto* label = new QLabel(Q(place.name), box);
        auto* edit = new QLineEdit(value == remembered.end() ? QString() : Q(value->second), box);
        QFont small = font();
        small.setPointSize(HeaderEditFontSize);
        label->setFont(small);
        edit->setFont(small);
        edit->setGeometry(place.left, place.top, HeaderEditWidth, HeaderEditHeight);
        // The label goes above its edit. Its lower edge ends the label spacing, less 3 pixels,
        // above the top of the edit.
        label->setGeometry(place.left, place.top - HeaderLabelHeight - HeaderLabelSpacing + 3, HeaderEditWidth,
                           HeaderLabelHeight);
        // Widgets added to a parent that is already visible stay hidden until they are shown
        // explicitly.
        label->show();
        edit->show();
        edits.push_back({label, edit});
    }
    // No layout manages the children, so the panel has to be told its height; the scroll area then
    // adapts to it.
    box->setFixedHeight(layout.panelHeight);
}

// Fields come in the order the edits were created. The result is empty until the third page has
// been entered, even if headers are already picked.
THeaderFields TTableReport::PanelFields(int panel) const
{
    THeaderFields fields;
    for (const THeaderEdit& e : headerEdits_[static_cast<std::size_t>(panel)])
        fields.push_back({e.label->text().toStdString(), e.edit->text().toStdString()});
    return fields;
}

// Takes a copy of the widgets' present state, so later changes in the dialog don't affect a setup
// already handed to the report or the export.
TReportSetup TTableReport::CurrentSetup() const
{
    TReportSetup setup;
    setup.mode = mode_;
    setup.displayedTitles = StdList(UsedColumnsListBox->Texts());
    setup.companyName = CompanyNameEdit->text().toStdString();
    setup.reportTitle = ReportTitleEdit->text().toStdString();
    setup.calculationMethod = CalculationMethodEdit->text().toStdString();
    setup.verticalSectionPlane = VerticalSectionPlaneEdit->text().toStdString();
    setup.verticalSectionReference = VerticalSectionReferenceEdit->text().toStdString();
    setup.rectangularCoordinatesReference = RectangularCoordinatesReferenceEdit->text().toStdString();
    setup.expectedGt = ExpectedGtEdit->text().toStdString();
    setup.horizontalEarthRotation = HorizontalEarthRotationEdit->text().toStdString();
    setup.totalEarthRotation = TotalEarthRotationEdit->text().toStdString();
    for (int c = 0; c < 3; ++c) setup.headerPanels[static_cast<std::size_t>(c)] = PanelFields(c);
    return setup;
}

std::pair<TReportListBox*, TReportListBox*> TTableReport::ListPair(int tag) const
{
    // Tags start at 1 and the array at 0, so tag 3 means the third header list. Other tags, among
    // them the 4 used by MoveButtons, mean the data columns.
    if (tag >= 1 && tag <= 3) return {HeadingsToPickListBox, PickHeadingListBoxes[static_cast<std::size_t>(tag - 1)]};
    return {UnusedColumnsListBox, UsedColumnsListBox};
}

void TTableReport::IncludeBtnClick(int tag)
{
    const auto [available, chosen] = ListPair(tag);
    MoveSelected(available, chosen);
}

void TTableReport::ExcludeBtnClick(int tag)
{
    const auto [available, chosen] = ListPair(tag);
    MoveSelected(chosen, available);
}

void TTableReport::IncAllBtnClick(int tag)
{
    const auto [available, chosen] = ListPair(tag);
    MoveAll(available, chosen);
}

void TTableReport::ExAllBtnClick(int tag)
{
    const auto [available, chosen] = ListPair(tag);
    MoveAll(chosen, available);
}

// Moves the selected items and then selects the one now standing where the first of them was, so
// repeated clicks work through the list. With A to E and rows 1 and 3 selected, D and then B are
// added to the target, A, C and E remain, and C becomes selected.
void TTableReport::MoveSelected(TReportListBox* source, TReportListBox* target)
{
    if (source->count() == 0) return;
    const std::vector<int> rows = source->SelectedRows();
    // With nothing selected no item moves, but the first one becomes selected, so the next click
    // moves it.
    const int first = rows.empty() ? 0 : rows.front();
    // Last to first: a selection arrives in reverse order in an unsorted list.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        target->AddItem(source->item(*it)->text());
        // takeItem hands the item over to the caller, which must delete it. Removing from the end
        // keeps the smaller row numbers valid.
        delete source->takeItem(*it);
    }
    source->setFocus();
    source->clearSelection();
    if (source->count() > 0) {
        const int row = std::min(first, source->count() - 1);
        source->item(row)->setSelected(true);
        // Moves the current row for the keyboard without touching the selection just made.
        source->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    }
}

void TTableReport::MoveAll(TReportListBox* source, TReportListBox* target)
{
    // Copied from first to last, so an unsorted target receives the items in their present order;
    // the originals are deleted together by clear.
    for (int i = 0; i < source->count(); ++i) target->AddItem(source->item(i)->text());
    source->clear();
    source->setFocus();
}

// Exchanges texts and selection marks between rows while the items stay in place. With A, B, C and
// the last two selected, row 1 gives B, A, C and row 2 gives B, C, A, with B and C still selected.
// Going downwards instead would meet the moved text again and carry it on to the top.
void TTableReport::SwapUpBtnClick(TReportListBox* list)
{
    for (int i = 1; i < list->count(); ++i) {
        if (!list->item(i)->isSelected()) continue;
        const QString above = list->item(i - 1)->text();
        list->item(i - 1)->setText(list->item(i)->text());
        list->item(i)->setText(above);
        list->item(i)->setSelected(false);
        list->item(i - 1)->setSelected(true);
    }
}

void TTableReport::SwapDownBtnClick(TReportListBox* list)
{
    // The mirror of moving up, so it runs from the end: a text moved to row i + 1 isn't met again.
    // An empty list or a single item gives a negative start, and the loop doesn't run.
    for (int i = list->count() - 2; i >= 0; --i) {
        if (!list->item(i)->isSelected()) continue;
        const QString below = list->item(i + 1)->text();
        list->item(i + 1)->setText(list->item(i)->text());
        list->item(i)->setText(below);
        list->item(i)->setSelected(false);
        list->item(i + 1)->setSelected(true);
    }
}

void TTableReport::ListBoxDragDrop(TReportListBox* source, TReportListBox* target, int dropRow)
{
    const std::vector<int> rows = source->SelectedRows();
    if (rows.empty()) return;
    if (source != target) {
        // Last to first, each at the drop row: they keep their order.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            // With B and D selected and dropped at row 0, D goes in first and B then pushes it
            // down, giving B, D. A sorted target ignores the row and uses its own order.
            target->InsertItemAt(dropRow, source->item(*it)->text());
            delete source->takeItem(*it);
        }
        return;
    }
    QStringList moved;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        moved.prepend(source->item(*it)->text());
        delete source->takeItem(*it);
        // Each removed row above the drop place shifts that place up by one. In A to E with A and
        // C dropped on row 4, removing C makes it 3 and removing A makes it 2. B, D and E remain,
        // and inserting at 2 gives B, D, A, C, E.
        if (*it < dropRow) --dropRow;
    }
    for (int i = 0; i < moved.size(); ++i) source->InsertItemAt(dropRow + i, moved[i]);
}

void TTableReport::AddNewHeaderBtnClick()
{
    // Gaining the focus makes eventFilter select the old text, so the next header can be typed
    // straight over it. This happens even when there is nothing to add.
    NewHeaderEdit->setFocus();
    if (NewHeaderEdit->text().isEmpty()) return;
    HeadingsToPickListBox->AddItem(NewHeaderEdit->text());
    NewHeaderLabel->setText(QStringLiteral("Header Added. Enter Another:"));
}

void TTableReport::OpenLogoBtnClick()
{
    qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs();
    if (!dialogs) return;
    qvp::TFileDialogRequest request;
    request.Title = "Select Logo";
    request.Filter = "Pictures (*.png;*.jpg;*.jpeg;*.bmp;*.gif)|*.png;*.jpg;*.jpeg;*.bmp;*.gif|All Files (*.*)|*.*";
    request.Options = qvp::fd::FileMustExist;
    const std::string file = dialogs->OpenFile(request);
    // Cancelling returns an empty path, and the logo chosen before stays. The picture itself is
    // read only when a report is created.
    if (!file.empty()) {
        logoFile_ = file;
        LogoFileLabel->setText(Q(file));
    }
    raise();
    activateWindow();
}

void TTableReport::CreateReportBtnClick()
{
    // Whatever happens while the report is prepared and previewed, the
    // dialog comes back: a hidden modal dialog would leave the program dead.
    struct TShowAgain {
        TTableReport* dialog;
        ~TShowAgain()
        {
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
        }
    } showAgain{this};
    // Hiding would end a loop started by QDialog::exec; ShowModal runs its own, so the dialog's
    // modal run continues behind the preview.
    hide();
    try {
        QImage logo;
        // A path of three characters or fewer is treated as no logo. Any failure to load a longer
        // one gives a warning, and the report goes on with an empty image.
        if (logoFile_.size() > 3) {
            // A pipe or a device in the logo's place would hold the program, or fill its memory.
            qvp::TRegularFile file;
            const qvp::TRegularFile::EOpen opened = file.Open(logoFile_, MaxLogoBytes);
            std::string bytes;
            if (opened != qvp::TRegularFile::EOpen::Opened || !file.ReadAll(bytes)) {
                ShowMessage("Unable to load the logo file " + logoFile_ + ": " + file.Refusal(opened) + ".",
                            qvp::mb::IconWarning);
            } else if (!logo.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                          static_cast<int>(bytes.size()))) {
                logo = QImage();
                ShowMessage("Unable to load the logo file " + logoFile_ + ".", qvp::mb::IconWarning);
            }
        }
        // The setup is read here, after any logo warning, and the document is complete before the
        // preview opens. An exception from either ends in the error message below.
        TReportPreview preview(TableReportDocument(CurrentSetup(), logs_, settings_, logo), this);
        preview.setWindowModality(Qt::ApplicationModal);
        preview.exec();
    } catch (const std::exception& e) {
        ShowMessage(e.what(), qvp::mb::IconError);
    }
}

void TTableReport::CreateLASBtnClick()
{
    qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs();
    if (!dialogs) return;
    qvp::TFileDialogRequest request;
    request.Title = "Create LAS File";
    request.Filter = "LAS File (*.las)|*.las";
    request.DefaultExtension = "las";
    request.Options = qvp::fd::OverwritePrompt;
    const std::string path = dialogs->SaveFile(request);
    if (!path.empty()) {
        try {
            // Three outcomes reach the user: no active log, a written file, whose message also
            // receives the list of changed texts, or the text of an exception.
            std::vector<TLASChangedText> changed;
            if (CreateLASFile(path, CurrentSetup(), logs_, settings_, &changed) == ELASExport::NoActiveLog)
                ShowMessage(NoActiveLogLASMessage, qvp::mb::IconWarning);
            else ShowMessage(LASWrittenMessage(path, changed), qvp::mb::IconInformation);
        } catch (const std::exception& e) {
            ShowMessage(e.what(), qvp::mb::IconError);
        }
    }
    raise();
    activateWindow();
}

// Shows the dialog and returns its result once it is closed. It doesn't use QDialog::exec, whose
// loop ends as soon as the dialog is hidden, as it is during a report preview; this loop ends when
// done is called.
int TTableReport::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    // Clears the result of an earlier run.
    setResult(QDialog::Rejected);
    show();
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    // The loop is a local object, so the pointer must be cleared before it goes away; otherwise a
    // later call of done would use a dead loop.
    modalLoop_ = nullptr;
    return result();
}

bool TTableReport::eventFilter(QObject* watched, QEvent* event)
{
    // After the focus event, so a click that entered the edit does not
    // place the cursor over the selection.
    if (watched == NewHeaderEdit && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, NewHeaderEdit, &QLineEdit::selectAll);
    // The event is passed on, so the edit still handles its own focus change.
    return QDialog::eventFilter(watched, event);
}

// Accepting, rejecting and closing the visible window all end here. The base class stores the
// result before the loop is told to exit, so ShowModal reads the new value. When the dialog was
// shown without ShowModal there is no loop to end.
void TTableReport::done(int result)
{
    QDialog::done(result);
    if (modalLoop_) modalLoop_->exit();
}
