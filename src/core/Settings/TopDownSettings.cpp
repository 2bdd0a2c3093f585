/*
 * Guards the selected station depth and the view options with one mutex and moves the options to
 * and from the ini file. The selection is a plain number in which NoStationDepth stands for none,
 * and both the query and the text check for that marker.
 */
#include "core/Settings/TopDownSettings.h"

#include <cmath>

#include "core/common/Convert.h"
#include "core/common/IniFile.h"

TTopDownSettings::TTopDownSettings() { ResetDefaults(); }

void TTopDownSettings::ResetDefaults()
{
    TMXLock lock(topDownMutex_);
    stationDepth_ = NoStationDepth;
    maxDepthDistance_ = 30.0;
    centerOnStation_ = false;
}

void TTopDownSettings::WriteIni(TIniFile& ini)
{
    TMXLock lock(topDownMutex_);
    // The selected depth is left out, so a selection is not carried over through the ini file.
    ini.WriteFloat(Section, "MaxDepthDistance", maxDepthDistance_);
    ini.WriteBool(Section, "CenterOnStation", centerOnStation_);
}

void TTopDownSettings::ReadIni(const TIniFile& ini)
{
    TMXLock lock(topDownMutex_);
    maxDepthDistance_ = ini.ReadFloat(Section, "MaxDepthDistance", maxDepthDistance_);
    centerOnStation_ = ini.ReadBool(Section, "CenterOnStation", centerOnStation_);
}

void TTopDownSettings::SetStationDepth(double depth) { WriteLocked(topDownMutex_, stationDepth_, depth); }

double TTopDownSettings::GetStationDepth() const { return ReadLocked(topDownMutex_, stationDepth_); }

// Compares with a tolerance, so anything within 0.00001 of 999999 also counts as no selection.
bool TTopDownSettings::HasStationDepth() const { return std::fabs(GetStationDepth() - NoStationDepth) > 0.00001; }

std::string TTopDownSettings::StationDepthText(int digits) const
{
    // Reads the depth once, so the test and the text use the same value even if another thread
    // changes the selection in between.
    const double depth = GetStationDepth();
    return std::fabs(depth - NoStationDepth) > 0.00001 ? FloatFixedText(depth, digits, 7) : "-";
}

void TTopDownSettings::SetCenterOnStation(bool centre) { WriteLocked(topDownMutex_, centerOnStation_, centre); }

bool TTopDownSettings::GetCenterOnStation() const { return ReadLocked(topDownMutex_, centerOnStation_); }

double TTopDownSettings::GetMaxDepthDistance() const { return ReadLocked(topDownMutex_, maxDepthDistance_); }
