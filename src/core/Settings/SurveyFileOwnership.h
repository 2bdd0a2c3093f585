#pragma once
// What a write of the survey data may do to the file it goes to: whether the
// survey data holds all of the file there, whose stations the data holds,
// and so whether the write may go without a question, and if not, why.
//
// The survey data holds all of a file once it read the file whole or wrote
// it, until it is cleared or replaced. Known by the file the path names then
// (qvp::TSeenFiles' identity: device, inode, size, time of the last write),
// so a file put in its place or written into since, by this program or
// another, is one it does not hold. A file the survey's start agreed to
// replace (the operator's Yes, or no file there) is known the same way.
//
// Its own lock; no other lock is taken while it is held.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/common/MXLock.h"
#include "platform/SeenFiles.h"

class TSurveyFileOwnership {
public:
    using TIdentity = qvp::TSeenFiles::TIdentity;

    // The writes of survey data, by who chose the file and who can be asked.
    enum class EWrite {
        // The running survey's save after a station, and the memory download's:
        // into the survey's own file, nobody asked.
        SurveySave,
        // Data > Save Survey Data and the close's Yes: the operator chose the file.
        OperatorSave,
        // The save offered before the next survey starts, asked by naming the
        // surveys it holds: the operator chose the file.
        SaveBeforeNextSurvey,
        // A close with nobody to ask (a signal): into the survey's own file, unasked.
        CloseUnasked,
    };

    // What is known of the survey data and the file a write goes to.
    struct TTarget {
        std::string path;
        // The survey the file is written as (its "Name"), and every survey
        // whose stations the data holds, the last taken last.
        std::string surveyWritten;
        std::vector<std::string> surveys;
        // The data holds raw stations or time/depth entries.
        bool holdsStations = false;
        // This program's survey file lock holds `path` (the survey's own saves).
        bool lockedForSurvey = false;
    };

    // The answer for one write.
    struct TVerdict {
        // A file with bytes is at the path.
        bool fileThere = false;
        // The survey data holds all of that file (or none is there).
        bool holdsAllOfFile = false;
        // Every survey whose stations the data holds, the last taken last.
        std::vector<std::string> surveys;
        // The data holds stations, and the survey they were last taken under
        // is not the one the file is written as.
        bool holdsOtherSurveys = false;
        // "" when the write may go unasked. Otherwise, for the writes the
        // operator chose, the question to ask (its default is No); for the
        // others, why it is left.
        std::string mustAsk;
    };

    // The survey data now holds all of the file at `path`, as it is on disk:
    // read whole into it, or written from it.
    void TookWholeFile(const std::string& path);
    // The survey's own save wrote the file at `path`, which it holds all of.
    void SurveySaved(const std::string& path);
    // The survey data was cleared or replaced: it holds no file's data.
    void DroppedFiles();
    // The survey's start agreed to the survey's saves replacing whatever is
    // at `path` now (`there`; none: no file).
    void AgreedToReplace(const std::string& path, const std::optional<TIdentity>& there);

    // The survey data holds all of the file at `path` now.
    bool HoldsAllOf(const std::string& path) const;
    // The survey's start agreed to replace the file at `path` as it is now (`now`).
    bool Agreed(const std::string& path, const std::optional<TIdentity>& now) const;

    TVerdict Judge(EWrite write, const TTarget& target) const;

    // "<path> already exists, and the survey data does not hold all of it."
    static std::string NotAllHeldText(const std::string& path);
    // Why the survey's own save leaves a file another program changed since
    // this program last loaded or saved it.
    static std::string ChangedElsewhereText(const std::string& path);

    // The words for `surveys`, as the questions name them: "\"Well A\" and
    // \"ct1\"", an unnamed one as "another survey" / "another without a name".
    static std::string SurveysText(const std::vector<std::string>& surveys);
    // Whether stations taken under `surveys` (the last taken last) would be
    // another survey's than `name`'s.
    static bool IsAnother(const std::vector<std::string>& surveys, const std::string& name);
    // "a", "a and b", "a, b and c".
    static std::string ListedInProse(const std::vector<std::string>& items);

private:
    std::string SurveySavedTo() const;

    mutable TMutex mutex_;
    // Each file the data holds all of, by its path, as it was then.
    std::map<std::string, TIdentity> wholeFiles_;
    // The file the survey's own save last wrote in this run; "" before.
    std::string surveySaved_;
    // The file the survey's start agreed to replace, as it was then.
    std::map<std::string, std::optional<TIdentity>> agreed_;
};
