#include "core/DataModels/SurveyFileReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/DataModels/LoadProgress.h"
#include "core/DataModels/SurveyFileContents.h"
#include "core/DataModels/SurveyFileElements.h"
#include "core/DataModels/SurveyFileScanner.h"
#include "core/DataModels/SurveyFileShape.h"
#include "core/Stations/DepthKey.h"
#include "core/common/BoundedJson.h"
#include "platform/RegularFile.h"
#include "platform/UsableCpus.h"

namespace {

using EParse = TSurveyFile::EParse;

// The text whole, as it was always read: the parser's error or nesting past
// the bound, or a document the scan could not follow (JSON that is no object) parsed and checked as
// it stands.
EParse ReadWhole(std::string_view text, TSurveyFileContents& contents, std::string& error)
{
    std::string detail;
    switch (TBoundedJson::Check(text, TSurveyFile::MaxDepth, detail)) {
    case TBoundedJson::EParse::Done: break;
    case TBoundedJson::EParse::NotJson: error = TSurveyFile::NotJsonText(detail); return EParse::NotJson;
    case TBoundedJson::EParse::TooDeep:
        error = TSurveyFile::WrongShapeText(TSurveyFile::TooDeepText(detail));
        return EParse::WrongShape;
    }
    contents.rest = TJson::parse(text);
    try {
        TSurveyFileShape::CheckDocument(contents.rest);
    } catch (const TSurveyFileShape::EError& e) {
        error = TSurveyFile::WrongShapeText(e.what());
        return EParse::WrongShape;
    }
    return EParse::Done;
}

// One list of stations as the scan found it.
struct TReadList {
    bool rawStations = true;
    std::string log;
};

// A run of one list's elements: their text, then the stations built from
// them and the first element refused, with why.
struct TReadBlock {
    std::size_t list = 0;
    TReadList of;
    std::size_t first = 0;
    std::string text;
    std::vector<std::size_t> ends;
    TRawStations::TStationMap raw;
    TSurveyLog::TStationMap log;
    // Each raw station's element's hash, in the order of the text.
    std::vector<std::size_t> hashes;
    std::optional<std::string> error;
};

// The elements the scan hands on, gathered into blocks that helper threads
// parse, check and build while the scan goes on. The scanning thread lends
// a hand when the helpers fall behind, so no more than a few blocks of text
// wait at any time.
class TReadPipeline : public TSurveyFileScanner::ISink {
public:
    explicit TReadPipeline(ILoadProgress* progress)
        : progress_(progress), cpus_(std::max(qvp::UsableCpuCount(), 1u)), maxWaiting_(2 * cpus_)
    {
    }
    ~TReadPipeline() override { Join(); }
    TReadPipeline(const TReadPipeline&) = delete;
    TReadPipeline& operator=(const TReadPipeline&) = delete;

    void List(const std::string* log) override
    {
        Submit();
        lists_.push_back({log == nullptr, log ? *log : std::string()});
        elements_ = 0;
    }

    bool Element(std::string_view text) override
    {
        if (!current_) {
            blocks_.emplace_back();
            current_ = &blocks_.back();
            current_->list = lists_.size() - 1;
            current_->of = lists_.back();
            current_->first = elements_;
            current_->text = SpareText();
            // Room for the block, going by its first element.
            current_->text.reserve(std::min<std::size_t>(text.size() * TSurveyFileReader::BlockStations * 5 / 4,
                                                         TSurveyFile::PieceBytes));
            current_->ends.reserve(TSurveyFileReader::BlockStations);
        }
        current_->text.append(text);
        current_->ends.push_back(current_->text.size());
        ++elements_;
        if (current_->ends.size() == TSurveyFileReader::BlockStations) {
            Submit();
            if (progress_ && progress_->StopAsked()) stopped_ = true;
        }
        return !failed_ && !stopped_;
    }

    // Waits for every block; false when an element was no JSON or the load
    // was asked to stop. Rethrows what a helper could not handle.
    bool Finish()
    {
        Submit();
        if (progress_ && progress_->StopAsked()) stopped_ = true;
        for (TReadBlock* block = Take(false); block; block = Take(false)) Work(*block);
        Join();
        if (failure_) std::rethrow_exception(failure_);
        return !failed_ && !stopped_;
    }

