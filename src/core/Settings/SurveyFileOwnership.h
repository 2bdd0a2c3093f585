#pragma once
// Where each part of the survey data came from, and so what a write of it
// may do to the file it goes to.
//
// Every raw station, time/depth entry, survey log and the settings block
// the data holds is recorded with its sources: the file it was read from,
// the file a survey measured it into in this run, the file it was imported
// from, and each file it was written into since. A write goes unasked into
// a file only when every part has that file among its sources (or the
// survey's start agreed to carry it there) and the file is as this program
// last read or wrote it (or, no file being there yet, every part is of the
// survey written); otherwise the operator's writes ask, naming each
// other source, and the unasked ones are left, saying why.
//
// The data holds all of a file once it read the file without anything of it
// being shadowed by what the data held, or wrote it, until it is cleared or
// replaced; known by the file's identity then (qvp::TSeenFiles), so a file
// put in its place or written into since is one it does not hold.
//
// Its own lock; no other lock is taken while it is held.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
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
        // The save offered before the next survey starts or a download: the
        // operator chose the file; asked as Data > Save is.
        SaveBeforeNextSurvey,
        // A close with nobody to ask (a signal): into the survey's own file, unasked.
        CloseUnasked,
    };

    // The parts of the survey data a source is recorded for.
    enum class EPart { RawStation, TimeDepthEntry, SurveyLog, Settings };
    // One part: a raw station by its number, an entry by its time stamp, a
    // survey log by its name; the settings block has no key.
    using TPart = std::pair<EPart, std::string>;

    // Where a part came from.
    struct TSource {
        enum class EKind { Read, Measured, Imported, Written };
        EKind kind = EKind::Read;
        // The file read, measured into, imported from or written.
        std::string path;
        // The survey's name then ("" for none).
        std::string survey;
        bool operator==(const TSource&) const = default;
    };

    // What is known of the write.
    struct TTarget {
        std::string path;
        // The survey the file is written as (its "Name").
        std::string surveyWritten;
        // This program's survey file lock holds `path` (the survey's own saves).
        bool lockedForSurvey = false;
        // The write carries the last survey's held settings, not the live
        // ones (the save offered before the next survey).
        bool heldSettings = false;
    };

    // A source of what the data holds that is not the target's, and which
    // of its parts are held.
    struct TOther {
        TSource source;
        std::vector<EPart> parts;
        // How many of each part (the settings block counts 1).
        std::map<EPart, std::size_t> counts;
    };

    // The answer for one write.
    struct TVerdict {
        // A file with bytes is at the path.
        bool fileThere = false;
        // The survey data holds all of that file (or none is there).
        bool holdsAllOfFile = false;
        // The survey's saves would replace a file this program saw that holds
        // what the data does not, and its start did not agree to that.
        bool replacesUnheld = false;
        // Every survey whose raw stations or time/depth entries the data
        // holds, in the order they were first taken.
        std::vector<std::string> surveys;
        // The data holds raw stations or entries none of whose sources is
        // of the survey the file is written as.
        bool holdsOtherSurveys = false;
        // Each source of what the data holds that is not the target file (nor
        // measured into it, nor agreed by the survey's start to go there).
        std::vector<TOther> others;
        // For the writes the operator chose: the question to ask before
        // writing (its default is No); "" to write without one.
        std::string question;
        // For the unasked writes: why the file is left; "" to write it.
        std::string leftBecause;
    };

    // What the survey data holds now, when asked: parts it no longer holds
    // (a station deleted) count for nothing, and parts it holds unrecorded
    // (typed by the operator) are its own. Unset: every part recorded.
    void SetPresentParts(std::function<std::set<TPart>()> present);

    // The data took `part` from `source` too (the same station read again, a
    // log read into one of the same name).
    void Took(EPart part, const std::string& key, const TSource& source);
    // `part` is new in the data (its key may have been another's before), from `source`.
    void TookNew(EPart part, const std::string& key, const TSource& source);
    // The settings block now is `source`'s alone (a load, an import).
    void SettingsFrom(const TSource& source);
    // Whether `part` has a source of the file at `path`.
    bool IsOf(EPart part, const std::string& key, const std::string& path) const;
    // Whether `part` is the survey `survey`'s: unrecorded (the operator's
    // own), or with a source of that survey or of the file at `path`.
    bool IsOfSurvey(EPart part, const std::string& key, const std::string& path, const std::string& survey) const;
    // Whether `part` has a source taken under the survey name `survey`.
    bool HasSourceOfSurvey(EPart part, const std::string& key, const std::string& survey) const;
    // The data no longer holds `part`.
    void Dropped(EPart part, const std::string& key);
    // The survey data was cleared or replaced: it holds nothing and no file
    // but its settings, still from where they came.
    void DroppedAll();

    // The survey data now holds all of the file at `path`, as it is on disk:
    // read into it with nothing of it shadowed.
    void TookWholeFile(const std::string& path);
    // Something of the file at `path` is not held (shadowed by a part held).
    void NotWhole(const std::string& path);
    // Parts of other files were removed: only the file at `path` may still be held whole.
    void NoneWholeBut(const std::string& path);
    // A count that every part taken after it exceeds: a write takes it
    // before it copies the data.
    std::uint64_t Mark() const;
    // The data as it stood at `mark` was written into `path`, the live
    // settings with it or else the last survey's held ones: the file is a
    // source of each part then held, and no longer of the settings not written.
    // Parts `present` then that have no record (the operator's own) are
    // recorded as of the file from now on. `survey`: the name it was written as.
    void Wrote(const std::string& path, std::uint64_t mark, bool settingsWritten, const std::set<TPart>& present = {},
               const std::string& survey = {});
    // The last survey held keeps its settings as they stood while the live
    // ones named it: `live`, whether they still are the live ones. Once not,
    // their sources stay as they were then.
    void HeldSettingsLive(bool live);
    // The survey's own save wrote the file at `path`.
    void SurveySaved(const std::string& path);
    // The survey's start agreed to the survey's saves replacing whatever is
    // at `path` now (`there`; none: no file).
    void AgreedToReplace(const std::string& path, const std::optional<TIdentity>& there);
    // The survey's start agreed to what the data holds now going into the
    // survey's file at `path` with its own stations.
    void AgreedToCarry(const std::string& path);
    // Only the parts `named` of each of their sources: what the question agreed to named.
    void AgreedToCarry(const std::string& path, const std::vector<TOther>& named);

    // The files of the parts the data holds (its settings aside) that no
    // file holds as this program last read or wrote it: each file they were
    // read from, saved into or reprocessed from changed or went since.
    std::vector<std::string> InNoFileAsSeen() const;
    // The survey data holds all of the file at `path` now, and nothing else.
    bool HoldsAllOf(const std::string& path) const;
    // The survey's start agreed to replace the file at `path` as it is now (`now`).
    bool Agreed(const std::string& path, const std::optional<TIdentity>& now) const;
    // The parts the data holds that have no source of the file at `path`,
    // nor were agreed to go there (nor, no file being there, are of
    // `survey`): what a clear for its survey removes.
    std::vector<TPart> NotOf(const std::string& path, const std::string& survey = {}) const;

    TVerdict Judge(EWrite write, const TTarget& target) const;

    // "<path> already exists, and the survey data does not hold all of it."
    static std::string NotAllHeldText(const std::string& path);
    // Why the survey's own save leaves a file another program changed since
    // this program last loaded or saved it.
    static std::string ChangedElsewhereText(const std::string& path);
    // The words for the sources, as the questions name them:
    // "\"Well 7\" (raw stations, settings; read from /d/Well 7.qvd)".
    static std::string OthersText(const std::vector<TOther>& others);
    // `others` less their settings, which a clear keeps: what a clear removes.
    // Before the download of survey `downloading` ("" none) the clear keeps
    // that survey's time/depth entries too, wherever they came from.
    static std::vector<TOther> Removable(const std::vector<TOther>& others, const std::string& downloading = {});

    // The words for `surveys`, as the questions name them: "\"Well A\" and
    // \"ct1\"", an unnamed one as "another survey" / "another without a name".
    static std::string SurveysText(const std::vector<std::string>& surveys);
    // "a", "a and b", "a, b and c".
    static std::string ListedInProse(const std::vector<std::string>& items);

