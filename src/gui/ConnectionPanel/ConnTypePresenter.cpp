/*
 * Keeps one link grid and builds it again only when it is gone or the orientation changed; each
 * Show then refreshes lists and colours.
 */
#include "gui/ConnectionPanel/ConnTypePresenter.h"

IConnTypePresenter::~IConnTypePresenter() { delete Grid.data(); }

void IConnTypePresenter::Show(QWidget* linkBox, bool portrait)
{
    if (!Grid || portrait != Portrait) Rebuild(linkBox, portrait);
    UpdateLists();
    UpdateColours();
}

void IConnTypePresenter::Rebuild(QWidget* linkBox, bool portrait)
{
    delete Grid.data();
    Grid = AddGrid(linkBox, portrait);
    Build(Grid, portrait);
    Realise(Grid);
    Portrait = portrait;
}
