// The tool object and the per-tool cache file.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Tool/QVTool.h"
#include "core/Tool/ToolCache.h"
#include "platform/Regional.h"
#include "tests/core/Processing/ProcessingFixture.h"
#include "tests/sim/SyntheticStation.h"
#include "tests/support/FedFifo.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A calibration item loaded the way the tool delivers it.
TCalItem GeneratorItem(const std::string& serial)
{
    // The item goes through LoadItem instead of being filled in field by field. Only the serial is
    // chosen here; the other calibration values keep the generator's defaults.
    qvsim::TSynthCalibration cal;
    cal.serial = serial;
    TCalItem item;
    proctest::LoadItem(item, cal);
    return item;
}

}  // namespace

// One tool object is carried through the whole test, so each block depends on what the block
// before it left behind: placeholders, then a digest, then an active calibration, then a reset.
TEST(ToolObject, IdentityResetAndCalibrationOfItsSerial)
{
    // The expected texts "2.105" and "3.0" contain a decimal point, so the separator is pinned for
    // this scope whatever the regional settings of the machine are.
    qvp::TDecimalSeparatorOverride dot{'.'};
    TTempDir data;
    TQVTool tool(data.Path().string());
    EXPECT_EQ(tool.GetName(), "Quovane");
    EXPECT_EQ(tool.Calibration().GetFolder(), (data.Path() / "Calibrations").string());

    // The stale entry shows that WriteIdentity replaces the content of the vector: four texts come
    // back, not five with "old" in front.
    std::vector<std::string> lines{"old"};
    tool.WriteIdentity(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"-", "-", "-", "0xFFFFFFFF"}));

    // The sixth argument is the flag word, which returns as the fourth identity text. The hardware
    // number 3 is written with one decimal, as "3.0".
    tool.SetDigest("QV3012", 2.105, 3, 40, 0x12AB34CD, 0xFFFFFFFE, 0);
    tool.SetSystemInfo(12.0, 24.0, 11.9, 150, 40);
    IToolInfo& panel = tool;
    panel.WriteIdentity(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"QV3012", "2.105", "3.0", "0xFFFFFFFE"}));
    EXPECT_TRUE(panel.IsInfoValid());

    // A digest with a serial is not enough. The answer also needs an active calibration that
    // carries the same serial.
    EXPECT_FALSE(tool.HasCalibrationForSerial());
    tool.Calibration().Activate(GeneratorItem("QV3012"));
    EXPECT_TRUE(tool.HasCalibrationForSerial());
    // Only the serial differs from the digest above. The calibration stays active, so the answer
    // has to follow a comparison with the current serial and not a result kept from Activate.
    tool.SetDigest("QV3013", 2.105, 3, 40, 0x12AB34CD, 0xFFFFFFFE, 0);
    EXPECT_FALSE(tool.HasCalibrationForSerial()) << "another tool now";
    // Back to the matching serial, so that the reset below really has a digest and an active
    // calibration to drop.
    tool.SetDigest("QV3012", 2.105, 3, 40, 0x12AB34CD, 0xFFFFFFFE, 0);

    // The survey is started before the reset; otherwise the last check could not show that
    // ResetInfo leaves the survey state alone.
    tool.StartSurvey(true);
    panel.ResetInfo();
    EXPECT_FALSE(tool.IsInfoValid());
    EXPECT_EQ(tool.GetSerialNumberText(), "-");
    EXPECT_FALSE(tool.Calibration().IsActiveValid());
    EXPECT_TRUE(tool.IsInSurvey()) << "the survey state is not tool information";
}

TEST(ToolCache, NamesFilesOnlyByPlainSerialNumbers)
{
    EXPECT_EQ(ToolCacheFilePath("/data", "QV3012"), "/data/Cache/QV3012.cache");
    // An empty path is the refusal. It covers the empty serial, the placeholder "-", path
    // characters, a space, and "QV30123456", which has ten characters where the accepted "QV3012"
    // has six.
    for (const char* serial : {"", "-", "../x", "a/b", "QV30123456", "QV 1", ".."})
        EXPECT_EQ(ToolCacheFilePath("/data", serial), "") << serial;
}

