#pragma once
// The calibration answer last read from the connected tool, with its
// checksum, as the per-tool cache file keeps it under "Calibration".
#include <string>

#include "core/common/JsonHelper.h"

class TCalibrationCache {
public:
    TCalibrationCache() = default;
    virtual ~TCalibrationCache() = default;
    TCalibrationCache(const TCalibrationCache&) = default;
    TCalibrationCache& operator=(const TCalibrationCache&) = default;

    void SetCalibration(const std::string& calChecksum, const std::string& calResponse);
    std::string GetCalChecksum() const { return calChecksum_; }
    std::string GetCalResponse() const { return calResponse_; }

    // Replaces any "Calibration" member of the cache file's object.
    void WriteJson(TJson& object) const;
    // False without a "Calibration" member; otherwise stores what it holds
    // and is true only when both texts are there.
    bool ReadJson(const TJson& object);

private:
    std::string calChecksum_;
    std::string calResponse_;
};
