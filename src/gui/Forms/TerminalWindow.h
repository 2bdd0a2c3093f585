#pragma once
// A console on the tool's character protocol: every key typed in it goes to
// the tool as one byte through the action queue (echoed as " 0x4E "), and
// what the tool sends on its own is shown in a colour by read mode. Five
// buttons switch the link's ones'-complement framing and read mode (flags
// only, nothing is sent) and copy the selected text. It never talks to the
// link itself; every member runs on the user-interface thread.
#include <cstdint>
#include <string>

#include <QWidget>

#include "core/MainServices/TerminalSink.h"

class QPushButton;
class QTextEdit;
class TQVToolThread;

class TTerminalWindow : public QWidget, public ITerminalSink {
    Q_OBJECT

public:
    // Colours as 0xBBGGRR.
    static constexpr std::uint32_t TerminalTextColour = 6458095;  // received in read-ASCII mode
    static constexpr std::uint32_t OtherTextColour = 13609319;    // received in binary read mode
    static constexpr std::uint32_t TypedKeyColour = 16250871;     // echo of typed keys
    static constexpr int ClientWidth = 676;
    static constexpr int ClientHeight = 474;
    static constexpr int ButtonPanelHeight = 41;
    static constexpr int ButtonWidth = 135;
    static constexpr int ButtonHeight = 39;

    // Hidden until shown; `toolThread` may come later through SetToolThread,
    // since the thread is built with this window as its terminal.
    TTerminalWindow(QWidget* owner, TQVToolThread* toolThread);
    ~TTerminalWindow() override;

    void SetToolThread(TQVToolThread* toolThread);
    // Queues the byte for the tool and echoes it; nothing while the link is closed.
    void SendKey(std::uint8_t byte);
    void AppendToolText(const std::string& text) override;

    QWidget* Panel1;
    QTextEdit* Terminal;
    QWidget* Panel2;
    QPushButton* EnableOnesComplementBtn;
    QPushButton* DisableOnesComplementBtn;
    QPushButton* CopyTextBtn;
    QPushButton* ReadBinaryBtn;
    QPushButton* ReadAsciiBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void TerminalKeyDown(QKeyEvent* event);
    void TerminalKeyPress(QKeyEvent* event);
    void CopyTextBtnClick();
    void InsertAtEnd(const QString& text, std::uint32_t colour);

    TQVToolThread* ToolThread;
    bool Placed = false;
};
