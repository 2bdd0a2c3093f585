#pragma once
// One tool calibration as the program handles it: the record, the serial
// number of its tool, a valid flag and a status text saying where it came
// from or why loading failed. No lock; see the calibration holder.
#include <memory>
#include <string>

#include "core/Calibration/CalibrationRecord.h"

// How this item's calibration stands against another one.
enum class ECalAge {
    NotOlder,  // the same calibration, or this one is newer
    Older,     // the other one should replace this one
    Conflict,  // same time stamp, different contents: the caller must choose
};

class TCalItem {
public:
    // Plain hexadecimal answers and the line form need more characters than this.
    static constexpr std::size_t MinResponseLength = 6449;

    TCalItem();
    TCalItem(const TCalItem& other);
    TCalItem& operator=(const TCalItem&) = delete;
    ~TCalItem();

    // Copies the record, serial number and valid flag; the status stays.
    void Assign(const TCalItem& other);
    bool IsSameAs(const TCalItem& other) const;
    // Throws std::runtime_error "No Valid Calibration Found" when neither item
    // is valid.
    ECalAge CompareAge(const TCalItem& other) const;
    // True only when the other item should replace this one; a conflict gives
    // false, so callers that must resolve it use CompareAge.
    bool IsOlderThan(const TCalItem& other) const { return CompareAge(other) == ECalAge::Older; }
    void Invalidate();
    // Publishes this item's record as the active calibration of the process.
    void MakeActive() const;
    bool IsActive() const;

    // The tool's answer to the calibration command (line form with optional
    // checksum trailer, or plain hexadecimal). The record changes only when
    // the answer is taken.
    bool LoadFromToolResponse(const std::string& response, const std::string& serial);
    // "NULL" when not valid, else the 3280 bytes as 6560 upper-case hex digits.
    std::string GetHexText() const;
    // "<folder>/<serial>.cal" and/or ".calb".
    bool LoadFromFolder(const std::string& folder, const std::string& serial);
    // Writes "<folder>/<serial>.calb", creating the folder when missing.
    bool SaveToFolder(const std::string& folder);

    bool IsValid() const { return Valid; }
    const std::string& GetStatus() const { return Status; }
    const std::string& GetSerialNumber() const { return SerialNumber; }
    const CalibrationRecord& GetRecord() const { return *Record; }

private:
    bool Valid = false;
    std::string Status;
    std::string SerialNumber;
    std::unique_ptr<CalibrationRecord> Record;
};
