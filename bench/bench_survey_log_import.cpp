// The import table of Survey Log Options with a file whose heading holds one
// field of 8 MB (of one letter, or of 4 million short words), or whose plain
// heading is below 8 MiB of lines of short words: the time the window is held
// while the table is loaded and first painted (after the operator's Yes to
// the picks), then while "Create Survey Stations" reads it and the dialog is
// painted again; offscreen.
// Counters: the resident memory the loaded table added, and the characters
// the heading's cell holds.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>

#include "bench/BenchApplication.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Forms/SurveyLogOptions.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "platform/UserDialogs.h"

namespace {

// Yes to every question, OK to every message: the operator who loads the table.
class TAnswerYes : public qvp::IUserDialogs {
public:
    std::int32_t MessageBox(const std::string&, const std::string&, std::int32_t flags) override
    {
        return (flags & 0xF) == qvp::mb::YesNo ? qvp::answer::Yes : qvp::answer::Ok;
    }
    std::string OpenFile(const qvp::TFileDialogRequest&) override { return {}; }
    std::string SaveFile(const qvp::TFileDialogRequest&) override { return {}; }
};

// The process's resident memory now, in MiB.
double ResidentMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The file: a heading whose first field is 8 MB long, so the question names
// no depth column, and one station.
std::string HugeHeadingFile() { return std::string(8 * 1024 * 1024, 'X') + ",INC,AZI\r\n1000,2.5,118\r\n"; }

// A heading whose first field is 8 MiB of 4 million words of one letter.
std::string WordsHeadingFile()
{
    std::string words;
    words.reserve(8 * 1024 * 1024);
    for (int n = 0; n < 4 * 1024 * 1024; ++n) words += n % 2 ? "b " : "a ";
    return words + ",INC,AZI\r\n1000,2.5,118\r\n";
}

// 8 MiB of lines of short words (999 of them, each some 8 KiB, within the
// lines searched for a heading) above a plain heading and one station.
std::string LinesAboveHeadingFile()
{
    std::string file;
    const std::size_t lines = 999, length = 8 * 1024 * 1024 / lines;
    for (std::size_t line = 0; line < lines; ++line) {
        std::string text = "Note " + std::to_string(line);
        while (text.size() + 3 < length) text += line % 2 ? " ab" : " cd";
        file += text + "\r\n";
    }
    return file + "MD,INC,AZI\r\n1000,2.5,118\r\n";
}

struct TDialogUnderTest {
    TDialogUnderTest()
    {
        logs.AddSurveyLog("Well 7");
        display.SetMetric(true);
        dialog = std::make_unique<TSurveyLogOptions>(nullptr, 0, display, logs, "Well 7");
        dialog->show();
        dialog->PageControl->setCurrentWidget(dialog->ImportPage);
        QApplication::processEvents();
    }
    // Paints the whole dialog, as the window does once it is let go.
    void Paint() const { benchmark::DoNotOptimize(dialog->grab()); }

    TDisplaySettingsEx display;
    TSurveyLogs logs;
    std::unique_ptr<TSurveyLogOptions> dialog;
};

template <std::string (*File)()>
void BM_LoadTable(benchmark::State& state)
{
    EnsureBenchApplication();
    TAnswerYes answers;
    qvp::InstallUserDialogs(&answers);
    const std::string bytes = File();
    double added = 0;
    int cellCharacters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto under = std::make_unique<TDialogUnderTest>();
        const double before = ResidentMiB();
        state.ResumeTiming();
        if (!under->dialog->LoadLines(bytes)) state.SkipWithError("the table was not loaded");
        under->Paint();
        state.PauseTiming();
        added = ResidentMiB() - before;
        const QTableWidgetItem* heading = under->dialog->DataLoadGrid->item(1, 0);
        cellCharacters = heading ? static_cast<int>(heading->text().size()) : -1;
        under.reset();
        state.ResumeTiming();
    }
    qvp::InstallUserDialogs(nullptr);
    state.counters["resident_added_mib"] = added;
    state.counters["heading_cell_chars"] = cellCharacters;
}

template <std::string (*File)()>
void BM_Create(benchmark::State& state)
{
    EnsureBenchApplication();
    TAnswerYes answers;
    qvp::InstallUserDialogs(&answers);
    const std::string bytes = File();
    int stations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto under = std::make_unique<TDialogUnderTest>();
        if (!under->dialog->LoadLines(bytes)) state.SkipWithError("the table was not loaded");
        under->Paint();
        state.ResumeTiming();
        under->dialog->CreateStationsBtnClick();
        under->Paint();
        state.PauseTiming();
        stations = under->dialog->StationCount();
        under.reset();
        state.ResumeTiming();
    }
    qvp::InstallUserDialogs(nullptr);
    state.counters["stations_created"] = stations;
}

}  // namespace

BENCHMARK(BM_LoadTable<HugeHeadingFile>)
    ->Name("BM_LoadTableWithHugeHeadingField")
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Create<HugeHeadingFile>)
    ->Name("BM_CreateFromHugeHeadingField")
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTable<WordsHeadingFile>)
    ->Name("BM_LoadTableWithHeadingOfShortWords")
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Create<WordsHeadingFile>)
    ->Name("BM_CreateFromHeadingOfShortWords")
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTable<LinesAboveHeadingFile>)
    ->Name("BM_LoadTableBelowLinesOfShortWords")
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Create<LinesAboveHeadingFile>)
    ->Name("BM_CreateBelowLinesOfShortWords")
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
