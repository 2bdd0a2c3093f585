/*
 * Carries each settings request through one path: the dialog runs inside OnUiThread, its outcome
 * comes back in a captured local, and the calling thread then saves the file, queues work for the
 * tool and refreshes the views. ShowDisplaySettings differs in calling its settings object
 * directly. The auto-measure timer is owned here too, and ApplyTimerSettings re-arms it at
 * construction and after the software and timer dialogs. Its thread also serves OnUiThread as the
 * mark of the user-interface thread, so the timer must exist before the first dialog is asked for.
 */
#include "gui/Presenters/SettingsPresenter.h"

#include <exception>

#include <QAction>
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>

#include "core/Logging/LogFile.h"
#include "core/Logging/LogManager.h"
#include "core/MainServices/SettingsCommandQueue.h"
#include "core/MainServices/SettingsDialogs.h"
#include "core/MainServices/SurveyDataViews.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/TimerSettings.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/UserResponse.h"
#include "core/common/IniFile.h"
#include "gui/QtPlatform/ActionBinding.h"
#include "gui/Settings/QtSettingsDialogs.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"

namespace {

// Result codes of the dialogs that tell what the presenter does next.
constexpr std::uint16_t SettingsCancelled = 1;
// The offsets dialog returns one of these two codes to ask for a wizard; any other code starts
// none.
constexpr std::uint16_t OffsetsInclinationWizard = 2;
constexpr std::uint16_t OffsetsToolFaceWizard = 3;
// The numbering is separate for each dialog: 1 means sent here but cancelled for the software
// settings, so a code may only be compared with the constants of its own dialog.
constexpr std::uint16_t ExpertSent = 1;
constexpr std::uint16_t ExpertCancelled = 2;

}  // namespace

// The dialogs made here are owned by the presenter and are freed with it.
TSettingsPresenter::TSettingsPresenter(TSettingsManager& manager, TQVTool& tool, ISurveyDataViews& views,
                                       ISettingsCommandQueue& toolThread, QWidget* dialogOwner)
    : TSettingsPresenter(manager, tool, views, toolThread, std::make_unique<TQtSettingsDialogs>(dialogOwner), nullptr,
                         TLogManager::Instance().SoftwareLog())
{
}

// Only a reference to the caller's dialogs is kept, so they must outlive the presenter.
TSettingsPresenter::TSettingsPresenter(TSettingsManager& manager, TQVTool& tool, ISurveyDataViews& views,
                                       ISettingsCommandQueue& toolThread, ISettingsDialogs& dialogs,
                                       TLogFile& softwareLog)
    : TSettingsPresenter(manager, tool, views, toolThread, nullptr, &dialogs, softwareLog)
{
}

// One of ownDialogs and dialogs must be non-null, because dialogs_ is bound by dereferencing
// whichever is given. The binding reads the member ownDialogs_, not the parameter, which has been
// moved from by then; this needs ownDialogs_ to stay declared before dialogs_ in the class.
TSettingsPresenter::TSettingsPresenter(TSettingsManager& manager, TQVTool& tool, ISurveyDataViews& views,
                                       ISettingsCommandQueue& toolThread,
                                       std::unique_ptr<ISettingsDialogs> ownDialogs, ISettingsDialogs* dialogs,
                                       TLogFile& softwareLog)
    : manager_(manager),
      toolThread_(toolThread),
      tool_(tool),
      views_(views),
      log_(softwareLog),
      ownDialogs_(std::move(ownDialogs)),
      dialogs_(dialogs ? *dialogs : *ownDialogs_),
      autoTimer_(new QTimer),
      context_(std::make_unique<QObject>())
{
    // The timer ticks on the user-interface thread even when the main
    // presenter's thread makes this presenter.
    if (auto* app = QCoreApplication::instance(); app && autoTimer_->thread() != app->thread()) {
        // Qt lets an object be moved only from the thread it lives in, which is still this one.
        // From here on the timer may be started and stopped only on its new thread.
        autoTimer_->moveToThread(app->thread());
        context_->moveToThread(app->thread());
    }
    // Must follow the move, since OnUiThread compares against the timer's thread. An enabled timer
    // makes its first AutoMeasure call in here.
    ApplyTimerSettings(manager_.GetTimerSettings());
    // With the timer as context object the lambda runs on the timer's thread, and the connection
    // ends when the timer is deleted.
    QObject::connect(autoTimer_.get(), &QTimer::timeout, autoTimer_.get(), [this] { AutoMeasure(); });
}

TSettingsPresenter::~TSettingsPresenter()
{
    // The actions and the timer may only be let go of on their thread.
    QObject* context = context_.release();
    QTimer* timer = autoTimer_.release();
    // The pointers are captured by value, so the lambda does not depend on the presenter's
    // members.
    auto free = [context, timer] {
        delete context;
        delete timer;
    };
    if (QThread::currentThread() == timer->thread()) free();
    else if (!qvp::RunOnUiThread(free)) {
        // Its time-out calls this presenter, which is gone before the timer is.
        QObject::disconnect(timer, nullptr, nullptr, nullptr);
        // Unlike delete, deleteLater may be called from another thread; the deletion happens in
        // the event loop of the object's own thread.
        context->deleteLater();
        timer->deleteLater();
    }
}

