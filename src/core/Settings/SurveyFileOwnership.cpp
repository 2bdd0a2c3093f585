/*
 * Remembers where parts of the survey data came from, and judges from that whether writing a file
 * would mix in foreign parts or lose what the file holds. A part is a kind and a key; its record
 * lists indexes into the shared sources_ table, filled by Took as data arrives and by Wrote after
 * a save. Judge weighs these sources, the whole-file notes and the agreements against the target.
 * The target's identity and the present-parts callback are obtained before mutex_ is taken.
 * Helpers such as SourceIndex, Held, SourcesOf and Others do not lock, so their callers must hold
 * mutex_.
 */
#include "core/Settings/SurveyFileOwnership.h"

#include <algorithm>
#include <utility>

namespace {

const char* PartName(TSurveyFileOwnership::EPart part)
{
    using EPart = TSurveyFileOwnership::EPart;
    switch (part) {
        case EPart::RawStation: return "raw stations";
        case EPart::TimeDepthEntry: return "time/depth entries";
        case EPart::SurveyLog: return "survey logs";
        case EPart::Settings: return "settings";
    }
    return "";
}

const char* HowTaken(TSurveyFileOwnership::TSource::EKind kind)
{
    using EKind = TSurveyFileOwnership::TSource::EKind;
    switch (kind) {
        case EKind::Read: return "read from ";
        case EKind::Measured: return "measured into ";
        case EKind::Imported: return "imported from ";
        case EKind::Written: return "saved into ";
    }
    return "";
}

// Judge names surveys and looks for other surveys by these two kinds alone; logs and settings
// affect neither.
bool IsStation(TSurveyFileOwnership::EPart part)
{
    return part == TSurveyFileOwnership::EPart::RawStation || part == TSurveyFileOwnership::EPart::TimeDepthEntry;
}

}  // namespace

void TSurveyFileOwnership::SetPresentParts(std::function<std::set<TPart>()> present)
{
    TMXLock lock(mutex_);
    present_ = std::move(present);
}

// Equal sources share one index. Records and carried_ store these indexes, so entries must not be
// removed singly or reordered; DroppedAll clears the table together with all that points into it.
std::size_t TSurveyFileOwnership::SourceIndex(const TSource& source)
{
    const auto found = std::find(sources_.begin(), sources_.end(), source);
    if (found != sources_.end()) return static_cast<std::size_t>(found - sources_.begin());
    sources_.push_back(source);
    return sources_.size() - 1;
}

// Adds a source without dropping earlier ones, so a part may belong to several files. The first
// stays in front, and Others names the part by it.
void TSurveyFileOwnership::Took(EPart part, const std::string& key, const TSource& source)
{
    TMXLock lock(mutex_);
    const std::size_t index = SourceIndex(source);
    TRecord& record = parts_[{part, key}];
    if (std::find(record.sources.begin(), record.sources.end(), index) == record.sources.end())
        record.sources.push_back(index);
    // Stamped even when the source was known: if Mark gave 7 and the part is taken again, its
    // stamp is at least 8, and Wrote with mark 7 does not count it as saved.
    record.taken = ++counter_;
}

// For a part that is replaced: its old sources and writtenWithout paths go, and it starts again
// from the new source. The lock is released before Took, which locks for itself.
void TSurveyFileOwnership::TookNew(EPart part, const std::string& key, const TSource& source)
{
    {
        TMXLock lock(mutex_);
        parts_.erase({part, key});
    }
    Took(part, key, source);
}

void TSurveyFileOwnership::SettingsFrom(const TSource& source) { TookNew(EPart::Settings, "", source); }

// True when one of the part's sources is the file, also under another of its paths. A part without
// a record gives false here but true in IsOfSurvey.
bool TSurveyFileOwnership::IsOf(EPart part, const std::string& key, const std::string& path) const
{
    const std::optional<TIdentity> now = qvp::TSeenFiles::IdentityAt(path);
    TMXLock lock(mutex_);
    const auto found = parts_.find({part, key});
    if (found == parts_.end()) return false;
    const std::vector<char> of = SourcesOf(path, now);
    return std::any_of(found->second.sources.begin(), found->second.sources.end(),
                       [&](std::size_t index) { return SourceOf(found->second, index, of); });
}

