// SPDX-License-Identifier: MIT
// Values in and out: converting them to and from the cells of a column, field by field.
#include "storage/RecordSetImpl.h"

#include "common/Cp1252.h"

#include <charconv>

namespace pursekin {

using recordset::Cell;

namespace {

// The outcome of readWhole: Ok means `out` was written, NotWhole means the text is not a sign and
// digits, and OutOfRange means the digits are fine but the value falls outside [lo, hi].
enum class WholeRead
{
    Ok,
    NotWhole,
    OutOfRange
};

// Optional sign and decimal digits only: "1,234" or "12.0" in a whole-number field is a data fault, not a number.
WholeRead readWhole(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& out)
{
    std::size_t i = 0;
    bool negative = false;
    // At most one leading sign is taken; "+-5" then fails on the '-' as NotWhole.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    // A lone sign, or an empty string, has no digits and is NotWhole.
    if (i == s.size()) {
        return WholeRead::NotWhole;
    }
    // The magnitude is built without its sign in 128 bits, so "-9223372036854775808" can reach the
    // int64 minimum even though its magnitude exceeds the int64 maximum.
    __int128 mag = 0;
    bool tooBig = false;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return WholeRead::NotWhole;
        }
        // Past 2^64 the magnitude stops growing, so the 128-bit value cannot overflow, but
        // scanning goes on: "99999999999999999999x" reports NotWhole, not OutOfRange.
        if (!tooBig) {
            mag = mag * 10 + (s[i] - '0');
            tooBig = mag > (static_cast<__int128>(1) << 64);
        }
    }
    const __int128 v = negative ? -mag : mag;
    // Any magnitude above 2^64 is outside every int64 range, so tooBig alone decides; otherwise
    // the signed value is compared with the bounds.
    if (tooBig || v < lo || v > hi) {
        return WholeRead::OutOfRange;
    }
    out = static_cast<std::int64_t>(v);
    return WholeRead::Ok;
}

// Integer fields get 32-bit bounds; BigInt and every other type get the 64-bit ones.
std::pair<std::int64_t, std::int64_t> wholeRange(FieldType type)
{
    if (type == FieldType::Integer) {
        return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    }
    return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
}

const char* rangeName(FieldType type)
{
    // The wording follows the same Integer-or-not choice that wholeRange makes.
    return type == FieldType::Integer ? "it is outside the range of a 32-bit whole number"
                                      : "it is outside the range of a 64-bit whole number";
}

// Each returns why the value does not fit the field, or nothing when `out` holds it. They stay in this file, where
// loading and editing call them once per value and the compiler can inline them.
std::optional<std::string> cellFromText(std::string_view raw, const FieldInfo& field, Cell& out)
{
    if (field.type == FieldType::Text) {
        // A defined size of zero or less sets no limit; length counts UTF-8 characters, so "café"
        // is 4, not 5.
        if (field.definedSize > 0 && utf8Length(raw) > static_cast<std::size_t>(field.definedSize)) {
            return "it is longer than the " + std::to_string(field.definedSize) + " characters the field holds";
        }
        // Text is kept untrimmed, and empty text stays a non-null empty string rather than null.
        out.null = false;
        out.text.assign(raw);
        return std::nullopt;
    }
    // Other types ignore surrounding spaces and tabs; a value that is blank after trimming becomes
    // null with number 0.
    const std::string_view s = trimBlanks(raw, Blanks::SpacesAndTabs);
    if (s.empty()) {
        out.null = true;
        out.number = 0;
        return std::nullopt;
    }
    out.null = false;
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::BigInt: {
        const auto [lo, hi] = wholeRange(field.type);
        switch (readWhole(s, lo, hi, out.number)) {
        case WholeRead::Ok:
            return std::nullopt;
        case WholeRead::NotWhole:
            return "it is not a whole number";
        case WholeRead::OutOfRange:
            return rangeName(field.type);
        }
        // This is reached only if readWhole returned something outside its three results; it falls
        // to the unknown-type message.
        break;
    }
    case FieldType::Currency:
        if (const auto m = Money::parse(s)) {
            // The cell stores the scaled integer that Money::raw returns, not a count of whole
            // units.
            out.number = m->raw();
            return std::nullopt;
        }
        return "it is not an amount of money";
    case FieldType::Date:
        if (const auto d = Date::parse(s)) {
            out.number = d->serial();
            return std::nullopt;
        }
        return "it is not a date written month/day/year";
    case FieldType::Boolean: {
        // "TRUE" or "false" in any case gives 1 or 0; next comes any whole number ("-3" gives 1,
        // "0" gives 0), then anything Money::parse accepts, with nonzero meaning 1.
        if (equalNoCase(s, "true") || equalNoCase(s, "false")) {
            out.number = equalNoCase(s, "true") ? 1 : 0;
            return std::nullopt;
        }
        std::int64_t whole = 0;
        if (readWhole(s, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), whole) ==
            WholeRead::Ok) {
            out.number = whole != 0 ? 1 : 0;
            return std::nullopt;
        }
        if (const auto m = Money::parse(s)) {
            out.number = m->raw() != 0 ? 1 : 0;
            return std::nullopt;
        }
        return "it is neither True, False nor a number";
    }
    // Text was handled before the switch, so this case only completes it and falls to the
    // unknown-type message.
    case FieldType::Text:
        break;
    }
    return "the field's type is unknown";
}