    bool Stopped() const { return stopped_; }
    // The stations built, raw and of the survey logs.
    std::pair<std::size_t, std::size_t> Stations() const
    {
        std::pair<std::size_t, std::size_t> stations{0, 0};
        for (const TReadBlock& block : blocks_) {
            stations.first += block.raw.size();
            stations.second += block.log.size();
        }
        return stations;
    }
    const std::vector<TReadList>& Lists() const { return lists_; }
    std::deque<TReadBlock>& Blocks() { return blocks_; }

private:
    void Submit()
    {
        if (!current_) return;
        // A short file is built on this thread alone.
        submitted_ += current_->ends.size();
        if (helpers_.empty() && submitted_ > 2 * TSurveyFileReader::BlockStations)
            for (unsigned t = 1; t < cpus_; ++t) helpers_.emplace_back([this] { Help(); });
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            waiting_.push_back(current_);
        }
        current_ = nullptr;
        ready_.notify_one();
        // Behind: this thread builds the oldest block itself.
        for (;;) {
            TReadBlock* block = nullptr;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (waiting_.size() <= maxWaiting_) return;
                block = waiting_.front();
                waiting_.pop_front();
            }
            Work(*block);
        }
    }

    // The next waiting block; null once none is left (and, when `wait`,
    // the scan has ended).
    TReadBlock* Take(bool wait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wait) ready_.wait(lock, [this] { return !waiting_.empty() || ending_; });
        if (waiting_.empty()) return nullptr;
        TReadBlock* block = waiting_.front();
        waiting_.pop_front();
        return block;
    }

    void Help()
    {
        while (TReadBlock* block = Take(true)) Work(*block);
    }

    void Join()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        ready_.notify_all();
        for (std::thread& helper : helpers_)
            if (helper.joinable()) helper.join();
    }

    void Work(TReadBlock& block)
    {
        try {
            if (!failed_ && !stopped_ && !Build(block)) failed_ = true;
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            failed_ = true;
        }
        // The text is not needed any more; its room serves a later block.
        KeepSpareText(std::move(block.text));
        block.text = std::string();
        std::vector<std::size_t>().swap(block.ends);
    }

    // A built block's text, emptied, for the next block: its room is used
    // again rather than given back and taken anew for each block.
    std::string SpareText()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (spareTexts_.empty()) return {};
        std::string text = std::move(spareTexts_.back());
        spareTexts_.pop_back();
        return text;
    }

    void KeepSpareText(std::string&& text)
    {
        text.clear();
        const std::lock_guard<std::mutex> lock(mutex_);
        // No more than can be in use at once.
        if (spareTexts_.size() <= maxWaiting_ + cpus_) spareTexts_.push_back(std::move(text));
    }

    // Parses, checks and builds the block's elements; false when one is no
    // JSON or nests too deep. A raw station stands two levels down in the
    // file (the document, its list), a survey log's four.
    bool Build(TReadBlock& block)
    {
        const TReadList& list = block.of;
        const std::string* log = list.rawStations ? nullptr : &list.log;
        if (list.rawStations) block.hashes.reserve(block.ends.size());
        TRawStation::TStored raw;
        TSurveyLogStation::TStored logged;
        std::size_t from = 0;
        for (std::size_t n = 0; n < block.ends.size(); ++n) {
            const std::string_view text = std::string_view(block.text).substr(from, block.ends[n] - from);
            from = block.ends[n];
            // A station as a save writes it is read without a JSON tree.
            const auto place = static_cast<std::int32_t>(block.first + n);
            std::int32_t number = 0;
            std::size_t hash = 0;
            if (list.rawStations && TSurveyFileElements::ReadRawStation(text, raw, number, hash)) {
                if (block.error) continue;
                block.hashes.push_back(hash);
                block.raw.try_emplace(block.raw.end(), place, raw, number);
                continue;
            }
            if (!list.rawStations && TSurveyFileElements::ReadLogStation(text, logged, number)) {
                if (block.error) continue;
                block.log.try_emplace(block.log.end(), place, logged, list.log, number,
                                      static_cast<std::uint32_t>(DepthKey(logged.depth)));
                continue;
            }
            // No JSON, or nested too deep: the whole text is read again for the words.
            TJson element;
            std::string detail;
            if (TBoundedJson::Parse(text, TSurveyFile::MaxDepth, element, detail, list.rawStations ? 2 : 4) !=
                TBoundedJson::EParse::Done)
                return false;
            if (block.error) continue;  // the file is refused; only its syntax still counts
            try {
                TSurveyFileShape::CheckStation(element, log, block.first + n);
            } catch (const TSurveyFileShape::EError& e) {
                block.error = e.what();
                continue;
            }
            if (list.rawStations) {
                block.hashes.push_back(std::hash<TJson>{}(element));
                block.raw.try_emplace(block.raw.end(), place, element, JsonReadInt("Station Number", &element));
            } else {
                const std::int32_t key = DepthKey(JsonReadDouble("Depth", &element));
                block.log.try_emplace(block.log.end(), place, element, list.log,
                                      JsonReadInt("Station Number", &element), static_cast<std::uint32_t>(key));
            }
        }
        return true;
    }

    ILoadProgress* progress_;
    const unsigned cpus_;
    const std::size_t maxWaiting_;
    // Scanning thread only (each block has a copy of its list's).
    std::vector<TReadList> lists_;
    std::size_t elements_ = 0;
    std::size_t submitted_ = 0;
    TReadBlock* current_ = nullptr;
    // Every block, in the order of the text (a deque: they stay where they are).
    std::deque<TReadBlock> blocks_;

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<TReadBlock*> waiting_;
    std::vector<std::string> spareTexts_;
    bool ending_ = false;
    std::exception_ptr failure_;
    std::atomic<bool> failed_{false};
    std::atomic<bool> stopped_{false};
    std::vector<std::thread> helpers_;
};

