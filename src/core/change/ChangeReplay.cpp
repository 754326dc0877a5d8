// SPDX-License-Identifier: MIT
// Undo and Redo: a step's records replayed backwards or forwards through the same commit as any change, after
// checking that each record is still as the step left it.
#include "change/ChangePath.h"

#include "change/ChangePathParts.h"
#include "storage/TextTableNames.h"
#include "storage/cTextTable.h"

#include <algorithm>

namespace pursekin {

using changepath::curlyQuoted;

bool ChangePath::applyValues(const std::vector<RecordChange>& changes, bool check, std::string& error)
{
    for (const RecordChange& change : changes) {
        const std::optional<RecordValues> now = valuesOf(change.table, change.id);
        if (check && now != change.before) {
            // When the step expected no record but one is there now, its current values name it;
            // otherwise the values the step found name it, so the message shows the record as the
            // step knew it.
            const RecordValues& shown = change.before ? *change.before : (now ? *now : *change.after);
            error = "the " + recordName(RecordChange{change.table, change.id, shown, shown}, changes) +
                    " has been changed since, outside Pursekin. Nothing was changed.";
            return false;
        }
        // The settings file is one record whose text is replaced whole. The record is noted first
        // so that the commit holds the old text, and a change with no `after` empties the file.
        if (change.table == TableKind::Settings) {
            noteBefore(change.table, change.id);
            settings().setHistoryText(change.after ? fieldText(*change.after, SettingsTextField) : "");
            continue;
        }
        cTextTable& table = tableOf(change.table);
        // A deletion of a record that is already gone is passed over rather than refused.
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
        // An existing record is noted before it is edited. A missing one is added again under its
        // own id, so the ids that later steps and other records use still match, and it is noted
        // as added.
        if (now) {
            noteBefore(change.table, change.id);
        } else {
            if (!table.AddNewWithId(change.id)) {
                error = table.errorText();
                return false;
            }
            noteAdded(change.table, change.id);
        }
        RecordSet& rs = table.records();
        // Fields are set by name in the order the change lists them. A name the table lacks stops
        // the whole apply, and the caller then discards what was already set.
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
    // A step whose history entry no longer decodes cannot be replayed, so nothing is touched.
    const std::optional<Step> step = History::decode(entry);
    if (!step) {
        error = std::string("Could not ") + verb + " " + curlyQuoted(entry.label) +
                ": its entry in the history of changes is damaged. Nothing was changed.";
        return false;
    }
    std::string why;
    // Undo applies the inverse of the step. For example, an added expense 7 ({Expense, 7, none,
    // values}) becomes {Expense, 7, values, none}, so undo checks that record 7 still holds those
    // values and then deletes it.
    if (!applyToCurrent(back ? inverse(step->changes) : step->changes, why)) {
        error = std::string("Could not ") + verb + " " + curlyQuoted(entry.label) + ": " + why;
        return false;
    }
    const std::vector<RecordChange> done = notedChanges();
    // A mark line with 'U' or 'R', the entry's id and the time goes to the history, in place of a
    // new step line.
    if (!write(done, History::markLine(back ? 'U' : 'R', entry.id, clock_.now()), why)) {
        error = std::string("Could not ") + verb + " " + curlyQuoted(entry.label) + ": " + why;
        return false;
    }
    // Set before the listeners run, because they read it through lastChanges().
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

Done ChangePath::undo()
{
    const History::Entry* entry = loadedHistory().nextUndo();
    if (!entry) {
        return refused("There is nothing to undo.");
    }
    if (std::string error; !replay(*entry, true, error)) {
        return refused(std::move(error));
    }
    return {};
}

Done ChangePath::redo()
{
    const History::Entry* entry = loadedHistory().nextRedo();
    if (!entry) {
        return refused("There is nothing to redo.");
    }
    if (std::string error; !replay(*entry, false, error)) {
        return refused(std::move(error));
    }
    return {};
}

Done ChangePath::undoAfter(std::uint64_t stepId)
{
    // If the chosen step itself is no longer in the history, nothing can be measured from it.
    const History::Entry* chosen = loadedHistory().find(stepId);
    if (!chosen) {
        return refused("That step is no longer in the history of changes.");
    }
    std::vector<RecordChange> back;
    const auto& entries = loadedHistory().entries();
    // The walk goes newest first and stops at the chosen step, skipping steps already undone. For
    // steps 5, 6 and 7 with stepId 5, it gathers inverse(7) and then inverse(6), so the newest
    // change is taken back first.
    for (auto it = entries.rbegin(); it != entries.rend() && it->id != stepId; ++it) {
        if (it->undone) {
            continue;
        }
        const std::optional<Step> step = History::decode(*it);
        if (!step) {
            return refused("Could not undo " + curlyQuoted(it->label) +
                           ": its entry in the history of changes is damaged. Nothing was changed.");
        }
        const std::vector<RecordChange> inv = inverse(step->changes);
        back.insert(back.end(), inv.begin(), inv.end());
    }
    if (back.empty()) {
        return refused("No change was made after " + curlyQuoted(chosen->label) + ".");
    }
    // The result is committed as an ordinary new step, so it can itself be undone.
    return apply(back, "Undo Everything After " + curlyQuoted(chosen->label));
}

Done ChangePath::apply(const std::vector<RecordChange>& changes, std::string label)
{
    if (std::string error; !applyToCurrent(changes, error)) {
        return refused(std::move(error));
    }
    return commit(std::move(label));
}

bool ChangePath::applyToCurrent(const std::vector<RecordChange>& changes, std::string& why)
{
    // A change left gathered is dropped first, so the tables match their files before the checks.
    if (pending()) {
        discard();
    }
    // What other programs wrote since is what the records are checked against.
    for (const TableKind kind : AllTableKinds) {
        tableOf(kind).Refresh();
    }
    settings().refresh();
    bool applied = false;
    // An exception's text becomes the reason, just as a refusal's does.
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
        // `before` is the value noted at the first change and `after` is read now. A record that
        // ended as it began is left out.
        RecordChange change{n.table, n.id, n.before, valuesOf(n.table, n.id)};
        if (change.before != change.after) {
            changes.push_back(std::move(change));
        }
    }
    return changes;
}

} // namespace pursekin
