#pragma once
// The tool's latest orientation as the compass views show it: inclination and
// gravity tool face from the periodic accelerometer reading, azimuth and gyro
// tool face from the latest gyro station. One instance in the process.
//
// Every update holds the compass lock and then the orientation's lock from
// its first field to its last, and GetReading takes both the same way, so a
// reading never combines the angles of one update with the flags or offsets
// of another.
#include "core/Stations/StationOrientation.h"
#include "core/common/MXLock.h"

class TCompassStation : public TStationOrientation {
public:
    // What the compass draws, taken in one lock section.
    struct TReading {
        TStationOrientation Orientation;
        bool HasData = false;
        bool FromGyro = false;
        double Temperature = 0.0;
    };

    static TCompassStation& Instance();

    TCompassStation(const TCompassStation&) = delete;
    TCompassStation& operator=(const TCompassStation&) = delete;

    // Inclination, gravity tool face and their offsets stay as they are.
    void SetGyroResult(double azimuth, double azimuthOffset, double gyroToolFace);
    // Azimuth, gyro tool face and the azimuth offset stay as they are.
    void SetAccelResult(double inclination, double inclinationOffset, double gravityToolFace, double toolFaceOffset,
                        double temperature);
    // A station shown on the compass: its accelerometer result, then its gyro
    // result (effective angles and its own azimuth offset), as one update.
    // The station is taken by value: its lock is not held under the compass's.
    void ShowStation(TStationOrientation station, double inclinationOffset, double toolFaceOffset,
                     double temperature);
    // Back to "no data"; the temperature is kept.
    void Reset();

    bool HasData() const;
    bool IsFromGyro() const;
    double GetTemperature() const;
    TReading GetReading() const;

private:
    TCompassStation() = default;

    mutable TMutex compassLock_;
    bool fromGyro_ = false;
    bool hasData_ = false;
    double temperature_ = 0.0;
};

// Empties the live compass (the raw stations were cleared).
void ResetCompassStation();
