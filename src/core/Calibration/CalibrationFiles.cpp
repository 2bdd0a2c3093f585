/*
 * Reads calibration files in text or binary form into a byte record, writes the binary form, and
 * picks one record when a tool has both files. LoadCalibration reads each file whole into memory,
 * ReadCalibrationFile looks at the first byte and passes the stream to ReadBinary or
 * TCalTextReader, and iCompareCalibration then decides whether the user is asked. Malformed
 * content travels as TCalFormatError up to ReadCalibrationFile, which turns it into a return code
 * and a reason. Saving works on a copy of the record, so a failed save leaves the caller's record
 * as it was.
 */
#include "core/Calibration/CalibrationFiles.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/Calibration/CalibrationCompare.h"
#include "core/Calibration/FillGenerator.h"
#include "core/Calibration/LibraryDialogs.h"
#include "core/Logging/LogManager.h"
#include "platform/RegularFile.h"
#include "platform/ReplaceFile.h"

namespace {

using Rec = CalibrationRecord;

// A malformed file, as opposed to an unexpected failure.
class TCalFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A fixed list instead of isspace, which follows the C locale setting and is undefined for
// negative char values.
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One number as scanf's "%lf"/"%f" reads it, in the "C" locale whatever the
// user's locale says: leading white space, an optional sign.
template <typename T>
bool ScanFloat(std::string_view text, std::size_t& pos, T& value)
{
    std::size_t p = pos;
    while (p < text.size() && IsCSpace(text[p]))
        ++p;
    // from_chars takes a minus sign but no plus, so the plus is skipped by hand. The second test
    // keeps "+-5" from being read as -5.
    if (p < text.size() && text[p] == '+') {
        ++p;
        if (p < text.size() && text[p] == '-')
            return false;
    }
    const char* first = text.data() + p;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec == std::errc::invalid_argument)
        return false;
    // from_chars leaves `value` alone here but still sets `end` past the number, so the exponent's
    // sign can be looked up in the matched text. "1e999" becomes infinity, "-1e999" minus infinity
    // and "1e-999" zero.
    if (ec == std::errc::result_out_of_range) {
        // scanf gives infinity on overflow and zero on underflow instead of failing.
        const std::string_view pattern(first, static_cast<std::size_t>(end - first));
        const bool tiny = pattern.find("e-") != std::string_view::npos || pattern.find("E-") != std::string_view::npos;
        value = tiny ? T(0) : std::numeric_limits<T>::infinity();
        if (*first == '-')
            value = -value;
    }
    // The position moves only on success, so after a failure the caller is still where it was.
    pos = static_cast<std::size_t>(end - text.data());
    return true;
}

// Up to `max` numbers as "%lf %lf ..." reads them; the count read.
std::size_t ScanDoubles(std::string_view text, double* out, std::size_t max)
{
    // Stops at the first text that is not a number and reports no error; callers judge the count.
    // "1 2 abc 3" gives 2, and whatever follows the last number wanted is not looked at.
    std::size_t pos = 0;
    std::size_t n = 0;
    while (n < max && ScanFloat(text, pos, out[n]))
        ++n;
    return n;
}

// "%lu" with a 32-bit unsigned long: decimal digits, an optional sign; an
// out-of-range value gives 0xFFFFFFFF.
bool ScanUnsigned(std::string_view text, std::size_t& pos, std::uint32_t& value)
{
    std::size_t p = pos;
    while (p < text.size() && IsCSpace(text[p]))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    const std::size_t digitsStart = p;
    std::uint64_t v = 0;
    bool overflow = false;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        v = v * 10 + static_cast<std::uint64_t>(text[p] - '0');
        // Clamping at each digit keeps the 64-bit sum from wrapping however many digits follow:
        // the largest value it can reach is 0xFFFFFFFF * 10 + 9.
        if (v > 0xFFFFFFFFu) {
            overflow = true;
            v = 0xFFFFFFFFu;
        }
        ++p;
    }
    // A sign alone is no number; position and value stay untouched.
    if (p == digitsStart)
        return false;
    // A minus sign wraps modulo 2^32, so "-5" gives 0xFFFFFFFB, but a number that overflowed gives
    // 0xFFFFFFFF whatever its sign.
    if (overflow)
        value = 0xFFFFFFFFu;
    else
        value = negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(v)) : static_cast<std::uint32_t>(v);
    pos = p;
    return true;
}

