#pragma once
// The main window's Ctrl+Shift shortcuts: each key logs its name, then acts
// through the menu action, page or presenter event that does the same.
#include <Qt>

class TLogFile;
class TMainMenu;
class TMainPresenter;
class TRawDataPage;
class TSurveyActionsPage;
class TSurveyLogPage;
class TTimeDepthPage;

class TMainWindowShortcuts {
public:
    struct TTargets {
        const TMainMenu& Menu;
        TMainPresenter& Presenter;
        TSurveyActionsPage& SurveyActions;
        TTimeDepthPage& TimeDepth;
        TRawDataPage& RawData;
        TSurveyLogPage& SurveyLog;
        TLogFile& Log;
    };
    // True when `key` with `modifiers` is a shortcut, which has then acted.
    static bool Act(int key, Qt::KeyboardModifiers modifiers, const TTargets& targets);
};
