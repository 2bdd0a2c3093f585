#pragma once
// A save-file question that never throws: any error while the dialog runs
// gives "no file chosen" (used by the grid exports).
#include <string>

class TFileSelect {
public:
    TFileSelect(const std::string& title, const std::string& filter);

    // True when a name was chosen; it is then in FileName.
    bool Execute();

    std::string Title;
    std::string Filter;
    std::string FileName;
};
