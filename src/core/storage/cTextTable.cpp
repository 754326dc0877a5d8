// SPDX-License-Identifier: MIT
#include "cTextTable.h"
#include "storage/TextTableNames.h"

#include "common/Cp1252.h"
#include "common/Text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace pursekin {

using namespace texttable;

namespace {

RecordSet::Ptr emptyOpenedRecordSet()
{
    auto set = RecordSet::create();
    set->Open();
    return set;
}

} // namespace

cTextTable::cTextTable(FileOps& files) : records_(emptyOpenedRecordSet()), files_(files) {}

void cTextTable::setDataFile(const std::filesystem::path& path)
{
    dataFile_ = path;
}

void cTextTable::setFormatFile(const std::filesystem::path& path)
{
    formatPath_ = path;
    if (files_.exists(path)) {
        formatFile_ = path;
        return;
    }
    errorText_ = "The format file, " + path.string() + " does not exist.";
    formatProblem_ = errorText_;
    formatMissing_ = true;
}

void cTextTable::setExpectedFields(std::vector<FieldInfo> fields)
{
    expectedFields_ = std::move(fields);
}

bool cTextTable::fail(std::string text)
{
    errorText_ = std::move(text);
    return false;
}

bool cTextTable::failAndRevert(std::string text)
{
    errorText_ = std::move(text) + " Nothing was changed: the table is as its file holds it.";
    revert();
    return false;
}

RecordSet::Ptr cTextTable::expectedShape() const
{
    auto set = RecordSet::create();
    for (const FieldInfo& field : expectedFields_) {
        set->AppendField(field.name, field.type, field.definedSize);
    }
    if (!expectedFields_.empty()) {
        set->AppendField(std::string(HiddenModified), FieldType::Boolean, 0);
        set->AppendField(std::string(HiddenNew), FieldType::Boolean, 0);
        set->AppendField(std::string(HiddenRowNumber), FieldType::BigInt, 0);
    }
    set->Open();
    return set;
}

bool cTextTable::LoadData()
{
    const bool done = loadInto(records_, DataFileMissing::Create);
    loadProblem_ = loadedCompletely_ ? std::string() : errorText_;
    return done;
}

bool cTextTable::revert()
{
    const std::string failure = errorText_;
    RecordSet::Ptr fresh;
    loadInto(fresh, DataFileMissing::LeaveMissing);
    loadProblem_ = loadedCompletely_ ? std::string() : errorText_;
    if (records_) {
        records_->swap(*fresh);
    } else {
        records_ = std::move(fresh);
    }
    errorText_ = failure;
    if (!loadedCompletely_) {
        errorText_ += (errorText_.empty() ? "" : " ") +
                      std::string("The table could not be read back from its file: ") + loadProblem_;
    }
    return loadedCompletely_;
}

bool cTextTable::loadInto(RecordSet::Ptr& target, DataFileMissing missing)
{
    loadedCompletely_ = false;
    formatLoaded_ = false;
    declaredFieldCount_ = 0;
    highestId_.reset();
    forgetFiles();
    // Callers never check for an absent record set, so a table that cannot load still gets an empty one of the
    // shape its owner reads.
    target = expectedShape();
    if (formatMissing_ || formatFile_.empty()) {
        errorText_ =
            !formatProblem_.empty() ? formatProblem_ : "No format file was given for " + dataFile_.string() + ".";
        return true;
    }
    RecordSet::Ptr set;
    if (!loadFormat(set)) {
        return false;
    }
    target = std::move(set);
    formatLoaded_ = true;
    if (!prepareDataFile(missing)) {
        return false;
    }
    if (missing == DataFileMissing::LeaveMissing && !files_.exists(dataFile_)) {
        // A table never saved is empty; creating its file now could fail on the very disk that just failed.
        loadedCompletely_ = true;
        keepLoadedLines(*target, std::string());
        return true;
    }
    return loadRecords(*target);
}

void cTextTable::forgetFiles()
{
    data_ = KnownFile{};
    format_ = KnownFile{};
    spare_ = std::string();
    lines_ = std::vector<LineRef>();
    linesFor_ = 0;
    savedInIdOrder_ = false;
}

bool cTextTable::AddNew()
{
    errorText_.clear();
    try {
        records_->ClearFilter();
        const int id = records_->FieldIndex("ID");
        if (id < 0) {
            return fail("Could not add a record to " + dataFile_.string() + ": the table did not load.");
        }
        if (!highestId_) {
            // Callers leave other sort orders in force ("CatID", "Year, Month"), so the last record need not hold
            // the highest ID: look at every record once, then keep the highest up to date.
            std::int64_t highest = 0;
            for (records_->MoveFirst(); !records_->Eof(); records_->MoveNext()) {
                const Value value = records_->Get(id);
                if (const auto* whole = std::get_if<std::int64_t>(&value.variant())) {
                    highest = std::max(highest, *whole);
                }
            }
            highestId_ = highest;
        }
        const std::int64_t highest = *highestId_;
        records_->AddNew();
        records_->Set(id, Value(highest + 1));
        highestId_ = highest + 1;
        records_->Set(HiddenNew, Value(true));
        records_->Set(HiddenModified, Value(true));
        records_->Set(HiddenRowNumber, Value(static_cast<std::int64_t>(records_->RecordCount())));
        return true;
    } catch (const RecordSetError& e) {
        return fail(std::string("Could not add a record: ") + e.what());
    }
}

