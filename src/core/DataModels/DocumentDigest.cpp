/*
 * Reduces raw stations, survey logs and the time/depth log to one order-sensitive hash each, so
 * two states of a document can be compared part by part. A part can be digested from JSON or from
 * the live objects, and both routes have to mix the same values in the same order, or unchanged
 * data would be named as different. A save adds its stations one by one and then hands over the
 * rest, while a load uses the hashes its reading took. PartsDifferentFrom compares two finished
 * digests.
 */
#include "core/DataModels/DocumentDigest.h"

#include <functional>

#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyFileContents.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/SurveyLogs/SurveyLogs.h"

namespace {

constexpr const char* DigestRawStationsKey = "Raw Stations";
constexpr const char* DigestSurveyLogsKey = "Survey Logs";
constexpr const char* DigestMemoryStationsKey = "Memory Stations";
// Also mixed into the digest of the live logs, so it has to be spelled as the file spells it.
constexpr const char* DigestSelectedStationsKey = "Selected Stations";

// The digest so far goes into each step, so the order of the values counts. A value of 0 still
// moves a digest of 0, so a list with one element hashing to 0 differs from an empty list.
void MixIntoDocumentDigest(std::size_t& digest, std::size_t value)
{
    digest ^= value + 0x9e3779b97f4a7c15ULL + (digest << 6) + (digest >> 2);
}

std::size_t DocumentMemberDigest(const TJson& document, const char* key)
{
    // A missing member counts as 0, so two documents that both lack it agree.
    const TJson* member = JsonFindMember(key, &document);
    return member ? std::hash<TJson>{}(*member) : 0;
}

// Each log's stations count element by element, so the logs can be
// digested a station at a time (below) as well as written whole.
std::size_t SurveyLogsDigest(const TJson& document)
{
    const TJson* logs = JsonFindMember(DigestSurveyLogsKey, &document);
    if (!logs) return 0;
    if (!logs->is_object()) return std::hash<TJson>{}(*logs);
    std::size_t digest = 0;
    for (auto log = logs->begin(); log != logs->end(); ++log) {
        MixIntoDocumentDigest(digest, std::hash<std::string>{}(log.key()));
        if (!log->is_object()) {
            MixIntoDocumentDigest(digest, std::hash<TJson>{}(*log));
            continue;
        }
        for (auto member = log->begin(); member != log->end(); ++member) {
            MixIntoDocumentDigest(digest, std::hash<std::string>{}(member.key()));
            if (member.key() != DigestSelectedStationsKey || !member->is_array()) {
                MixIntoDocumentDigest(digest, std::hash<TJson>{}(*member));
                continue;
            }
            // The stations get a digest of their own, mixed in as one value after the key. The
            // overload for the live logs collects its element hashes before it mixes that key, and
            // the two agree only because of this nesting.
            std::size_t stations = 0;
            for (const TJson& element : *member) MixIntoDocumentDigest(stations, std::hash<TJson>{}(element));
            MixIntoDocumentDigest(digest, stations);
        }
    }
    return digest;
}

// The same of the document's logs, never written whole: a long survey's own
// log is nearly as large as its raw stations.
std::size_t SurveyLogsDigest(const TSurveyLogs& logs)
{
    // No logs give 0, the same as a file whose logs member is empty or missing.
    std::size_t digest = 0;
    logs.ForEachLog([&digest](const std::string& name, const TSurveyLog& log) {
        MixIntoDocumentDigest(digest, std::hash<std::string>{}(name));
        std::size_t stations = 0;
        TJson rest = TJson::object();
        log.HashJsonPieces([&stations](std::size_t element) { MixIntoDocumentDigest(stations, element); }, rest);
        // The list first, as TSurveyLog::WriteJson writes it.
        MixIntoDocumentDigest(digest, std::hash<std::string>{}(DigestSelectedStationsKey));
        MixIntoDocumentDigest(digest, stations);
        for (auto member = rest.begin(); member != rest.end(); ++member) {
            MixIntoDocumentDigest(digest, std::hash<std::string>{}(member.key()));
            MixIntoDocumentDigest(digest, std::hash<TJson>{}(*member));
        }
    });
    return digest;
}

std::size_t TimeDepthLogDigest(const TTimeDepthLog& timeDepthLog)
{
    TJson rest = TJson::object();
    timeDepthLog.WriteJson(rest);
    return DocumentMemberDigest(rest, DigestMemoryStationsKey);
}

}  // namespace

TDocumentDigest TDocumentDigest::UpdatedSince(std::uint64_t stamp, const TRawStations& rawStations,
                                              const TSurveyLogs& surveyLogs, const TTimeDepthLog& timeDepthLog) const
{
    // Works on a copy. A part changed and then changed back is digested again but gets its old
    // hash, so it does not count as different.
    TDocumentDigest now = *this;
    if (rawStations.ChangedSinceStamp(stamp)) now.TakeRawStations(rawStations);
    if (surveyLogs.ChangedSinceStamp(stamp)) now.surveyLogs_ = SurveyLogsDigest(surveyLogs);
    if (timeDepthLog.ChangedSinceStamp(stamp)) now.timeDepthLog_ = TimeDepthLogDigest(timeDepthLog);
    return now;
}

// Adds to the digest so far and does not start over, so a save has to begin with a fresh object;
// TakeRawStations resets to 0 first.
void TDocumentDigest::AddWrittenRawStation(const TJson& element)
{
    MixIntoDocumentDigest(rawStations_, std::hash<TJson>{}(element));
}

void TDocumentDigest::TakeWrittenRest(const TJson& rest)
{
    surveyLogs_ = SurveyLogsDigest(rest);
    timeDepthLog_ = DocumentMemberDigest(rest, DigestMemoryStationsKey);
}

void TDocumentDigest::TakeReadRawStations(const TSurveyFileContents& contents)
{
    rawStations_ = 0;
    // With contents.rawStations set, the hashes taken during the reading stand in for the
    // elements; otherwise the list is looked up in the rest. With neither, or with a member that
    // is not an array, the digest stays 0, as for an empty list.
    if (contents.rawStations) {
        for (const std::size_t hash : contents.rawStationHashes) MixIntoDocumentDigest(rawStations_, hash);
    } else if (const TJson* list = JsonFindMember(DigestRawStationsKey, &contents.rest); list && list->is_array()) {
        for (const TJson& element : *list) MixIntoDocumentDigest(rawStations_, std::hash<TJson>{}(element));
    }
}

void TDocumentDigest::TakeRawStations(const TRawStations& rawStations)
{
    rawStations_ = 0;
    rawStations.HashJsonElements([this](std::size_t element) { MixIntoDocumentDigest(rawStations_, element); });
}

void TDocumentDigest::TakeBesideRawStations(const TSurveyLogs& surveyLogs, const TTimeDepthLog& timeDepthLog)
{
    surveyLogs_ = SurveyLogsDigest(surveyLogs);
    timeDepthLog_ = TimeDepthLogDigest(timeDepthLog);
}

std::vector<std::string> TDocumentDigest::PartsDifferentFrom(const TDocumentDigest& other) const
{
    std::vector<std::string> parts;
    if (rawStations_ != other.rawStations_) parts.push_back(RawStationsPart);
    if (surveyLogs_ != other.surveyLogs_) parts.push_back(SurveyLogsPart);
    if (timeDepthLog_ != other.timeDepthLog_) parts.push_back(TimeDepthLogPart);
    return parts;
}
