#pragma once
// The link box of a direct link: one bar, green while the link is open and
// its reads are healthy.
#include <QPointer>

#include "gui/ConnectionPanel/ConnTypePresenter.h"
#include "gui/ConnectionPanel/LinkBar.h"

class TDirectTypePresenter : public IConnTypePresenter {
public:
    using IConnTypePresenter::IConnTypePresenter;
    void Build(QWidget* grid, bool portrait) override;
    void UpdateLists() override {}
    void UpdateColours() override;
    bool Accepts(ICommunicator& comm) override;

    TLinkBar* Bar() const { return Bar_; }

private:
    QPointer<QWidget> Box;
    QPointer<TLinkBar> Bar_;
};
