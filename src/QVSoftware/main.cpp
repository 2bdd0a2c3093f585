// The survey program. One instance holds the single-instance lock, listens
// for the modem utility's hand-back and connects by itself; SIGTERM and
// SIGINT close it the normal way (gui/MainWindowForm/SurveyProgram.h).
#include <exception>

#include <QApplication>
#include <QMessageBox>

#include "gui/MainWindowForm/SurveyProgram.h"

namespace {

constexpr const char* Title = "QVClientSoftware";

void Show(const QString& message)
{
    int zero = 0;
    QApplication app(zero, nullptr);
    QMessageBox::critical(nullptr, QString::fromLatin1(Title), message);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return RunSurveyProgram(argc, argv);
    } catch (const std::exception& e) {
        Show(QString::fromUtf8(e.what()));
    } catch (...) {
        Show(QString());
    }
    return 0;
}
