/*
 * Brings the stations stored in the tool into the open survey document and saves its file, on a
 * worker thread that starts in the constructor. Execute wraps Download, which takes one of two
 * roads after its checks: FullDataDump reads the stored lines in one go and gives them stepped
 * depths, while QueryDataDump asks once per time/depth entry and uses that entry's depth. Both
 * roads look a reading up with HeldReadingOf before adding it, and both feed the two counters that
 * the closing reports read. Stations added before a failure are still saved, though the run counts
 * as failed.
 */
#include "core/LongProgress/DownloadData/DownloadDataThread.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

#include "core/Commands/QV2DException.h"
#include "core/Commands/TerminalCommands.h"
#include "core/Commands/ToolDialogue.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/Logging/LogFile.h"
#include "core/LongProgress/DownloadData/DownloadDataForm.h"
#include "core/LongProgress/ToolCheckSteps.h"
#include "core/MainServices/IDepthPresenter.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/QVCommunicators/QVTerminalComm.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/TestingSettings.h"
#include "core/Tool/QVTool.h"

namespace {

std::string UpperCase(std::string text)
{
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Without blanks and control characters at either end.
std::string Trimmed(const std::string& text)
{
    auto blank = [](unsigned char c) { return c <= ' '; };
    auto first = std::find_if_not(text.begin(), text.end(), blank);
    // The backward search stops at `first`, so a text of blanks only gives an empty range and an
    // empty string. For example " >\r" becomes ">".
    auto last = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(first), blank).base();
    return std::string(first, last);
}

}  // namespace

TDownloadDataThread::TDownloadDataThread(TDownloadDataForm& window)
    : Window(window), SoftwareLog(window.SoftwareLogFile())
{
    // Started in the body, once Window and SoftwareLog are bound and the counters have their
    // initial values, since Execute may run before the constructor returns.
    Start();
}

TDownloadDataThread::~TDownloadDataThread()
{
    // The thread has to be joined before the members go, because Execute and the methods it calls
    // use them until the end.
    Terminate();
    WaitFor();
}

int TDownloadDataThread::RetryCount() { return Window.Settings().GetTestingSettings().GetRetryCount(); }

// Any std::exception from the steps below ends here as two failure lines and a false outcome.
// SetDownloaded stands after the try block, so the window gets the outcome on the failure path as
// well.
void TDownloadDataThread::Execute()
{
    qvp::SetCurrentThreadName("DownloadData");
    Success = false;
    ICommunicator& communicator = Window.Communicator();
    // A Stop of an earlier run left the flag raised, and the tool thread
    // clears it only once the window has closed: without this a Restart
    // would give up at its first read.
    communicator.ConnectionState().SetOverrideCancel(false);
    try {
        communicator.bFlushRx();
        Success = Download();
        // Between the failure's own lines and the closing ones a green line would read as success.
        if (Success) Window.AddSuccess("Done downloading data.");
    } catch (const std::exception& e) {
        Window.AddFailure("Unexpected error occured.");
        Window.AddFailure(std::string("ERROR: ") + e.what());
        Success = false;
    }
    Window.SetDownloaded(Success);
}

// True only when the dump went through and the survey file was saved. The early returns before the
// dump leave the survey without new stations; a failed dump first reports the held readings and
// saves what was added.
bool TDownloadDataThread::Download()
{
    // The name goes out raw into the tool's menus and names the survey file:
    // refused before anything is sent or written.
    const std::string refusal = SurveyNameRefusal(Window.Settings().GetOptionSettings().GetSurveyName());
    if (!refusal.empty()) {
        SoftwareLog.Warn(refusal, LogSource, __LINE__);
        Window.AddFailure(refusal);
        return false;
    }
    if (!CheckToolAndSurvey()) return false;

    TLogFile& packets = Window.PacketsLogFile();
    packets.Raw("====== MEMORY DATA DUMP =====");
    packets.Raw(Window.Tool().GetIdentityText());

    // Both dump methods count into these, and the reports after the dump read them, so they are
    // zeroed before either method runs.
    StationsAdded = 0;
    StationsHeld = 0;
    if (Window.SurveyData().UseFullDataDump()) {
        if (!FullDataDump()) {
            Window.AddFailure("Full data dump failed.");
            SoftwareLog.Error("Full Data Dump Failed", LogSource, __LINE__);
            ReportReadingsHeld();
            KeepStationsOfFailedDownload();
            return false;
        }
    } else if (!QueryDataDump()) {
        Window.AddFailure("Data dump query failed.");
        SoftwareLog.Error("Data Dump Query Failed", LogSource, __LINE__);
        ReportReadingsHeld();
        KeepStationsOfFailedDownload();
        return false;
    }
    ReportReadingsHeld();
    // The survey file under the name checked above; a refused save is no success.
    std::string why;
    // Stays false when the save throws, so a thrown error and a refused save share the branch
    // below, with the reason in `why` either way.
    bool saved = false;
    try {
        saved = Window.SurveyData().SaveToSurveyFile(why);
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!saved) {
        Window.AddFailure("Survey data not saved: " + why);
        SoftwareLog.Error("Downloaded Survey Data Not Saved: " + why, LogSource, __LINE__);
        return false;
    }
    Window.AddSuccess("Done processing data dump.");
    return true;
}

