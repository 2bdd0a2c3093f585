/*
 * Turns a few plain numbers into the inputs the data-model tests need, going through the same
 * packet decoding that real readings take. A TPose becomes a synthetic station in MakeStation,
 * ModelOf encodes that station as a packet and decodes it into a gyro model, and a TRawStation is
 * built from the model. Calibrations travel separately, as a loaded item or as hex text that can
 * be placed in a survey document. RawStationMemberEdits sits on top of this and changes a finished
 * station one file member at a time.
 */
#pragma once
// Shared by the data-model tests: settings as the raw-station set reads them,
// synthetic stations and calibrations, and survey-file fragments.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DataModels/RawStation.h"
#include "core/DataModels/StationSettings.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/SurveySettings.h"
#include "core/common/Convert.h"
#include "core/common/JsonHelper.h"
#include "platform/UiServices.h"
#include "tests/core/Processing/ProcessingFixture.h"
#include "tests/sim/lib/SimPackets.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/ScriptedDialogs.h"

namespace dmtest {

using proctest::AngleDiff;
using proctest::Deg;

// The groups the set reads, with the manager-level values as plain fields.
class TTestStationSettings : public IStationSettings {
public:
    // The latitude goes in as radians, 52 * Deg, or about 0.9076. It has to agree with the 52
    // degrees MakeStation gives its poses, because the azimuth is solved from a latitude supplied
    // by the settings and not read from the packet.
    TTestStationSettings()
    {
        Survey.SetLatitude(52 * Deg);
        Survey.GetMeasurementSettings().SetFlipCount(8);
    }

    // The getter is const but hands out a modifiable reference, so a test can change Survey at any
    // time and a reference obtained earlier sees the change.
    TSurveySettings& GetSurveySettings() const override { return Survey; }
    TDisplaySettingsEx& GetDisplaySettings() const override { return Display; }
    double GetInclinationOffset() const override { return InclinationOffset; }
    double GetAzimuthOffset() const override { return AzimuthOffset; }
    double GetToolFaceOffset() const override { return ToolFaceOffset; }
    // The flag can only switch the preferred azimuth on. With the flag false the answer follows
    // the survey, so a horizontal survey still gives true.
    bool UsePreferredAzimuth() const override { return AlwaysUsePreferredAzimuth || Survey.IsHorizontal(); }
    bool PreferredAzimuthFromLastStation() const override { return FromLastStation; }
    double GetExpectedGt() const override { return ExpectedGt; }
    // Made from the same field as the number, so a test that changes ExpectedGt changes both
    // together.
    std::string ExpectedGtText() const override { return FloatFixedText(ExpectedGt, 4, 8); }

    // Mutable because the const getters above return non-const references to these two members.
    mutable TSurveySettings Survey;
    mutable TDisplaySettingsEx Display;
    double InclinationOffset = 0.0;
    double AzimuthOffset = 0.0;
    double ToolFaceOffset = 0.0;
    bool AlwaysUsePreferredAzimuth = false;
    bool FromLastStation = true;
    double ExpectedGt = 1.0;
};

// A second tool: the same build as the realistic one, its gyro sensors
// scaled and turned differently, so its azimuths differ.
inline qvsim::TSynthCalibration OtherCalibration()
{
    qvsim::TSynthCalibration cal = proctest::RealisticCalibration();
    cal.serial = "QV2077";
    cal.timestamp = 1710000000;
    cal.gyroScale = {1.18e7, 1.02e7};
    // Each row is a unit vector in the x-y plane. The first is turned by 0.05 rad and the second
    // by 0.04 rad, so the two axes are not quite perpendicular: their dot product is sin(0.01),
    // about 0.01.
    cal.gyroCosines = {{{std::cos(0.05), std::sin(0.05), 0.0}, {-std::sin(0.04), std::cos(0.04), 0.0}}};
    return cal;
}

inline TCalItem ItemOf(const qvsim::TSynthCalibration& cal)
{
    TCalItem item;
    proctest::LoadItem(item, cal);
    return item;
}

// Writes two upper-case digits for each byte, high half first, and keeps leading zeros: 0x0A
// becomes "0A". The text is therefore exactly twice as long as the record.
inline std::string CalHex(const qvsim::TSynthCalibration& cal)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const std::uint8_t b : cal.RecordBytes()) {
        hex += Digits[b >> 4];
        hex += Digits[b & 15];
    }
    return hex;
}

