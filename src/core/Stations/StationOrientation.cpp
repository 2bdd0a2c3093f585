/*
 * Keeps one station's measured angles, operator offsets and optional manual overrides, and answers
 * in radians or as degree text. The angle setters wrap what they store, while offsets and values
 * loaded from JSON are kept as given. Corrections are never stored: the corrected getters work
 * them out at each call from the effective angle and its offset. One lock guards all nine fields,
 * and locked methods call other locking methods of the same object, so the lock has to allow the
 * same thread to enter again.
 */
#include "core/Stations/StationOrientation.h"

#include <cmath>
#include <numbers>

#include "core/common/Convert.h"
#include "core/common/JsonMembers.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2.0 * std::numbers::pi;
// Added before fmod, which keeps the sign of its first argument. Two whole turns do not change the
// angle but make any input from -4pi upwards non-negative.
constexpr double FourPi = 4.0 * std::numbers::pi;
constexpr double OffsetTolerance = 0.00001;
constexpr double OrientationTolerance = 0.00001;
const std::string NotApplicableText = "N/A";

bool NearOrientation(double a, double b) { return std::fabs(a - b) <= OrientationTolerance; }

std::string DegreesText(double radians, int digits) { return RadToDegText(radians, digits, 8); }

// Reads an override that may be a flag or a number. Empty text or "false" means not set, "true"
// freezes the measured angle as the override, and anything else is read as the angle itself. An
// unset override is written out as the number 9999, so it comes back through the last line and
// must still equal the marker exactly.
double ReadManual(const TJson& object, const std::string& key, double measured)
{
    const std::string text = JsonReadString(key, &object);
    if (text.empty() || text == "false") return TStationOrientation::NotSetManual;
    if (text == "true") return measured;
    return JsonReadDouble(key, &object);
}

// The offset is subtracted here but added for inclination. Azimuth 0.1 with offset 0.3 gives -0.2,
// then 12.366 after adding 4pi, and 6.083 as the result.
double CorrectAzimuth(double azimuth, double offset) { return std::fmod(azimuth - offset + FourPi, TwoPi); }

double CorrectInclination(double inclination, double offset)
{
    double v = inclination + offset;
    if (v < 0) v = -v;
    if (v > Pi) v = TwoPi - v;
    return v;
}

}  // namespace

double TStationOrientation::WrapFullTurn(double radians) { return std::fmod(radians + FourPi, TwoPi); }

// A remainder, not a reflection: 3.5 becomes 0.358 and -0.2 becomes 2.942, where
// CorrectInclination would give 2.783 and 0.2.
double TStationOrientation::WrapHalfTurn(double radians) { return std::fmod(radians + FourPi, Pi); }

TStationOrientation::TStationOrientation() = default;

TStationOrientation::TStationOrientation(const TJson& object) { ReadJson(object); }

TStationOrientation::TStationOrientation(const TStationOrientation& other)
{
    // Only the source needs locking, as no other thread can know the new object yet. The lock
    // itself is not copied; each object has its own.
    TMXLock guard(other.orientationLock_);
    manualAzimuth_ = other.manualAzimuth_;
    manualInclination_ = other.manualInclination_;
    azimuth_ = other.azimuth_;
    azimuthOffset_ = other.azimuthOffset_;
    gyroToolFace_ = other.gyroToolFace_;
    inclination_ = other.inclination_;
    inclinationOffset_ = other.inclinationOffset_;
    gravityToolFace_ = other.gravityToolFace_;
    toolFaceOffset_ = other.toolFaceOffset_;
}

TStationOrientation& TStationOrientation::operator=(const TStationOrientation& other)
{
    if (this == &other) return *this;
    // The copy takes and releases the other object's lock before this one is taken. Holding both
    // at once could deadlock two threads that assign a to b and b to a.
    const TStationOrientation copy(other);
    TMXLock guard(orientationLock_);
    manualAzimuth_ = copy.manualAzimuth_;
    manualInclination_ = copy.manualInclination_;
    azimuth_ = copy.azimuth_;
    azimuthOffset_ = copy.azimuthOffset_;
    gyroToolFace_ = copy.gyroToolFace_;
    inclination_ = copy.inclination_;
    inclinationOffset_ = copy.inclinationOffset_;
    gravityToolFace_ = copy.gravityToolFace_;
    toolFaceOffset_ = copy.toolFaceOffset_;
    return *this;
}

