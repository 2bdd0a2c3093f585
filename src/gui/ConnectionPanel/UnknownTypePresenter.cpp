#include "ConnectionPanel/UnknownTypePresenter.h"

#include "Connections/ActiveConnection.h"

bool TUnknownTypePresenter::Accepts(ICommunicator& comm) { return comm.ConnectionState().IsUnknown(); }
