// SPDX-License-Identifier: MIT
#include "storage/Criteria.h"

#include "common/Text.h"
#include "storage/RecordSet.h"

namespace pursekin {

namespace {

bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// Deep enough for any hand-written criteria, shallow enough that a runaway text cannot exhaust the stack.
constexpr int MaxNesting = 64;

// A recursive-descent parser used once per text. out_ gathers clauses and nodes as it goes,
// children always pushed before their parent, so every child index is below its parent's and the
// root comes last. Any error throws from fail, leaving out_ unused.
class Parser
{
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // For "a=1 or b=2 and c=3" the nodes come out as 0 a, 1 b, 2 c, 3 And{1,2}, 4 Or{0,3}, with
    // root 4.
    ParsedCriteria run()
    {
        skipBlanks();
        if (atEnd()) {
            fail("it is empty");
        }
        out_.root = parseOr(0);
        skipBlanks();
        if (!atEnd()) {
            // A ")" is consumed only by the parsePrimary that took its "(", so an unmatched one
            // stops parseOr and is caught here.
            if (text_[pos_] == ')') {
                fail("there is a \")\" without a matching \"(\"");
            }
            fail("expected \"and\" or \"or\"");
        }
        return std::move(out_);
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    ParsedCriteria out_;

    [[noreturn]] void fail(const std::string& why) const
    {
        // pos_ + 1 gives a 1-based position that counts bytes, so a character beyond ASCII counts
        // as more than one.
        throw CriteriaError("The filter \"" + std::string(text_) + "\" cannot be read: " + why + " at character " +
                            std::to_string(pos_ + 1) + ".");
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    void skipBlanks()
    {
        while (!atEnd() && isBlank(text_[pos_], Blanks::Whitespace)) {
            ++pos_;
        }
    }

    // Only looks; callers advance pos_ by the returned length themselves.
    std::string_view peekName() const
    {
        if (atEnd() || !isNameStart(text_[pos_])) {
            return {};
        }
        std::size_t end = pos_ + 1;
        while (end < text_.size() && isNameChar(text_[end])) {
            ++end;
        }
        return text_.substr(pos_, end - pos_);
    }

    // The keyword must be the whole name run, so "order" never matches "or". Blanks are skipped
    // even when nothing matches, which parseLiteral's callers rely on.
    bool takeKeyword(std::string_view keyword)
    {
        skipBlanks();
        const std::string_view word = peekName();
        if (!word.empty() && equalNoCase(word, keyword)) {
            pos_ += word.size();
            return true;
        }
        return false;
    }

    // A single part is returned as it is, so "a=1" gets no And or Or wrapper. Children of the same
    // kind are already flat, so one level of splicing keeps the invariant. A spliced node stays in
    // out_.nodes, but nothing refers to it.
    int addNode(CriteriaNode::Kind kind, std::vector<int> parts)
    {
        if (parts.size() == 1) {
            return parts.front();
        }
        CriteriaNode node;
        node.kind = kind;
        // "(a and b) and c" is one conjunction; keeping it flat lets the record set see every conjunct at once.
        for (const int p : parts) {
            if (out_.nodes[static_cast<std::size_t>(p)].kind == kind) {
                const auto& inner = out_.nodes[static_cast<std::size_t>(p)].children;
                node.children.insert(node.children.end(), inner.begin(), inner.end());
            } else {
                node.children.push_back(p);
            }
        }
        out_.nodes.push_back(std::move(node));
        return static_cast<int>(out_.nodes.size() - 1);
    }

    // Or is built from the results of parseAnd, which is what makes "and" bind tighter.
    int parseOr(int depth)
    {
        std::vector<int> parts{parseAnd(depth)};
        while (takeKeyword("or")) {
            parts.push_back(parseAnd(depth));
        }
        return addNode(CriteriaNode::Kind::Or, std::move(parts));
    }

    int parseAnd(int depth)
    {
        std::vector<int> parts{parsePrimary(depth)};
        while (takeKeyword("and")) {
            parts.push_back(parsePrimary(depth));
        }
        return addNode(CriteriaNode::Kind::And, std::move(parts));
    }

    int parsePrimary(int depth)
    {
        skipBlanks();
        if (!atEnd() && text_[pos_] == '(') {
            // depth counts the open parentheses: 64 nested "(" are read, and the 65th fails.
            if (depth >= MaxNesting) {
                fail("the parentheses are nested too deeply");
            }
            ++pos_;
            const int inner = parseOr(depth + 1);
            skipBlanks();
            if (atEnd() || text_[pos_] != ')') {
                // At the end of the text a ")" is missing; anything else there is a token the
                // grouping cannot take.
                fail(atEnd() ? "a \")\" is missing" : "expected \"and\", \"or\" or \")\"");
            }
            ++pos_;
            return inner;
        }
        return parseClause();
    }

    int parseClause()
    {
        CriteriaClause clause;
        const std::string_view name = peekName();
        if (name.empty()) {
            fail(atEnd() ? "a field name is missing" : "expected a field name");
        }
        // A field literally named And or Or can therefore never be filtered on.
        if (equalNoCase(name, "and") || equalNoCase(name, "or")) {
            fail("expected a field name before \"" + std::string(name) + "\"");
        }
        clause.field = std::string(name);
        pos_ += name.size();
        skipBlanks();
        clause.op = parseOperator(clause.field);
        skipBlanks();
        parseLiteral(clause);
        CriteriaNode node;
        node.kind = CriteriaNode::Kind::Clause;
        node.clause = static_cast<int>(out_.clauses.size());
        out_.clauses.push_back(std::move(clause));
        out_.nodes.push_back(std::move(node));
        return static_cast<int>(out_.nodes.size() - 1);
    }

    CompareOp parseOperator(const std::string& field)
    {
        // Past the end next gives '\0', so a "<" that ends the text reads as Lt and parseLiteral
        // then reports the missing value.
        const auto next = [&](std::size_t k) { return pos_ + k < text_.size() ? text_[pos_ + k] : '\0'; };
        const char c0 = next(0), c1 = next(1);
        if (c0 == '=') {
            pos_ += 1;
            return CompareOp::Eq;
        }
        if (c0 == '<') {
            // "<>5" advances 2 and gives Ne, "<=5" advances 2 and gives Le, "<5" advances 1 and
            // gives Lt.
            pos_ += (c1 == '=' || c1 == '>') ? 2 : 1;
            return c1 == '=' ? CompareOp::Le : c1 == '>' ? CompareOp::Ne : CompareOp::Lt;
        }
        if (c0 == '>') {
            pos_ += c1 == '=' ? 2 : 1;
            return c1 == '=' ? CompareOp::Ge : CompareOp::Gt;
        }
        fail("expected a comparison (=, <>, <, <=, >, >=) after \"" + field + "\"");
    }

    void parseLiteral(CriteriaClause& clause)
    {
        if (atEnd()) {
            fail("a value is missing");
        }
        const char c = text_[pos_];
        // Two quotes in a row stand for one: 'O''Brien' gives O'Brien.
        if (c == '\'') {
            clause.form = LiteralForm::Quoted;
            ++pos_;
            for (;;) {
                if (atEnd()) {
                    fail("a closing quote is missing");
                }
                if (text_[pos_] == '\'') {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                        clause.literal += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    return;
                }
                clause.literal += text_[pos_++];
            }
        }
        if (c == '#') {
            clause.form = LiteralForm::Hashed;
            // There is no escape inside #...#: the literal is everything up to the next "#", and
            // it may be empty. "#3/1/2004#" gives 3/1/2004.
            const std::size_t close = text_.find('#', pos_ + 1);
            if (close == std::string_view::npos) {
                fail("a closing \"#\" is missing");
            }
            clause.literal = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
            return;
        }
        const std::size_t start = pos_;
        // A bare value ends at whitespace or a parenthesis, so in "(Amt=5)" the ")" is left for
        // parsePrimary.
        while (!atEnd() && !isBlank(text_[pos_], Blanks::Whitespace) && text_[pos_] != '(' && text_[pos_] != ')') {
            ++pos_;
        }
        if (pos_ == start) {
            fail("a value is missing");
        }
        clause.form = LiteralForm::Bare;
        clause.literal = std::string(text_.substr(start, pos_ - start));
    }
};

} // namespace

ParsedCriteria parseCriteria(std::string_view text)
{
    return Parser(text).run();
}

std::vector<SortKey> parseSortKeys(std::string_view text)
{
    std::vector<SortKey> keys;
    // A blank text is the only way to get no keys; "a,,b" or a trailing comma throws below.
    if (trimBlanks(text, Blanks::Whitespace).empty()) {
        return keys;
    }
    const auto bad = [&](const std::string& why) {
        return CriteriaError("The sort order \"" + std::string(text) + "\" cannot be read: " + why + ".");
    };
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view piece =
            trimBlanks(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start),
                       Blanks::Whitespace);
        if (piece.empty()) {
            throw bad("a field name is missing");
        }
        std::size_t n = 0;
        // piece is trimmed and not empty, so piece[0] exists.
        if (!isNameStart(piece[0])) {
            throw bad("\"" + std::string(piece) + "\" is not a field name");
        }
        // The field is the leading run of name characters; what follows must be blank, "asc" or
        // "desc" in any case. "TrxDate desc" gives {TrxDate, descending}, while "TrxDate-x"
        // throws.
        while (n < piece.size() && isNameChar(piece[n])) {
            ++n;
        }
        SortKey key{std::string(piece.substr(0, n)), false};
        const std::string_view rest = trimBlanks(piece.substr(n), Blanks::Whitespace);
        if (equalNoCase(rest, "desc")) {
            key.descending = true;
        } else if (!rest.empty() && !equalNoCase(rest, "asc")) {
            throw bad("expected \"asc\" or \"desc\" after \"" + key.field + "\", not \"" + std::string(rest) + "\"");
        }
        keys.push_back(std::move(key));
        if (comma == std::string_view::npos) {
            return keys;
        }
        start = comma + 1;
    }
}

} // namespace pursekin
