#pragma once
// The eight movement abort thresholds, held in the tool's integer units and
// shown and typed in g and deg/s.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/common/MXLock.h"

class TIniFile;

inline constexpr double AccelThresholdScale = 3355443.2;
inline constexpr double GyroThresholdScale = 67108.864;
inline constexpr double ZHGyroThresholdScale = 5592.4053;

class TMovementThresholdSettings {
public:
    // Field order; the INI file uses its own order (see WriteIni).
    enum EThreshold : int {
        ZAccelMean,
        XYAccelMean,
        ZGyroMean,
        ZHGyroMean,
        ZAccelVariance,
        XYAccelVariance,
        ZGyroVariance,
        ZHGyroVariance,
        ThresholdCount
    };
    using TValues = std::array<std::int32_t, ThresholdCount>;
    using TEngineering = std::array<double, ThresholdCount>;

    static constexpr const char* Section = "MovementDetect";

    TMovementThresholdSettings();
    TMovementThresholdSettings(const TMovementThresholdSettings&) = delete;
    TMovementThresholdSettings& operator=(const TMovementThresholdSettings&) = delete;

    void ResetDefaults();
    void WriteIni(TIniFile& ini);
    void ReadIni(const TIniFile& ini);

    bool SetAll(std::int32_t zAccelMean, std::int32_t xyAccelMean, std::int32_t zGyroMean, std::int32_t zhGyroMean,
                std::int32_t zAccelVariance, std::int32_t xyAccelVariance, std::int32_t zGyroVariance,
                std::int32_t zhGyroVariance);
    // Engineering values in field order. False (nothing stored) when a value
    // is not finite or its tool units do not fit the 32-bit field.
    bool SetFromValues(const TEngineering& values);
    // Eight texts in field order, parsed with the regional separator; nothing
    // is stored unless all eight are valid.
    bool SetFromText(const std::string& zAccelMean, const std::string& xyAccelMean, const std::string& zGyroMean,
                     const std::string& zhGyroMean, const std::string& zAccelVariance,
                     const std::string& xyAccelVariance, const std::string& zGyroVariance,
                     const std::string& zhGyroVariance);

    std::int32_t Get(EThreshold which) const;
    TValues GetAll() const;
    std::int32_t GetZAccelMean() const { return Get(ZAccelMean); }
    std::int32_t GetXYAccelMean() const { return Get(XYAccelMean); }
    std::int32_t GetZGyroMean() const { return Get(ZGyroMean); }
    std::int32_t GetZHGyroMean() const { return Get(ZHGyroMean); }
    std::int32_t GetZAccelVariance() const { return Get(ZAccelVariance); }
    std::int32_t GetXYAccelVariance() const { return Get(XYAccelVariance); }
    std::int32_t GetZGyroVariance() const { return Get(ZGyroVariance); }
    std::int32_t GetZHGyroVariance() const { return Get(ZHGyroVariance); }

    // The value in engineering units, 3 decimals.
    std::string Text(EThreshold which) const;
    std::string ZAccelMeanText() const { return Text(ZAccelMean); }
    std::string XYAccelMeanText() const { return Text(XYAccelMean); }
    std::string ZGyroMeanText() const { return Text(ZGyroMean); }
    std::string ZHGyroMeanText() const { return Text(ZHGyroMean); }
    std::string ZAccelVarianceText() const { return Text(ZAccelVariance); }
    std::string XYAccelVarianceText() const { return Text(XYAccelVariance); }
    std::string ZGyroVarianceText() const { return Text(ZGyroVariance); }
    std::string ZHGyroVarianceText() const { return Text(ZHGyroVariance); }

    static const char* KeyName(EThreshold which);
    static std::int32_t DefaultValue(EThreshold which);
    static double Scale(EThreshold which);
    static std::int32_t Minimum(EThreshold which);
    // A value within 0.00001 of 0 gives 0; otherwise value x scale rounded half
    // to even, raised to the minimum. Empty when it does not fit 32 bits.
    static std::optional<std::int32_t> ToToolUnits(double value, double scale, std::int32_t minimum);
    // The tool value taken as unsigned 32-bit, divided by the scale.
    static std::string EngineeringText(std::int32_t toolValue, double scale);

private:
    mutable TMutex mutex_;
    TValues values_{};
};
