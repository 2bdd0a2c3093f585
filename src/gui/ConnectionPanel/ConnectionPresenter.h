#pragma once
// The connection status panel: four boxes in a row (a column when the host is
// taller than wide) for the computer's side of the link, the activity lamps,
// a picture of the link and the connected tool. Texts and frame colours are
// refreshed on each build; the lamps follow the traffic on their timer.
#include <memory>

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "core/ConnectionPanel/ToolInfo.h"
#include "core/ViewFramework/Presenter.h"
#include "gui/ConnectionPanel/CommIndicator.h"
#include "gui/ConnectionPanel/ConnTypePresenter.h"
#include "gui/ConnectionPanel/ConnectionPainter.h"
#include "gui/ConnectionPanel/LineList.h"

class TActiveConnection;

class TConnectionPresenter : public TConnectionPainter, public IPresenter {
public:
    TConnectionPresenter(TActiveConnection& active, IToolInfo& toolInfo);
    ~TConnectionPresenter() override;

    // Builds the whole panel again in `host` (the old controls are freed),
    // then updates it. User-interface thread.
    void Build(QWidget* host);
    void Update() override;

    // For the status window and tests.
    TCommIndicator& Indicator() { return Indicator_; }
    IConnTypePresenter& LinkPresenter() { return *LinkPresenter_; }
    QWidget* StatusGrid() const { return StatusGrid_; }
    QWidget* PcBox() const { return PcBox_; }
    QWidget* LampBox() const { return LampBox_; }
    QWidget* LinkBox() const { return LinkBox_; }
    QWidget* ToolBox() const { return ToolBox_; }
    TLineList* PcList() const { return PcList_; }
    TLineList* ToolList() const { return ToolList_; }
    QLabel* ToolCaption() const { return ToolCaption_; }

private:
    TActiveConnection& Active;
    IToolInfo& ToolInfo;
    TCommIndicator Indicator_;
    std::unique_ptr<IConnTypePresenter> LinkPresenter_;
    QPointer<QWidget> StatusGrid_;
    QPointer<QWidget> PcBox_;
    QPointer<QWidget> LampBox_;
    QPointer<QWidget> LinkBox_;
    QPointer<QWidget> ToolBox_;
    QPointer<QLabel> PcCaption_;
    QPointer<TLineList> PcList_;
    QPointer<QLabel> ToolCaption_;
    QPointer<TLineList> ToolList_;
};
