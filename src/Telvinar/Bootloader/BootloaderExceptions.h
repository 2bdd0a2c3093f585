#pragma once
// The failures of a firmware update, from reading the image to the modems'
// restart. The message is what the firmware window shows; the kept fields
// add what it shows besides.
#include <cstdint>
#include <string>

#include "core/Lintrel/ModemException.h"

class EModemBootloader : public EModemException {
public:
    explicit EModemBootloader(const std::string& message) : EModemException(message) {}
};

class EBootloaderSend : public EModemBootloader {
public:
    using EModemBootloader::EModemBootloader;
};

// `awaited` names the reply that did not come.
class EBootloaderNoResponse : public EModemBootloader {
public:
    explicit EBootloaderNoResponse(const std::string& awaited);
};

class EBootloaderUnexpectedResponse : public EModemBootloader {
public:
    EBootloaderUnexpectedResponse(const std::string& description, const std::string& reply);
    const std::string& GetDescription() const { return Description; }

private:
    std::string Description;
};

class EGblFileFailure : public EModemBootloader {
public:
    EGblFileFailure(const std::string& filePath, const std::string& message);
    const std::string& GetFilePath() const { return FilePath; }
    // The path's last part.
    std::string GetFileName() const;

private:
    std::string FilePath;
};

class EFileTransferToDH : public EModemBootloader {
public:
    explicit EFileTransferToDH(const std::string& reply);
    const std::string& GetReply() const { return Reply; }

private:
    std::string Reply;
};

// A failure at one line of the image; the transfer stamps the line number.
class EBootloaderLine : public EModemBootloader {
public:
    using EModemBootloader::EModemBootloader;
    std::int32_t GetLineNumber() const { return LineNumber; }
    void SetLineNumber(std::int32_t lineNumber) { LineNumber = lineNumber; }
    std::string GetLineNumberText() const;

private:
    std::int32_t LineNumber = 0;
};

class EUnexpectedBootloaderLine : public EBootloaderLine {
public:
    EUnexpectedBootloaderLine(const std::string& message, const std::string& reply);
    const std::string& GetReply() const { return Reply; }

private:
    std::string Reply;
};

// The modem refused a line with this code.
class EBootloaderConfirmationCode : public EBootloaderLine {
public:
    explicit EBootloaderConfirmationCode(std::int32_t code);
    std::int32_t GetCode() const { return Code; }

private:
    std::int32_t Code;
};
