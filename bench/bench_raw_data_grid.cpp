// The raw-data grid of a long survey after one more station: the copy of the
// set, every cell text of every row and the grid's items, offscreen. The
// refresh is the one the survey runs after each station (not forced: the
// set changed).
#include <filesystem>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include "bench/BenchApplication.h"
#include "core/DataModels/QVCalibration.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Settings/SettingsManager.h"
#include "gui/Presenters/RawDataGridPresenter.h"
#include "gui/QtPlatform/DataGrid.h"
#include "tests/sim/lib/SimPackets.h"

namespace {

TGyroDataModel Packet(int number)
{
    qvsim::TSimGyro gyro;
    gyro.station = static_cast<std::uint16_t>(number);
    gyro.resultFlipCount = number % 7 == 0 ? 0 : gyro.flipCount;  // some without a result
    const auto bytes = qvsim::GyroPacket(gyro);
    return TGyroDataModel(bytes.data(), bytes.size());
}

void BM_RefreshAfterOneStation(benchmark::State& state)
{
    EnsureBenchApplication();
    const int count = static_cast<int>(state.range(0));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_raw_data_grid." + std::to_string(::getpid()));
    {
        TSettingsManager settings((folder / "Settings").string());
        TQVCalibration holder((folder / "Data").string());
        TSurveyData document(settings, holder);
        for (int n = 1; n <= count; ++n) document.AddRawStation(Packet(n), 60, n * 10.0);
        QMainWindow window;
        auto* grid = new TDataGrid(&window);
        window.setCentralWidget(grid);
        window.resize(1200, 600);
        window.show();
        TRawDataGridPresenter presenter(grid, *document.GetRawStations(), settings.GetSurveySettings(),
                                        settings.GetDisplaySettings());
        presenter.Refresh(true);
        QApplication::processEvents();
        int next = count + 1;
        for (auto _ : state) {
            state.PauseTiming();
            document.AddRawStation(Packet(next), 60, next * 10.0);
            ++next;
            state.ResumeTiming();
            presenter.Refresh(false);
            QApplication::processEvents();
        }
        state.counters["rows"] = grid->RowCount();
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_RefreshAfterOneStation)->Arg(10000)->Unit(benchmark::kMillisecond);
