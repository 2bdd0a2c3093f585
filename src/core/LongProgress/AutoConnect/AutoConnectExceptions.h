#pragma once
// The control flow of the auto-connect sequence: each exception tells the
// worker's loop whether to run the sequence again, end it with a reason, or
// which way the detection of the link goes on.
#include <stdexcept>
#include <string>

class EAutoConnect : public std::runtime_error {
public:
    explicit EAutoConnect(const std::string& text) : std::runtime_error(text) {}
    std::string Message() const { return what(); }
};

// Run the sequence again; `ask`: ask the user first.
class ERestartAutoConnect : public EAutoConnect {
public:
    ERestartAutoConnect(const std::string& text, bool ask) : EAutoConnect(text), Ask(ask) {}
    bool Ask;
};

// End with "Connection Failed: " and the message (the advice for the user).
class EAbortAutoConnect : public EAutoConnect {
public:
    using EAutoConnect::EAutoConnect;
};

class ENoToolStatusReply : public EAutoConnect {
public:
    using EAutoConnect::EAutoConnect;
};

class EUHModemNoReply : public EAutoConnect {
public:
    // `newModem`: the link was a new-revision modem interface before the
    // silence made its type unknown.
    EUHModemNoReply(const std::string& text, bool newModem) : EAutoConnect(text), NewModem(newModem) {}
    bool NewModem;
};

class EIncorrectUHModemResponse : public EAutoConnect {
public:
    using EAutoConnect::EAutoConnect;
};

class EWirelineNotLive : public EAutoConnect {
public:
    using EAutoConnect::EAutoConnect;
};

class EDHModemNoReply : public EAutoConnect {
public:
    using EAutoConnect::EAutoConnect;
};
