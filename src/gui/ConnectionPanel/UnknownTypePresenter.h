#pragma once
// The link box while the type is unknown or there is no link: drawn as a
// direct link is.
#include "gui/ConnectionPanel/DirectTypePresenter.h"

class TUnknownTypePresenter : public TDirectTypePresenter {
public:
    using TDirectTypePresenter::TDirectTypePresenter;
    bool Accepts(ICommunicator& comm) override;
};
