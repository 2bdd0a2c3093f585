#pragma once
#include <string_view>

#include "core/Calibration/CalibrationRecord.h"

// The tool's answer: a first line, 3280 bytes as hexadecimal pairs in CR LF
// ended lines, then optionally ':' and the Adler-32 sums A and B as four hex
// digits each. 0 when read and the checksum (if any) matches, 1 otherwise.
int ParseCalibrationHex(std::string_view text, CalibrationRecord& destination);
