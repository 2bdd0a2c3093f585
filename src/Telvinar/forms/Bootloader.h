#pragma once
// The firmware window: both modems' firmware and serial numbers, the choice
// of a ".gbl" image with the verdict whether the modems may be updated, the
// update on its own thread with its progress, and the result of each modem.
// Shown modally on the user-interface thread while the modem thread waits.
#include <cstdint>
#include <functional>
#include <string>

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TMarqueeBar;
class TModemState;

namespace Telvinar {

class TConnections;

class TBootloader : public QDialog {
public:
    static constexpr int ClientWidth = 486;
    static constexpr int ClientHeight = 213;
    static constexpr int FileInputHeight = 33;
    static constexpr int ButtonsHeight = 42;
    static constexpr int SetupInfoHeight = 65;
    // Message backgrounds, written 0xBBGGRR.
    static constexpr std::uint32_t Red = 0x4B58FF;
    static constexpr std::uint32_t Amber = 0x57D4FF;
    static constexpr std::uint32_t Green = 0x48FF60;
    static constexpr std::uint32_t White = 0xFFFFFF;
    static constexpr int TagClose = 0;
    static constexpr int TagStop = 1;

    TBootloader(QWidget* owner, TConnections& connections);
    ~TBootloader() override;

    // Makes this window the one the show-bootloader command opens.
    static void Install();

    void UpdateSetupPage(TModemState& modemState);
    void ShowConfirmCheckBox(bool visible);
    bool CheckReadiness(TModemState& modemState, const std::string& fileName, QLabel* label);
    bool CheckGblFile(const std::string& fileName, TModemState& modemState, QLabel* label);
    void SetCancelCloseButton(const QString& caption, int tag, bool enabled);
    bool RunBootloader();
    void ShowResult(TModemState& modemState, const std::string& oldUphole, const std::string& oldDownhole);
    void ShowFailure(const std::string& errorText);

    void FileBrowseBtnClick();
    void ConfirmContinueCheckBoxClick();
    void SendButtonClick();
    void CancelCloseButtonClick();

    // The modem records of the link's current communicator.
    TModemState& LinkModemState();
    TConnections& Connections() { return Connections_; }

    // Runs on the thread that reads an image, before it reads: a seam for tests.
    std::function<void()> BeforeImageRead;

    QLineEdit* FirmwareFileEdit;
    QPushButton* FileBrowseBtn;
    QStackedWidget* MainPageControl;
    QWidget* SetupTab;
    QWidget* ProgressTab;
    QWidget* ResultTab;
    QLabel* UHFirmwarePanel;
    QLabel* DHFirmwarePanel;
    QLabel* UHSerialNumberPanel;
    QLabel* DHSerialNumberPanel;
    QLabel* ErrorLabel;
    QCheckBox* ConfirmContinueCheckBox;
    QLabel* ProgressTitleLabel;
    TMarqueeBar* BootloadProgressBar;
    QLabel* BootloadProgressLabel;
    QLabel* OldUHLabel;
    QLabel* NewUHLabel;
    QLabel* StatusUHLabel;
    QLabel* OldDHLabel;
    QLabel* NewDHLabel;
    QLabel* StatusDHLabel;
    QPushButton* SendButton;
    QPushButton* CancelCloseButton;
    int CancelCloseTag = TagClose;

protected:
    // Neither Esc nor the window manager closes the window during an update.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // What reading an image found.
    struct TImageCheck {
        bool Loaded = false;
        std::string ModType;
        std::string FileName;
        std::string FailedFile;
        std::string Failure;
    };

    static void SetMessage(QLabel* label, const std::string& text, std::uint32_t colour);
    // Reads the image on a thread of its own while this thread goes on
    // serving the window, whose controls wait meanwhile.
    TImageCheck ReadImage(const std::string& fileName, QLabel* label);

    TConnections& Connections_;
    bool Running = false;
};

}  // namespace Telvinar
