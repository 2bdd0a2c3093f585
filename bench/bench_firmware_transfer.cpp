// A 256 KB firmware image to both simulated modems over the fake USB device
// paced at 9600 baud (10 bits a byte), on the manual clock. Reports the clock
// time of the five steps against the line time of every byte both ways plus
// the fixed waits of the transfer: 2 s after the CRC line, 25 s and 500 ms
// per restart, and the 2500 ms quiet before the status escape less the
// 500 ms already waited. The simulated modems wake at once.
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Telvinar/Bootloader/Crc32.h"
#include "Telvinar/Bootloader/ModemBootloader.h"
#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ConnectionState.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/sim/lib/SimD2XXDevice.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace {

constexpr std::uint32_t Baud = 9600;
constexpr double FixedWaitsMs = 2000 + 2 * (25000 + 500) + 2000;

// Lines of 128 hexadecimal digits and CR LF, 2016 of them (256 KB and the CRC line).
std::string ImageBytes()
{
    std::string body;
    char digits[16];
    for (unsigned line = 0; line < 2016; ++line) {
        for (unsigned i = 0; i < 16; ++i) {
            std::snprintf(digits, sizeof digits, "%08X", line * 16 + i);
            body += digits;
        }
        body += "\r\n";
    }
    char crc[24];
    std::snprintf(crc, sizeof crc, "CRC:%08X\r\n",
                  Crc32(reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), TCrc32Parameters()));
    return body + crc;
}

void BM_FirmwareTransfer(benchmark::State& state)
{
    const std::string image = ImageBytes();
    TTempDir dir;
    const std::string path = dir / "Firmware MODFSK.gbl";
    WriteFileBytes(path, image);
    double clockMs = 0, lineMs = 0;
    for (auto _ : state) {
        qvp::TManualClock clock{100000};
        qvp::TClockOverride useClock{clock};
        qvp::TFakeD2XXDriver driver;
        qvp::TD2XXDriverOverride useDriver{driver};
        TFakeUiThread ui;
        TScriptedDialogs dialogs;
        qvp::TUiServicesScope services{&ui, &dialogs};
        TProgressView view;
        qvsim::TSimTool tool;
        qvsim::TSimModems modems{tool};
        modems.SetReadyPair("FSK");
        qvsim::TSimD2XXDevice usb(driver, modems, qvp::TFakeD2XXDevice{0, "WL0001", "KRV Wireline Interface R1"});
        TCapturedLog software, comm;
        TActiveConnection active(comm, software);
        if (!active.bConnect()) {
            state.SkipWithError("no link");
            return;
        }
        clock.Advance(3000);  // the escape guard has passed since connecting
        usb.SetBaud(Baud);
        usb.ClearHostBytes();
        const std::size_t sentBefore = modems.Output().History().size();

        TModemBootloader engine(active.ConnectionState().ModemCommunicator(), TGblCrcSettings());
        const std::uint64_t start = clock.TickMs();
        ICommunicator& link = active.GetCommunicator();
        try {
            engine.SendFileToUH(link, view, path);
            engine.TrackTransferToDH(link, view);
            engine.WaitUHRestart(link, view);
            engine.WaitDHRestart(link, view);
            engine.VerifyBootload(link, view);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        clockMs = static_cast<double>(clock.TickMs() - start);
        const double bytes = static_cast<double>(usb.HostBytes().size() + modems.Output().History().size() - sentBefore);
        lineMs = bytes * 10 * 1000 / Baud;
    }
    const double expected = lineMs + FixedWaitsMs;
    state.counters["clock_s"] = clockMs / 1000;
    state.counters["line_s"] = lineMs / 1000;
    state.counters["fixed_s"] = FixedWaitsMs / 1000;
    state.counters["ratio"] = clockMs / expected;
}

}  // namespace

BENCHMARK(BM_FirmwareTransfer)->Unit(benchmark::kMillisecond)->Iterations(1);