void TStationOrientation::SetAzimuth(double azimuth)
{
    TMXLock guard(orientationLock_);
    azimuth_ = WrapFullTurn(azimuth);
}

void TStationOrientation::SetGyroToolFace(double toolFace)
{
    TMXLock guard(orientationLock_);
    gyroToolFace_ = WrapFullTurn(toolFace);
}

void TStationOrientation::SetGravityToolFace(double toolFace)
{
    TMXLock guard(orientationLock_);
    gravityToolFace_ = WrapFullTurn(toolFace);
}

// An override cannot be cleared by passing NotSetManual: 9999 would be wrapped to about 2.45 and
// stored as a real angle. Reset, or SetStored with the marker, clears it.
void TStationOrientation::SetManualAzimuth(double azimuth)
{
    TMXLock guard(orientationLock_);
    manualAzimuth_ = WrapFullTurn(azimuth);
}

void TStationOrientation::SetInclination(double inclination)
{
    TMXLock guard(orientationLock_);
    inclination_ = WrapHalfTurn(inclination);
}

void TStationOrientation::SetManualInclination(double inclination)
{
    TMXLock guard(orientationLock_);
    // One full turn is added here, not two, so the result is non-negative for inputs from -2pi
    // upwards.
    manualInclination_ = std::fmod(inclination + TwoPi, Pi);
}

void TStationOrientation::SetAngles(double inclination, double gravityToolFace, double azimuth, double gyroToolFace)
{
    // Held across the four setters, each of which locks again, so that a reader gets either all
    // old angles or all new ones. Manual overrides are left alone: if one is set, GetAzimuth or
    // GetInclination goes on returning it after this call.
    TMXLock guard(orientationLock_);
    SetInclination(inclination);
    SetAzimuth(azimuth);
    SetGravityToolFace(gravityToolFace);
    SetGyroToolFace(gyroToolFace);
}

void TStationOrientation::SetInclinationAndGravityToolFace(double inclination, double gravityToolFace)
{
    TMXLock guard(orientationLock_);
    SetInclination(inclination);
    SetGravityToolFace(gravityToolFace);
}

// Offsets are stored unwrapped and change no stored angle; they take effect when a corrected value
// is next read. The one tool face offset serves both the gyro and the gravity tool face.
void TStationOrientation::SetOffsets(double inclinationOffset, double azimuthOffset, double toolFaceOffset)
{
    TMXLock guard(orientationLock_);
    inclinationOffset_ = inclinationOffset;
    azimuthOffset_ = azimuthOffset;
    toolFaceOffset_ = toolFaceOffset;
}

void TStationOrientation::Reset()
{
    TMXLock guard(orientationLock_);
    // Zero would not do here, since it is a valid manual angle and would hide the measured one.
    manualAzimuth_ = NotSetManual;
    manualInclination_ = NotSetManual;
    azimuth_ = azimuthOffset_ = gyroToolFace_ = 0;
    inclination_ = inclinationOffset_ = gravityToolFace_ = toolFaceOffset_ = 0;
}

double TStationOrientation::GetAzimuth() const
{
    TMXLock guard(orientationLock_);
    return manualAzimuth_ != NotSetManual ? manualAzimuth_ : azimuth_;
}

double TStationOrientation::GetInclination() const
{
    TMXLock guard(orientationLock_);
    return manualInclination_ != NotSetManual ? manualInclination_ : inclination_;
}

double TStationOrientation::GetCorrectedAzimuth() const
{
    // Taken before GetAzimuth, which locks again, so the angle and the offset applied to it belong
    // to the same update.
    TMXLock guard(orientationLock_);
    return CorrectAzimuth(GetAzimuth(), azimuthOffset_);
}

double TStationOrientation::GetCorrectedInclination() const
{
    TMXLock guard(orientationLock_);
    return CorrectInclination(GetInclination(), inclinationOffset_);
}

double TStationOrientation::GetCorrectedGyroToolFace() const
{
    TMXLock guard(orientationLock_);
    return std::fmod(gyroToolFace_ - toolFaceOffset_ + FourPi, TwoPi);
}

double TStationOrientation::GetCorrectedGravityToolFace() const
{
    TMXLock guard(orientationLock_);
    return std::fmod(gravityToolFace_ - toolFaceOffset_ + FourPi, TwoPi);
}

bool TStationOrientation::HasAzimuthOffset() const
{
    TMXLock guard(orientationLock_);
    return std::fabs(azimuthOffset_) > OffsetTolerance;
}

