#pragma once
// The tool's latest orientation as the compass views show it: inclination and
// gravity tool face from the periodic accelerometer reading, azimuth and gyro
// tool face from the latest gyro station. One instance in the process.
#include "Stations/StationOrientation.h"
#include "common/MXLock.h"

class TCompassStation : public TStationOrientation {
public:
    static TCompassStation& Instance();

    TCompassStation(const TCompassStation&) = delete;
    TCompassStation& operator=(const TCompassStation&) = delete;

    // Inclination, gravity tool face and their offsets stay as they are.
    void SetGyroResult(double azimuth, double azimuthOffset, double gyroToolFace);
    // Azimuth, gyro tool face and the azimuth offset stay as they are.
    void SetAccelResult(double inclination, double inclinationOffset, double gravityToolFace, double toolFaceOffset,
                        double temperature);
    // Back to "no data"; the temperature is kept.
    void Reset();

    bool HasData() const;
    bool IsFromGyro() const;
    double GetTemperature() const;

private:
    TCompassStation() = default;

    mutable TMutex compassLock_;
    bool fromGyro_ = false;
    bool hasData_ = false;
    double temperature_ = 0.0;
};

// Empties the live compass (the raw stations were cleared).
void ResetCompassStation();
