#pragma once
// The command errors of the tool dialogue. The message is exactly the text
// given; callers catch the whole family by EQV2DException or EQVCommException.
#include <stdexcept>
#include <string>

class EQV2DException : public std::runtime_error {
public:
    explicit EQV2DException(const std::string& text) : std::runtime_error(text) {}
    std::string Message() const { return what(); }
};

class EQVCommException : public EQV2DException {
public:
    using EQV2DException::EQV2DException;
};

class EQVCommSendFailed : public EQVCommException {
public:
    using EQVCommException::EQVCommException;
};

class EQVCommNoResponse : public EQVCommException {
public:
    using EQVCommException::EQVCommException;
};

class EQVCommMissingResponse : public EQVCommException {
public:
    using EQVCommException::EQVCommException;
};

class EQVCommUnexpectedPrompt : public EQVCommException {
public:
    using EQVCommException::EQVCommException;
};

class EQVCommModeSwitchFailed : public EQVCommException {
public:
    using EQVCommException::EQVCommException;
};
