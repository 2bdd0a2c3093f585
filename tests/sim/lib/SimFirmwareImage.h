#pragma once
// A firmware image for the simulated modems: a header line, data lines as
// long, and the CRC line in upper-case digits, as the images are written.
#include <string>

#include "tests/sim/lib/SimCrc.h"

namespace qvsim {

// `dataLines` lines of made-up data; the CRC by `model` over every byte
// before the CRC line.
std::string FirmwareImage(int dataLines, const TSimCrc32Model& model = {});

}  // namespace qvsim
