// Repainting the plots of a 10,000-station active log with two offset logs
// of 3,000 stations: the planning view at 1000 x 600 and one survey graph at
// 800 x 600, offscreen. A steady repaint reuses the snapshot of the logs; a
// repaint right after a measured station takes it again. One 60 Hz frame is
// 16.7 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "BenchApplication.h"
#include "Painters/PlanningPainter.h"
#include "Painters/SurveyGraphPainter.h"
#include "Settings/DisplaySettings.h"
#include "SurveyLogs/SurveyLogs.h"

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
    int next = 0;

    TPlots()
    {
        EnsureBenchApplication();
        FillLog(logs, "Active", TSurveyLogSettings::ActiveSurvey, 0, 10000, 80);
        FillLog(logs, "Offset 1", TSurveyLogSettings::CollisionDetectSurvey, 30, 3000, 200);
        FillLog(logs, "Offset 2", TSurveyLogSettings::CollisionDetectSurvey, -40, 3000, 150);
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
        base.SetDepth(5000.5 + next * 0.5);
        logs.AddStationToActiveLog(orientation, base, TQualityControl(), "");
    }
};

TPlots& Plots()
{
    static TPlots plots;
    return plots;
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
    TPlots& plots = Plots();
    TPlanningPainter painter(plots.logs, plots.display);
    QImage target(1000, 600, QImage::Format_RGB32);
    QPainter canvas(&target);
    Repaint(state, plots, [&] { painter.Paint(1000, 600, canvas, true, true, true); });
}

void GraphRepaint(benchmark::State& state)
{
    TPlots& plots = Plots();
    TSurveyGraphPainter painter(plots.logs, plots.display);
    QImage target(800, 600, QImage::Format_RGB32);
    QPainter canvas(&target);
    Repaint(state, plots, [&] {
        painter.Paint(800, 600, canvas, TSurveyLogPainter::AxisVerticalSection, TSurveyLogPainter::AxisTrueVerticalDepth,
                      4, 9, std::nullopt);
    });
}

}  // namespace

// Argument 0: the logs unchanged; 1: a station measured before each repaint.
BENCHMARK(PlanningRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
