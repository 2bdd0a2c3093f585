#pragma once
// Calibration files: the ".cal" text form, the ".calb" binary form (and the
// older '!' binary form) and the loader that chooses between a tool's ".cal"
// and ".calb" files. Plain functions over a byte record; no locks. Unexpected
// failures are shown as the library's "Program Error" report and turned into
// each routine's error value.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "core/Calibration/CalibrationRecord.h"

class TFillGenerator;

// A ".cal" line longer than this (without its line feed) does not fit the
// reader's 2048-byte line buffer and makes the file malformed.
inline constexpr std::size_t CalMaxLineLength = 2046;

// Reads a ".cal", ".calb" or older binary file; the first byte decides the
// form. The record is first filled with 0xFF, or with bytes of `fill` when
// given (text form). Returns 0 when read, 1 when the file is malformed;
// `reason` (optional) then says what was wrong and where.
int ReadCalibrationFile(std::istream& file, CalibrationRecord& destination, TFillGenerator* fill,
                        std::string* reason = nullptr);

// Writes the binary ".calb" form. Sets byte 0 to '^' and stores the serial
// number (cut to 8 bytes) in `record`. Returns true on failure.
bool WriteCalibrationFile(std::ostream& file, const std::string& serial, CalibrationRecord& record);

enum class ESaveCalibration { Saved, CannotCreate, WriteFailed };

// WriteCalibrationFile into `path`, replacing an existing file only once the
// new one is completely on disk. `record` takes the '^' kind and the serial
// number only when the file was saved.
ESaveCalibration SaveCalibrationFile(const std::filesystem::path& path, const std::string& serial,
                                     CalibrationRecord& record);

// Loads base + ".cal" and/or base + ".calb" and asks the user which to use
// when they differ. 0 delivered, 1 no file found, 2 a file could not be read;
// `status` receives the reason.
int LoadCalibration(const std::string& basePath, const std::string& serial, CalibrationRecord& destination,
                    std::string& status);

// A serial number that may become a file name: 1 to 8 letters, digits, '-'
// or '_'.
bool IsPlainSerialNumber(std::string_view serial);
