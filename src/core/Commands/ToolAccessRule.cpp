/*
 * Parses a text table that maps a pair of numbers to an answer and keeps it in one shared object
 * behind a mutex. The path comes from the options, handed over by a settings hook, and goes
 * through LoadFile, which empties the table, reads and parses into a local map and installs that
 * map only when it is complete. A failed load therefore leaves no rule at all, and lookups then
 * give no answer.
 */
#include "core/Commands/ToolAccessRule.h"

#include <cerrno>
#include <sstream>

#include "core/Logging/LogManager.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "platform/RegularFile.h"

TToolAccessRule& TToolAccessRule::Instance()
{
    static TToolAccessRule rule;
    return rule;
}

bool TToolAccessRule::LoadFile(const std::string& path, std::string& error)
{
    // Cleared before the file is opened, so each failing return below leaves the rule unconfigured
    // instead of still answering from an earlier file.
    Clear();
    // Looked at and read on one descriptor: a path swapped for a pipe after a
    // look would hold the tool thread until someone wrote to it.
    qvp::TRegularFile file;
    std::string text;
    switch (file.Open(path, MaxFileBytes)) {
    case qvp::TRegularFile::EOpen::Opened: break;
    case qvp::TRegularFile::EOpen::TooLarge: error = "Access Rule File Too Large: " + path; return false;
    case qvp::TRegularFile::EOpen::CannotOpen: error = "Access Rule File Not Readable: " + path; return false;
    default: error = "Access Rule File Not Found: " + path; return false;
    }
    // The size limit can still be hit while reading, after Open accepted the file; EFBIG tells
    // that apart from other read faults.
    if (!file.ReadAll(text)) {
        error = (file.Error() == EFBIG ? "Access Rule File Too Large: " : "Access Rule File Not Readable: ") + path;
        return false;
    }
    std::map<std::pair<int, int>, int> table;
    if (!ParseTable(text, table, error)) return false;
    // Text with nothing but blanks and comments parses without error, but an empty table is what
    // IsConfigured takes for no rule.
    if (table.empty()) {
        error = "Access Rule File Empty: " + path;
        return false;
    }
    SetTable(std::move(table));
    return true;
}

bool TToolAccessRule::ParseTable(const std::string& text, std::map<std::pair<int, int>, int>& table,
                                 std::string& error)
{
    table.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        // Only blank and comment lines are passed over: a mistyped line that
        // were skipped would only show up when the tool asks for it.
        if (line.find_first_not_of(" \t\r\v\f") == std::string::npos) continue;
        std::istringstream fields(line);
        int first = 0, second = 0, answer = 0;
        std::string rest;
        // The read into `rest` must fail, which refuses a fourth field or a tail such as "45x".
        // The insert comes last, so only rows in range reach the table, and it refuses a repeated
        // pair even when the answer is the same. "12 3 045" stores 45 under {12, 3}.
        if (!(fields >> first >> second >> answer) || (fields >> rest) || first < 0 || first > 99 || second < 0 ||
            second > 9 || answer < 0 || answer > 999 || !table.emplace(std::pair{first, second}, answer).second) {
            error = "Access Rule File Line " + std::to_string(number) + " Invalid";
            table.clear();
            return false;
        }
    }
    return true;
}

void TToolAccessRule::SetTable(std::map<std::pair<int, int>, int> table)
{
    WriteLocked(Mutex, Table, std::move(table));
}

void TToolAccessRule::Clear()
{
    WriteLocked(Mutex, Table, std::map<std::pair<int, int>, int>{});
}

bool TToolAccessRule::IsConfigured()
{
    TMXLock lock(Mutex);
    return !Table.empty();
}

std::optional<int> TToolAccessRule::Answer(int first, int second)
{
    TMXLock lock(Mutex);
    const auto it = Table.find({first, second});
    if (it == Table.end()) return std::nullopt;
    return it->second;
}

bool LoadAccessRuleFromOptions(const TOptionSettings& options)
{
    TToolAccessRule& rule = TToolAccessRule::Instance();
    const std::string path = options.AccessRuleFilePath();
    if (path.empty()) {
        // Without this, a rule from previously loaded settings would stay in force.
        rule.Clear();
        TLogManager::Instance().SoftwareLog().Warn("Access Rule File Not Set", __FILE__, __LINE__);
        return false;
    }
    std::string error;
    if (!rule.LoadFile(path, error)) {
        TLogManager::Instance().SoftwareLog().Error(error, __FILE__, __LINE__);
        return false;
    }
    TLogManager::Instance().SoftwareLog().Info("Access Rule Loaded", __FILE__, __LINE__);
    return true;
}

void InstallAccessRuleLoading()
{
    TSettingsManager::SetIniLoadedHook(
        [](const TSettingsManager& settings) { LoadAccessRuleFromOptions(settings.GetOptionSettings()); });
}
