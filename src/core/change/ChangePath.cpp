// SPDX-License-Identifier: MIT
#include "change/ChangePath.h"

#include "change/ChangePathParts.h"
#include "common/Paths.h"
#include "storage/TextTableNames.h"
#include "storage/cTextTable.h"

#include <stdexcept>

#include <algorithm>

namespace pursekin {

using changepath::CommitHeader;
using changepath::withSuffix;

// Gives name and text pairs for the cursor's current record, in storedFields order.
RecordValues recordValues(const RecordView& rs)
{
    RecordValues values;
    for (const int i : texttable::storedFields(rs)) {
        std::string text;
        rs.AppendText(i, text);
        values.emplace_back(rs.Field(i).name, std::move(text));
    }
    return values;
}

// The history file lives under the data directory and is opened through the same FileOps as the
// tables.
ChangePath::ChangePath(FileOps& files, const Clock& clock, PromptService& prompt, std::filesystem::path dataDir,
                       Settings& settings)
    : files_(files), clock_(clock), prompt_(prompt), dataDir_(std::move(dataDir)), settings_(settings),
      history_(files, programPath(dataDir_, "\\DataFiles\\history.txt"))
{
}

std::filesystem::path ChangePath::dataFile(std::string_view name) const
{
    return programPath(dataDir_, "\\DataFiles\\" + std::string(name));
}

std::filesystem::path ChangePath::commitRecordFile() const
{
    return dataFile("change-in-progress.txt");
}

void ChangePath::registerTable(TableKind kind, cTextTable& table)
{
    // Settings are never kept in tables_; they are reached through settings_.
    if (kind != TableKind::Settings) {
        tables_[static_cast<std::size_t>(kind)] = &table;
    }
}

void ChangePath::unregisterTable(TableKind kind, const cTextTable& table)
{
    // The slot is cleared only if it still holds this table, so a table that was replaced cannot
    // clear its successor.
    if (kind != TableKind::Settings && tables_[static_cast<std::size_t>(kind)] == &table) {
        tables_[static_cast<std::size_t>(kind)] = nullptr;
    }
}

void ChangePath::refresh(TableKind kind)
{
    if (cTextTable* t = registered(kind)) {
        t->Refresh();
    }
}

cTextTable* ChangePath::registered(TableKind kind) const
{
    return kind == TableKind::Settings ? nullptr : tables_[static_cast<std::size_t>(kind)];
}

cTextTable& ChangePath::tableOf(TableKind kind) const
{
    cTextTable* table = registered(kind);
    if (!table) {
        // Every table is made before anything can change it; a step naming one that is not is a programming error.
        throw std::logic_error("the " + std::string(tableName(kind)) + " table is not open");
    }
    return *table;
}

Settings& ChangePath::settings() const
{
    return settings_;
}

bool ChangePath::prepare(TableKind kind, std::string& error)
{
    // Settings prepare through their own object and report its error text.
    if (kind == TableKind::Settings) {
        if (!settings().prepareSave()) {
            error = settings().errorText();
            return false;
        }
        return true;
    }
    cTextTable& table = tableOf(kind);
    if (!table.prepareSave()) {
        // An empty error text is replaced by a message that names the data file.
        error = table.errorText().empty() ? "Could not save " + table.dataFile().string() + "." : table.errorText();
        return false;
    }
    return true;
}

bool ChangePath::place(TableKind kind, std::string& error)
{
    return kind == TableKind::Settings ? settings().placePrepared(error) : tableOf(kind).placePrepared(error);
}

std::filesystem::path ChangePath::storedFile(TableKind kind) const
{
    // Settings are stored in appdat.dat; each table in its tableName with .txt added.
    return dataFile(kind == TableKind::Settings ? std::string("appdat.dat") : std::string(tableName(kind)) + ".txt");
}

// Settings come back as a single field holding historyText. A table record is found by id, which
// moves that table's cursor.
std::optional<RecordValues> ChangePath::valuesOf(TableKind kind, std::int32_t id) const
{
    if (kind == TableKind::Settings) {
        return RecordValues{{std::string(SettingsTextField), settings().historyText()}};
    }
    cTextTable& table = tableOf(kind);
    if (!table.Find(id)) {
        return std::nullopt;
    }
    return recordValues(table.rs());
}

// ---- gathering ----

void ChangePath::noteBefore(TableKind kind, std::int32_t id)
{
    // Only the first note of a record counts, so its before is the state at the start of the step.
    // A table's values are read from its current record, not looked up by id, so the caller must
    // have the cursor on that record.
    if (notedAt_.count({kind, id}) > 0) {
        return;
    }
    notedAt_[{kind, id}] = noted_.size();
    noted_.push_back(
        Noted{kind, id, kind == TableKind::Settings ? valuesOf(kind, id) : recordValues(tableOf(kind).rs())});
}

Done ChangePath::setSetting(SettingKey key, std::string_view value)
{
    return setSetting(key.section, key.name, value);
}

Done ChangePath::setSetting(std::string_view section, std::string_view key, std::string_view value)
{
    noteBefore(TableKind::Settings, SettingsRecordId);
    if (!settings().set(section, key, value)) {
        return refused(settings().errorText());
    }
    return {};
}

// A record noted this way has no before values, which is what makes describe and recordName treat
// it as an addition.
void ChangePath::noteAdded(TableKind kind, std::int32_t id)
{
    if (notedAt_.count({kind, id}) > 0) {
        return;
    }
    notedAt_[{kind, id}] = noted_.size();
    noted_.push_back(Noted{kind, id, std::nullopt});
}

bool ChangePath::touches(TableKind kind) const
{
    return std::any_of(noted_.begin(), noted_.end(), [kind](const Noted& n) { return n.table == kind; });
}

void ChangePath::dropTables(const std::vector<TableKind>& tables)
{
    // A table with a prepared file drops that file; any other table reverts to what its file
    // holds.
    for (const TableKind kind : tables) {
        if (kind == TableKind::Settings) {
            settings().abandonPrepared();
            continue;
        }
        cTextTable& table = tableOf(kind);
        if (table.hasPrepared()) {
            table.abandonPrepared();
        } else {
            table.revert();
        }
    }
}

void ChangePath::discard()
{
    // Each touched table is listed once, in first-noted order. The notes are cleared before the
    // tables are dropped.
    std::vector<TableKind> touched;
    for (const Noted& n : noted_) {
        if (std::find(touched.begin(), touched.end(), n.table) == touched.end()) {
            touched.push_back(n.table);
        }
    }
    noted_.clear();
    notedAt_.clear();
    dropTables(touched);
}

ChangePath::Scope::Scope(ChangePath& path) : path_(path)
{
    // holds_ counts the scopes now open, so steps can be gathered inside one another.
    ++path_.holds_;
}

ChangePath::Scope::~Scope()
{
    // A scope that committed has already taken its hold back.
    if (!open_) {
        return;
    }
    // Only the outermost scope drops the records, and only if changes are pending.
    if (--path_.holds_ == 0 && path_.pending()) {
        path_.discard();
    }
}

Done ChangePath::Scope::commit(std::string label)
{
    open_ = false;
    // An inner commit only gives back its hold. The outermost commit writes everything gathered
    // under its own label.
    if (--path_.holds_ > 0) {
        return {};
    }
    return path_.commit(std::move(label));
}

Done ChangePath::gatherStep(const std::function<Done()>& gather, const std::function<std::string()>& label)
{
    // Leaving the scope uncommitted takes every record it gathered back.
    Scope change(*this);
    try {
        if (Done gathered = gather(); !gathered) {
            return gathered;
        }
        // label() is called only after gather succeeds.
        return change.commit(label());
    } catch (const std::exception& e) {
        return refused(e.what());
    }
}

// ---- committing ----

Done ChangePath::commitUnrecorded()
{
    // An empty history line means write adds nothing to the history; the tables are still written
    // and listeners are told.
    const std::vector<RecordChange> changes = notedChanges();
    // Nothing changed: the notes are cleared and nothing is written or announced.
    if (changes.empty()) {
        noted_.clear();
        notedAt_.clear();
        return {};
    }
    if (std::string error; !write(changes, std::string(), error)) {
        return refused(std::move(error));
    }
    lastChanges_ = changes;
    announce();
    return {};
}

Done ChangePath::commit(std::string label)
{
    const std::vector<RecordChange> changes = notedChanges();
    if (changes.empty()) {
        noted_.clear();
        notedAt_.clear();
        return {};
    }
    Step step;
    // The step id comes from the history as currently loaded.
    step.id = loadedHistory().nextId();
    step.time = clock_.now();
    // With no label given, describe names the step from its changes.
    step.label = label.empty() ? describe(changes) : std::move(label);
    step.changes = changes;
    const std::string line = History::stepLine(step);
    if (std::string error; !write(changes, line, error)) {
        return refused(std::move(error));
    }
    // Listeners can read lastChanges_ only while announce runs, because announce clears it
    // afterwards.
    lastChanges_ = changes;
    announce();
    return {};
}

bool ChangePath::write(const std::vector<RecordChange>& changes, const std::string& line, std::string& error)
{
    // touched includes every noted table, even those whose notes produced no change. Only the
    // tables in tables are written, but a failure drops all the touched ones.
    std::vector<TableKind> touched;
    for (const Noted& n : noted_) {
        if (std::find(touched.begin(), touched.end(), n.table) == touched.end()) {
            touched.push_back(n.table);
        }
    }
    std::vector<TableKind> tables;
    for (const RecordChange& c : changes) {
        if (std::find(tables.begin(), tables.end(), c.table) == tables.end()) {
            tables.push_back(c.table);
        }
    }
    const auto fail = [&](std::string why) {
        noted_.clear();
        notedAt_.clear();
        dropTables(touched);
        error = std::move(why);
        return false;
    };
    // An earlier change whose commit record is still pending is finished first. If it cannot be,
    // this change is dropped rather than written over it.
    if (!finishUnfinished(error)) {
        return fail("An earlier change is still not wholly in place, so this one was not saved: " + error);
    }
    // The day's backup comes before anything of the day's first change reaches the disk; a backup that fails has
    // been reported, and the change goes on.
    if (beforeWrite_) {
        beforeWrite_();
    }
    // 1. The new tables (and settings) beside the old ones.
    for (const TableKind kind : tables) {
        std::string why;
        if (!prepare(kind, why)) {
            return fail(why);
        }
    }
    // 2. The commit record: once it is on disk, the change has happened.
    std::string record = std::string(CommitHeader) + "\n";
    for (std::size_t i = 0; i < tables.size(); ++i) {
        record += (i > 0 ? "," : "") + std::string(tableName(tables[i]));
    }
    record += "\n" + line;
    record += "END " + crcText(record) + "\n";
    // Written whole under another name and then renamed, so that a commit record under its own name is always
    // whole: one that cannot be read at the next start was damaged after the fact, not torn by a process end.
    const std::filesystem::path commitFile = commitRecordFile();
    const std::filesystem::path commitTemp = withSuffix(commitFile, "_TEMP");
    std::string why;
    std::string ignored;
    const FileOps::Handle handle = files_.openForWrite(commitTemp, why);
    bool written = handle != FileOps::InvalidHandle;
    if (written) {
        // A failed write or sync still closes the handle. The close error is kept only when
        // nothing failed before it, so the first error is the one reported.
        written = files_.write(handle, record, why) && files_.sync(handle, why);
        written = files_.close(handle, written ? why : ignored) && written;
    }
    if (!written || !files_.rename(commitTemp, commitFile, why) ||
        !files_.syncDirectory(commitFile.parent_path(), why)) {
        // Both names are removed, so the next start finds no commit record. The prepared tables
        // are then dropped, and the files are as they were.
        files_.remove(commitTemp, ignored);
        files_.remove(commitFile, ignored);
        return fail("Could not save the change: " + why + " Nothing was changed.");
    }
    // From this point the commit record on disk holds the change, so the notes are no longer
    // needed.
    noted_.clear();
    notedAt_.clear();
    // 3.–5. Putting it in place. A step that fails is tried once more; if it still fails, the commit record stays
    // and the change is finished before the next one, or at the next start.
    unfinished_ = Unfinished{tables, line, line.empty(), false};
    if (!line.empty()) {
        loadedHistory().take(line);
    }
    // Two tries, then a warning. The result is still true because the commit record keeps the
    // change until it is finished.
    if (!finishUnfinished(why) && !finishUnfinished(why)) {
        prompt_.show("The change was saved, but putting it wholly in place failed: " + why +
                         " Pursekin finishes it before the next change, or when it next starts.",
                     "Pursekin", PromptButtons::Ok, PromptIcon::Warning);
    }
    return true;
}

bool ChangePath::finishUnfinished(std::string& error)
{
    if (!unfinished_) {
        return true;
    }
    // A table that fails to place leaves unfinished_ set, and the next call places every table
    // again.
    for (const TableKind kind : unfinished_->tables) {
        if (!place(kind, error)) {
            return false;
        }
    }
    if (!unfinished_->inHistory) {
        // A write whose sync failed may have reached the file all the same: never add the line twice.
        const bool there = unfinished_->historyTried && loadedHistory().fileHolds(unfinished_->line);
        unfinished_->historyTried = true;
        std::string why;
        if (!there && !loadedHistory().append(unfinished_->line, why)) {
            error = "The change could not be added to the history of changes: " + why;
            return false;
        }
        unfinished_->inHistory = true;
    }
    std::string ignored;
    // The commit record is removed only after every table and the history are in place. A failed
    // removal is ignored.
    files_.remove(commitRecordFile(), ignored);
    unfinished_.reset();
    return true;
}

void ChangePath::announce()
{
    // A listener may subscribe or unsubscribe others while it runs.
    const std::map<int, Listener> listeners = listeners_;
    for (const auto& [token, listener] : listeners) {
        if (listeners_.count(token) > 0) {
            listener();
        }
    }
    lastChanges_.clear();
}

int ChangePath::subscribe(Listener listener)
{
    // Tokens only grow, so an unsubscribed token is never given to a later listener.
    listeners_[nextToken_] = std::move(listener);
    return nextToken_++;
}

void ChangePath::unsubscribe(int token)
{
    listeners_.erase(token);
}

} // namespace pursekin
