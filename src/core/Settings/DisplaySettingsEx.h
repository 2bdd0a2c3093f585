#pragma once
// The display settings the program owns: with the date formats of the grids
// and the temperature and inclination texts.
#include <cstdint>
#include <string>

#include "core/Settings/DisplaySettings.h"

class TDisplaySettingsEx : public TDisplaySettings {
public:
    static constexpr const char* DefaultUnixDateFormat = "%y-%m-%d";
    static constexpr const char* DefaultDateTimeDateFormat = "yy-MM-dd";

    TDisplaySettingsEx();

    void ResetDefaults();
    void WriteIni(TIniFile& ini);
    void ReadIni(const TIniFile& ini);
    void WriteJson(TJson& settingsObject);
    void ReadJson(const TJson* settingsValue);

    // The display settings dialog, on the user-interface thread whichever
    // thread asks; the caller waits. Opens on the page shown last. True when
    // it was closed with Save. Without a dialog installed, or while the
    // program shuts down, nothing is shown and the result is Cancel.
    bool ShowDialog();

    // Precision clamped to 0..5.
    void SetDisplayOptions(std::int32_t precision, bool oilGas, bool positiveDown, bool metric);
    bool IsMetric() const;
    std::string GetUnixDateFormat() const;
    std::string GetDateTimeDateFormat() const;

    std::string TemperatureUnitText() const;
    // Display units; with the unit it follows the number directly ("68.0F").
    std::string TemperatureText(double celsius, bool withUnit, int digits, int precision) const;
    // Inclination (0 = straight down) as the zero convention shows it.
    std::string InclinationText(double radians, int digits, int precision) const;
    // Degrees typed under the zero convention back to the inclination.
    double InclinationToRadians(double degrees) const;

    std::int32_t GetDialogPage() const;
    void SetDialogPage(std::int32_t page);
    std::int32_t GetDialogResult() const;
    void SetDialogResult(std::int32_t result);

private:
    std::string unixDateFormat_ = DefaultUnixDateFormat;
    std::string dateTimeDateFormat_ = DefaultDateTimeDateFormat;
    mutable TMutex exMutex_;
    std::int32_t dialogPage_ = 0;
    std::int32_t dialogResult_ = 0;
};
