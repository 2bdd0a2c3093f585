#pragma once
// What each part of the survey document holds, as a hash of its member of a
// survey file, so the close question can tell which parts no file has
// without writing the document again. The digest of what is on disk comes
// from the elements as a save writes them, or from the element hashes a
// load takes of the file's text; the digest of what is in memory comes from
// the parts' own member hashers, which hash as those elements would. Order
// matters: the same elements in another order are another file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/JsonHelper.h"

class TRawStations;
class TSurveyFileContents;
class TSurveyLogs;
class TTimeDepthLog;

class TDocumentDigest {
public:
    // The parts' names, as the close and reprocess questions give them.
    static constexpr const char* RawStationsPart = "raw stations";
    static constexpr const char* SurveyLogsPart = "survey logs";
    static constexpr const char* TimeDepthLogPart = "time/depth log";

    // This digest, taken of the parts after the change stamp `stamp`, as the
    // parts now stand: those changed since digested again, the others as
    // they were (digesting the survey logs costs as much as the raw stations).
    TDocumentDigest UpdatedSince(std::uint64_t stamp, const TRawStations& rawStations, const TSurveyLogs& surveyLogs,
                                 const TTimeDepthLog& timeDepthLog) const;

    // A save: each raw station's element as written, in the file's order,
    // then the rest of the document written beside them.
    void AddWrittenRawStation(const TJson& element);
    void TakeWrittenRest(const TJson& rest);
    // A load: the raw stations of a file read, as their save would give them
    // (a file written otherwise may differ); taken before its stations are
    // moved out.
    void TakeReadRawStations(const TSurveyFileContents& contents);
    // The raw stations as they stand, each through its member hasher (no
    // JSON tree a station): what their save or a load of that save gives.
    void TakeRawStations(const TRawStations& rawStations);
    // The survey logs and the time/depth log as they stand (a read computes
    // them again in part: positions, entry numbers).
    void TakeBesideRawStations(const TSurveyLogs& surveyLogs, const TTimeDepthLog& timeDepthLog);

    // The names of the parts whose digests differ from `other`'s, in the
    // order above.
    std::vector<std::string> PartsDifferentFrom(const TDocumentDigest& other) const;

private:
    std::size_t rawStations_ = 0;
    std::size_t surveyLogs_ = 0;
    std::size_t timeDepthLog_ = 0;
};
