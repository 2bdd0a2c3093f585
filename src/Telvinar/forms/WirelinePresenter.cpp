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
    const bool ran = qvp::RunOnUiThread([this] {
        FillDetailLists();
        UpdateColours();
    });
    if (ran) EnableActions();
}

void TWirelinePresenter::FillDetailLists()
{
    TStatusBox::SetListLines(ComputerList, Lintrel.GetComputerDetails());
    UHModemBox.SetLines(Lintrel.GetUHModemDetails());
    TStatusBox::SetListLines(WirelineList, Lintrel.GetWirelineDetails());
    DHModemBox.SetLines(Lintrel.GetDHModemDetails());
    ToolBox.SetLines(Lintrel.GetToolDetails());
}

void TWirelinePresenter::UpdateColours()
{
    const TLintrel::TLiveFlags flags = Lintrel.GetLiveFlags();
    UHModemBox.SetLiveColours(flags.Uphole);
    DHModemBox.SetLiveColours(flags.Downhole);
    ToolBox.SetBackgroundColour(flags.ToolBackground);
    ToolBox.SetArrowColour(flags.ToolArrow);
}

}  // namespace Telvinar
