/*
 * Joins the tool's received information to its calibration holder, resetting both together and
 * passing calibration loads to a short-lived loader and cache reads and writes to the holder.
 */
#include "core/Tool/QVTool.h"

#include "core/Tool/CalibrationLoader.h"

TQVTool::TQVTool(const std::string& dataFolder) : IToolInfo(ToolName), Folder(dataFolder), Holder(dataFolder)
{
    // Holder is already constructed here, so ResetInfo can clear it.
    ResetInfo();
}

TQVTool::~TQVTool() = default;

void TQVTool::ResetInfo()
{
    TQVToolInfo::Reset();
    Holder.ClearActive();
}

void TQVTool::WriteIdentity(std::vector<std::string>& lines)
{
    lines.clear();
    lines.push_back(GetSerialNumberText());
    lines.push_back(GetVersionText());
    lines.push_back(GetRevisionText());
    lines.push_back(GetSystemFlagsText());
}

bool TQVTool::IsInfoValid()
{
    return TQVToolInfo::IsInfoValid();
}

bool TQVTool::LoadCalibration(ICommunicator& communicator)
{
    TCalibrationLoader loader(*this, Holder);
    return loader.Load(communicator);
}

bool TQVTool::HasCalibrationForSerial()
{
    return Holder.IsActiveForSerial(GetSerialNumberText());
}

void TQVTool::SaveCalibrationCache(TJson& object)
{
    // The qualified name picks the cache part's WriteJson, whichever others the holder has.
    Holder.TCalibrationCache::WriteJson(object);
}

bool TQVTool::LoadCalibrationCache(const TJson& object)
{
    return Holder.TCalibrationCache::ReadJson(object);
}
