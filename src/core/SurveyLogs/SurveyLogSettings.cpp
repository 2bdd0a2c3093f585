/*
 * Keeps one log's parameters, moves them to and from JSON and hands out copies of them. The tie-in
 * carries values derived from its coordinates and the section plane, so ReadJson and SetTieIn both
 * finish with UpdateTieInClosure, and the plane has to be stored before that. The survey name is
 * held twice, here and in the tie-in, and the setters keep the two alike. No method calls another
 * that takes settingsLock_ while holding it on the same object.
 */
#include "core/SurveyLogs/SurveyLogSettings.h"

#include "core/common/JsonText.h"

namespace {

// Indexed by the calculation method's number. That number is what the JSON holds, so a new order
// here would rename the methods of saved logs.
const char* const MethodNames[] = {"Minimum Curvature", "Radius of Curvature", "Balanced Tangential",
                                   "Average Angle"};

// Null when the member is absent or is not an object, so callers can keep what they have. The
// pointer is into `object` and lasts no longer than it.
const TJson* ObjectMember(const TJson& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_object() ? &*it : nullptr;
}

}  // namespace

TSurveyLogSettings::TSurveyLogSettings() = default;

// The tie-in is initialised before the guard in the body exists, so it comes through
// CopyTieInStation, which takes the other's lock itself. The lock is not copied; the new settings
// have their own.
TSurveyLogSettings::TSurveyLogSettings(const TSurveyLogSettings& other) : tieIn_(other.CopyTieInStation())
{
    TMXLock guard(other.settingsLock_);
    verticalSectionPlane_ = other.verticalSectionPlane_;
    holeRadius_ = other.holeRadius_;
    calculationMethod_ = other.calculationMethod_;
    surveyLogType_ = other.surveyLogType_;
    surveyColour_ = other.surveyColour_;
    surveyName_ = other.surveyName_;
    minThresholds_ = other.minThresholds_;
    maxThresholds_ = other.maxThresholds_;
}

TSurveyLogSettings& TSurveyLogSettings::operator=(const TSurveyLogSettings& other)
{
    if (this == &other) return *this;
    // Copied first, so the two objects' locks are not held together. Otherwise two threads
    // assigning a = b and b = a could wait for each other for ever.
    const TSurveyLogSettings copy(other);
    TMXLock guard(settingsLock_);
    verticalSectionPlane_ = copy.verticalSectionPlane_;
    holeRadius_ = copy.holeRadius_;
    calculationMethod_ = copy.calculationMethod_;
    surveyLogType_ = copy.surveyLogType_;
    surveyColour_ = copy.surveyColour_;
    surveyName_ = copy.surveyName_;
    minThresholds_ = copy.minThresholds_;
    maxThresholds_ = copy.maxThresholds_;
    tieIn_ = copy.tieIn_;
    return *this;
}

// Thresholds and tie-in missing from the JSON keep their present values. The name and the plane
// are read before the tie-in is built, as it takes the one and its closure needs the other.
void TSurveyLogSettings::ReadJson(const TJson& object)
{
    verticalSectionPlane_ = JsonReadDouble("Vertical Section Plane", &object);
    calculationMethod_ = static_cast<std::uint16_t>(JsonReadInt("Calculation Method", &object));
    const std::int32_t colour = JsonReadInt("Survey Color", &object);
    // A 0 leaves the colour already held, such as the one the log was created with.
    if (colour != 0) surveyColour_ = static_cast<TColourRef>(colour);
    const std::int32_t type = JsonReadInt("Survey Log Type", &object);
    // The range is tested before the number is narrowed: 65537 cut to 16 bits would be 1 and pass
    // for a collision log, but here it becomes an active survey.
    surveyLogType_ = type >= ActiveSurvey && type <= ProposedPlan ? static_cast<std::uint16_t>(type) : static_cast<std::uint16_t>(ActiveSurvey);
    {
        TMXLock guard(settingsLock_);
        surveyName_ = JsonReadText("Survey Name", &object);
    }
    if (const TJson* min = ObjectMember(object, "Min Distance Thresholds")) minThresholds_.ReadJson(*min);
    if (const TJson* max = ObjectMember(object, "Max Distance Thresholds")) maxThresholds_.ReadJson(*max);
    holeRadius_ = JsonReadDouble("Hole Radius", &object);
    if (const TJson* tieIn = ObjectMember(object, "Tie In Station"))
        tieIn_ = TSurveyLogTieIn(*tieIn, GetSurveyName(), 0, 0u);
    // Needed even when no tie-in was read, because the plane may have changed under the one held.
    UpdateTieInClosure();
}

