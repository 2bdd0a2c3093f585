/*
 * Shows the modem thread's latest details in the status area. Update collects a full snapshot on
 * the calling thread, compares it with the last one shown, and goes to the user-interface thread
 * only for a difference. The widgets are touched in Show alone, which splits the snapshot over the
 * two plain lists and the three boxes.
 */
#include "Telvinar/forms/WirelinePresenter.h"

#include <QListWidget>

#include "Telvinar/ModemThread/LintrelActor.h"
#include "platform/UiServices.h"

namespace Telvinar {

TWirelinePresenter::TWirelinePresenter(TLintrelActor& lintrel) : TWirelineActionPresenter(lintrel) {}

void TWirelinePresenter::SetComputerListBox(QListWidget* list) { ComputerList = list; }
void TWirelinePresenter::SetWirelineListBox(QListWidget* list) { WirelineList = list; }

void TWirelinePresenter::SetUHModemBox(QListWidget* list, QWidget* background, QWidget* arrow)
{
    UHModemBox = TStatusBox(list, background, arrow);
}

void TWirelinePresenter::SetDHModemBox(QListWidget* list, QWidget* background, QWidget* arrow)
{
    DHModemBox = TStatusBox(list, background, arrow);
}

void TWirelinePresenter::SetToolBox(QListWidget* list, QWidget* background, QWidget* arrow)
{
    ToolBox = TStatusBox(list, background, arrow);
}

void TWirelinePresenter::Update()
{
    // Once a second with nothing new most of the time: the user-interface
    // thread is not even woken then.
    TStatusShown now = Collect();
    if (shown_ && *shown_ == now) return;
    const bool ran = qvp::RunOnUiThread([this, &now] { Show(now); });
    // When the call did not run, shown_ keeps its old value, so the next Update finds the
    // difference again and retries.
    if (!ran) return;
    // Moved only after Show has finished, since Show reads now by reference.
    shown_ = std::move(now);
    EnableActions();
}

TWirelinePresenter::TStatusShown TWirelinePresenter::Collect()
{
    TStatusShown status;
    status.Computer = Lintrel.GetComputerDetails();
    status.UHModem = Lintrel.GetUHModemDetails();
    status.Wireline = Lintrel.GetWirelineDetails();
    status.DHModem = Lintrel.GetDHModemDetails();
    status.Tool = Lintrel.GetToolDetails();
    status.Flags = Lintrel.GetLiveFlags();
    return status;
}

void TWirelinePresenter::Show(const TStatusShown& status)
{
    TStatusBox::SetListLines(ComputerList, status.Computer);
    UHModemBox.SetLines(status.UHModem);
    TStatusBox::SetListLines(WirelineList, status.Wireline);
    DHModemBox.SetLines(status.DHModem);
    ToolBox.SetLines(status.Tool);
    UHModemBox.SetLiveColours(status.Flags.Uphole);
    DHModemBox.SetLiveColours(status.Flags.Downhole);
    // The tool box takes two flags where the modem boxes take one: with ToolBackground true and
    // ToolArrow false, its panel is live and its arrow dead.
    ToolBox.SetBackgroundColour(status.Flags.ToolBackground);
    ToolBox.SetArrowColour(status.Flags.ToolArrow);
}

}  // namespace Telvinar
