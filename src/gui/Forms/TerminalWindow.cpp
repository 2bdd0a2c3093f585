/*
 * Turns key presses in a text edit into single bytes queued for the tool, and shows their echo and
 * the tool's own text in that edit, coloured by origin. An event filter takes the keys before the
 * edit sees them; text from the tool goes through AppendToolText, is decoded and has its line
 * breaks unified, and both paths end in InsertAtEnd. The tool thread is borrowed and may be null,
 * so each use checks it first.
 */
#include "gui/Forms/TerminalWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <fmt/format.h>

#include "core/ToolThread/QVToolThread.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/WindowPlacement.h"
#include "gui/QtPlatform/WordWrapButton.h"

namespace {

QFont TerminalFont(int pixels)
{
    QFont font(SubstituteFontFamily("Bitstream Vera Sans Mono"));
    // The hint makes Qt look for another fixed-width font when the family is not installed.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixels);
    return font;
}

// The tool's bytes as text: valid UTF-8 sequences as their characters, any
// other byte as the character of the same number, so nothing is dropped.
QString BytesToText(const std::string& bytes)
{
    QString text;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char lead = b[i];
        // The lead byte gives the sequence length: 0xC3 gives 2, 0xE2 gives 3. 0xC0, 0xC1 and
        // bytes from 0xF5 up can't start valid UTF-8, so they count as single bytes, like a stray
        // continuation byte.
        const std::size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
        // The length check comes first, so the loop below never reads past the end. The bytes C3
        // A9 become one character, while a C3 that ends the text becomes U+00C3.
        bool valid = lead >= 0x80 ? length > 1 && i + length <= n : true;
        for (std::size_t k = 1; valid && k < length; ++k) valid = (b[i + k] & 0xC0) == 0x80;
        if (valid && length > 1) {
            const QString decoded =
                QString::fromUtf8(reinterpret_cast<const char*>(b + i), static_cast<qsizetype>(length));
            // The bit tests let through overlong forms and surrogates such as ED A0 80; the
            // decoder marks those with replacement characters, and they are then taken byte by
            // byte.
            if (!decoded.contains(QChar::ReplacementCharacter)) {
                text += decoded;
                i += length;
                continue;
            }
        }
        text += QChar(static_cast<char16_t>(lead));
        ++i;
    }
    return text;
}

// The rich edit's paragraph breaks: a CR LF pair is one break, as a lone CR or LF is.
QString WithParagraphBreaks(QString text)
{
    // Pairs go first: replacing the lone CRs before them would turn each CR LF into two breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Spaces and control characters count as blank, and so does an empty text. The unsigned type
// matters: bytes from 0x80 up would be negative in a signed char and pass for blank.
bool IsBlank(const std::string& text)
{
    for (unsigned char c : text)
        if (c > ' ') return false;
    return true;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new TWordWrapButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    QFont font(SubstituteFontFamily("Tahoma"));
    font.setPixelSize(13);
    button->setFont(font);
    button->setFixedSize(TTerminalWindow::ButtonWidth, TTerminalWindow::ButtonHeight);
    // A click leaves the keyboard focus in the terminal, so typing can go on.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

TTerminalWindow::TTerminalWindow(QWidget* owner, TQVToolThread* toolThread)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ToolThread(toolThread)
{
    setObjectName("TerminalWindow");
    setWindowTitle("Terminal Emulator");
    setFont(TerminalFont(11));
    resize(ClientWidth, ClientHeight);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Terminal = new QTextEdit(Panel1);
    Terminal->setObjectName("Terminal");
    Terminal->setFont(TerminalFont(12));
    Terminal->setFrameShape(QFrame::NoFrame);
    Terminal->setAcceptRichText(false);
    Terminal->setTabChangesFocus(false);
    Terminal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Terminal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette colours = Terminal->palette();
    colours.setColor(QPalette::Base, Qt::black);
    colours.setColor(QPalette::Text, Qt::white);
    // The selection stays visible when the window loses the focus.
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    Terminal->setPalette(colours);
    Terminal->installEventFilter(this);
    auto* fill = new QVBoxLayout(Panel1);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Terminal);

    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    Panel2->setFixedHeight(ButtonPanelHeight);
    EnableOnesComplementBtn = MakeButton(Panel2, "EnableOnesComplementBtn", "Enable One's Complement");
    DisableOnesComplementBtn = MakeButton(Panel2, "DisableOnesComplementBtn", "Disable One's Complement");
    CopyTextBtn = MakeButton(Panel2, "CopyTextBtn", "Copy Text");
    ReadBinaryBtn = MakeButton(Panel2, "ReadBinaryBtn", "Read Binary");
    ReadAsciiBtn = MakeButton(Panel2, "ReadAsciiBtn", "Read ASCII");
    auto* row = new QHBoxLayout(Panel2);
    // 39 px buttons centred in the 41 px panel.
    const int gap = (ButtonPanelHeight - ButtonHeight) / 2;
    // The bottom margin takes what the division leaves over; here (41 - 39) / 2 is 1, and 1
    // remains below.
    row->setContentsMargins(0, gap, 0, ButtonPanelHeight - ButtonHeight - gap);
    row->setSpacing(0);
    row->addWidget(EnableOnesComplementBtn);
    row->addWidget(DisableOnesComplementBtn);
    row->addStretch(1);
    row->addWidget(CopyTextBtn);
    row->addWidget(ReadBinaryBtn);
    row->addWidget(ReadAsciiBtn);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Panel1, 1);
    column->addWidget(Panel2);

    // The handlers read ToolThread at the click, so a thread set or cleared after construction
    // takes effect without connecting again.
    connect(EnableOnesComplementBtn, &QPushButton::clicked, this, [this] {
        if (ToolThread) ToolThread->EnableOnesComplement();
    });
    connect(DisableOnesComplementBtn, &QPushButton::clicked, this, [this] {
        if (ToolThread) ToolThread->DisableOnesComplement();
    });
    connect(ReadBinaryBtn, &QPushButton::clicked, this, [this] {
        if (ToolThread) ToolThread->SetBinaryReadMode();
    });
    connect(ReadAsciiBtn, &QPushButton::clicked, this, [this] {
        if (ToolThread) ToolThread->SetAsciiReadMode();
    });
    connect(CopyTextBtn, &QPushButton::clicked, this, [this] { CopyTextBtnClick(); });
}

