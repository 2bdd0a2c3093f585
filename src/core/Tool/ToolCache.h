#pragma once
// The per-tool cache file "<data folder>/Cache/<serial>.cache": one JSON
// object that keeps the tool's calibration answer from one run to the next
// (its "Calibration" member), so the long calibration read is skipped while
// the tool keeps the same calibration. Other members of the file are kept.
//
// The serial number comes from the tool; it names a file only when it is a
// plain serial number (IsToolFileSerial). For any other serial nothing is
// read or written.
#include <string>

#include "core/common/JsonHelper.h"

class TCalibrationCache;
class TQVTool;

// A serial number that may name the tool's cache and calibration files:
// a plain serial number (letters, digits, '-' and '_', at most 8), and not
// the "-" the tool record shows when it knows none.
bool IsToolFileSerial(const std::string& serial);

// "<data folder>/Cache/<serial>.cache"; empty when the serial cannot name a file.
std::string ToolCacheFilePath(const std::string& dataFolder, const std::string& serial);

// The file's object; an empty object when the file cannot be read, its text
// is not JSON, or its JSON is not an object (it then holds no entry).
TJson LoadToolCacheFile(const std::string& path);

// Creates the file's folder when missing, then the file with the text's
// bytes. False, with a log line, when it could not be written.
bool WriteToolCacheFile(const std::string& path, const std::string& text);

// The tool's calibration cache into its file, keeping the file's other
// members ("Calibration" becomes the last one).
void SaveToolCache(const std::string& dataFolder, TQVTool& tool);
// The tool's calibration cache from its file; false when the file holds no
// complete entry.
bool LoadToolCache(const std::string& dataFolder, TQVTool& tool);
bool LoadCachedCalibration(const std::string& dataFolder, const std::string& serial, TCalibrationCache& cache);
