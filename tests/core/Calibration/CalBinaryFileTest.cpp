/*
 * Checks that a calibration record survives being written and read in its fixed-size binary form,
 * and that its fields sit at the expected bytes. Records come from text lines or a sample, pass
 * through the writer and reader on streams, and are compared byte by byte. The two report
 * differently: the writer returns false on success, the reader 0. Writing also changes the record
 * passed in.
 */
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/Calibration/CalibrationFiles.h"
#include "tests/core/Calibration/CalFixture.h"
#include "tests/support/TempDir.h"

using namespace calfix;

namespace {

CalibrationRecord ReadFromText()
{
    std::istringstream in(Join(FourGyroLines()));
    CalibrationRecord r;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(ReadCalibrationFile(in, r, nullptr), 0);
    return r;
}

}  // namespace

TEST(CalBinaryFile, TextRecordRoundTripsThroughCalbByteForByte)
{
    TTempDir dir;
    CalibrationRecord record = ReadFromText();
    // Copied first, since writing alters the header of record itself.
    const CalibrationRecord before = record;
    {
        // The inner scope closes the stream, so all bytes are on disk before the file is read.
        std::ofstream out(dir / "QV123.calb", std::ios::binary);
        ASSERT_FALSE(WriteCalibrationFile(out, "QV123", record)) << "false means success";
    }
    // Writing marks the record as the binary form of this tool.
    EXPECT_EQ(record.Bytes[0], '^');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.Bytes.data() + 1)), "QV123");
    // The marker takes byte 0 and the serial number bytes 1 to 9; everything from byte 10 on must
    // be untouched.
    EXPECT_TRUE(std::equal(before.Bytes.begin() + 10, before.Bytes.end(), record.Bytes.begin() + 10));

    const std::string file = ReadFileBytes(dir.Path() / "QV123.calb");
    ASSERT_EQ(file.size(), CalibrationRecord::Size);
    EXPECT_EQ(0, std::memcmp(file.data(), record.Bytes.data(), file.size()));

    std::ifstream in(dir / "QV123.calb", std::ios::binary);
    CalibrationRecord back;
    back.Fill(0);
    ASSERT_EQ(ReadCalibrationFile(in, back, nullptr), 0);
    EXPECT_EQ(back, record);
}

TEST(CalBinaryFile, SerialNumberIsCutToEightBytesWithItsNul)
{
    CalibrationRecord record = SampleRecord("", 1);
    std::ostringstream out;
    // Ten characters are given; A to H fill bytes 1 to 8 and byte 9 holds the NUL.
    ASSERT_FALSE(WriteCalibrationFile(out, "ABCDEFGHIJ", record));
    EXPECT_EQ(record.SerialNumber(), "ABCDEFGH");
    EXPECT_EQ(record.Bytes[9], 0);
    EXPECT_EQ(out.str().size(), CalibrationRecord::Size);
}

TEST(CalBinaryFile, OlderBinaryFormReadsToTheSameRecordWithItsVersionAndSectionState)
{
    CalibrationRecord text = ReadFromText();  // four gyros: flag 0x20, no 0x04
    CalibrationRecord old = text;
    old.Bytes[0] = '!';
    const std::string bytes(reinterpret_cast<const char*>(old.Bytes.data()), old.Bytes.size());
    {
        std::istringstream in(bytes);
        CalibrationRecord r;
        ASSERT_EQ(ReadCalibrationFile(in, r, nullptr), 0);
        CalibrationRecord expected = old;
        const float one = 1.0f;
        // Reading the '!' form fills in 1.0 at offset 10 and 0xFF at byte 14, and keeps the
        // marker.
        std::memcpy(expected.Bytes.data() + 10, &one, 4);
        expected.Bytes[14] = 0xFF;
        EXPECT_EQ(r, expected);
    }
    // Six gyros make the older form version 2.0.
    const std::uint16_t six = 0x04;
    std::memcpy(old.Bytes.data() + 1826, &six, 2);
    std::istringstream in(std::string(reinterpret_cast<const char*>(old.Bytes.data()), old.Bytes.size()));
    CalibrationRecord r;
    ASSERT_EQ(ReadCalibrationFile(in, r, nullptr), 0);
    EXPECT_EQ(FloatAt(r, 10), 2.0f);
    EXPECT_EQ(r.Bytes[14], 0xFF);
}

TEST(CalBinaryFile, TruncatedBinaryFileIsRefused)
{
    // The marker alone, a partial record and one byte too few.
    for (const std::size_t size : {std::size_t(1), std::size_t(100), CalibrationRecord::Size - 1}) {
        std::string bytes(size, '\0');
        bytes[0] = '^';
        std::istringstream in(bytes);
        CalibrationRecord r;
        std::string reason;
        EXPECT_EQ(ReadCalibrationFile(in, r, nullptr, &reason), 1) << size;
        EXPECT_NE(reason.find("of 3280 bytes"), std::string::npos) << reason;
    }
}

TEST(CalBinaryFile, WriteFailureIsReported)
{
    CalibrationRecord r = SampleRecord("QV1", 5);
    std::ofstream closed;  // never opened
    EXPECT_TRUE(WriteCalibrationFile(closed, "QV1", r));
}

TEST(CalibrationRecordAccess, FieldsAreLittleEndianAtOddOffsets)
{
    CalibrationRecord r;
    r.SetDouble(1412, 50000.25);
    r.SetUInt32(492, 0x01020304u);
    r.SetUInt16(1826, 0x0A0B);
    r.SetInt16(1604, -2);
    r.SetFloat(10, 2.5f);
    EXPECT_EQ(DoubleAt(r, 1412), 50000.25);
    // Lowest byte first: 0x01020304 puts 0x04 at 492 and 0x01 at 495.
    EXPECT_EQ(r.Bytes[492], 0x04);
    EXPECT_EQ(r.Bytes[495], 0x01);
    EXPECT_EQ(UInt16At(r, 1826), 0x0A0B);
    EXPECT_EQ(Int16At(r, 1604), -2);
    EXPECT_EQ(FloatAt(r, 10), 2.5f);
    EXPECT_EQ(r.GetDouble(1412), 50000.25);
    EXPECT_EQ(r.GetInt16(1604), -2);
    // Only four bytes remain there, but a double needs eight.
    EXPECT_THROW(r.GetDouble(CalibrationRecord::Size - 4), std::out_of_range);
}

TEST(CalibrationRecordAccess, SerialNumberNeverReadsPastItsField)
{
    CalibrationRecord r;
    // With no NUL anywhere, reading must stop at the field's nine bytes.
    r.Fill('Z');
    EXPECT_EQ(r.SerialNumber(), std::string(9, 'Z'));
    r.SetSerialNumber("QV7");
    EXPECT_EQ(r.SerialNumber(), "QV7");
}
