#pragma once
// The offset wizard: sets the inclination offset (mode 0) or the tool-face
// offset (mode 1) from a typed value or, while a survey runs, from
// accelerometer readings taken with the tools in four positions. Every
// change goes into the offset settings at once; Cancel undoes nothing.
//
// It is shown while the tool thread waits for it, so its own requests over
// the communicator cannot meet a queued action's; a measurement holds the
// window until the reading arrives or the request gives up.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

class ICommunicator;
class TOffsetSettings;
class TOffsetValue;
class TQVTool;

class TSetOffset : public QDialog {
public:
    static constexpr int InclinationMode = 0;
    static constexpr int ToolFaceMode = 1;
    static constexpr int ClientWidth = 397;
    static constexpr int ClientHeight = 309;
    static constexpr const char* LogSource = "Forms\\SetOffset";

    TSetOffset(QWidget* owner, TQVTool& tool, TOffsetSettings& offsets, ICommunicator& communicator, int mode);

    void RefreshView();

    void FormShow();
    void SelectManuallyBtnClick();
    void SelectWirelineBtnClick();
    void ManualSetAsOffsetBtnClick();
    void WirelineInclinOneOffsetBtnClick() { MeasureAccel(1, false); }
    void WirelineInclinTwoOffsetBtnClick() { MeasureAccel(2, false); }
    void WirelineInclinThreeOffsetBtnClick() { MeasureAccel(3, false); }
    void WirelineInclinFourOffsetBtnClick() { MeasureAccel(4, false); }
    void WirelineToolFaceUpBtnClick() { MeasureAccel(1, true); }
    void WirelineToolFaceDownBtnClick() { MeasureAccel(2, true); }
    void WirelineToolFaceRightBtnClick() { MeasureAccel(3, true); }
    void WirelineToolFaceLeftBtnClick() { MeasureAccel(4, true); }
    void WirelineSetInclinationOffsetBtnClick();
    void WirelineToolFaceSetBtnClick();
    void BackActionExecute();
    void DoneActionExecute();
    void CancelActionExecute();

    QStackedWidget* PageControl;
    QWidget* SelectionTabSheet;
    QWidget* ManualTabSheet;
    QWidget* WirelineInclinTabSheet;
    QWidget* WirelineToolFaceTabSheet;
    QLabel* CurrentOffsetLabel;
    QLabel* CurrentOffsetEdit;
    QAction* BackAction;
    QAction* DoneAction;
    QAction* CancelAction;

    QLabel* SelectionLabel;
    QPushButton* SelectManuallyBtn;
    QPushButton* SelectWirelineBtn;

    QLabel* ManualLabel;
    QLineEdit* ManualOffsetEdit;
    QPushButton* ManualSetAsOffsetBtn;
    QLabel* AnglesImage;

    // ONE to FOUR, and UP, DOWN, RIGHT, LEFT: each sample's edit and button.
    QLineEdit* InclinSampleEdits[4];
    QPushButton* InclinMeasureBtns[4];
    QLineEdit* WirelineInclinEdit;
    QPushButton* WirelineSetInclinationOffsetBtn;
    QLineEdit* ToolFaceSampleEdits[4];
    QPushButton* ToolFaceMeasureBtns[4];
    QLineEdit* WirelineToolFaceEdit;
    QPushButton* WirelineToolFaceSetBtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeSelectionPage();
    QWidget* MakeManualPage();
    QWidget* MakeWirelinePage(bool toolFace);
    void AddPageButtons(class QVBoxLayout* page);
    // One reading into sample 1..4 of the page's offset.
    void MeasureAccel(int sample, bool toolFace);
    void ShowMessage(const char* text);
    TOffsetValue& ModeValue();

    TQVTool& tool_;
    TOffsetSettings& offsets_;
    ICommunicator& communicator_;
    int mode_;
};
