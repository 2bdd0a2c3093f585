/*
 * Holds the calibration the processing works with and decides whether a survey document's
 * calibration or this computer's copy replaces it. SelectFromJson makes that choice without the
 * processing lock, since it may wait for the user; Activate then replaces and publishes the record
 * under the lock. ReadJson makes the change for good, while a TTemporaryScope sets the old record
 * aside and puts it back at its end.
 */
#include "core/DataModels/QVCalibration.h"

#include <filesystem>

#include "core/Calibration/ActiveCalibration.h"
#include "core/Logging/LogManager.h"
#include "core/ViewFramework/UserResponse.h"
#include "core/common/JsonText.h"
#include "platform/MessageBoxCodes.h"

namespace {

constexpr const char* CalibrationMember = "Calibration";
constexpr const char* DataKey = "Data";
constexpr const char* SerialKey = "Serial Number";
constexpr const char* NoCalibrationText = "NULL";

std::string CalibrationsFolder(const std::string& dataFolder)
{
    std::string folder = dataFolder;
    // Both "/data" and "/data/" give "/data/Calibrations"; an empty folder gives the relative
    // "Calibrations".
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "Calibrations";
}

}  // namespace

TQVCalibration::TQVCalibration(const std::string& dataFolder) : folder_(CalibrationsFolder(dataFolder))
{
    active_.MakeActive();
}

TQVCalibration::~TQVCalibration() = default;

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
    // Validity and serial number are read in one lock section, so both belong to the same record.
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
    cal[CalibrationMember] = MakerText;
    {
        // One lock section for both values, so a file cannot pair one calibration's data with
        // another's serial number.
        TMXLock lock(ProcessingMutex());
        cal[DataKey] = active_.GetHexText();
        cal[SerialKey] = active_.GetSerialNumber();
    }
    document[CalibrationMember] = std::move(cal);
}

bool TQVCalibration::SelectFromJson(const TJson& document, TCalItem& chosen) const
{
    const TJson* block = JsonFindMember(CalibrationMember, &document);
    if (!block)
        return false;
    const std::string maker = JsonReadText(CalibrationMember, block);
    const std::string serial = JsonReadText(SerialKey, block);
    const std::string data = JsonReadText(DataKey, block);
    // "NULL" is what WriteJson stores when no valid calibration is active, so such a document
    // offers nothing to choose.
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

    // The user is asked only when both copies are valid and differ. Equal copies give the
    // computer's, and a single valid copy is taken without a question.
    if (computerValid && documentValid && computerCopy.IsSameAs(documentCopy)) {
        chosen.Assign(computerCopy);
    } else if (!computerValid) {
        chosen.Assign(documentCopy);
    } else if (documentValid) {
        TUserResponse answer(SelectCaption, SelectText, qvp::mb::YesNo | qvp::mb::IconQuestion);
        // Any answer other than Yes keeps the computer's copy.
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
    Activate(chosen);
    return true;
}

void TQVCalibration::BeginTemporary(const TJson& document, TCalItem& setAside, std::unique_lock<TMutex>& lock)
{
    TCalItem chosen;
    // Returning here leaves `lock` without a mutex, which is how Taken and the scope's destructor
    // know that nothing was switched.
    if (!SelectFromJson(document, chosen))
        return;
    // Set aside and switched in under the lock the scope keeps: no other
    // thread activates a calibration in between that the end would overwrite.
    lock = std::unique_lock<TMutex>(ProcessingMutex());
    // Has to come before Activate, which overwrites active_. Activate locks the processing mutex
    // again on this thread, so that mutex has to be re-entrant.
    setAside.Assign(active_);
    Activate(chosen);
}

void TQVCalibration::EndTemporary(const TCalItem& setAside) noexcept
{
    if (setAside.IsValid())
        Activate(setAside);
}

TQVCalibration::TTemporaryScope::TTemporaryScope(TQVCalibration& holder, const TJson& document) : holder_(holder)
{
    holder_.BeginTemporary(document, setAside_, lock_);
}

TQVCalibration::TTemporaryScope::~TTemporaryScope()
{
    // The lock is released only when the members are destroyed, after this body, so the old
    // calibration is back before another thread can get in.
    if (lock_.owns_lock())
        holder_.EndTemporary(setAside_);
}