// The survey document's "Calibration" member as a file written by another
// computer carries it.
inline TJson DocumentWithCalibration(const std::string& data, const std::string& serial,
                                     const std::string& maker = "Velmora")
{
    TJson doc = TJson::object();
    // Each inner pair begins with a string, so the list becomes an object and not an array. The
    // inner "Calibration" holds the maker's name, unlike the outer member of the same name.
    doc["Calibration"] = {{"Calibration", maker}, {"Data", data}, {"Serial Number", serial}};
    return doc;
}

// A user who answers the message boxes from a script on a user-interface
// thread of the test.
class TScriptedUser {
public:
    // Answers are queued in the order given. With the default empty list nothing is queued, and a
    // test can still press buttons later through the public Dialogs.
    explicit TScriptedUser(const std::vector<std::int32_t>& answers = {}) : scope_(&Ui, &Dialogs)
    {
        for (const std::int32_t a : answers)
            Dialogs.Press(a);
    }
    std::vector<TScriptedDialogs::TAsked> Shown() const { return Dialogs.Asked(); }

    TFakeUiThread Ui;
    TScriptedDialogs Dialogs;

private:
    // Declared last because it is given the addresses of Ui and Dialogs. Members are built in
    // order of declaration and destroyed in reverse, so both objects exist for the whole life of
    // the scope.
    qvp::TUiServicesScope scope_;
};

// Tests fill this by position, as in {25, 310, 140}, so reordering the fields would silently swap
// angles.
struct TPose {
    double inclinationDeg;
    double azimuthDeg;
    double toolFaceDeg;
};

// Stations of the realistic calibration's tool at latitude 52.
inline qvsim::TSynthStation MakeStation(const TPose& p,
                                        const qvsim::TSynthCalibration& cal = proctest::RealisticCalibration())
{
    qvsim::TSynthPose pose;
    pose.inclinationDeg = p.inclinationDeg;
    pose.azimuthDeg = p.azimuthDeg;
    pose.toolFaceDeg = p.toolFaceDeg;
    pose.latitudeDeg = 52;
    // Temperature and indexer are fixed, so two stations differ only through their pose and
    // calibration.
    pose.temperatureC = 71;
    pose.indexer = -1800;
    return qvsim::MakeSyntheticStation(cal, pose);
}

// With the defaults every packet has number 1 and the same timestamp. A test that needs to tell
// packets apart must pass its own values.
inline TGyroDataModel ModelOf(const qvsim::TSynthStation& station, std::uint16_t number = 1,
                              std::uint32_t timestamp = 1700000000u)
{
    const auto packet = qvsim::SyntheticGyroPacket(station, number, timestamp);
    return TGyroDataModel(packet.data(), packet.size());
}

inline TGyroDataModel ModelOf(const qvsim::TSimGyro& gyro)
{
    const auto packet = qvsim::GyroPacket(gyro);
    return TGyroDataModel(packet.data(), packet.size());
}

// One change to each member a raw station writes to a survey file, named by
// that member; the station's other members stay as they were.
struct TRawStationEdit {
    std::string member;
    std::function<void(TRawStation&)> edit;
};

// A value other than `value`, whatever it is (not-a-number and the
// infinities included).
inline double OtherValue(double value) { return value == 0.5 ? 0.75 : 0.5; }
// An unsigned argument converts equally well to both overloads and would be ambiguous. The Index
// edit below writes the choice out itself.
inline std::int32_t OtherValue(std::int32_t value) { return value == 1 ? 2 : 1; }

inline TQualityControl::TVector WithOtherValue(TQualityControl::TVector vector, std::size_t axis)
{
    vector[axis] = OtherValue(vector[axis]);
    return vector;
}