std::array<double, 2> TStationOrientation::GetSurveyAngles() const
{
    // The fields themselves under one lock: the survey calculation reads
    // every station this way.
    TMXLock guard(orientationLock_);
    // Without a counting offset the angle is returned untouched, with no wrap and no rounding from
    // adding 4pi. A stored azimuth of 7.0 comes back as 7.0 here, while GetCorrectedAzimuth turns
    // it into 0.717. The result order is inclination, then azimuth.
    const double inclination = manualInclination_ != NotSetManual ? manualInclination_ : inclination_;
    const double azimuth = manualAzimuth_ != NotSetManual ? manualAzimuth_ : azimuth_;
    return {std::fabs(inclinationOffset_) > OffsetTolerance ? CorrectInclination(inclination, inclinationOffset_)
                                                             : inclination,
            std::fabs(azimuthOffset_) > OffsetTolerance ? CorrectAzimuth(azimuth, azimuthOffset_) : azimuth};
}

bool TStationOrientation::HasInclinationOffset() const
{
    TMXLock guard(orientationLock_);
    return std::fabs(inclinationOffset_) > OffsetTolerance;
}

bool TStationOrientation::HasToolFaceOffset() const
{
    TMXLock guard(orientationLock_);
    return std::fabs(toolFaceOffset_) > OffsetTolerance;
}

// Each generated getter locks for its own field only, so two calls in a row may fall on either
// side of an update. Use GetSurveyAngles when inclination and azimuth have to match.
#define QV_ORIENTATION_GETTER(Name, field)      \
    double TStationOrientation::Name() const    \
    {                                           \
        TMXLock guard(orientationLock_);        \
        return field;                           \
    }
QV_ORIENTATION_GETTER(GetMeasuredAzimuth, azimuth_)
QV_ORIENTATION_GETTER(GetMeasuredInclination, inclination_)
QV_ORIENTATION_GETTER(GetManualAzimuth, manualAzimuth_)
QV_ORIENTATION_GETTER(GetManualInclination, manualInclination_)
QV_ORIENTATION_GETTER(GetAzimuthOffset, azimuthOffset_)
QV_ORIENTATION_GETTER(GetInclinationOffset, inclinationOffset_)
QV_ORIENTATION_GETTER(GetToolFaceOffset, toolFaceOffset_)
QV_ORIENTATION_GETTER(GetGyroToolFace, gyroToolFace_)
QV_ORIENTATION_GETTER(GetGravityToolFace, gravityToolFace_)
#undef QV_ORIENTATION_GETTER

bool TStationOrientation::IsManualAzimuthSet() const
{
    TMXLock guard(orientationLock_);
    return manualAzimuth_ != NotSetManual;
}

bool TStationOrientation::IsManualInclinationSet() const
{
    TMXLock guard(orientationLock_);
    return manualInclination_ != NotSetManual;
}

// Compares effective azimuth and inclination, so a manual 1.0 equals a measured 1.0, and measured
// values hidden by an override do not count. Equality within a tolerance does not carry over from
// pair to pair, which makes it unfit for keys or sorting.
bool TStationOrientation::operator==(const TStationOrientation& other) const
{
    TMXLock guard(orientationLock_);
    return NearOrientation(GetAzimuth(), other.GetAzimuth()) && NearOrientation(azimuthOffset_, other.GetAzimuthOffset()) &&
           NearOrientation(gyroToolFace_, other.GetGyroToolFace()) && NearOrientation(GetInclination(), other.GetInclination()) &&
           NearOrientation(inclinationOffset_, other.GetInclinationOffset()) &&
           NearOrientation(gravityToolFace_, other.GetGravityToolFace()) && NearOrientation(toolFaceOffset_, other.GetToolFaceOffset());
}

void TStationOrientation::WriteJson(TJson& object) const
{
    TJsonMemberWriter writer(object);
    VisitJsonMembers(writer);
}

template <class TVisitor>
void TStationOrientation::VisitJsonMembers(TVisitor& visitor) const
{
    // Held through all the visitor's calls so that the written members form one state. The names
    // must stay the same as those in ReadJson, or saved values will not be found again.
    TMXLock guard(orientationLock_);
    visitor.Double("Azimuth", azimuth_);
    visitor.Double("Azimuth Offset", azimuthOffset_);
    visitor.Double("Gyro TF", gyroToolFace_);
    visitor.Double("Inclination", inclination_);
    visitor.Double("Inclination Offset", inclinationOffset_);
    visitor.Double("Grav TF", gravityToolFace_);
    visitor.Double("Tool Face Offset", toolFaceOffset_);
    visitor.Double("Azim Manual", manualAzimuth_);
    visitor.Double("Inc Manual", manualInclination_);
}
QV_JSON_MEMBER_VISITORS(TStationOrientation);

