// A forced refresh of the survey-log grid for a long active log after one
// more station: the copy of the log, every cell text of every row and the
// grid's items, offscreen.
#include <algorithm>
#include <numbers>

#include <QApplication>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include "bench/BenchApplication.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Presenters/SurveyLogGridPresenter.h"
#include "gui/QtPlatform/DataGrid.h"

namespace {

void BM_ForcedRefresh(benchmark::State& state)
{
    EnsureBenchApplication();
    constexpr double Deg = std::numbers::pi / 180;
    const int count = static_cast<int>(state.range(0));
    TSurveyLogs logs;
    logs.AddSurveyLog("Active");
    logs.EditSurveyLog("Active", [&](TSurveyLog& log) {
        for (int k = 1; k <= count; ++k)
            log.AddStation(TSurveyLogStation(k * 0.5, std::min(0.01 * k, 60.0) * Deg, 30 * Deg));
        log.Recalculate();
    });
    TDisplaySettingsEx display;
    QMainWindow window;
    auto* grid = new TDataGrid(&window);
    window.setCentralWidget(grid);
    window.resize(1200, 600);
    window.show();
    TSurveyLogGridPresenter presenter(grid, logs, display);
    presenter.Refresh(true);
    QApplication::processEvents();
    // As during a survey: one station more, then the forced refresh.
    int next = count + 1;
    for (auto _ : state) {
        state.PauseTiming();
        logs.EditSurveyLog("Active", [&](TSurveyLog& log) {
            log.AddStation(TSurveyLogStation(next * 0.5, 60.0 * Deg, 30 * Deg));
            log.Recalculate();
        });
        ++next;
        state.ResumeTiming();
        presenter.Refresh(true);
        QApplication::processEvents();
    }
    state.counters["rows"] = grid->RowCount();
}

}  // namespace

BENCHMARK(BM_ForcedRefresh)->Arg(10000)->Unit(benchmark::kMillisecond);