// The member names must match those in ReadJson, or a saved value is not found again.
void TSurveyLogSettings::WriteJson(TJson& object) const
{
    object["Vertical Section Plane"] = JsonDoubleText(verticalSectionPlane_);
    object["Calculation Method"] = JsonIntText(calculationMethod_);
    object["Survey Color"] = JsonIntText(surveyColour_);
    object["Survey Name"] = GetSurveyName();
    object["Survey Log Type"] = JsonIntText(surveyLogType_);
    TJson min = TJson::object();
    minThresholds_.WriteJson(min);
    object["Min Distance Thresholds"] = std::move(min);
    TJson max = TJson::object();
    maxThresholds_.WriteJson(max);
    object["Max Distance Thresholds"] = std::move(max);
    object["Hole Radius"] = JsonDoubleText(holeRadius_);
    TJson tieIn = TJson::object();
    tieIn_.WriteJson(tieIn);
    object["Tie In Station"] = std::move(tieIn);
}

// The plane is stored before SetTieIn, which works out the tie-in's section from it. The log's
// name and the maximum thresholds stay as they are.
void TSurveyLogSettings::Setup(const TSurveyLogStation& tieInSource, double verticalSectionPlane,
                               std::uint16_t method, std::uint16_t logType, double minimumDistanceThreshold,
                               double holeRadius, TColourRef colour)
{
    verticalSectionPlane_ = verticalSectionPlane;
    calculationMethod_ = method;
    SetTieIn(tieInSource);
    surveyLogType_ = logType;
    surveyColour_ = colour;
    minThresholds_.totalDistance = minimumDistanceThreshold;
    holeRadius_ = holeRadius;
}

void TSurveyLogSettings::SetTieIn(const TSurveyLogStation& station)
{
    tieIn_.SetInclination(station.GetInclination());
    tieIn_.SetAzimuth(station.GetAzimuth());
    tieIn_.SetGravityToolFace(0);
    tieIn_.SetGyroToolFace(0);
    tieIn_.SetCoordinates(station.GetNorthSouth(), station.GetEastWest(), station.GetTrueVerticalDepth());
    const double depth = station.GetDepth();
    // The course length of the tie-in is its whole depth, as if one course led down from depth 0:
    // at 1500 both are 1500.
    tieIn_.SetDepthAndCourseLength(depth, depth);
    tieIn_.SetSurveyName(GetSurveyName());
    UpdateTieInClosure();
}

// Hands the tie-in its own coordinates and dog leg back, so only what follows from them and the
// plane is new. Call it after either has changed.
void TSurveyLogSettings::UpdateTieInClosure()
{
    // The views read the tie-in's closure and section like any station's, and
    // both depend on its coordinates and on the plane.
    const std::array<double, 3> at = tieIn_.GetCoordinates();
    tieIn_.SetPosition(at[0], at[1], at[2], tieIn_.GetDogLeg(), verticalSectionPlane_);
}

void TSurveyLogSettings::SetSurveyName(const std::string& name)
{
    TMXLock guard(settingsLock_);
    surveyName_ = name;
    tieIn_.SetSurveyName(name);
}

void TSurveyLogSettings::SetSurveyColour(TColourRef colour)
{
    TMXLock guard(settingsLock_);
    surveyColour_ = colour;
}

std::string TSurveyLogSettings::GetSurveyName() const
{
    TMXLock guard(settingsLock_);
    return surveyName_;
}

double TSurveyLogSettings::GetVerticalSectionPlane() const { return verticalSectionPlane_; }

std::uint16_t TSurveyLogSettings::GetCalculationMethod() const { return calculationMethod_; }

std::string TSurveyLogSettings::GetCalculationMethodName() const
{
    TMXLock guard(settingsLock_);
    // The number is unsigned, so one comparison covers the range: 0 to 3 have a name, 4 and above
    // give "--".
    return calculationMethod_ < std::size(MethodNames) ? MethodNames[calculationMethod_] : "--";
}

std::uint16_t TSurveyLogSettings::GetSurveyLogType() const
{
    TMXLock guard(settingsLock_);
    return surveyLogType_;
}

// The roles exclude each other, as one number holds them. Setup stores its number as given, so
// with one outside the three constants all three questions answer false.
bool TSurveyLogSettings::IsActiveSurvey() const { return GetSurveyLogType() == ActiveSurvey; }

bool TSurveyLogSettings::IsCollisionDetectSurvey() const { return GetSurveyLogType() == CollisionDetectSurvey; }

bool TSurveyLogSettings::IsProposedPlan() const { return GetSurveyLogType() == ProposedPlan; }

double TSurveyLogSettings::GetHoleRadius() const
{
    TMXLock guard(settingsLock_);
    return holeRadius_;
}

TColourRef TSurveyLogSettings::GetSurveyColour() const
{
    TMXLock guard(settingsLock_);
    return surveyColour_;
}

TDistanceComponents TSurveyLogSettings::GetMinDistanceThresholds() const
{
    TMXLock guard(settingsLock_);
    return minThresholds_;
}

TDistanceComponents TSurveyLogSettings::GetMaxDistanceThresholds() const
{
    TMXLock guard(settingsLock_);
    return maxThresholds_;
}

// A copy that can be used after the lock is released, unlike the reference from TieIn().
TSurveyLogTieIn TSurveyLogSettings::CopyTieInStation() const
{
    TMXLock guard(settingsLock_);
    return tieIn_;
}
