#pragma once
// The fourteen values the survey start menu should receive from these
// settings, in prompt order, as the tool reads them back.
#include <string>
#include <vector>

class TSettingsManager;

std::vector<std::string> StartMenuTexts(TSettingsManager& settings);
