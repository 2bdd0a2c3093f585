#pragma once
// The offset wizard for the inclination or the tool-face offset, run while
// the tool thread waits (the wizard measures over the link itself); then the
// settings are saved and the offset settings dialog shown again.
#include "core/CommActions/QVToolCommAction.h"

class IMainPresenter;
class TSettingsManager;

class TOffsetsFormAction : public IQVToolCommAction {
public:
    static constexpr const char* LogSource = "Actions\\FormActions\\OffsetsFormAction";
    static constexpr int InclinationKind = 0;
    static constexpr int ToolFaceKind = 1;

    TOffsetsFormAction(ICommunicator* communicator, TQVTool* tool, IMainPresenter& mainPresenter,
                       TSettingsManager& settings, TProgressView* progressView);
    TOffsetsFormAction(const TOffsetsFormAction& other);
    ~TOffsetsFormAction() override;

    // Always true: whatever the wizard did, the settings file is written.
    bool Execute() override;
    // Refused during a wireline measurement.
    bool CanExecute(TQVTool* tool, TProgressView* progressView) override;
    ICommAction* Clone() const override;

    void SetInclinationMode() { OffsetKind = InclinationKind; }
    void SetToolFaceMode() { OffsetKind = ToolFaceKind; }
    int Kind() const { return OffsetKind; }

    // User-interface thread: the wizard for the kind; another kind shows nothing.
    void ShowOffsetWizard();

private:
    int OffsetKind = InclinationKind;
    TSettingsManager& Settings;
    IMainPresenter& MainPresenter;
};
