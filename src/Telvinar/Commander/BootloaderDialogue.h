#pragma once
// The single exchanges of the firmware dialogue with the uphole modem's
// bootloader. Each returns its result or throws one of the firmware-update
// exceptions; none retries.
#include <cstdint>
#include <string>

class ICommunicator;
class TProgressView;

namespace Telvinar {

void StartBootloader(ICommunicator& comm);
bool ReadLineConfirmation(ICommunicator& comm, std::int32_t& code);
bool CheckUHFileReceived(ICommunicator& comm);
// `total` is 0 until the first "Remaining:" report fixes it.
bool ReadDHTransferProgress(ICommunicator& comm, TProgressView& progress, std::int32_t& total, std::string& reply);
bool ParseRemainingBytes(const std::string& reply, std::int32_t& total, std::int32_t& percentage, std::string& detail);
void ConfirmTransferMatch(ICommunicator& comm);
bool IsModemAwake(ICommunicator& comm, std::uint32_t ms, bool uphole);

}  // namespace Telvinar
