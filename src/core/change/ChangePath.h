// SPDX-License-Identifier: MIT
#pragma once

#include "change/ChangeSet.h"
#include "change/History.h"
#include "common/Clock.h"
#include "common/Prompt.h"
#include "common/Result.h"
#include "storage/FileOps.h"
#include "storage/Settings.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pursekin {

class RecordView;
class cTextTable;

/// The current record's stored fields as its table file writes them.
RecordValues recordValues(const RecordView& rs);

/// The one way a change reaches the tables. The table classes note each record they are about to change (its
/// values before) and each record they add; a save then commits everything noted, in every table, as one step:
///
/// 1. each changed table is written to "<table>_TEMP" and synced (the table files are untouched);
/// 2. a commit record naming the tables and holding the step's history line is written and synced: the change
///    has happened from here on;
/// 3. each "_TEMP" file is renamed into place through "bk";
/// 4. the step is added to the history;
/// 5. the commit record is removed.
///
/// A failure before step 2 puts every table back as its file holds it (memory and files as before the change); a
/// failure after it is finished again at once, or else at the next start (recover). A process that ends between
/// two steps leaves either the commit record, and the change is finished at the next start, or no commit record,
/// and the "_TEMP" files left are removed. Undo and Redo are changes like any other.
///
/// Every committed change is announced once to every listener (the screens, reports and lists that show records).
class ChangePath
{
public:
    /// `dataDir` is the data folder the tables, the settings, the history and the commit record live in.
    ChangePath(FileOps& files, const Clock& clock, PromptService& prompt, std::filesystem::path dataDir,
               Settings& settings);

    /// The tables the path writes, one of each kind: each table object registers its table when it is made and
    /// takes it back when it goes (a screen may put a fresh object in its place).
    void registerTable(TableKind kind, cTextTable& table);
    void unregisterTable(TableKind kind, const cTextTable& table);
    /// The registered table of a kind, to read; nothing when it is not open.
    const cTextTable* table(TableKind kind) const { return registered(kind); }
    /// Reads the table again when another program changed its files (what a comparison with a backup starts from).
    void refresh(TableKind kind);
    /// Runs before anything of a change reaches the disk (the day's backup, where the program turns it on).
    void beforeWrite(std::function<void()> hook) { beforeWrite_ = std::move(hook); }
    ChangePath(const ChangePath&) = delete;
    ChangePath& operator=(const ChangePath&) = delete;

    /// Finishes or takes back a change that a process end interrupted. Call once the data folder is ready and
    /// before the tables and the settings load; returns what to tell the user (nothing when there was nothing to
    /// do). When the commit record is there but cannot be read, nobody can tell which tables are already in place:
    /// recovery then changes nothing at all, recoveryStopped() is true and the program must not go on.
    std::vector<std::string> recover();
    bool recoveryStopped() const { return recoveryStopped_; }
    /// Reads the history; returns what to tell the user when it was damaged (empty otherwise).
    std::string openHistory();

    // What the table classes call.
    /// Remembers the record's values before the first change of it in the step being gathered.
    void noteBefore(TableKind kind, std::int32_t id);
    void noteAdded(TableKind kind, std::int32_t id);
    /// While held, saves gather into one step instead of committing (see Scope and Defer).
    bool holding() const { return holds_ > 0; }
    /// Keeps saves made while it lives from committing, without deciding anything when it ends: a category made
    /// on the way to a budget line or an expense is saved with that record, or not at all.
    class Defer
    {
    public:
        explicit Defer(ChangePath& path) : path_(path) { ++path_.holds_; }
        ~Defer() { --path_.holds_; }
        Defer(const Defer&) = delete;
        Defer& operator=(const Defer&) = delete;

    private:
        ChangePath& path_;
    };
    bool pending() const { return !noted_.empty(); }
    /// What a user action must find when it starts: no change gathered and left behind by an earlier one. A
    /// programming error when false; the caller drops what was left (discard) after reporting it.
    bool idle() const { return noted_.empty() && holds_ == 0; }

    /// Sets a settings key in the step being gathered: committed with it, or dropped with it. Refused when the
    /// value cannot be kept in the settings file (nothing is set then).
    Done setSetting(SettingKey key, std::string_view value);
    Done setSetting(std::string_view section, std::string_view key, std::string_view value);
    bool touches(TableKind kind) const;

    /// Commits everything noted as one step named `label` (a name is made from the records when empty). Refused
    /// when nothing was changed; done when the change is in place (a warning about its tidying-up may still have
    /// been shown).
    Done commit(std::string label);
    /// Commits what was gathered without a step in the history: for what is no change to the budget that Undo
    /// should offer (the acceptance of the agreement).
    Done commitUnrecorded();
    /// Drops everything noted: every table touched is put back as its file holds it.
    void discard();

