#pragma once
// The link box of a wireline link: the uphole modem, the "Wireline" bar and
// the downhole modem, each green once its status has been read.
#include <QLabel>
#include <QPointer>

#include "gui/ConnectionPanel/ConnTypePresenter.h"
#include "gui/ConnectionPanel/LineList.h"
#include "gui/ConnectionPanel/LinkBar.h"

class TModemTypePresenter : public IConnTypePresenter {
public:
    using IConnTypePresenter::IConnTypePresenter;
    void Build(QWidget* grid, bool portrait) override;
    void UpdateLists() override;
    void UpdateColours() override;
    bool Accepts(ICommunicator& comm) override;

    QWidget* UpholeBox() const { return UpholeBox_; }
    QWidget* DownholeBox() const { return DownholeBox_; }
    TLineList* UpholeList() const { return UpholeList_; }
    TLineList* DownholeList() const { return DownholeList_; }
    TLinkBar* Bar() const { return Bar_; }

private:
    QPointer<QWidget> UpholeBox_;
    QPointer<QWidget> WirelineBox;
    QPointer<QWidget> DownholeBox_;
    QPointer<QLabel> UpholeCaption;
    QPointer<TLineList> UpholeList_;
    QPointer<QLabel> DownholeCaption;
    QPointer<TLineList> DownholeList_;
    QPointer<TLinkBar> Bar_;
};
