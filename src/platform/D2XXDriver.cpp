/*
 * Hands out the process-wide driver through an atomic pointer, with a built-in one behind it when
 * the pointer is null, and turns status codes into text.
 */
#include "platform/D2XXDriver.h"

#include <atomic>

#include "platform/FtdiD2XXDriver.h"

namespace qvp {
namespace {

std::atomic<ID2XXDriver*> gDriver{nullptr};

}  // namespace

const char* D2XXStatusText(TD2XXStatus status)
{
    switch (status) {
        case TD2XXStatus::Ok: return "OK";
        case TD2XXStatus::InvalidHandle: return "Invalid Handle";
        case TD2XXStatus::DeviceNotFound: return "Device Not Found";
        case TD2XXStatus::DeviceNotOpened: return "Device Not Opened";
        case TD2XXStatus::IoError: return "IO Error";
        case TD2XXStatus::InvalidParameter: return "Invalid Parameter";
        case TD2XXStatus::NotSupported: return "Not Supported";
        // Leaves the switch for the return below, which also serves values outside the
        // enumeration.
        case TD2XXStatus::OtherError: break;
    }
    return "Other Error";
}

ID2XXDriver& D2XXDriver()
{
    if (ID2XXDriver* driver = gDriver.load()) return *driver;
    static TFtdiD2XXDriver ftdi;
    return ftdi;
}

void SetD2XXDriver(ID2XXDriver* driver) { gDriver = driver; }

// The previous pointer is saved before it is replaced, so nested overrides must end in reverse
// order to unwind correctly.
TD2XXDriverOverride::TD2XXDriverOverride(ID2XXDriver& driver) : previous_(gDriver.load()) { SetD2XXDriver(&driver); }
TD2XXDriverOverride::~TD2XXDriverOverride() { SetD2XXDriver(previous_); }

}  // namespace qvp
