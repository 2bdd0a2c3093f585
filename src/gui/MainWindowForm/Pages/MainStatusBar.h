#pragma once
// The main window's status bar: six panels of fixed width with the link,
// the tool's serial number, firmware version and revision, the tool's
// memory use and the program's version. It draws the link's panel red or
// green and the memory panel as a bar, and shows the status presenter's
// texts.
#include <string>
#include <vector>

#include <QObject>

class QPainter;
class QRect;
class QWidget;
class TLogFile;
class TPanelStatusBar;
class TQVPresenter;

class TMainStatusBar : public QObject {
public:
    static inline const std::vector<int> StatusPanelWidths{200, 65, 65, 65, 140, 120};
    static constexpr const char* NotConnectedText = "NOT CONNECTED";

    // The bar is made in `parent`.
    TMainStatusBar(QWidget* window, QWidget* parent);

    // The log of the drawing; null: none.
    void SetLog(TLogFile* log) { log_ = log; }
    // The program's version, and the link as not connected.
    void ShowVersion(const std::string& version);
    // Panels 0 to 4 from the status presenter.
    void ShowStatus(TQVPresenter& status);
    // Draws panels 0 and 4; false leaves a panel to the bar.
    bool StatusBarDrawPanel(QPainter& canvas, int panel, const QRect& rect);

    TPanelStatusBar* StatusBarPanels;

private:
    TLogFile* log_ = nullptr;
};
