#pragma once
// Reads a survey file for a load, with the outcome and the words of
// TSurveyFile::Parse, but without a parsed tree of the whole file and, for
// a file on disk, without its whole text in memory: the text is read piece
// by piece and scanned for the lists of stations (TSurveyFileScanner),
// whose elements are parsed, checked and built into their stations on
// every usable CPU while the reading goes on, each element's tree freed at
// once; the rest of the document, small, is parsed and checked with them.
// Text that is not UTF-8, not JSON or nested too deep is read again whole
// as before: it is decoded, and a text that is no JSON or too deep parsed
// once more, without building anything, for the words of where it is wrong.
#include <cstddef>
#include <filesystem>
#include <string>

#include "core/DataModels/SurveyFile.h"

class ILoadProgress;
class TSurveyFileContents;

class TSurveyFileReader {
public:
    // Stations one helper parses and builds at a time.
    static constexpr std::size_t BlockStations = 256;
    // How often the share of the file read is told, at most; its count is
    // the percentage.
    static constexpr int ProgressPeriodMs = 100;
    static constexpr const char* ReadingText = "Reading the survey file.";
    static constexpr const char* StoppedText = "Loading was stopped: nothing of the file was taken.";
    // Told once the file is read: "Read 2400 raw stations and 2400 survey
    // log stations."
    static std::string StationsReadText(std::size_t raw, std::size_t logs);

    // `contents` holds the file when Done. Otherwise `error` says why, as
    // TSurveyFile::Parse would, or that the load was stopped (`progress`
    // asked it to), and `contents` is unspecified.
    // `pieceBytes`: what the scan is handed at a time (a seam for tests).
    static TSurveyFile::EParse Read(const std::string& bytes, TSurveyFileContents& contents, std::string& error,
                                    ILoadProgress* progress = nullptr,
                                    std::size_t pieceBytes = TSurveyFile::PieceBytes);
    // The same for the file at `path`. Throws ESurveyFileError as
    // TSurveyFile::ReadBytes when it cannot be read.
    static TSurveyFile::EParse ReadFile(const std::filesystem::path& path, TSurveyFileContents& contents,
                                        std::string& error, ILoadProgress* progress = nullptr);
};
