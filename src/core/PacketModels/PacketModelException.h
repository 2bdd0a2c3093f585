/*
 * Gives packet decoding one base error, so a reader can catch a single type and still log the
 * specific text or put it into an error of its own.
 */
#pragma once
// The decode errors of the packet models, thrown by their constructors only.
#include <stdexcept>
#include <string>

class EPacketModelException : public std::runtime_error {
public:
    explicit EPacketModelException(const std::string& text) : std::runtime_error(text) {}
    std::string Message() const { return what(); }
};

class EUnknownPacketVersion : public EPacketModelException {
public:
    explicit EUnknownPacketVersion(int version)
        : EPacketModelException("Unknown Packet Version: " + std::to_string(version)), Version(version)
    {
    }
    // Holds the rejected number itself, so a handler need not take it out of the text.
    int Version;
};

class EInvalidPacketChecksum : public EPacketModelException {
public:
    EInvalidPacketChecksum() : EPacketModelException("Invalid Packet Checksum") {}
};

class EUnexpectedPacketType : public EPacketModelException {
public:
    // The type is appended as a character, not as a number: 'A' gives "Unexpected Packet Type: A".
    explicit EUnexpectedPacketType(char type)
        : EPacketModelException(std::string("Unexpected Packet Type: ") + type), Type(type)
    {
    }
    char Type;
};