bool cTextTable::AddNewWithId(std::int32_t id)
{
    errorText_.clear();
    try {
        records_->ClearFilter();
        const int idIndex = records_->FieldIndex("ID");
        if (idIndex < 0) {
            return fail("Could not add a record to " + dataFile_.string() + ": the table did not load.");
        }
        records_->SetFilter("ID = " + std::to_string(id));
        const bool taken = !records_->Eof();
        // RowNumber is the position in ID order: the records after this one move down a place.
        records_->SetFilter("ID > " + std::to_string(id));
        const long long after = records_->RecordCount();
        const int rowNumber = records_->FieldIndex(HiddenRowNumber);
        if (!taken) {
            for (records_->MoveFirst(); !records_->Eof(); records_->MoveNext()) {
                records_->Set(rowNumber, Value(records_->GetInt(HiddenRowNumber) + 1));
            }
        }
        records_->ClearFilter();
        if (taken) {
            return fail("Could not add the record with ID " + std::to_string(id) + " to " + dataFile_.string() +
                        ": a record with that ID exists.");
        }
        const long long position = records_->RecordCount() + 1 - after;
        records_->AddNew();
        records_->Set(idIndex, Value(static_cast<std::int64_t>(id)));
        if (highestId_) {
            highestId_ = std::max<std::int64_t>(*highestId_, id);
        }
        records_->Set(HiddenNew, Value(true));
        records_->Set(HiddenModified, Value(true));
        records_->Set(HiddenRowNumber, Value(static_cast<std::int64_t>(position)));
        return true;
    } catch (const RecordSetError& e) {
        return fail(std::string("Could not add a record: ") + e.what());
    }
}

bool cTextTable::Find(std::int32_t id)
{
    try {
        records_->ClearFilter();
        // The records are nearly always in ID order (every save writes them so, and a load keeps the file's order):
        // a binary search over the positions finds the record without the ID column's index, which the first
        // filter on the ID would build over the whole table, making the first edit after a load cost more than
        // the later ones. In any other order it may miss, and the filter looks.
        long long lo = 0;
        long long hi = records_->RecordCount();
        while (lo < hi) {
            const long long mid = lo + (hi - lo) / 2;
            records_->MoveFirst();
            records_->Move(mid);
            if (records_->GetInt("ID") < id) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        records_->MoveFirst();
        records_->Move(lo);
        if (!records_->Eof() && !records_->IsNull("ID") && records_->GetInt("ID") == id) {
            return true;
        }
        records_->SetFilter("ID = " + std::to_string(id));
        if (records_->Eof()) {
            records_->ClearFilter();
            records_->MoveFirst();
            return false;
        }
        const std::int64_t row = records_->GetInt(HiddenRowNumber);
        records_->ClearFilter();
        records_->MoveFirst();
        // RowNumber is the position in ID order, which is the record set's order unless a caller sorted it
        // otherwise; then the record is looked for from the start.
        if (row > 1) {
            records_->Move(row - 1);
        }
        if (records_->Eof() || records_->GetInt("ID") != id) {
            const int idIndex = records_->FieldIndex("ID");
            for (records_->MoveFirst(); !records_->Eof(); records_->MoveNext()) {
                if (records_->Get(idIndex) == Value(static_cast<std::int64_t>(id))) {
                    break;
                }
            }
        }
        return true;
    } catch (const RecordSetError& e) {
        return fail(std::string("Could not find the record with ID ") + std::to_string(id) + ": " + e.what());
    }
}

bool cTextTable::Delete(std::int32_t id)
{
    errorText_.clear();
    if (!Find(id)) {
        if (errorText_.empty()) {
            errorText_ = "Could not find the ID.";
        }
        return false;
    }
    try {
        records_->Delete();
        if (highestId_ && id >= *highestId_) {
            highestId_.reset(); // the next record takes the highest ID left + 1, as IDs always have
        }
        records_->SetFilter("ID > " + std::to_string(id));
        const int rowNumber = records_->FieldIndex(HiddenRowNumber);
        for (records_->MoveFirst(); !records_->Eof(); records_->MoveNext()) {
            records_->Set(rowNumber, Value(records_->GetInt(HiddenRowNumber) - 1));
        }
        records_->ClearFilter();
        records_->MoveFirst();
        return true;
    } catch (const RecordSetError& e) {
        return fail(std::string("Could not delete the record with ID ") + std::to_string(id) + ": " + e.what());
    }
}

long long cTextTable::RecordCount() const
{
    return records_ ? records_->RecordCount() : 0;
}

bool deleteRecord(cTextTable& table, std::int32_t id, std::string& error)
{
    error.clear();
    if (!table.Delete(id)) {
        error = table.errorText();
        return false;
    }
    return true;
}

} // namespace pursekin
