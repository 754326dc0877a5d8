// SPDX-License-Identifier: MIT
#pragma once

#include "common/Date.h"
#include "common/Money.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pursekin {

/// Field type codes as stored in format files.
enum class FieldType : int
{
    Integer = 3,  ///< 32-bit whole number
    Currency = 6, ///< Money, four decimals
    Date = 7,     ///< a day
    Boolean = 11,
    BigInt = 20, ///< 64-bit whole number
    Text = 200,  ///< text of at most the defined size (in characters; 0 = unlimited)
};

/// True for the six codes above.
bool isKnownFieldType(int code);

struct FieldInfo
{
    std::string name;
    FieldType type = FieldType::Text;
    int definedSize = 0;
};

/// A field value as callers see it; an empty (null) value is std::monostate.
class Value
{
public:
    using Variant = std::variant<std::monostate, std::int64_t, Money, Date, bool, std::string>;

    Value() = default;
    Value(std::int64_t v) : v_(v) {}
    Value(int v) : v_(static_cast<std::int64_t>(v)) {}
    Value(Money v) : v_(v) {}
    Value(Date v) : v_(v) {}
    Value(bool v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(const char* v) : v_(std::string(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    const Variant& variant() const { return v_; }

    /// The text form used in files, criteria and displays without a format: whole numbers in decimal, money as
    /// "12.5", dates as "3/15/2004", booleans "True"/"False", null as "".
    std::string toText() const;

    bool operator==(const Value&) const = default;

private:
    Variant v_;
};

/// Thrown for misuse that is a programming or data fault: unknown field, no current record, a value its field
/// cannot take (the message says which field and which text).
class RecordSetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Thrown when a criteria or sort text does not parse or names an unknown field. A criteria text that does not
/// parse is never silently treated as matching everything or nothing.
class CriteriaError : public RecordSetError
{
public:
    using RecordSetError::RecordSetError;
};

/// Puts a text value into a criteria text so that it matches exactly: single quotes around it, and every quote
/// inside doubled ("O'Brien" → "'O''Brien'"). Every caller that builds criteria from a value uses this.
std::string quoteCriteriaValue(std::string_view text);

/// An in-memory table with no database behind it: declared fields, records, one current record, a filter and a
/// sort order. Records are stored by column so that million-row tables stay compact and quick to filter and sort.
///
/// Criteria grammar (see SetFilter): clauses `Field op value` joined by `and` / `or` (and binds tighter), with
/// parentheses; operators = < <= > >= (and <>); field names and keywords match without regard to case; values are
/// bare numbers or dates (3/1/2004), or quoted with '...' (a doubled '' inside stands for one quote) or #...#. Every
/// value is read as its field's type. Text compares without regard to ASCII letter case; a null value matches no
/// clause.
///
/// Shared by reference: hold it through RecordSet::Ptr.
/// What may be done to a record set without changing its records: read the fields and values, filter, sort and
/// move. Tables hand this to every reader, so only their owners (the table classes feeding the change path, and
/// the storage under it) can write one: the compiler keeps every other writer out. Filter, sort and position are
/// the reader's to change; they are not the table's contents.
class RecordView
{
public:
    RecordView(const RecordView&) = delete;
    RecordView& operator=(const RecordView&) = delete;

    // --- fields -------------------------------------------------------------------------------------------
    bool IsOpen() const;
    int FieldCount() const;
    const FieldInfo& Field(int index) const;
    /// Index of the field, matched without regard to case; -1 when there is none.
    int FieldIndex(std::string_view name) const;

    // --- values of the current record ---------------------------------------------------------------------
    /// Throw RecordSetError at end of file or for an unknown field.
    Value Get(std::string_view field) const;
    Value Get(int index) const;
    /// Appends the text form of a value of the current record to `out`: what saving a data file does once per piece.
    void AppendText(int index, std::string& out) const;
    /// AppendText for each of `fields` of the current record, with `separator` between them: what saving a data
    /// file does once per record.
    void AppendRecordText(const std::vector<int>& fields, char separator, std::string& out) const;

    // typed reads of the current record, converted as Set would convert them (RecordSetError when the value does
    // not convert); a null value reads as 0, an empty text, Date{} or false
    std::int64_t GetInt(std::string_view field) const;
    Money GetMoney(std::string_view field) const;
    Date GetDate(std::string_view field) const;
    bool GetBool(std::string_view field) const;
    std::string GetText(std::string_view field) const;
    bool IsNull(std::string_view field) const;

    // --- filter and sort ----------------------------------------------------------------------------------
    /// Shows only the records matching the criteria, in the current sort order; the first becomes current.
    /// Throws CriteriaError for a text that does not parse; the previous filter then stays in force. A blank text
    /// clears the filter. The filter is applied when set: later changes of values neither hide nor show records.
    void SetFilter(std::string_view criteria);
    void ClearFilter();
    const std::string& Filter() const;
    /// "TrxDate desc, TrxDesc, TrxAmt": fields separated by commas, each optionally followed by "asc"/"desc"
    /// in any case. Stays in force across filters until replaced; equal records keep their previous relative order.
    /// The first record of the new order becomes current. An empty text restores insertion order. Text compares
    /// without regard to ASCII letter case; null values come first in ascending order and last in descending.
    /// The order is made when set: records changed or added later keep their places (AddNew appends at the end).
    void SetSort(std::string_view keys);
    const std::string& Sort() const;

    // --- position -------------------------------------------------------------------------------------------
    void MoveFirst();
    void MoveNext();
    void MoveLast();
    /// Forward (or back) by n records from the current one; past either end lands on end of file.
    void Move(long long n);
    /// True past the last visible record (and on an empty view).
    bool Eof() const;
    /// Number of records visible under the filter.
    long long RecordCount() const;
    /// 0-based position of the current record among the visible ones; RecordCount() at end of file.
    long long AbsolutePosition() const;

    // --- whole table ------------------------------------------------------------------------------------------
    /// Records not deleted, whatever the filter.
    long long LiveRowCount() const;
    /// Where a field's extreme values lie among the visible records: positions from the first, as Move counts them,
    /// or -1 when there is none. For a number field the lowest and the highest value, for a text field the shortest
    /// and the longest text (in bytes). One pass over the column and nothing formatted: what a grid needs to make
    /// a column as wide as its widest value without looking at every cell.
    struct Extremes
    {
        long long lowest = -1;
        long long highest = -1;
        long long firstNull = -1;
    };
    Extremes FieldExtremes(int field) const;

    // --- changes ----------------------------------------------------------------------------------------------
    /// Changes (edits of marked fields, additions, deletions) since TrackChanges; 0 when not tracking.
    std::uint64_t ChangeCount() const;
    /// The row keys of the visible records in view order, read in place (a save walks a million of them): valid
    /// until a record is added or deleted or the filter or sort order changes; moving does not disturb it.
    std::span<const std::uint32_t> VisibleRowKeys() const;
    /// Whether the record with this row key is marked (every record is when changes are not tracked).
    bool IsMarked(std::uint32_t key) const;
    /// The current record's row key: the record's for as long as it lives in this record set, whatever the order
    /// or filter. Keys are dense from 0 in the order records were added.
    std::uint32_t CurrentRowKey() const;
    /// Names these contents: swap moves it with them, so a table can tell that what it kept about its records
    /// belongs to the records its record set now holds.
    std::uint64_t Identity() const;
    /// Names these contents as they are now: equal stamps mean no value was changed and no record added or deleted
    /// in between (filters and sort orders do not count), so what was worked out from them may be kept.
    struct Contents
    {
        std::uint64_t identity = 0;
        std::uint64_t edits = 0;
        bool operator==(const Contents&) const = default;
    };
    Contents ContentsStamp() const;
    // Walking all records in order is ClearFilter, MoveFirst, then Get(int) / AppendText and MoveNext until Eof:
    // each of these steps is constant time.

protected:
    RecordView();
    ~RecordView();

    struct Impl;
    std::unique_ptr<Impl> d;
};

/// An in-memory table with no database behind it: declared fields, records, one current record, a filter and a
/// sort order. Records are stored by column so that million-row tables stay compact and quick to filter and sort.
///
/// Criteria grammar (see SetFilter): clauses `Field op value` joined by `and` / `or` (and binds tighter), with
/// parentheses; operators = < <= > >= (and <>); field names and keywords match without regard to case; values are
/// bare numbers or dates (3/1/2004), or quoted with '...' (a doubled '' inside stands for one quote) or #...#. Every
/// value is read as its field's type. Text compares without regard to ASCII letter case; a null value matches no
/// clause.
///
/// Shared by reference: hold it through RecordSet::Ptr.
class RecordSet : public RecordView
{
public:
    using Ptr = std::shared_ptr<RecordSet>;
    static Ptr create();

    RecordSet();
    ~RecordSet();
    /// Exchanges everything (fields, records, filter, sort, position) with `other`: how a table puts back what its
    /// file holds while every holder of its record set keeps the same object.
    void swap(RecordSet& other) noexcept { d.swap(other.d); }

    /// Only before Open; throws RecordSetError afterwards or for a duplicate name.
    void AppendField(std::string name, FieldType type, int definedSize = 0);
    /// Makes the record set usable (empty, updatable).
    void Open();

    /// Makes room for this many records in all, so that loading a large table does not grow it step by step.
    void Reserve(long long records);
    /// Appends an empty record at the end of the current order; it becomes current (visible even under a filter).
    void AddNew();
    /// Removes the current record. The record after it is then the one MoveNext lands on, so a walk that deletes
    /// as it goes skips nothing; until the next move the deleted record is current and reading it throws.
    void Delete();
    /// Sets a value, converting it to the field's type (text is read with the program's number and date rules).
    /// Throws RecordSetError when the field cannot take it; the record is then unchanged.
    void Set(std::string_view field, const Value& value);
    void Set(int index, const Value& value);
    /// Set(index, text) without building a Value: what loading a data file does once per piece.
    void SetText(int index, std::string_view text);

    // What lets a table that keeps each record's file line write back only the lines of the records that changed.
    /// Starts marking, from now on, the records whose fields [0, fields) take a new value and those added; every
    /// record present is unmarked and the count of changes starts at zero. Hidden bookkeeping fields placed after
    /// `fields` change without marking anything.
    void TrackChanges(int fields);
};

} // namespace pursekin
