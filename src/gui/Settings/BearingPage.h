#pragma once
// The combined settings dialog's "Bearing" page: the bearing and distance
// between two typed positions, and a dial pointing along the bearing.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class QPainter;
class TPaintBox;

class TBearingPage : public QWidget {
public:
    explicit TBearingPage(QWidget* parent);
    ~TBearingPage() override;

    // Nothing changes unless all four texts are degrees.
    void CalculateBearingBtnClick();

    QLabel* BearingLabel;
    QLabel* DescriptionLabel;
    QLineEdit* StartingLatitudeEdit;
    QLineEdit* StartingLongitudeEdit;
    QLineEdit* EndingLatitudeEdit;
    QLineEdit* EndingLongitudeEdit;
    QPushButton* CalculateBearingBtn;
    QLineEdit* FinalBearingEdit;
    QLineEdit* FinalDistanceEdit;
    TPaintBox* BearingPaintBox;

private:
    void BearingPaintBoxPaint(QPainter& canvas);
};
