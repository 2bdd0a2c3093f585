/*
 * Displays a TLongProgress and passes button clicks back to it. The constructor builds the
 * controls, starts the countdown timer and then registers the form as the operation's sink; the
 * destructor withdraws it. Showing the form queues FormActivate, and the operation drives the
 * window through the sink methods, which change the list, labels, bar and buttons. The form keeps
 * no progress state of its own, so reject asks the operation whether it is running.
 * ProcessMessages and ProcessUntil let the operation keep the window alive while it works or waits
 * on this thread.
 */
#include "gui/Forms/LongProgressForm.h"

#include <cstdint>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "core/LongProgress/LongProgress.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/MarqueeBar.h"
#include "platform/Clock.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"

namespace {

// One entry: the kind letter as a block over the item's height, the text beside it.
class TKindDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The first character of an entry is its kind letter: it selects the block's colour and is
    // left out of the drawn text. Block and text both start at the top of the item, so a wrapped
    // entry has a block as tall as all its lines.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString entry = index.data(Qt::DisplayRole).toString();
        const bool selected = option.state & QStyle::State_Selected;
        // The list's own palette carries the Base colour that the constructor replaced;
        // option.palette serves only when no widget is given.
        const QPalette& palette = option.widget ? option.widget->palette() : option.palette;
        const QColor background = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
        painter->save();
        painter->fillRect(option.rect, background);
        const TKindColour colour = TLongProgress::KindColour(entry.left(1).toStdString());
        // A kind whose colour is marked as background gets no block, and the row's fill shows
        // through.
        if (!colour.background) {
            painter->fillRect(QRect(option.rect.left(), option.rect.top(), TLongProgressForm::KindBlockWidth,
                                    option.rect.height()),
                              QColor(colour.red, colour.green, colour.blue));
        }
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        // With the block 15 pixels wide and the text indented by 20, a gap of 5 pixels stays
        // between them.
        const QRect text(option.rect.left() + TLongProgressForm::TextIndent, option.rect.top(),
                         option.rect.width() - TLongProgressForm::TextIndent, option.rect.height());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, entry.mid(1));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // One line of the list's font a line; the entry was wrapped as it was added.
        const QFontMetrics metrics(option.font);
        // Line breaks plus one: two breaks make three lines, and with a line spacing of 13 pixels
        // the height is 3 * 13 + 2 = 41. The count relies on AppendEntry having wrapped the text,
        // as paint does no wrapping.
        const auto lines = static_cast<int>(index.data(Qt::DisplayRole).toString().count('\n')) + 1;
        return {option.rect.width(), lines == 1 ? metrics.height() + 2 : lines * metrics.lineSpacing() + 2};
    }
};

// `text` broken into lines no wider than `width`: at blanks where it can, inside a word wider than a line.
QString Wrapped(const QString& text, const QFontMetrics& metrics, int width)
{
    // Fills each line greedily, paragraph by paragraph, so line breaks already in the text are
    // kept.
    QStringList lines;
    for (const QString& paragraph : text.split('\n')) {
        QString line;
        for (const QString& word : paragraph.split(' ')) {
            const QString longer = line.isEmpty() ? word : line + ' ' + word;
            if (metrics.horizontalAdvance(longer) <= width) {
                line = longer;
                continue;
            }
            // When the overlong word comes first there is no line to finish yet, and without this
            // test an empty one would be added.
            if (!line.isEmpty()) lines.append(line);
            line = word;
            // Cuts full lines off a word that is too wide. If four characters fit, "abcdefghij"
            // gives "abcd" and "efgh", while "ij" stays in `line` so that the next word can still
            // join it. A single character wider than the line is left as it is, which ends the
            // loop.
            while (line.size() > 1 && metrics.horizontalAdvance(line) > width) {
                // At least one character is taken on each pass, so the loop always advances even
                // if the width is too small for any.
                qsizetype fits = 1;
                while (fits < line.size() && metrics.horizontalAdvance(line.left(fits + 1)) <= width) ++fits;
                // A character outside the basic plane stays whole.
                if (fits > 1 && line.at(fits - 1).isHighSurrogate()) --fits;
                lines.append(line.left(fits));
                line = line.mid(fits);
            }
        }
        // Added even when empty, so a blank paragraph stays visible as a blank line.
        lines.append(line);
    }
    return lines.join('\n');
}

QLabel* PanelLabel(QWidget* parent, const char* name, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(alignment);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Base);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int height)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    button->setFixedHeight(height);
    // Buttons in a QDialog are auto-default otherwise, and Enter could then press Stop or Restart
    // unintentionally.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The operation is held by reference and used up to the destructor, so it must outlive the form.
