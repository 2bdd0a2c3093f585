/*
 * Builds the expected list by position: the tool's form of the survey name, two fixed "0100"
 * entries, then eleven texts from the settings manager. The entries carry no labels, so a changed
 * order would compare values with the wrong prompts.
 */
#include "tests/support/StartMenuTexts.h"

#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"

std::vector<std::string> StartMenuTexts(TSettingsManager& settings)
{
    return {settings.GetOptionSettings().SurveyNameToolText(),
            "0100",
            "0100",
            settings.FlipCountText(),
            settings.RestTimeText(),
            settings.ZAccelMeanText(),
            settings.XYAccelMeanText(),
            settings.ZGyroMeanText(),
            settings.ZHGyroMeanText(),
            settings.ZAccelVarianceText(),
            settings.XYAccelVarianceText(),
            settings.ZGyroVarianceText(),
            settings.ZHGyroVarianceText(),
            settings.MaxRestReadingsText()};
}
