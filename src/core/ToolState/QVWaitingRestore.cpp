/*
 * The work sits in the destructor, so early returns clear the flags too; a null state is skipped.
 */
#include "core/ToolState/QVWaitingRestore.h"

#include "core/ToolState/QVWaitingState.h"

TQVWaitingRestore::~TQVWaitingRestore()
{
    if (State) State->ClearAll();
    State = nullptr;
}
