#pragma once
// The main window's "Compass" tab: the compass drawing and the buttons
// under it, which show three of the window's actions. A double click on the
// drawing opens the compass window as its button does. It hands the survey
// data presenter its drawing under the window's name.
#include <string>

#include <QObject>

class QAction;
class QPushButton;
class QTabWidget;
class QWidget;
class TPaintBox;
class TSurveyDataPresenter;

class TCompassPage : public QObject {
public:
    static constexpr const char* Title = "Compass";

    // Adds itself as a tab of `pages`; its buttons start out as the
    // window's (see PageWidgets.h).
    TCompassPage(QWidget* window, QTabWidget* pages, QAction* compassWindow, QAction* showStatus,
                 QAction* displaySettings);

    void Bind(TSurveyDataPresenter& data, const std::string& window);

    TPaintBox* CompassPaintBox;
    QPushButton* CompassWindowBtn;
    QPushButton* ShowStatusBtn;
    QPushButton* ShowDisplaySettingsBtn;
    QWidget* CompassButtonRow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* compassWindow_;
};
