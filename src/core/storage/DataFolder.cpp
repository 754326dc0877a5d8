// SPDX-License-Identifier: MIT
#include "storage/DataFolder.h"

#include "common/Paths.h"

namespace pursekin {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> nonEmpty(const DataFolderInputs& inputs, const std::string& name)
{
    if (!inputs.environment) {
        return std::nullopt;
    }
    std::optional<std::string> value = inputs.environment(name);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

// Absolute and without "." or ".." or a trailing slash, so messages name the folder plainly.
fs::path cleaned(const fs::path& folder, const fs::path& currentDir)
{
    fs::path p = (folder.is_absolute() ? folder : currentDir / folder).lexically_normal();
    if (p.filename().empty() && p.has_parent_path() && p != p.root_path()) {
        p = p.parent_path();
    }
    return p;
}

bool anyTableIn(FileOps& files, const fs::path& dataFiles)
{
    for (std::string_view table : datafolder::TableFiles) {
        if (files.exists(dataFiles / table)) {
            return true;
        }
    }
    return false;
}

// Copies `from` to `to` unless `to` exists; a missing `from` is nothing to copy.
bool copyIfMissing(FileOps& files, const fs::path& from, const fs::path& to, std::string& error)
{
    if (files.exists(to) || !files.exists(from)) {
        return true;
    }
    std::string why;
    const std::optional<std::string> bytes = files.readAll(from, why);
    if (!bytes) {
        error = why;
        return false;
    }
    if (!writeFileAtomically(files, to, *bytes, why)) {
        error = why;
        return false;
    }
    return true;
}

// The old budget comes over whole or not at all: copied into a folder of its own beside DataFiles, which then
// takes DataFiles' place in two renames. A start cut short anywhere leaves DataFiles without tables, so the next
// start copies again from the old files, which are never changed.
bool moveOldBudget(FileOps& files, FolderOps& folders, const fs::path& oldDataFiles, const fs::path& dataFiles,
                   std::string& error)
{
    const fs::path staging = fs::path(dataFiles).concat(".moving");
    const fs::path replaced = fs::path(dataFiles).concat(".replaced");
    if (!folders.removeAll(staging, error) || !folders.removeAll(replaced, error) ||
        !folders.createDirectories(staging, error)) {
        return false;
    }
    for (std::string_view table : datafolder::TableFiles) {
        // A table's "bk" copy is the table itself when a save was cut short before its last step.
        for (const std::string& name : {std::string(table), std::string(table) + "bk"}) {
            if (!copyIfMissing(files, oldDataFiles / name, staging / name, error)) {
                return false;
            }
        }
    }
    // What this data folder already holds besides tables (the settings, format files) is kept.
    for (const std::string_view name :
         {"appdat.dat", "category_format.txt", "budget_format.txt", "expense_format.txt", "income_format.txt"}) {
        if (!copyIfMissing(files, oldDataFiles / name, staging / name, error) ||
            !copyIfMissing(files, dataFiles / name, staging / name, error)) {
            return false;
        }
    }
    if (!files.rename(dataFiles, replaced, error) || !files.rename(staging, dataFiles, error) ||
        !files.syncDirectory(dataFiles.parent_path(), error)) {
        return false;
    }
    // Only copies are left in the replaced folder; one that stays is removed at the next move.
    std::string ignored;
    folders.removeAll(replaced, ignored);
    return true;
}

std::string cannotUse(const fs::path& dataDir, const std::string& why)
{
    return "Pursekin cannot use its data folder " + dataDir.string() + ".\n\n" + why +
           "\n\nMake the folder writable, or start Pursekin with --data-dir and a folder you can write to. Nothing "
           "of your budget was changed.";
}

} // namespace

DataFolderPlace chooseDataFolder(const DataFolderInputs& inputs, FolderOps& folders)
{
    DataFolderPlace place;
    const fs::path exeDir = cleaned(inputs.executableDir, inputs.currentDir);
    const fs::path installed = (exeDir.parent_path() / "share" / "pursekin").lexically_normal();
    place.shippedDir = folders.isDirectory(installed) ? installed : exeDir;

    if (inputs.dataDirOption && !inputs.dataDirOption->empty()) {
        place.source = DataFolderSource::CommandLine;
        place.dataDir = cleaned(*inputs.dataDirOption, inputs.currentDir);
    } else if (const auto env = nonEmpty(inputs, std::string(datafolder::EnvironmentVariable))) {
        place.source = DataFolderSource::Environment;
        place.dataDir = cleaned(*env, inputs.currentDir);
    } else if (folders.exists(exeDir / datafolder::PortableMarker)) {
        place.source = DataFolderSource::Portable;
        place.dataDir = exeDir;
    } else {
        place.source = DataFolderSource::PerUser;
        const auto xdg = nonEmpty(inputs, "XDG_DATA_HOME");
        const auto home = nonEmpty(inputs, "HOME");
        // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
        if (xdg && fs::path(*xdg).is_absolute()) {
            place.dataDir = cleaned(fs::path(*xdg) / "pursekin", inputs.currentDir);
        } else if (home && fs::path(*home).is_absolute()) {
            place.dataDir = cleaned(fs::path(*home) / ".local" / "share" / "pursekin", inputs.currentDir);
        } else {
            place.error = "Pursekin cannot tell where to keep your budget: neither XDG_DATA_HOME nor HOME is set. "
                          "Start it with --data-dir and the folder to use.";
        }
    }
    return place;
}

DataFolderOpening openDataFolder(const DataFolderInputs& inputs, FolderOps& folders, FileOps& files,
                                 DataFolderLock& lock)
{
    DataFolderOpening opening;
    opening.place = chooseDataFolder(inputs, folders);
    const DataFolderPlace& place = opening.place;
    if (place.dataDir.empty()) {
        opening.message = place.error;
        return opening;
    }
    const fs::path& dataDir = place.dataDir;
    const fs::path dataFiles = dataDir / "DataFiles";
    std::string why;
    // The lock lives in the folder, so the folder must exist first; making it changes nothing for a Pursekin that
    // already has it open.
    const bool existed = folders.exists(dataDir);
    if (!folders.createDirectories(dataDir, why)) {
        opening.message = cannotUse(dataDir, why);
        return opening;
    }
    switch (lock.take(dataDir, why)) {
    case DataFolderLock::Result::Taken:
        break;
    case DataFolderLock::Result::HeldElsewhere:
        opening.status = DataFolderOpening::Status::AlreadyOpen;
        opening.message = "Your budget in " + dataDir.string() +
                          " is already open in another Pursekin window.\n\nUse that window, or close it and start "
                          "Pursekin again. Two at once would overwrite each other's changes, so this one ends "
                          "without changing anything.";
        return opening;
    case DataFolderLock::Result::Failed:
        opening.message = cannotUse(dataDir, why);
        return opening;
    }
    // The budget is the user's alone. A folder made now is made private silently; one that an earlier version
    // left open to other users is closed once, and the user told. The portable folder is the program's own and
    // is left as its owner set it up. Failing to change the permissions stops nothing.
    const bool privateFolder = place.source != DataFolderSource::Portable;
    bool tightened = false;
    std::string tightenedMessage;
    if (privateFolder && folders.makePrivate(dataDir, tightened, why) && tightened && existed) {
        tightenedMessage = "Pursekin made its data folder " + dataDir.string() +
                           " and the files in it readable by you alone; until now other users of this computer "
                           "could read your budget there.";
    }
    const auto fail = [&](const std::string& reason) {
        lock.release();
        opening.message = cannotUse(dataDir, reason);
        return opening;
    };
    // Checked now rather than at the first save, which would fail with the user's change already typed in.
    if (!folders.isWritable(dataDir, why)) {
        return fail(why);
    }
    for (const char* sub : {"DataFiles", "Text", "html"}) {
        if (!folders.createDirectories(dataDir / sub, why) || !folders.isWritable(dataDir / sub, why)) {
            return fail(why);
        }
    }

    // The budget of earlier versions lived in the build tree, beside the executable, where a rebuild or a fresh
    // clone loses it. Copied, never moved: the old files stay until the user has seen the new place work.
    const fs::path oldDataFiles = place.shippedDir / "DataFiles";
    const bool moveOld = place.source == DataFolderSource::PerUser && place.shippedDir != dataDir &&
                         !anyTableIn(files, dataFiles) && anyTableIn(files, oldDataFiles);
    if (moveOld) {
        if (!moveOldBudget(files, folders, oldDataFiles, dataFiles, why)) {
            return fail("Your budget could not be copied from " + oldDataFiles.string() + ": " + why +
                        "\n\nPursekin tries again at its next start.");
        }
        opening.message = "Pursekin now keeps your budget in " + dataDir.string() +
                          ", where rebuilding or deleting the program cannot touch it.\n\nYour tables and settings "
                          "were copied there from " +
                          oldDataFiles.string() +
                          ". The old files were left as they were; once you have checked your budget in its new "
                          "place, you may delete them.";
    }
    if (!tightenedMessage.empty()) {
        opening.message += (opening.message.empty() ? "" : "\n\n") + tightenedMessage;
    }

    if (place.shippedDir != dataDir) {
        for (std::string_view shipped : datafolder::ShippedFiles) {
            if (!copyIfMissing(files, programPath(place.shippedDir, shipped), programPath(dataDir, shipped), why)) {
                return fail(why);
            }
        }
    }
    if (privateFolder) {
        // What this start made (the folders inside, the copies) follows the folder.
        bool madeNow = false;
        std::string ignored;
        folders.makePrivate(dataDir, madeNow, ignored);
    }
    opening.status = DataFolderOpening::Status::Ready;
    return opening;
}

std::optional<std::filesystem::path> openDataFolderForUser(const DataFolderInputs& inputs, FolderOps& folders,
                                                           FileOps& files, DataFolderLock& lock, PromptService& prompt)
{
    const DataFolderOpening opening = openDataFolder(inputs, folders, files, lock);
    switch (opening.status) {
    case DataFolderOpening::Status::Ready:
        if (!opening.message.empty()) {
            prompt.show(opening.message, "", PromptButtons::Ok, PromptIcon::Information);
        }
        return opening.place.dataDir;
    case DataFolderOpening::Status::AlreadyOpen:
        prompt.show(opening.message, "", PromptButtons::Ok, PromptIcon::Warning);
        return std::nullopt;
    case DataFolderOpening::Status::Failed:
        break;
    }
    prompt.show(opening.message, "", PromptButtons::Ok, PromptIcon::Critical);
    return std::nullopt;
}

} // namespace pursekin
