#pragma once
// A generated listing through the survey log's options dialog as the operator
// imports it: the file's bytes into the table, then "Create Survey Stations",
// every question answered Yes, every question, message and the red line's
// refusal kept, and the stations the log then holds read back. One dialog
// per program unit serves every listing: each starts from an empty log.
// Needs a QApplication.
#include <memory>
#include <string>
#include <vector>

#include <QLabel>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/Stations/DepthKey.h"
#include "core/Stations/SurveyLogStation.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Forms/SurveyLogOptions.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/QtPlatform/RadioGroup.h"
#include "platform/MessageBoxCodes.h"
#include "platform/Regional.h"
#include "platform/UiServices.h"
#include "platform/UserDialogs.h"
#include "tests/gui/Forms/ListingGrammar.h"

namespace lgram {

// Answers Yes to every question and keeps what was said.
class TYesToEverything : public qvp::IUserDialogs {
public:
    std::int32_t MessageBox(const std::string& text, const std::string&, std::int32_t flags) override
    {
        if ((flags & qvp::mb::ButtonMask) == qvp::mb::YesNo) {
            result.Questions.push_back(text);
            return qvp::answer::Yes;
        }
        result.Messages.push_back(text);
        return qvp::answer::Ok;
    }
    std::string OpenFile(const qvp::TFileDialogRequest&) override { return {}; }
    std::string SaveFile(const qvp::TFileDialogRequest&) override { return {}; }

    TImportResult result;
};

class TListingImport {
public:
    TListingImport()
    {
        logs_.AddSurveyLog(LogName);
        for (const bool metric : {true, false}) {
            display_[metric].SetMetric(metric);
            // Angles from the vertical; dips, where a file has them, -90 straight down.
            display_[metric].SetZeroConvention(true, false);
            dialog_[metric] = std::make_unique<TSurveyLogOptions>(nullptr, 0, display_[metric], logs_, LogName);
            dialog_[metric]->show();
            dialog_[metric]->DepthUnitSelect->SetItemIndex(metric ? 0 : 1);
        }
    }

    TImportResult Import(const TListing& listing)
    {
        logs_.EditSurveyLog(LogName, [](TSurveyLog& log) {
            for (const TSurveyLogStation& station : log.CopyStations()) log.RemoveStation(DepthKey(station.GetDepth()));
        });
        TSurveyLogOptions& dialog = *dialog_[listing.MetricProgram];
        answers_.result = {};
        if (dialog.LoadLines(listing.Text)) {
            dialog.CreateStationsBtnClick();
            answers_.result.RedLine = dialog.ErrorLabelPanel->text().toStdString();
        }
        TSurveyLog log(0, "");
        logs_.CopySurveyLog(LogName, log);
        constexpr double DegreesPerRadian = 57.295779513082320876798;
        for (const TSurveyLogStation& s : log.CopyStations())
            answers_.result.Stored.push_back(
                {s.GetDepth(), s.GetInclination() * DegreesPerRadian, s.GetAzimuth() * DegreesPerRadian});
        return answers_.result;
    }

private:
    static constexpr const char* LogName = "Well 7";
    qvp::TDecimalSeparatorOverride dot_{'.'};
    qvp::TQtUiDispatcher dispatcher_;
    TYesToEverything answers_;
    qvp::TUiServicesScope services_{&dispatcher_, &answers_};
    TSurveyLogs logs_;
    TDisplaySettingsEx display_[2];
    std::unique_ptr<TSurveyLogOptions> dialog_[2];
};

}  // namespace lgram
