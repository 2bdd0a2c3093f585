#pragma once
// Message boxes and file dialogs for core code, shown with Qt widgets on the
// user-interface thread. The flag words, answer codes and filters of the
// callers are translated here.
#include <memory>

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "platform/UserDialogs.h"

namespace qvp {

class TQtUserDialogs : public IUserDialogs {
public:
    std::int32_t MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) override;
    std::string OpenFile(const TFileDialogRequest& request) override;
    std::string SaveFile(const TFileDialogRequest& request) override;

    // The pieces, for tests and for windows that show the box themselves.
    static std::unique_ptr<QMessageBox> BuildMessageBox(const std::string& text, const std::string& caption,
                                                        std::int32_t flags, QWidget* parent);
    // Answer code of a pressed button; 0 for a button the codes do not know.
    static std::int32_t AnswerCode(QMessageBox::StandardButton button);
    // "Desc (*.a;*.b)|*.a;*.b" as Qt's "Desc (*.a *.b)" entries.
    static QStringList NameFilters(const std::string& filter);
    static std::unique_ptr<QFileDialog> BuildFileDialog(const TFileDialogRequest& request, bool save,
                                                        QWidget* parent);
    // The full name the user accepted in the dialog, with the default
    // extension added when the name has none.
    static std::string ChosenName(const QFileDialog& dialog, const TFileDialogRequest& request);
};

}  // namespace qvp
