/*
 * Holds three angle offsets and two processing flags, and moves the offsets between typed degrees,
 * radians and JSON. Typed text and JSON both end in the same pair of calls, SetTypedValue then
 * ApplyTypedValue, which puts the number in force. Here mutex_ guards the flags and groups the
 * three offsets in a reset, read or write; each offset also has its own lock.
 */
#include "core/Settings/OffsetSettings.h"

#include <cmath>
#include <numbers>

#include "core/common/JsonText.h"
#include "platform/Regional.h"

TOffsetSettings::TOffsetSettings() { ResetDefaults(); }

void TOffsetSettings::ResetDefaults()
{
    TMXLock lock(mutex_);
    toolFace_.ResetDefaults();
    inclination_.ResetDefaults();
    azimuth_.ResetDefaults();
    useOffsetInclination_ = false;
    useGridAzimuth_ = false;
}

bool TOffsetSettings::SetTypedText(TOffsetValue& offset, const std::string& degreesText)
{
    double degrees = 0.0;
    if (!qvp::TryParseDouble(degreesText, degrees) || !std::isfinite(degrees)) return false;
    // Offsets are kept in radians: a typed 90 becomes about 1.5708. The value must be set before
    // it is applied, since ApplyTypedValue copies whatever was typed last.
    offset.SetTypedValue(degrees * std::numbers::pi / 180.0);
    offset.ApplyTypedValue();
    return true;
}

bool TOffsetSettings::SetToolFaceOffsetText(const std::string& t) { return SetTypedText(toolFace_, t); }
bool TOffsetSettings::SetInclinationOffsetText(const std::string& t) { return SetTypedText(inclination_, t); }
bool TOffsetSettings::SetAzimuthOffsetText(const std::string& t) { return SetTypedText(azimuth_, t); }

bool TOffsetSettings::UseOffsetInclination() const
{
    TMXLock lock(mutex_);
    return useOffsetInclination_;
}

bool TOffsetSettings::UseGridAzimuth() const
{
    TMXLock lock(mutex_);
    return useGridAzimuth_;
}

void TOffsetSettings::SetUseOffsetInclination(bool use)
{
    TMXLock lock(mutex_);
    useOffsetInclination_ = use;
}

void TOffsetSettings::SetUseGridAzimuth(bool use)
{
    TMXLock lock(mutex_);
    useGridAzimuth_ = use;
}

// GetOffset turns an unset offset into 0, so after a write and a read it counts as set to 0.
void TOffsetSettings::WriteJson(TJson& object)
{
    TMXLock lock(mutex_);
    object["ToolFaceOffset"] = JsonDoubleText(toolFace_.GetOffset());
    object["InclinationOffset"] = JsonDoubleText(inclination_.GetOffset());
    object["AzimuthOffset"] = JsonDoubleText(azimuth_.GetOffset());
}

void TOffsetSettings::ReadJson(const TJson* value)
{
    TMXLock lock(mutex_);
    const auto read = [value](const char* key, TOffsetValue& offset) {
        double radians = JsonReadDouble(key, value);
        if (!std::isfinite(radians)) radians = 0.0;
        offset.SetTypedValue(radians);
        offset.ApplyTypedValue();
    };
    read("ToolFaceOffset", toolFace_);
    read("InclinationOffset", inclination_);
    read("AzimuthOffset", azimuth_);
}
