/*
 * Keeps the flags that decide how bytes are framed and traced, guarded by one mutex, with a stack
 * of saved copies. Save and Restore treat the flags as one set, so nested callers can undo their
 * changes in reverse order.
 */
#include "core/Connections/CommunicatorMode.h"

TCommunicatorMode::TCommunicatorMode() { SetDefaults(); }

TCommunicatorMode::TCommunicatorMode(const TCommunicatorMode& source)
{
    TMXLock lock(source.Mutex);
    ReadAscii = source.ReadAscii;
    OnesComplement = source.OnesComplement;
    Prefixed = source.Prefixed;
}

void TCommunicatorMode::SetDefaults()
{
    TMXLock lock(Mutex);
    ReadAscii = OnesComplement = Prefixed = 1;
}

bool TCommunicatorMode::IsReadAscii()
{
    TMXLock lock(Mutex);
    return ReadAscii == 1;
}

bool TCommunicatorMode::IsOnesComplement()
{
    TMXLock lock(Mutex);
    return OnesComplement == 1;
}

bool TCommunicatorMode::IsPrefixed()
{
    TMXLock lock(Mutex);
    return Prefixed == 1;
}

void TCommunicatorMode::SetReadAscii(bool on)
{
    TMXLock lock(Mutex);
    ReadAscii = on ? 1 : 0;
}

void TCommunicatorMode::SetOnesComplement(bool on)
{
    TMXLock lock(Mutex);
    OnesComplement = on ? 1 : 0;
}

void TCommunicatorMode::SetPrefixed(bool on)
{
    TMXLock lock(Mutex);
    Prefixed = on ? 1 : 0;
}

void TCommunicatorMode::Save()
{
    TMXLock lock(Mutex);
    if (Snapshots.size() >= MaxSnapshots) Snapshots.erase(Snapshots.begin());
    // The copy constructor locks this same Mutex while Save still holds it, so TMutex has to let
    // its owner enter again.
    Snapshots.push_back(std::make_unique<TCommunicatorMode>(*this));
}

void TCommunicatorMode::Restore()
{
    TMXLock lock(Mutex);
    if (Snapshots.empty()) return;
    TCommunicatorMode& snapshot = *Snapshots.back();
    ReadAscii = snapshot.IsReadAscii() ? 1 : 0;
    OnesComplement = snapshot.IsOnesComplement() ? 1 : 0;
    Prefixed = snapshot.IsPrefixed() ? 1 : 0;
    // After saving A and then B, successive restores give B, A and A again; the depth does not
    // return to 0.
    if (Snapshots.size() > 1) Snapshots.pop_back();
}

std::size_t TCommunicatorMode::SnapshotDepth()
{
    TMXLock lock(Mutex);
    return Snapshots.size();
}
