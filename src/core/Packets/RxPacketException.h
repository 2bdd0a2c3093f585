/*
 * Builds the whole message in the constructors: each derived class puts its own prefix before the
 * caller's text, so a handler of the base class can log Message() as it is.
 */
#pragma once
// The receive errors of the packet readers. Requests catch the base class;
// the gyro reader's callers tell EFatalPacketFlagSet apart from the rest.
#include <stdexcept>
#include <string>

class ERxPacketException : public std::runtime_error {
public:
    explicit ERxPacketException(const std::string& text) : std::runtime_error(text) {}
    std::string Message() const { return what(); }
};

class ENoResponsePacket : public ERxPacketException {
public:
    explicit ENoResponsePacket(const std::string& text) : ERxPacketException("Did Not Receive: " + text) {}
};

// Also carries decode errors of the models, whose text then follows the prefix.
class ECorruptedPacket : public ERxPacketException {
public:
    explicit ECorruptedPacket(const std::string& text) : ERxPacketException("Corrupted Packet: " + text) {}
};

class EIncompletePacket : public ERxPacketException {
public:
    // The received count comes first: 10 and 18 give "Read 10/18".
    EIncompletePacket(const std::string& text, long received, long expected)
        : ERxPacketException("Incomplete Packet: Read " + std::to_string(received) + "/" +
                             std::to_string(expected) + ". " + text)
    {
    }
};

class ESizeIncorrectPacket : public ERxPacketException {
public:
    explicit ESizeIncorrectPacket(const std::string& text) : ERxPacketException("Incorrect Size: " + text) {}
};

// Shares the base class, so a handler for this type must stand before one for ERxPacketException,
// or it is never reached.
class EFatalPacketFlagSet : public ERxPacketException {
public:
    EFatalPacketFlagSet(const std::string& source, const std::string& flags)
        : ERxPacketException("Fatal Flag Set In " + source + " Packet: " + flags)
    {
    }
};
