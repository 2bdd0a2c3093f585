#include "gui/QtPlatform/QtUserDialogs.h"

#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include "gui/QtPlatform/StdText.h"
#include "platform/FileFilter.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"

namespace qvp {
namespace {

QWidget* DialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// Callers write line breaks as "\r\n", sometimes "\n\r\n".
QString PlainLines(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// A name as long as the system refuses would fill the screen: its start and
// its end tell which it is.
std::string ShownName(const std::string& name)
{
    constexpr int Head = 50;
    constexpr int Tail = 50;
    const QString whole = QPath(name);
    if (whole.size() <= Head + Tail + 1) return whole.toStdString();
    const int head = whole.at(Head - 1).isHighSurrogate() ? Head - 1 : Head;
    const int tail = whole.at(whole.size() - Tail).isLowSurrogate() ? Tail - 1 : Tail;
    return (whole.left(head) + QChar(0x2026) + whole.right(tail)).toStdString();
}

QString WithoutDotPrefix(const std::string& extension)
{
    QString e = QString::fromStdString(extension).trimmed();
    while (e.startsWith(QLatin1Char('.'))) e.remove(0, 1);
    return e;
}

}  // namespace

std::unique_ptr<QMessageBox> TQtUserDialogs::BuildMessageBox(const std::string& text, const std::string& caption,
                                                             std::int32_t flags, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QString::fromStdString(caption));
    // Texts carry survey names and file paths: never read them as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(PlainLines(text));

    using SB = QMessageBox::StandardButton;
    QList<SB> buttons;
    switch (flags & mb::ButtonMask) {
    case mb::OkCancel: buttons = {SB::Ok, SB::Cancel}; break;
    case mb::AbortRetryIgnore: buttons = {SB::Abort, SB::Retry, SB::Ignore}; break;
    case mb::YesNoCancel: buttons = {SB::Yes, SB::No, SB::Cancel}; break;
    case mb::YesNo: buttons = {SB::Yes, SB::No}; break;
    case mb::RetryCancel: buttons = {SB::Retry, SB::Cancel}; break;
    default: buttons = {SB::Ok}; break;
    }
    for (SB b : buttons) box->addButton(b);
    const int defaultIndex = (flags & mb::DefaultButtonMask) >> 8;
    box->setDefaultButton(buttons.at(defaultIndex < buttons.size() ? defaultIndex : 0));

    switch (flags & mb::IconMask) {
    case mb::IconError: box->setIcon(QMessageBox::Critical); break;
    case mb::IconQuestion: box->setIcon(QMessageBox::Question); break;
    case mb::IconWarning: box->setIcon(QMessageBox::Warning); break;
    case mb::IconInformation: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
    }
    return box;
}

std::int32_t TQtUserDialogs::AnswerCode(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return answer::Ok;
    case QMessageBox::Cancel: return answer::Cancel;
    case QMessageBox::Abort: return answer::Abort;
    case QMessageBox::Retry: return answer::Retry;
    case QMessageBox::Ignore: return answer::Ignore;
    case QMessageBox::Yes: return answer::Yes;
    case QMessageBox::No: return answer::No;
    default: return answer::None;
    }
}

std::int32_t TQtUserDialogs::MessageBox(const std::string& text, const std::string& caption, std::int32_t flags)
{
    auto box = BuildMessageBox(text, caption, flags, DialogParent());
    box->exec();
    const std::int32_t code = AnswerCode(box->standardButton(box->clickedButton()));
    // Closed without a button (no escape button): nobody agreed to anything.
    return code != answer::None ? code : RefusalAnswer(flags);
}

