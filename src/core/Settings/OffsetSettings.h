#pragma once
// The tool-face, inclination and azimuth (grid) offsets of a survey and the
// two "Process With" choices. The offsets travel in the survey file's
// settings block; the choices are not stored.
#include <string>

#include "core/Settings/OffsetValue.h"
#include "core/common/JsonHelper.h"
#include "core/common/MXLock.h"

class TOffsetSettings {
public:
    TOffsetSettings();
    TOffsetSettings(const TOffsetSettings&) = delete;
    TOffsetSettings& operator=(const TOffsetSettings&) = delete;

    void ResetDefaults();
    TOffsetValue& GetToolFace() { return toolFace_; }
    TOffsetValue& GetInclination() { return inclination_; }
    TOffsetValue& GetAzimuth() { return azimuth_; }

    // Degrees with either decimal separator; a text that is not a number
    // changes nothing. Otherwise the typed value becomes the offset in force.
    bool SetToolFaceOffsetText(const std::string& degreesText);
    bool SetInclinationOffsetText(const std::string& degreesText);
    bool SetAzimuthOffsetText(const std::string& degreesText);

    bool UseOffsetInclination() const;
    bool UseGridAzimuth() const;
    void SetUseOffsetInclination(bool use);
    void SetUseGridAzimuth(bool use);

    // ToolFaceOffset, InclinationOffset, AzimuthOffset: the offsets in force,
    // 0 when not set.
    void WriteJson(TJson& object);
    // A missing or unreadable pair applies 0.
    void ReadJson(const TJson* value);

private:
    static bool SetTypedText(TOffsetValue& offset, const std::string& degreesText);

    mutable TMutex mutex_;
    TOffsetValue toolFace_;
    TOffsetValue inclination_;
    bool useOffsetInclination_ = false;
    TOffsetValue azimuth_;
    bool useGridAzimuth_ = false;
};
