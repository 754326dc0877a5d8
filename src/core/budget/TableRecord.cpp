// SPDX-License-Identifier: MIT
#include "TableRecord.h"

#include "backup/Backup.h"
#include "budget/AppContext.h"
#include "budget/cCategory.h"
#include "common/Cp1252.h"

#include <utility>

namespace pursekin {

TableRecord::TableRecord(AppContext& app, std::string_view dataFile, std::string_view formatFile,
                         std::vector<FieldInfo> fields)
    : app_(app), table_(app.files)
{
    table_.setDataFile(app.path(dataFile));
    table_.setFormatFile(app.path(formatFile));
    table_.setExpectedFields(std::move(fields));
    table_.LoadData();
}

bool TableRecord::Reopen()
{
    error_.clear();
    refused_ = false;
    return table_.Refresh();
}

bool TableRecord::saveRecord()
{
    // Before anything of the change reaches the disk; a failed backup has been reported and the change goes on.
    backupBeforeChangeIfDue(app_);
    return saveChange(table_, refused_, error_);
}

bool TableRecord::findRecord(std::int32_t id)
{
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
    return true;
}

void TableRecord::refuse(std::string why)
{
    error_ = std::move(why);
    refused_ = true;
}

void TableRecord::setField(std::string_view field, Value value)
{
    table_.rs->Set(field, std::move(value));
    table_.rs->Set("Modified", Value(true));
}

void TableRecord::setCheckedText(std::string_view field, std::string_view text, std::string_view lengthProblem,
                                 std::size_t maxChars)
{
    const std::size_t n = utf8Length(text);
    if (n == 0 || n > maxChars) {
        refuse(std::string(lengthProblem));
        return;
    }
    if (auto problem = storableTextProblem(text)) {
        refuse(std::move(*problem));
        return;
    }
    setField(field, Value(text));
}

std::int16_t TableRecord::categoryFor(std::string_view description)
{
    const std::int16_t catId = app_.gCategory->Get_CatID_From_CatDesc(description);
    if (catId == 0) {
        refuse(app_.gCategory->ErrDesc());
    }
    return catId;
}

} // namespace pursekin
