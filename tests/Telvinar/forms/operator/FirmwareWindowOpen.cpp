// The modem utility as an operator leaves it after pressing "Modem
// Bootloader": the program's own run (forms/Program.h), with the
// firmware-update window opened once the main window shows. Prints
// "firmware window open" on its standard output when that window shows, so a
// test can end the program while it is open.
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QEvent>

#include "Telvinar/forms/Bootloader.h"
#include "Telvinar/forms/Main.h"
#include "Telvinar/forms/Program.h"

namespace {

class TReportFirmwareWindow : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !reported_ && dynamic_cast<Telvinar::TBootloader*>(watched)) {
            reported_ = true;
            std::puts("firmware window open");
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    TReportFirmwareWindow report;
    return Telvinar::RunProgram(argc, argv, [&report](Telvinar::TMain& window) {
        qApp->installEventFilter(&report);
        window.ActionModemBootloader->trigger();
    });
}