    /// Gathers every save made while it lives into one step. commit() writes it; a scope left without commit
    /// discards what it gathered (unless it was nested in another scope, which then decides).
    class Scope
    {
    public:
        explicit Scope(ChangePath& path);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Done commit(std::string label);

    private:
        ChangePath& path_;
        bool open_ = true;
    };

    /// Runs `gather` in a Scope and commits what it changed as one step named `label()` (asked afterwards, so that
    /// it may count what was done). When `gather` is refused or throws (the exception's text is then the refusal),
    /// or the commit fails, everything it gathered is taken back.
    Done gatherStep(const std::function<Done()>& gather, const std::function<std::string()>& label);

    /// Applies record changes given as values (a restore, a year view's fill) as one step, after checking that
    /// each record is still as `before` says.
    Done apply(const std::vector<RecordChange>& changes, std::string label);

    /// "Undo Add Expense “Lunch” 12.50"; nothing when there is nothing to undo.
    std::optional<std::string> undoText() const;
    std::optional<std::string> redoText() const;
    Done undo();
    Done redo();
    /// Takes back every step done after `stepId`, in one step of its own.
    Done undoAfter(std::uint64_t stepId);

    const History& history() const;
    /// A name for a step from its records ("Delete Budget Line “Food” March 2004").
    std::string describe(const std::vector<RecordChange>& changes) const;
    /// "Expense “Lunch” 12.50": a record as the user knows it; `context` names categories made in the same step.
    std::string recordName(const RecordChange& change, const std::vector<RecordChange>& context) const;

    using Listener = std::function<void()>;
    int subscribe(Listener listener);
    /// The records the step just announced changed, as it found and left them: what a listener that keeps its own
    /// copy of records brings itself up to date from, without walking the tables. Valid while the listeners run.
    const std::vector<RecordChange>& lastChanges() const { return lastChanges_; }
    void unsubscribe(int token);

    /// The file that marks a change being written ("DataFiles/change-in-progress.txt").
    std::filesystem::path commitRecordFile() const;

private:
    struct Noted
    {
        TableKind table;
        std::int32_t id;
        std::optional<RecordValues> before;
    };
    struct Unfinished
    {
        std::vector<TableKind> tables;
        std::string line;
        bool inHistory = false;
        bool historyTried = false;
    };

    cTextTable& tableOf(TableKind kind) const;
    Settings& settings() const;
    /// What each kind's store answers, be it a text table or the settings.
    bool prepare(TableKind kind, std::string& error);
    bool place(TableKind kind, std::string& error);
    std::filesystem::path storedFile(TableKind kind) const;
    std::optional<RecordValues> valuesOf(TableKind kind, std::int32_t id) const;
    /// Writes the noted changes; an empty `line` leaves the history as it is.
    bool write(const std::vector<RecordChange>& changes, const std::string& line, std::string& error);
    bool finishUnfinished(std::string& error);
    void dropTables(const std::vector<TableKind>& tables);
    bool applyValues(const std::vector<RecordChange>& changes, bool check, std::string& error);
    /// Applies the changes to the tables as they are on disk now (each record checked first); on failure nothing
    /// is left noted and `why` says what stood in the way.
    bool applyToCurrent(const std::vector<RecordChange>& changes, std::string& why);
    /// Every noted record with its values now, those that ended as they began left out.
    std::vector<RecordChange> notedChanges() const;
    bool replay(const History::Entry& entry, bool back, std::string& error);
    void announce();

    /// The history as read at start; read on first use by a caller that never opened it.
    History& loadedHistory() const;

    /// "\\DataFiles\\name" under the data folder.
    std::filesystem::path dataFile(std::string_view name) const;
    cTextTable* registered(TableKind kind) const;
    std::string categoryName(std::int32_t catId) const;

    FileOps& files_;
    const Clock& clock_;
    PromptService& prompt_;
    std::filesystem::path dataDir_;
    Settings& settings_;
    std::array<cTextTable*, AllTableKinds.size()> tables_{};
    std::function<void()> beforeWrite_;
    mutable History history_;
    mutable bool historyLoaded_ = false;
    std::vector<Noted> noted_;
    std::map<std::pair<TableKind, std::int32_t>, std::size_t> notedAt_;
    int holds_ = 0;
    std::optional<Unfinished> unfinished_;
    std::map<int, Listener> listeners_;
    int nextToken_ = 1;
    std::vector<RecordChange> lastChanges_;
    bool recoveryStopped_ = false;
};

} // namespace pursekin
