#include "gui/Presenters/DepthPresenter.h"

#include <algorithm>

#include <QAbstractButton>
#include <QLineEdit>
#include <QSpinBox>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/common/Convert.h"
#include "platform/Regional.h"
#include "platform/UiServices.h"

namespace {

// The edit a presenter writes into now, on the user-interface thread: the
// change its write raises is the program's, not a value typed.
QLineEdit* Writing = nullptr;

void WriteText(QLineEdit* edit, const std::string& text)
{
    // Writing the same text again would raise no change, but would move the caret.
    const QString value = QString::fromStdString(text);
    if (!edit || edit->text() == value) return;
    QLineEdit* const outer = Writing;
    Writing = edit;
    edit->setText(value);
    Writing = outer;
}

// Fixed text at `digits` decimals without its trailing zeros: a whole value
// reads as the operator types it.
std::string RoundedText(double value, int digits)
{
    std::string text = FloatFixedText(value, digits, 15);
    const std::size_t separator = text.find(qvp::DecimalSeparator());
    if (separator == std::string::npos || text.find_first_of("Ee") != std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.size() == separator + 1) text.pop_back();
    return text;
}

}  // namespace

TDepthPresenter::TDepthPresenter(TDisplaySettingsEx& displaySettings)
        : Display(displaySettings), CurrentDepth{StartValue, displaySettings.IsMetric(), true},
          CurrentIncrement{StartValue, displaySettings.IsMetric(), true}, ShownMetric(displaySettings.IsMetric()),
          ShownPrecision(displaySettings.GetPrecision())
{
}

TDepthPresenter::~TDepthPresenter() = default;

void TDepthPresenter::BindMainControls(QLineEdit* incrementEdit, QLineEdit* depthEdit, QSpinBox* upDown,
                                       QAbstractButton* autoUpButton, QAbstractButton* autoDownButton)
{
    IncrementEdit = incrementEdit;
    DepthEdit = depthEdit;
    UpDown = upDown;
    AutoUpButton = autoUpButton;
    AutoDownButton = autoDownButton;
    // textChanged, not textEdited: the on-screen keypad writes with setText.
    QObject::connect(incrementEdit, &QLineEdit::textChanged, &context_,
                     [this, incrementEdit] { OnTextChanged(incrementEdit, false); });
    QObject::connect(incrementEdit, &QLineEdit::editingFinished, &context_,
                     [this, incrementEdit] { WriteText(incrementEdit, IncrementText()); });
    QObject::connect(depthEdit, &QLineEdit::textChanged, &context_,
                     [this, depthEdit] { OnTextChanged(depthEdit, true); });
    QObject::connect(depthEdit, &QLineEdit::editingFinished, &context_, [this, depthEdit] {
        WriteText(depthEdit, DepthText());
        TellWhenForTheNextStation();
    });
    if (upDown) {
        upDown->setRange(-UpDownLimit, UpDownLimit);
        upDown->setSingleStep(1);
        UpDownPosition = upDown->value();
        QObject::connect(upDown, &QSpinBox::valueChanged, &context_, [this](int value) { OnUpDown(value); });
    }
    RefreshViews();
}

void TDepthPresenter::AddDepthEdits(QLineEdit* incrementEdit, QLineEdit* depthEdit)
{
    IncrementEdits.push_back(incrementEdit);
    DepthEdits.push_back(depthEdit);
    RefreshViews();
}

double TDepthPresenter::GetCurrentDepth()
{
    std::lock_guard lock(Mutex);
    return ToMetres(CurrentDepth.Value, CurrentDepth.Metric);
}

void TDepthPresenter::StepDepth()
{
    qvp::IUiDispatcher* dispatcher = qvp::InstalledUiDispatcher();
    if (!dispatcher) {
        StepOnUiThread();
        return;
    }
    // A refusal means the program is closing: the depth is left as it is.
    (void)dispatcher->Invoke([this] { StepOnUiThread(); });
}

void TDepthPresenter::StepOnUiThread()
{
    if (!AutoUpButton || AutoUpButton->isChecked()) StepUp();
    else StepDown();
}

