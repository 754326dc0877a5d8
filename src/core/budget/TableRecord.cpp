// SPDX-License-Identifier: MIT
#include "TableRecord.h"

#include "budget/AppContext.h"
#include "budget/cCategory.h"
#include "change/ChangePath.h"
#include "common/Cp1252.h"

#include <utility>

namespace pursekin {

// The expected fields are set before LoadData so that a table with a missing or damaged format
// file takes their shape. The table is registered with the change path under its kind for as long
// as this object lives.
TableRecord::TableRecord(AppContext& app, TableKind kind, std::string_view dataFile, std::string_view formatFile,
                         std::vector<FieldInfo> fields)
    : app_(app), kind_(kind), table_(app.files)
{
    table_.setDataFile(app.path(dataFile));
    table_.setFormatFile(app.path(formatFile));
    table_.setExpectedFields(std::move(fields));
    table_.LoadData();
    app.changes->registerTable(kind, table_);
}

TableRecord::~TableRecord()
{
    app_.changes->unregisterTable(kind_, table_);
}

bool TableRecord::Reopen()
{
    // Clears the error and any pending refusal before rereading, so a screen starts from nothing
    // refused.
    error_.clear();
    refused_ = false;
    return table_.Refresh();
}

bool TableRecord::findRecord(std::int32_t id)
{
    // Any refusal is dropped even when the ID is not found. The error text is kept in that case.
    refused_ = false;
    if (!table_.Find(id)) {
        return false;
    }
    error_.clear();
    return true;
}

bool TableRecord::appendRecord()
{
    refused_ = false;
    error_.clear();
    if (!table_.AddNew()) {
        refuse(table_.errorText());
        return false;
    }
    // The new record's ID is passed to the change path as soon as it exists, so the step knows the
    // record as added.
    app_.changes->noteAdded(kind_, static_cast<std::int32_t>(table_.rs().GetInt("ID")));
    return true;
}

void TableRecord::noteCurrent()
{
    RecordView& rs = table_.rs();
    // Notes nothing when there is no current record, when the table has no ID field, or when the
    // ID is null.
    if (!rs.Eof() && rs.FieldIndex("ID") >= 0 && !rs.IsNull("ID")) {
        app_.changes->noteBefore(kind_, static_cast<std::int32_t>(rs.GetInt("ID")));
    }
}

bool TableRecord::saveRecord()
{
    ChangePath& changes = *app_.changes;
    // The refusal is consumed here, so the next save starts clean. Outside a gathering, the whole
    // step is dropped at once.
    if (refused_) {
        refused_ = false;
        // Inside a larger change the refusal goes to whoever gathers it (a category refused on the way to a
        // budget line refuses the line, whose own save then drops the whole step).
        if (!changes.holding()) {
            dropChange();
        }
        return false;
    }
    error_.clear();
    // While a larger change is held, the gatherer commits, so this save only reports success.
    if (changes.holding()) {
        return true;
    }
    return keepRefusal(changes.commit({}), error_);
}

void TableRecord::dropChange()
{
    ChangePath& changes = *app_.changes;
    // Whether the step touched this table is read before discard. If the step did not touch it,
    // this table is reverted here, because the step holds nothing of it to put back.
    const bool touched = changes.touches(kind_);
    changes.discard();
    if (!touched) {
        table_.revert();
    }
}

bool TableRecord::deleteById(std::int32_t id)
{
    error_.clear();
    if (!table_.Find(id)) {
        // Gives a fallback text when the table's failed Find leaves none.
        error_ = table_.errorText().empty() ? "Could not find the ID." : table_.errorText();
        return false;
    }
    // The record's values are noted before the delete, so the step keeps them.
    noteCurrent();
    return deleteRecord(table_, id, error_);
}

void TableRecord::refuse(std::string why)
{
    error_ = std::move(why);
    refused_ = true;
}

void TableRecord::setField(std::string_view field, Value value)
{
    noteCurrent();
    // noteCurrent runs before the field is set, so the value before the change is the one kept.
    // Every set also marks the record as Modified.
    table_.records().Set(field, std::move(value));
    table_.records().Set("Modified", Value(true));
}

void TableRecord::setCheckedText(std::string_view field, std::string_view text, const TextWording& wording)
{
    if (Checked checked = checkText(text, textFieldSize(table_, field), wording); !checked) {
        refuse(checked.message());
        return;
    }
    setField(field, Value(text));
}

std::int16_t TableRecord::categoryFor(std::string_view description)
{
    // A new category is saved with the record it was made for, in the same step, or not at all.
    const ChangePath::Defer defer(*app_.changes);
    cCategory& categories = *app_.gCategory;
    // A result of 0 means no category has that description, so a new one is added. A second 0
    // means the add failed, and the refusal then drops the record's own save.
    std::int16_t catId = categories.FindCatID(description);
    if (catId == 0 && (catId = categories.AddCategory(description)) == 0) {
        refuse(categories.ErrDesc());
    }
    return catId;
}

} // namespace pursekin