// A part with no known source passes, since nothing says it came from elsewhere. Otherwise one
// source in the file or of the survey's name is enough; an empty name matches nothing, so nameless
// surveys are not taken for one another.
bool TSurveyFileOwnership::IsOfSurvey(EPart part, const std::string& key, const std::string& path,
                                      const std::string& survey) const
{
    const std::optional<TIdentity> now = qvp::TSeenFiles::IdentityAt(path);
    TMXLock lock(mutex_);
    const auto found = parts_.find({part, key});
    if (found == parts_.end() || found->second.sources.empty()) return true;
    const std::vector<char> of = SourcesOf(path, now);
    return std::any_of(found->second.sources.begin(), found->second.sources.end(), [&](std::size_t index) {
        return SourceOf(found->second, index, of) || (!survey.empty() && sources_[index].survey == survey);
    });
}

bool TSurveyFileOwnership::HasSourceOfSurvey(EPart part, const std::string& key, const std::string& survey) const
{
    TMXLock lock(mutex_);
    const auto found = parts_.find({part, key});
    return found != parts_.end() && std::any_of(found->second.sources.begin(), found->second.sources.end(),
                                                [&](std::size_t index) { return sources_[index].survey == survey; });
}

void TSurveyFileOwnership::Dropped(EPart part, const std::string& key)
{
    TMXLock lock(mutex_);
    parts_.erase({part, key});
}

void TSurveyFileOwnership::DroppedAll()
{
    TMXLock lock(mutex_);
    // The settings stay, and with them where they came from.
    std::vector<TSource> settingsFrom;
    // Copied as sources, not indexes, because clearing sources_ below makes the old indexes
    // meaningless.
    if (const auto settings = parts_.find({EPart::Settings, ""}); settings != parts_.end())
        for (std::size_t index : settings->second.sources) settingsFrom.push_back(sources_[index]);
    heldSettings_ = {};
    heldSettingsLive_ = true;
    parts_.clear();
    sources_.clear();
    carried_.clear();
    wholeFiles_.clear();
    if (settingsFrom.empty()) return;
    TRecord& settings = parts_[{EPart::Settings, ""}];
    for (const TSource& source : settingsFrom) settings.sources.push_back(SourceIndex(source));
    // counter_ is not reset, so a mark taken before the drop stays below this stamp.
    settings.taken = ++counter_;
}

// Notes that the data holds all of the file as it is now. The identity is kept with the path, so
// WholeNow stops matching once the file there has another one; a missing file loses its note.
void TSurveyFileOwnership::TookWholeFile(const std::string& path)
{
    const std::optional<TIdentity> file = qvp::TSeenFiles::IdentityAt(path);
    TMXLock lock(mutex_);
    if (file) wholeFiles_[path] = *file;
    else wholeFiles_.erase(path);
}

void TSurveyFileOwnership::NotWhole(const std::string& path)
{
    TMXLock lock(mutex_);
    wholeFiles_.erase(path);
}

// Keeps notes by identity, under whichever path they were made. With no file at path, all of them
// go.
void TSurveyFileOwnership::NoneWholeBut(const std::string& path)
{
    const std::optional<TIdentity> now = qvp::TSeenFiles::IdentityAt(path);
    TMXLock lock(mutex_);
    std::erase_if(wholeFiles_, [&](const auto& whole) { return !now || whole.second != *now; });
}

std::uint64_t TSurveyFileOwnership::Mark() const
{
    TMXLock lock(mutex_);
    return counter_;
}

