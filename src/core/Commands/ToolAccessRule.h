#pragma once
// The tool's access rule: which three-digit answer the tool expects for its
// two challenge numbers. The rule is the tool maker's and is never built into
// the program; it comes from a rule file named in the configuration, a table
// of lines "first second answer" (first 0..99, second 0..9, answer 0..999;
// '#' starts a comment). Without one, the handshake fails.
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/common/MXLock.h"

class TToolAccessRule {
public:
    static constexpr std::size_t MaxFileBytes = 64 * 1024;

    // The rule the program uses.
    static TToolAccessRule& Instance();

    TToolAccessRule() = default;

    // Replaces the rule with the file's table. On any fault (missing, not a
    // regular file, too large, a bad or repeated line) the rule is left
    // unconfigured and `error` says why.
    bool LoadFile(const std::string& path, std::string& error);
    // The table of a rule file's text. Blank lines and '#' comments are
    // passed over; any other line that is not three numbers in range, or
    // repeats a pair, refuses the whole text ("Access Rule File Line N
    // Invalid") and leaves `table` empty. An empty table is not refused here.
    static bool ParseTable(const std::string& text, std::map<std::pair<int, int>, int>& table, std::string& error);
    void SetTable(std::map<std::pair<int, int>, int> table);
    void Clear();
    bool IsConfigured();
    // No answer when unconfigured or when the table lacks the pair.
    std::optional<int> Answer(int first, int second);

private:
    TMutex Mutex;
    std::map<std::pair<int, int>, int> Table;
};

class TOptionSettings;

// Puts the rule file named by the options into force; with none named, or
// one that cannot be read, the handshake refuses (logged here once, and at
// every refusal).
bool LoadAccessRuleFromOptions(const TOptionSettings& options);

// Makes every TSettingsManager::LoadIni load the rule file it names.
void InstallAccessRuleLoading();
