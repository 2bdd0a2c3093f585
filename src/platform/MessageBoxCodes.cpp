/*
 * Picks the answer without consent: 36 masked with 0xF leaves 4, YesNo, so No.
 */
#include "platform/MessageBoxCodes.h"

namespace qvp {

std::int32_t RefusalAnswer(std::int32_t flags)
{
    switch (flags & mb::ButtonMask) {
    case mb::YesNo:
        return answer::No;
    case mb::AbortRetryIgnore:
        return answer::Abort;
    default:
        return answer::Cancel;
    }
}

}  // namespace qvp
