/*
 * Builds the firmware update failures, each with a message for display and, in some, details kept
 * in fields of their own.
 */
#include "Telvinar/Bootloader/BootloaderExceptions.h"

#include <filesystem>

EBootloaderNoResponse::EBootloaderNoResponse(const std::string& awaited)
    : EModemBootloader("Bootloader Response not received: " + awaited)
{
}

// The message carries only the reply; the description has to be fetched with GetDescription.
EBootloaderUnexpectedResponse::EBootloaderUnexpectedResponse(const std::string& description, const std::string& reply)
    : EModemBootloader("Response: " + reply), Description(description)
{
}

EGblFileFailure::EGblFileFailure(const std::string& filePath, const std::string& message)
    : EModemBootloader(message), FilePath(filePath)
{
}

std::string EGblFileFailure::GetFileName() const { return std::filesystem::path(FilePath).filename().string(); }

// The reply is left out of the message and is available through GetReply.
EFileTransferToDH::EFileTransferToDH(const std::string& reply)
    : EModemBootloader("File transfer to DH Failed."), Reply(reply)
{
}

std::string EBootloaderLine::GetLineNumberText() const { return std::to_string(LineNumber); }

EUnexpectedBootloaderLine::EUnexpectedBootloaderLine(const std::string& message, const std::string& reply)
    : EBootloaderLine(message), Reply(reply)
{
}

// The code appears in decimal, and the line number stays 0 until SetLineNumber is called.
EBootloaderConfirmationCode::EBootloaderConfirmationCode(std::int32_t code)
    : EBootloaderLine("Gbl File Corrupted. Error Code: " + std::to_string(code)), Code(code)
{
}
