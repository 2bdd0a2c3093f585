/*
 * Checks every raw slot index before touching the array, in both directions, so a slot outside 0
 * to 6 throws and leaves the record unchanged.
 */
#include "core/Processing/ResultType.h"

#include <stdexcept>

void TResultType::SetRawValue(int slot, double value)
{
    if (slot < 0 || slot >= TResultRecord::RawSlots)
        throw std::out_of_range("Raw Slot Out Of Range: " + std::to_string(slot));
    Record.Raw[static_cast<std::size_t>(slot)] = value;
}

double TResultType::GetRawValue(int slot) const
{
    if (slot < 0 || slot >= TResultRecord::RawSlots)
        throw std::out_of_range("Raw Slot Out Of Range: " + std::to_string(slot));
    return Record.Raw[static_cast<std::size_t>(slot)];
}
