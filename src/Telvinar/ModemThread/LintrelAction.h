#pragma once
// The modem thread's queue element: owns exactly one command; a copy holds
// a clone of it. The same element as the tool thread's queue uses.
#include "core/CommActions/QVActor.h"

namespace Telvinar {

using TLintrelAction = TQVActor;

}  // namespace Telvinar
