// SPDX-License-Identifier: MIT
#pragma once

#include "common/Text.h" // field names, keywords and text values compare as its compareNoCase and equalNoCase do

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pursekin {

// The syntax of filter criteria and sort keys, kept apart from the record set so that reading a text and
// evaluating it against columns stay separate concerns. Field names are kept as written; the record set resolves
// them and reads every literal as its field's type.

enum class CompareOp
{
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge
};

enum class LiteralForm
{
    Bare,   ///< 12, 3/1/2004, Food
    Quoted, ///< '...' with '' standing for one quote
    Hashed, ///< #...#
};

struct CriteriaClause
{
    std::string field;
    CompareOp op = CompareOp::Eq;
    std::string literal; ///< with the quoting removed
    LiteralForm form = LiteralForm::Bare;
};

struct CriteriaNode
{
    enum class Kind
    {
        Clause,
        And,
        Or
    };
    Kind kind = Kind::Clause;
    int clause = -1;           ///< index into ParsedCriteria::clauses for a clause
    std::vector<int> children; ///< indexes into ParsedCriteria::nodes for and / or; never nested in their own kind
};

struct ParsedCriteria
{
    std::vector<CriteriaClause> clauses;
    std::vector<CriteriaNode> nodes;
    int root = -1;
};

/// Reads `Field op value` clauses joined by and / or (and binds tighter) with parentheses. Throws CriteriaError
/// naming the text and where it went wrong.
ParsedCriteria parseCriteria(std::string_view text);

struct SortKey
{
    std::string field;
    bool descending = false;
};

/// Reads "TrxDate desc, TrxDesc, TrxAmt"; a blank text gives no keys. Throws CriteriaError for anything else.
std::vector<SortKey> parseSortKeys(std::string_view text);

} // namespace pursekin
