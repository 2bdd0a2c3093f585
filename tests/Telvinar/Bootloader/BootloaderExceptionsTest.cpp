// The firmware-update failures: each message as the firmware window shows
// it, the fields kept besides, and the family caught by its bases.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Telvinar/Bootloader/BootloaderExceptions.h"

namespace {

// Which of the bases catch what `raise` throws, and its message.
struct TCaught {
    // Stays empty when nothing was thrown, which then fails the comparison with the expected
    // message.
    std::string message;
    bool asLine = false;
    bool asBootloader = false;
    bool asModem = false;
};

// The handlers are nested from the narrowest base to the widest, and each passes the same object
// outwards with a bare throw. A confirmation code exception sets all three flags, while an image
// failure skips the innermost handler and sets only the outer two. Anything outside
// EModemException leaves this function and fails the test.
TCaught Raise(const std::function<void()>& raise)
{
    TCaught caught;
    try {
        try {
            try {
                raise();
            } catch (const EBootloaderLine&) {
                caught.asLine = true;
                throw;
            }
        } catch (const EModemBootloader&) {
            caught.asBootloader = true;
            throw;
        }
    } catch (const EModemException& e) {
        caught.asModem = true;
        caught.message = e.what();
    }
    return caught;
}

}  // namespace

// Runs one throw per class through Raise. Some messages are not the constructor's text: the
// unexpected response shows the reply and not the description, the transfer to DH shows neither
// its reply nor a reason, and the unexpected line leaves its reply out.
TEST(BootloaderExceptions, MessagesAndTheBasesThatCatchThem)
{
    struct Case {
        const char* name;
        std::function<void()> raise;
        const char* message;
        // True for EBootloaderLine and the two classes that it must catch as a base.
        bool line;
    } const cases[] = {
        {"bootloader", [] { throw EModemBootloader("Timed out waiting for modem to restart."); },
         "Timed out waiting for modem to restart.", false},
        {"send", [] { throw EBootloaderSend("Could not send .gbl line"); }, "Could not send .gbl line", false},
        {"no response", [] { throw EBootloaderNoResponse("Line confirmation"); },
         "Bootloader Response not received: Line confirmation", false},
        {"unexpected response", [] { throw EBootloaderUnexpectedResponse("Unable to start bootloader", "*Hello*"); },
         "Response: *Hello*", false},
        {"image", [] { throw EGblFileFailure("/fw/Fw MODA.gbl", "File CRC Incorrect"); }, "File CRC Incorrect", false},
        {"transfer to DH", [] { throw EFileTransferToDH("*No Match*"); }, "File transfer to DH Failed.", false},
        {"line", [] { throw EBootloaderLine("Line failed"); }, "Line failed", true},
        {"unexpected line", [] { throw EUnexpectedBootloaderLine("Could not parse confirmation code", "*x*"); },
         "Could not parse confirmation code", true},
        {"confirmation code", [] { throw EBootloaderConfirmationCode(64); }, "Gbl File Corrupted. Error Code: 64",
         true},
    };
    for (const Case& c : cases) {
        // Names the case in a failure, as the checks are the same lines for each.
        SCOPED_TRACE(c.name);
        const TCaught caught = Raise(c.raise);
        EXPECT_EQ(caught.message, c.message);
        EXPECT_EQ(caught.asLine, c.line);
        EXPECT_TRUE(caught.asBootloader);
        EXPECT_TRUE(caught.asModem);
    }
}

// Checks what the messages leave out but a handler can still ask for, such as the description and
// the replies.
TEST(BootloaderExceptions, KeptFields)
{
    const EBootloaderUnexpectedResponse unexpected("Unable to start bootloader", "*Hello*");
    EXPECT_EQ(unexpected.GetDescription(), "Unable to start bootloader");

    const EGblFileFailure image("/srv/firmware/Wireline MODA.gbl", "Failed To Read First Line");
    EXPECT_EQ(image.GetFilePath(), "/srv/firmware/Wireline MODA.gbl");
    EXPECT_EQ(image.GetFileName(), "Wireline MODA.gbl");
    // A path without a slash is a file name as a whole.
    EXPECT_EQ(EGblFileFailure("Fw MODA.gbl", "x").GetFileName(), "Fw MODA.gbl");

    const EFileTransferToDH transfer("*No Match*");
    EXPECT_EQ(transfer.GetReply(), "*No Match*");

    const EUnexpectedBootloaderLine line("Could not parse confirmation code", "*x*");
    EXPECT_EQ(line.GetReply(), "*x*");

    EBootloaderConfirmationCode code(8);
    EXPECT_EQ(code.GetCode(), 8);
    // The line number is 0 until SetLineNumber is called; the thrower knows only the code.
    EXPECT_EQ(code.GetLineNumber(), 0);
    EXPECT_EQ(code.GetLineNumberText(), "0");
}

TEST(BootloaderExceptions, TheLineNumberStampedOnTheWayUpIsKept)
{
    // The transfer stamps the line on the exception it caught and throws it on.
    try {
        try {
            throw EBootloaderConfirmationCode(8);
        } catch (EBootloaderLine& e) {
            // Caught by reference and thrown on with a bare throw, so the stamp lands on the
            // original object and its class survives. Catching by value would stamp a copy, and
            // "throw e" would send on a plain EBootloaderLine that the outer handler does not
            // match.
            e.SetLineNumber(12);
            throw;
        }
    } catch (const EBootloaderConfirmationCode& e) {
        EXPECT_EQ(e.GetLineNumberText(), "12");
        EXPECT_EQ(e.GetCode(), 8);
        // The stamp must not change the message, which carries the code and not the line.
        EXPECT_STREQ(e.what(), "Gbl File Corrupted. Error Code: 8");
        // Leaves before the FAIL below, which is for a run that never got into the handler.
        return;
    }
    FAIL() << "not caught by its own class";
}
