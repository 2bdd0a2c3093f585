/*
 * Holds one tool's calibration record and moves it between tool responses, files and the
 * processing, which may use it through a process-wide pointer. New contents are parsed or loaded
 * into a local record and copied into the item under ProcessingMutex, because the item's record
 * may be the active one at that moment. Serial numbers are checked before they are matched or put
 * in a file name. MakeActive hands out the address of the record, not a copy, so the item must
 * outlive that use; the destructor withdraws it.
 */
#include "core/Processing/CalItem.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/Calibration/ActiveCalibration.h"
#include "core/Calibration/CalibrationCompare.h"
#include "core/Calibration/CalibrationFiles.h"
#include "core/Calibration/CalibrationHex.h"
#include "core/Logging/LogManager.h"
#include "core/common/PacketBytes.h"

namespace fs = std::filesystem;

namespace {

// The plain form carries no checksum, so every one of its 6560 digits must be
// a hexadecimal digit; anything else is refused rather than read as zero.
bool ParsePlainHex(const std::string& text, CalibrationRecord& record)
{
    // Digits beyond the first 6560 are ignored. On a bad pair the record is left partly filled, so
    // the caller passes a local one.
    if (text.size() < 2 * CalibrationRecord::Size)
        return false;
    for (std::size_t i = 0; i < CalibrationRecord::Size; ++i) {
        if (!TryHexPair(text[2 * i], text[2 * i + 1], record.Bytes[i]))
            return false;
    }
    return true;
}

void LogRefusedSerial(const char* where)
{
    TLogManager::Instance().SoftwareLog().Warn(std::string(where) + ": Invalid Serial Number", __FILE__, __LINE__);
}

}  // namespace

TCalItem::TCalItem() : Record(std::make_unique<CalibrationRecord>()) {}

// Status is not copied, so it starts empty. The copy owns a record of its own and is not active
// even if the source is.
TCalItem::TCalItem(const TCalItem& other)
    : Valid(other.Valid), SerialNumber(other.SerialNumber), Record(std::make_unique<CalibrationRecord>(*other.Record))
{
}

TCalItem::~TCalItem()
{
    // The processing must never see a record that no longer exists.
    TMXLock lock(ProcessingMutex());
    ClearActiveCalibration(Record.get());
}

void TCalItem::Assign(const TCalItem& other)
{
    if (&other == this)
        return;
    // This record may be the active one that a sample is being corrected with.
    TMXLock lock(ProcessingMutex());
    *Record = *other.Record;
    SerialNumber = other.SerialNumber;
    Valid = other.Valid;
}

bool TCalItem::IsSameAs(const TCalItem& other) const
{
    return Valid && other.Valid && iCompareCalibration(*Record, *other.Record) == 0;
}

ECalAge TCalItem::CompareAge(const TCalItem& other) const
{
    // With one valid side that side wins; iCompareCalibration is asked only when both are valid.
    if (!Valid && !other.Valid)
        throw std::runtime_error("No Valid Calibration Found");
    if (!Valid)
        return ECalAge::Older;
    if (!other.Valid)
        return ECalAge::NotOlder;
    const int r = iCompareCalibration(*Record, *other.Record);
    switch (r) {
    case 0:
    case 2: return ECalAge::NotOlder;
    case 1: return ECalAge::Older;
    case 3: return ECalAge::Conflict;
    default: throw std::runtime_error("Unknown Result Returned From iCompareCalibration: " + std::to_string(r));
    }
}

void TCalItem::Invalidate()
{
    // The record, serial number and any active registration stay.
    Valid = false;
    Status.clear();
}

void TCalItem::MakeActive() const
{
    TMXLock lock(ProcessingMutex());
    SetActiveCalibration(Record.get());
}

bool TCalItem::IsActive() const
{
    // Compares addresses, so a copy with equal contents is not active.
    return GetActiveCalibration() == Record.get();
}

bool TCalItem::LoadFromToolResponse(const std::string& response, const std::string& serial)
{
    if (serial.empty()) {
        Status = "Serial Number Not Set";
        return false;
    }
    if (!IsPlainSerialNumber(serial)) {
        Status = "Invalid Serial Number";
        LogRefusedSerial("LoadFromToolResponse");
        return false;
    }
    // A first screen by length: 6450 characters pass, but without a line feed ParsePlainHex still
    // wants 6560.
    if (response.size() <= MinResponseLength) {
        Status = "Cal Response Too Short";
        return false;
    }

    CalibrationRecord parsed;
    parsed.Fill(0xFF);
    if (response.find('\n') != std::string::npos) {
        if (ParseCalibrationHex(response, parsed) != 0) {
            Status = "Unable To Extract Calibration From Tool Response";
            return false;
        }
    } else if (!ParsePlainHex(response, parsed)) {
        Status = "Cannot Convert Cal String To Bytes";
        return false;
    }

    // A record without a time stamp or from another tool is refused. The refusals in this method
    // leave the earlier record and Valid as they were.
    if (parsed.Timestamp() == CalibrationRecord::NoTimestamp || parsed.SerialNumber() != serial) {
        Status = "Cal Format Incorrect";
        return false;
    }
    {
        TMXLock lock(ProcessingMutex());
        *Record = parsed;
    }
    Valid = true;
    Status = "Cal Loaded From Tool";
    SerialNumber = serial;
    return true;
}

std::string TCalItem::GetHexText() const
{
    if (!Valid)
        return "NULL";
    return BytesToHexText(Record->Bytes.data(), Record->Bytes.size());
}

bool TCalItem::LoadFromFolder(const std::string& folder, const std::string& serial)
{
    if (serial.empty()) {
        Status = "Serial Number Not Set";
        return false;
    }
    if (!IsPlainSerialNumber(serial)) {
        Valid = false;
        Status = "Invalid Serial Number";
        LogRefusedSerial("LoadFromFolder");
        return false;
    }
    const std::string base = (fs::path(folder) / serial).string();
    // Loaded apart and copied in under the processing lock: the loader may
    // wait for the user's answers, and the processing must not wait with it.
    CalibrationRecord loaded = *Record;
    const int r = LoadCalibration(base, serial, loaded, Status);
    if (r == 0) {
        TMXLock lock(ProcessingMutex());
        *Record = loaded;
    }
    if (r != 0) {
        // Here a failed load clears Valid, unlike in LoadFromToolResponse, while the record keeps
        // its old contents.
        Valid = false;
        Status += " Return Value: " + std::to_string(r);
        return false;
    }
    Valid = true;
    Status = "Calibration Loaded From File";
    SerialNumber = serial;
    return true;
}

bool TCalItem::SaveToFolder(const std::string& folder)
{
    if (SerialNumber.empty())
        return false;
    if (!IsPlainSerialNumber(SerialNumber)) {
        LogRefusedSerial("SaveToFolder");
        return false;
    }
    std::error_code ec;
    // The error code is not examined: a folder that could not be made shows up as a failed save.
    fs::create_directories(folder, ec);
    const fs::path path = fs::path(folder) / (SerialNumber + ".calb");
    CalibrationRecord saved = *Record;
    if (SaveCalibrationFile(path, SerialNumber, saved) != ESaveCalibration::Saved)
        return false;
    // Brings back whatever the save left in the copy. The file is written before the lock is
    // taken, so the processing does not wait for the disk.
    TMXLock lock(ProcessingMutex());
    *Record = saved;
    return true;
}
