// Fuzz target: INI files as the program reads them. The bytes are the
// settings file "ZD4KSettings.ini": first every section and key is read from
// one batched read of the file, a few of them also key by key, the way the
// window placement ("FormStates.ini") and the grid column layouts
// ([StringGridColumns]) read theirs; then a settings manager loads the file
// (with the access rule file it may name) and saves it. Whatever the bytes:
// a file that cannot be read as INI is refused on save and left as it was;
// otherwise the save keeps every section and key of the file, and loading
// and saving that file again writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "core/Commands/ToolAccessRule.h"
#include "core/Logging/LogManager.h"
#include "core/Settings/SettingsManager.h"
#include "core/common/IniFile.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

std::string folder;
std::string path;

std::string ReadFile()
{
    return ReadFuzzFile(path);
}

// Read key by key, each read parses the whole file again: the first key is
// also read that way, to check it answers as the batched read does.
constexpr int MaxEachCallReads = 1;

std::set<std::pair<std::string, std::string>> ReadEverything(const std::string& file)
{
    const TIniFile ini(file, TIniFile::EMode::Batched);
    const TIniFile eachCall(file);
    std::set<std::pair<std::string, std::string>> names;
    int reads = 0;
    for (const std::string& section : ini.ReadSections()) {
        names.emplace(section, std::string());
        for (const std::string& key : ini.ReadSection(section)) {
            names.emplace(section, key);
            const std::string text = ini.ReadString(section, key, "-");
            (void)ini.ReadInteger(section, key, -1);
            (void)ini.ReadFloat(section, key, -1.0);
            if (++reads <= MaxEachCallReads && eachCall.ReadString(section, key, "-") != text)
                FuzzFail("a batched read answers as a read of the file on its own");
        }
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TLogManager::Instance().SoftwareLog().SetLevel(LogError);
    folder = MakeFuzzFolder();
    path = TSettingsManager(folder).IniFilePath();
    InstallAccessRuleLoading();
    return 0;
}

// Nothing writes the software log here: its lines (an access rule file that
// will not load is an error) are dropped before the input ends. Kept queued,
// they outlived the input, and each input then looked to the fuzzer like a
// possible leak, checked by running it again and scanning the whole heap.
struct TDropLogLines {
    ~TDropLogLines() { TLogManager::Instance().SoftwareLog().DiscardQueued(); }
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TDropLogLines dropLogLines;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    WriteFuzzFile(path, bytes);
    const auto names = ReadEverything(path);

    TSettingsManager settings(folder);
    try {
        settings.SaveIni();
    } catch (const EIniFileError& e) {
        if (std::string(e.what()).empty() || ReadFile() != bytes)
            FuzzFail("a file that cannot be read is refused with a message and left as it was");
        return 0;
    }
    const TIniFile saved(path, TIniFile::EMode::Batched);
    for (const auto& [section, key] : names)
        if (key.empty() ? !saved.SectionExists(section) : !saved.ValueExists(section, key)) {
            std::fprintf(stderr, "lost [%s] %s\n", section.c_str(), key.c_str());
            FuzzFail("saving the settings keeps every section and key of the file");
        }
    const std::string once = ReadFile();
    TSettingsManager again(folder);
    again.SaveIni();
    if (ReadFile() != once)
        FuzzFail("loading and saving the saved file again writes the same bytes");
    return 0;
}