// The header only declares QTimer, so the delete has to stand here, where the type is complete.
void TSettingsPresenter::TTimerDeleter::operator()(QTimer* timer) const { delete timer; }

// False means that the call was refused, so callers fill their outcome beforehand with values that
// read as a cancel.
bool TSettingsPresenter::OnUiThread(const std::function<void()>& call)
{
    if (QThread::currentThread() == autoTimer_->thread()) {
        call();
        return true;
    }
    return qvp::RunOnUiThread(call);
}

void TSettingsPresenter::BindActions(QAction* software, QAction* survey, QAction* display, QAction* autoTimers,
                                     QAction* offsets, QAction* testing)
{
    if (!software) return;
    BindActionTo(software, "S&oftware Settings", context_.get(), [this] { ShowSettings(); });
    BindActionTo(survey, "&Survey Settings", context_.get(), [this] { ShowSurveySettings(); });
    BindActionTo(display, "&Display Settings", context_.get(), [this] { ShowDisplaySettings(); });
    BindActionTo(autoTimers, "&Auto Timers", context_.get(), [this] { ShowTimerSettings(); });
    BindActionTo(offsets, "&Offsets", context_.get(), [this] { ShowOffsetSettings(); });
    if (testing) QObject::connect(testing, &QAction::triggered, context_.get(), [this] { ShowExpertSettings(); });
}

// The caller chooses the test for a running survey: ShowSettings passes IsSurveying, the survey
// and expert dialogs pass IsInSurvey. The text is logged only when an update was really queued.
void TSettingsPresenter::UpdateToolWhenNeeded(bool running, const char* logText)
{
    if (!running || manager_.ToolSettingsUpToDate()) return;
    toolThread_.QueueUpdateSurveySettings();
    log_.Verbose(logText, LogSource, __LINE__);
}

// A failed write leaves the settings in memory as they are. Callers still apply them and report
// the failure only through their return value. Exceptions other than EIniFileError pass through.
bool TSettingsPresenter::SaveIni()
{
    try {
        manager_.SaveIni();
        return true;
    } catch (const EIniFileError& e) {
        log_.Error(e.what(), LogSource, __LINE__);
        TUserResponse(std::string("Settings"), e.what(), qvp::mb::Ok | qvp::mb::IconWarning);
        return false;
    }
}

// The offsets come first so that the refreshed views draw the recomputed stations.
void TSettingsPresenter::ReapplyAndRefresh()
{
    views_.ReapplyOffsets();
    views_.RefreshViewsForced();
}

bool TSettingsPresenter::ShowSettings()
{
    log_.Verbose("Showing Settings", LogSource, __LINE__);
    // A call refused (the program closing) counts as cancelled.
    TSettingsDialogOutcome outcome{SettingsCancelled, false, settingsPage_};
    (void)OnUiThread([&] { outcome = dialogs_.ShowSettings(manager_, settingsPage_, tool_.IsInSurvey()); });
    // Kept after a cancel as well, so the dialog next opens on the page it was left on.
    settingsPage_ = outcome.Page;
    settingsResult_ = outcome.Code;
    // Cancel and the close box: the dialog has put the settings back.
    if (outcome.Code == SettingsCancelled) {
        log_.Verbose("Settings Update Cancelled", LogSource, __LINE__);
        return false;
    }
    const bool saved = SaveIni();
    // This restarts the period from now even if no timer value changed, and may start a
    // measurement at once.
    ApplyTimerSettings(manager_.GetTimerSettings());
    log_.Verbose("Finished Showing Settings", LogSource, __LINE__);
    UpdateToolWhenNeeded(tool_.IsSurveying(), "Updating Tool Settings");
    log_.Verbose("Settings Updated And Saved", LogSource, __LINE__);
    ReapplyAndRefresh();
    return saved;
}

bool TSettingsPresenter::ShowSurveySettings()
{
    log_.Verbose("Showing Survey Settings", LogSource, __LINE__);
    // Accepted starts as false, so a refused call or a dialog that throws ends as a cancel and
    // nothing is saved.
    TSettingsDialogOutcome outcome{0, false, surveySettingsPage_};
    (void)OnUiThread([&] {
        try {
            outcome = dialogs_.ShowSurveySettings(manager_.GetOptionSettings(), manager_.GetSurveySettings(),
                                                  surveySettingsPage_, tool_.IsInSurvey());
        } catch (const std::exception& e) {
            log_.Error(e.what(), LogSource, __LINE__);
        }
    });
    surveySettingsPage_ = outcome.Page;
    if (!outcome.Accepted) {
        log_.Info("Settings Update Cancelled", LogSource, __LINE__);
        return false;
    }
    const bool saved = SaveIni();
    log_.Verbose("Finished Showing Settings", LogSource, __LINE__);
    UpdateToolWhenNeeded(tool_.IsInSurvey(), "Updating Tool Survey Settings");
    log_.Info("Settings Updated And Saved", LogSource, __LINE__);
    ReapplyAndRefresh();
    return saved;
}

