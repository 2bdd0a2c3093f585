#pragma once
// The modal "BearingCalculator" tool window: two typed latitude/longitude
// positions give the rhumb-line bearing and distance between them, a dial
// points along the bearing, and a button copies the bearing to the clipboard.
// The window keeps its position in "FormStates.ini" of the given folder.
#include <memory>
#include <string>

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TPaintBox;
class TSaveFormState;

class TBearingCalculator : public QDialog {
public:
    static constexpr int ClientWidth = 627;
    static constexpr int ClientHeight = 352;
    static constexpr int PaintBoxWidth = 229;
    static constexpr int PaintBoxHeight = 219;

    TBearingCalculator(QWidget* owner, const std::string& folder);
    // Writes the placement before the window goes.
    ~TBearingCalculator() override;

    void CalculateBearingBtnClick();
    void CopyBearingBtnClick();
    void DoneBtnClick();

    QFrame* BearingPanel;
    QLabel* BearingLabel;
    QLabel* DescriptionLabel;
    QWidget* InputPanel;
    QLabel* StartingLabel;
    QWidget* StartingEditPanel;
    QLineEdit* StartingLatitudeEdit;
    QLineEdit* StartingLongitudeEdit;
    QLabel* EndingLabel;
    QWidget* EndingEditPanel;
    QLineEdit* EndingLatitudeEdit;
    QLineEdit* EndingLongitudeEdit;
    QPushButton* CalculateBearingBtn;
    QLabel* FinalResultLabel;
    QWidget* FinalEditsPanel;
    QLineEdit* FinalBearingEdit;
    QLineEdit* FinalDistanceEdit;
    QPushButton* CopyBearingBtn;
    QWidget* PaintboxPanel;
    TPaintBox* BearingPaintBox;
    QWidget* BtnsPanel;
    QPushButton* DoneBtn;

private:
    void BearingPaintBoxPaint(QPainter& canvas);

    std::unique_ptr<TSaveFormState> formState_;
};