std::optional<std::string> cellFromValue(const Value& value, const FieldInfo& field, Cell& out)
{
    const auto& v = value.variant();
    // A null Value clears every part of the cell, whatever the field's type.
    if (std::holds_alternative<std::monostate>(v)) {
        out.null = true;
        out.number = 0;
        out.text.clear();
        return std::nullopt;
    }
    // A string Value is read exactly as typed text would be, including trimming and the length
    // limit.
    if (const auto* s = std::get_if<std::string>(&v)) {
        return cellFromText(*s, field, out);
    }
    if (field.type == FieldType::Text) {
        // Any non-string value going into a text field is stored as its toText form, so the length
        // limit still applies.
        return cellFromText(value.toText(), field, out);
    }
    out.null = false;
    const bool whole = field.type == FieldType::Integer || field.type == FieldType::BigInt;
    if (const auto* i = std::get_if<std::int64_t>(&v)) {
        if (whole) {
            const auto [lo, hi] = wholeRange(field.type);
            // A 64-bit value is range-checked for Integer fields: 3000000000 is refused there but
            // accepted by BigInt.
            if (*i < lo || *i > hi) {
                return rangeName(field.type);
            }
            out.number = *i;
            return std::nullopt;
        }
        if (field.type == FieldType::Currency) {
            std::int64_t raw = 0;
            // Whole units become Money's scaled form; a product that does not fit in 64 bits is
            // refused rather than wrapped.
            if (__builtin_mul_overflow(*i, Money::Scale, &raw)) {
                return "it is outside the range of money";
            }
            out.number = raw;
            return std::nullopt;
        }
        if (field.type == FieldType::Boolean) {
            out.number = *i != 0 ? 1 : 0;
            return std::nullopt;
        }
        // Integer, BigInt, Currency and Boolean were handled above, so the field here is a Date.
        return "a number is not a date";
    }
    if (const auto* m = std::get_if<Money>(&v)) {
        if (whole) {
            // Money goes into a whole-number field only as an exact multiple of Scale; nothing is
            // rounded.
            if (m->raw() % Money::Scale != 0) {
                return "it is not a whole number";
            }
            const std::int64_t units = m->raw() / Money::Scale;
            const auto [lo, hi] = wholeRange(field.type);
            if (units < lo || units > hi) {
                return rangeName(field.type);
            }
            out.number = units;
            return std::nullopt;
        }
        if (field.type == FieldType::Currency) {
            out.number = m->raw();
            return std::nullopt;
        }
        if (field.type == FieldType::Boolean) {
            out.number = m->raw() != 0 ? 1 : 0;
            return std::nullopt;
        }
        return "an amount of money is not a date";
    }
    if (const auto* d = std::get_if<Date>(&v)) {
        if (field.type == FieldType::Date) {
            out.number = d->serial();
            return std::nullopt;
        }
        return "a date is not a number";
    }
    // Null, string, int64, Money and Date are handled above, which leaves bool among the six
    // alternatives toText's visitor lists.
    const bool b = std::get<bool>(v);
    if (whole || field.type == FieldType::Boolean) {
        out.number = b ? 1 : 0;
        return std::nullopt;
    }
    return field.type == FieldType::Currency ? "True or False is not an amount of money"
                                             : "True or False is not a date";
}

