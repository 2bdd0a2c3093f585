/*
 * Assembles the status panel and refreshes it from the active connection. Build replaces the whole
 * widget tree; Update fills texts, sets frame colours and picks the link presenter that accepts
 * the present connection type. The lamps run on their own through the indicator, which outlives
 * each build. Widgets are owned by the status grid and held by QPointer, so deleting the grid
 * clears the pointers here and in the presenters.
 */
#include "gui/ConnectionPanel/ConnectionPresenter.h"

#include "core/Connections/ActiveConnection.h"
#include "gui/ConnectionPanel/DirectTypePresenter.h"
#include "gui/ConnectionPanel/ModemTypePresenter.h"
#include "gui/ConnectionPanel/UnknownTypePresenter.h"

namespace {

// Shares of the four boxes: a box twice the lamps, the link two boxes and the lamps.
constexpr int PcShare = 20;
constexpr int LampShare = 10;
constexpr int LinkShare = 50;
constexpr int ToolShare = 20;

}  // namespace

// Starting with the direct presenter keeps LinkPresenter_ non-null; Update swaps it if the
// connection is of another type.
TConnectionPresenter::TConnectionPresenter(TActiveConnection& active, IToolInfo& toolInfo)
    : Active(active),
      ToolInfo(toolInfo),
      Indicator_(active.GetCommunicator().ConnectionState()),
      LinkPresenter_(std::make_unique<TDirectTypePresenter>(active))
{
}

TConnectionPresenter::~TConnectionPresenter()
{
    // The indicator is reset first, so its timer and notifier are gone before the lamps are
    // deleted.
    Indicator_.Reset();
    LinkPresenter_.reset();
    delete StatusGrid_.data();
}

void TConnectionPresenter::Build(QWidget* host)
{
    // The link presenter's grid lies inside this tree and goes with it, which makes its next Show
    // build a new one.
    delete StatusGrid_.data();
    const bool portrait = host->width() < host->height();
    StatusGrid_ = AddGrid(host, portrait);
    PcBox_ = AddBox(StatusGrid_, PcShare);
    LampBox_ = AddBox(StatusGrid_, LampShare);
    LinkBox_ = AddBox(StatusGrid_, LinkShare);
    ToolBox_ = AddBox(StatusGrid_, ToolShare);
    // Plain pointers receive the results, since AddTitledList takes references to raw pointers and
    // a QPointer cannot bind to them.
    QLabel* caption = nullptr;
    TLineList* list = nullptr;
    AddTitledList(PcBox_, "PC", caption, list);
    PcCaption_ = caption;
    PcList_ = list;
    AddTitledList(ToolBox_, "TOOL", caption, list);
    ToolCaption_ = caption;
    ToolList_ = list;
    // Must come before the indicator's build, which compares the lamp box's width and height to
    // choose a row or a column.
    Realise(StatusGrid_);
    Indicator_.Build(LampBox_);
    PostUpdate();
}

void TConnectionPresenter::Update()
{
    if (!StatusGrid_) return;
    ICommunicator& comm = Active.GetCommunicator();
    FillList(PcList_, {comm.PortName(), comm.TypeText(), comm.KindText()});
    std::vector<std::string> identity;
    ToolInfo.WriteIdentity(identity);
    FillList(ToolList_, identity);
    ToolCaption_->setText(QString::fromStdString(ToolInfo.GetName() + "Tool"));

    const bool open = comm.bIsConnected();
    SetBoxColour(PcBox_, StateColour(open));
    // The tool's frame is green only with an open port and healthy reads; the PC's frame needs
    // just the open port.
    SetBoxColour(ToolBox_, StateColour(open && comm.ConnectionState().IsHealthy()));

    // A presenter that still accepts the type is kept together with its grid; replacing it deletes
    // the old grid through its destructor.
    if (!LinkPresenter_->Accepts(comm)) {
        TConnectionState& state = comm.ConnectionState();
        if (state.IsDirect())
            LinkPresenter_ = std::make_unique<TDirectTypePresenter>(Active);
        else if (state.IsModem())
            LinkPresenter_ = std::make_unique<TModemTypePresenter>(Active);
        else
            LinkPresenter_ = std::make_unique<TUnknownTypePresenter>(Active);
    }
    // The orientation is that of the whole panel, not of the link box, so the link runs in the
    // same direction as the boxes.
    LinkPresenter_->Show(LinkBox_, StatusGrid_->width() < StatusGrid_->height());
}
