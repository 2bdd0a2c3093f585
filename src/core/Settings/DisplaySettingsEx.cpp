/*
 * Extends the base display settings with two date formats, the page and result of the settings
 * dialog, and temperature and inclination texts. Resetting and the ini round trip run the base
 * class first and then handle the date formats, under exMutex_. The text methods take the unit or
 * zero convention from the base settings and pass it to free conversion functions. ShowDialog
 * hands this object to the installed dialog on the user-interface thread, then keeps the page and
 * result for later callers.
 */
#include "core/Settings/DisplaySettingsEx.h"

#include <algorithm>

#include "core/Logging/LogManager.h"
#include "core/Settings/DisplaySettingsDialog.h"
#include "core/common/Convert.h"
#include "core/common/IniFile.h"
#include "platform/UiServices.h"

TDisplaySettingsEx::TDisplaySettingsEx() { ResetDefaults(); }

void TDisplaySettingsEx::ResetDefaults()
{
    TMXLock lock(exMutex_);
    TDisplaySettings::ResetDefaults();
    unixDateFormat_ = DefaultUnixDateFormat;
    dateTimeDateFormat_ = DefaultDateTimeDateFormat;
    // dialogResult_ is left alone, so the outcome of the last dialog survives a reset.
    dialogPage_ = 0;
}

void TDisplaySettingsEx::WriteIni(TIniFile& ini)
{
    TMXLock lock(exMutex_);
    TDisplaySettings::WriteIni(ini);
    ini.WriteString(Section, "UnixDateStringFormat", unixDateFormat_);
    ini.WriteString(Section, "DateTimeDateStringFormat", dateTimeDateFormat_);
}

void TDisplaySettingsEx::ReadIni(const TIniFile& ini)
{
    TMXLock lock(exMutex_);
    TDisplaySettings::ReadIni(ini);
    // The current format is passed as the fallback, so a file without the key leaves it unchanged.
    unixDateFormat_ = ini.ReadString(Section, "UnixDateStringFormat", unixDateFormat_);
    dateTimeDateFormat_ = ini.ReadString(Section, "DateTimeDateStringFormat", dateTimeDateFormat_);
}

void TDisplaySettingsEx::WriteJson(TJson& settingsObject)
{
    TMXLock lock(exMutex_);
    // The date formats are not added here; they are kept through the ini file only.
    TDisplaySettings::WriteJson(settingsObject);
}

void TDisplaySettingsEx::ReadJson(const TJson* settingsValue)
{
    TMXLock lock(exMutex_);
    TDisplaySettings::ReadJson(settingsValue);
}

bool TDisplaySettingsEx::ShowDialog()
{
    // No settings lock is held while the dialog runs: it reads and writes
    // the settings through their own locked accessors.
    std::int32_t result = IDisplaySettingsDialog::ResultCancel;
    // Set only at the end of the lambda, so it stays false both when no dialog is installed and
    // when the lambda is not run at all. The locals are captured by reference, which works because
    // the call waits.
    bool shown = false;
    (void)qvp::RunOnUiThread([&] {
        IDisplaySettingsDialog* dialog = InstalledDisplaySettingsDialog();
        if (dialog == nullptr) return;
        std::int32_t page = GetDialogPage();
        result = dialog->Execute(*this, page);
        // The page is stored after Cancel as well, so the next dialog opens where this one closed.
        SetDialogPage(page);
        shown = true;
    });
    if (!shown)
        TLogManager::Instance().SoftwareLog().Warn("Display Dialog Not Shown", __FILE__, __LINE__);
    // Also stored when nothing was shown, which replaces an older ResultOk with ResultCancel.
    SetDialogResult(result);
    return result == IDisplaySettingsDialog::ResultOk;
}

void TDisplaySettingsEx::SetDisplayOptions(std::int32_t precision, bool oilGas, bool positiveDown, bool metric)
{
    TMXLock lock(exMutex_);
    SetPrecision(std::clamp(precision, 0, 5));
    SetZeroConvention(oilGas, positiveDown);
    SetMetric(metric);
}

bool TDisplaySettingsEx::IsMetric() const { return TDisplaySettings::IsMetric(); }

std::string TDisplaySettingsEx::GetUnixDateFormat() const { return ReadLocked(exMutex_, unixDateFormat_); }

std::string TDisplaySettingsEx::GetDateTimeDateFormat() const { return ReadLocked(exMutex_, dateTimeDateFormat_); }

std::string TDisplaySettingsEx::TemperatureUnitText() const { return ::TemperatureUnitText(IsMetric()); }

std::string TDisplaySettingsEx::TemperatureText(double celsius, bool withUnit, int digits, int precision) const
{
    // Read once, so the number and its unit agree even if another thread switches units in
    // between.
    const bool metric = IsMetric();
    std::string text = ::TemperatureText(celsius, metric, false, digits, precision);
    if (withUnit) text += ::TemperatureUnitText(metric);
    return text;
}

std::string TDisplaySettingsEx::InclinationText(double radians, int digits, int precision) const
{
    // One read feeds both flags: OilGas gives false and false, Mining true and false, Reverse true
    // and true.
    const std::int16_t convention = GetZeroConvention();
    return ::InclinationText(radians, digits, convention == Mining || convention == Reverse, convention == Reverse,
                             precision);
}

double TDisplaySettingsEx::InclinationToRadians(double degrees) const
{
    // The flags must be derived as in InclinationText, or a displayed angle typed back in would
    // give another inclination.
    const std::int16_t convention = GetZeroConvention();
    return ::InclinationToRadians(degrees, convention == Mining || convention == Reverse, convention == Reverse);
}

std::int32_t TDisplaySettingsEx::GetDialogPage() const { return ReadLocked(exMutex_, dialogPage_); }

void TDisplaySettingsEx::SetDialogPage(std::int32_t page) { WriteLocked(exMutex_, dialogPage_, page); }

std::int32_t TDisplaySettingsEx::GetDialogResult() const { return ReadLocked(exMutex_, dialogResult_); }

void TDisplaySettingsEx::SetDialogResult(std::int32_t result) { WriteLocked(exMutex_, dialogResult_, result); }
