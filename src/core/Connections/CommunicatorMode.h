#pragma once
// The three framing flags of a communicator: received bytes traced as text
// (and mode switches acknowledged), ones'-complement bytes on the wire, and
// prefixed command bytes. All three start on.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/common/MXLock.h"

class TCommunicatorMode {
public:
    // Nested saves beyond this depth drop the oldest snapshot.
    static constexpr std::size_t MaxSnapshots = 16;

    TCommunicatorMode();
    // The flags only: a copy has its own mutex and no snapshots.
    TCommunicatorMode(const TCommunicatorMode& source);
    TCommunicatorMode& operator=(const TCommunicatorMode&) = delete;
    ~TCommunicatorMode() = default;

    void SetDefaults();
    bool IsReadAscii();
    bool IsOnesComplement();
    bool IsPrefixed();
    void SetReadAscii(bool on);
    void SetOnesComplement(bool on);
    void SetPrefixed(bool on);

    // Save pushes a copy of the flags; Restore brings back the newest copy
    // and drops it, except the last one, which stays for a repeated Restore.
    // Nested guards therefore each get back the flags they saved.
    void Save();
    void Restore();
    std::size_t SnapshotDepth();

private:
    mutable TMutex Mutex;
    std::uint16_t ReadAscii = 1;
    std::uint16_t OnesComplement = 1;
    std::uint16_t Prefixed = 1;
    std::vector<std::unique_ptr<TCommunicatorMode>> Snapshots;
};
