// Repainting the plots of an active log of 1,000, 10,000 or 100,000 stations
// (the second argument) with two offset logs of three tenths as many: the
// planning view at 1000 x 600 and one survey graph at 800 x 600, offscreen.
// A steady repaint reuses the snapshot of the logs; a repaint right after a
// measured station takes it again. One 60 Hz frame is 16.7 ms.
//
// Figures in ms, planning / graph at 1,000, 10,000 and 100,000 stations, on
// 8 cores with a load of 3 to 4, before the log copies were shared by
// block and the plots drew from their arrays, and after:
//   after a measured station  before 6.7 / 4.1, 27-40 / 20-24, 775-970 / 620-723
//                             after  3.3 / 1.7, 3.9 / 1.9-2.3, 8.2 / 4.2-4.7
//   steady                    before 4.2-4.9 / 2.0-2.5, 8.5-10.8 / 4.0-5.2, 44-51 / 22-25
//                             after  2.8-3.0 / 1.7, 3.4 / 1.9-2.1, 7.5-8.0 / 4.0-4.1
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "bench/BenchApplication.h"
#include "core/Settings/DisplaySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Painters/PlanningPainter.h"
#include "gui/Painters/SurveyGraphPainter.h"

namespace {

constexpr double Deg = std::numbers::pi / 180;

void FillLog(TSurveyLogs& logs, const std::string& name, std::uint16_t type, double east, int count, double azimuth)
{
    logs.AddSurveyLog(name);
    logs.EditSurveyLog(name, [&](TSurveyLog& log) {
        TSurveyLogStation tieIn(0, 0, 0);
        tieIn.SetCoordinates(0, east, 0);
        log.SetSettings(tieIn, 0, 0, type, 10, 0, log.GetSurveyColour());
        for (int k = 1; k <= count; ++k)
            log.AddStation(TSurveyLogStation(k * 0.5, std::min(0.01 * k, 60.0) * Deg, azimuth * Deg));
        log.Recalculate();
    });
}

struct TPlots {
    TSurveyLogs logs;
    TDisplaySettings display;
    int stations = 0;
    int next = 0;

    explicit TPlots(int count) : stations(count)
    {
        EnsureBenchApplication();
        const int offset = count * 3 / 10;
        FillLog(logs, "Active", TSurveyLogSettings::ActiveSurvey, 0, count, 80);
        FillLog(logs, "Offset 1", TSurveyLogSettings::CollisionDetectSurvey, 30, offset, 200);
        FillLog(logs, "Offset 2", TSurveyLogSettings::CollisionDetectSurvey, -40, offset, 150);
        logs.SetActiveSurveyLog("Active");
        logs.UpdateDistances();
    }
    // One more measured station at the bottom of the active log.
    void Measure()
    {
        TStationOrientation orientation;
        orientation.SetInclination(60 * Deg);
        orientation.SetAzimuth(80 * Deg);
        TBaseStation base(0, ++next, 0);
        base.SetDepth((stations + next) * 0.5);
        logs.AddStationToActiveLog(orientation, base, TQualityControl(), "");
    }
};

// One set of logs per size, kept for the rest of the run.
TPlots& Plots(int stations)
{
    static std::map<int, std::unique_ptr<TPlots>> plots;
    auto& entry = plots[stations];
    if (!entry) entry = std::make_unique<TPlots>(stations);
    return *entry;
}

// Repaints after a first paint; with argument 1 a station is measured
// (untimed) before each.
template <typename Paint>
void Repaint(benchmark::State& state, TPlots& plots, Paint paint)
{
    const bool measure = state.range(0) != 0;
    paint();
    for (auto _ : state) {
        if (measure) {
            state.PauseTiming();
            plots.Measure();
            state.ResumeTiming();
        }
        paint();
    }
}

void PlanningRepaint(benchmark::State& state)
{
    TPlots& plots = Plots(static_cast<int>(state.range(1)));
    TPlanningPainter painter(plots.logs, plots.display);
    QImage target(1000, 600, QImage::Format_RGB32);
    QPainter canvas(&target);
    Repaint(state, plots, [&] { painter.Paint(1000, 600, canvas, true, true, true); });
}

void GraphRepaint(benchmark::State& state)
{
    TPlots& plots = Plots(static_cast<int>(state.range(1)));
    TSurveyGraphPainter painter(plots.logs, plots.display);
    QImage target(800, 600, QImage::Format_RGB32);
    QPainter canvas(&target);
    Repaint(state, plots, [&] {
        painter.Paint(800, 600, canvas, TSurveyLogPainter::AxisVerticalSection, TSurveyLogPainter::AxisTrueVerticalDepth,
                      4, 9, std::nullopt);
    });
}

}  // namespace

// First argument 0: the logs unchanged; 1: a station measured before each
// repaint. Second: the active log's stations.
BENCHMARK(PlanningRepaint)
    ->ArgsProduct({{0, 1}, {1000, 10000, 100000}})
    ->ArgNames({"measured", "stations"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GraphRepaint)
    ->ArgsProduct({{0, 1}, {1000, 10000, 100000}})
    ->ArgNames({"measured", "stations"})
    ->Unit(benchmark::kMillisecond);
