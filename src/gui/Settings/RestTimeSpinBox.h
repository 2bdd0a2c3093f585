#pragma once
// The minimum rest time's arrows: the tool knows only 5, 15 and 30 seconds,
// so a step lands on the next of them in its direction.
#include <QSpinBox>

class TRestTimeSpinBox : public QSpinBox {
public:
    explicit TRestTimeSpinBox(QWidget* parent);

    // Where a step of `steps` from `position` lands.
    static int StepFrom(int position, int steps);
    void stepBy(int steps) override;
};
