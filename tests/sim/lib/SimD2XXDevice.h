#pragma once
// Carries a simulated endpoint (the tool, or the modems in front of it) over
// a device of the fake D2XX driver, so that the program's USB link talks to
// it as the serial link does over a pseudo-terminal:
//
//   qvp::TFakeD2XXDriver driver;
//   qvp::TD2XXDriverOverride useDriver(driver);
//   qvsim::TSimD2XXDevice usb(driver, modems, {0, "FT123", "KRV Wireline Interface R1"});
//   // the program's TD2XXConn finds, opens and talks to it
//
// No thread: what the host writes is fed at once, and the endpoint's due
// output is collected whenever the host looks for input. A hang-up in that
// output pulls the device out once the host has taken what came before it.
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "tests/sim/lib/SimOutput.h"
#include "tests/support/FakeD2XXDriver.h"

namespace qvsim {

class TSimD2XXDevice : public qvp::ID2XXPeer {
public:
    // Plugs the device into the driver and stands behind it.
    TSimD2XXDevice(qvp::TFakeD2XXDriver& driver, ISimEndpoint& endpoint, const qvp::TFakeD2XXDevice& device);
    // Unplugs it.
    ~TSimD2XXDevice() override;
    TSimD2XXDevice(const TSimD2XXDevice&) = delete;
    TSimD2XXDevice& operator=(const TSimD2XXDevice&) = delete;

    void HostWrote(const std::uint8_t* bytes, std::size_t count) override;
    std::vector<std::uint8_t> DeviceBytes() override;

    struct THostWrite {
        std::uint64_t TickMs;  // on qvp::Clock()
        std::vector<std::uint8_t> Bytes;
    };
    // Every byte the host wrote, in order.
    std::vector<std::uint8_t> HostBytes() const;
    // Each write of the host with its time.
    std::vector<THostWrite> HostWrites() const;
    void ClearHostBytes();
    // Paces every byte both ways at this rate, 10 bits a byte, on
    // qvp::Clock(): a host write returns once its bytes are on the line, and
    // the endpoint's output arrives byte by byte (0: no pacing).
    void SetBaud(std::uint32_t baud);

private:
    qvp::TFakeD2XXDriver& driver_;
    ISimEndpoint& endpoint_;
    std::string serialNumber_;
    mutable std::mutex mutex_;
    std::vector<THostWrite> hostWrites_;
    std::uint32_t baud_ = 0;
    std::uint64_t hostLineFreeUs_ = 0;
    std::uint64_t deviceLineFreeUs_ = 0;
    struct TPacedByte {
        std::uint64_t arrivalUs;
        std::uint8_t byte;
    };
    std::deque<TPacedByte> paced_;
};

}  // namespace qvsim