private:
    struct TRecord {
        // Indices into sources_, the first the part's origin.
        std::vector<std::size_t> sources;
        std::uint64_t taken = 0;
        // Files of its sources written since without it (settings not written).
        std::set<std::string> writtenWithout;
    };
    // Whether `record`'s source `index` is of the file (`of`, by SourcesOf).
    bool SourceOf(const TRecord& record, std::size_t index, const std::vector<char>& of) const;
    std::size_t SourceIndex(const TSource& source);
    // For each source, whether it is of the file at `path` (whose identity is `now`).
    std::vector<char> SourcesOf(const std::string& path, const std::optional<TIdentity>& now) const;
    bool WholeNow(const std::optional<TIdentity>& now) const;
    // The parts recorded and held, with their records (under mutex_).
    std::vector<std::pair<TPart, const TRecord*>> Held(const std::optional<std::set<TPart>>& present) const;
    std::optional<std::set<TPart>> Present() const;
    // `survey`: parts with a source of that survey count as the file's too.
    std::vector<TOther> Others(const std::vector<std::pair<TPart, const TRecord*>>& held, const std::string& path,
                               const std::vector<char>& of, bool agreedCounts, const std::string* survey) const;
    bool IsSource(const std::vector<std::pair<TPart, const TRecord*>>& held, const std::vector<char>& of) const;

    mutable TMutex mutex_;
    std::function<std::set<TPart>()> present_;
    std::vector<TSource> sources_;
    std::map<TPart, TRecord> parts_;
    std::uint64_t counter_ = 0;
    // Each file the data holds all of, by its path, as it was then.
    std::map<std::string, TIdentity> wholeFiles_;
    // The file the survey's own save last wrote in this run; "" before.
    std::string surveySaved_;
    // The file the survey's start agreed to replace, as it was then.
    std::map<std::string, std::optional<TIdentity>> agreed_;
    // The parts of each source the survey's start agreed to go into each file.
    std::map<std::string, std::set<std::pair<std::size_t, TPart>>> carried_;
    // The last survey's held settings, while they are not the live ones.
    TRecord heldSettings_;
    bool heldSettingsLive_ = true;
};
