// SPDX-License-Identifier: MIT
#include "storage/CReadINI.h"

#include "support/FaultyFileOps.h"
#include "support/GTestReport.h"
#include "support/ScriptedPrompt.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace pursekin {
namespace {

using test::FaultyFileOps;
using test::reportToGTest;
using test::ScriptedPrompt;
using test::TempDir;

class SettingsTest : public ::testing::Test
{
protected:
    CReadINI settings(FileOps& ops, const std::string& key)
    {
        CReadINI ini(ops, prompt);
        ini.ININame = file;
        ini.Section = "Variables";
        ini.Key = key;
        return ini;
    }

    /// Reads the key, expecting the "Initialization File Error" box exactly when the value is empty.
    std::string read(const std::string& key, bool expectBox = false)
    {
        prompt.clearRecorded();
        if (expectBox) {
            prompt.answer({PromptAnswer::Ok});
        }
        const std::string value = settings(files, key).ReadINISettings();
        prompt.expectNoMorePrompts();
        EXPECT_EQ(prompt.prompts().size(), expectBox ? 1u : 0u);
        return value;
    }

    void SetUp() override { fs::create_directories(file.parent_path()); }

    TempDir dir;
    fs::path file = dir / "DataFiles" / "appdat.dat";
    PosixFileOps files;
    ScriptedPrompt prompt{reportToGTest};
};

TEST_F(SettingsTest, ReadsAKeyAsTheProfileFunctionsDo)
{
    struct Case
    {
        const char* name;
        std::string content;
        const char* key;
        std::string expected; // empty: the "Initialization File Error" box
    };
    const Case cases[] = {
        {"exact", "[Variables]\r\nAGREEMENT=1\r\n", "AGREEMENT", "1"},
        {"any letter case", "[variables]\r\nmain_color=8279087\r\n", "MAIN_COLOR", "8279087"},
        {"blanks trimmed", "[Variables]\r\n  FONT_NAME =  \tDejaVu Sans  \r\n", "FONT_NAME", "DejaVu Sans"},
        {"bare LF", "[Variables]\nFONT_SIZE=10\n", "FONT_SIZE", "10"},
        {"first of its section", "[Other]\r\nFONT_SIZE=8\r\n[Variables]\r\nFONT_SIZE=12\r\nFONT_SIZE=10\r\n",
         "FONT_SIZE", "12"},
        {"Windows-1252", "[Variables]\r\nFONT_NAME=Caf\xE9\r\n", "FONT_NAME", "Caf\u00E9"},
        {"cut to 254", "[Variables]\r\nFONT_NAME=" + std::string(300, 'x') + "\r\n", "FONT_NAME",
         std::string(254, 'x')},
        {"empty value", "[Variables]\r\nFONT_NAME=\r\n", "FONT_NAME", ""},
        {"blank value", "[Variables]\r\nFONT_NAME=   \r\n", "FONT_NAME", ""},
        {"missing key", "[Variables]\r\nAGREEMENT=1\r\n", "FONT_NAME", ""},
        {"only in another section", "[Other]\r\nFONT_NAME=Arial\r\n[Variables]\r\n", "FONT_NAME", ""},
        {"missing section", "FONT_NAME=Arial\r\n", "FONT_NAME", ""},
        {"double quotes dropped", "[Variables]\r\nFONT_NAME=\"DejaVu Sans\"\r\n", "FONT_NAME", "DejaVu Sans"},
        {"single quotes dropped", "[Variables]\r\nFONT_NAME='DejaVu Sans'\r\n", "FONT_NAME", "DejaVu Sans"},
        {"blanks outside quotes trimmed", "[Variables]\r\nFONT_NAME =  \"Arial\" \t\r\n", "FONT_NAME", "Arial"},
        {"quotes inside kept", "[Variables]\r\nFONT_NAME=Bob's \"Hand\"\r\n", "FONT_NAME", "Bob's \"Hand\""},
        {"unmatched quotes kept", "[Variables]\r\nFONT_NAME=\"Arial'\r\n", "FONT_NAME", "\"Arial'"},
        {"a lone quote kept", "[Variables]\r\nFONT_NAME=\"\r\n", "FONT_NAME", "\""},
        {"empty quotes are an empty value", "[Variables]\r\nFONT_NAME=\"\"\r\n", "FONT_NAME", ""},
        {"bare CR", "[Variables]\rFONT_SIZE=10\rAGREEMENT=1\r", "FONT_SIZE", "10"},
        {"bare CR among CR LF", "[Variables]\r\nFONT_SIZE=8\rFONT_NAME=Arial\r\n", "FONT_NAME", "Arial"},
        {"CR CR LF is an empty line between", "[Variables]\r\r\nFONT_SIZE=12\r\n", "FONT_SIZE", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.writeBytes(file, c.content);
        EXPECT_EQ(read(c.key, c.expected.empty()), c.expected);
    }
}

TEST_F(SettingsTest, AMissingValueShowsTheErrorBoxAndReadsEmpty)
{
    prompt.answer({PromptAnswer::Ok});
    EXPECT_EQ(settings(files, "AGREEMENT").ReadINISettings(), "") << "no settings file at all";
    ASSERT_EQ(prompt.prompts().size(), 1u);
    const auto& box = prompt.prompts()[0];
    EXPECT_EQ(box.text, "Error Number: -2147219990\r\nError Description: Initialization File Error!");
    EXPECT_EQ(box.title, "Initialization File Error");
    EXPECT_EQ(box.buttons, PromptButtons::Ok);
    EXPECT_EQ(box.icon, PromptIcon::Critical);
    prompt.expectNoMorePrompts();
}

TEST_F(SettingsTest, WritesTheKeyAndKeepsEveryOtherLine)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> before; // nothing: no settings file
        const char* key;
        const char* value;
        std::string after;
    };
    const Case cases[] = {
        {"creates file and section", std::nullopt, "Agreement", "1", "[Variables]\r\nAgreement=1\r\n"},
        {"replaces in place, in the caller's spelling",
         "[Variables]\r\nAGREEMENT=0\r\nMAIN_COLOR=8279087\r\nFONT_SIZE=10\r\n", "Main_Color", "255",
         "[Variables]\r\nAGREEMENT=0\r\nMain_Color=255\r\nFONT_SIZE=10\r\n"},
        {"adds at the end of its section",
         "; note\r\n[Other]\r\nMAIN_COLOR=1\r\n\r\n[variables]\r\nFONT_SIZE=10\r\n\r\n[Last]\r\nA = b \r\n",
         "Main_Color", "2",
         "; note\r\n[Other]\r\nMAIN_COLOR=1\r\n\r\n[variables]\r\nFONT_SIZE=10\r\nMain_Color=2\r\n\r\n[Last]\r\n"
         "A = b \r\n"},
        {"adds the section", "[Other]\r\nA=b", "FONT_NAME", "Caf\u00E9",
         "[Other]\r\nA=b\r\n[Variables]\r\nFONT_NAME=Caf\xE9\r\n"},
        {"bare LF becomes CR LF", "[Variables]\nFONT_SIZE=10\n", "FONT_SIZE", "12", "[Variables]\r\nFONT_SIZE=12\r\n"},
        {"bare CR becomes CR LF", "[Variables]\rFONT_SIZE=10\rAGREEMENT=1\r", "FONT_SIZE", "12",
         "[Variables]\r\nFONT_SIZE=12\r\nAGREEMENT=1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        if (c.before) {
            dir.writeBytes(file, *c.before);
        }
        settings(files, c.key).SetINISettings(c.value);
        EXPECT_EQ(dir.readBytes(file), c.after);
    }
}