// Throws RecordSetError naming the field, the refused text and the reason from the converters.
[[noreturn]] void refuse(const FieldInfo& field, std::string_view text, const std::string& why)
{
    throw RecordSetError("The field \"" + field.name + "\" cannot take \"" + std::string(text) + "\": " + why + ".");
}

} // namespace

// Gives callers outside this file the same text conversion that loading and SetText use.
std::optional<std::string> recordset::cellFromLiteral(std::string_view literal, const FieldInfo& field, Cell& out)
{
    return cellFromText(literal, field, out);
}

// Accepts exactly the six listed codes; every other code is unknown.
bool isKnownFieldType(int code)
{
    switch (code) {
    case 3:
    case 6:
    case 7:
    case 11:
    case 20:
    case 200:
        return true;
    default:
        return false;
    }
}

std::string Value::toText() const
{
    struct Visitor
    {
        // Null reads as empty text and booleans as "True"/"False", the same words the Boolean
        // parsing accepts in any case.
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(Money v) const { return v.toText(); }
        std::string operator()(Date v) const { return v.toText(); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, v_);
}

Value RecordView::Get(std::string_view field) const
{
    // requireField resolves the name to its column index, so both overloads read the same way.
    return Get(d->requireField(field));
}

Value RecordView::Get(int index) const
{
    const Impl::Column& c = d->column(index);
    return d->valueAt(c, d->currentRow());
}

void RecordSet::Set(std::string_view field, const Value& value)
{
    Set(d->requireField(field), value);
}

void RecordSet::Set(int index, const Value& value)
{
    const Impl::Column& c = d->column(index);
    const std::uint32_t row = d->currentRow();
    Cell cell;
    // Conversion finishes before anything is stored, so a refused value throws and leaves the
    // current row unchanged.
    if (const auto why = cellFromValue(value, c.info, cell)) {
        refuse(c.info, value.toText(), *why);
    }
    d->store(index, row, cell);
}

void RecordSet::SetText(int index, std::string_view text)
{
    const Impl::Column& c = d->column(index);
    const std::uint32_t row = d->currentRow();
    Cell cell;
    // Unlike Set, the refusal quotes the text exactly as given rather than a Value's toText form.
    if (const auto why = cellFromText(text, c.info, cell)) {
        refuse(c.info, text, *why);
    }
    d->store(index, row, cell);
}

namespace {

// The longest text a number, amount, date or boolean takes.
constexpr std::size_t MaxCellText = std::max({std::size_t{24}, Money::MaxTextLength, Date::MaxTextLength});

// Writes the text form of a non-text cell at `first` (room for MaxCellText) and returns its end.
char* cellChars(FieldType type, std::int64_t number, char* first)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::BigInt:
        // An int64 needs at most 20 characters, which fits in MaxCellText.
        return std::to_chars(first, first + MaxCellText, number).ptr;
    case FieldType::Currency:
        return Money::fromRaw(number).toChars(first);
    case FieldType::Date:
        // The stored serial is narrowed to the 32 bits Date::fromSerial takes.
        return Date::fromSerial(static_cast<std::int32_t>(number)).toChars(first);
    case FieldType::Boolean: {
        const std::string_view text = number != 0 ? "True" : "False";
        return std::copy(text.begin(), text.end(), first);
    }
    case FieldType::Text:
        break;
    }
    // Text has no numeric form; nothing is written, so the returned end equals `first`.
    return first;
}

} // namespace

