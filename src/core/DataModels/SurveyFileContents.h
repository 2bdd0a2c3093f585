#pragma once
// A survey file read and checked, before anything of it is taken into the
// open document (TSurveyData). Long files have their lists of stations read
// apart from the rest: the stations are then built already, in blocks in
// the order of the file, and their lists stand empty in the rest.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/DataModels/RawStations.h"
#include "core/SurveyLogs/SurveyLog.h"
#include "core/common/JsonHelper.h"

class TSurveyFileContents {
public:
    // The blocks of one list, each keyed by the elements' places in the list.
    using TRawBlocks = std::vector<TRawStations::TStationMap>;
    using TLogBlocks = std::vector<TSurveyLog::TStationMap>;

    // The document, with the lists below empty.
    TJson rest;
    // "Raw Stations" read apart: numbered as stored until taken.
    std::optional<TRawBlocks> rawStations;
    // Each survey log's "Selected Stations" read apart, by the log's name:
    // numbered as stored, keyed (index) by their depth.
    std::map<std::string, TLogBlocks> logStations;
    // std::hash of each element of "Raw Stations" read apart, in the order
    // of the file: what the file holds, without the list.
    std::vector<std::size_t> rawStationHashes;
};
