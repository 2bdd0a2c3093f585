/*
 * Keeps the calibration response and its checksum as a pair and moves them to and from one member
 * of a JSON object.
 */
#include "core/DataModels/CalibrationCache.h"

#include "core/common/JsonText.h"

namespace {
constexpr const char* CalibrationKey = "Calibration";
constexpr const char* ChecksumKey = "Cal Checksum";
constexpr const char* ResponseKey = "Cal Response";
}  // namespace

void TCalibrationCache::SetCalibration(const std::string& calChecksum, const std::string& calResponse)
{
    calChecksum_ = calChecksum;
    calResponse_ = calResponse;
}

void TCalibrationCache::WriteJson(TJson& object) const
{
    // A value that is not an object is replaced by an empty one, so its former content is lost.
    if (!object.is_object())
        object = TJson::object();
    object.erase(CalibrationKey);
    TJson cal = TJson::object();
    cal[ChecksumKey] = calChecksum_;
    cal[ResponseKey] = calResponse_;
    object[CalibrationKey] = std::move(cal);
}

bool TCalibrationCache::ReadJson(const TJson& object)
{
    const TJson* value = JsonFindMember(CalibrationKey, &object);
    if (!value)
        return false;
    // Both texts are overwritten even when the result is then false; without the member, the
    // return above leaves them as they were.
    calResponse_ = JsonReadText(ResponseKey, value);
    calChecksum_ = JsonReadText(ChecksumKey, value);
    return !calResponse_.empty() && !calChecksum_.empty();
}