QStringList TQtUserDialogs::NameFilters(const std::string& filter)
{
    QStringList result;
    for (const TFileFilter& f : ParseFileFilter(filter)) {
        QString description = QString::fromStdString(f.Description);
        // "CSV (*.csv)": Qt reads the patterns from the trailing brackets,
        // so the written ones are replaced by the real list.
        if (description.endsWith(QLatin1Char(')'))) {
            const auto open = description.lastIndexOf(QLatin1Char('('));
            if (open >= 0) description = description.left(open).trimmed();
        }
        QStringList patterns;
        for (const std::string& p : f.Patterns)
            patterns << (p == "*.*" ? QStringLiteral("*") : QString::fromStdString(p));
        result << (description.isEmpty() ? QString() : description + QLatin1Char(' ')) + QLatin1Char('(') +
                      patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

std::unique_ptr<QFileDialog> TQtUserDialogs::BuildFileDialog(const TFileDialogRequest& request, bool save,
                                                             QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromStdString(request.Title));
    const QStringList filters = NameFilters(request.Filter);
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(!save && (request.Options & fd::FileMustExist) ? QFileDialog::ExistingFile
                                                                       : QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::ReadOnly, (request.Options & fd::ReadOnly) != 0);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, (request.Options & fd::OverwritePrompt) == 0);
    if (save) dialog->setDefaultSuffix(WithoutDotPrefix(request.DefaultExtension));
    // A name with its own folder opens there; any other in the program's
    // data folder, so Enter does not write into the start folder.
    const QString folder = QPath(qvp::FileDialogFolder());
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && !QFileInfo(QPath(request.InitialName)).isAbsolute())
        dialog->setDirectory(folder);
    if (!request.InitialName.empty()) dialog->selectFile(QPath(request.InitialName));
    return dialog;
}

std::string TQtUserDialogs::ChosenName(const QFileDialog& dialog, const TFileDialogRequest& request)
{
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return {};
    QString name = files.first();
    const QString extension = WithoutDotPrefix(request.DefaultExtension);
    if (dialog.acceptMode() == QFileDialog::AcceptSave && !extension.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + extension;
    // A name in the folder the dialog was given keeps that folder's own
    // bytes, which the shown text may not give back.
    const std::filesystem::path initial(request.InitialName);
    const QFileInfo chosen(name);
    for (const std::string& folder : {qvp::FileDialogFolder(), initial.parent_path().string()}) {
        if (!folder.empty() && QDir::cleanPath(chosen.absolutePath()) == QDir::cleanPath(QPath(folder)))
            return (std::filesystem::path(folder) / PathOf(chosen.fileName())).string();
    }
    return PathOf(name);
}

std::string TQtUserDialogs::OpenFile(const TFileDialogRequest& request)
{
    auto dialog = BuildFileDialog(request, false, DialogParent());
    if (dialog->exec() != QDialog::Accepted) return {};
    return ChosenName(*dialog, request);
}

std::string TQtUserDialogs::SaveFile(const TFileDialogRequest& request)
{
    auto dialog = BuildFileDialog(request, true, DialogParent());
    for (;;) {
        if (dialog->exec() != QDialog::Accepted) return {};
        const std::string name = ChosenName(*dialog, request);
        if (name.empty() || !(request.Options & (fd::CreatePrompt | fd::ReachPrompt))) return name;
        std::error_code error;
        (void)std::filesystem::status(name, error);
        if (!error) return name;
        if (error != std::errc::no_such_file_or_directory) {
            // A folder on the way that cannot be searched, a name too long,
            // a path through a file: no file can be made there. Say why and
            // let the user choose again.
            auto told = BuildMessageBox(ShownName(name) + " cannot be reached: " + error.message() + ".", request.Title,
                                        mb::Ok | mb::IconError, dialog.get());
            told->exec();
            continue;
        }
        if (!(request.Options & fd::CreatePrompt)) return name;
        auto ask = BuildMessageBox(name + "\r\nThis file does not exist.\r\nDo you want to create it?",
                                   request.Title, mb::YesNo | mb::IconWarning, dialog.get());
        ask->exec();
        if (ask->standardButton(ask->clickedButton()) == QMessageBox::Yes) return name;
        // No: back to the dialog, as the user expects.
    }
}

}  // namespace qvp
