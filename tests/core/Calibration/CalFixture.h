#pragma once
// Fixtures of the calibration tests: a four-gyro ".cal" file, readers of the
// record's bytes that do not go through the record's own accessors, a tool
// answer built around a record, and a user who answers the library's boxes.
#include <cstdint>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "core/Calibration/CalibrationRecord.h"
#include "platform/UiServices.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/ScriptedDialogs.h"

namespace calfix {

// Lines 1..43 of a full four-gyro file with a temperature block.
std::vector<std::string> FourGyroLines();
std::string Join(const std::vector<std::string>& lines, const char* eol = "\n");
// The file cut after `lastLine` lines.
std::string FirstLines(const std::vector<std::string>& lines, std::size_t lastLine);

double DoubleAt(const CalibrationRecord& r, std::size_t offset);
std::uint32_t UInt32At(const CalibrationRecord& r, std::size_t offset);
std::uint16_t UInt16At(const CalibrationRecord& r, std::size_t offset);
std::int16_t Int16At(const CalibrationRecord& r, std::size_t offset);
float FloatAt(const CalibrationRecord& r, std::size_t offset);
void PutDouble(CalibrationRecord& r, std::size_t offset, double v);
void PutUInt32(CalibrationRecord& r, std::size_t offset, std::uint32_t v);

// A record with distinct, plausible contents and the given serial number.
CalibrationRecord SampleRecord(const std::string& serial, std::uint32_t timestamp);

// "<first line>\r\n", the record as hex lines of 32 bytes ended by CR LF,
// then the trailer (":AAAABBBB" from zlib's adler32) unless `trailer` is
// false.
std::string ToolAnswer(const CalibrationRecord& r, bool trailer = true, bool lowerCase = false);
// The zlib trailer text ":aaaabbbb" of the 3280 bytes.
std::string ZlibTrailer(const CalibrationRecord& r);

// A user-interface thread of the test with scripted answers to the
// library's boxes; records what was shown and on which thread.
class TScriptedBoxes {
public:
    explicit TScriptedBoxes(std::vector<std::int32_t> answers = {});
    ~TScriptedBoxes();
    TScriptedBoxes(const TScriptedBoxes&) = delete;
    TScriptedBoxes& operator=(const TScriptedBoxes&) = delete;

    std::vector<TScriptedDialogs::TAsked> Shown() const { return Dialogs.Asked(); }
    std::thread::id UiThreadId() const { return Ui.ThreadId(); }

    TFakeUiThread Ui;
    TScriptedDialogs Dialogs;

private:
    qvp::TUiServicesScope scope_;
};

}  // namespace calfix
