#pragma once
// The main window's status caption: the running action's progress line,
// and beside it the "STOP ACTION" button on a panel that a click on the
// caption shows or hides. It hands the progress view its label under the
// window's name.
#include <string>

#include <QObject>

class QLabel;
class QPushButton;
class QWidget;
class TProgressView;

class TStatusCaption : public QObject {
public:
    static constexpr int StopActionWidth = 90;

    // The caption is made in `parent`.
    TStatusCaption(QWidget* window, QWidget* parent);

    void Bind(TProgressView& progress, const std::string& window);
    void StatusCaptionClick();

    QWidget* StatusCaptionPanel;
    QLabel* ProgressCaption;
    QWidget* StopActionPanel;
    QPushButton* StopActionBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
