#pragma once
// Whose survey the survey data is, and so what a survey file of it carries:
// the survey's name and settings, and whether its raw stations are written
// as they are held or computed again with those settings.
//
// A survey is its live "Settings" block at the time, named by the block's
// "Name". The surveys held are those whose stations were taken (measured,
// loaded, imported) and not dropped since, the one last taken under last.
// That last survey keeps its settings as they last stood while the live ones
// named it: once the operator names the next survey (and saves its settings)
// before it starts, the save offered for the old survey writes the old one's
// name and settings, and its stations computed with them.
//
// No lock of its own: the survey data's document lock guards it.
#include <string>
#include <vector>

#include "core/common/JsonHelper.h"

class THeldSurveys {
public:
    // Which settings a survey file carries: the live ones, or those of the
    // last survey held (the save offered before the next survey starts).
    enum class EFileSettings { Live, HeldSurvey };

    // What a survey file written now carries.
    struct TFile {
        // Its "Settings" block, the survey's name among them.
        TJson settings;
        // Its raw stations are computed again with `settings`, which differ
        // from the live ones in what stations are computed with.
        bool recomputeStations = false;
    };

    // Stations taken under the live settings `live`; `alone`: none were held
    // before them (or those held were dropped), so no other survey is held.
    void TookStations(TJson live, bool alone);
    // The live settings as the operator now set them: while they still name
    // the last survey, they are its own.
    void SettingsSet(TJson live);
    // Nothing held.
    void Clear();

    // Every survey held, in the order its stations were last taken, the last
    // one last (an empty name for stations taken without one).
    const std::vector<std::string>& Names() const { return names_; }
    // The last survey's settings as held; null while none is held.
    const TJson& Settings() const { return settings_; }
    // The file written now, the live settings being `live`. Written while
    // they name the last survey, they are that survey's own from now on.
    TFile FileFor(TJson live, EFileSettings settings);

private:
    // The survey a "Settings" block names.
    static std::string NameOf(const TJson& settings);
    // Whether stations computed with the one block come out as with the other.
    static bool ComputeAlike(const TJson& one, const TJson& other);
    bool NamesLast(const TJson& settings) const;

    std::vector<std::string> names_;
    // The last survey's settings; null while none is held.
    TJson settings_;
};
