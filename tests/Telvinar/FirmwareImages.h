#pragma once
// Test ".gbl" images (a header line, data lines as long, the CRC line in
// upper-case digits as the images are written) and the progress lines the
// firmware transfer must post, worked out here from its rules.
#include <cstdio>
#include <string>
#include <vector>

#include "Telvinar/Bootloader/Crc32.h"
#include "tests/support/TempDir.h"

struct TTestImage {
    std::string body;     // every line before the CRC line
    std::string crcLine;  // as stored, with its CR LF

    static std::string DataLine(unsigned seed, unsigned i)
    {
        char text[24];
        std::snprintf(text, sizeof text, "%016X\r\n", seed + i * 0x1111u);
        return text;
    }

    TTestImage(int dataLines, unsigned seed = 0x1000)
    {
        body = "0123456789ABCDEF\r\n";
        for (int i = 0; i < dataLines; ++i) body += DataLine(seed, static_cast<unsigned>(i));
        char text[24];
        std::snprintf(text, sizeof text, "CRC:%08X\r\n",
                      Crc32(reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), TCrc32Parameters()));
        crcLine = text;
    }

    std::size_t LineLength() const { return body.find('\n') + 1; }
    int LineCount() const { return static_cast<int>(body.size() / LineLength()); }
    // Written as "<folder>/Firmware MOD<mod>.gbl"; the path.
    std::string Write(const TTempDir& folder, const std::string& mod) const
    {
        const std::string path = folder / ("Firmware MOD" + mod + ".gbl");
        WriteFileBytes(path, body + crcLine);
        return path;
    }
};

// Step 1: a position of three quarters of each line's percentage, twenty
// waits from 75 by halves, then the finish.
inline std::vector<std::string> SendToUpholeLines(int lineCount)
{
    std::vector<std::string> lines;
    for (int n = 1; n <= lineCount; ++n) {
        const int p = n * 100 / lineCount;
        lines.push_back("P" + std::to_string(p * 3 / 4) + " " + std::to_string(n) + " Lines / " +
                        std::to_string(lineCount) + " Lines\r\n" + std::to_string(p) + " %");
    }
    for (int i = 0; i < 20; ++i) lines.push_back("P" + std::to_string(75 + i / 2) + " Waiting for modem to confirm.");
    lines.push_back("F Finished sending firmware file to modem.");
    return lines;
}

// Step 2 with the simulator's default reports of 1000, 600 and 0 bytes left.
inline std::vector<std::string> TransferToDownholeLines()
{
    return {"P0 Tracking file transfer to Downhole Modem.", "P0 Sent 0% of file", "P40 Sent 40% of file",
            "P100 Sent 100% of file", "F File Transferred To DH Modem.", "M Confirming File Transferred Correctly"};
}

// Step 3 or 4 up to its end: the fixed 25 s, then `failedPolls` polls that
// found the modem asleep.
inline std::vector<std::string> RestartLines(bool uphole, int failedPolls)
{
    const std::string name = uphole ? "UH" : "DH";
    const int base = uphole ? 5 : 50;
    std::vector<std::string> lines = {"P" + std::to_string(base) + " " + name + " Modem processing firmware."};
    const auto waiting = [&](int n) {
        return "P" + std::to_string(base + 45 - n) + " Waiting " + std::to_string(n) + " seconds for " + name +
               " modem to restart";
    };
    for (int n = 45; n > 20; --n) lines.push_back(waiting(n));
    for (int poll = 0, n = 20; poll < failedPolls && n >= 0; ++poll, n -= 2) lines.push_back(waiting(n));
    return lines;
}

inline std::vector<std::string> RestartedLines(bool uphole, int failedPolls)
{
    auto lines = RestartLines(uphole, failedPolls);
    lines.push_back(uphole ? "P50 UH Modem firmware programmed" : "F DH Modem firmware programmed");
    return lines;
}