TLongProgressForm::TLongProgressForm(TLongProgress& progress, QWidget* owner) : QDialog(owner), Progress(progress)
{
    setObjectName("LongProgress");
    setWindowTitle(QString::fromStdString(progress.Caption()));
    setFont(UiFont(8));
    setFixedSize(ClientWidth, ClientHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ProgressListBox = new QListWidget(this);
    ProgressListBox->setObjectName("ProgressListBox");
    ProgressListBox->setFrameShape(QFrame::NoFrame);
    // A long entry (a reason with the file's path) is wrapped over several rows' height.
    ProgressListBox->setUniformItemSizes(false);
    // The view does not take ownership of its delegate; the list as parent frees it.
    ProgressListBox->setItemDelegate(new TKindDelegate(ProgressListBox));
    ProgressListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    ProgressListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        // The button-face colour behind the entries.
        QPalette palette = ProgressListBox->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        ProgressListBox->setPalette(palette);
    }
    layout->addWidget(ProgressListBox, 1);

    CountdownPanel = new QWidget(this);
    CountdownPanel->setObjectName("CountdownPanel");
    CountdownPanel->setFixedHeight(CountdownPanelHeight);
    CountdownPanel->setFont(UiFont(12));
    auto* panel = new QHBoxLayout(CountdownPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    CountdownEdit = PanelLabel(CountdownPanel, "CountdownEdit", Qt::AlignCenter);
    CountdownEdit->setFixedWidth(CountdownEditWidth);
    CountdownLabel = PanelLabel(CountdownPanel, "CountdownLabel", Qt::AlignLeft | Qt::AlignVCenter);
    panel->addWidget(CountdownEdit);
    panel->addWidget(CountdownLabel, 1);
    layout->addWidget(CountdownPanel);

    ProgressBar = new TMarqueeBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setFixedHeight(ProgressBarHeight);
    ProgressBar->setTextVisible(false);
    // An empty range is Qt's busy state, for work of unknown length; ShowFinishedLook switches to
    // 0 to 100 when the work ends.
    ProgressBar->setRange(0, 0);
    layout->addWidget(ProgressBar);

    CancelBtn = Button(this, "CancelBtn", progress.StopCaption().c_str(), CancelBtnHeight);
    layout->addWidget(CancelBtn);

    BtnGridPanel = new QWidget(this);
    BtnGridPanel->setObjectName("BtnGridPanel");
    BtnGridPanel->setFixedHeight(BtnGridPanelHeight);
    auto* grid = new QGridLayout(BtnGridPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    CopyBtn = Button(BtnGridPanel, "CopyBtn", "Copy to Clipboard", BtnGridPanelHeight);
    RestartBtn = Button(BtnGridPanel, "RestartBtn", "Restart", BtnGridPanelHeight);
    DoneBtn = Button(BtnGridPanel, "DoneBtn", "Done", BtnGridPanelHeight);
    grid->addWidget(CopyBtn, 0, 0);
    grid->addWidget(RestartBtn, 0, 1);
    grid->addWidget(DoneBtn, 0, 2);
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
    // The grid and the Stop button take turns at the bottom of the window; ShowFinishedLook shows
    // one and hides the other.
    BtnGridPanel->hide();
    layout->addWidget(BtnGridPanel);

    connect(CancelBtn, &QPushButton::clicked, this, [this] { Progress.CancelBtnClick(); });
    connect(RestartBtn, &QPushButton::clicked, this, [this] { Progress.RestartBtnClick(); });
    connect(DoneBtn, &QPushButton::clicked, this, [this] { Progress.DoneBtnClick(); });
    connect(CopyBtn, &QPushButton::clicked, this, [this] { Progress.CopyBtnClick(); });

    CountdownTimer = new QTimer(this);
    CountdownTimer->setObjectName("CountdownTimer");
    CountdownTimer->setInterval(CountdownPollMs);
    connect(CountdownTimer, &QTimer::timeout, this, [this] { Progress.CountdownTick(qvp::Clock().TickMs()); });
    CountdownTimer->start();

    // Registered last, so that every control the sink methods touch exists before the operation
    // can call them.
    Progress.SetSink(this);
}

// The operation lives on after the form and must not keep a pointer to it. The child controls
// still exist at this point, as the base class deletes them later.
TLongProgressForm::~TLongProgressForm() { Progress.SetSink(nullptr); }

void TLongProgressForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Once the modal loop runs; the offscreen platform never activates a window.
    QMetaObject::invokeMethod(this, [this] { Progress.FormActivate(); }, Qt::QueuedConnection);
}

bool TLongProgressForm::event(QEvent* e)
{
    // Activation is a second way to FormActivate besides showEvent and recurs whenever the user
    // returns to the window, so the operation can receive the call several times during one
    // showing.
    if (e->type() == QEvent::WindowActivate) Progress.FormActivate();
    return QDialog::event(e);
}

void TLongProgressForm::AppendEntry(const std::string& entry)
{
    // The list spans the window; the width left once the scroll bar shows, beside the kind block.
    const int width = ClientWidth - TextIndent -
                      ProgressListBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                            ProgressListBox->verticalScrollBar());
    const QString text = QString::fromStdString(entry);
    // The kind letter takes no room on screen, so it is split off before wrapping and put back in
    // front, where the delegate looks for it. With a scroll bar of 16 pixels a line may be 454 -
    // 20 - 16 = 418 pixels wide. The bar's width is deducted even while it is hidden, so entries
    // need no new wrapping once it appears.
    ProgressListBox->addItem(text.left(1) + Wrapped(text.mid(1), ProgressListBox->fontMetrics(), width));
}