// Makes the file a further source of the parts that went into it, so a later save there does not
// find them foreign. Earlier sources stay in front of it.
void TSurveyFileOwnership::Wrote(const std::string& path, std::uint64_t mark, bool settingsWritten,
                                 const std::set<TPart>& present, const std::string& survey)
{
    TookWholeFile(path);
    TMXLock lock(mutex_);
    const std::size_t index = SourceIndex({TSource::EKind::Written, path, ""});
    const auto wrote = [&](TRecord& record) {
        if (std::find(record.sources.begin(), record.sources.end(), index) == record.sources.end())
            record.sources.push_back(index);
        record.writtenWithout.erase(path);
    };
    // The operator's own parts were the survey's written, and are named so.
    for (const TPart& part : present)
        if (part.first != EPart::Settings && !parts_.count(part))
            parts_[part].sources.push_back(SourceIndex({TSource::EKind::Written, path, survey}));
    for (auto& [part, record] : parts_) {
        // Settings left out of this save must not count as the file's, even if once read from it:
        // SourceOf ignores a source whose path is in writtenWithout.
        if (part.first == EPart::Settings && !settingsWritten) {
            record.writtenWithout.insert(path);
            continue;
        }
        // A part taken after the mark was not in what was written. With mark 5, stamps 4 and 5
        // gain the file and 6 does not.
        if (record.taken <= mark) wrote(record);
    }
    if (!heldSettingsLive_) {
        // Only one of the two sets of settings went into the file: either the current ones, and
        // the held copy was left out, or the held copy.
        if (settingsWritten) heldSettings_.writtenWithout.insert(path);
        else wrote(heldSettings_);
    }
    // What the file carries now is the data's, agreed or not.
    carried_.erase(path);
}

// The first false copies the settings' record, so later changes to the current settings leave the
// copy alone. Repeating false keeps that copy; after true, Judge and Wrote pass it over.
void TSurveyFileOwnership::HeldSettingsLive(bool live)
{
    TMXLock lock(mutex_);
    if (live || !heldSettingsLive_) {
        heldSettingsLive_ = live;
        return;
    }
    const auto settings = parts_.find({EPart::Settings, ""});
    heldSettings_ = settings == parts_.end() ? TRecord{} : settings->second;
    heldSettingsLive_ = false;
}

// The flags in of are matched to sources_ by index, so they must come from SourcesOf under the
// same lock.
bool TSurveyFileOwnership::SourceOf(const TRecord& record, std::size_t index, const std::vector<char>& of) const
{
    return of[index] != 0 && record.writtenWithout.count(sources_[index].path) == 0;
}

void TSurveyFileOwnership::SurveySaved(const std::string& path)
{
    TMXLock lock(mutex_);
    surveySaved_ = path;
}

// The agreement covers the file as it was when asked about. If another identity is found at path
// later, it no longer holds.
void TSurveyFileOwnership::AgreedToReplace(const std::string& path, const std::optional<TIdentity>& there)
{
    TMXLock lock(mutex_);
    agreed_[path] = there;
}

// Stores each recorded part with each of its sources. A part taken later has no pair here, so
// Others still reports it even if its source was agreed to.
void TSurveyFileOwnership::AgreedToCarry(const std::string& path)
{
    TMXLock lock(mutex_);
    auto& carried = carried_[path];
    for (const auto& [part, record] : parts_)
        for (const std::size_t index : record.sources) carried.insert({index, part});
}

void TSurveyFileOwnership::AgreedToCarry(const std::string& path, const std::vector<TOther>& named)
{
    // The parts held now, one by one: a part of the same source taken later was not in the question.
    const std::optional<std::set<TPart>> present = Present();
    TMXLock lock(mutex_);
    auto& carried = carried_[path];
    for (const TOther& other : named) {
        const auto found = std::find(sources_.begin(), sources_.end(), other.source);
        if (found == sources_.end()) continue;
        const auto index = static_cast<std::size_t>(found - sources_.begin());
        for (const auto& [part, record] : Held(present))
            if (std::find(other.parts.begin(), other.parts.end(), part.first) != other.parts.end() &&
                std::find(record->sources.begin(), record->sources.end(), index) != record->sources.end())
                carried.insert({index, part});
    }
}

// Two absent identities compare equal, so an agreement given while no file was there holds until
// one appears.
bool TSurveyFileOwnership::Agreed(const std::string& path, const std::optional<TIdentity>& now) const
{
    TMXLock lock(mutex_);
    const auto found = agreed_.find(path);
    return found != agreed_.end() && found->second == now;
}

// No callback gives no value, and Held then lets every record through; an empty set leaves only
// the settings.
std::optional<std::set<TSurveyFileOwnership::TPart>> TSurveyFileOwnership::Present() const
{
    std::function<std::set<TPart>()> present;
    {
        TMXLock lock(mutex_);
        present = present_;
    }
    // Asked without this lock: it takes the collections' own.
    if (!present) return std::nullopt;
    return present();
}