std::string LineText(int number)
{
    return "line " + std::to_string(number);
}

// The ".cal" reader: numbered lines, read forward once.
class TCalTextReader {
public:
    TCalTextReader(std::istream& in, Rec& record) : In(in), R(record) {}

    void Read();

private:
    // Moves on to line `number`; false when the file ends before it.
    bool Seek(int number);
    const std::string& Need(int number);  // the line, or a format error
    void NeedNumbers(int number, std::string_view text, double* out, std::size_t count);
    // Only adds bits, so the flags must be zeroed once before the first call.
    void SetFlags(std::uint16_t bits) { R.SetUInt16(Rec::FlagsOffset, static_cast<std::uint16_t>(R.Flags() | bits)); }
    [[noreturn]] void Fail(int number, const std::string& what) const
    {
        throw TCalFormatError(LineText(number) + ": " + what);
    }

    std::istream& In;
    Rec& R;
    // The current line, without its line ending. Need returns a reference to it, so the text is
    // valid only until the next Seek that moves on.
    std::string Line;
    // Counts from 1; 0 means nothing has been read yet.
    int LineNumber = 0;
    // Once set, Seek returns false for each number, even that of the last line read.
    bool Ended = false;
};

// Reads forward only: asking again for the current line succeeds at once, while a line already
// passed gives false. Skipped lines go through the same length check as wanted ones. A last line
// without a line feed still counts as a line.
bool TCalTextReader::Seek(int number)
{
    while (!Ended && LineNumber < number) {
        Line.clear();
        std::streambuf* sb = In.rdbuf();
        int c = sb->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            Ended = true;
            break;
        }
        ++LineNumber;
        while (c != std::char_traits<char>::eof() && c != '\n') {
            // Checked before the character is added, so 2046 characters pass and the 2047th fails.
            // A carriage return counts, as it is removed only afterwards.
            if (Line.size() >= CalMaxLineLength)
                Fail(LineNumber, "longer than " + std::to_string(CalMaxLineLength) + " characters");
            Line.push_back(static_cast<char>(c));
            c = sb->sbumpc();
        }
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
    }
    return !Ended && LineNumber == number;
}

const std::string& TCalTextReader::Need(int number)
{
    if (!Seek(number))
        Fail(number, "missing (the file ends early)");
    return Line;
}

// Extra text after the wanted numbers is accepted: "1 2 3 note" satisfies a count of 3. Numbers
// read before a shortfall are already in `out` when the error is thrown.
void TCalTextReader::NeedNumbers(int number, std::string_view text, double* out, std::size_t count)
{
    const std::size_t got = ScanDoubles(text, out, count);
    if (got < count)
        Fail(number, "expected " + std::to_string(count) + " numbers, found " + std::to_string(got));
}