// takeItem hands the item over to the caller, hence the delete; on an empty list it returns null
// and nothing happens.
void TLongProgressForm::RemoveFirstEntry() { delete ProgressListBox->takeItem(0); }

void TLongProgressForm::ClearEntries() { ProgressListBox->clear(); }

void TLongProgressForm::ScrollToEnd() { ProgressListBox->scrollToBottom(); }

// The kind goes unused, as the current line has no coloured block.
void TLongProgressForm::ShowCurrentLine(const std::string& text, std::uint16_t)
{
    CountdownLabel->setText(QString::fromStdString(text));
}

void TLongProgressForm::ShowNumber(const std::string& text) { CountdownEdit->setText(QString::fromStdString(text)); }

void TLongProgressForm::ShowFinishedLook(bool finished)
{
    BtnGridPanel->setVisible(finished);
    CancelBtn->setVisible(!finished);
    // Drops the red that ShowErrorBar may have left from an earlier run.
    ProgressBar->setStyleSheet(QString());
    // A finished window counts nothing down; its timer would wake the idle
    // program ten times a second for as long as the result stays up.
    if (finished) CountdownTimer->stop();
    else CountdownTimer->start();
    if (finished) {
        // A real range stops the busy movement, and the value 0 leaves the bar empty.
        ProgressBar->setRange(0, 100);
        ProgressBar->setValue(0);
    } else {
        ProgressBar->setRange(0, 0);
    }
}

// Fills the whole bar in red. It has to follow ShowFinishedLook, which clears the style sheet and
// resets the bar.
void TLongProgressForm::ShowErrorBar()
{
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(100);
    ProgressBar->setStyleSheet("QProgressBar::chunk { background-color: rgb(255, 0, 0); }");
}

void TLongProgressForm::reject()
{
    // Takes the same path as the Stop button, and before the dialog closes; an operation that has
    // already ended is left alone.
    if (Progress.IsRunning()) Progress.CancelBtnClick();
    QDialog::reject();
}

// Queued, so the operation's calls can return to the event loop before the modal loop ends and the
// owner destroys the form.
void TLongProgressForm::PostClose() { QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection); }

void TLongProgressForm::ShowMessage(const std::string& text)
{
    // Without installed dialogs the message is dropped and the operation goes on.
    if (auto* dialogs = qvp::InstalledUserDialogs()) dialogs->MessageBox(text, Progress.Caption(), qvp::mb::Ok);
}

void TLongProgressForm::CopyToClipboard(const std::string& text)
{
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

// Repaints and timers are handled, but clicks and keys stay queued until a loop that accepts input
// runs, so no button can re-enter the operation from here. ProcessUntil does accept input, which
// keeps Stop usable during a wait.
void TLongProgressForm::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void TLongProgressForm::ProcessUntil(const std::function<bool()>& done)
{
    // Looked at whenever the loop runs out of events (a worker that tells
    // its end wakes it), and now and then for one that does not: a fast
    // poll took the cores the worker needs.
    QEventLoop loop;
    // Runs on this thread at each poll and each time the loop is about to sleep, so `done` should
    // be quick and bear being called many times.
    const auto look = [&] {
        if (done()) loop.quit();
    };
    QTimer poll;
    poll.setInterval(ProcessPollMs);
    connect(&poll, &QTimer::timeout, &loop, look);
    // Both connections have `loop` as their context and end with it, so the captured references
    // are not used after the return.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, look);
    poll.start();
    // A condition that already holds returns at once, without handling any event.
    if (!done()) loop.exec();
}