// Each step returns false at its first failure, and Download then ends before any station is read
// or the file is written. The steps that talk to the tool carry an expected time in seconds, which
// the window counts down.
bool TDownloadDataThread::CheckToolAndSurvey()
{
    ICommunicator& communicator = Window.Communicator();
    TQVTool& tool = Window.Tool();
    SoftwareLog.Info("Getting Tool Information", LogSource, __LINE__);
    Window.AddProgress("Getting tool information.", DigestProgressSeconds);
    if (!ReadDigestStep(Window, tool, communicator, SoftwareLog, Window.PacketsLogFile(), LogSource, RetryCount()))
        return false;
    Window.AddSuccess("Tool information received.");
    if (!LoadCalibrationStep(Window, tool, communicator, SoftwareLog, LogSource,
                             {"Retrieving tool calibration which may take a while.",
                              "Calibration loaded successfully.", CalibrationSeconds}))
        return false;

    TSettingsManager& settings = Window.Settings();
    Window.AddProgress("Survey name: " + settings.GetOptionSettings().GetSurveyName());
    Window.AddProgress("Checking survey data is on tool.", NameCheckSeconds);
    try {
        // There are two ways to fail here: an exception means the check itself broke down and is
        // shown as a failure, while a plain false means the tool answered without the name and is
        // shown as a progress line. The download ends in both cases.
        if (IsSurveyOnTool(communicator, settings.SurveyNameText())) {
            Window.AddSuccess("Survey name found.");
            return true;
        }
    } catch (const EQVCommException& e) {
        SoftwareLog.Error("Survey Name Check Failed: " + e.Message(), LogSource, __LINE__);
        Window.AddFailure(e.Message());
        return false;
    }
    Window.AddProgress("Survey name not found on tool. Check correct survey name used.");
    SoftwareLog.Info("Survey Name Not Found On Tool", LogSource, __LINE__);
    return false;
}