void TDepthPresenter::StepDepthAfterMeasurement(double measuredMetres)
{
    qvp::IUiDispatcher* dispatcher = qvp::InstalledUiDispatcher();
    if (!dispatcher) {
        StepAfterMeasurementOnUiThread(measuredMetres);
        return;
    }
    (void)dispatcher->Invoke([this, measuredMetres] { StepAfterMeasurementOnUiThread(measuredMetres); });
}

void TDepthPresenter::StepDepthFrom(double metres)
{
    const auto setThenStep = [this, metres] {
        {
            std::lock_guard lock(Mutex);
            const bool metric = CurrentDepth.Metric;
            CurrentDepth = {std::clamp(FromMetres(metres, metric), MinDepth, MaxDepth), metric, false};
        }
        StepOnUiThread();
    };
    qvp::IUiDispatcher* dispatcher = qvp::InstalledUiDispatcher();
    if (!dispatcher) {
        setThenStep();
        return;
    }
    (void)dispatcher->Invoke(setThenStep);
}

void TDepthPresenter::StepAfterMeasurementOnUiThread(double measuredMetres)
{
    std::string note;
    {
        std::lock_guard lock(Mutex);
        // The measured depth is this value read before, so equal means untouched.
        const double now = ToMetres(CurrentDepth.Value, CurrentDepth.Metric);
        if (now != measuredMetres)
            note = "Station taken at " + LengthWithUnit(measuredMetres) + "; next at " + LengthWithUnit(now) +
                   " as given.";
    }
    if (note.empty()) StepOnUiThread();
    else if (Tell)
        Tell(note,
             "The depth given during the measurement is kept for the next station; the depth increment was "
             "not added.");
}

void TDepthPresenter::SetMeasurementDepth(std::function<std::optional<double>()> held) { HeldDepth = std::move(held); }

void TDepthPresenter::SetTeller(std::function<void(const std::string&, const std::string&)> tell)
{
    Tell = std::move(tell);
}

void TDepthPresenter::TellWhenForTheNextStation()
{
    const std::optional<double> held = HeldDepth ? HeldDepth() : std::nullopt;
    if (!held || !Tell) return;
    std::string note;
    {
        std::lock_guard lock(Mutex);
        const double now = ToMetres(CurrentDepth.Value, CurrentDepth.Metric);
        if (now == *held) return;
        note = "Next station at " + LengthWithUnit(now) + "; this one stays at " + LengthWithUnit(*held) + ".";
    }
    Tell(note,
         "A depth given while a measurement runs is for the next station: the running one keeps the depth "
         "it began at.");
}

std::string TDepthPresenter::LengthWithUnit(double metres) const
{
    return LengthText(metres, Display.GetPrecision(), Display.IsMetric(), true, 15);
}

double TDepthPresenter::InUnit(const TLength& length, bool metric) const
{
    if (length.Metric == metric) return length.Value;
    return FromMetres(ToMetres(length.Value, length.Metric), metric);
}

// A value typed in the display's unit reads as typed; any other, converted
// or a step's sum, at the display's precision.
std::string TDepthPresenter::Text(const TLength& length) const
{
    const bool metric = Display.IsMetric();
    if (length.Typed && length.Metric == metric) return FloatGeneralText(length.Value);
    return RoundedText(InUnit(length, metric), Display.GetPrecision());
}

std::string TDepthPresenter::DepthText()
{
    std::lock_guard lock(Mutex);
    return Text(CurrentDepth);
}

std::string TDepthPresenter::IncrementText()
{
    std::lock_guard lock(Mutex);
    return Text(CurrentIncrement);
}

double TDepthPresenter::Depth()
{
    std::lock_guard lock(Mutex);
    return InUnit(CurrentDepth, Display.IsMetric());
}

double TDepthPresenter::Increment()
{
    std::lock_guard lock(Mutex);
    return InUnit(CurrentIncrement, Display.IsMetric());
}

// The views are written after the lock is let go: from another thread the
// write waits for the user-interface thread, which may want the lock.
bool TDepthPresenter::StepUp()
{
    Step(1);
    return true;
}