// Leaves out records whose part is no longer present. Settings stay whatever the callback says.
// The pointers lead into parts_ and may be used only under the caller's lock.
std::vector<std::pair<TSurveyFileOwnership::TPart, const TSurveyFileOwnership::TRecord*>> TSurveyFileOwnership::Held(
    const std::optional<std::set<TPart>>& present) const
{
    std::vector<std::pair<TPart, const TRecord*>> held;
    for (const auto& [part, record] : parts_)
        if (!present || part.first == EPart::Settings || present->count(part) > 0) held.emplace_back(part, &record);
    return held;
}

// Sets one flag per source that is the file at path. An equal path counts for every kind but
// Imported. Under a different path only Read and Written sources are compared, by identity, so a
// file read by one path and saved by another still matches.
std::vector<char> TSurveyFileOwnership::SourcesOf(const std::string& path, const std::optional<TIdentity>& now) const
{
    std::vector<char> of(sources_.size(), 0);
    if (path.empty()) return of;
    for (std::size_t index = 0; index < sources_.size(); ++index) {
        const TSource& source = sources_[index];
        const bool file = source.kind == TSource::EKind::Read || source.kind == TSource::EKind::Written;
        if (source.path == path) of[index] = source.kind != TSource::EKind::Imported;
        // The same file under another of its paths.
        else if (file && now && qvp::TSeenFiles::IdentityAt(source.path) == now) of[index] = 1;
    }
    return of;
}

bool TSurveyFileOwnership::WholeNow(const std::optional<TIdentity>& now) const
{
    if (!now) return false;
    // By the file, under whichever of its paths it was taken.
    return std::any_of(wholeFiles_.begin(), wholeFiles_.end(), [&](const auto& whole) { return whole.second == *now; });
}

// Lists the held parts that are foreign to path, grouped by origin. One accepted source keeps a
// part off the list: one flagged in of, one of the given survey if survey is not null, or, with
// agreedCounts, a pair stored by AgreedToCarry.
std::vector<TSurveyFileOwnership::TOther> TSurveyFileOwnership::Others(
    const std::vector<std::pair<TPart, const TRecord*>>& held, const std::string& path, const std::vector<char>& of,
    bool agreedCounts, const std::string* survey) const
{
    const auto carried = carried_.find(path);
    std::vector<TOther> others;
    for (const auto& entry : held) {
        // Not bound by name: a lambda may not take a structured binding (clang 14).
        const TPart& part = entry.first;
        const TRecord* record = entry.second;
        const bool ofPath = std::any_of(record->sources.begin(), record->sources.end(), [&](std::size_t index) {
            return SourceOf(*record, index, of) || (survey && sources_[index].survey == *survey) ||
                   (agreedCounts && carried != carried_.end() && carried->second.count({index, part}) > 0);
        });
        // A part without sources has no origin to name, and front() below needs at least one.
        if (ofPath || record->sources.empty()) continue;
        // Grouped by the source taken first. Three raw stations and one log from the same source
        // give one entry with two kinds and the counts 3 and 1.
        const TSource& origin = sources_[record->sources.front()];
        auto other = std::find_if(others.begin(), others.end(), [&](const TOther& o) { return o.source == origin; });
        if (other == others.end()) other = others.insert(others.end(), TOther{origin, {}, {}});
        if (std::find(other->parts.begin(), other->parts.end(), part.first) == other->parts.end())
            other->parts.push_back(part.first);
        ++other->counts[part.first];
    }
    for (TOther& other : others) std::sort(other.parts.begin(), other.parts.end());
    return others;
}

bool TSurveyFileOwnership::IsSource(const std::vector<std::pair<TPart, const TRecord*>>& held,
                                    const std::vector<char>& of) const
{
    return std::any_of(held.begin(), held.end(), [&](const auto& part) {
        return std::any_of(part.second->sources.begin(), part.second->sources.end(),
                           [&](std::size_t index) { return SourceOf(*part.second, index, of); });
    });
}

