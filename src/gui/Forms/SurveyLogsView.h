#pragma once
// The "Survey Logs Manager" window: the survey logs of the open survey with
// their colours, the active one's name, adding, deleting and activating
// logs, the options of a log, and the active log as the survey-log grid and
// as the quality-control grid, each with its table report. One instance for
// the whole run; "Done" hides it. Its views stay registered with the survey
// data presenter under the window's name from construction to shutdown.
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <QWidget>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDataGrid;
class TDisplaySettingsEx;
class TLogFile;
class TSaveFormState;
class TSettingsManager;
class TSurveyDataPresenter;
class TSurveyLogs;
class TTableReport;

class TSurveyLogsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 821;
    static constexpr int ClientHeight = 492;
    static constexpr int LeftPanelWidth = 185;
    static constexpr const char* FormName = "SurveyLogsView";
    static constexpr const char* LogSource = "Forms\\SurveyLogsViewForm";

    // Without a log of its own it writes to the program's software log.
    TSurveyLogsView(QWidget* owner, TSurveyDataPresenter& presenter, TSettingsManager& settings, TSurveyLogs& logs,
                    TLogFile* softwareLog = nullptr);
    ~TSurveyLogsView() override;

    void FillSurveyList();
    std::string SelectedSurveyName();
    // A forced refresh of every view of the survey.
    void RefreshViews();
    TTableReport& TableReport() const { return *report_; }

    // Handlers, public for the owner's and the tests' use.
    void FormShow();
    void DoneBtnClick();
    void SurveyLogCreateReportBtnClick();
    void QualityControlCreateReportBtnClick();
    void AddSurveyBtnClick();
    void DeleteSurveyBtnClick();
    void SurveyNameListClick();
    void SurveyLogOptionsActionExecute();

    // Named controls.
    QLabel* SurveyLabel = nullptr;
    QListWidget* SurveyNameList = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* ActiveSurveyLabel = nullptr;
    QPushButton* AddSurveyBtn = nullptr;
    QPushButton* DeleteSurveyBtn = nullptr;
    QLabel* SurveyLogLabel = nullptr;
    QTabWidget* SurveyLogPageControl = nullptr;
    TDataGrid* SurveyLogStringGrid = nullptr;
    QToolButton* SurveyLogEditOnSpeedButton = nullptr;
    QToolButton* SurveyLogEditOffSpeedButton = nullptr;
    QPushButton* SurveyLogLogOptionsBtn = nullptr;
    QPushButton* SurveyLogDeleteStationBtn = nullptr;
    QPushButton* SurveyLogCreateReportBtn = nullptr;
    QPushButton* SurveyLogMoreActionsBtn = nullptr;
    TDataGrid* QualityControlStringGrid = nullptr;
    QPushButton* QualityControlLogOptionsBtn = nullptr;
    QPushButton* QualityControlCreateReportBtn = nullptr;
    QPushButton* QualityControlMoreActionsBtn = nullptr;
    QPushButton* DoneBtn = nullptr;
    QMenu* SurveyLogPopupMenu = nullptr;
    QMenu* QualityControlPopupMenu = nullptr;
    QAction* SurveyLogOptionsAction = nullptr;
    QAction* SurveyLogExportCsvAction = nullptr;
    QAction* SurveyLogExportTextAction = nullptr;
    QAction* SurveyLogCopyToClipboardAction = nullptr;
    QAction* SurveyLogHideColumnsAction = nullptr;
    QAction* SurveyLogResetColumnsAction = nullptr;
    QAction* SurveyLogRedrawGridAction = nullptr;
    QAction* SurveyLogDeleteStationAction = nullptr;
    QAction* SurveyLogDeleteAllStationsAction = nullptr;
    QAction* QualityControlExportCsvAction = nullptr;
    QAction* QualityControlExportTextAction = nullptr;
    QAction* QualityControlCopyToClipboardAction = nullptr;
    QAction* QualityControlHideColumnsAction = nullptr;
    QAction* QualityControlResetColumnsAction = nullptr;
    QAction* QualityControlRedrawGridAction = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // The table report, shown modally; its result.
    virtual int RunReport();

private:
    void BuildLeftPanel();
    void BuildPages();
    QWidget* BuildSurveyLogPage();
    QWidget* BuildQualityControlPage();
    void BindViews(TSurveyDataPresenter& presenter);
    void BindGridActions(TSurveyDataPresenter& presenter);
    // Stores the geometry, hides the window and runs `modal`; the window is
    // shown again however `modal` ends.
    void RunHidden(const std::function<void()>& modal);
    void OpenReport(bool qualityControl);
    // "SurveyLog", else "SurveyLog N" with N a free number from 0 to 999
    // drawn at random, else the first free number above.
    std::string NewSurveyLogName();
    // The list row showing `name`, or -1.
    int RowOf(const std::string& name) const;
    void Debug(const char* text, int line) const;

    TSurveyLogs& logs_;
    TDisplaySettingsEx& display_;
    TSurveyDataPresenter& presenter_;
    TLogFile& softwareLog_;
    TTableReport* report_ = nullptr;
    std::unique_ptr<TSaveFormState> formState_;
    std::mt19937 random_;
};