void RecordView::AppendText(int index, std::string& out) const
{
    const Impl::Column& c = d->column(index);
    const std::uint32_t row = d->currentRow();
    // A null cell appends nothing, whatever its type.
    if (c.nulls[row]) {
        return;
    }
    if (c.isText) {
        out += c.texts[row];
        return;
    }
    // Non-text cells are formatted on the stack and appended in one call.
    char text[MaxCellText];
    out.append(text, static_cast<std::size_t>(cellChars(c.info.type, c.numbers[row], text) - text));
}

void RecordView::AppendRecordText(const std::vector<int>& fields, char separator, std::string& out) const
{
    const std::uint32_t row = d->currentRow();
    // Numbers gather in a local buffer and reach `out` in one append per run between texts.
    char buffer[512];
    char* p = buffer;
    bool first = true;
    for (const int index : fields) {
        const Impl::Column& c = d->column(index);
        // Before each field, the buffer must hold a separator plus the longest non-text cell; if
        // not, it is flushed first, which keeps every write inside the buffer.
        if (static_cast<std::size_t>(buffer + sizeof buffer - p) < MaxCellText + 1) {
            out.append(buffer, static_cast<std::size_t>(p - buffer));
            p = buffer;
        }
        // Every field but the first writes its separator even when null, so "A", null, "C" with
        // ',' gives "A,,C".
        if (!first) {
            *p++ = separator;
        }
        first = false;
        if (c.nulls[row]) {
            continue;
        }
        if (c.isText) {
            // Pending numbers are flushed before a text is appended, so fields stay in order.
            out.append(buffer, static_cast<std::size_t>(p - buffer));
            p = buffer;
            out += c.texts[row];
        } else {
            p = cellChars(c.info.type, c.numbers[row], p);
        }
    }
    // This flushes whatever the last run left, including trailing separators.
    out.append(buffer, static_cast<std::size_t>(p - buffer));
}

namespace {

// Converts what a field holds to another type for the typed reads; a null arrives as a null cell.
Cell readAs(const Value& v, const FieldInfo& source, FieldType type)
{
    Cell cell;
    // The target keeps the source's name but has size 0, so no length limit applies; a refusal
    // names the source field.
    const FieldInfo target{source.name, type, 0};
    if (const auto why = cellFromValue(v, target, cell)) {
        refuse(source, v.toText(), *why);
    }
    return cell;
}

} // namespace

std::int64_t RecordView::GetInt(std::string_view field) const
{
    const int i = d->requireField(field);
    // Reading through BigInt accepts any 64-bit number, Money only with no fractional part, and
    // booleans as 1 or 0; a null field reads 0.
    return readAs(Get(i), d->column(i).info, FieldType::BigInt).number;
}

Money RecordView::GetMoney(std::string_view field) const
{
    const int i = d->requireField(field);
    // A null field gives Money::fromRaw(0).
    return Money::fromRaw(readAs(Get(i), d->column(i).info, FieldType::Currency).number);
}

Date RecordView::GetDate(std::string_view field) const
{
    const int i = d->requireField(field);
    // A null field gives Date::fromSerial(0).
    return Date::fromSerial(static_cast<std::int32_t>(readAs(Get(i), d->column(i).info, FieldType::Date).number));
}

bool RecordView::GetBool(std::string_view field) const
{
    const int i = d->requireField(field);
    // Anything nonzero is true; a null field reads false.
    return readAs(Get(i), d->column(i).info, FieldType::Boolean).number != 0;
}

std::string RecordView::GetText(std::string_view field) const
{
    // A null field reads as empty text.
    return Get(field).toText();
}

bool RecordView::IsNull(std::string_view field) const
{
    const int i = d->requireField(field);
    // This checks the stored null flag of the current row directly, without building a Value.
    return d->column(i).nulls[d->currentRow()] != 0;
}

} // namespace pursekin
