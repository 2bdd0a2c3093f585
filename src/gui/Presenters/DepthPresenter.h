#pragma once
// The current depth and its increment, shared by the main window's edits and
// the compass window's read-only copies. Each value keeps the unit it was
// given in, so a change of the display's unit or precision moves no depth: a
// value typed in the unit shown reads as typed, any other (converted, or a
// step's sum) at the display precision, and what is shown is never read
// back as typed. The tool operations read the depth in metres from any
// thread and step it from the tool thread.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "core/MainServices/IDepthPresenter.h"

class QAbstractButton;
class QLineEdit;
class QSpinBox;
class TDisplaySettingsEx;

class TDepthPresenter : public IDepthPresenter {
public:
    static constexpr double StartValue = 30.0;
    static constexpr double MinDepth = 0.0;
    static constexpr double MaxDepth = 999999.0;
    static constexpr double MinIncrement = 0.0;
    static constexpr double MaxIncrement = 9999.0;
    static constexpr int UpDownLimit = 9999999;

    explicit TDepthPresenter(TDisplaySettingsEx& displaySettings);
    // The bound controls call in no more: they may outlive it.
    ~TDepthPresenter() override;

    // The up/down control's arrows step; its own value means nothing else.
    // The auto-up button, when checked, makes StepDepth step up.
    void BindMainControls(QLineEdit* incrementEdit, QLineEdit* depthEdit, QSpinBox* upDown,
                          QAbstractButton* autoUpButton, QAbstractButton* autoDownButton);
    // Further edits that show the values and are never read.
    void AddDepthEdits(QLineEdit* incrementEdit, QLineEdit* depthEdit);

    double GetCurrentDepth() override;
    // Any thread; one call on the user-interface thread. While the program
    // closes the call is refused and the depth stays.
    void StepDepth() override;
    // The same; a depth kept for the next station is told.
    void StepDepthAfterMeasurement(double measuredMetres) override;
    void StepDepthFrom(double metres) override;
    // The depth, in metres, a running measurement is taken at (none: no
    // measurement), and where the operator is told, in a short line and its
    // fuller wording, that a depth given meanwhile is the next station's.
    void SetMeasurementDepth(std::function<std::optional<double>()> held);
    void SetTeller(std::function<void(const std::string& line, const std::string& detail)> tell);

    std::string DepthText();
    std::string IncrementText();
    // In the display's unit.
    double Depth();
    double Increment();
    bool StepUp();
    bool StepDown();
    // A text that is not a number changes nothing; an empty one keeps the
    // value; a number is clamped to the limits.
    bool SetDepthFromEdit(QLineEdit* edit);
    bool SetIncrementFromEdit(QLineEdit* edit);
    void RefreshViews();
    // Shows the values again when the display's unit or precision changed
    // since they were last shown.
    void FollowDisplayUnit();

private:
    struct TLength {
        double Value;
        bool Metric;
        bool Typed;  // as the operator gave it, not a step's sum
    };
    double InUnit(const TLength& length, bool metric) const;
    std::string Text(const TLength& length) const;
    bool SetFromEdit(QLineEdit* edit, TLength& value, double low, double high);
    void StepOnUiThread();
    void StepAfterMeasurementOnUiThread(double measuredMetres);
    // Tells that the depth now given is for the next station, when a
    // measurement holds another.
    void TellWhenForTheNextStation();
    std::string LengthWithUnit(double metres) const;
    void Step(int direction);
    void OnTextChanged(QLineEdit* edit, bool depth);
    void OnUpDown(int value);
    void RefreshOnUiThread();

    TDisplaySettingsEx& Display;
    std::recursive_mutex Mutex;
    TLength CurrentDepth;
    TLength CurrentIncrement;
    // The unit and precision the edits show the values in.
    bool ShownMetric;
    int ShownPrecision;
    QLineEdit* IncrementEdit = nullptr;
    QLineEdit* DepthEdit = nullptr;
    QSpinBox* UpDown = nullptr;
    QLineEdit* Typing = nullptr;  // the edit whose change is being taken
    int UpDownPosition = 0;
    QAbstractButton* AutoUpButton = nullptr;
    QAbstractButton* AutoDownButton = nullptr;
    std::function<std::optional<double>()> HeldDepth;
    std::function<void(const std::string&, const std::string&)> Tell;
    std::vector<QLineEdit*> IncrementEdits;
    std::vector<QLineEdit*> DepthEdits;
    // The edits' connections end with this presenter: an edit outlives it
    // and still signals as the window closes (losing the keyboard).
    QObject context_;
};