bool TDepthPresenter::StepDown()
{
    Step(-1);
    return true;
}

void TDepthPresenter::Step(int direction)
{
    {
        std::lock_guard lock(Mutex);
        // The sum stays in the depth's own unit, whatever the display shows.
        const bool metric = CurrentDepth.Metric;
        const double depth = CurrentDepth.Value + direction * InUnit(CurrentIncrement, metric);
        CurrentDepth = {std::clamp(depth, MinDepth, MaxDepth), metric, false};
    }
    RefreshViews();
}

bool TDepthPresenter::SetDepthFromEdit(QLineEdit* edit)
{
    return SetFromEdit(edit, CurrentDepth, MinDepth, MaxDepth);
}

bool TDepthPresenter::SetIncrementFromEdit(QLineEdit* edit)
{
    return SetFromEdit(edit, CurrentIncrement, MinIncrement, MaxIncrement);
}

bool TDepthPresenter::SetFromEdit(QLineEdit* edit, TLength& value, double low, double high)
{
    const std::string text = edit->text().toStdString();
    {
        std::lock_guard lock(Mutex);
        // The text the value is shown as keeps it: a converted text is rounded.
        if (!text.empty() && text != Text(value)) {
            double parsed = 0.0;
            if (!qvp::TryParseDouble(text, parsed)) return false;
            value = {std::clamp(parsed, low, high), Display.IsMetric(), true};
        }
    }
    RefreshViews();
    return true;
}

void TDepthPresenter::OnTextChanged(QLineEdit* edit, bool depth)
{
    // A value shown, converted or rounded, is never read back as if typed.
    if (edit->text().isEmpty() || edit == Writing) return;
    std::lock_guard lock(Mutex);
    const TLength& value = depth ? CurrentDepth : CurrentIncrement;
    // The refresh leaves the edit being typed in to the lines below.
    QLineEdit* const outer = Typing;
    Typing = edit;
    const bool taken = depth ? SetDepthFromEdit(edit) : SetIncrementFromEdit(edit);
    Typing = outer;
    if (!taken) return;
    // A text that already means the stored value stays as typed, so a
    // decimal separator typed before the decimals survives; a clamped value
    // is shown at once. Leaving the edit writes the formatted form.
    const std::string shown = Text(value);
    double typed = 0.0;
    if (edit->text().toStdString() == shown ||
        (value.Metric == Display.IsMetric() && qvp::TryParseDouble(edit->text().toStdString(), typed) &&
         typed == value.Value))
        return;
    WriteText(edit, shown);
}

void TDepthPresenter::OnUpDown(int value)
{
    const bool up = value > UpDownPosition;
    UpDownPosition = value;
    if (up) StepUp();
    else StepDown();
    WriteText(DepthEdit, DepthText());
    TellWhenForTheNextStation();
}

void TDepthPresenter::RefreshViews()
{
    qvp::IUiDispatcher* dispatcher = qvp::InstalledUiDispatcher();
    if (dispatcher && !dispatcher->IsUiThread()) {
        (void)dispatcher->Invoke([this] { RefreshOnUiThread(); });
        return;
    }
    RefreshOnUiThread();
}

void TDepthPresenter::FollowDisplayUnit()
{
    {
        std::lock_guard lock(Mutex);
        if (ShownMetric == Display.IsMetric() && ShownPrecision == Display.GetPrecision()) return;
    }
    RefreshViews();
}

void TDepthPresenter::RefreshOnUiThread()
{
    std::lock_guard lock(Mutex);
    ShownMetric = Display.IsMetric();
    ShownPrecision = Display.GetPrecision();
    const std::string depth = Text(CurrentDepth);
    const std::string increment = Text(CurrentIncrement);
    if (DepthEdit != Typing) WriteText(DepthEdit, depth);
    if (IncrementEdit != Typing) WriteText(IncrementEdit, increment);
    for (QLineEdit* edit : DepthEdits) WriteText(edit, depth);
    for (QLineEdit* edit : IncrementEdits) WriteText(edit, increment);
}
