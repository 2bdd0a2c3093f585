#pragma once
// Opens the survey start window for a wireline or memory survey and reports
// whether a survey runs afterwards.
#include <cstdint>

#include "core/CommActions/QVToolCommAction.h"

class TSettingsManager;

class TStartSurveyAction : public IQVToolCommAction {
public:
    static constexpr std::int32_t WirelineKind = 0;
    static constexpr std::int32_t MemoryKind = 1;

    TStartSurveyAction(ICommunicator* communicator, TQVTool* tool, TSettingsManager* settings,
                       TProgressView* progressView);
    TStartSurveyAction(const TStartSurveyAction& other);
    ~TStartSurveyAction() override;

    // True when a survey runs without a measurement afterwards.
    bool Execute() override;
    // Refused while any survey runs.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    void SetSurveyKind(std::int32_t kind) { SurveyKind = kind; }
    std::int32_t GetSurveyKind() const { return SurveyKind; }

private:
    // The start window, modal; an unknown kind shows nothing.
    void ShowStartSurveyForm();

    TSettingsManager* SettingsManager;
    std::int32_t SurveyKind = WirelineKind;
};
