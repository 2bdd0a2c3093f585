#pragma once
// An action that needs the whole tool object, not only the link.
#include "core/CommActions/ICommAction.h"

class IQVToolCommAction : public ICommAction {
public:
    using ICommAction::ICommAction;

    // Throws std::runtime_error "Cannot convert generic Tool to Quovane Tool."
    // when the action was made without a tool.
    TQVTool& GetQVTool() const;
};