void TStationOrientation::ReadJson(const TJson& object)
{
    // Collected without the lock and then stored in one step, so readers never meet a half-loaded
    // orientation.
    TStored stored;
    stored.azimuth = JsonReadDouble("Azimuth", &object);
    stored.azimuthOffset = JsonReadDouble("Azimuth Offset", &object);
    stored.gyroToolFace = JsonReadDouble("Gyro TF", &object);
    stored.inclination = JsonReadDouble("Inclination", &object);
    stored.inclinationOffset = JsonReadDouble("Inclination Offset", &object);
    stored.gravityToolFace = JsonReadDouble("Grav TF", &object);
    stored.toolFaceOffset = JsonReadDouble("Tool Face Offset", &object);
    // Must come after the measured angles are read, because a manual entry of "true" takes its
    // value from them.
    stored.manualAzimuth = ReadManual(object, "Azim Manual", stored.azimuth);
    stored.manualInclination = ReadManual(object, "Inc Manual", stored.inclination);
    SetStored(stored);
}

// Deliberately free of wrapping: the manual fields may carry the marker 9999, which a wrap would
// turn into an ordinary angle.
void TStationOrientation::SetStored(const TStored& stored)
{
    TMXLock guard(orientationLock_);
    azimuth_ = stored.azimuth;
    azimuthOffset_ = stored.azimuthOffset;
    gyroToolFace_ = stored.gyroToolFace;
    inclination_ = stored.inclination;
    inclinationOffset_ = stored.inclinationOffset;
    gravityToolFace_ = stored.gravityToolFace;
    toolFaceOffset_ = stored.toolFaceOffset;
    manualAzimuth_ = stored.manualAzimuth;
    manualInclination_ = stored.manualInclination;
}

std::string TStationOrientation::GetAzimuthText(int digits, bool notApplicable) const
{
    TMXLock guard(orientationLock_);
    // A manual azimuth is shown even when the caller says azimuth does not apply; only the
    // measured one gives way to "N/A". The lock covers both the test and the value that is
    // formatted.
    if (manualAzimuth_ != NotSetManual) return DegreesText(manualAzimuth_, digits);
    if (notApplicable) return NotApplicableText;
    return DegreesText(azimuth_, digits);
}

// Here the flag comes first, so a manual azimuth is hidden too, unlike in GetAzimuthText.
std::string TStationOrientation::GetCorrectedAzimuthText(int digits, bool notApplicable) const
{
    if (notApplicable) return NotApplicableText;
    return DegreesText(GetCorrectedAzimuth(), digits);
}

std::string TStationOrientation::GetGyroToolFaceText(int digits, bool notApplicable) const
{
    if (notApplicable) return NotApplicableText;
    return DegreesText(GetGyroToolFace(), digits);
}

std::string TStationOrientation::GetCorrectedGyroToolFaceText(int digits, bool notApplicable) const
{
    if (notApplicable) return NotApplicableText;
    return DegreesText(GetCorrectedGyroToolFace(), digits);
}

std::string TStationOrientation::GetGravityToolFaceText(int digits, bool notApplicable) const
{
    if (notApplicable) return NotApplicableText;
    return DegreesText(GetGravityToolFace(), digits);
}

std::string TStationOrientation::GetCorrectedGravityToolFaceText(int digits, bool notApplicable) const
{
    if (notApplicable) return NotApplicableText;
    return DegreesText(GetCorrectedGravityToolFace(), digits);
}

// Formats the effective inclination without its offset; GetCorrectedInclinationText is the one
// that applies it.
std::string TStationOrientation::GetInclinationText(int digits, bool dipConvention, bool positiveDown,
                                                    bool notApplicable) const
{
    if (notApplicable) return NotApplicableText;
    return InclinationText(GetInclination(), digits, dipConvention, positiveDown, 8);
}

std::string TStationOrientation::GetCorrectedInclinationText(int digits, bool dipConvention, bool positiveDown,
                                                             bool notApplicable) const
{
    if (notApplicable) return NotApplicableText;
    return InclinationText(GetCorrectedInclination(), digits, dipConvention, positiveDown, 8);
}
