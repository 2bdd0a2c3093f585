// The libftdi1 driver on a machine without the tool: it lists what is there
// without error and refuses handles it never gave out.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/FtdiD2XXDriver.h"

namespace {

// An FTDI chip (vendor 0403) among the USB devices of sysfs.
bool FtdiDeviceAttached()
{
    // With the error code, a machine without this folder gives an empty walk instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/bus/usb/devices", ec)) {
        std::ifstream vendor(entry.path() / "idVendor");
        std::string id;
        // Entries without an idVendor file fail to read and are passed over; >> also drops the
        // line's newline.
        if (vendor >> id && id == "0403") return true;
    }
    return false;
}

}  // namespace

TEST(FtdiD2XXDriver, ListsNoDeviceWhenNoneIsAttached)
{
    if (FtdiDeviceAttached()) GTEST_SKIP() << "an FTDI device is attached";
    qvp::TFtdiD2XXDriver driver;
    // The count, the list and the handle start with wrong values, so the checks show that the
    // driver overwrites them: 99 becomes 0, three entries become none and 77 becomes 0.
    std::uint32_t count = 99;
    EXPECT_EQ(driver.CreateDeviceInfoList(count), qvp::TD2XXStatus::Ok);
    EXPECT_EQ(count, 0u);
    std::vector<qvp::TD2XXDeviceInfo> devices(3);
    EXPECT_EQ(driver.GetDeviceInfoList(devices), qvp::TD2XXStatus::Ok);
    EXPECT_TRUE(devices.empty());
    qvp::TD2XXHandle handle = 77;
    EXPECT_NE(driver.OpenBySerialNumber("FT000000", handle), qvp::TD2XXStatus::Ok);
    EXPECT_EQ(handle, 0u);
}

TEST(FtdiD2XXDriver, RefusesUnknownHandles)
{
    // Nothing is opened on this driver, so 1234 is unknown to it, and so is 0, the value a failed
    // open leaves.
    qvp::TFtdiD2XXDriver driver;
    std::uint8_t byte = 0;
    std::uint32_t n = 5, rx = 5, tx = 5, events = 5;
    EXPECT_EQ(driver.Read(1234, &byte, 1, n), qvp::TD2XXStatus::InvalidHandle);
    // A refused read also resets the byte count, here from 5 to 0.
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(driver.Write(1234, &byte, 1, n), qvp::TD2XXStatus::InvalidHandle);
    EXPECT_EQ(driver.GetStatus(1234, rx, tx, events), qvp::TD2XXStatus::InvalidHandle);
    EXPECT_EQ(driver.SetBaudRate(0, 9600), qvp::TD2XXStatus::InvalidHandle);
    EXPECT_EQ(driver.Purge(0, qvp::PurgeRx), qvp::TD2XXStatus::InvalidHandle);
    EXPECT_EQ(driver.GetCommState(0), qvp::TD2XXStatus::InvalidHandle);
    EXPECT_EQ(driver.Close(0), qvp::TD2XXStatus::InvalidHandle);
}
