#pragma once
// The "Report Generator" dialog: four pages walked with Next and Back that
// pick the report's columns and its page-header fields, fill the headings
// and a logo, and then print the active survey log as a table report
// (preview, print, exports), write it as a LAS file, or store the lists as
// the default of the mode (Data or QualityControl) in the settings file.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "core/Reports/ReportSetup.h"

class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class TIniFile;
class TReportListBox;
class TSettingsManager;
class TSurveyLogs;

class TTableReport : public QDialog {
    Q_OBJECT
public:
    // A logo file larger than this is no company's logo and is not read.
    static constexpr std::uint64_t MaxLogoBytes = 64ull * 1024 * 1024;

    TTableReport(QWidget* owner, TSettingsManager& settings, TSurveyLogs& logs);
    ~TTableReport() override;

    void SetDataMode();
    void SetQualityControlMode();
    EReportMode Mode() const { return mode_; }

    // Shows the dialog application-modal until "Done" (Accepted) or
    // "Cancel" or the close box (Rejected). Hiding it for the preview does
    // not end it.
    int ShowModal();

    // The set-up the exports work from: mode, displayed columns, heading
    // texts and the header fields of the three panels.
    TReportSetup CurrentSetup() const;
    std::string LogoFile() const { return logoFile_; }

    // Handlers, public for the owner's and the tests' use.
    void MainPageNextBtnClick();
    void MainPageBackBtnClick();
    // `tag` names the list pair: 1 to 3 a header column, 4 the data columns.
    void IncludeBtnClick(int tag);
    void IncAllBtnClick(int tag);
    void ExcludeBtnClick(int tag);
    void ExAllBtnClick(int tag);
    void SwapUpBtnClick(TReportListBox* list);
    void SwapDownBtnClick(TReportListBox* list);
    void ListBoxDragDrop(TReportListBox* source, TReportListBox* target, int dropRow);
    void AddNewHeaderBtnClick();
    void OpenLogoBtnClick();
    void CreateReportBtnClick();
    void CreateLASBtnClick();
    void SaveCurrentReportSetupBtnClick();

    // Named controls.
    QStackedWidget* MainPage = nullptr;
    TReportListBox* UnusedColumnsListBox = nullptr;
    TReportListBox* UsedColumnsListBox = nullptr;
    TReportListBox* HeadingsToPickListBox = nullptr;
    std::array<TReportListBox*, 3> PickHeadingListBoxes{};
    QLabel* NewHeaderLabel = nullptr;
    QLineEdit* NewHeaderEdit = nullptr;
    QScrollArea* FillHeadingsScrollBox = nullptr;
    QLineEdit* CompanyNameEdit = nullptr;
    QLineEdit* ReportTitleEdit = nullptr;
    QTabWidget* AdditionalTitlesPageControl = nullptr;
    QLineEdit* CalculationMethodEdit = nullptr;
    QLineEdit* VerticalSectionPlaneEdit = nullptr;
    QLineEdit* VerticalSectionReferenceEdit = nullptr;
    QLineEdit* RectangularCoordinatesReferenceEdit = nullptr;
    QLineEdit* TotalEarthRotationEdit = nullptr;
    QLineEdit* HorizontalEarthRotationEdit = nullptr;
    QLineEdit* ExpectedGtEdit = nullptr;
    QLabel* LogoFileLabel = nullptr;
    std::array<QWidget*, 3> FillHeadingPanels{};
    std::array<QLabel*, 3> ReportHeaderLabels{};
    QLabel* SurveyHeadersLabel = nullptr;
    QLabel* DataColumnsLabel = nullptr;
    QPushButton* CreateReportBtn = nullptr;
    QPushButton* CreateLASBtn = nullptr;
    QPushButton* SaveCurrentReportSetupBtn = nullptr;
    std::array<std::array<QWidget*, 4>, 4> PageMarkers{};

protected:
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void done(int result) override;
    // Entering the new-header edit selects its whole text.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct THeaderEdit {
        QLabel* label;
        QLineEdit* edit;
    };

    void BuildPages();
    QWidget* BuildSelectColumnsPage();
    QWidget* BuildPickHeadersPage();
    QWidget* BuildFillHeadersPage();
    QWidget* BuildCreateReportPage();
    void MainPageChange(int page);
    void SetMode(EReportMode mode);
    void LoadColumns();
    void SaveColumns();
    void LoadTitles();
    void SaveTitles();
    void FillHeaderEdits();
    void BuildHeaderEdits(int panel, const std::vector<std::string>& names);
    THeaderFields PanelFields(int panel) const;
    std::pair<TReportListBox*, TReportListBox*> ListPair(int tag) const;
    void MoveSelected(TReportListBox* source, TReportListBox* target);
    void MoveAll(TReportListBox* source, TReportListBox* target);
    std::string IniValue(const std::string& key) const;
    void WriteIni(const std::string& key, const std::string& value);
    TIniFile& Ini() const;

    TSettingsManager& settings_;
    // The settings file, read once for the dialog (key by key, each read
    // parsed all of it again) and written through at once.
    mutable std::unique_ptr<TIniFile> ini_;
    TSurveyLogs& logs_;
    EReportMode mode_ = EReportMode::QualityControl;
    std::string logoFile_;
    std::array<std::vector<THeaderEdit>, 3> headerEdits_;
    QEventLoop* modalLoop_ = nullptr;
};