// Reads the stored lines first and only then turns them into stations, so a dump that ends early
// still yields the lines that came. The result tells whether the dump was complete, not whether
// each line could be read.
bool TDownloadDataThread::FullDataDump()
{
    Window.AddProgress("Requesting data from tool.", DumpSeconds);
    SoftwareLog.Info("Full Data Dump", LogSource, __LINE__);
    std::vector<std::string> lines;
    bool complete = false;
    try {
        complete = DumpSurveyData(Window.Communicator(), Window.Settings().SurveyNameText(), lines);
    } catch (const EQVCommException& e) {
        Window.AddFailure(e.Message());
        SoftwareLog.Error(e.Message(), LogSource, __LINE__);
        return false;
    }
    if (complete) {
        Window.AddSuccess("Done receiving data dump from tool.");
        SoftwareLog.Info("Done Receiving Data Dump From Tool", LogSource, __LINE__);
        // Taken off only after a complete dump, as an early end has no closing line and its last
        // line may be a station. pop_back needs a non-empty list, so this relies on a complete
        // dump holding at least that line.
        lines.pop_back();  // the tool's closing line
    } else {
        // What came is used all the same; the operator learns it is not all.
        const std::string why = WhyTheToolWentQuiet();
        Window.AddFailure("Data dump ended early: " + why);
        SoftwareLog.Error("Data Dump Ended Early: " + why, LogSource, __LINE__);
    }
    Window.SetCounterLine("Stations Processed.", 0);

    TSurveyData& survey = Window.SurveyData();
    IDepthPresenter& depth = Window.DepthPresenter();
    std::int32_t count = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string text = UpperCase(lines[i]);
        if (text.empty()) continue;
        try {
            // The try block covers a single line, so an exception costs that line only: the count
            // does not rise, and the depth stays for the next reading if the error came before the
            // step.
            const TGyroDataModel packet(text);
            SoftwareLog.Info("Converted To Gyro Packet", LogSource, __LINE__);
            // A reading held already keeps its station and depth; the next
            // reading's depth follows that one, as in the dump that took it.
            if (const std::int32_t held = HeldReadingOf(packet); held != 0) {
                if (const std::optional<double> at = HeldDepthOf(held)) depth.StepDepthFrom(*at);
            } else {
                // The station takes the current depth and the step follows, so the first new
                // reading gets the depth the presenter stood at when the dump began. Stepping
                // first would shift every new station by one step.
                survey.AddRawStation(packet, 0, depth.GetCurrentDepth());
                ++StationsAdded;
                SoftwareLog.Info("Added To Raw Stations", LogSource, __LINE__);
                Window.PacketsLogFile().Raw(text);
                depth.StepDepth();
            }
            // Held readings count as processed too. With three readable lines of which one is
            // held, the counter ends at 3 while StationsAdded is 2.
            Window.SetCounterValue(++count);
        } catch (const std::exception& e) {
            ReportUnreadableLine("Line " + std::to_string(i + 1) + " of the dump", e.what());
        }
    }
    // Shown after an early end as well; the false result then sends Download to
    // KeepStationsOfFailedDownload.
    Window.AddSuccess(std::to_string(StationsAdded) + " Stations processed and added to survey");
    return complete;
}

// Opens the tool's query menu, then sends one query per log entry and adds each answer before the
// next query. The first entry without a full answer ends the whole download as failed, while
// entries that were answered but hold no station only lead to a shortfall.
bool TDownloadDataThread::QueryDataDump()
{
    ICommunicator& communicator = Window.Communicator();
    TSettingsManager& settings = Window.Settings();
    Window.AddProgress("Enter data query menu.");
    try {
        if (!OpenSurveyQuery(communicator, settings.SurveyNameText(), settings.SearchBackText(),
                             settings.SearchForwardText())) {
            Window.AddFailure("No data found for survey.");
            SoftwareLog.Error("Failed To Enter Query Prompt", LogSource, __LINE__);
            return false;
        }
    } catch (const EQVCommException& e) {
        Window.AddFailure(e.Message());
        SoftwareLog.Error(e.Message(), LogSource, __LINE__);
        return false;
    }
    Window.AddSuccess("Query data prompt entered.");
    SoftwareLog.Info("Query Data Prompt Entered", LogSource, __LINE__);

    TTimeDepthLog& log = *Window.SurveyData().GetTimeDepthLog();
    log.MarkAllNotFound();
    // Marking leaves the log's change stamp alone; the grid would keep
    // showing "NOT SEARCHED" for entries no station is found for.
    log.MarkChanged();
    std::vector<std::int32_t> timestamps;
    // With no time/depth entries there is nothing to ask for, and the download fails instead of
    // ending with "0 of 0".
    if (!log.GetTimestamps(timestamps) || timestamps.empty()) return false;
    // Sorted so that the entries are asked in rising time order, and "Entry 1" is the one with the
    // smallest timestamp.
    std::sort(timestamps.begin(), timestamps.end());
    const std::string total = std::to_string(timestamps.size());
    for (std::size_t i = 0; i < timestamps.size(); ++i) {
        TMemoryStation entry;
        // A skipped entry keeps its place in the numbering and in the total, so it later counts as
        // not found.
        if (!log.GetEntry(timestamps[i], entry)) continue;
        const std::string which = "Entry " + std::to_string(i + 1) + " of " + total;
        std::vector<std::string> lines;
        // A failed query returns at once, still inside the tool's query menu.
        const bool prompted = QueryStoredStation(communicator, entry.GetQueryTimeText(), lines);
        // A read that gave up because of Stop has not heard the whole answer.
        const bool stopped = communicator.ConnectionState().IsOverrideCancel();
        // The tool's answer ends with its closing line; one that ends before it was cut off.
        const bool answered = prompted && !stopped && !lines.empty() && IsClosingLine(lines.back());
        // This takes in a query that failed, a Stop, an answer without lines and one without its
        // closing line. Stations of earlier entries are in the survey by now, and Download saves
        // them.
        if (!answered) {
            // After a Stop the entry gets no failure line, as the operator asked for the end, and
            // the lines heard so far are not added.
            if (!stopped) {
                const std::string why = WhyTheToolWentQuiet();
                Window.AddFailure(which + (prompted ? ": the answer ended early: " : ": no answer: ") + why);
                SoftwareLog.Error(which + " Not Answered: " + why, LogSource, __LINE__);
            }
            // Whatever came of a cut answer is kept.
            if (prompted && !stopped) AddQueriedStation(timestamps[i], lines, which);
            return false;
        }
        AddQueriedStation(timestamps[i], lines, which);
    }
    // The second escape goes out only when the first did not bring the prompt. Its result is
    // dropped because the answers are already in the survey, so the download goes on to be saved.
    if (!EscapeAndCheckOkPrompt(communicator)) (void)EscapeAndCheckOkPrompt(communicator);
    Window.AddSuccess("Done receiving data dump from tool. Processing data.");
    SoftwareLog.Info("Done Receiving Data Dump From Tool", LogSource, __LINE__);
    ReportEntriesFound(log, timestamps);
    return true;
}