// Needs both: the file was taken or written whole as it is now, and no held part is foreign to it.
// Agreements to carry do not count here, and a missing file gives false.
bool TSurveyFileOwnership::HoldsAllOf(const std::string& path) const
{
    const std::optional<TIdentity> now = qvp::TSeenFiles::IdentityAt(path);
    if (!now) return false;
    const std::optional<std::set<TPart>> present = Present();
    TMXLock lock(mutex_);
    return WholeNow(now) && Others(Held(present), path, SourcesOf(path, now), false, nullptr).empty();
}

std::vector<std::string> TSurveyFileOwnership::InNoFileAsSeen() const
{
    const std::optional<std::set<TPart>> present = Present();
    // Each held part's files; compared without this lock.
    std::vector<std::vector<std::string>> partsFiles;
    {
        TMXLock lock(mutex_);
        for (const auto& [part, record] : Held(present)) {
            if (part.first == EPart::Settings || record->sources.empty()) continue;
            std::vector<std::string> files;
            for (std::size_t index : record->sources)
                if (!sources_[index].path.empty()) files.push_back(sources_[index].path);
            // Measured and never saved: told as unsaved, not here.
            const bool read = std::any_of(record->sources.begin(), record->sources.end(), [&](std::size_t index) {
                return sources_[index].kind != TSource::EKind::Measured;
            });
            if (read) partsFiles.push_back(std::move(files));
        }
    }
    std::vector<std::string> gone;
    for (const std::vector<std::string>& files : partsFiles) {
        // One file still as seen is enough for a part. With files A and B and only B changed,
        // nothing is listed for it; with both changed both are, each once however many parts share
        // them.
        if (std::any_of(files.begin(), files.end(), [](const std::string& file) {
                return qvp::TSeenFiles::Compare(file) == qvp::TSeenFiles::ESeen::AsSeen;
            }))
            continue;
        for (const std::string& file : files)
            if (std::find(gone.begin(), gone.end(), file) == gone.end()) gone.push_back(file);
    }
    return gone;
}

// Hands the parts to Others one at a time, because a group would not tell which keys are foreign.
std::vector<TSurveyFileOwnership::TPart> TSurveyFileOwnership::NotOf(const std::string& path,
                                                                     const std::string& survey) const
{
    const std::optional<TIdentity> now = qvp::TSeenFiles::IdentityAt(path);
    const std::optional<std::set<TPart>> present = Present();
    TMXLock lock(mutex_);
    // As the survey's save judges them.
    const bool firstSave = !(now && now->size > 0) && !survey.empty();
    const std::vector<char> of = SourcesOf(path, now);
    std::vector<TPart> parts;
    for (const auto& held : Held(present))
        if (held.first.first != EPart::Settings &&
            !Others({held}, path, of, true, firstSave ? &survey : nullptr).empty())
            parts.push_back(held.first);
    return parts;
}

