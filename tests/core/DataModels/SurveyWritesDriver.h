#pragma once
// The one place the survey-writes model reaches into the program: every load,
// import, save, clear, station, time/depth entry, settings change and
// ownership judgement goes through TSurveyWritesDriver, doing what the main
// presenter, the survey actions, the close question and the download thread
// do around the survey data, asking the program's own questions
// (TSurveyWriteQuestions). The model's operations, generator and oracle
// (SurveyWritesModel.h) know nothing of the program's classes: only paths,
// texts and the answers given.
//
// qvcore alone (the fuzz build has nothing else).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/DataModels/QVCalibration.h"
#include "core/DataModels/SurveyData.h"
#include "core/DataModels/SurveyFileError.h"
#include "core/DataModels/SurveyWriteQuestions.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Processing/CalItem.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveyFileOwnership.h"
#include "core/Settings/SurveySettings.h"
#include "core/SurveyLogs/SurveyLog.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/ViewFramework/UserResponse.h"
#include "core/common/PacketCrc.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SeenFiles.h"
#include "platform/SurveyFileLock.h"
#include "platform/UiServices.h"

namespace swmodel {

// A question the program asked, and the answer it got.
struct TAsked {
    std::string text;
    // 'Y', 'N', 'C' (Cancel), 'O' (an Ok box: a message, no choice).
    char answer = 'O';
};

// The operator: answers each question of an operation from that
// operation's answer byte, two bits a question (Yes, No, Cancel, the
// default button), and picks the file a save dialog takes.
class TScriptedOperator : public qvp::IUiDispatcher, public qvp::IUserDialogs {
public:
    bool Invoke(const std::function<void()>& call) override
    {
        call();
        return true;
    }
    bool IsUiThread() const override { return true; }
    void Shutdown() override {}
    bool IsShutDown() const override { return false; }

    void Begin(std::uint8_t answers)
    {
        answers_ = answers;
        next_ = 0;
        asked.clear();
    }

    std::int32_t MessageBox(const std::string& text, const std::string&, std::int32_t flags) override
    {
        const std::int32_t buttons = flags & qvp::mb::ButtonMask;
        if (buttons == qvp::mb::Ok) {
            asked.push_back({text, 'O'});
            return qvp::answer::Ok;
        }
        const int pick = (answers_ >> (2 * (next_++ % 4))) & 3;
        const bool secondDefault = (flags & qvp::mb::DefaultButtonMask) == qvp::mb::DefaultButton2;
        char answer = pick == 0 ? 'Y' : pick == 1 ? 'N' : pick == 2 ? 'C' : secondDefault ? 'N' : 'Y';
        std::int32_t code = answer == 'Y' ? qvp::answer::Yes : answer == 'N' ? qvp::answer::No : qvp::answer::Cancel;
        if (buttons == qvp::mb::YesNo && answer == 'C') {
            answer = 'N';
            code = qvp::answer::No;
        }
        if (buttons == qvp::mb::OkCancel) {
            answer = answer == 'Y' ? 'Y' : 'C';
            code = answer == 'Y' ? qvp::answer::Ok : qvp::answer::Cancel;
        }
        asked.push_back({text, answer});
        return code;
    }

    std::string OpenFile(const qvp::TFileDialogRequest&) override { return {}; }

    // The name the save dialog offered, and the file it takes: the one the
    // operation chose, else the offered name in the survey data folder.
    std::string SaveFile(const qvp::TFileDialogRequest& request) override
    {
        offered = request.InitialName;
        if (!saveTo.empty()) return saveTo;
        if (request.InitialName.empty()) return {};
        const std::filesystem::path name(request.InitialName);
        if (name.is_absolute()) return name.string();
        return (std::filesystem::path(saveFolder) / (request.InitialName + ".qvd")).string();
    }