// The line is trimmed first, so blanks before the mark or a carriage return after it do not hide
// it: " >\r" closes an answer, a blank line does not.
bool TDownloadDataThread::IsClosingLine(const std::string& line)
{
    const std::string text = Trimmed(line);
    return !text.empty() && (text[0] == '!' || text[0] == '>');
}

std::string TDownloadDataThread::WhyTheToolWentQuiet()
{
    ICommunicator& communicator = Window.Communicator();
    // Stop is tested first, so a read the operator ended is told as stopped even if the link has
    // closed as well.
    if (communicator.ConnectionState().IsOverrideCancel()) return "stopped.";
    if (!communicator.bIsConnected() || !communicator.bIsDevicePresent()) return "the link to the tool closed.";
    return "the tool stopped answering.";
}

void TDownloadDataThread::ReportUnreadableLine(const std::string& which, const std::string& error)
{
    SoftwareLog.Warn(which + " Not Read: " + error, LogSource, __LINE__);
    Window.AddWarning(which + ": a line from the tool could not be read and was skipped (" + error + ").");
}

// Reads the states back from the log, where AddFoundStation recorded them. An entry with several
// stations counts once: with three timestamps, one in FoundOne and one in FoundMany, the text is
// "2 of 3 entries found.".
void TDownloadDataThread::ReportEntriesFound(TTimeDepthLog& log, const std::vector<std::int32_t>& timestamps)
{
    std::size_t found = 0;
    for (const std::int32_t timestamp : timestamps) {
        TMemoryStation entry;
        if (!log.GetEntry(timestamp, entry)) continue;
        const auto state = entry.GetSearchState();
        if (state == TMemoryStation::FoundOne || state == TMemoryStation::FoundMany) ++found;
    }
    const std::string text = std::to_string(found) + " of " + std::to_string(timestamps.size()) + " entries found.";
    SoftwareLog.Info(text, LogSource, __LINE__);
    if (found == timestamps.size()) {
        Window.AddSuccess(text);
        return;
    }
    Window.AddWarning(text);
    // A non-empty shortfall makes KeepOpenAfterSuccess true, so the window stays open although the
    // download succeeded.
    Window.SetShortfall(text);
}

void TDownloadDataThread::KeepStationsOfFailedDownload()
{
    // Only stations new in this run count. When every reading was held already, the survey file is
    // not written here.
    if (StationsAdded == 0) return;
    // What came is the operator's data: into the survey file, as after every wireline station.
    const std::string count = std::to_string(StationsAdded) + (StationsAdded == 1 ? " station" : " stations");
    if (Window.SurveyData().SaveToSurveyFile()) {
        Window.AddWarning(count + " received before the download failed, kept in the survey file.");
        SoftwareLog.Info(count + " Of A Failed Download Saved", LogSource, __LINE__);
    } else {
        Window.AddWarning(count + " received before the download failed, kept in the survey; the survey file was "
                                  "not saved.");
    }
}

