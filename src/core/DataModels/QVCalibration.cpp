#include "DataModels/QVCalibration.h"

#include <filesystem>
#include <stdexcept>

#include "Logging/LogManager.h"
#include "ViewFramework/UserResponse.h"
#include "common/JsonText.h"
#include "Calibration/ActiveCalibration.h"
#include "platform/MessageBoxCodes.h"

namespace {

constexpr const char* CalibrationKey = "Calibration";
constexpr const char* DataKey = "Data";
constexpr const char* SerialKey = "Serial Number";
constexpr const char* NoCalibrationText = "NULL";

std::string CalibrationsFolder(const std::string& dataFolder)
{
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "Calibrations";
}

}  // namespace

TQVCalibration::TQVCalibration(const std::string& dataFolder) : folder_(CalibrationsFolder(dataFolder))
{
    active_.MakeActive();
}

TQVCalibration::~TQVCalibration()
{
    if (holdingLock_ && lockHolder_ == std::this_thread::get_id())
        ReleaseTemporaryLock();
}

void TQVCalibration::Activate(const TCalItem& item)
{
    // Record and publication change together for the processing.
    TMXLock lock(ProcessingMutex());
    active_.Assign(item);
    active_.MakeActive();
}

void TQVCalibration::ClearActive()
{
    TMXLock lock(ProcessingMutex());
    active_.Invalidate();
}

bool TQVCalibration::IsActiveValid() const
{
    TMXLock lock(ProcessingMutex());
    return active_.IsValid();
}

bool TQVCalibration::IsActiveForSerial(const std::string& serial) const
{
    TMXLock lock(ProcessingMutex());
    return active_.IsValid() && active_.GetSerialNumber() == serial;
}

std::string TQVCalibration::GetActiveSerial() const
{
    TMXLock lock(ProcessingMutex());
    return active_.GetSerialNumber();
}

std::string TQVCalibration::GetActiveHexText() const
{
    TMXLock lock(ProcessingMutex());
    return active_.GetHexText();
}

void TQVCalibration::WriteJson(TJson& document) const
{
    TJson cal = TJson::object();
    cal[CalibrationKey] = MakerText;
    {
        TMXLock lock(ProcessingMutex());
        cal[DataKey] = active_.GetHexText();
        cal[SerialKey] = active_.GetSerialNumber();
    }
    document[CalibrationKey] = std::move(cal);
}

bool TQVCalibration::SelectFromJson(const TJson& document, TCalItem& chosen) const
{
    const TJson* block = JsonFindMember(CalibrationKey, &document);
    if (!block)
        return false;
    const std::string maker = JsonReadText(CalibrationKey, block);
    const std::string serial = JsonReadText(SerialKey, block);
    const std::string data = JsonReadText(DataKey, block);
    if (maker != MakerText || data == NoCalibrationText)
        return false;

    TCalItem computerCopy;
    computerCopy.LoadFromFolder(folder_, serial);
    TCalItem documentCopy;
    documentCopy.LoadFromToolResponse(data, serial);
    const bool computerValid = computerCopy.IsValid();
    const bool documentValid = documentCopy.IsValid();
    if (!computerValid && !documentValid)
        return false;

    if (computerValid && documentValid && computerCopy.IsSameAs(documentCopy)) {
        chosen.Assign(computerCopy);
    } else if (!computerValid) {
        chosen.Assign(documentCopy);
    } else if (documentValid) {
        TUserResponse answer(SelectCaption, SelectText, qvp::mb::YesNo | qvp::mb::IconQuestion);
        chosen.Assign(answer.Result == qvp::answer::Yes ? documentCopy : computerCopy);
    } else {
        chosen.Assign(computerCopy);
    }
    return true;
}

bool TQVCalibration::ReadJson(const TJson& document)
{
    TCalItem chosen;
    if (!SelectFromJson(document, chosen))
        return false;
    if (temporary_ && !holdingLock_) {
        // Held until EndTemporary: no station is processed with the
        // document's calibration except by this thread.
        ProcessingMutex().Acquire();
        holdingLock_ = true;
        lockHolder_ = std::this_thread::get_id();
    }
    Activate(chosen);
    return true;
}

void TQVCalibration::BeginTemporary()
{
    TMXLock lock(ProcessingMutex());
    pending_.Assign(active_);
    temporary_ = true;
}

void TQVCalibration::EndTemporary()
{
    if (pending_.IsValid())
        Activate(pending_);
    pending_.Invalidate();
    temporary_ = false;
    if (holdingLock_)
        ReleaseTemporaryLock();
}

void TQVCalibration::ReleaseTemporaryLock()
{
    if (lockHolder_ != std::this_thread::get_id())
        throw std::logic_error("TQVCalibration::EndTemporary: called on another thread than ReadJson");
    holdingLock_ = false;
    lockHolder_ = {};
    ProcessingMutex().Release();
}