// The dialog's result is not looked at: the file is written and the views are refreshed however it
// was closed. Offsets and tool parameters are left alone.
bool TSettingsPresenter::ShowDisplaySettings()
{
    log_.Verbose("Showing Display Settings", LogSource, __LINE__);
    (void)manager_.GetDisplaySettings().ShowDialog();
    const bool saved = SaveIni();
    log_.Info("Settings Updated", LogSource, __LINE__);
    views_.RefreshViewsForced();
    return saved;
}

// There is no cancel path here; even after an exception the timer settings are saved and applied
// as they stand.
bool TSettingsPresenter::ShowTimerSettings()
{
    log_.Verbose("Showing Timers Settings", LogSource, __LINE__);
    TTimerSettings& timers = manager_.GetTimerSettings();
    (void)OnUiThread([&] {
        try {
            dialogs_.ShowTimerSettings(timers);
        } catch (const std::exception& e) {
            log_.Error(e.what(), LogSource, __LINE__);
        }
    });
    const bool saved = SaveIni();
    ApplyTimerSettings(timers);
    log_.Info("Settings Updated", LogSource, __LINE__);
    toolThread_.RefreshConnectionViews();
    return saved;
}

bool TSettingsPresenter::ShowOffsetSettings()
{
    log_.Verbose("Showing Offset Settings", LogSource, __LINE__);
    (void)OnUiThread([&] {
        try {
            const std::uint16_t code = dialogs_.ShowOffsetSettings(manager_.GetOffsetSettings());
            // The wizard is requested inside the dialog call, before the settings are saved below.
            if (code == OffsetsInclinationWizard) toolThread_.QueueInclinationOffset();
            else if (code == OffsetsToolFaceWizard) toolThread_.QueueToolFaceOffset();
        } catch (const std::exception& e) {
            log_.Error(e.what(), LogSource, __LINE__);
        }
    });
    const bool saved = SaveIni();
    log_.Info("Settings Updated", LogSource, __LINE__);
    ReapplyAndRefresh();
    return saved;
}

bool TSettingsPresenter::ShowExpertSettings()
{
    // The preset code and page make a refused call look like a cancel that leaves expertPage_
    // unchanged.
    TSettingsDialogOutcome outcome{ExpertCancelled, false, expertPage_};
    (void)OnUiThread([&] {
        log_.Verbose("Showing Expert Settings", LogSource, __LINE__);
        outcome = dialogs_.ShowExpertSettings(manager_.GetTestingSettings(), log_, expertPage_);
    });
    expertResult_ = outcome.Code;
    expertPage_ = outcome.Page;
    if (outcome.Code == ExpertCancelled) return false;
    const bool saved = SaveIni();
    // Code 2 has already returned. Code 1 goes on to the unconditional send below, and any other
    // code, such as 0, sends only when the tool's parameters are out of date.
    if (outcome.Code != ExpertSent) {
        UpdateToolWhenNeeded(tool_.IsInSurvey(), "Updating Tool Survey Settings");
        return saved;
    }
    // "Send Parameters To Tool" sends them whether or not they look up to date.
    if (tool_.IsInSurvey()) {
        toolThread_.QueueUpdateSurveySettings();
        log_.Verbose("Sending Parameters To Tool", LogSource, __LINE__);
    } else {
        log_.Info("Parameters Are Sent When The Next Survey Starts", LogSource, __LINE__);
    }
    return saved;
}

// The values are read on the calling thread, while the timer itself is touched only on its own.
void TSettingsPresenter::ApplyTimerSettings(TTimerSettings& timers)
{
    const bool enabled = timers.IsGyroEnabled();
    const int interval = timers.GyroTimerMs();
    (void)OnUiThread([&] {
        autoTimer_->setInterval(interval);
        if (!enabled) {
            autoTimer_->stop();
            return;
        }
        autoTimer_->start();
        // A QTimer first fires after a full interval, so with 60000 ms the first measurement would
        // come a minute late without this direct call. It passes the same checks as a tick.
        AutoMeasure();
    });
}

void TSettingsPresenter::AutoMeasure()
{
    log_.All("Auto Measure Timer", LogSource, __LINE__);
    // A tick that comes at a bad moment is dropped, not put off; the next try is the next
    // time-out.
    if (!tool_.IsSurveying() || tool_.IsAwaitingPacket()) return;
    // A memory measurement still running would be started again and the
    // one under way lost from the time/depth log.
    if (tool_.IsMemoryMeasurementRunning()) return;
    if (tool_.IsMemorySurvey()) {
        toolThread_.StartMemoryMeasurement();
        log_.Info("Memory Auto-Measure", LogSource, __LINE__);
    } else {
        toolThread_.QueueAutoWirelineMeasurement();
        log_.Info("Wireline Auto-Measure", LogSource, __LINE__);
    }
}
