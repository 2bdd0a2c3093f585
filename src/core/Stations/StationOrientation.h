#pragma once
// Orientation of the tool at one station: measured angles, the operator's
// offsets and optional manual overrides of azimuth and inclination.
// Angles in radians; azimuth and tool faces kept in [0, 2pi), inclination in [0, pi).
#include <array>
#include <string>

#include "core/common/JsonHelper.h"
#include "core/common/MXLock.h"

class TStationOrientation {
public:
    // Marker of a manual angle that has not been set; compared exactly.
    static constexpr double NotSetManual = 9999.0;

    static double WrapFullTurn(double radians);  // fmod(x + 4pi, 2pi)
    static double WrapHalfTurn(double radians);  // fmod(x + 4pi, pi)

    TStationOrientation();
    explicit TStationOrientation(const TJson& object);
    TStationOrientation(const TStationOrientation& other);
    TStationOrientation& operator=(const TStationOrientation& other);

    void SetAzimuth(double azimuth);
    void SetGyroToolFace(double toolFace);
    void SetGravityToolFace(double toolFace);
    void SetManualAzimuth(double azimuth);
    void SetInclination(double inclination);
    void SetManualInclination(double inclination);
    void SetAngles(double inclination, double gravityToolFace, double azimuth, double gyroToolFace);
    void SetInclinationAndGravityToolFace(double inclination, double gravityToolFace);
    void SetOffsets(double inclinationOffset, double azimuthOffset, double toolFaceOffset);
    void Reset();

    // Every value as a file stores it, taken as it stands (not wrapped).
    struct TStored {
        double azimuth = 0;
        double azimuthOffset = 0;
        double gyroToolFace = 0;
        double inclination = 0;
        double inclinationOffset = 0;
        double gravityToolFace = 0;
        double toolFaceOffset = 0;
        double manualAzimuth = NotSetManual;
        double manualInclination = NotSetManual;
    };
    void SetStored(const TStored& stored);

    // Effective angles: the manual value when one is set, else the measured one.
    double GetAzimuth() const;
    double GetInclination() const;
    double GetCorrectedAzimuth() const;
    double GetCorrectedInclination() const;
    double GetCorrectedGyroToolFace() const;
    double GetCorrectedGravityToolFace() const;
    bool HasAzimuthOffset() const;
    // Inclination and azimuth as the survey calculation takes them: corrected
    // where an offset counts, else the effective ones; read under one lock.
    std::array<double, 2> GetSurveyAngles() const;
    bool HasInclinationOffset() const;
    bool HasToolFaceOffset() const;

    double GetMeasuredAzimuth() const;
    double GetMeasuredInclination() const;
    double GetManualAzimuth() const;
    double GetManualInclination() const;
    bool IsManualAzimuthSet() const;
    bool IsManualInclinationSet() const;
    double GetAzimuthOffset() const;
    double GetInclinationOffset() const;
    double GetToolFaceOffset() const;
    double GetGyroToolFace() const;
    double GetGravityToolFace() const;

    bool operator==(const TStationOrientation& other) const;

    void WriteJson(TJson& object) const;
    // Each member WriteJson writes, in its order, as a call on a visitor of
    // core/common/JsonMembers.h.
    template <class TVisitor>
    void VisitJsonMembers(TVisitor& visitor) const;
    void ReadJson(const TJson& object);

    std::string GetAzimuthText(int digits, bool notApplicable) const;
    std::string GetCorrectedAzimuthText(int digits, bool notApplicable) const;
    std::string GetGyroToolFaceText(int digits, bool notApplicable) const;
    std::string GetCorrectedGyroToolFaceText(int digits, bool notApplicable) const;
    std::string GetGravityToolFaceText(int digits, bool notApplicable) const;
    std::string GetCorrectedGravityToolFaceText(int digits, bool notApplicable) const;
    std::string GetInclinationText(int digits, bool dipConvention, bool positiveDown, bool notApplicable) const;
    std::string GetCorrectedInclinationText(int digits, bool dipConvention, bool positiveDown,
                                            bool notApplicable) const;

protected:
    // For a derived update that changes angles and offsets together: held
    // around the calls, so no reader sees a part of it.
    TMutex& OrientationLock() const { return orientationLock_; }

private:
    mutable TMutex orientationLock_;
    double manualAzimuth_ = NotSetManual;
    double manualInclination_ = NotSetManual;
    double azimuth_ = 0;
    double azimuthOffset_ = 0;
    double gyroToolFace_ = 0;
    double inclination_ = 0;
    double inclinationOffset_ = 0;
    double gravityToolFace_ = 0;
    double toolFaceOffset_ = 0;
};
