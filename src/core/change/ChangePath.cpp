// SPDX-License-Identifier: MIT
#include "change/ChangePath.h"

#include "backup/Backup.h"
#include "budget/AppContext.h"
#include "budget/Calendar.h"
#include "budget/cBudget.h"
#include "budget/cCategory.h"
#include "budget/cExpense.h"
#include "budget/cIncome.h"
#include "common/Money.h"
#include "common/ScopeExit.h"
#include "recurring/cRecurring.h"
#include "storage/TextTableNames.h"

#include <algorithm>
#include <charconv>

namespace pursekin {

namespace {

constexpr std::string_view CommitHeader = "PURSEKIN CHANGE";

std::filesystem::path withSuffix(const std::filesystem::path& path, std::string_view suffix)
{
    return texttable::withSuffix(path, suffix);
}

} // namespace

RecordValues recordValues(const RecordSet& rs)
{
    RecordValues values;
    for (const int i : texttable::storedFields(rs)) {
        std::string text;
        rs.AppendText(i, text);
        values.emplace_back(rs.Field(i).name, std::move(text));
    }
    return values;
}

namespace {

std::string curlyQuoted(std::string_view text)
{
    return "\u201C" + std::string(text) + "\u201D";
}

std::string amountText(std::string_view text)
{
    const std::optional<Money> money = Money::parse(text);
    return money ? money->format(2) : std::string(text);
}

std::string monthYearText(const RecordValues& values)
{
    int month = 0;
    const std::string_view m = fieldText(values, "Month");
    std::from_chars(m.data(), m.data() + m.size(), month);
    return (month >= 1 && month <= 12 ? MonthName(month) + " " : std::string()) +
           std::string(fieldText(values, "Year"));
}

/// Tells the user, once, what a finished or taken-back change was.
std::string labelOfLine(const std::string& line)
{
    if (line.rfind("S\t", 0) == 0) {
        History::Entry entry;
        entry.line = line;
        if (const auto step = History::decode(entry)) {
            return curlyQuoted(step->label);
        }
    }
    if (line.rfind("U\t", 0) == 0) {
        return "an Undo";
    }
    if (line.rfind("R\t", 0) == 0) {
        return "a Redo";
    }
    return "a change";
}

} // namespace

ChangePath::ChangePath(AppContext& app) : app_(app), history_(app.files, app.path("\\DataFiles\\history.txt")) {}

std::filesystem::path ChangePath::commitRecordFile() const
{
    return app_.path("\\DataFiles\\change-in-progress.txt");
}

cTextTable& ChangePath::tableOf(TableKind kind) const
{
    switch (kind) {
    case TableKind::Category:
        return app_.gCategory->table();
    case TableKind::Budget:
        return app_.gBudget->table();
    case TableKind::Expense:
        return app_.gExpense->table();
    case TableKind::Income:
        return app_.gIncome->table();
    case TableKind::Recurring:
        return app_.gRecurring->table();
    }
    return app_.gCategory->table();
}

std::optional<RecordValues> ChangePath::valuesOf(TableKind kind, std::int32_t id) const
{
    cTextTable& table = tableOf(kind);
    if (!table.Find(id)) {
        return std::nullopt;
    }
    return recordValues(*table.rs);
}

// ---- gathering ----

void ChangePath::noteBefore(TableKind kind, std::int32_t id)
{
    if (notedAt_.count({kind, id}) > 0) {
        return;
    }
    notedAt_[{kind, id}] = noted_.size();
    noted_.push_back(Noted{kind, id, recordValues(*tableOf(kind).rs)});
}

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
    for (const TableKind kind : tables) {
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
    ++path_.holds_;
}

ChangePath::Scope::~Scope()
{
    if (!open_) {
        return;
    }
    if (--path_.holds_ == 0 && path_.pending()) {
        path_.discard();
    }
}

bool ChangePath::Scope::commit(std::string label, std::string& error)
{
    open_ = false;
    if (--path_.holds_ > 0) {
        return true;
    }
    return path_.commit(std::move(label), error);
}

// ---- committing ----

bool ChangePath::commit(std::string label, std::string& error)
{
    const std::vector<RecordChange> changes = notedChanges();
    if (changes.empty()) {
        noted_.clear();
        notedAt_.clear();
        return true;
    }
    Step step;
    step.id = loadedHistory().nextId();
    step.time = app_.clock.now();
    step.label = label.empty() ? describe(changes) : std::move(label);
    step.changes = changes;
    const std::string line = History::stepLine(step);
    if (!write(changes, line, error)) {
        return false;
    }
    lastChanges_ = changes;
    announce();
    return true;
}

bool ChangePath::write(const std::vector<RecordChange>& changes, const std::string& line, std::string& error)
{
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
    if (!finishUnfinished(error)) {
        return fail("An earlier change is still not wholly in place, so this one was not saved: " + error);
    }
    // The day's backup comes before anything of the day's first change reaches the disk; a backup that fails has
    // been reported, and the change goes on.
    backupBeforeChangeIfDue(app_);
    // 1. The new tables beside the old ones.
    for (const TableKind kind : tables) {
        cTextTable& table = tableOf(kind);
        if (!table.prepareSave()) {
            const std::string why = table.errorText();
            return fail(why.empty() ? "Could not save " + table.dataFile().string() + "." : why);
        }
    }
    // 2. The commit record: once it is on disk, the change has happened.
    std::string record = std::string(CommitHeader) + "\n";
    for (std::size_t i = 0; i < tables.size(); ++i) {
        record += (i > 0 ? "," : "") + std::string(tableName(tables[i]));
    }
    record += "\n" + line;
    record += "END " + crcText(record) + "\n";
    const std::filesystem::path commitFile = commitRecordFile();
    std::string why;
    std::string ignored;
    const FileOps::Handle handle = app_.files.openForWrite(commitFile, why);
    bool written = handle != FileOps::InvalidHandle;
    if (written) {
        written = app_.files.write(handle, record, why) && app_.files.sync(handle, why);
        written = app_.files.close(handle, written ? why : ignored) && written;
    }
    if (!written || !app_.files.syncDirectory(commitFile.parent_path(), why)) {
        app_.files.remove(commitFile, ignored);
        return fail("Could not save the change: " + why + " Nothing was changed.");
    }
    noted_.clear();
    notedAt_.clear();
    // 3.–5. Putting it in place. A step that fails is tried once more; if it still fails, the commit record stays
    // and the change is finished before the next one, or at the next start.
    unfinished_ = Unfinished{tables, line, false, false};
    loadedHistory().take(line);
    if (!finishUnfinished(why) && !finishUnfinished(why)) {
        app_.prompt.show("The change was saved, but putting it wholly in place failed: " + why +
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
    for (const TableKind kind : unfinished_->tables) {
        if (!tableOf(kind).placePrepared(error)) {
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
    app_.files.remove(commitRecordFile(), ignored);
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
    listeners_[nextToken_] = std::move(listener);
    return nextToken_++;
}

void ChangePath::unsubscribe(int token)
{
    listeners_.erase(token);
}

// ---- undo and redo ----

bool ChangePath::applyValues(const std::vector<RecordChange>& changes, bool check, std::string& error)
{
    for (const RecordChange& change : changes) {
        cTextTable& table = tableOf(change.table);
        const std::optional<RecordValues> now = valuesOf(change.table, change.id);
        if (check && now != change.before) {
            const RecordValues& shown = change.before ? *change.before : (now ? *now : *change.after);
            error = "the " + recordName(RecordChange{change.table, change.id, shown, shown}, changes) +
                    " has been changed since, outside Pursekin. Nothing was changed.";
            return false;
        }
        if (!change.after) {
            if (now) {
                noteBefore(change.table, change.id);
                if (!table.Delete(change.id)) {
                    error = table.errorText();
                    return false;
                }
            }
            continue;
        }
        if (now) {
            noteBefore(change.table, change.id);
        } else {
            if (!table.AddNewWithId(change.id)) {
                error = table.errorText();
                return false;
            }
            noteAdded(change.table, change.id);
        }
        RecordSet& rs = *table.rs;
        for (const auto& [name, text] : *change.after) {
            const int index = rs.FieldIndex(name);
            if (index < 0) {
                error = "The table " + table.dataFile().string() + " has no field " + name + ".";
                return false;
            }
            rs.SetText(index, text);
        }
        rs.Set(texttable::HiddenModified, Value(true));
    }
    return true;
}

bool ChangePath::replay(const History::Entry& entry, bool back, std::string& error)
{
    const char* const verb = back ? "undo" : "redo";
    const std::optional<Step> step = History::decode(entry);
    if (!step) {
        error = std::string("Could not ") + verb + " " + curlyQuoted(entry.label) +
                ": its entry in the history of changes is damaged. Nothing was changed.";
        return false;
    }
    std::string why;
    if (!applyToCurrent(back ? inverse(step->changes) : step->changes, why)) {
        error = std::string("Could not ") + verb + " " + curlyQuoted(entry.label) + ": " + why;
        return false;
    }
    const std::vector<RecordChange> done = notedChanges();
    if (!write(done, History::markLine(back ? 'U' : 'R', entry.id, app_.clock.now()), why)) {
        error = std::string("Could not ") + verb + " " + curlyQuoted(entry.label) + ": " + why;
        return false;
    }
    lastChanges_ = done;
    announce();
    return true;
}

std::optional<std::string> ChangePath::undoText() const
{
    const History::Entry* entry = loadedHistory().nextUndo();
    return entry ? std::optional<std::string>("Undo " + entry->label) : std::nullopt;
}

std::optional<std::string> ChangePath::redoText() const
{
    const History::Entry* entry = loadedHistory().nextRedo();
    return entry ? std::optional<std::string>("Redo " + entry->label) : std::nullopt;
}

bool ChangePath::undo(std::string& error)
{
    const History::Entry* entry = loadedHistory().nextUndo();
    if (!entry) {
        error = "There is nothing to undo.";
        return false;
    }
    return replay(*entry, true, error);
}

bool ChangePath::redo(std::string& error)
{
    const History::Entry* entry = loadedHistory().nextRedo();
    if (!entry) {
        error = "There is nothing to redo.";
        return false;
    }
    return replay(*entry, false, error);
}

bool ChangePath::undoAfter(std::uint64_t stepId, std::string& error)
{
    const History::Entry* chosen = loadedHistory().find(stepId);
    if (!chosen) {
        error = "That step is no longer in the history of changes.";
        return false;
    }
    std::vector<RecordChange> back;
    const auto& entries = loadedHistory().entries();
    for (auto it = entries.rbegin(); it != entries.rend() && it->id != stepId; ++it) {
        if (it->undone) {
            continue;
        }
        const std::optional<Step> step = History::decode(*it);
        if (!step) {
            error = "Could not undo " + curlyQuoted(it->label) +
                    ": its entry in the history of changes is damaged. Nothing was changed.";
            return false;
        }
        const std::vector<RecordChange> inv = inverse(step->changes);
        back.insert(back.end(), inv.begin(), inv.end());
    }
    if (back.empty()) {
        error = "No change was made after " + curlyQuoted(chosen->label) + ".";
        return false;
    }
    return apply(back, "Undo Everything After " + curlyQuoted(chosen->label), error);
}

bool ChangePath::apply(const std::vector<RecordChange>& changes, std::string label, std::string& error)
{
    return applyToCurrent(changes, error) && commit(std::move(label), error);
}

bool ChangePath::applyToCurrent(const std::vector<RecordChange>& changes, std::string& why)
{
    if (pending()) {
        discard();
    }
    // What other programs wrote since is what the records are checked against.
    for (const TableKind kind : AllTableKinds) {
        tableOf(kind).Refresh();
    }
    bool applied = false;
    try {
        applied = applyValues(changes, true, why);
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (!applied) {
        discard();
    }
    return applied;
}

std::vector<RecordChange> ChangePath::notedChanges() const
{
    std::vector<RecordChange> changes;
    changes.reserve(noted_.size());
    for (const Noted& n : noted_) {
        RecordChange change{n.table, n.id, n.before, valuesOf(n.table, n.id)};
        if (change.before != change.after) {
            changes.push_back(std::move(change));
        }
    }
    return changes;
}

// ---- names ----

std::string ChangePath::describe(const std::vector<RecordChange>& changes) const
{
    if (changes.empty()) {
        return "Change";
    }
    const RecordChange* primary = nullptr;
    std::size_t others = 0;
    for (const RecordChange& change : changes) {
        if (change.table != TableKind::Category) {
            others += primary ? 1 : 0;
            primary = &change;
        }
    }
    if (!primary) {
        primary = &changes.front();
        others = changes.size() - 1;
    }
    const std::string verb = !primary->before ? "Add " : !primary->after ? "Delete " : "Change ";
    const std::string noun = recordName(*primary, changes);
    return verb + noun + (others > 0 ? " and " + std::to_string(others) + " More" : std::string());
}

std::string ChangePath::recordName(const RecordChange& change, const std::vector<RecordChange>& context) const
{
    const RecordValues& values = change.after ? *change.after : *change.before;
    switch (change.table) {
    case TableKind::Category:
        return "Category " + curlyQuoted(fieldText(values, "CatDesc"));
    case TableKind::Budget: {
        std::int32_t catId = 0;
        const std::string_view id = fieldText(values, "CatID");
        std::from_chars(id.data(), id.data() + id.size(), catId);
        std::optional<std::string> category;
        for (const RecordChange& c : context) {
            if (c.table == TableKind::Category && c.id == catId && (c.after || c.before)) {
                category = std::string(fieldText(c.after ? *c.after : *c.before, "CatDesc"));
            }
        }
        if (!category) {
            category = app_.gCategory ? describeCategory(app_.gCategory->DescriptionsById(), catId)
                                      : unknownCategoryText(catId);
        }
        return "Budget Line " + curlyQuoted(*category) + " " + monthYearText(values);
    }
    case TableKind::Expense:
        return "Expense " + curlyQuoted(fieldText(values, "TrxDesc")) + " " + amountText(fieldText(values, "TrxAmt"));
    case TableKind::Income:
        return "Income " + curlyQuoted(fieldText(values, "IncDesc")) + " " + amountText(fieldText(values, "IncAmt"));
    case TableKind::Recurring:
        return "Recurring " + curlyQuoted(fieldText(values, "RecDesc")) + " " + amountText(fieldText(values, "RecAmt"));
    }
    return "record";
}

// ---- after a process end ----

namespace {

/// What a commit record says, when it is whole.
struct CommitRecord
{
    std::vector<TableKind> tables;
    std::string line;
};

std::optional<CommitRecord> readCommitRecord(const std::string& bytes)
{
    const std::size_t end = bytes.rfind("END ");
    if (end == std::string::npos || bytes.size() < end + 13 ||
        bytes.compare(end + 4, 8, crcText(bytes.substr(0, end))) != 0) {
        return std::nullopt;
    }
    const std::string body = bytes.substr(0, end);
    const std::size_t first = body.find('\n');
    const std::size_t second = first == std::string::npos ? first : body.find('\n', first + 1);
    if (second == std::string::npos || body.compare(0, first, CommitHeader) != 0) {
        return std::nullopt;
    }
    CommitRecord record;
    std::string_view names = std::string_view(body).substr(first + 1, second - first - 1);
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        const auto kind = tableNamed(names.substr(0, comma));
        if (!kind) {
            return std::nullopt;
        }
        record.tables.push_back(*kind);
        names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
    }
    record.line = body.substr(second + 1);
    return record;
}

} // namespace

std::vector<std::string> ChangePath::recover()
{
    std::vector<std::string> messages;
    FileOps& files = app_.files;
    const auto dataFile = [this](TableKind kind) {
        return app_.path("\\DataFiles\\" + std::string(tableName(kind)) + ".txt");
    };
    const std::filesystem::path commitFile = commitRecordFile();
    std::string why;
    std::string ignored;
    std::optional<CommitRecord> record;
    const bool hadRecord = files.exists(commitFile);
    if (hadRecord) {
        if (const std::optional<std::string> bytes = files.readAll(commitFile, why)) {
            record = readCommitRecord(*bytes);
        }
    }
    if (record) {
        bool finished = true;
        for (const TableKind kind : record->tables) {
            const std::filesystem::path data = dataFile(kind);
            const std::filesystem::path temp = withSuffix(data, "_TEMP");
            const std::filesystem::path bk = withSuffix(data, "bk");
            if (files.exists(temp)) {
                if (files.exists(data)) {
                    if (files.exists(bk)) {
                        files.setReadOnly(bk, false, ignored);
                        files.remove(bk, ignored);
                    }
                    finished = finished && files.rename(data, bk, why);
                }
                finished = finished && files.rename(temp, data, why);
                files.setReadOnly(data, true, ignored);
            }
            if (files.exists(bk) && files.exists(data)) {
                files.setReadOnly(bk, false, ignored);
                files.remove(bk, ignored);
            }
        }
        files.syncDirectory(commitFile.parent_path(), ignored);
        if (finished && !history_.fileHolds(record->line)) {
            finished = history_.append(record->line, why);
        }
        if (!finished) {
            messages.push_back("Pursekin was ended while it saved " + labelOfLine(record->line) +
                               ", and finishing that change failed: " + why +
                               " Pursekin tries again at its next start.");
            return messages;
        }
        files.remove(commitFile, ignored);
        messages.push_back("Pursekin was ended while it saved " + labelOfLine(record->line) +
                           ". The change has now been completed.");
        return messages;
    }
    bool takenBack = hadRecord;
    for (const TableKind kind : AllTableKinds) {
        const std::filesystem::path temp = withSuffix(dataFile(kind), "_TEMP");
        // Something of that name that is not ours to remove (a folder) says nothing about a change.
        if (files.exists(temp)) {
            files.setReadOnly(temp, false, ignored);
            takenBack = files.remove(temp, ignored) || takenBack;
        }
    }
    files.remove(commitFile, ignored);
    if (takenBack) {
        messages.push_back("Pursekin was ended while it saved a change, before the change was complete. It has been "
                           "taken back: the budget is as it was before that change.");
    }
    return messages;
}

std::string ChangePath::openHistory()
{
    historyLoaded_ = true;
    return history_.load(app_.clock.now());
}

History& ChangePath::loadedHistory() const
{
    if (!historyLoaded_) {
        historyLoaded_ = true;
        history_.load(app_.clock.now());
    }
    return history_;
}

const History& ChangePath::history() const
{
    return loadedHistory();
}

} // namespace pursekin
