#pragma once
// An open survey document for the grid tests: settings and calibration in
// folders of their own, raw stations built from simulated packets (a packet
// whose result flip count is 0 gives a station without a result), and a
// grid in a window named as the main window registers it.
#include <cstdint>
#include <filesystem>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

#include "core/DataModels/CompassStation.h"
#include "core/DataModels/QVCalibration.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/QtPlatform/DataGrid.h"
#include "gui/ViewFramework/GridPresenter.h"
#include "platform/Regional.h"
#include "tests/sim/lib/SimPackets.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TempDir.h"

namespace sdtest {

inline TGyroDataModel Packet(std::uint16_t number, bool withResult = true, std::uint16_t flips = 4)
{
    qvsim::TSimGyro gyro;
    gyro.station = number;
    gyro.flipCount = flips;
    gyro.resultFlipCount = withResult ? flips : 0;
    const auto bytes = qvsim::GyroPacket(gyro);
    return TGyroDataModel(bytes.data(), bytes.size());
}

struct TOpenSurvey {
    TOpenSurvey()
    {
        ResetCompassStation();
        settings.GetOptionSettings().SetSurveyDataDirectory(folder / "Surveys");
        settings.GetOptionSettings().SetSurveyName("Well 7");
        // The program's settings folder exists before any window is made.
        std::filesystem::create_directories(settings.SettingsFolder());
    }
    ~TOpenSurvey() { ResetCompassStation(); }

    // Raw stations 1..3 at 100, 200 and 300 m; number 2 has no result.
    void AddRawStations()
    {
        for (std::uint16_t n = 1; n <= 3; ++n) doc.AddRawStation(Packet(n, n != 2), 60 * n, 100.0 * n);
    }

    TRawStations& Raw() { return *doc.GetRawStations(); }
    TTimeDepthLog& TimeDepth() { return *doc.GetTimeDepthLog(); }
    TSurveyLogs& Logs() { return *doc.GetSurveyLogs(); }

    qvp::TDecimalSeparatorOverride dot{'.'};
    TTempDir folder;
    TSettingsManager settings{folder / "Settings"};
    TQVCalibration holder{folder / "Data"};
    TCapturedLog log;
    TSurveyData doc{settings, holder, log.Log()};
};

// Switches the presenter's grid to editing and opens the editor of a cell,
// as the operator does with "Edit On" and a click.
inline QWidget* OpenCellEditor(TGridPresenter& presenter, QAbstractButton& editOn, QAbstractButton& editOff,
                               int column, int row)
{
    presenter.BindEditButtons(&editOn, &editOff);
    editOn.click();
    TDataGrid* grid = presenter.Grid();
    const QModelIndex index = grid->model()->index(row - 1, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    return grid->indexWidget(index);
}

// A grid in a window called as the main window's form is.
struct TGridWindow {
    TGridWindow()
    {
        window.setObjectName(QStringLiteral("MainWindow"));
        window.resize(1500, 300);
        window.setCentralWidget(grid);
    }
    QMainWindow window;
    TDataGrid* grid = new TDataGrid(&window);
};

}  // namespace sdtest
