/*
 * Builds a small number pad whose keys edit one line of text, and hands that text on when a
 * command button is clicked. The constructor ties each key to BtnClick, which reads the number
 * stored on the key and appends a character or removes the last one. ValueEdit is the only store
 * of the composed text: the keys, the clipboard copy and the update of the target all go through
 * it. Until SetTarget has named a window, "Update Active Edit" does nothing.
 */
#include "gui/Forms/DigitInput.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/WordWrapButton.h"

namespace {

// The constructor writes a key's number under this property name; BtnClick and Key read it back,
// so all three must use the same name.
const char* const DigitTagProperty = "Tag";

}  // namespace

TDigitInput::TDigitInput(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("DigitInput"));
    setWindowTitle(QStringLiteral("Digit Input"));
    // A tool window that the system never activates: the target window keeps the focus.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(UiFont(8));
    setFixedSize(ClientWidth, ClientHeight);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(2, 2, 2, 2);
    form->setSpacing(2);

    DigitsGridPanel = new QWidget(this);
    DigitsGridPanel->setObjectName(QStringLiteral("DigitsGridPanel"));
    auto* grid = new QGridLayout(DigitsGridPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    QFont keyFont = UiFontPx(16);
    keyFont.setBold(true);
    const struct {
        const char* caption;
        int tag;
    } keys[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5},          {"6", 6},
                {"7", 7}, {"8", 8}, {"9", 9}, {".", PointTag}, {"0", 0}, {"<-", BackspaceTag}};
    for (int i = 0; i < 12; ++i) {
        auto* key = new QPushButton(QString::fromLatin1(keys[i].caption), DigitsGridPanel);
        key->setProperty(DigitTagProperty, keys[i].tag);
        key->setFont(keyFont);
        key->setFocusPolicy(Qt::NoFocus);
        key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // A tiny explicit minimum overrides the style's own size hint, so the grid can squeeze
        // four rows of keys into the fixed window.
        key->setMinimumSize(1, 1);
        // Three keys a row: index 9, the point, lands in row 3, column 0, and index 11, the
        // backspace, in row 3, column 2.
        grid->addWidget(key, i / 3, i % 3);
        connect(key, &QPushButton::clicked, this, [this, key] { BtnClick(key); });
    }
    for (int i = 0; i < 3; ++i) grid->setColumnStretch(i, 1);
    for (int i = 0; i < 4; ++i) grid->setRowStretch(i, 1);
    form->addWidget(DigitsGridPanel, 1);

    ValueEdit = new QLineEdit(this);
    ValueEdit->setObjectName(QStringLiteral("ValueEdit"));
    ValueEdit->setFont(UiFontPx(16));
    form->addWidget(ValueEdit);

    auto* commands = new QHBoxLayout;
    commands->setSpacing(2);
    CopyToClipboardBtn = new TWordWrapButton(QStringLiteral("Copy To Clipboard"), this);
    CopyToClipboardBtn->setObjectName(QStringLiteral("CopyToClipboardBtn"));
    UpateActiveEditBtn = new TWordWrapButton(QStringLiteral("Update Active Edit"), this);
    UpateActiveEditBtn->setObjectName(QStringLiteral("UpateActiveEditBtn"));
    DoneBtn = new TWordWrapButton(QStringLiteral("Done"), this);
    DoneBtn->setObjectName(QStringLiteral("DoneBtn"));
    for (QPushButton* b : {CopyToClipboardBtn, UpateActiveEditBtn, DoneBtn}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(1);
        // Ignored makes the layout disregard the caption widths, so the equal stretch gives each
        // button a third of the row.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Room for the captions wrapped onto two lines in the narrow columns.
        b->setFixedHeight(2 * b->fontMetrics().height() + 8);
        commands->addWidget(b, 1);
    }
    form->addLayout(commands);

    connect(CopyToClipboardBtn, &QPushButton::clicked, this, [this] { CopyToClipboardBtnClick(); });
    connect(UpateActiveEditBtn, &QPushButton::clicked, this, [this] { UpateActiveEditBtnClick(); });
    connect(DoneBtn, &QPushButton::clicked, this, [this] { DoneBtnClick(); });
}

// The pointer is a QPointer, which turns null when the target window is destroyed; a later update
// then finds no target instead of a dangling one.
void TDigitInput::SetTarget(QWidget* form) { target_ = form; }

QPushButton* TDigitInput::Key(int tag) const
{
    for (QPushButton* key : DigitsGridPanel->findChildren<QPushButton*>())
        if (key->property(DigitTagProperty).toInt() == tag) return key;
    return nullptr;
}

void TDigitInput::BtnClick(QObject* sender)
{
    if (!qobject_cast<QPushButton*>(sender)) return;
    bool tagged = false;
    // `tagged` tells a missing property from the digit 0, as both convert to 0.
    const int tag = sender->property(DigitTagProperty).toInt(&tagged);
    if (!tagged) return;
    // The edit happens at the end of the text, wherever the cursor stands: "12" with tag 3 becomes
    // "123", and a backspace makes it "12" again. On an empty text the backspace changes nothing.
    QString text = ValueEdit->text();
    if (tag >= 0 && tag <= 9)
        text += QChar(u'0' + tag);
    else if (tag == PointTag)
        text += u'.';  // a full stop whatever the locale's separator
    else if (tag == BackspaceTag)
        text.chop(1);
    else
        return;
    ValueEdit->setText(text);
}

void TDigitInput::UpateActiveEditBtnClick()
{
    // focusWidget() gives the child that last had the focus even while the target window is
    // inactive. If there is none, or it is not a line edit, the cast yields null and nothing is
    // written.
    if (!target_) return;
    // setText raises the edit's textChanged, so its owner takes the value as if typed.
    if (auto* edit = qobject_cast<QLineEdit*>(target_->focusWidget())) edit->setText(ValueEdit->text());
}

void TDigitInput::CopyToClipboardBtnClick() { QGuiApplication::clipboard()->setText(ValueEdit->text()); }

void TDigitInput::DoneBtnClick() { close(); }