// Adds the stations of one answer, all with the entry's duration and depth, and links each to the
// entry in the time/depth log. The survey log gets a station only when the answer leaves no choice
// between several results.
void TDownloadDataThread::AddQueriedStation(std::int32_t timestamp, const std::vector<std::string>& lines,
                                            const std::string& which)
{
    TSurveyData& survey = Window.SurveyData();
    TTimeDepthLog& log = *survey.GetTimeDepthLog();
    TMemoryStation entry;
    if (!survey.GetMemoryStation(timestamp, entry)) entry = TMemoryStation();
    const double entryDepth = entry.GetDepth();
    // UnsetDepth marks an entry without a depth, and its stations are stored at 0.0 instead. The
    // tolerance avoids an exact comparison of doubles: 3535.5353 gives 0.0, while 1200.0 stays
    // 1200.0.
    const double depth = std::fabs(entryDepth - UnsetDepth) < UnsetDepthTolerance ? 0.0 : entryDepth;

    // Holds the number of the last new station with a result; -1 means that none was added.
    std::int32_t withResult = -1;
    int results = 0;
    for (const std::string& line : lines) {
        const std::string text = Trimmed(line);
        // The tool's closing line ends each answer; it holds no station.
        if (text.empty() || IsClosingLine(text)) continue;
        try {
            const TGyroDataModel packet(text);
            // The entry is found all the same, by the station that holds the reading.
            if (const std::int32_t held = HeldReadingOf(packet); held != 0) {
                log.AddFoundStation(timestamp, held);
                // In the survey log already, or taken out of it by the operator.
                if (packet.HasResult()) ++results;
                continue;
            }
            const std::int32_t number = survey.AddRawStation(packet, entry.GetDuration(), depth);
            ++StationsAdded;
            if (packet.HasResult()) {
                withResult = number;
                ++results;
            }
            Window.PacketsLogFile().Raw(text);
            log.AddFoundStation(timestamp, number);
            SoftwareLog.Info("Station " + std::to_string(number) + " Added To Survey", LogSource, __LINE__);
        } catch (const std::exception& e) {
            ReportUnreadableLine(which, e.what());
        }
    }
    // One new station with a result goes into the survey log. One new and one held, both with
    // results, make results 2 and nothing is added; a single held one makes results 1 but leaves
    // withResult at -1, so nothing is added either.
    if (results == 1 && withResult > 0) survey.AddStationToSurveyLog(withResult);
}

// Empty when the survey has no such station; FullDataDump then leaves the presenter's depth as it
// was.
std::optional<double> TDownloadDataThread::HeldDepthOf(std::int32_t number)
{
    TRawStation station;
    if (!Window.SurveyData().GetRawStations()->GetStation(number, station)) return std::nullopt;
    return station.GetDepth();
}

// The lookup also counts, so it must be called once per line: a second call for the same packet
// would raise StationsHeld again. The log line names two different numbers, the packet's own
// station number and that of the raw station in the survey.
std::int32_t TDownloadDataThread::HeldReadingOf(const TGyroDataModel& packet)
{
    const std::int32_t held = Window.SurveyData().GetRawStations()->FindReadingOf(packet);
    if (held == 0) return 0;
    ++StationsHeld;
    SoftwareLog.Info("Station " + std::to_string(packet.GetStationNumber()) + " Already In Survey As Raw Station " +
                         std::to_string(held),
                     LogSource, __LINE__);
    return held;
}

// Called on the failure paths too, before the stations are saved. One held reading gives "1
// station was already in the survey: not added again." as the warning and "1 station already
// held." for the window, which then stays open after a success.
void TDownloadDataThread::ReportReadingsHeld()
{
    if (StationsHeld == 0) return;
    const std::string count = std::to_string(StationsHeld) + (StationsHeld == 1 ? " station was" : " stations were");
    const std::string text = count + " already in the survey: not added again.";
    SoftwareLog.Info(text, LogSource, __LINE__);
    Window.AddWarning(text);
    // The status line's room is short at 800x600: the window's line says it whole.
    Window.SetHeld(std::to_string(StationsHeld) + (StationsHeld == 1 ? " station" : " stations") + " already held.");
}
