// Painting while the tool thread measures: the graph reads its own snapshot,
// so stations added and deleted meanwhile never reach a paint half made.
#include <atomic>
#include <latch>
#include <numbers>
#include <thread>

#include <QPainter>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Painters/SurveyGraphPainter.h"
#include "tests/gui/Painters/PainterFixture.h"

TEST(SurveyGraphThreads, PaintsWhileStationsComeAndGo)
{
    PinPlotFonts();
    TSurveyLogs logs;
    TDisplaySettings display;
    AddLog(logs, {"Active", TSurveyLogSettings::ActiveSurvey, 0xB4641E, 10, {0, 0, 0, 0}, {{100, 0, 0}}});
    AddLog(logs, {"Offset", TSurveyLogSettings::CollisionDetectSurvey, 0x1E8C28, 50, {0, 0, 0, 0},
                  {{100, 10, 180}, {200, 20, 180}, {300, 30, 180}}});
    AddLog(logs, {"Plan", TSurveyLogSettings::ProposedPlan, 0x808080, 40, {0, 0, 0, 0},
                  {{150, 15, 10}, {300, 25, 10}}});

    std::atomic<bool> stop{false};
    std::atomic<int> changes{0};
    std::latch started(1);
    std::thread tool([&] {
        started.count_down();
        int n = 0;
        while (!stop.load()) {
            // Keep about twenty stations: each new one deeper, the oldest deleted.
            TStationOrientation orientation;
            orientation.SetInclination((n % 60) * std::numbers::pi / 180);
            orientation.SetAzimuth((n % 7) * 0.3);
            TBaseStation base(0, n + 1, 0);
            base.SetDepth(110 + n * 5.0);
            logs.AddStationToActiveLog(orientation, base, TQualityControl(), "");
            if (n >= 20) logs.RemoveStationFromActiveLog(static_cast<int>((110 + (n - 20) * 5.0) * 1000));
            if (n % 50 == 25) logs.UpdateDistances();
            ++n;
            changes.store(n);
        }
    });
    started.wait();

    TSurveyGraphPainter painter(logs, display);
    QImage target(400, 300, QImage::Format_RGB32);
    int selectedDepth = 100000;
    for (int i = 0; i < 1000; ++i) {
        QPainter canvas(&target);
        // The selection may name a station deleted meanwhile: it is simply not found.
        const TStationIdentity selected{"Active", selectedDepth, false};
        painter.Paint(400, 300, canvas, TSurveyLogPainter::AxisVerticalSection,
                      TSurveyLogPainter::AxisTrueVerticalDepth, 4, 9, selected);
        if (const auto hit = painter.StationAt(200 + i % 50, 150)) selectedDepth = hit->depthKey;
    }
    stop.store(true);
    tool.join();
    EXPECT_GT(changes.load(), 0);
    // The last paint shows what the logs hold now.
    QImage last(400, 300, QImage::Format_RGB32);
    QImage again(400, 300, QImage::Format_RGB32);
    {
        QPainter canvas(&last);
        painter.Paint(400, 300, canvas, TSurveyLogPainter::AxisVerticalSection,
                      TSurveyLogPainter::AxisTrueVerticalDepth, 4, 9, std::nullopt);
    }
    TSurveyGraphPainter fresh(logs, display);
    {
        QPainter canvas(&again);
        fresh.Paint(400, 300, canvas, TSurveyLogPainter::AxisVerticalSection,
                    TSurveyLogPainter::AxisTrueVerticalDepth, 4, 9, std::nullopt);
    }
    EXPECT_EQ(last, again);
}
