/*
 * Supplies the calibration tests with file text, raw access to record bytes, a synthetic record
 * and scripted dialog answers. Text is built as a list of lines that a test may edit before Join
 * turns it into a file. The byte helpers copy values straight to and from the record's storage, so
 * a test can check a field's position without relying on the record's accessors. A synthetic
 * record can be passed on to ToolAnswer, which prints it as hex and can append the checksum
 * computed over the same bytes.
 */
#include "tests/core/Calibration/CalFixture.h"

#include <bit>
#include <cstdio>

#include <zlib.h>

static_assert(std::endian::native == std::endian::little, "the byte readers below assume a little-endian host");

namespace calfix {

std::vector<std::string> FourGyroLines()
{
    return {
        "Quovane calibration",                                   // 1
        "Tool QV123",                                            // 2
        "1700000000 2.5",                                        // 3
        "Accelerometer A | S | C",                               // 4
        "1.01 0.02 -0.03 1e-4 2e-4 3e-4 -1e-6 -2e-6 -3e-6",      // 5
        "0.04 0.99 0.05 4e-4 5e-4 6e-4 -4e-6 -5e-6 -6e-6",       // 6
        "-0.06 0.07 1.02 7e-4 8e-4 9e-4 -7e-6 -8e-6 -9e-6",      // 7
        "Offsets",                                               // 8
        "1.0001 0.9998 1.0003",                                  // 9
        "Temperature polynomials",                               // 10
        "1e-9 2e-7 3e-5 0.004",                                  // 11
        "5e-9 6e-7 7e-5 0.008",                                  // 12
        "9e-9 1e-7 1.1e-5 0.012",                                // 13
        "Temperature sensor",                                    // 14
        "0.0806 -273.15",                                        // 15
        "Magnetometer",                                          // 16
        "25.5",                                                  // 17
        "1.1 1.2 1.3",                                           // 18 scale factors
        "0.01 0.02 0.03",                                        // 19 scale temperature
        "-0.5 0.25 0.125",                                       // 20 offsets
        "0.001 0.002 0.003",                                     // 21 offset temperature
        "1 0.1 0.2",                                             // 22 matrix rows
        "0.3 1 0.4",                                             // 23
        "0.5 0.6 1",                                             // 24
        "nT per volt",                                           // 25
        "50000",                                                 // 26
        "X=+Y",                                                  // 27
        "Y=-X",                                                  // 28
        "Z=+Z",                                                  // 29
        "I=1.0",                                                 // 30
        "R=0",                                                   // 31
        "Gyro sensors",                                          // 32
        "1000.5 1001.5 1002.5 1003.5",                           // 33
        "0.1 0.2 0.3 0.4",                                       // 34
        "Direction cosines",                                     // 35
        "1 0 0",                                                 // 36
        "0 1 0",                                                 // 37
        "0.7071 0.7071 0",                                       // 38
        "0 0.7071 0.7071",                                       // 39
        "Gyro temperature",                                      // 40
        "1",                                                     // 41
        "1 2 3 4 5 6",                                           // 42
        "7 8 9 10 11 12",                                        // 43
    };
}

// The last line gets a line end as well, and an empty string becomes a blank line.
std::string Join(const std::vector<std::string>& lines, const char* eol)
{
    std::string s;
    for (const auto& l : lines)
        s += l + eol;
    return s;
}

// The count must not exceed lines.size(), or the end iterator would lie past the vector.
std::string FirstLines(const std::vector<std::string>& lines, std::size_t lastLine)
{
    return Join(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(lastLine)));
}

// Copies with memcpy because fields need not be aligned: the axis signs start at 1610, which is
// not a multiple of 8. The caller must keep offset + 8 within the record.
double DoubleAt(const CalibrationRecord& r, std::size_t offset)
{
    double v;
    std::memcpy(&v, r.Bytes.data() + offset, sizeof v);
    return v;
}

std::uint32_t UInt32At(const CalibrationRecord& r, std::size_t offset)
{
    std::uint32_t v;
    std::memcpy(&v, r.Bytes.data() + offset, sizeof v);
    return v;
}

