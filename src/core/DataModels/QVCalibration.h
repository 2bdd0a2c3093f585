#pragma once
// The program's calibration holder: the calibration the processing uses
// (active), the one set aside while a survey file brings its own (pending),
// and the folder of the calibrations of all tools on this computer.
//
// The active record is published to the processing (TCalItem::MakeActive) and
// replaced only under the processing lock. While a survey file's calibration
// stands in for the tool's (between its activation by ReadJson inside
// BeginTemporary/EndTemporary and EndTemporary), the thread that switched it
// in keeps holding the processing lock, so a station measured meanwhile waits
// and is then processed with the tool's own calibration, never with the
// file's and never with none. The user is asked which calibration to use
// before the lock is taken.
#include <string>
#include <thread>

#include "DataModels/CalibrationCache.h"
#include "Processing/CalItem.h"
#include "common/JsonHelper.h"

class TQVCalibration : public TCalibrationCache {
public:
    static constexpr const char* MakerText = "Velmora";
    static constexpr const char* SelectCaption = "Select Which Calibration To Use";
    static constexpr const char* SelectText =
        "Click 'Yes' to use the calibration from the data being loaded.\r\n"
        "Click 'No' to use the calibration saved on this computer.";

    explicit TQVCalibration(const std::string& dataFolder);
    ~TQVCalibration() override;
    TQVCalibration(const TQVCalibration&) = delete;
    TQVCalibration& operator=(const TQVCalibration&) = delete;

    void Activate(const TCalItem& item);
    // The record stays in place, marked not valid.
    void ClearActive();
    bool IsActiveForSerial(const std::string& serial) const;
    bool IsActiveValid() const;
    std::string GetActiveSerial() const;
    std::string GetFolder() const { return folder_; }
    // "NULL" when no valid calibration is active.
    std::string GetActiveHexText() const;
    // Read it under the processing lock (TQVDataProcessor does).
    const CalibrationRecord& GetActiveRecord() const { return active_.GetRecord(); }

    // The survey document's "Calibration" member.
    void WriteJson(TJson& document) const;
    // Activates the calibration a survey document carries, asking the user
    // when it differs from this computer's copy; false, changing nothing,
    // when the document has none that can be used.
    bool ReadJson(const TJson& document);

    // Around reading a survey file; both on the same thread. EndTemporary puts
    // back what was active before and releases the processing lock.
    void BeginTemporary();
    void EndTemporary();

    // BeginTemporary for a scope; EndTemporary even when the scope is left by
    // an exception.
    class TTemporaryScope {
    public:
        explicit TTemporaryScope(TQVCalibration& holder) : holder_(holder) { holder_.BeginTemporary(); }
        ~TTemporaryScope() { holder_.EndTemporary(); }
        TTemporaryScope(const TTemporaryScope&) = delete;
        TTemporaryScope& operator=(const TTemporaryScope&) = delete;

    private:
        TQVCalibration& holder_;
    };

private:
    // The document's calibration, or this computer's copy, or the user's
    // choice between them; false when neither can be used.
    bool SelectFromJson(const TJson& document, TCalItem& chosen) const;
    void ReleaseTemporaryLock();

    std::string folder_;
    TCalItem pending_;
    TCalItem active_;
    bool temporary_ = false;
    bool holdingLock_ = false;
    std::thread::id lockHolder_;
};
