#include "core/Tool/ToolCache.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/Calibration/CalibrationFiles.h"
#include "core/DataModels/CalibrationCache.h"
#include "core/Logging/LogManager.h"
#include "core/Tool/QVTool.h"
#include "core/common/BoundedJson.h"
#include "platform/RegularFile.h"

namespace fs = std::filesystem;

namespace {

// A cache holds one tool's calibrations and settings: far smaller, a few levels deep.
constexpr std::uint64_t CacheFileBytes = 64ull * 1024 * 1024;
constexpr std::size_t CacheDepth = 64;

constexpr const char* CacheFolderName = "Cache";
constexpr const char* CacheExtension = ".cache";
// What the tool record shows when no serial number was received.
constexpr const char* NoSerialText = "-";

TLogFile& CacheLog()
{
    return TLogManager::Instance().SoftwareLog();
}

// The cache file of a usable serial, or empty after a log line.
std::string CachePathOrLog(const std::string& dataFolder, const std::string& serial)
{
    const std::string path = ToolCacheFilePath(dataFolder, serial);
    if (path.empty())
        CacheLog().Warn("Tool Cache Not Used: Invalid Serial Number \"" + serial + "\"", __FILE__, __LINE__);
    return path;
}

}  // namespace

bool IsToolFileSerial(const std::string& serial)
{
    return serial != NoSerialText && IsPlainSerialNumber(serial);
}

std::string ToolCacheFilePath(const std::string& dataFolder, const std::string& serial)
{
    if (!IsToolFileSerial(serial))
        return {};
    return (fs::path(dataFolder) / CacheFolderName / (serial + CacheExtension)).string();
}

TJson LoadToolCacheFile(const std::string& path)
{
    // Only a regular file (a pipe in its place would hold the tool thread),
    // and no nesting deeper than a cache of ours has: copying the value goes
    // down it on the stack.
    qvp::TRegularFile file;
    std::string text;
    if (file.Open(path, CacheFileBytes) != qvp::TRegularFile::EOpen::Opened || !file.ReadAll(text))
        return TJson::object();
    TJson parsed;
    std::string error;
    if (TBoundedJson::Parse(text, CacheDepth, parsed, error) != TBoundedJson::EParse::Done || !parsed.is_object())
        return TJson::object();
    return parsed;
}

bool WriteToolCacheFile(const std::string& path, const std::string& text)
{
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec))
        fs::create_directories(folder, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
        CacheLog().Error("Could Not Write Tool Cache File " + path, __FILE__, __LINE__);
        return false;
    }
    return true;
}

void SaveToolCache(const std::string& dataFolder, TQVTool& tool)
{
    const std::string path = CachePathOrLog(dataFolder, tool.GetSerialNumberText());
    if (path.empty())
        return;
    TJson object = LoadToolCacheFile(path);
    tool.SaveCalibrationCache(object);
    // A response with bytes that are not UTF-8 is written with replacements
    // rather than failing the save.
    WriteToolCacheFile(path, object.dump(-1, ' ', false, TJson::error_handler_t::replace));
}

bool LoadToolCache(const std::string& dataFolder, TQVTool& tool)
{
    const std::string path = CachePathOrLog(dataFolder, tool.GetSerialNumberText());
    if (path.empty())
        return false;
    return tool.LoadCalibrationCache(LoadToolCacheFile(path));
}

bool LoadCachedCalibration(const std::string& dataFolder, const std::string& serial, TCalibrationCache& cache)
{
    const std::string path = CachePathOrLog(dataFolder, serial);
    if (path.empty())
        return false;
    return cache.ReadJson(LoadToolCacheFile(path));
}
