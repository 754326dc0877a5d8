// SPDX-License-Identifier: MIT
#include "storage/IniText.h"

#include "budget/AppContext.h"
#include "change/ChangePath.h"
#include "storage/Settings.h"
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
    // The settings file lives in DataFiles; the folder is made so a start can write the file when
    // none exists yet.
    void SetUp() override { fs::create_directories(file.parent_path()); }

    std::unique_ptr<AppContext> start(FileOps& ops)
    {
        // File operations come in as a parameter so a test can pass counting or failing ones. The
        // directory, clock and prompt are the fixture's own.
        return std::make_unique<AppContext>(dir.path(), ops, clock, prompt);
    }

    /// Sets one key as a step of its own, as every settings change is made.
    static bool setAsStep(AppContext& app, SettingKey key, std::string_view value, std::string& error)
    {
        // The step opens before setSetting, and commit is called only when setSetting succeeded.
        ChangePath::Scope step(*app.changes);
        Done done = app.changes->setSetting(key, value);
        if (done) {
            done = step.commit("Change Options");
        }
        // keepRefusal turns the outcome into the returned flag and the error text the tests
        // compare.
        return keepRefusal(done, error);
    }

    TempDir dir;
    fs::path file = dir / "DataFiles" / "appdat.dat";
    PosixFileOps files;
    // A fixed date makes every run see the same day.
    FixedClock clock{Date::fromYmd(2004, 3, 15)};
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
    // Section and key match in any letter case, and blanks around the value are trimmed. The value
    // is cut to 254 characters, and only a matching pair of quotes around it is dropped. Within
    // the section the first line with the key wins. CR, LF and CR LF each end a line, and
    // Windows-1252 bytes come back as UTF-8.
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
        // Each case reads the key from the Variables section of the raw text.
        EXPECT_EQ(ini::value(c.content, "Variables", c.key), c.expected);
    }
}

TEST_F(SettingsTest, StartUpShowsTheErrorBoxOncePerMissingOrEmptyKey)
{
    const std::string box = "Error Number: -2147219990\r\nError Description: Initialization File Error!";
    // The first round has no file; the second writes one before starting.
    for (const bool noFile : {true, false}) {
        SCOPED_TRACE(noFile ? "no settings file at all" : "two keys empty");
        if (!noFile) {
            // MAIN_COLOR is empty and FONT_NAME is missing, so these two keys raise a box.
            dir.writeBytes(file, "[Variables]\r\nAGREEMENT=1\r\nMAIN_COLOR=\r\nFONT_COLOR=0\r\nFONT_SIZE=10\r\n");
        }
        // Five boxes with no file means one box per key read.
        const int boxes = noFile ? 5 : 2;
        prompt.clearRecorded();
        for (int i = 0; i < boxes; ++i) {
            // One Ok answer is queued for each expected box.
            prompt.answer(PromptAnswer::Ok);
        }
        auto app = start(files);
        app->readSettings();
        ASSERT_EQ(prompt.prompts().size(), static_cast<std::size_t>(boxes));
        for (const auto& shown : prompt.prompts()) {
            EXPECT_EQ(shown.text, box);
            EXPECT_EQ(shown.title, "Initialization File Error");
            EXPECT_EQ(shown.buttons, PromptButtons::Ok);
            EXPECT_EQ(shown.icon, PromptIcon::Critical);
        }
        // AGREEMENT=1 and FONT_SIZE=10 are read only in the second round; with no file the font
        // size stays 0.
        EXPECT_EQ(app->AgreementAccepted, !noFile);
        EXPECT_EQ(app->gFontSize, noFile ? 0 : 10);
        EXPECT_EQ(app->gFontName, "");
        // No box beyond the counted ones was shown.
        prompt.expectNoMorePrompts();
    }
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
    // Keys are written in the caller's spelling, and an existing key is replaced in place. A new
    // key goes after its section's last line with content, ahead of the blank line. A missing
    // section is added at the end. Lines are rewritten with CR LF and text goes out as
    // Windows-1252.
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
        EXPECT_EQ(ini::withValue(c.before.value_or(""), "Variables", c.key, c.value), c.after);
    }
    // The same through the change path, on disk: no file at all, then a key replaced in place.
    auto app = start(files);
    std::string error;
    // The first step creates the file along with its section.
    ASSERT_TRUE(setAsStep(*app, setting::Agreement, "1", error)) << error;
    ASSERT_TRUE(setAsStep(*app, setting::FontName, "Caf\u00E9", error)) << error;
    // Each key is written as its setting spells it, and é goes to disk as the single byte E9.
    EXPECT_EQ(dir.readBytes(file), "[Variables]\r\nAgreement=1\r\nFONT_NAME=Caf\xE9\r\n");
    // No file with the _TEMP suffix is left behind after the steps.
    EXPECT_FALSE(dir.exists(file.string() + "_TEMP"));
}

