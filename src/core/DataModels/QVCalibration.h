#pragma once
// The program's calibration holder: the calibration the processing uses
// (active) and the folder of the calibrations of all tools on this computer.
//
// The active record is published to the processing (TCalItem::MakeActive) and
// replaced only under the processing lock. While a survey file's calibration
// stands in for the tool's (the life of a TTemporaryScope), the thread that
// switched it in holds the processing lock, so a station measured meanwhile
// waits and is then processed with the tool's own calibration, never with the
// file's and never with none. The user is asked which calibration to use
// before the lock is taken.
#include <cstddef>
#include <mutex>
#include <string>

#include "core/DataModels/CalibrationCache.h"
#include "core/Processing/CalItem.h"
#include "core/common/JsonHelper.h"
#include "core/common/MXLock.h"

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

    // A survey file's calibration in use for the life of one scope on the
    // thread that made it. The construction reads the document's calibration
    // (asking the user, when asked, before anything is locked); when one is
    // taken, the calibration in use is set aside and the scope holds the
    // processing lock until it ends. The end puts back what was set aside
    // (when something was active; otherwise the file's stays) and releases
    // the lock, also when the scope is left by an exception. A scope can be
    // neither copied, moved nor allocated, so it always ends on the thread
    // that took the lock.
    class TTemporaryScope {
    public:
        TTemporaryScope(TQVCalibration& holder, const TJson& document);
        ~TTemporaryScope();
        TTemporaryScope(const TTemporaryScope&) = delete;
        TTemporaryScope& operator=(const TTemporaryScope&) = delete;
        static void* operator new(std::size_t) = delete;
        static void* operator new[](std::size_t) = delete;

        // False, with nothing changed and nothing locked, when the document
        // has no calibration that can be used.
        bool Taken() const { return lock_.owns_lock(); }

    private:
        TQVCalibration& holder_;
        TCalItem setAside_;
        std::unique_lock<TMutex> lock_;
    };

private:
    // The document's calibration, or this computer's copy, or the user's
    // choice between them; false when neither can be used.
    bool SelectFromJson(const TJson& document, TCalItem& chosen) const;
    // The two ends of a TTemporaryScope. BeginTemporary takes the processing
    // lock into `lock` only when it switches a calibration in; EndTemporary
    // runs with that lock still held.
    void BeginTemporary(const TJson& document, TCalItem& setAside, std::unique_lock<TMutex>& lock);
    void EndTemporary(const TCalItem& setAside) noexcept;

    std::string folder_;
    TCalItem active_;
};
