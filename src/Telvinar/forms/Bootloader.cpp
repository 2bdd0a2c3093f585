/*
 * Shows a modal dialog that judges whether the connected modems can take a firmware image, runs
 * the update and reports how it ended. Three stacked pages follow one another: setup, progress,
 * then result, while a failure stays on the progress page. Choosing a file leads through
 * CheckReadiness and CheckGblFile to ReadImage, and the verdict decides whether the send button is
 * enabled. Reading and updating each run on a second thread while a nested event loop here keeps
 * the window responsive. Because user input still arrives in those loops, Running blocks closing
 * and CancelCloseTag decides what the cancel button does.
 */
#include "Telvinar/forms/Bootloader.h"

#include <atomic>
#include <filesystem>
#include <iterator>
#include <memory>
#include <thread>

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Telvinar/Bootloader/BootloaderExceptions.h"
#include "Telvinar/Bootloader/ModemGblFile.h"
#include "Telvinar/Connection/Connections.h"
#include "Telvinar/Connection/UtilityDialogs.h"
#include "Telvinar/forms/BootloaderThread.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Logging/LogManager.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/MarqueeBar.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "platform/UserDialogs.h"

namespace Telvinar {
namespace {

constexpr const char* FormSource = "Bootloader\\BootloaderForm";
// Bounds how late RunBootloader notices that its thread has ended: about 100 ms at worst.
constexpr int RunLoopWakeMs = 100;
// How often the window looks whether an image has been read.
constexpr int CheckWakeMs = 10;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// A label does not fill its background by default, so auto-fill has to be on for the palette
// colour to show. The palette is a copy and must be set back. With the header's byte order, Red
// 0x4B58FF means red 255, green 88, blue 75.
void SetBackground(QLabel* label, std::uint32_t colour)
{
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    label->setPalette(palette);
}

// Passing the parent to the constructor also installs the grid as that widget's layout, so the
// parent must not have a layout yet.
QGridLayout* TightGrid(QWidget* parent)
{
    auto* grid = new QGridLayout(parent);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    return grid;
}

}  // namespace

// Builds all pages first and fills the setup page last, because UpdateSetupPage writes to labels,
// the check box and the send button. The link must already have a communicator, since its state is
// read here.
TBootloader::TBootloader(QWidget* owner, TConnections& connections) : QDialog(owner), Connections_(connections)
{
    setObjectName("Bootloader");
    setWindowTitle("Bootloader");
    // CustomizeWindowHint drops the default title bar buttons, leaving a bare title, so the
    // dialog's own button is the visible way out.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(ClientWidth, ClientHeight);
    setFont(UiFont(8));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* fileInput = new QWidget(this);
    fileInput->setObjectName("FileInput");
    fileInput->setFixedHeight(FileInputHeight);
    auto* fileLabel = new QLabel("Firmware File:", fileInput);
    fileLabel->setObjectName("FileInputLabel");
    fileLabel->setGeometry(4, 0, 200, 13);
    FirmwareFileEdit = new QLineEdit(fileInput);
    FirmwareFileEdit->setObjectName("FirmwareFileEdit");
    FirmwareFileEdit->setPlaceholderText("Select a firmware file...");
    // The width is 486 - 75 - 12 = 399, so the field ends at 403. The browse button starts at 486
    // - 75 - 4 = 407, which leaves a gap of 4 and a right margin of 4.
    FirmwareFileEdit->setGeometry(4, 13, ClientWidth - 75 - 12, 19);
    FileBrowseBtn = new QPushButton("Browse", fileInput);
    FileBrowseBtn->setObjectName("FileBrowseBtn");
    FileBrowseBtn->setGeometry(ClientWidth - 75 - 4, 11, 75, 22);
    connect(FileBrowseBtn, &QPushButton::clicked, this, [this] { FileBrowseBtnClick(); });
    column->addWidget(fileInput);

    MainPageControl = new QStackedWidget(this);
    MainPageControl->setObjectName("MainPageControl");
    column->addWidget(MainPageControl, 1);

    // Setup page.
    SetupTab = new QWidget;
    SetupTab->setObjectName("SetupTab");
    auto* setupColumn = new QVBoxLayout(SetupTab);
    setupColumn->setContentsMargins(0, 0, 0, 0);
    setupColumn->setSpacing(0);
    auto* info = new QWidget(SetupTab);
    info->setObjectName("SetupInfoGridPanel");
    info->setFixedHeight(SetupInfoHeight);
    auto* infoGrid = TightGrid(info);
    QLabel* firmwareTitle = MakeLabel(info, "FirmwareTitleLabel", "Current Firmware:");
    QLabel* serialTitle = MakeLabel(info, "SerialNumberTitleLabel", "Serial Numbers:");
    SetBackground(firmwareTitle, White);
    SetBackground(serialTitle, White);
    UHFirmwarePanel = MakeLabel(info, "UHFirmwarePanel", "-");
    DHFirmwarePanel = MakeLabel(info, "DHFirmwarePanel", "-");
    UHSerialNumberPanel = MakeLabel(info, "UHSerialNumberPanel", "-");
    DHSerialNumberPanel = MakeLabel(info, "DHSerialNumberPanel", "-");
    infoGrid->addWidget(firmwareTitle, 0, 0, 1, 2);
    infoGrid->addWidget(UHFirmwarePanel, 1, 0);
    infoGrid->addWidget(DHFirmwarePanel, 1, 1);
    infoGrid->addWidget(serialTitle, 2, 0, 1, 2);
    infoGrid->addWidget(UHSerialNumberPanel, 3, 0);
    infoGrid->addWidget(DHSerialNumberPanel, 3, 1);
    for (int i = 0; i < 4; ++i) infoGrid->setRowStretch(i, 1);
    for (int i = 0; i < 2; ++i) infoGrid->setColumnStretch(i, 1);
    setupColumn->addWidget(info);
    // Holds the verdict of every check, as text and as background colour.
    // ConfirmContinueCheckBoxClick also reads its text back, so it is more than decoration.
    ErrorLabel = MakeLabel(SetupTab, "ErrorLabel", "");
    ErrorLabel->setWordWrap(true);
    ErrorLabel->setAutoFillBackground(true);
    setupColumn->addWidget(ErrorLabel, 1);
    ConfirmContinueCheckBox = new QCheckBox("I understand and want to continue bootloading", SetupTab);
    ConfirmContinueCheckBox->setObjectName("ConfirmContinueCheckBox");
    // Connected to clicked and not to toggled: setChecked does not emit clicked, so the reset in
    // ShowConfirmCheckBox does not run the handler.
    connect(ConfirmContinueCheckBox, &QCheckBox::clicked, this, [this] { ConfirmContinueCheckBoxClick(); });
    auto* confirmRow = new QHBoxLayout;
    confirmRow->setContentsMargins(100, 0, 100, 0);
    confirmRow->addWidget(ConfirmContinueCheckBox);
    setupColumn->addLayout(confirmRow);
    // The page was created without a parent; adding it to the stack hands over its ownership.
    MainPageControl->addWidget(SetupTab);

    // Progress page: rows of 25, 35 and 40 %.
    ProgressTab = new QWidget;
    ProgressTab->setObjectName("ProgressTab");
    auto* progressGrid = TightGrid(ProgressTab);
    ProgressTitleLabel = MakeLabel(ProgressTab, "ProgressTitleLabel", "");
    ProgressTitleLabel->setFont(UiFontPx(16));
    BootloadProgressBar = new TMarqueeBar(ProgressTab);
    BootloadProgressBar->setObjectName("BootloadProgressBar");
    // Equal ends of the range stand for a busy bar, which ShowFailure tests for, so the normal
    // range must have different ends.
    BootloadProgressBar->setRange(0, 100);
    BootloadProgressBar->setTextVisible(false);
    BootloadProgressLabel = MakeLabel(ProgressTab, "BootloadProgressLabel", "");
    BootloadProgressLabel->setWordWrap(true);
    BootloadProgressLabel->setFont(UiFontPx(13));
    progressGrid->addWidget(ProgressTitleLabel, 0, 0);
    progressGrid->addWidget(BootloadProgressBar, 1, 0);
    progressGrid->addWidget(BootloadProgressLabel, 2, 0);
    progressGrid->setRowStretch(0, 25);
    progressGrid->setRowStretch(1, 35);
    progressGrid->setRowStretch(2, 40);
    MainPageControl->addWidget(ProgressTab);

    // Result page: four equal columns and rows.
    ResultTab = new QWidget;
    ResultTab->setObjectName("ResultTab");
    auto* resultGrid = TightGrid(ResultTab);
    QLabel* resultTitle = MakeLabel(ResultTab, "ResultTitleLabel", "Bootloading Finished!");
    resultTitle->setFont(UiFontPx(16));
    resultGrid->addWidget(resultTitle, 0, 0, 1, 4);
    resultGrid->addWidget(MakeLabel(ResultTab, "OldFirmwareLabel", "Old", true), 1, 1);
    resultGrid->addWidget(MakeLabel(ResultTab, "NewFirmwareLabel", "New", true), 1, 2);
    resultGrid->addWidget(MakeLabel(ResultTab, "StatusBootloadLabel", "Status", true), 1, 3);
    resultGrid->addWidget(MakeLabel(ResultTab, "ResultUpholeLabel", "Uphole", true), 2, 0);
    resultGrid->addWidget(MakeLabel(ResultTab, "ResultDownholeLabel", "Downhole", true), 3, 0);
    OldUHLabel = MakeLabel(ResultTab, "OldUHLabel", "-");
    NewUHLabel = MakeLabel(ResultTab, "NewUHLabel", "-");
    StatusUHLabel = MakeLabel(ResultTab, "StatusUHLabel", "-");
    OldDHLabel = MakeLabel(ResultTab, "OldDHLabel", "-");
    NewDHLabel = MakeLabel(ResultTab, "NewDHLabel", "-");
    StatusDHLabel = MakeLabel(ResultTab, "StatusDHLabel", "-");
    resultGrid->addWidget(OldUHLabel, 2, 1);
    resultGrid->addWidget(NewUHLabel, 2, 2);
    resultGrid->addWidget(StatusUHLabel, 2, 3);
    resultGrid->addWidget(OldDHLabel, 3, 1);
    resultGrid->addWidget(NewDHLabel, 3, 2);
    resultGrid->addWidget(StatusDHLabel, 3, 3);
    for (int i = 0; i < 4; ++i) {
        resultGrid->setRowStretch(i, 1);
        resultGrid->setColumnStretch(i, 1);
    }
    MainPageControl->addWidget(ResultTab);

    auto* buttons = new QWidget(this);
    buttons->setObjectName("ButtonsGridPanel");
    buttons->setFixedHeight(ButtonsHeight);
    auto* buttonGrid = new QGridLayout(buttons);
    buttonGrid->setContentsMargins(4, 4, 4, 4);
    SendButton = new QPushButton("Send", buttons);
    SendButton->setObjectName("SendButton");
    CancelCloseButton = new QPushButton("Cancel", buttons);
    CancelCloseButton->setObjectName("CancelCloseButton");
    SendButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    CancelCloseButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    buttonGrid->addWidget(SendButton, 0, 0);
    buttonGrid->addWidget(CancelCloseButton, 0, 1);
    buttonGrid->setColumnStretch(0, 1);
    buttonGrid->setColumnStretch(1, 1);
    connect(SendButton, &QPushButton::clicked, this, [this] { SendButtonClick(); });
    connect(CancelCloseButton, &QPushButton::clicked, this, [this] { CancelCloseButtonClick(); });
    column->addWidget(buttons);

    MainPageControl->setCurrentWidget(SetupTab);
    // No file is named yet, so CheckReadiness returns false on each of its paths without reading
    // an image, and the send button starts disabled.
    UpdateSetupPage(LinkModemState());
    SetCancelCloseButton("Close", TagClose, true);
}

TBootloader::~TBootloader() = default;

// The window lives on the callback's stack: exec returns when it is closed, and it is destroyed
// right after. Each opening therefore starts with a new window and an empty file name.
void TBootloader::Install()
{
    TUtilityDialogs::InstallBootloader([](TConnections& connections) {
        TBootloader window(nullptr, connections);
        window.exec();
    });
}

// Asks for the communicator at each call and stores nothing, so a check made after the link has
// changed works with the current modem records.
TModemState& TBootloader::LinkModemState()
{
    return Connections_.GetCommunicator()->ConnectionState().ModemCommunicator();
}

void TBootloader::UpdateSetupPage(TModemState& modemState)
{
    UHFirmwarePanel->setText(QString::fromStdString(modemState.UpholeFirmwareText()));
    DHFirmwarePanel->setText(QString::fromStdString(modemState.DownholeFirmwareText()));
    UHSerialNumberPanel->setText(QString::fromStdString(modemState.UpholeSerialText()));
    DHSerialNumberPanel->setText(QString::fromStdString(modemState.DownholeSerialText()));
    // Must come before CheckReadiness, which shows the box again when the modems are not a pair.
    // The other way round the offer would vanish at once.
    ShowConfirmCheckBox(false);
    // The check runs before setEnabled is called. ReadImage puts the button back to its earlier
    // state on the way out, and the verdict then overrides that.
    SendButton->setEnabled(CheckReadiness(modemState, FirmwareFileEdit->text().toStdString(), ErrorLabel));
}

// Clears the tick when hiding and when showing, so a consent given for one verdict does not carry
// over to the next.
void TBootloader::ShowConfirmCheckBox(bool visible)
{
    ConfirmContinueCheckBox->setVisible(visible);
    ConfirmContinueCheckBox->setChecked(false);
}

void TBootloader::SetMessage(QLabel* label, const std::string& text, std::uint32_t colour)
{
    label->setText(QString::fromStdString(text));
    SetBackground(label, colour);
}

// Tests from the most basic condition to the most costly, stopping at the first that fails: a
// modem link, a state that allows an update, a matching pair, then the image. The label explains
// the outcome in each case, and true means that sending may start without further consent.
bool TBootloader::CheckReadiness(TModemState& modemState, const std::string& fileName, QLabel* label)
{
    if (!Connections_.GetCommunicator()->ConnectionState().IsModem()) {
        SetMessage(label, "No modem connected.\r\nConnect a modem to bootload", Red);
        return false;
    }
    std::string reason;
    if (!modemState.CanBootload(reason)) {
        SetMessage(label, "Update modem status to bootload modem.\r\n" + reason, Red);
        return false;
    }
    if (!modemState.IsModemPair(reason)) {
        SetMessage(label, "Bootloading not recommended.\r\n" + reason, Amber);
        // Still returns false, so the send button stays disabled. Ticking the box is what can
        // enable it, through ConfirmContinueCheckBoxClick.
        ShowConfirmCheckBox(true);
        return false;
    }
    if (!fileName.empty()) return CheckGblFile(fileName, modemState, label);
    SetMessage(label, "Modems ready to bootload.\r\nSelect a .gbl file to continue.", Green);
    // False in spite of the green message: the modems are ready, but there is no image to send
    // yet.
    return false;
}

// Accepts an image when it can be loaded and its type text equals the uphole modem's exactly. The
// label is overwritten whatever the outcome, so a caller that needs the old text must save it
// first.
bool TBootloader::CheckGblFile(const std::string& fileName, TModemState& modemState, QLabel* label)
{
    const TImageCheck image = ReadImage(fileName, label);
    if (!image.Loaded) {
        SetMessage(label, "Error Processing Gbl File: " + image.FailedFile + "\r\n" + image.Failure, Red);
        return false;
    }
    if (image.ModType != modemState.GetUHModTypeText()) {
        SetMessage(label,
                   "Unable To Bootload Gbl File: " + image.FileName + "\r\nGbl Mod Type does not match modem Mod Type.",
                   Red);
        return false;
    }
    SetMessage(label, "Ready to bootload modems.", Green);
    return true;
}

// The reader fills check and then raises done; this thread polls done and joins before it uses
// check, so the two do not touch it at the same time. Both are locals captured by reference, which
// is sound because the join comes before the return. The file name and the hook are copied into
// the thread.
TBootloader::TImageCheck TBootloader::ReadImage(const std::string& fileName, QLabel* label)
{
    TImageCheck check;
    std::atomic<bool> done{false};
    std::thread reader([&check, &done, fileName, before = BeforeImageRead] {
        if (before) before();
        // An exception leaving the thread function would end the program, so load failures are
        // turned into text here.
        try {
            TModemGblFile image;
            image.Load(fileName);
            check.ModType = image.GetModType();
            check.FileName = image.GetFileName();
            // Set after the getters, so a throw from one of them leaves Loaded false and the
            // result counts as a failure.
            check.Loaded = true;
        } catch (const EGblFileFailure& e) {
            check.FailedFile = e.GetFileName();
            check.Failure = e.what();
        } catch (const std::exception& e) {
            check.FailedFile = fileName;
            check.Failure = e.what();
        }
        // Must stay the last statement, on the success and failure paths alike, as it ends the
        // wait below.
        done = true;
    });

    // Nothing may start another check, the update or the closing meanwhile.
    QWidget* const waiting[] = {FileBrowseBtn, SendButton, ConfirmContinueCheckBox, CancelCloseButton};
    // Remembers each control's own state, because some are already disabled. A send button that
    // was off before the check must not come back on merely because the reading ended.
    bool enabled[std::size(waiting)];
    for (std::size_t i = 0; i < std::size(waiting); ++i) {
        enabled[i] = waiting[i]->isEnabled();
        waiting[i]->setEnabled(false);
    }
    // Makes reject and closeEvent refuse while the nested loop runs. The old value is restored
    // afterwards, not simply cleared.
    const bool wasRunning = Running;
    Running = true;
    // No verdict yet: on white.
    SetMessage(label, "Checking " + std::filesystem::path(fileName).filename().string() + "...", White);
    // Each lap handles window events for about 10 ms and then looks at done again. A plain join
    // here would freeze the window until the image was read.
    while (!done) {
        QEventLoop wait;
        QTimer::singleShot(CheckWakeMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // Returns almost at once, as done is the reader's last act, but it is still required:
    // destroying a joinable thread ends the program.
    reader.join();
    Running = wasRunning;
    for (std::size_t i = 0; i < std::size(waiting); ++i) waiting[i]->setEnabled(enabled[i]);
    return check;
}

// Caption and tag are set together because the click handler looks at the tag alone. "Cancel" with
// TagStop asks the update to stop, while "Done" with TagClose closes the window.
void TBootloader::SetCancelCloseButton(const QString& caption, int tag, bool enabled)
{
    CancelCloseButton->setText(caption);
    CancelCloseTag = tag;
    CancelCloseButton->setEnabled(enabled);
}

void TBootloader::FileBrowseBtnClick()
{
    auto* dialogs = qvp::InstalledUserDialogs();
    // Without an installed dialog service there is nothing to ask with, so the click has no
    // effect.
    if (!dialogs) return;
    qvp::TFileDialogRequest request;
    request.Title = "Open";
    request.Filter = "Firmware (*.gbl)|*.gbl|All Files (*)|*";
    request.DefaultExtension = "gbl";
    request.Options = qvp::fd::ReadOnly | qvp::fd::FileMustExist;
    const std::string chosen = dialogs->OpenFile(request);
    // An empty name means that no file was chosen; the previous file and its verdict stay as they
    // are.
    if (chosen.empty()) return;
    FirmwareFileEdit->setText(QString::fromStdString(chosen));
    // Runs the whole check again, so a tick given for the previous file is cleared too.
    UpdateSetupPage(LinkModemState());
}

// Lets the user go on with modems that are not a pair. The tick replaces the pair test alone; the
// image must still pass CheckGblFile before the send button is enabled.
void TBootloader::ConfirmContinueCheckBoxClick()
{
    if (!ConfirmContinueCheckBox->isChecked()) {
        SendButton->setEnabled(false);
        return;
    }
    // Modems that are not a pair still get only an image that was examined.
    if (FirmwareFileEdit->text().isEmpty()) {
        SendButton->setEnabled(false);
        return;
    }
    // CheckGblFile overwrites this label, so the warning is saved first. It returns in amber if
    // the image is accepted; if not, the image's own error stays visible.
    const std::string notRecommended = ErrorLabel->text().toStdString();
    const bool accepted = CheckGblFile(FirmwareFileEdit->text().toStdString(), LinkModemState(), ErrorLabel);
    if (accepted) SetMessage(ErrorLabel, notRecommended, Amber);
    SendButton->setEnabled(accepted);
}

void TBootloader::SendButtonClick()
{
    // With an error code the test reports instead of throwing, so a path that cannot be queried is
    // treated like a missing file.
    std::error_code error;
    if (!std::filesystem::exists(FirmwareFileEdit->text().toStdString(), error)) {
        if (auto* dialogs = qvp::InstalledUserDialogs())
            (void)dialogs->MessageBox("Select a firmware file.", windowTitle().toStdString(), qvp::mb::Ok);
        return;
    }
    // The page has to change before RunBootloader, which does not return until the update has
    // ended. The file controls stay disabled afterwards, as both outcomes leave just the "Done"
    // button to press.
    MainPageControl->setCurrentWidget(ProgressTab);
    FirmwareFileEdit->setEnabled(false);
    FileBrowseBtn->setEnabled(false);
    RunBootloader();
}

// Starts the update thread and serves events until it finishes, then shows the outcome. Must be
// called on the user-interface thread, since the update thread has its displays carried out there.
bool TBootloader::RunBootloader()
{
    TModemState& state = LinkModemState();
    // Copied before the update, because the same modem records supply the new versions afterwards
    // for ShowResult.
    const std::string oldUphole = state.UpholeFirmwareText();
    const std::string oldDownhole = state.DownholeFirmwareText();
    SetCancelCloseButton("Cancel", TagStop, true);
    SendButton->setEnabled(false);

    // Set before the thread exists, as its constructor already starts it, so there is no moment
    // when the window could be closed under a running update.
    Running = true;
    auto thread = std::make_unique<TBootloaderThread>(*this, Connections_.GetCommunicator(),
                                                      FirmwareFileEdit->text().toStdString());
    // The thread's progress lines and step displays, and the stop button,
    // are served here until it ends.
    while (!thread->IsFinished()) {
        QEventLoop wait;
        QTimer::singleShot(RunLoopWakeMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    Running = false;

    TLogFile& log = TLogManager::Instance().SoftwareLog();
    log.Info(state.SummaryText(), FormSource, __LINE__);
    log.Info("Bootloader Thread Done", FormSource, __LINE__);
    SetCancelCloseButton("Close", TagClose, true);
    SendButton->setEnabled(true);
    // Read after the thread has finished, when its result and error texts no longer change.
    const bool success = thread->Success();
    if (success)
        ShowResult(state, oldUphole, oldDownhole);
    else
        ShowFailure(thread->GetErrorText());
    return success;
}

// Compares the versions saved before the update with those in the records now. Each modem is
// judged separately, so one status can be red although the thread completed all its steps.
void TBootloader::ShowResult(TModemState& modemState, const std::string& oldUphole, const std::string& oldDownhole)
{
    MainPageControl->setCurrentWidget(ResultTab);
    SendButton->setEnabled(false);
    SetCancelCloseButton("Done", TagClose, true);
    OldUHLabel->setText(QString::fromStdString(oldUphole));
    OldDHLabel->setText(QString::fromStdString(oldDownhole));
    const std::string newUphole = modemState.UpholeFirmwareText();
    const std::string newDownhole = modemState.DownholeFirmwareText();
    NewUHLabel->setText(QString::fromStdString(newUphole));
    NewDHLabel->setText(QString::fromStdString(newDownhole));
    const bool upholeOk = modemState.IsUHBootloaderSuccess();
    const bool downholeOk = modemState.IsDHBootloaderSuccess();
    SetMessage(StatusUHLabel, modemState.GetUHBootloaderResultText(), upholeOk ? Green : Red);
    SetMessage(StatusDHLabel, modemState.GetDHBootloaderResultText(), downholeOk ? Green : Red);
    // Differing versions are worth a warning when both modems report success. If one failed, its
    // red status already explains the difference.
    if (upholeOk && downholeOk && newUphole != newDownhole)
        if (auto* dialogs = qvp::InstalledUserDialogs())
            (void)dialogs->MessageBox(
                "Bootloading reported successful, but new firmware versions are not equal.\r\nPlease check firmware "
                "versions.",
                windowTitle().toStdString(), qvp::mb::Ok | qvp::mb::IconWarning);
}

void TBootloader::ShowFailure(const std::string& errorText)
{
    SendButton->setEnabled(false);
    ProgressTitleLabel->setText("Failed To Load Firmware");
    // The bar's error state: a full bar, also when the step failed while it was busy.
    if (BootloadProgressBar->minimum() == BootloadProgressBar->maximum()) {
        // Gives a busy bar a real range and fills it. A bar that already has a real range skips
        // this and keeps its value, so one standing at 40 of 100 turns red up to 40.
        BootloadProgressBar->setRange(0, 100);
        BootloadProgressBar->setValue(100);
    }
    BootloadProgressBar->setStyleSheet("QProgressBar::chunk { background-color: rgb(255, 0, 0); }");
    BootloadProgressLabel->setText(QString::fromStdString(errorText));
    SetCancelCloseButton("Done", TagClose, true);
}

void TBootloader::CancelCloseButtonClick()
{
    if (CancelCloseTag == TagStop) {
        // Raises a flag on the connection and returns at once. The window stays open, and
        // RunBootloader goes on waiting until the thread has ended.
        Connections_.GetCommunicator()->ConnectionState().SetOverrideCancel(true);
        return;
    }
    Running = false;
    // Calls the base class directly, going past the Running test in this class's own reject.
    QDialog::reject();
}

// QDialog sends Esc here. Running is true during an update and while an image is read, so a key
// press handled by either nested loop is dropped.
void TBootloader::reject()
{
    if (!Running) QDialog::reject();
}

// Refuses the event itself while work is running; otherwise the base class closes the dialog as
// usual.
void TBootloader::closeEvent(QCloseEvent* event)
{
    if (Running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

}  // namespace Telvinar