// Gathers the facts under the lock, then chooses the texts for the kind of write. leftBecause is
// the reason to leave the file alone, question is what the operator is to confirm; both stay empty
// if the checks for that kind find nothing.
TSurveyFileOwnership::TVerdict TSurveyFileOwnership::Judge(EWrite write, const TTarget& target) const
{
    const std::string& path = target.path;
    TVerdict verdict;
    const std::optional<TIdentity> now = qvp::TSeenFiles::IdentityAt(path);
    // An empty file counts as not there, since replacing it loses nothing.
    verdict.fileThere = now && now->size > 0;
    const qvp::TSeenFiles::ESeen seen = qvp::TSeenFiles::Compare(path);
    const std::optional<std::set<TPart>> present = Present();
    bool whole = false, agreed = false, isSource = false, surveySavedHere = false;
    std::vector<TOther> strictOthers;
    {
        TMXLock lock(mutex_);
        auto held = Held(present);
        // The settings written are the last survey's as they were held.
        if (target.heldSettings && !heldSettingsLive_)
            for (auto& part : held)
                if (part.first.first == EPart::Settings) part.second = &heldSettings_;
        whole = WholeNow(now);
        const auto found = agreed_.find(path);
        // Compared here because Agreed would lock mutex_ again.
        agreed = found != agreed_.end() && found->second == now;
        const std::vector<char> of = SourcesOf(path, now);
        // A file the data holds all of is in it, whatever its parts' records say.
        isSource = IsSource(held, of) || (now && now->size > 0 && whole);
        surveySavedHere = !path.empty() && surveySaved_ == path;
        // Taken without agreements or the survey's name, so an earlier agreement to carry silences
        // neither the operator's question nor the check on closing.
        strictOthers = Others(held, path, of, false, nullptr);
        // The survey's first save makes its file of what came from the same
        // survey elsewhere (a copy loaded to go on with it): nothing is mixed
        // into a file, nothing lost.
        const bool firstSave = !(now && now->size > 0) && !target.surveyWritten.empty();
        // Only the survey's own save honours agreements to carry. On its first save, stations of
        // S1 read from a copy are not others when S1 is written to a new path.
        verdict.others = write == EWrite::SurveySave
                             ? Others(held, path, of, true, firstSave ? &target.surveyWritten : nullptr)
                             : strictOthers;
        std::set<std::size_t> origins;
        for (const auto& [part, record] : held) {
            if (!IsStation(part.first)) continue;
            origins.insert(record->sources.front());
            // A station is the written survey's if one of its sources has that name or is the
            // target file. A single station that fails both sets holdsOtherSurveys.
            bool ofWritten = false;
            for (std::size_t index : record->sources)
                ofWritten = ofWritten || sources_[index].survey == target.surveyWritten;
            // A part the survey's own file carries is the survey's.
            ofWritten = ofWritten || std::any_of(record->sources.begin(), record->sources.end(),
                                                 [&](std::size_t index) { return of[index] != 0; });
            verdict.holdsOtherSurveys = verdict.holdsOtherSurveys || !ofWritten;
        }
        // In the order the sources were first taken.
        for (std::size_t index : origins) {
            const std::string& survey = sources_[index].survey;
            if (std::find(verdict.surveys.begin(), verdict.surveys.end(), survey) == verdict.surveys.end())
                verdict.surveys.push_back(survey);
        }
    }
    // With no file there is nothing to lose, so it counts as wholly held.
    verdict.holdsAllOfFile = !verdict.fileThere || whole;
    // A file this program last saw otherwise is asked about by the write
    // itself, under the file's lock, saying what changed.
    const bool notAllHeld = !verdict.holdsAllOfFile && seen == qvp::TSeenFiles::ESeen::AsSeen;
    const std::string notAllHeldText = NotAllHeldText(path);
    // An agreement for this state of the file lifts the survey save's refusal. The operator's
    // question goes by notAllHeld and is asked all the same.
    verdict.replacesUnheld = notAllHeld && !agreed;
    switch (write) {
    case EWrite::SurveySave:
        if (!verdict.others.empty())
            verdict.leftBecause = "The survey data holds what did not come from " + path + ": " +
                                  OthersText(verdict.others) +
                                  ". The survey was not saved into it, so that they do not go into it unasked."
                                  "\n\nChoose Data > Save Survey Data to save them there, or clear them.";
        // A file another program changed since is left by the write itself,
        // under the file's lock.
        else if (verdict.replacesUnheld)
            verdict.leftBecause = path +
                                  " holds stations the survey data does not. The survey was not saved into "
                                  "it, so that they are not lost.\n\nChoose Data > Save Survey Data to "
                                  "replace it with this survey, or save the survey under another name.";
        break;
    // A single foreign source with nothing from the file itself mixes nothing: data read only from
    // A and saved to a new file B raises no question, but data from both A and B saved to B does.
    case EWrite::OperatorSave:
    case EWrite::SaveBeforeNextSurvey:
        // Every source other than the file is named before it carries them
        // together: two or more, or one beside what came from the file.
        if (verdict.others.size() > 1 || (!verdict.others.empty() && isSource)) {
            verdict.question = "The survey data holds the stations of " + SurveysText(verdict.surveys) +
                               ": all of them would be saved into " + path + " as the survey \"" +
                               target.surveyWritten + "\". Of them, " + OthersText(verdict.others) +
                               " did not come from " + path + ".";
            if (notAllHeld) verdict.question += " " + notAllHeldText;
            verdict.question += "\n\nDo you want to save them all there?";
        } else if (notAllHeld) {
            // Reached with at most one foreign source, which would replace the file's content
            // rather than join it.
            verdict.question = notAllHeldText;
            // What would replace it is named too: it came from elsewhere.
            if (!verdict.others.empty())
                verdict.question += " It would be replaced by " + OthersText(verdict.others) + ".";
            verdict.question += "\n\nDo you want to replace it?";
        }
        break;
    // Nobody is asked here, so all conditions must hold, and the first that fails is the reason
    // given. Agreements do not help: a carried part is still in strictOthers.
    case EWrite::CloseUnasked:
        if (target.surveyWritten.empty() || !target.lockedForSurvey)
            verdict.leftBecause = "no survey of this program runs into a file of its own";
        else if (!surveySavedHere)
            verdict.leftBecause = path + " is not the file this program's survey saved the survey data into";
        else if (!verdict.fileThere) verdict.leftBecause = path + " is not there any more";
        else if (!verdict.holdsAllOfFile) verdict.leftBecause = "the survey data does not hold all of " + path;
        else if (!strictOthers.empty())
            verdict.leftBecause =
                "the survey data holds what did not come from " + path + ": " + OthersText(strictOthers);
        break;
    }
    return verdict;
}

