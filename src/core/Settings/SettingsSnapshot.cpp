/*
 * Remembers the values of several settings groups, tells whether they have changed since, and can
 * put them back. One routine reads the live groups into a plain record; taking a snapshot stores
 * that record, and comparing reads a fresh one and sets it against the stored one. A group whose
 * pointer is null is left out of both reading and restoring. The groups are reached through
 * pointers, so they must outlive the snapshot.
 */
#include "core/Settings/SettingsSnapshot.h"

#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/MovementThresholdSettings.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TimerSettings.h"

// Takes the first snapshot at once, so Matches and Restore have values to work with from the
// start.
TSettingsSnapshot::TSettingsSnapshot(TGroups groups) : groups_(groups) { Take(); }

// Replaces the values taken before; a later Restore returns to this moment.
void TSettingsSnapshot::Take() { taken_ = Read(); }

bool TSettingsSnapshot::Matches() const { return Read() == taken_; }

// A setting added to a group has to be read here and written in Restore, or its change goes
// unnoticed or is not undone.
TSettingsSnapshot::TValues TSettingsSnapshot::Read() const
{
    TValues v;
    if (const TDisplaySettingsEx* d = groups_.Display) {
        v.Precision = d->GetPrecision();
        v.OilGas = d->IsOilGasConvention();
        v.PositiveDown = d->IsPositiveDown();
        v.Metric = d->IsMetric();
        v.EqualNSEW = d->GetEqualScaleNSEW();
        v.EqualTVDVS = d->GetEqualScaleTVDVS();
        v.EqualMDLR = d->GetEqualScaleMDLR();
        v.GraphStations = d->GetDisplayGraphStations();
    }
    if (const TSurveySettings* s = groups_.Survey) {
        const TMeasurementSettings& m = s->GetMeasurementSettings();
        v.Bin0 = m.GetBin0Count();
        v.Bin1 = m.GetBin1Count();
        v.Bin2 = m.GetBin2Count();
        v.Optimal = m.GetOptimalBin();
        v.Flips = m.GetFlipCount();
        v.Filter = m.GetFilter();
        v.FlipPlane = m.GetFlipPlane();
        v.Horizontal = s->IsHorizontal();
        v.Latitude = s->GetLatitude();
        v.StartingAzimuth = s->GetStartingAzimuth();
        const auto all = s->GetMovementThresholds().GetAll();
        // Keeps the order of GetAll, which must be the argument order of SetAll, because Restore
        // passes the elements on by position.
        std::copy(all.begin(), all.end(), v.Thresholds.begin());
        v.RestTime = s->GetRestTime();
        v.MaxRestReadings = s->GetMaxRestReadings();
        v.IgnoreTimeDepthLog = s->GetIgnoreTimeDepthLog();
        v.SearchBack = s->GetSearchBack();
        v.SearchForward = s->GetSearchForward();
    }
    if (const TOptionSettings* o = groups_.Options) {
        v.SurveyName = o->GetSurveyName();
        v.SurveyDataDirectory = o->GetSurveyDataDirectory();
        v.OverwriteAccepted = o->GetOverwriteAccepted();
    }
    if (const TTimerSettings* t = groups_.Timers) {
        v.AccelTimer = t->GetAccelTimer();
        v.AccelEnabled = t->IsAccelEnabled();
        v.GyroTimer = t->GetGyroTimer();
        v.GyroEnabled = t->IsGyroEnabled();
        v.Continuous = t->IsContinuous();
    }
    if (TOffsetSettings* f = groups_.Offsets) {
        v.AzimuthTyped = f->GetAzimuth().GetTypedValue();
        v.AzimuthApplied = f->GetAzimuth().GetAppliedValue();
        v.UseOffsetInclination = f->UseOffsetInclination();
        v.UseGridAzimuth = f->UseGridAzimuth();
    }
    return v;
}

// Changes the groups but not the stored record, so it can be repeated.
void TSettingsSnapshot::Restore() const
{
    const TValues& v = taken_;
    if (TDisplaySettingsEx* d = groups_.Display) {
        d->SetDisplayOptions(v.Precision, v.OilGas, v.PositiveDown, v.Metric);
        d->SetGraphOptions(v.EqualNSEW, v.EqualTVDVS, v.EqualMDLR, v.GraphStations);
    }
    if (TSurveySettings* s = groups_.Survey) {
        TMeasurementSettings& m = s->GetMeasurementSettings();
        m.SetBinCounts(v.Bin0, v.Bin1, v.Bin2, v.Optimal);
        m.SetFlipCount(v.Flips);
        m.SetFilter(v.Filter);
        m.SetFlipPlane(v.FlipPlane);
        s->SetHorizontal(v.Horizontal);
        // When the taken latitude is refused, clearing it keeps one entered since the snapshot
        // from staying in force.
        if (!s->SetLatitude(v.Latitude)) s->ClearLatitude();
        s->SetStartingAzimuth(v.StartingAzimuth);
        const auto& t = v.Thresholds;
        s->GetMovementThresholds().SetAll(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
        s->SetRestTime(v.RestTime);
        s->SetMaxRestReadings(v.MaxRestReadings);
        s->SetIgnoreTimeDepthLog(v.IgnoreTimeDepthLog);
        s->SetSearchWindow(v.SearchBack, v.SearchForward);
    }
    if (TOptionSettings* o = groups_.Options) {
        // The acceptance goes last because SetSurveyName clears it when the name differs from the
        // stored one.
        o->SetSurveyDataDirectory(v.SurveyDataDirectory);
        o->SetSurveyName(v.SurveyName);
        o->SetOverwriteAccepted(v.OverwriteAccepted);
    }
    if (TTimerSettings* t = groups_.Timers) t->Set(v.AccelTimer, v.AccelEnabled, v.GyroTimer, v.GyroEnabled, v.Continuous);
    if (TOffsetSettings* f = groups_.Offsets) {
        TOffsetValue& azimuth = f->GetAzimuth();
        // The applied value is set by typing and applying it, which overwrites the typed one, so
        // the typed value follows last. With 1.5 applied and 2.0 typed, 1.5 is typed and applied,
        // then 2.0 is typed and left waiting.
        azimuth.SetTypedValue(v.AzimuthApplied);
        azimuth.ApplyTypedValue();
        azimuth.SetTypedValue(v.AzimuthTyped);
        f->SetUseOffsetInclination(v.UseOffsetInclination);
        f->SetUseGridAzimuth(v.UseGridAzimuth);
    }
}
