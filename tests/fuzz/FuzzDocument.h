#pragma once
// A survey document as the program has it, made fresh for one input: its
// settings and calibration folders are emptied first, so nothing an earlier
// input left behind changes what this one does, and a finding reproduces
// from its one file.
#include <filesystem>
#include <string>

#include "core/DataModels/QVCalibration.h"
#include "core/DataModels/SurveyData.h"
#include "core/Settings/SettingsManager.h"

struct TFuzzDocument {
    explicit TFuzzDocument(const std::string& folder)
        : settingsFolder(Emptied(folder + "/Settings")), dataFolder(Emptied(folder + "/Data"))
    {
    }

    static std::string Emptied(const std::string& path)
    {
        std::filesystem::remove_all(path);
        return path;
    }

    std::string settingsFolder, dataFolder;
    TSettingsManager settings{settingsFolder};
    TQVCalibration holder{dataFolder};
    TSurveyData doc{settings, holder};
};