enum class EStream { Done, WrongShape, Stopped, Whole };

// The text from `source` (`size` bytes) scanned and its stations built
// while it is read. Whole: the text must be read whole (it is no JSON, no
// UTF-8, nested too deep, or not an object the scan can follow).
EStream ReadStream(const TSurveyFileScanner::TSource& source, std::uint64_t size, TSurveyFileContents& contents,
                   std::string& error, ILoadProgress* progress)
{
    std::string restText;
    TReadPipeline pipeline(progress);
    // How much of the text was read, told now and then.
    std::uint64_t read = 0;
    auto told = std::chrono::steady_clock::now();
    const auto percent = [&] {
        return static_cast<std::int32_t>(size == 0 ? 100 : std::min<std::uint64_t>(100, 100 * read / size));
    };
    if (progress) progress->Step(TSurveyFileReader::ReadingText, 0);
    const TSurveyFileScanner::TSource telling = [&](std::string& buffer) {
        const std::size_t before = buffer.size();
        const bool more = source(buffer);
        read += buffer.size() - before;
        if (!progress) return more;
        const auto now = std::chrono::steady_clock::now();
        if (now - told >= std::chrono::milliseconds(TSurveyFileReader::ProgressPeriodMs)) {
            progress->Step(TSurveyFileReader::ReadingText, percent());
            told = now;
        }
        return more && !progress->StopAsked();
    };
    const bool scanned = TSurveyFileScanner::Scan(telling, restText, pipeline);
    const bool built = pipeline.Finish();
    if (pipeline.Stopped()) return EStream::Stopped;
    if (!scanned || !built) return EStream::Whole;
    if (progress) {
        progress->Step(TSurveyFileReader::ReadingText, percent());
        const auto [raw, logs] = pipeline.Stations();
        progress->Step(TSurveyFileReader::StationsReadText(raw, logs), -1);
    }
    TJson rest;
    std::string restError;
    if (TBoundedJson::Parse(restText, TSurveyFile::MaxDepth, rest, restError) != TBoundedJson::EParse::Done)
        return EStream::Whole;
    std::string().swap(restText);

    // A member named twice: the later list counts, as the later value does
    // in the parsed document.
    const std::vector<TReadList>& lists = pipeline.Lists();
    std::optional<std::size_t> rawList;
    std::map<std::string, std::size_t> logLists;
    for (std::size_t l = 0; l < lists.size(); ++l) {
        if (lists[l].rawStations) rawList = l;
        else logLists[lists[l].log] = l;
    }
    std::deque<TReadBlock>& blocks = pipeline.Blocks();
    const auto firstError = [&blocks](std::size_t list) -> const std::string* {
        for (const TReadBlock& block : blocks)
            if (block.list == list && block.error) return &*block.error;
        return nullptr;
    };
    try {
        TSurveyFileShape::CheckDocument(rest, [&](const std::string* log) -> const std::string* {
            if (!log) return rawList ? firstError(*rawList) : nullptr;
            const auto found = logLists.find(*log);
            return found == logLists.end() ? nullptr : firstError(found->second);
        });
    } catch (const TSurveyFileShape::EError& e) {
        error = TSurveyFile::WrongShapeText(e.what());
        return EStream::WrongShape;
    }

    contents.rest = std::move(rest);
    if (rawList) contents.rawStations.emplace();
    for (const auto& [log, list] : logLists) contents.logStations.try_emplace(log);
    for (TReadBlock& block : blocks) {
        if (rawList && block.list == *rawList) {
            contents.rawStations->push_back(std::move(block.raw));
            contents.rawStationHashes.insert(contents.rawStationHashes.end(), block.hashes.begin(), block.hashes.end());
        } else if (!lists[block.list].rawStations && logLists[lists[block.list].log] == block.list) {
            contents.logStations[lists[block.list].log].push_back(std::move(block.log));
        }
    }
    return EStream::Done;
}

