#pragma once
// The window of a long operation: the list of finished lines with their
// coloured kind blocks, the current line with its number box, the marquee
// bar, Stop while it runs and Copy, Restart and Done after it ended. What it
// shows is decided by the operation (TLongProgress); the window is modal and
// runs the operation when first shown.
#include <QDialog>

#include "core/LongProgress/LongProgressSink.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class QWidget;
class TLongProgress;
class TMarqueeBar;

class TLongProgressForm : public QDialog, public ILongProgressSink {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 454;
    static constexpr int ClientHeight = 408;
    static constexpr int CountdownPanelHeight = 41;
    static constexpr int CountdownEditWidth = 39;
    static constexpr int ProgressBarHeight = 40;
    static constexpr int CancelBtnHeight = 40;
    static constexpr int BtnGridPanelHeight = 41;
    static constexpr int KindBlockWidth = 15;
    static constexpr int TextIndent = 20;
    // How often the number box looks at the program clock; it steps once a second of that clock.
    static constexpr int CountdownPollMs = 100;
    // How often a wait for a worker looks whether it has ended, besides each
    // time the window runs out of events.
    static constexpr int ProcessPollMs = 100;

    explicit TLongProgressForm(TLongProgress& progress, QWidget* owner = nullptr);
    ~TLongProgressForm() override;

    // ILongProgressSink
    void AppendEntry(const std::string& entry) override;
    void RemoveFirstEntry() override;
    void ClearEntries() override;
    void ScrollToEnd() override;
    void ShowCurrentLine(const std::string& text, std::uint16_t kind) override;
    void ShowNumber(const std::string& text) override;
    void ShowFinishedLook(bool finished) override;
    void ShowErrorBar() override;
    void PostClose() override;
    void ShowMessage(const std::string& text) override;
    void CopyToClipboard(const std::string& text) override;
    void ProcessMessages() override;
    void ProcessUntil(const std::function<bool()>& done) override;

    // Escape, a close or the program's shutdown: a running operation is
    // stopped, not left to go on behind a hidden window.
    void reject() override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    TLongProgress& Progress;
    QListWidget* ProgressListBox;
    QWidget* CountdownPanel;
    QLabel* CountdownEdit;
    QLabel* CountdownLabel;
    TMarqueeBar* ProgressBar;
    QPushButton* CancelBtn;
    QWidget* BtnGridPanel;
    QPushButton* CopyBtn;
    QPushButton* RestartBtn;
    QPushButton* DoneBtn;
    QTimer* CountdownTimer;
};