TEST_F(SettingsTest, AWrittenValueReadsBackAfterAStart)
{
    dir.writeBytes(file, "[Variables]\r\nMAIN_COLOR=1\r\n");
    {
        // This app closes at the end of the block, before a fresh Settings reads the file.
        auto app = start(files);
        std::string error;
        ASSERT_TRUE(setAsStep(*app, setting::MainColor, "16777215", error)) << error;
        // The blanks around the font name are gone when the value is read back.
        ASSERT_TRUE(setAsStep(*app, setting::FontName, "  Liberation Serif  ", error)) << error;
        EXPECT_EQ(app->gMainColor, 16777215u) << "the values follow the step at once";
    }
    Settings fresh(files, file);
    ASSERT_TRUE(fresh.load());
    EXPECT_EQ(fresh.text(setting::MainColor), "16777215");
    EXPECT_EQ(fresh.text(setting::FontName), "Liberation Serif");
}

TEST_F(SettingsTest, AValueTheFileCannotHoldIsRefusedAndNothingIsWritten)
{
    const std::string before = "[Variables]\r\nFONT_SIZE=10\r\n";
    dir.writeBytes(file, before);
    auto app = start(files);
    // One value holds a character outside Windows-1252; the other holds a line break that would
    // add a key of its own.
    for (const char* value : {"1\U0001F600", "1\r\nAGREEMENT=1"}) {
        SCOPED_TRACE(value);
        std::string error;
        EXPECT_FALSE(setAsStep(*app, setting::FontSize, value, error));
        EXPECT_FALSE(error.empty());
        // Memory keeps the old value.
        EXPECT_EQ(app->settings->text(setting::FontSize), "10");
    }
    // The file is untouched by either refusal.
    EXPECT_EQ(dir.readBytes(file), before);
    EXPECT_FALSE(app->changes->undoText()) << "a refused change is no step";
}

// A settings write that fails at any file operation is told and not recorded when the step did not happen, and
// kept whole when it did: the file, memory and the history always agree.
TEST_F(SettingsTest, EveryFailedFileOperationLeavesTheSettingsAsTheirFile)
{
    const std::string before = "[Variables]\r\nFONT_SIZE=10\r\n";
    const std::string after = "[Variables]\r\nFONT_SIZE=12\r\n";
    int operations = 0;
    {
        dir.writeBytes(file, before);
        FaultyFileOps counting;
        auto app = start(counting);
        app->settings->load();
        // Counting restarts after load, so only the step's own file operations are counted.
        counting.restartCount();
        std::string error;
        ASSERT_TRUE(setAsStep(*app, setting::FontSize, "12", error)) << error;
        operations = counting.count();
        // The successful step takes more than four file operations.
        ASSERT_GT(operations, 4);
    }
    prompt.allowAny(true); // a tidying-up that failed after the commit is told; whether there is one varies
    // Each counted operation is failed in turn, each time on a fresh file and a fresh app.
    for (int n = 1; n <= operations; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        dir.writeBytes(file, before);
        // Removing history.txt keeps an earlier round's history out of this one.
        fs::remove(dir / "DataFiles" / "history.txt");
        FaultyFileOps ops;
        auto app = start(ops);
        app->settings->load();
        ops.restartCount();
        // Only operation number n of the step fails.
        ops.failAt(n);
        std::string error;
        const bool done = setAsStep(*app, setting::FontSize, "12", error);
        // A step that did not happen leaves error text; one that did leaves none.
        EXPECT_EQ(done, error.empty()) << error;
        EXPECT_EQ(app->settings->text(setting::FontSize), done ? "12" : "10");
        // gFontSize stays at 0 unless the step happened.
        EXPECT_EQ(app->gFontSize, done ? 12 : 0) << "the values are taken only from a step that happened";
        // Undo is offered only for a step that happened.
        EXPECT_EQ(app->changes->undoText().has_value(), done);
        if (!done) {
            EXPECT_EQ(dir.readBytes(file), before);
        } else {
            // After failAt(0), recover() must leave the file holding the committed value, even
            // when the failure came after the commit.
            ops.failAt(0);
            app->changes->recover();
            EXPECT_EQ(dir.readBytes(file), after);
        }
    }
}

} // namespace
} // namespace pursekin
