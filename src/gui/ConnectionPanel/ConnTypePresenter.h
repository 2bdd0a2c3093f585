#pragma once
// Draws the link box of the status panel for one kind of connection type;
// the panel swaps presenters when the type changes.
#include <QPointer>
#include <QWidget>

#include "gui/ConnectionPanel/ConnectionPainter.h"

class ICommunicator;
class TActiveConnection;

class IConnTypePresenter : public TConnectionPainter {
public:
    explicit IConnTypePresenter(TActiveConnection& active) : Active(active) {}
    virtual ~IConnTypePresenter();
    IConnTypePresenter(const IConnTypePresenter&) = delete;
    IConnTypePresenter& operator=(const IConnTypePresenter&) = delete;

    // Lays out the cells of the link grid and creates their controls.
    virtual void Build(QWidget* grid, bool portrait) = 0;
    virtual void UpdateLists() = 0;
    virtual void UpdateColours() = 0;
    // True when this presenter draws the communicator's connection type.
    virtual bool Accepts(ICommunicator& comm) = 0;

    // Builds the link box (again when the layout changed), then refreshes it.
    void Show(QWidget* linkBox, bool portrait);
    void Rebuild(QWidget* linkBox, bool portrait);
    QWidget* LinkGrid() const { return Grid; }

protected:
    TActiveConnection& Active;

private:
    bool Portrait = false;
    QPointer<QWidget> Grid;
};
