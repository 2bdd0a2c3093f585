/*
 * Shows a modem link as an uphole box, a wireline bar and a downhole box. Build creates the
 * controls and the fixed texts; the two updates read the modem state afresh from the active
 * connection, so they follow a change of communicator.
 */
#include "gui/ConnectionPanel/ModemTypePresenter.h"

#include "core/Connections/ActiveConnection.h"
#include "gui/ConnectionPanel/PanelColours.h"

void TModemTypePresenter::Build(QWidget* grid, bool portrait)
{
    // The shares add up to 100, with the two modems equal and the wireline half of one.
    UpholeBox_ = AddBox(grid, 40);
    WirelineBox = AddBox(grid, 20);
    DownholeBox_ = AddBox(grid, 40);
    QLabel* caption = nullptr;
    TLineList* list = nullptr;
    AddTitledList(UpholeBox_, "UH", caption, list);
    UpholeCaption = caption;
    UpholeList_ = list;
    AddTitledList(DownholeBox_, "DH", caption, list);
    DownholeCaption = caption;
    DownholeList_ = list;
    Bar_ = AddLinkBar(WirelineBox, portrait);
    Bar_->SetCaption("Wireline", ToQColor(PanelColours::White));
}

void TModemTypePresenter::UpdateLists()
{
    TModemState& modem = Active.GetCommunicator().ConnectionState().ModemCommunicator();
    FillList(UpholeList_, {modem.UpholeSerialText(), modem.UpholeFirmwareText(), modem.UpholeHardwareText()});
    FillList(DownholeList_,
             {modem.DownholeSerialText(), modem.DownholeFirmwareText(), modem.DownholeHardwareText()});
}

void TModemTypePresenter::UpdateColours()
{
    TModemState& modem = Active.GetCommunicator().ConnectionState().ModemCommunicator();
    const bool uphole = modem.Uphole.IsStatusValid();
    // The downhole side counts only while the uphole status is valid: with uphole invalid, both
    // frames and the bar are red whatever the downhole status says.
    const bool both = uphole && modem.Downhole.IsStatusValid();
    SetBoxColour(UpholeBox_, StateColour(uphole));
    SetBoxColour(DownholeBox_, StateColour(both));
    if (Bar_) Bar_->SetColour(ToQColor(StateColour(both)));
}

bool TModemTypePresenter::Accepts(ICommunicator& comm) { return comm.ConnectionState().IsModem(); }