// Another reading of the tool, every value the station stores kept.
inline void WithAnotherReading(TRawStation& station)
{
    qvsim::TSimGyro gyro;
    gyro.station = 999;
    TRawStation other(station.GetStationNumber(), ModelOf(gyro));
    // The packet enters through the constructor, so the edit builds a station on another packet
    // and copies the rest back. Each cast limits the assignment to one base part; assigning the
    // whole station would bring the old packet along.
    static_cast<TBaseStation&>(other) = station;
    static_cast<TStationOrientation&>(other) = station;
    static_cast<TQualityControl&>(other) = station;
    // These values belong to TRawStation itself and are not covered by the base parts. A value
    // added to that class must be copied here too, or this edit would change more than the packet.
    other.SetTemperatureAndFit(station.GetTemperature(), station.GetResultFit());
    other.SetMeasurementTime(station.GetMeasurementTime());
    other.SetMaxFlipCount(station.GetMaxFlipCount());
    station = other;
}

// The names must match the keys WriteJson writes. Setters that take several values get the current
// ones back for those that should stay. OtherValue must be given the stored value, not a corrected
// or overridden one: with 0.5 stored and 90 passed in, it would return 0.5 and the edit would
// change nothing.
inline std::vector<TRawStationEdit> RawStationMemberEdits()
{
    using S = TRawStation;
    return {
        {"Azimuth", [](S& s) { s.SetAzimuth(OtherValue(s.GetMeasuredAzimuth())); }},
        {"Azimuth Offset",
         [](S& s) { s.SetOffsets(s.GetInclinationOffset(), OtherValue(s.GetAzimuthOffset()), s.GetToolFaceOffset()); }},
        {"Gyro TF", [](S& s) { s.SetGyroToolFace(OtherValue(s.GetGyroToolFace())); }},
        {"Inclination", [](S& s) { s.SetInclination(OtherValue(s.GetMeasuredInclination())); }},
        {"Inclination Offset",
         [](S& s) { s.SetOffsets(OtherValue(s.GetInclinationOffset()), s.GetAzimuthOffset(), s.GetToolFaceOffset()); }},
        {"Grav TF", [](S& s) { s.SetGravityToolFace(OtherValue(s.GetGravityToolFace())); }},
        {"Tool Face Offset",
         [](S& s) { s.SetOffsets(s.GetInclinationOffset(), s.GetAzimuthOffset(), OtherValue(s.GetToolFaceOffset())); }},
        {"Azim Manual", [](S& s) { s.SetManualAzimuth(OtherValue(s.GetManualAzimuth())); }},
        {"Inc Manual", [](S& s) { s.SetManualInclination(OtherValue(s.GetManualInclination())); }},
        {"Depth", [](S& s) { s.SetDepthAndCourseLength(OtherValue(s.GetRawDepth()), s.GetCourseLength()); }},
        {"Course Length", [](S& s) { s.SetDepthAndCourseLength(s.GetRawDepth(), OtherValue(s.GetCourseLength())); }},
        {"Timestamp", [](S& s) { s.SetTimestamp(OtherValue(s.GetTimestamp())); }},
        {"Time Offset", [](S& s) { s.SetTimeOffset(OtherValue(s.GetTimeOffset())); }},
        {"Index", [](S& s) { s.SetIndex(s.GetIndex() == 1 ? 2 : 1); }},
        {"Station Number", [](S& s) { s.SetStationNumber(OtherValue(s.GetStationNumber())); }},
        {"Raw Accel", [](S& s) { s.SetAccel(WithOtherValue(s.GetAccel(), 2)); }},
        {"Raw Gyro", [](S& s) { s.SetGyro(WithOtherValue(s.GetGyro(), 0)); }},
        {"Temperature", [](S& s) { s.SetTemperatureAndFit(OtherValue(s.GetTemperature()), s.GetResultFit()); }},
        {"Measurement Time", [](S& s) { s.SetMeasurementTime(OtherValue(s.GetMeasurementTime())); }},
        {"Max Flip Count", [](S& s) { s.SetMaxFlipCount(OtherValue(s.GetMaxFlipCount())); }},
        {"Result Fit", [](S& s) { s.SetTemperatureAndFit(s.GetTemperature(), OtherValue(s.GetResultFit())); }},
        {"Raw Packet String", WithAnotherReading},
    };
}

}  // namespace dmtest
