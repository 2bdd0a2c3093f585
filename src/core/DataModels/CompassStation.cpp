/*
 * Holds the one station the compass shows, fed by separate gyro and accelerometer results or by a
 * whole station at once. The two result setters and ShowStation() take compassLock_ before the
 * orientation lock; keep that order, since the reverse on another thread could deadlock.
 */
#include "core/DataModels/CompassStation.h"

TCompassStation& TCompassStation::Instance()
{
    // Constructed once even when the first calls race.
    static TCompassStation instance;
    return instance;
}

void TCompassStation::SetGyroResult(double azimuth, double azimuthOffset, double gyroToolFace)
{
    TMXLock compass(compassLock_);
    TMXLock orientation(OrientationLock());
    SetAzimuth(azimuth);
    SetGyroToolFace(gyroToolFace);
    // Only the azimuth offset changes; the other two are passed back as they stand, because they
    // come with the accelerometer result.
    SetOffsets(GetInclinationOffset(), azimuthOffset, GetToolFaceOffset());
    fromGyro_ = true;
    hasData_ = true;
}

void TCompassStation::SetAccelResult(double inclination, double inclinationOffset, double gravityToolFace,
                                     double toolFaceOffset, double temperature)
{
    TMXLock compass(compassLock_);
    TMXLock orientation(OrientationLock());
    SetInclinationAndGravityToolFace(inclination, gravityToolFace);
    SetOffsets(inclinationOffset, GetAzimuthOffset(), toolFaceOffset);
    temperature_ = temperature;
    fromGyro_ = false;
    hasData_ = true;
}

void TCompassStation::ShowStation(TStationOrientation station, double inclinationOffset, double toolFaceOffset,
                                  double temperature)
{
    TMXLock compass(compassLock_);
    TMXLock orientation(OrientationLock());
    // Both locks are already held and the setters take them again, so they must be re-entrant.
    // Holding them across both calls keeps GetReading() from seeing half a station. The gyro
    // result goes last so that fromGyro_ ends up true.
    SetAccelResult(station.GetInclination(), inclinationOffset, station.GetGravityToolFace(), toolFaceOffset,
                   temperature);
    SetGyroResult(station.GetAzimuth(), station.GetAzimuthOffset(), station.GetGyroToolFace());
}

void TCompassStation::Reset()
{
    TMXLock compass(compassLock_);
    TStationOrientation::Reset();
    fromGyro_ = false;
    hasData_ = false;
}

bool TCompassStation::HasData() const { return ReadLocked(compassLock_, hasData_); }

bool TCompassStation::IsFromGyro() const { return ReadLocked(compassLock_, fromGyro_); }

double TCompassStation::GetTemperature() const { return ReadLocked(compassLock_, temperature_); }

TCompassStation::TReading TCompassStation::GetReading() const
{
    TMXLock compass(compassLock_);
    // Copied under one hold of the lock so that orientation, flags and temperature belong
    // together; separate getter calls could straddle an update.
    return {TStationOrientation(*this), hasData_, fromGyro_, temperature_};
}

void ResetCompassStation() { TCompassStation::Instance().Reset(); }
