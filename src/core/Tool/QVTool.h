#pragma once
// The program's one object for the connected tool: what is known of it
// (state, digest, flags, system information), its identity as the
// connection status panel shows it, and its calibration holder. Created at
// start with the program's data folder and handed to every action.
#include <string>
#include <vector>

#include "core/ConnectionPanel/ToolInfo.h"
#include "core/DataModels/QVCalibration.h"
#include "core/ToolState/QVToolInfo.h"
#include "core/common/JsonHelper.h"

class ICommunicator;

class TQVTool : public TQVToolInfo, public IToolInfo {
public:
    static constexpr const char* ToolName = "Quovane";

    // The calibrations folder is "Calibrations" in the data folder.
    explicit TQVTool(const std::string& dataFolder);
    ~TQVTool() override;
    TQVTool(const TQVTool&) = delete;
    TQVTool& operator=(const TQVTool&) = delete;

    // Digest and system information back to not received, and no
    // calibration active.
    void ResetInfo() override;
    // Serial number, version, revision and system flags.
    void WriteIdentity(std::vector<std::string>& lines) override;
    bool IsInfoValid() override;

    // Chooses and activates the calibration of the connected tool (this
    // computer's copy or the tool's); see TCalibrationLoader. The errors of a
    // calibration write to the tool pass through, with nothing activated.
    bool LoadCalibration(ICommunicator& communicator);
    // The active calibration is valid and belongs to the tool's serial number.
    bool HasCalibrationForSerial();
    void SaveCalibrationCache(TJson& object);
    bool LoadCalibrationCache(const TJson& object);

    TQVCalibration& Calibration() { return Holder; }
    // The program's data folder, where everything kept about tools lives.
    const std::string& DataFolder() const { return Folder; }

private:
    std::string Folder;
    TQVCalibration Holder;
};
