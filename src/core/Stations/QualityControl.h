#pragma once
// The raw sensor vectors of a station (accelerometer, gyro rate in rad/s) and
// the quality-control figures derived from them.
#include <array>
#include <cstdint>
#include <string>

#include "core/common/JsonHelper.h"
#include "core/common/MXLock.h"

// 0x00BBGGRR, as the grids paint it.
using TColourRef = std::uint32_t;

class TQualityControl {
public:
    using TVector = std::array<double, 3>;
    // deg/h per rad/s.
    static constexpr double DegreesPerHourPerRadianPerSecond = 206264.80624709636;

    TQualityControl() = default;
    explicit TQualityControl(const TJson& object);
    TQualityControl(const TQualityControl& other);
    TQualityControl& operator=(const TQualityControl& other);

    void SetAccel(const TVector& accel);
    void SetGyro(const TVector& gyro);
    void SetAccelComponents(double x, double y, double z);
    // Rebuilds z from the vector's length: +sqrt(t^2 - x^2 - y^2), or a zero
    // vector when x and y already reach the length.
    void SetGyroFromTotal(double x, double y, double total);
    void Reset();
    TVector GetAccel() const;
    TVector GetGyro() const;

    bool operator==(const TQualityControl& other) const;

    double GetTotalGravity() const;
    double GetTotalRate() const;  // rad/s
    double GetRateError(double expectedDegreesPerHour) const;
    TColourRef GetRateErrorColour(double expectedDegreesPerHour) const;

    std::string GetAccelText(int axis, int digits) const;
    std::string GetGyroText(int axis, int digits) const;  // deg/h
    std::string GetTotalGravityText(int digits) const;
    std::string GetTotalRateText(int digits) const;  // deg/h
    std::string GetGravityErrorText(double expectedGravity, int digits) const;
    std::string GetRateErrorText(double expectedDegreesPerHour, int digits) const;
    std::string GetCsvRow(double expectedGravity, double expectedDegreesPerHour, int digits) const;

    void WriteJson(TJson& object) const;
    // Each member WriteJson writes, in its order, as a call on a visitor of
    // core/common/JsonMembers.h.
    template <class TVisitor>
    void VisitJsonMembers(TVisitor& visitor) const;
    void ReadJson(const TJson& object);

private:
    mutable TMutex qcLock_;
    TVector accel_{0, 0, 0};
    TVector gyro_{0, 0, 0};
};
