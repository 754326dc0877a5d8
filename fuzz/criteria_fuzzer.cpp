// SPDX-License-Identifier: MIT
// Criteria texts: any text that parses must filter a record set of every field type without failing, and the
// records it shows must be those a plain evaluation of the parsed clauses picks, in insertion order: a check on
// the record set's own shortcuts (indexes, conjunct-first evaluation).
#include "FuzzSupport.h"
#include "storage/Criteria.h"
#include "storage/RecordSet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

using namespace pursekin;

namespace {

// The literal as a value of the field's type, read the way Set reads text; a text field takes it as written.
Value literalValue(const FieldInfo& field, const std::string& literal)
{
    if (field.type == FieldType::Text) {
        return Value(literal);
    }
    auto scratch = RecordSet::create();
    scratch->AppendField(field.name, field.type);
    scratch->Open();
    scratch->AddNew();
    try {
        scratch->Set(0, Value(literal));
    } catch (const RecordSetError&) {
        fuzz::fail("the filter took a literal its field cannot", field.name + " / " + literal);
    }
    const Value value = scratch->Get(0);
    if (value.isNull()) {
        fuzz::fail("the filter took an empty literal", field.name);
    }
    return value;
}

bool clauseHolds(const Value& value, CompareOp op, const Value& literal)
{
    if (value.isNull()) {
        return false; // a null value matches no clause, not even <>
    }
    int c = 0;
    if (const auto* text = std::get_if<std::string>(&value.variant())) {
        c = compareNoCase(*text, std::get<std::string>(literal.variant()));
    } else {
        c = std::visit(
            [&literal](const auto& x) -> int {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, std::string>) {
                    return 0;
                } else {
                    const T& y = std::get<T>(literal.variant());
                    return (x > y) - (x < y);
                }
            },
            value.variant());
    }
    switch (op) {
    case CompareOp::Eq:
        return c == 0;
    case CompareOp::Ne:
        return c != 0;
    case CompareOp::Lt:
        return c < 0;
    case CompareOp::Le:
        return c <= 0;
    case CompareOp::Gt:
        return c > 0;
    case CompareOp::Ge:
        return c >= 0;
    }
    return false;
}

struct Evaluator
{
    const ParsedCriteria& parsed;
    std::vector<int> fields;
    std::vector<Value> literals;

    bool holds(int node, RecordSet& set) const
    {
        const CriteriaNode& n = parsed.nodes.at(static_cast<std::size_t>(node));
        switch (n.kind) {
        case CriteriaNode::Kind::Clause: {
            const auto i = static_cast<std::size_t>(n.clause);
            return clauseHolds(set.Get(fields.at(i)), parsed.clauses.at(i).op, literals.at(i));
        }
        case CriteriaNode::Kind::And:
            for (const int child : n.children) {
                if (!holds(child, set)) {
                    return false;
                }
            }
            return true;
        case CriteriaNode::Kind::Or:
            for (const int child : n.children) {
                if (holds(child, set)) {
                    return true;
                }
            }
            return false;
        }
        return false;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ParsedCriteria parsed;
    try {
        parsed = parseCriteria(text);
    } catch (const CriteriaError&) {
        return 0;
    }

    auto set = fuzz::sampleRecords();
    const long long total = set->RecordCount();
    try {
        set->SetFilter(text);
    } catch (const CriteriaError&) {
        // An unknown field or a literal its field cannot take: the documented refusal. The set must be unharmed.
        if (set->RecordCount() != total) {
            fuzz::fail("a refused filter changed the visible records", text);
        }
        return 0;
    }

    std::vector<std::int64_t> shown;
    for (set->MoveFirst(); !set->Eof(); set->MoveNext()) {
        for (int i = 0; i < set->FieldCount(); ++i) {
            (void)set->Get(i).toText();
        }
        shown.push_back(set->GetInt("Seq"));
    }
    if (static_cast<long long>(shown.size()) != set->RecordCount()) {
        fuzz::fail("the filtered walk does not agree with RecordCount", text);
    }

    Evaluator evaluator{parsed, {}, {}};
    for (const CriteriaClause& clause : parsed.clauses) {
        const int field = set->FieldIndex(clause.field);
        if (field < 0) {
            fuzz::fail("the filter took a field the set does not have", clause.field);
        }
        evaluator.fields.push_back(field);
        evaluator.literals.push_back(literalValue(set->Field(field), clause.literal));
    }
    auto plain = fuzz::sampleRecords();
    std::vector<std::int64_t> expected;
    for (plain->MoveFirst(); !plain->Eof(); plain->MoveNext()) {
        if (evaluator.holds(parsed.root, *plain)) {
            expected.push_back(plain->GetInt("Seq"));
        }
    }
    if (shown != expected) {
        std::string detail(text);
        detail += "\nshown:";
        for (const auto seq : shown) {
            detail += " " + std::to_string(seq);
        }
        detail += "\nexpected:";
        for (const auto seq : expected) {
            detail += " " + std::to_string(seq);
        }
        fuzz::fail("the filter shows other records than its clauses pick", detail);
    }

    // A filter is applied once; sorting and clearing afterwards must still work on what it left.
    set->SetSort("Name desc, Seq");
    set->ClearFilter();
    if (set->RecordCount() != total) {
        fuzz::fail("clearing the filter did not bring every record back", text);
    }
    return 0;
}
