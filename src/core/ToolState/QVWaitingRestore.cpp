#include "ToolState/QVWaitingRestore.h"

#include "ToolState/QVWaitingState.h"

TQVWaitingRestore::~TQVWaitingRestore()
{
    if (State) State->ClearAll();
    State = nullptr;
}