// Asks for the file's lines in rising order, which Seek requires. Lines it does not ask for, such
// as 4, 8 and 10, may hold anything within the length limit. Values go into the record as they are
// read, so a format error leaves it partly filled.
void TCalTextReader::Read()
{
    R.SetByte(Rec::KindOffset, Rec::KindText);
    R.SetByte(Rec::SerialOffset, 0);
    R.SetFloat(Rec::VersionOffset, 2.0f);

    {
        const std::string& line = Need(3);
        std::size_t pos = 0;
        std::uint32_t timestamp = 0;
        if (!ScanUnsigned(line, pos, timestamp))
            Fail(3, "no time stamp");
        R.SetUInt32(Rec::TimestampOffset, timestamp);
        float version = 0;
        if (ScanFloat(line, pos, version))
            R.SetFloat(Rec::VersionOffset, version);
        // Clears the bytes left by the fill, since SetFlags can only add bits from here on.
        R.SetUInt16(Rec::FlagsOffset, 0);
    }

    double v[9];
    for (int i = 0; i < 3; ++i) {
        const int n = 5 + i;
        const std::size_t got = ScanDoubles(Need(n), v, 9);
        // Nine numbers are three linear, three square and three cube terms of one row; three are
        // the linear terms alone. Any other count, such as 6, is an error, as a set of terms would
        // be missing.
        if (got != 9 && got != 3)
            Fail(n, "expected 9 or 3 accelerometer numbers, found " + std::to_string(got));
        for (int j = 0; j < 3; ++j) {
            R.SetDouble(Rec::AccelMatrixOffset + 24 * i + 8 * j, v[j]);
            R.SetDouble(Rec::AccelSquareOffset + 24 * i + 8 * j, got == 9 ? v[3 + j] : 0.0);
            R.SetDouble(Rec::AccelCubeOffset + 24 * i + 8 * j, got == 9 ? v[6 + j] : 0.0);
        }
        // One short row is enough to mark the whole record linear-only, even if the other rows had
        // nine numbers.
        if (got == 3)
            SetFlags(Rec::FlagLinearOnly);
    }

    NeedNumbers(9, Need(9), v, 3);
    for (int i = 0; i < 3; ++i)
        R.SetDouble(Rec::AccelOffsetsOffset + 8 * i, v[i]);

    for (int i = 0; i < 3; ++i) {
        NeedNumbers(11 + i, Need(11 + i), v, 4);
        // Four coefficients per axis make each row 32 bytes.
        for (int k = 0; k < 4; ++k)
            R.SetDouble(Rec::AccelPolynomialOffset + 32 * i + 8 * k, v[k]);
    }

    NeedNumbers(15, Need(15), v, 2);
    R.SetDouble(Rec::TempScaleOffset, v[0]);
    R.SetDouble(Rec::TempOffsetOffset, v[1]);

    NeedNumbers(17, Need(17), v, 1);
    R.SetDouble(Rec::MagReferenceTempOffset, v[0]);

    for (int k = 0; k < 7; ++k) {
        NeedNumbers(18 + k, Need(18 + k), v, 3);
        for (int j = 0; j < 3; ++j)
            R.SetDouble(Rec::MagScaleOffset + 24 * k + 8 * j, v[j]);
    }

    NeedNumbers(26, Need(26), v, 1);
    R.SetDouble(Rec::MagNanoTeslaPerVoltOffset, v[0]);

    for (int i = 0; i < 3; ++i) {
        const int n = 27 + i;
        const std::string& line = Need(n);
        if (line.size() < 4)
            Fail(n, "axis line too short");
        const char letter = line[3];
        // Each branch below sets it or ends in Fail, which does not return.
        int axis;
        if (letter == 'X' || letter == 'x')
            axis = 0;
        else if (letter == 'Y' || letter == 'y')
            axis = 1;
        else if (letter == 'Z' || letter == 'z')
            axis = 2;
        else
            Fail(n, "axis letter is not X, Y or Z");
        R.SetInt16(Rec::MagAxisMapOffset + 2 * i, static_cast<std::int16_t>(axis));
        // Any character other than '+' counts as minus.
        R.SetDouble(Rec::MagAxisSignOffset + 8 * i, line[2] == '+' ? 1.0 : -1.0);
    }

    for (const int n : {30, 31}) {
        const std::string& line = Need(n);
        NeedNumbers(n, line.size() > 2 ? std::string_view(line).substr(2) : std::string_view(), v, 1);
        if (n == 30 && v[0] == 1.0)
            SetFlags(Rec::FlagInverted);
    }
    R.SetByte(Rec::BasicPartReadOffset, 0xFF);
    // State 1 says there is no gyro part. It stands until all gyro rows are in, so a file that
    // ends after the basic part keeps it.
    R.SetByte(Rec::SectionStateOffset, 1);

    // A file may end after its basic part.
    if (!Seek(32) || Line.size() < 2 || !Seek(33) || Line.size() < 2)
        return;

    // The count of scale factors fixes the gyro count for the whole section: the offsets must
    // supply as many numbers, and the cosines as many rows. Three gyros is the case without a
    // flag.
    const std::size_t sensors = ScanDoubles(Line, v, 7);
    switch (sensors) {
    case 3: break;
    case 4: SetFlags(Rec::FlagFourGyros); break;
    case 6: SetFlags(Rec::FlagSixGyros); break;
    case 7: SetFlags(Rec::FlagSevenGyros); break;
    default: Fail(33, "expected 3, 4, 6 or 7 gyro scale factors, found " + std::to_string(sensors));
    }
    const int count = static_cast<int>(sensors);
    for (int k = 0; k < count; ++k)
        R.SetDouble(R.GyroScaleAt(k), v[k]);

    NeedNumbers(34, Need(34), v, sensors);
    for (int k = 0; k < count; ++k)
        R.SetDouble(R.GyroOffsetAt(k), v[k]);

    for (int k = 0; k < count; ++k) {
        const int n = 36 + k;
        NeedNumbers(n, Need(n), v, 3);
        for (int j = 0; j < 3; ++j)
            R.SetDouble(R.GyroCosinesAt(k) + 8 * j, v[j]);
    }
    // Set only after the last cosine row; iCompareCalibration compares gyros only when it finds 0
    // here.
    R.SetByte(Rec::SectionStateOffset, 0);

    const int countLine = 37 + count;
    if (!Seek(countLine - 1) || !Seek(countLine))
        return;
    std::size_t pos = 0;
    std::uint32_t blocks = 0;
    // Text that is not a number means no temperature block, whereas a written 0 is refused below
    // like any count but 1.
    if (!ScanUnsigned(Line, pos, blocks)) {
        R.SetUInt32(Rec::GyroTempBlockCountOffset, 0);
        return;
    }
    if (blocks != 1)
        Fail(countLine, "gyro temperature block count must be 1, found " + std::to_string(blocks));
    R.SetUInt32(Rec::GyroTempBlockCountOffset, blocks);
    for (int b = 0; b < 2; ++b) {
        const int n = countLine + 1 + b;
        // Room for one number more than the six wanted, so that a seventh is noticed and refused.
        double w[7];
        const std::size_t got = ScanDoubles(Need(n), w, 7);
        if (got != 6)
            Fail(n, "expected exactly 6 numbers, found " + std::to_string(got));
        const std::size_t base = b == 0 ? Rec::GyroTempBlock1Offset : Rec::GyroTempBlock2Offset;
        for (int j = 0; j < 6; ++j)
            R.SetDouble(base + 8 * j, w[j]);
    }
}

