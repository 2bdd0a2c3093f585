/*
 * Accepts a communicator only while its connection state is unknown.
 */
#include "gui/ConnectionPanel/UnknownTypePresenter.h"

#include "core/Connections/ActiveConnection.h"

bool TUnknownTypePresenter::Accepts(ICommunicator& comm) { return comm.ConnectionState().IsUnknown(); }
