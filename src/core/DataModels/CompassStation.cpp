#include "DataModels/CompassStation.h"

TCompassStation& TCompassStation::Instance()
{
    // Constructed once even when the first calls race.
    static TCompassStation instance;
    return instance;
}

void TCompassStation::SetGyroResult(double azimuth, double azimuthOffset, double gyroToolFace)
{
    SetAzimuth(azimuth);
    SetGyroToolFace(gyroToolFace);
    SetOffsets(GetInclinationOffset(), azimuthOffset, GetToolFaceOffset());
    WriteLocked(compassLock_, fromGyro_, true);
    WriteLocked(compassLock_, hasData_, true);
}

void TCompassStation::SetAccelResult(double inclination, double inclinationOffset, double gravityToolFace,
                                     double toolFaceOffset, double temperature)
{
    SetInclinationAndGravityToolFace(inclination, gravityToolFace);
    SetOffsets(inclinationOffset, GetAzimuthOffset(), toolFaceOffset);
    WriteLocked(compassLock_, temperature_, temperature);
    WriteLocked(compassLock_, fromGyro_, false);
    WriteLocked(compassLock_, hasData_, true);
}

void TCompassStation::Reset()
{
    TMXLock lock(compassLock_);
    TStationOrientation::Reset();
    fromGyro_ = false;
    hasData_ = false;
}

bool TCompassStation::HasData() const { return ReadLocked(compassLock_, hasData_); }

bool TCompassStation::IsFromGyro() const { return ReadLocked(compassLock_, fromGyro_); }

double TCompassStation::GetTemperature() const { return ReadLocked(compassLock_, temperature_); }

void ResetCompassStation() { TCompassStation::Instance().Reset(); }