    std::vector<TAsked> asked;
    std::string saveTo, saveFolder, offered;

private:
    std::uint8_t answers_ = 0;
    int next_ = 0;
};

// The tool's packet for a station of the model: a template packet whose
// station number and time carry `id` (the time is how a file read back names
// the station), sealed with its CRC.
inline TGyroDataModel PacketFor(std::uint32_t id)
{
    static const char* const Template =
        "4E049200010000F15365000000000000AA04000008000800C800C800C800CC9E1900CC9E1900CC9E190078EBF6FF78EBF6FF78EB"
        "F6FF0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "58EE710031827100CAD3C10055050000000000000000000000000000000000000000000000000000DA31";
    std::vector<std::uint8_t> bytes;
    const std::string hex = Template;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    const std::uint32_t time = 1'700'000'000u + id;
    bytes[4] = static_cast<std::uint8_t>(id & 0xFF);
    bytes[5] = static_cast<std::uint8_t>((id >> 8) & 0xFF);
    for (int i = 0; i < 4; ++i) bytes[6 + i] = static_cast<std::uint8_t>(time >> (8 * i));
    const std::uint16_t crc = Crc16Ccitt(bytes.data(), static_cast<std::uint16_t>(bytes.size() - 2));
    bytes[bytes.size() - 2] = static_cast<std::uint8_t>(crc >> 8);
    bytes[bytes.size() - 1] = static_cast<std::uint8_t>(crc);
    return TGyroDataModel(bytes.data(), bytes.size());
}

// A calibration for the survey files, so that a reprocess can read them.
inline const char* CalibrationText()
{
    return "Quovane calibration\nTool QV123\n1700000000 2.5\nAccelerometer A | S | C\n"
           "1.01 0.02 -0.03 1e-4 2e-4 3e-4 -1e-6 -2e-6 -3e-6\n0.04 0.99 0.05 4e-4 5e-4 6e-4 -4e-6 -5e-6 -6e-6\n"
           "-0.06 0.07 1.02 7e-4 8e-4 9e-4 -7e-6 -8e-6 -9e-6\nOffsets\n1.0001 0.9998 1.0003\n"
           "Temperature polynomials\n1e-9 2e-7 3e-5 0.004\n5e-9 6e-7 7e-5 0.008\n9e-9 1e-7 1.1e-5 0.012\n"
           "Temperature sensor\n0.0806 -273.15\nMagnetometer\n25.5\n1.1 1.2 1.3\n0.01 0.02 0.03\n-0.5 0.25 0.125\n"
           "0.001 0.002 0.003\n1 0.1 0.2\n0.3 1 0.4\n0.5 0.6 1\nnT per volt\n50000\nX=+Y\nY=-X\nZ=+Z\nI=1.0\nR=0\n"
           "Gyro sensors\n1000.5 1001.5 1002.5 1003.5\n0.1 0.2 0.3 0.4\nDirection cosines\n1 0 0\n0 1 0\n"
           "0.7071 0.7071 0\n0 0.7071 0.7071\nGyro temperature\n1\n1 2 3 4 5 6\n7 8 9 10 11 12\n";
}

// One run of the program over the survey data folder `surveys`.
class TSurveyWritesDriver {
public:
    TSurveyWritesDriver(const std::string& root, const std::string& surveys)
            : settings_(root + "/Settings"), holder_(root + "/Data"), scope_(&operator_, &operator_)
    {
        std::filesystem::create_directories(root + "/Cal");
        std::ofstream(root + "/Cal/QV123.cal") << CalibrationText();
        TCalItem item;
        if (item.LoadFromFolder(root + "/Cal", "QV123")) holder_.Activate(item);
        settings_.GetOptionSettings().SetSurveyDataDirectory(surveys);
        operator_.saveFolder = surveys;
        data_ = std::make_unique<TSurveyData>(settings_, holder_);
    }
    ~TSurveyWritesDriver()
    {
        data_.reset();
        // The next run starts as a program that holds no survey file.
        qvp::TSurveyFileLock::Process().Release();
    }

    TScriptedOperator& Operator() { return operator_; }

    std::string SurveyName() const { return settings_.GetOptionSettings().GetSurveyName(); }
    std::string OwnFilePath() const { return settings_.GetOptionSettings().SurveyFilePath(); }
    bool Running() const { return running_; }
    bool Memory() const { return memory_; }

    // Survey Settings' Save: the name and the latitude, the stations
    // computed again with them.
    void SetSurveySettings(const std::string& name, double latitude)
    {
        settings_.GetOptionSettings().SetSurveyName(name);
        settings_.GetSurveySettings().SetLatitude(latitude);
        data_->ReapplySettings();
    }

    // Data > Load Survey Data of a ".qvd"; refused while a survey runs.
    bool Load(const std::string& path)
    {
        if (running_) return false;
        try {
            return data_->LoadFromFile(path);
        } catch (const std::exception&) {
            return false;
        }
    }

    // Data > Reprocess, with the program's question.
    bool Reprocess(const std::string& path)
    {
        if (running_ || !Questions().MayReprocess(path)) return false;
        try {
            return data_->ImportFromFile(path, true);
        } catch (const std::exception&) {
            return false;
        }
    }

    // Clear All Survey Data, with its question.
    void ClearAll()
    {
        if (TUserResponse().Ask("Clear All Survey Data",
                                "Clear every raw station, survey log and time/depth entry of this survey?",
                                qvp::mb::YesNo | qvp::mb::IconQuestion | qvp::mb::DefaultButton2) == qvp::answer::Yes)
            data_->ClearAll();
    }

    // Survey Log Options' Import Survey Data into the survey's own log.
    void ImportCsv(const std::vector<std::string>& lines)
    {
        TSurveyLogs& logs = *data_->GetSurveyLogs();
        const std::string name = SurveyName().empty() ? std::string("Survey") : SurveyName();
        if (!logs.HasSurveyLog(name)) logs.AddSurveyLog(name);
        int count = 0;
        logs.EditSurveyLog(name, [&](TSurveyLog& log) {
            log.ImportStations(lines, count, 0, 1, 2, TSurveyLog::TImportUnit{}, false);
        });
    }

    // Start Wireline / Memory Survey: the settings' check (the overwrite
    // question), then the main presenter's start check, then the start.
    bool StartSurvey(bool memory)
    {
        if (running_ || !MayStart(false)) return false;
        settings_.GetOptionSettings().SetOverwriteAccepted(true);
        running_ = true;
        memory_ = memory;
        return true;
    }
    void StopSurvey() { running_ = false; }

