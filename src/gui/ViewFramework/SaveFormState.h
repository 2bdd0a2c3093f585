#pragma once
// Keeps a window's position and size in "FormStates.ini" of a folder, in
// the section named after the window's object name: restored when created,
// stored when destroyed.
#include <string>

#include <QPointer>
#include <QWidget>

class TSaveFormState {
public:
    static constexpr const char* FileName = "FormStates.ini";

    TSaveFormState(QWidget* form, std::string folder);
    ~TSaveFormState();
    TSaveFormState(const TSaveFormState&) = delete;
    TSaveFormState& operator=(const TSaveFormState&) = delete;

    // Without the file the window keeps its designed place. Errors are
    // ignored: the window keeps what was assigned so far.
    void Load();
    // Left, Top, Height and Width; the window state is not stored. Errors
    // (a folder that cannot be written) are ignored.
    void Save();

private:
    std::string Path() const;
    std::string Section() const;

    QPointer<QWidget> form_;
    std::string folder_;
};
