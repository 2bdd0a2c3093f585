#pragma once
// Reads one accelerometer packet of a surveying tool and shows its
// inclination and gravity tool face, with the operator's offsets, on the
// live compass. Queued at most once at a time.
#include <cstdint>

#include "core/CommActions/QVToolCommAction.h"

class IMainPresenter;
class TOffsetSettings;

class TAccelDataAction : public IQVToolCommAction {
public:
    static constexpr const char* LogSource = "Actions\\SurveyActions\\AccelDataAction";

    TAccelDataAction(ICommunicator* communicator, TProgressView* progressView, IMainPresenter& main, TQVTool* tool);
    TAccelDataAction(const TAccelDataAction& other);
    ~TAccelDataAction() override;

    bool Execute() override;
    // Allowed only while a survey runs without a wireline measurement.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    // 'a' or 'A', by the accelerometer type of the survey settings.
    void SetRequestCharacter(std::uint8_t character) { RequestCharacter = character; }
    // True when the compass station was updated.
    bool GetAccelData(ICommunicator& communicator, TQVTool& tool, TProgressView& progressView, TLogFile& log,
                      TOffsetSettings& offsets);

private:
    int Tries = 3;
    IMainPresenter* Main;
    std::uint8_t RequestCharacter = 'a';
};
