#pragma once
// The secondary window repeating the live view: the compass of the current
// station, the survey and measurement clocks with the measurement's
// progress, and the current depth and depth increment. Its fonts follow its
// height and its placement is kept in "FormStates.ini" under "Compass". The
// presenters drive its controls; it only scales its fonts and shows the depth
// unit. User-interface thread only.
#include <memory>
#include <string>

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class TPaintBox;
class TSaveFormState;

class TCompass : public QWidget {
public:
    static constexpr int ClientWidth = 480;
    static constexpr int ClientHeight = 458;
    static constexpr int MinimumWidth = 450;
    static constexpr int MinimumHeight = 458;
    static constexpr int SmallestFontSize = 8;
    static constexpr int LargestFontSize = 18;
    static constexpr int DesignedFontPixels = 11;
    static constexpr int ReadoutFontPixels = 19;

    // Hidden until shown; the placement stored in `folder` is restored.
    TCompass(QWidget* owner, const std::string& folder);
    // Stores the placement.
    ~TCompass() override;

    void FormResize();
    // Sizes below the smallest are ignored, sizes above the largest capped.
    void SetFontSize(int size);
    void SetDepthUnits(bool metric);
    // The form's font size (points) last set.
    int FontSize() const { return fontSize_; }

    QWidget* MainGridPanel;
    QWidget* CompassPanel;
    TPaintBox* CompassPaintBox;
    QWidget* BottomGridPanel;
    QLabel* LogoImage;
    QWidget* TimeGridPanel;
    QWidget* CurrentTimeGridPanel;
    QLabel* SurveyTimeLeft;
    QLabel* SurveyTimeLabel;
    QWidget* MeasurementGridPanel;
    QLabel* MeasurementTimeTop;
    QLabel* MeasurementTimePanel;
    QProgressBar* MeasurementProgressBar;
    QWidget* DepthGridPanel;
    QWidget* CurrentDepthPanel;
    QLabel* CurrentDepthLabel;
    QWidget* CurrentDepthEditGridPanel;
    QLineEdit* CurrentDepthEdit;
    QLabel* CurrentDepthUnitPanel;
    QWidget* DepthIncrementPanel;
    QLabel* DepthIncrementLabel;
    QWidget* DepthIncrementGridPanel;
    QLineEdit* DepthIncrementEdit;
    QLabel* DepthIncrementUnitPanel;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    // Fonts as high as the read-outs, within their width where the text must show whole.
    void FitReadouts();

    std::unique_ptr<TSaveFormState> formState_;
    int fontSize_ = 0;
    // Centred on the owner at the first show unless a placement was stored.
    bool placed_ = false;
};