// Overwrites the record with exactly Size bytes; anything after them stays unread in the stream. A
// short file has already replaced the front of the record when the error is thrown.
void ReadBinary(std::istream& in, Rec& record)
{
    const std::streamsize got =
        in.rdbuf()->sgetn(reinterpret_cast<char*>(record.Bytes.data()), static_cast<std::streamsize>(Rec::Size));
    if (got != static_cast<std::streamsize>(Rec::Size))
        throw TCalFormatError("binary calibration holds " + std::to_string(got) + " of " + std::to_string(Rec::Size) +
                              " bytes");
    // The version of the old form is derived from its flags, 2.0 with six gyros and 1.0 otherwise.
    // The section state becomes nonzero, which iCompareCalibration takes as having no gyro part.
    if (record.Kind() == Rec::KindOldBinary) {
        record.SetFloat(Rec::VersionOffset, (record.Flags() & Rec::FlagSixGyros) ? 2.0f : 1.0f);
        record.SetByte(Rec::SectionStateOffset, 0xFF);
    }
}

// No calibration file comes near this: a larger one is none of ours.
constexpr std::uint64_t MaxCalibrationFileBytes = 16ull * 1024 * 1024;

// A folder, a pipe or a device of that name does not count as a file (a
// pipe would hold the reader until someone wrote to it): only a regular
// file is read, whole, into `in`.
bool OpenCalibrationFile(const std::string& path, std::istringstream& in)
{
    qvp::TRegularFile file;
    std::string bytes;
    // Each failure gives the same false, and LoadCalibration then goes on as if that file were not
    // there.
    if (file.Open(path, MaxCalibrationFileBytes) != qvp::TRegularFile::EOpen::Opened || !file.ReadAll(bytes))
        return false;
    in.str(std::move(bytes));
    return true;
}

}  // namespace

