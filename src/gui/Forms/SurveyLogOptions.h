#pragma once
// The "Survey Log Options" dialog of one survey log: its name, colour, type,
// calculation method, vertical-section plane, tie-in station and distance
// threshold on the "Options" page; on the "Import/Export Stations" page a
// comma-separated file loaded into a table whose depth, inclination and
// azimuth columns the operator picks before the stations are created, and
// the log's stations written to such a file.
//
// The log is reached by name through the collection, which hands out no
// pointer into itself: settings and imported stations are applied in place
// under its lock. Result codes: 1 "Done", 2 "Cancel", 0 neither yet.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>

#include "core/Stations/QualityControl.h"
#include "core/SurveyLogs/ImportColumns.h"

class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QWidget;
class TDisplaySettingsEx;
class TImportCellDelegate;
class TRadioGroup;
class TSurveyLogs;

class TSurveyLogOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 634;
    static constexpr int ClientHeight = 520;
    static constexpr int ResultDone = 1;
    static constexpr int ResultCancel = 2;
    // Larger files and wider lines are refused: the table would not fit in memory.
    static constexpr qint64 MaxImportBytes = 16 * 1024 * 1024;
    static constexpr std::size_t MaxImportColumns = 256;
    // The most bytes of a field a cell of the import table holds and shows:
    // a longer field shows its start and "...", cannot be edited in the
    // table and is read from the file when the stations are created.
    static constexpr std::size_t MaxCellBytes = 256;
    enum EColumnPick { PickDepth = 0, PickInclination = 1, PickAzimuth = 2, PickEditing = 3 };

    TSurveyLogOptions(QWidget* owner, int stationCount, TDisplaySettingsEx& display, TSurveyLogs& logs,
                      const std::string& surveyName);
    ~TSurveyLogOptions() override;

    int ResultCode() const { return resultCode_; }
    // The name "Done" took; the name given until then.
    std::string SurveyName() const { return surveyName_; }
    int StationCount() const { return stationCount_; }
    int DepthColumn() const { return depthColumn_; }
    int InclinationColumn() const { return inclinationColumn_; }
    int AzimuthColumn() const { return azimuthColumn_; }
    const std::vector<std::string>& ImportedLines() const { return lines_; }

    // Handlers, public for the tests' use.
    void FormShow();
    void SurveyLogTypeSelectChange();
    void SurveyColorPanelClick();
    void DoneBtnClick();
    void CancelBtnClick();
    void ActiveColumnSelectClick();
    void DataLoadGridClickCell(int row, int column);
    void ImportStationsBtnClick();
    // The lines of a file's bytes into the table; false (and a message) when
    // there is no line or a line is too wide.
    bool LoadLines(const std::string& bytes);
    void CreateStationsBtnClick();
    void ExportStationsBtnClick();
    // The bytes an export writes: the header and one line per station, each
    // ended by a carriage return.
    std::string ExportText() const;
    // The colour "Done" will apply (0xBBGGRR).
    TColourRef SurveyColour() const { return colour_; }
    void SetSurveyColour(TColourRef colour);

    // Named controls.
    QTabWidget* PageControl = nullptr;
    QWidget* OptionsPage = nullptr;
    QWidget* ImportPage = nullptr;
    TRadioGroup* CalculationMethodSelect = nullptr;
    QLineEdit* SurveyNameEdit = nullptr;
    QComboBox* SurveyLogTypeSelect = nullptr;
    QLabel* SurveyColorPanel = nullptr;
    QLineEdit* StartingAzimuthEdit = nullptr;
    QLineEdit* StartingInclinationEdit = nullptr;
    QLineEdit* StartingNSEdit = nullptr;
    QLineEdit* StartingEWEdit = nullptr;
    QLineEdit* StartingMeasuredDepthEdit = nullptr;
    QLineEdit* StartingVerticalDepthEdit = nullptr;
    QLineEdit* VerticalSectionPlaneEdit = nullptr;
    QWidget* SingleDistanceThresholdPanel = nullptr;
    QLabel* DistanceExplanationLabel = nullptr;
    QLineEdit* SingleDistanceThresholdEdit = nullptr;
    // Never shown unless "Done" found the hole size invalid.
    QLabel* HoleSizeLabel = nullptr;
    QLineEdit* HoleRadiusEdit = nullptr;
    QLabel* HoleRadiusUnitPanel = nullptr;
    std::vector<QLabel*> UnitPanels;
    QLabel* ErrorLabelPanel = nullptr;
    QPushButton* DoneBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTableWidget* DataLoadGrid = nullptr;
    QPushButton* ImportStationsBtn = nullptr;
    QPushButton* ExportStationsBtn = nullptr;
    TRadioGroup* DepthUnitSelect = nullptr;
    TRadioGroup* ZeroConventionSelect = nullptr;
    TRadioGroup* ActiveColumnSelect = nullptr;
    QLabel* DepthColPanel = nullptr;
    QLabel* InclinationColPanel = nullptr;
    QLabel* AzimuthColPanel = nullptr;
    QPushButton* CreateStationsBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // A click on the colour panel opens the colour choice.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Only "Done" and "Cancel" leave by the keyboard: Escape does nothing.
    // A rejection (the program shutting down) still closes the dialog, with
    // no result code and nothing applied.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildOptionsPage();
    void BuildImportPage();
    QLineEdit* LengthRow(QWidget* parent, const char* name, const char* label, int top, int left = 12,
                         QLabel** caption = nullptr);
    // The edit's number, or the error line "Invalid <label>" with the edit
    // emptied and focused.
    bool ReadNumber(QLineEdit* edit, const std::string& label, double& value);
    bool ReadLength(QLineEdit* edit, const std::string& label, double& metres);
    // The red error line shows `message`, wrapped within the dialog.
    void ShowOnErrorLine(const std::string& message);
    void Fail(const std::string& message, QLineEdit* edit);
    // Sets the edit's text and remembers it with the unit it is in and the
    // exact value it stands for.
    void Fill(QLineEdit* edit, const QString& text, double value);
    // Replaces value by the exact one when the edit holds its filled text in
    // the same unit.
    void KeepIfUnchanged(const QLineEdit* edit, double& value) const;
    void PaintPicks();
    void ShowMessage(const std::string& text, std::int32_t icon) const;
    // A Yes/No question, No the default; the answer code (No when it cannot be asked).
    std::int32_t Ask(const std::string& question) const;
    // The texts of a row of the import table, one for each of its columns:
    // what the operator typed into a cell, else the file's field whole.
    std::vector<std::string> TableFields(int row) const;
    // Whether the cell shows only the start of its text.
    bool CellIsCut(int row, int column) const;
    // Whether the cell may be edited; when not, the red line says why.
    bool MayEditCell(int row, int column);
    // Keeps what the operator typed into the cell; the text the cell shows.
    QString KeepTypedText(int row, int column, const QString& typed);
    // What the table's first two lines, as they stand, say about the columns.
    TImportColumns TableColumns() const;
    // Why "Create Survey Stations" cannot create from the picks as they stand; "" when it can.
    std::string StationsRefusal() const;
    std::string StationsRefusal(const TImportColumns& columns) const;
    // Clears the red line's refusal of "Create Survey Stations": at once, or
    // (Recheck) once it no longer holds for the picks, unit and table as they stand.
    void ClearStationsRefusal();
    void RecheckStationsRefusal();

    TDisplaySettingsEx& display_;
    TSurveyLogs& logs_;
    std::string logName_;
    std::vector<std::string> lines_;
    // The fields of each of the file's lines, whole: the table's rows from 1.
    std::vector<std::vector<std::string>> fields_;
    // What the operator typed into cells of the table, by row and column.
    std::map<std::pair<int, int>, std::string> typed_;
    // The import table's editor, a child of the table.
    TImportCellDelegate* cellDelegate_ = nullptr;
    // What the last import's message tells after its first sentence: the
    // picks it made and the fields the table shows cut.
    std::string importPicks_;
    // The refusal the red line shows, of "Create Survey Stations" or of an
    // edit of a cell shown cut; "" when it shows none.
    std::string stationsRefusal_;
    int stationCount_;
    int resultCode_ = 0;
    std::string surveyName_;
    // The unit the length fields were filled in and are typed in.
    bool fieldsMetric_ = true;
    struct TFilled {
        QString Text;
        bool Metric;
        double Value;
    };
    std::map<const QLineEdit*, TFilled> filled_;
    TColourRef colour_ = 0;
    // The usual listing: measured depth, inclination, azimuth.
    int depthColumn_ = 0;
    int inclinationColumn_ = 1;
    int azimuthColumn_ = 2;
};