EParse StreamOutcome(EStream stream, std::string& error)
{
    switch (stream) {
    case EStream::Done: return EParse::Done;
    case EStream::WrongShape: return EParse::WrongShape;
    case EStream::Stopped: error = TSurveyFileReader::StoppedText; return EParse::Stopped;
    case EStream::Whole: break;
    }
    return EParse::NotJson;
}

}  // namespace

EParse TSurveyFileReader::Read(const std::string& bytes, TSurveyFileContents& contents, std::string& error,
                               ILoadProgress* progress, std::size_t pieceBytes)
{
    error.clear();
    contents = TSurveyFileContents();
    std::string decoded;
    const std::string_view text = TSurveyFile::Utf8Text(bytes, decoded);
    std::size_t at = 0;
    const auto source = [text, &at, pieceBytes](std::string& buffer) {
        if (at >= text.size()) return false;
        const std::size_t piece = std::min(std::max<std::size_t>(pieceBytes, 1), text.size() - at);
        buffer.append(text.substr(at, piece));
        at += piece;
        return true;
    };
    const EStream stream = ReadStream(source, text.size(), contents, error, progress);
    if (stream != EStream::Whole) return StreamOutcome(stream, error);
    contents = TSurveyFileContents();
    return ReadWhole(text, contents, error);
}

EParse TSurveyFileReader::ReadFile(const std::filesystem::path& path, TSurveyFileContents& contents,
                                   std::string& error, ILoadProgress* progress)
{
    error.clear();
    contents = TSurveyFileContents();
    qvp::TRegularFile file;
    TSurveyFile::Open(path, file);
    std::uint64_t read = 0;
    bool first = true;
    const auto source = [&](std::string& buffer) {
        if (!first) return TSurveyFile::ReadPiece(path, file, buffer, read);
        first = false;
        // The text's encoding by its first bytes: UTF-8 with or without its
        // mark is read here; UTF-16 whole, decoded.
        const std::size_t from = buffer.size();
        bool more = true;
        while (more && buffer.size() - from < 3) more = TSurveyFile::ReadPiece(path, file, buffer, read);
        const std::string_view start = std::string_view(buffer).substr(from);
        if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
            buffer.resize(from);
            return false;
        }
        if (start.starts_with("\xEF\xBB\xBF")) buffer.erase(from, 3);
        return more || buffer.size() > from;
    };
    const EStream stream = ReadStream(source, file.Size(), contents, error, progress);
    if (stream != EStream::Whole) return StreamOutcome(stream, error);

    // Not UTF-8, or not JSON: the whole text, decoded, as it was always read.
    return Read(TSurveyFile::ReadBytes(path), contents, error);
}

std::string TSurveyFileReader::StationsReadText(std::size_t raw, std::size_t logs)
{
    return "Read " + std::to_string(raw) + " raw stations and " + std::to_string(logs) + " survey log stations.";
}