TTerminalWindow::~TTerminalWindow() { ToolThread = nullptr; }

// Null detaches the window: the mode buttons do nothing and SendKey returns early.
void TTerminalWindow::SetToolThread(TQVToolThread* toolThread) { ToolThread = toolThread; }

void TTerminalWindow::SendKey(std::uint8_t byte)
{
    if (!ToolThread || !ToolThread->IsConnected()) return;
    ToolThread->SendKey(byte);
    InsertAtEnd(QString::fromStdString(fmt::format(" 0x{:02X} ", byte)), TypedKeyColour);
}

void TTerminalWindow::AppendToolText(const std::string& text)
{
    // A text of line ends or spaces alone is dropped in either read mode, so it adds no empty
    // paragraph.
    if (IsBlank(text)) return;
    std::string once;
    once.reserve(text.size());
    // Two CRs in a row become one, so CR CR LF ends as CR LF and later makes a single break. The
    // skip covers one CR at a time: three in a row leave two.
    for (std::size_t i = 0; i < text.size(); ++i) {
        once += text[i];
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\r') ++i;
    }
    // Painting is held back until the text is inserted and scrolled into view.
    Terminal->setUpdatesEnabled(false);
    // In read-ASCII mode the text continues where the last one ended, so a line may arrive in
    // pieces. Otherwise, or without a tool thread, each text starts a new paragraph.
    if (ToolThread && ToolThread->IsAsciiReadMode()) InsertAtEnd(BytesToText(once), TerminalTextColour);
    else InsertAtEnd(QStringLiteral("\r\n") + BytesToText(once), OtherTextColour);
    Terminal->setUpdatesEnabled(true);
    Terminal->viewport()->update();
}

void TTerminalWindow::InsertAtEnd(const QString& text, std::uint32_t colour)
{
    // This is a copy of the edit's cursor, so the insertion goes to the end wherever the user
    // clicked. Setting it back below moves the visible cursor there and drops the selection.
    QTextCursor cursor = Terminal->textCursor();
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(ToQColor(colour));
    cursor.insertText(WithParagraphBreaks(text), format);
    Terminal->setTextCursor(cursor);
    Terminal->ensureCursorVisible();
}

bool TTerminalWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Terminal) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Both handlers see each press: Alt+C copies in the first, and the second ignores it
            // because of the Alt, so no byte is sent.
            TerminalKeyDown(static_cast<QKeyEvent*>(event));
            TerminalKeyPress(static_cast<QKeyEvent*>(event));
            return true;
        case QEvent::KeyRelease: return true;
        // Accepting the override makes Qt deliver the key as a normal press, which the case above
        // handles.
        case QEvent::ShortcutOverride:
            // The edit's own shortcuts (paste, undo...) would change the text.
            event->accept();
            return true;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TTerminalWindow::TerminalKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::AltModifier)) CopyTextBtnClick();
}

void TTerminalWindow::TerminalKeyPress(QKeyEvent* event)
{
    // An Alt combination types no character.
    if (event->modifiers() & Qt::AltModifier) return;
    const QString typed = event->text();
    // Keys such as the arrows or Shift alone carry no text and send nothing.
    if (typed.isEmpty()) return;
    // The protocol takes one byte, so the low byte of the first UTF-16 unit is sent: U+00E9 goes
    // as 0xE9, U+20AC as 0xAC.
    SendKey(static_cast<std::uint8_t>(typed.at(0).unicode() & 0xFF));
}

void TTerminalWindow::CopyTextBtnClick() { Terminal->copy(); }

void TTerminalWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows leave the window where the user moved it.
    if (Placed) return;
    Placed = true;
    // The owner may be a window never shown: then the screen is the middle.
    CentreOnOwner(*this, parentWidget());
}