std::uint16_t UInt16At(const CalibrationRecord& r, std::size_t offset)
{
    std::uint16_t v;
    std::memcpy(&v, r.Bytes.data() + offset, sizeof v);
    return v;
}

std::int16_t Int16At(const CalibrationRecord& r, std::size_t offset)
{
    std::int16_t v;
    std::memcpy(&v, r.Bytes.data() + offset, sizeof v);
    return v;
}

float FloatAt(const CalibrationRecord& r, std::size_t offset)
{
    float v;
    std::memcpy(&v, r.Bytes.data() + offset, sizeof v);
    return v;
}

void PutDouble(CalibrationRecord& r, std::size_t offset, double v)
{
    std::memcpy(r.Bytes.data() + offset, &v, sizeof v);
}

void PutUInt32(CalibrationRecord& r, std::size_t offset, std::uint32_t v)
{
    std::memcpy(r.Bytes.data() + offset, &v, sizeof v);
}

CalibrationRecord SampleRecord(const std::string& serial, std::uint32_t timestamp)
{
    CalibrationRecord r;
    // The pattern goes in first and the fields below overwrite parts of it. As 37 is odd, the
    // bytes run through all 256 values before repeating, starting 11, 48, 85, so a shifted or
    // swapped byte shows up.
    for (std::size_t i = 0; i < r.Bytes.size(); ++i)
        r.Bytes[i] = static_cast<std::uint8_t>((i * 37 + 11) & 0xFF);
    r.Bytes[0] = '^';
    // Nine bytes are cleared but at most eight copied, so byte 9 remains a terminating zero even
    // when a longer serial number is cut.
    std::memset(r.Bytes.data() + 1, 0, 9);
    std::memcpy(r.Bytes.data() + 1, serial.data(), serial.size() < 8 ? serial.size() : 8);
    const float version = 2.0f;
    std::memcpy(r.Bytes.data() + 10, &version, 4);
    r.Bytes[14] = 0;
    PutUInt32(r, 492, timestamp);
    for (int k = 0; k < 9; ++k)
        PutDouble(r, 496 + 8 * k, 1.0 + 0.01 * k);
    // Selects the four-gyro layout, to which the zero byte 14 above and the zero temperature block
    // count below belong.
    const std::uint16_t flags = 0x20;
    std::memcpy(r.Bytes.data() + 1826, &flags, 2);
    PutUInt32(r, 2696, 0);
    return r;
}

// Prints the low half of the checksum before the high half: a sum of 0x11E60398 becomes
// ":039811e6". The text takes nine characters and a terminator, which fit the buffer.
std::string ZlibTrailer(const CalibrationRecord& r)
{
    const uLong sum = adler32(adler32(0L, Z_NULL, 0), r.Bytes.data(), static_cast<uInt>(r.Bytes.size()));
    char text[16];
    std::snprintf(text, sizeof text, ":%04lx%04lx", sum & 0xFFFF, (sum >> 16) & 0xFFFF);
    return text;
}

std::string ToolAnswer(const CalibrationRecord& r, bool trailer, bool lowerCase)
{
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string s = "N\r\n";
    // The 3280 bytes give 102 full lines and a rest of 16 bytes. That rest gets no line end here,
    // so the trailer follows its digits on the same line. The lowerCase choice affects these
    // digits but not the trailer.
    for (std::size_t i = 0; i < r.Bytes.size(); ++i) {
        s.push_back(digits[r.Bytes[i] >> 4]);
        s.push_back(digits[r.Bytes[i] & 0xF]);
        if (i % 32 == 31)
            s += "\r\n";
    }
    if (trailer)
        s += ZlibTrailer(r) + "\r\n";
    return s;
}

// The scope holds pointers to Ui and Dialogs and is declared after them, so it is built when both
// exist and destroyed before either. Answers are queued in the order the boxes will ask for them.
TScriptedBoxes::TScriptedBoxes(std::vector<std::int32_t> answers) : scope_(&Ui, &Dialogs)
{
    for (const std::int32_t a : answers)
        Dialogs.Press(a);
}

TScriptedBoxes::~TScriptedBoxes() = default;

}  // namespace calfix
