#pragma once
// The "Digit Input" keypad for touch screens: the operator composes a number
// with its keys and writes it into the edit that last had the focus in the
// target window, or copies it to the clipboard. It is a tool window that
// never takes the focus, so the target keeps its focused edit meanwhile.
// "Done" and the close box only hide it; the composed text stays.
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QLineEdit;
class QPushButton;

class TDigitInput : public QWidget {
public:
    static constexpr int ClientWidth = 237;
    static constexpr int ClientHeight = 198;
    // Tags of the keys besides the digits 0 to 9.
    static constexpr int PointTag = 10;
    static constexpr int BackspaceTag = 11;

    explicit TDigitInput(QWidget* owner);

    // The window whose focused edit "Update Active Edit" writes into.
    void SetTarget(QWidget* form);

    // Any key's click; `sender` is the key.
    void BtnClick(QObject* sender);
    void CopyToClipboardBtnClick();
    void UpateActiveEditBtnClick();
    void DoneBtnClick();

    // The key with `tag`, or null.
    QPushButton* Key(int tag) const;

    QWidget* DigitsGridPanel;
    QLineEdit* ValueEdit;
    QPushButton* CopyToClipboardBtn;
    QPushButton* UpateActiveEditBtn;
    QPushButton* DoneBtn;

private:
    QPointer<QWidget> target_;
};