// `destination` is overwritten from the start, also when 1 is returned, so pass a scratch record
// if the old contents matter. LoadCalibration does this with two local records.
int ReadCalibrationFile(std::istream& file, CalibrationRecord& destination, TFillGenerator* fill, std::string* reason)
{
    try {
        // Bytes that the text form does not set keep the fill value, so the fill has to come
        // before the read.
        if (fill) {
            for (auto& b : destination.Bytes)
                b = fill->NextByte();
        } else {
            destination.Fill(0xFF);
        }
        const int first = file.rdbuf() ? file.rdbuf()->sgetc() : std::char_traits<char>::eof();
        if (first == Rec::KindOldBinary || first == Rec::KindBinary)
            ReadBinary(file, destination);
        else
            TCalTextReader(file, destination).Read();
        return 0;
    } catch (const TCalFormatError& e) {
        // A malformed file is an expected result and is only returned; the catch below also
        // reports to the user.
        if (reason)
            *reason = e.what();
        return 1;
    } catch (const std::exception& e) {
        if (reason)
            *reason = e.what();
        ReportLibraryError(KR7CalibSource, __LINE__, e.what());
        return 1;
    }
}

// Changes the kind and serial number in `record` before writing, so they stay changed even if the
// write fails.
bool WriteCalibrationFile(std::ostream& file, const std::string& serial, CalibrationRecord& record)
{
    try {
        record.SetByte(Rec::KindOffset, Rec::KindBinary);
        record.SetSerialNumber(serial);
        file.write(reinterpret_cast<const char*>(record.Bytes.data()), static_cast<std::streamsize>(Rec::Size));
        // Flushed before the state is tested, so that an error held back by buffering still shows
        // in good().
        file.flush();
        return !file.good();
    } catch (const std::exception& e) {
        ReportLibraryError(KR7CalibSource, __LINE__, e.what());
        return true;
    }
}

ESaveCalibration SaveCalibrationFile(const std::filesystem::path& path, const std::string& serial,
                                     CalibrationRecord& record)
{
    // The record takes the header of the file only once the file exists.
    CalibrationRecord written = record;
    // The whole file is built in memory first, so a failure while writing the record never reaches
    // the file at `path`.
    std::ostringstream bytes;
    if (WriteCalibrationFile(bytes, serial, written))
        return ESaveCalibration::WriteFailed;
    switch (qvp::ReplaceFile(path, bytes.str())) {
    case qvp::EReplaceFile::Done:
        // Only here does the caller's record take the new kind and serial number.
        record = written;
        return ESaveCalibration::Saved;
    case qvp::EReplaceFile::CannotCreate: return ESaveCalibration::CannotCreate;
    case qvp::EReplaceFile::WriteFailed:
    case qvp::EReplaceFile::SurveyFile: break;
    }
    return ESaveCalibration::WriteFailed;
}

