// The modem utility: one window over the modem thread (forms/Program.h).
#include <exception>

#include <QApplication>
#include <QMessageBox>

#include "Telvinar/forms/Program.h"

// Returns what RunProgram returns, or 1 after an exception has been shown.
int main(int argc, char** argv)
{
    try {
        return Telvinar::RunProgram(argc, argv);
    } catch (const std::exception& e) {
        // QApplication keeps a reference to its argument count, so the zero has to be a named
        // variable that outlives the application object.
        int zero = 0;
        QApplication app(zero, nullptr);
        QMessageBox::critical(nullptr, "Telvinar", QString::fromUtf8(e.what()));
    } catch (...) {
        int zero = 0;
        QApplication app(zero, nullptr);
        QMessageBox::critical(nullptr, "Telvinar", QString());
    }
    return 1;
}
