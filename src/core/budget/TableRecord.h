// SPDX-License-Identifier: MIT
#pragma once

#include "budget/EntryRules.h"
#include "change/ChangeSet.h"
#include "storage/cTextTable.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

class AppContext;

/// What every table class is built on: its text table standing on one current record, the text of what went wrong
/// in the last operation, and whether a setter refused a value since the last Load or AddNew. A refused value is
/// never half-kept: the following Save puts the table back as its file holds it, so the values set beside the
/// refused one go too.
class TableRecord
{
public:
    TableRecord(const TableRecord&) = delete;
    TableRecord& operator=(const TableRecord&) = delete;

    /// The table to read: a table is written only through the change path, which the table object's own Save,
    /// Delete and property setters feed.
    const cTextTable& table() const { return table_; }

    /// What constructing the table object again would give, reading the table only when its files are not what it
    /// last read or wrote (cTextTable::Refresh): how a screen starts on the table as it is on disk.
    bool Reopen();

protected:
    /// Loads the table from its data and format files; `fields` is the shape its class reads, which a table with
    /// a missing or damaged format file takes so that every query answers "nothing".
    TableRecord(AppContext& app, TableKind kind, std::string_view dataFile, std::string_view formatFile,
                std::vector<FieldInfo> fields);
    ~TableRecord();

    /// Moves to the record with that ID and drops any refusal; the error text is cleared when the record is found
    /// and otherwise left for the caller to say why.
    bool findRecord(std::int32_t id);
    /// Appends a record to fill in; starts a new operation. When the table cannot take one, the error says why and
    /// the refusal keeps the following Save from writing anything.
    bool appendRecord();
    /// Saves through the change path (after the day's backup, when it is due): everything changed since the last save,
    /// in every table, as one step; or, while a larger change is being gathered (ChangePath::Scope), adds to it. A
    /// pending refusal drops the whole step (every table touched is put back as its file holds it) and leaves the
    /// refusal's text.
    bool saveRecord();
    bool deleteById(std::int32_t id);
    /// Drops the step being gathered: every table it touched, and this one, as their files hold them.
    void dropChange();
    /// Marks the current record as about to change, so that the change path keeps its values before.
    void noteCurrent();

    void refuse(std::string why);
    /// Sets a field of the current record and marks the record changed.
    void setField(std::string_view field, Value value);
    /// Sets a text field, refusing (in `wording`) text of no characters, more than the field's size in the
    /// table's format file, or what the table file cannot hold.
    void setCheckedText(std::string_view field, std::string_view text, const TextWording& wording);
    /// The category with that description (added when new), or 0 after refusing with the category table's reason.
    std::int16_t categoryFor(std::string_view description);

    AppContext& app_;
    const TableKind kind_;
    cTextTable table_;
    std::string error_;
    bool refused_ = false;
};

} // namespace pursekin