// `destination` is assigned only just before 0 is returned, so the results 1 and 2 leave it
// unchanged. A `status` that is not empty does not mean failure: it is also set with result 0 when
// the calibration was loaded but the \".calb\" file could not be saved.
int LoadCalibration(const std::string& basePath, const std::string& serial, CalibrationRecord& destination,
                    std::string& status)
{
    try {
        TFillGenerator generator(serial);
        const std::string calPath = basePath + ".cal";
        const std::string calbPath = basePath + ".calb";
        status.clear();

        CalibrationRecord cal;
        CalibrationRecord calb;
        bool haveCal = false;
        bool haveCalb = false;
        std::string reason;

        if (std::istringstream in; OpenCalibrationFile(calPath, in)) {
            // A damaged \".cal\" ends the load with 2 before the \".calb\" is tried, so a good
            // \".calb\" does not stand in for it.
            if (ReadCalibrationFile(in, cal, &generator, &reason) != 0) {
                status = "Error reading (.cal) calibration file " + calPath;
                TLogManager::Instance().SoftwareLog().Warn(status + ": " + reason, __FILE__, __LINE__);
                return 2;
            }
            haveCal = true;
        }
        if (std::istringstream in; OpenCalibrationFile(calbPath, in)) {
            if (ReadCalibrationFile(in, calb, nullptr, &reason) != 0) {
                status = "Error reading (.calb) calibration file " + calbPath;
                TLogManager::Instance().SoftwareLog().Warn(status + ": " + reason, __FILE__, __LINE__);
                return 2;
            }
            haveCalb = true;
        }
        if (!haveCal && !haveCalb) {
            status = "Could not open calibration file " + calbPath + " or " + calPath;
            return 1;
        }

        const CalibrationRecord* chosen = haveCalb ? &calb : &cal;
        if (haveCal && haveCalb) {
            // The \".cal\" record is passed first, so 1 means the \".calb\" is newer and 2 that
            // the \".cal\" is.
            switch (iCompareCalibration(cal, calb)) {
            case 0: chosen = &calb; break;
            case 1:
                chosen = ConfirmBox("Found calibration " + calbPath + " that is more recent than " + calPath +
                                        ".\nShould I use the more recent calibration?",
                                    true)
                             ? &calb
                             : &cal;
                break;
            case 2:
                if (ConfirmBox("Found calibration " + calPath + " that is more recent than " + calbPath +
                                   ".\nShould I use the more recent calibration?",
                               true)) {
                    chosen = &cal;
                    // The file is written only after a yes. A successful save also gives `cal` the
                    // binary kind and the serial number, which then reach `destination`; a failed
                    // one is logged and the \".cal\" values are still used.
                    if (ConfirmBox("Should I update the " + calbPath + " file to the newer version?", true) &&
                        SaveCalibrationFile(calbPath, serial, cal) != ESaveCalibration::Saved) {
                        status = "Error saving calibration file " + calbPath;
                        TLogManager::Instance().SoftwareLog().Warn(status, __FILE__, __LINE__);
                    }
                } else {
                    chosen = &calb;
                }
                break;
            default:
                chosen = ConfirmBox("Found calibration " + calPath + " different from " + calbPath +
                                        " but with the same time stamp.\nShould I use the latter file?",
                                    true)
                             ? &calb
                             : &cal;
                break;
            }
        } else if (haveCal) {
            // With only a \".cal\" present the \".calb\" is created without asking. Failure is no
            // reason to refuse the calibration, so it ends up in `status` and the log only.
            switch (SaveCalibrationFile(calbPath, serial, cal)) {
            case ESaveCalibration::Saved: break;
            case ESaveCalibration::CannotCreate:
                status = "Could not open new-style calibration file " + calbPath;
                break;
            case ESaveCalibration::WriteFailed: status = "Error saving calibration file " + calbPath; break;
            }
            if (!status.empty())
                TLogManager::Instance().SoftwareLog().Warn(status, __FILE__, __LINE__);
        }
        destination = *chosen;
        return 0;
    } catch (const std::exception& e) {
        ReportLibraryError(KR7CalibSource, __LINE__, e.what());
        return 2;
    }
}

// Dots, slashes and spaces are refused, so the text cannot add a folder or an extension to a path.
// \"AB-12_3\" passes, \"AB.12\" does not. Letters outside ASCII fail too, since the ranges are
// compared directly.
bool IsPlainSerialNumber(std::string_view serial)
{
    if (serial.empty() || serial.size() > Rec::SerialMaxLength)
        return false;
    for (const char c : serial) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                           c == '_';
        if (!plain)
            return false;
    }
    return true;
}