TEST_F(SettingsTest, AWrittenValueReadsBack)
{
    dir.writeBytes(file, "[Variables]\r\nMAIN_COLOR=1\r\n");
    settings(files, "Main_Color").SetINISettings(16777215);
    settings(files, "FONT_NAME").SetINISettings("  Liberation Serif  ");
    EXPECT_EQ(read("MAIN_COLOR"), "16777215");
    EXPECT_EQ(read("FONT_NAME"), "Liberation Serif");
}

TEST_F(SettingsTest, ARefusedWriteIsSilentAndLeavesTheFileWhole)
{
    const std::string before = "[Variables]\r\nFONT_SIZE=10\r\n";
    const std::string after = "[Variables]\r\nFONT_SIZE=12\r\n";
    dir.writeBytes(file, before);
    settings(files, "FONT_SIZE").SetINISettings("1\U0001F600");
    settings(files, "FONT_SIZE").SetINISettings("1\r\nAGREEMENT=1");
    EXPECT_EQ(dir.readBytes(file), before);

    FaultyFileOps counting;
    settings(counting, "FONT_SIZE").SetINISettings("12");
    int rename = 0;
    for (std::size_t i = 0; i < counting.calls().size(); ++i) {
        if (counting.calls()[i].op == FaultyFileOps::Op::Rename) {
            rename = static_cast<int>(i) + 1;
        }
    }
    ASSERT_GT(rename, 0);
    for (int n = 1; n <= counting.count(); ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        dir.writeBytes(file, before);
        FaultyFileOps ops;
        ops.failAt(n);
        settings(ops, "FONT_SIZE").SetINISettings("12");
        EXPECT_EQ(dir.readBytes(file), n <= rename ? before : after);
        EXPECT_FALSE(dir.exists(file.string() + "_TEMP"));
    }
    EXPECT_TRUE(prompt.prompts().empty());
}

} // namespace
} // namespace pursekin
