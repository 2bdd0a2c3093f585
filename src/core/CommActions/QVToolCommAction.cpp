/*
 * Hands an action its tool as a reference, turning a missing tool into an exception.
 */
#include "core/CommActions/QVToolCommAction.h"

#include <stdexcept>

TQVTool& IQVToolCommAction::GetQVTool() const
{
    TQVTool* tool = Tool();
    if (!tool)
        throw std::runtime_error("Cannot convert generic Tool to Quovane Tool.");
    return *tool;
}
