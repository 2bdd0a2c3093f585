/*
 * One box fills the grid and holds one bar; each update colours the bar alone from the current
 * communicator, so the box's frame keeps the background colour.
 */
#include "gui/ConnectionPanel/DirectTypePresenter.h"

#include "core/Connections/ActiveConnection.h"
#include "gui/ConnectionPanel/PanelColours.h"

void TDirectTypePresenter::Build(QWidget* grid, bool portrait)
{
    Box = AddBox(grid, 100);
    Bar_ = AddLinkBar(Box, portrait);
}

void TDirectTypePresenter::UpdateColours()
{
    if (!Bar_) return;
    ICommunicator& comm = Active.GetCommunicator();
    const bool good = comm.bIsConnected() && comm.ConnectionState().IsHealthy();
    Bar_->SetColour(ToQColor(StateColour(good)));
}

bool TDirectTypePresenter::Accepts(ICommunicator& comm) { return comm.ConnectionState().IsDirect(); }