    // A wireline station and its save into the survey's file.
    void MeasureStation(std::uint32_t id, double depth)
    {
        data_->AddRawStation(PacketFor(id), 0, depth);
        SaveIntoSurveyFile();
    }
    // A memory station's time/depth entry (its log is written apart).
    void AddTimeDepthEntry(std::int32_t timestamp, double depth) { data_->AddTimeDepthEntry(timestamp, 30, depth); }

    // Memory Mode > Download Data of the tool's readings (their time and
    // station id): the start check, then the download thread's dump,
    // entry by entry or whole, and the save into the survey's file.
    // `dumpDepth` is where a whole dump puts its first station.
    bool Download(const std::vector<std::pair<std::int32_t, std::uint32_t>>& readings, double dumpDepth,
                  double dumpStep)
    {
        if (running_ || readings.empty() || !MayStart(true)) return false;
        std::size_t added = 0;
        if (data_->UseFullDataDump()) {
            double depth = dumpDepth;
            for (const auto& reading : readings) {
                data_->AddRawStation(PacketFor(reading.second), 0, depth);
                ++added;
                depth += dumpStep;
            }
        } else {
            std::vector<std::int32_t> timestamps;
            data_->GetTimeDepthLog()->GetTimestamps(timestamps);
            for (const std::int32_t timestamp : timestamps) {
                for (const auto& reading : readings) {
                    if (reading.first != timestamp) continue;
                    TMemoryStation entry;
                    if (!data_->GetMemoryStation(timestamp, entry)) entry = TMemoryStation();
                    const std::int32_t number =
                        data_->AddRawStation(PacketFor(reading.second), entry.GetDuration(), entry.GetDepth());
                    data_->GetTimeDepthLog()->AddFoundStation(timestamp, number);
                    ++added;
                }
            }
        }
        if (added > 0) SaveIntoSurveyFile();
        return added > 0;
    }

    // Data > Save Survey Data into `path` (the dialog's choice).
    bool OperatorSave(const std::string& path)
    {
        operator_.saveTo = path;
        const bool saved = SaveAs(std::string(), false);
        operator_.saveTo.clear();
        return saved;
    }

    // The window's close with its question; true when the program closes.
    bool Close()
    {
        const std::vector<std::string> unsaved = data_->UnsavedParts();
        if (unsaved.empty()) return true;
        switch (TSurveyWriteQuestions::AskClose(unsaved,
                                                "Click 'Yes' to save them, 'No' to close the application "
                                                "without saving them or 'Cancel' to continue using it.")) {
            case qvp::answer::Yes: return SaveAs(std::string(), false);
            case qvp::answer::No: return true;
            default: return false;
        }
    }

    // A close by a signal: the survey's own file, if the unit lets it.
    void SignalClose()
    {
        data_->WaitForSaves();
        if (data_->UnsavedParts().empty()) return;
        const std::string path = SurveyName().empty() ? std::string() : OwnFilePath();
        if (!data_->JudgeWrite(TSurveyData::EWrite::CloseUnasked, path).leftBecause.empty()) return;
        try {
            std::string why;
            (void)data_->SaveToSurveyFile(why);
        } catch (const std::exception&) {
        }
    }

    // What the survey data holds, as a survey file would hold it.
    std::string DataJson() const
    {
        TJson document = TJson::object();
        data_->WriteJson(document);
        return document.dump();
    }

private:
    TSurveyWriteQuestions Questions() const { return TSurveyWriteQuestions(*data_, settings_.GetOptionSettings()); }

    void SaveIntoSurveyFile()
    {
        try {
            std::string refusal;
            (void)data_->SaveToSurveyFile(refusal);
        } catch (const std::exception&) {
        }
    }

    bool MayStart(bool download)
    {
        // The settings must allow a survey: the Survey Settings window would
        // open instead, which the operator leaves here.
        if (!settings_.CanStartSurvey()) return false;
        return Questions()
            .MayStart(download, [this](const std::string& proposed) { return SaveAs(proposed, true); })
            .mayStart;
    }

    // The main presenter's save: the dialog, the unit's question, the write.
    bool SaveAs(const std::string& proposed, bool heldSurvey)
    {
        TUserResponse response;
        response.FileName = proposed.empty() && !heldSurvey ? SurveyName() : proposed;
        if (!response.AskSaveFile("", "Survey files (*.qvd)|*.qvd", ".qvd")) return false;
        const std::string path = response.FileName;
        if (path.empty()) return false;
        if (!Questions().DeclinedWrite(path, heldSurvey).empty()) return false;
        try {
            return data_->SaveToFile(
                path, heldSurvey ? TSurveyData::EFileSettings::HeldSurvey : TSurveyData::EFileSettings::Live);
        } catch (const std::exception&) {
            return false;
        }
    }

    TScriptedOperator operator_;
    TSettingsManager settings_;
    TQVCalibration holder_;
    qvp::TUiServicesScope scope_;
    std::unique_ptr<TSurveyData> data_;
    bool running_ = false;
    bool memory_ = false;
};

}  // namespace swmodel