std::string TSurveyFileOwnership::NotAllHeldText(const std::string& path)
{
    return path + " already exists, and the survey data does not hold all of it.";
}

// Separate from Judge's texts, because Judge leaves a file changed elsewhere to the write itself.
std::string TSurveyFileOwnership::ChangedElsewhereText(const std::string& path)
{
    return path +
           " was changed by another program since this program last saved it. The survey was not saved into "
           "it, so that what the other program wrote is not lost.\n\nChoose Data > Save Survey Data to replace "
           "it with this survey, or save the survey under another name.";
}

// Each source becomes one item, such as "S1" (raw stations, survey logs; read from a.dat). Without
// a path it is said to be taken without a survey file, whatever its kind.
std::string TSurveyFileOwnership::OthersText(const std::vector<TOther>& others)
{
    std::vector<std::string> named;
    for (const TOther& other : others) {
        std::vector<std::string> parts;
        for (EPart part : other.parts) parts.emplace_back(PartName(part));
        const std::string who =
            other.source.survey.empty() ? "a survey without a name" : "\"" + other.source.survey + "\"";
        std::string text = who + " (";
        for (std::size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? ", " : "") + parts[i];
        named.push_back(text + "; " +
                        (other.source.path.empty() ? std::string("taken without a survey file")
                                                   : HowTaken(other.source.kind) + other.source.path) +
                        ")");
    }
    return ListedInProse(named);
}

// Works on copies, so the caller's list stays as it was. Settings are taken out of every entry,
// and time/depth entries where the source's survey is the one in downloading; an entry with no
// kinds left is dropped.
std::vector<TSurveyFileOwnership::TOther> TSurveyFileOwnership::Removable(const std::vector<TOther>& others,
                                                                          const std::string& downloading)
{
    std::vector<TOther> removable;
    for (TOther other : others) {
        std::erase(other.parts, EPart::Settings);
        if (!downloading.empty() && other.source.survey == downloading) std::erase(other.parts, EPart::TimeDepthEntry);
        if (!other.parts.empty()) removable.push_back(std::move(other));
    }
    return removable;
}

std::string TSurveyFileOwnership::SurveysText(const std::vector<std::string>& surveys)
{
    // Every survey whose stations would be cleared, kept or written, not only the last.
    std::vector<std::string> names;
    // Nameless surveys share one last item: A, a nameless one and B give "A", "B" and another
    // without a name. An empty list or only nameless ones give: another survey.
    bool unnamed = surveys.empty();
    for (const std::string& survey : surveys) {
        if (survey.empty()) unnamed = true;
        else names.push_back("\"" + survey + "\"");
    }
    if (unnamed) names.push_back(names.empty() ? "another survey" : "another without a name");
    return ListedInProse(names);
}

// Three items read as a, b and c, two as a and b; one stands alone, and none gives an empty text.
std::string TSurveyFileOwnership::ListedInProse(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}
