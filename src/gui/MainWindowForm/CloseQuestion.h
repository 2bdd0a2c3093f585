#pragma once
// What the operator is asked before the main window closes: the plain
// question, or, when the survey data holds what no survey file has, which
// parts those are with the offer to save them first.
class TLogFile;
class TMainPresenter;

class TCloseQuestion {
public:
    // True when the window may close (for Yes, once the save has written the file).
    static bool MayClose(TMainPresenter& presenter, TLogFile& log, const char* plainQuestion,
                         const char* unsavedQuestion);
};
