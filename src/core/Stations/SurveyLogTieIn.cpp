/*
 * Sets up a log's starting station, at the origin or from JSON, and writes its summary back with
 * the numbers as text.
 */
#include "core/Stations/SurveyLogTieIn.h"

#include "core/common/JsonText.h"

TSurveyLogTieIn::TSurveyLogTieIn()
{
    SetDepthAndCourseLength(0, 0);
    SetPosition(0, 0, 0, 0, 0);
    SetComment("Tie In Station");
}

TSurveyLogTieIn::TSurveyLogTieIn(const TJson& object, const std::string& surveyName, std::int32_t stationNumber,
                                 std::uint32_t index)
    : TSurveyLogStation(object, surveyName, stationNumber, index)
{
    // Runs after the base constructor has handled the same object, so these coordinates are set
    // last.
    SetCoordinates(JsonReadDouble("North", &object), JsonReadDouble("East", &object), JsonReadDouble("TVD", &object));
}

void TSurveyLogTieIn::WriteJson(TJson& object) const
{
    object["SurveyName"] = GetSurveyName();
    object["Comment"] = GetComment();
    object["Depth"] = JsonDoubleText(GetDepth());
    // North, East and TVD must stay the keys the JSON constructor reads, or a reloaded tie-in
    // loses its coordinates.
    object["North"] = JsonDoubleText(GetNorthSouth());
    object["East"] = JsonDoubleText(GetEastWest());
    object["TVD"] = JsonDoubleText(GetTrueVerticalDepth());
    object["Azimuth"] = JsonDoubleText(TStationOrientation::GetAzimuth());
    object["Inclination"] = JsonDoubleText(TStationOrientation::GetInclination());
}
