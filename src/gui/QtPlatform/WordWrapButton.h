#pragma once
// A push button whose caption wraps onto further lines at word breaks when
// it is wider than the button, centred, as the designed forms' buttons do.
#include <QPushButton>

class TWordWrapButton : public QPushButton {
    Q_OBJECT

public:
    TWordWrapButton(const QString& caption, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