// A save keeps every other member of the file and puts "Calibration" last;
// a file that holds no object is replaced by one holding only "Calibration".
TEST(ToolCache, SaveKeepsOtherMembersAndReplacesWhatIsNoObject)
{
    // An empty string in before means a file of zero bytes, which is a different case from
    // nullopt, where not even the Cache folder exists.
    struct TCase {
        const char* what;
        std::optional<std::string> before;  // nullopt: no file
        std::string after;
    };
    // In this raw string \r\n stays as backslash sequences, the way JSON escapes them in the file.
    // The ordinary literals passed to SetCalibration below hold real line-end characters.
    const std::string entry = R"("Calibration":{"Cal Checksum":"0A1B2C3D","Cal Response":"N\r\n:0A1B2C3D>"})";
    const std::vector<TCase> cases = {
        {"no file", std::nullopt, "{" + entry + "}"},
        {"other members", R"({"Calibration":{"Cal Checksum":"old"},"Kept":"1","Also":[2,3]})",
         R"({"Kept":"1","Also":[2,3],)" + entry + "}"},
        {"an array", "[1]", "{" + entry + "}"},
        {"a number", "7", "{" + entry + "}"},
        {"not JSON", "Calibration: none", "{" + entry + "}"},
        {"empty", "", "{" + entry + "}"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir data;
        const fs::path file = data.Path() / "Cache" / "QV3012.cache";
        if (c.before) {
            fs::create_directories(file.parent_path());
            WriteFileBytes(file, *c.before);
        }
        TQVTool tool(data.Path().string());
        tool.SetDigest("QV3012", 2.105, 3, 40, 0x0A1B2C3D, 0xFFFFFFFF, 0);
        // The "other members" case does have a "Calibration" entry, but with a checksum and no
        // response, and such a half entry must not load.
        EXPECT_FALSE(LoadToolCache(data.Path().string(), tool)) << "no complete entry before the save";
        tool.Calibration().SetCalibration("0A1B2C3D", "N\r\n:0A1B2C3D>");
        SaveToolCache(data.Path().string(), tool);
        // The bytes are compared, so member order and the absence of white space count as well as
        // the values.
        EXPECT_EQ(ReadFileBytes(file), c.after);

        // A second tool starts without a calibration, so what it reports after loading can only
        // have come from the file.
        TQVTool later(data.Path().string());
        later.SetDigest("QV3012", 2.105, 3, 40, 0x0A1B2C3D, 0xFFFFFFFF, 0);
        EXPECT_TRUE(LoadToolCache(data.Path().string(), later));
        EXPECT_EQ(later.Calibration().GetCalChecksum(), "0A1B2C3D");
        EXPECT_EQ(later.Calibration().GetCalResponse(), "N\r\n:0A1B2C3D>");
    }
}

// A pipe in the cache's place is not opened (it would hold the tool thread
// until someone wrote to it), and a cache nested deeper than any of ours is
// not taken: copying it would go down every level on the stack.
TEST(ToolCache, WhatIsNoFileOrNestedTooDeepReadsAsAnEmptyCache)
{
    TTempDir data;
    const std::filesystem::path folder = data.Path();
    WriteFileBytes(folder / "good.cache", R"({"QV3012": {"a": [1, 2]}})");
    // The pipe offers text that would parse to a non-empty object, so an empty result means that
    // the pipe was refused for what it is, not for its content.
    const TFedFifo pipe(folder / "pipe.cache", R"({"QV3012": {}})");
    // A thousand opening brackets are matched by a thousand closing ones. The text is well-formed
    // JSON, so depth is the only reason left to refuse it.
    const std::size_t levels = 1000;
    WriteFileBytes(folder / "deep.cache",
                   R"({"QV3012": )" + std::string(levels, '[') + std::string(levels, ']') + "}");
    // The control case: three levels of nesting in an ordinary file are read back unchanged.
    EXPECT_EQ(LoadToolCacheFile((folder / "good.cache").string()), TJson::parse(R"({"QV3012": {"a": [1, 2]}})"));
    for (const char* name : {"pipe.cache", "deep.cache"})
        EXPECT_EQ(LoadToolCacheFile((folder / name).string()), TJson::object()) << name;
}

TEST(ToolCache, ASerialThatCannotNameAFileReadsAndWritesNothing)
{
    TTempDir data;
    for (const char* serial : {"", "../x"}) {
        SCOPED_TRACE(serial);
        TQVTool tool(data.Path().string());
        tool.SetDigest(serial, 2.105, 3, 40, 1, 0xFFFFFFFF, 0);
        // The calibration is complete, so the serial alone keeps SaveToolCache from writing.
        tool.Calibration().SetCalibration("00000001", "N\r\n:00000001>");
        SaveToolCache(data.Path().string(), tool);
        EXPECT_FALSE(LoadToolCache(data.Path().string(), tool));
        EXPECT_FALSE(LoadCachedCalibration(data.Path().string(), serial, tool.Calibration()));
    }
    // Not even the Cache folder may appear. A file for "../x" placed under Cache would resolve to
    // x.cache directly in this folder, so the check would notice that too.
    EXPECT_TRUE(fs::is_empty(data.Path()));
}
