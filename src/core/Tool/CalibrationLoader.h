#pragma once
// Decides which calibration becomes active when a tool is connected: the
// copy on this computer or the one on the tool, asking the user before the
// tool's copy is replaced. The tool's copy comes from the per-tool cache
// while the tool's digest still names the cached calibration, otherwise
// from the tool (the long 'N' read). Lives for one load and owns nothing.
#include <string>

#include "core/Processing/CalItem.h"

class ICommunicator;
class TQVCalibration;
class TQVTool;

class TCalibrationLoader {
public:
    static constexpr const char* UpdateCaption = "Update tool calibration?";
    static constexpr const char* UpdateText =
        "A more recent calibration was found on this computer. Do you want to update the calibration being used "
        "on the tool to the most recent version? \r\n\r\nThis may take some time.";
    static constexpr const char* ConflictCaption = "Select Which Calibration To Use";
    static constexpr const char* ConflictText =
        "The calibration on the tool and the calibration saved on this computer have the same time stamp "
        "but different contents.\r\n"
        "Click 'Yes' to use the calibration from the tool.\r\n"
        "Click 'No' to use the calibration saved on this computer.";

    TCalibrationLoader(TQVTool& tool, TQVCalibration& holder);
    ~TCalibrationLoader();
    TCalibrationLoader(const TCalibrationLoader&) = delete;
    TCalibrationLoader& operator=(const TCalibrationLoader&) = delete;

    // Only in terminal mode and for a serial number that can name a file.
    // True when a calibration was activated; the errors of a calibration
    // write to the tool pass through, with nothing activated.
    bool Load(ICommunicator& communicator);
    // Throws std::runtime_error "No Valid Calibration Found" when neither copy is valid.
    TCalItem Choose(const TCalItem& computer, TCalItem& tool, ICommunicator& communicator, const std::string& serial);
    // The 'N' read into `tool`, keeping the answer and its checksum in the holder.
    bool ReadFromTool(ICommunicator& communicator, TCalItem& tool);

private:
    TQVTool& Tool;
    TQVCalibration& Holder;
};
