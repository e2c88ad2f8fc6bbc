// Generated PSL texts beside the trees they must give: random expressions over the operators of
// every precedence level, written once fully parenthesised and once with only the parentheses
// the precedence table needs; and random SEREs, suffix implications, next families with counts
// and ranges, and replicated properties.

#include "core/parser/psl/psl_node.h"
#include "tests/core/parser/parser_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>

namespace psl_generated {

// A generated expression: its tree, its text with every operator parenthesised, its text with
// the parentheses precedence needs, its precedence level (100 for a leaf), whether it starts
// with a prefix operator, and the loosest prefix operator or conditional left open at the right
// end of the minimal text (INT_MAX when none).
struct Gen {
    node_ptr tree;
    std::string full;
    std::string minimal;
    int level;
    bool prefix;
    int open;
};

// The kind picks the operator tables that expression() may draw from. FL can fall through to BOOL,
// and BOOL can ask for NUM operands, but neither goes back to FL, so temporal operators never end
// up inside boolean or numeric ones.
enum Kind { FL, BOOL, NUM };

// A smaller level binds more loosely: `->` at 3 takes in a whole `until` at 6 as an operand
// without parentheses.
struct Binary {
    const char* text;
    int type;
    int level;
};

struct Prefix {
    const char* text;
    int type;
    int level;
};

// Builds each expected tree directly with the node manager, side by side with the text, so the
// parser under test has no part in making the expectation. The draws share one generator, so
// adding, removing or reordering a draw changes the samples that follow it.
class PslGeneratedTest : public ParserEnv {
protected:
    // The tests compare trees by pointer, which relies on the manager returning the same node for
    // the same type and children. Build expected nodes through here rather than by other means, or
    // equal trees would compare as different.
    node_ptr n(int type, node_ptr left = nullptr, node_ptr right = nullptr) {
        return NodeMgr_find_node(nodes, type, left, right);
    }
    node_ptr num(int value) { return psl_node_make_number(nodes, value); }
    node_ptr br(node_ptr e) { return n(PSL_OP_SERE_BRACES, e); }

    // Gives a value from 0 to bound - 1. The bound must be positive, since zero would be a
    // division by zero. The plain remainder is slightly uneven, which does not matter here, and it
    // avoids the standard distributions, whose results differ between library implementations.
    int below(int bound) { return (int)(rng() % (unsigned)bound); }

    // Parses one text and returns its tree, or null when the parser reports failure by its return
    // value or by an exception. Callers can then compare the result with the expected tree without
    // handling errors themselves.
    node_ptr read(const std::string& text) {
        const char* words[] = {text.c_str()};
        node_ptr tree = nullptr;
        // The handler is registered before the parse and cancelled after a parse that returns,
        // whatever its result. When an exception arrives, the cancel call is skipped.
        ErrorMgr_new_long_jmp(errors);
        try {
            if (Parser_read_psl_from_string(env, 1, words, &tree) != 0) {
                // Drops whatever the parser may have stored before it failed, so a partial tree
                // cannot reach the comparison.
                tree = nullptr;
            }
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            tree = nullptr;
        }
        return tree;
    }

    // Level 100 lies above the tightest operator level, 20, and INT_MAX above any open level, so
    // the tests for parentheses leave a leaf bare wherever it stands.
    Gen leaf() {
        static const char* const names[] = {"a", "b", "c", "d"};
        const char* name = names[below(4)];
        return Gen{atom(name), name, name, 100, false, INT_MAX};
    }

    // At equal levels the left operand stays bare and the right one is wrapped, which spells out
    // left association: `a - b - c` stands for `(a - b) - c`, while `a - (b - c)` keeps its
    // parentheses.
    Gen binary(const Binary& op, const Gen& l, const Gen& r) {
        // Left operand: a looser operator, or an operator left open at its end that the
        // following operator would extend, needs parentheses.
        const bool left_parens = l.level < op.level || l.open < op.level;
        // Right operand: an operator as loose or looser needs them; a prefix operator
        // starts an operand of its own.
        const bool right_parens = !r.prefix && r.level <= op.level;
        Gen g;
        g.tree = n(op.type, l.tree, r.tree);
        g.full = "(" + l.full + " " + op.text + " " + r.full + ")";
        g.minimal = (left_parens ? "(" + l.minimal + ")" : l.minimal) + " " + op.text + " " +
                    (right_parens ? "(" + r.minimal + ")" : r.minimal);
        g.level = op.level;
        g.prefix = false;
        // Parentheses close off whatever the right operand left open; without them it stays open
        // at the end of the new text. `a until G b` has level 6 but open 2, so as the left operand
        // of `->` at level 3 it passes the level test, fails the open test, and becomes `(a until
        // G b) -> c`.
        g.open = right_parens ? INT_MAX : r.open;
        return g;
    }

    Gen prefix(const Prefix& op, const Gen& x) {
        // A prefix operand needs no parentheses, because nothing can come between the two
        // operators. Otherwise the levels decide: `X (a until b)` keeps them since 6 < 8, while `G
        // a until b` drops them since 6 is not below 2.
        const bool parens = !x.prefix && x.level < op.level;
        Gen g;
        g.tree = n(op.type, x.tree);
        g.full = "(" + std::string(op.text) + " " + x.full + ")";
        g.minimal = std::string(op.text) + " " + (parens ? "(" + x.minimal + ")" : x.minimal);
        g.level = op.level;
        g.prefix = true;
        // The operator itself stays open even when its operand is wrapped, hence the minimum. `X G
        // a` has level 8 but open min(8, 2) = 2, so it is wrapped on the left of `until`.
        g.open = std::min(op.level, parens ? INT_MAX : x.open);
        return g;
    }

    // The middle part is never wrapped, because `?` and `:` already delimit it. A conditional used
    // as the condition is wrapped, but one in the else part is not, so `a ? b : c ? d : e` groups
    // to the right.
    Gen conditional(const Gen& c, const Gen& t, const Gen& e) {
        const bool cond_parens = c.level <= 10 || c.open < 10;
        const bool else_parens = !e.prefix && e.level < 10;
        Gen g;
        // A node has two children, so the condition and the then part are paired under a COLON to
        // make room for the else part.
        g.tree = n(PSL_OP_ITE, n(COLON, c.tree, t.tree), e.tree);
        g.full = "(" + c.full + " ? " + t.full + " : " + e.full + ")";
        g.minimal = (cond_parens ? "(" + c.minimal + ")" : c.minimal) + " ? " + t.minimal + " : " +
                    (else_parens ? "(" + e.minimal + ")" : e.minimal);
        g.level = 10;
        g.prefix = false;
        g.open = std::min(10, else_parens ? INT_MAX : e.open);
        return g;
    }

    // Draws a random tree of at most the given depth. Operands are drawn in separate statements,
    // left before right, because C++ does not fix the order in which call arguments are evaluated;
    // two draws inside one call could give different samples under different compilers.
    Gen expression(Kind kind, int depth) {
        // At depth 0 the test stops before below(5), so no draw is spent there. Above that, one
        // time in five a branch ends early, which mixes shallow and deep operands.
        if (depth == 0 || below(5) == 0) {
            return leaf();
        }
        static const Binary fl_binary[] = {
            {"->", IMPLIES, 3},
            {"<->", IFF, 3},
            {"before!", PSL_OP_BEFORE_S, 5},
            {"before_", PSL_OP_BEFORE_I, 5},
            {"until", PSL_OP_UNTIL, 6},
            {"until!_", PSL_OP_UNTIL_SI, 6},
            {"abort", PSL_OP_ABORT, 7},
        };
        static const Prefix fl_prefix[] = {
            {"G", G, 2},
            {"always", PSL_OP_ALWAYS, 2},
            {"never", PSL_OP_NEVER, 2},
            {"next", PSL_OP_NEXT, 4},
            {"next!", PSL_OP_NEXT_S, 4},
            {"eventually!", PSL_OP_EVENTUALLY_S, 4},
            {"X", PSL_OP_X, 8},
            {"X!", PSL_OP_X_S, 8},
            {"F", F, 8},
        };
        // `||` and `|` give the same node type at levels 11 and 13, as do `&&` and `&` at 12 and
        // 15. Only the grouping tells them apart: `a | b && c` is `(a | b) && c`.
        static const Binary bool_binary[] = {
            {"in", SETIN, 9},        {"||", OR, 11},   {"&&", AND, 12},    {"|", OR, 13},
            {"^", PSL_OP_CARET, 14}, {"xor", XOR, 14}, {"xnor", XNOR, 14}, {"&", AND, 15},
        };
        static const Binary relations[] = {
            {"==", EQUAL, 16}, {"!=", NOTEQUAL, 16}, {"=", EQUAL, 16}, {"<", LT, 17},
            {"<=", LE, 17},    {">", GT, 17},        {">=", GE, 17},
        };
        static const Binary num_binary[] = {
            {"<<", LSHIFT, 18}, {">>", RSHIFT, 18}, {"+", PLUS, 19},  {"-", MINUS, 19},
            {"*", TIMES, 20},   {"/", DIVIDE, 20},  {"mod", MOD, 20}, {"::", CONCATENATION, 20},
        };
        switch (kind) {
        case FL:
            switch (below(3)) {
            case 0: {
                // The bound has to follow the length of the table: too small leaves the last rows
                // untested, too large reads past the end. The same holds for the other tables.
                const Binary& op = fl_binary[below(7)];
                Gen l = expression(FL, depth - 1);
                return binary(op, l, expression(FL, depth - 1));
            }
            case 1:
                return prefix(fl_prefix[below(9)], expression(FL, depth - 1));
            default:
                // The depth is passed on unreduced, which still ends because the BOOL branch
                // reduces it at each recursive call.
                return expression(BOOL, depth);
            }
        case BOOL:
            switch (below(4)) {
            case 0: {
                const Binary& op = bool_binary[below(8)];
                Gen l = expression(BOOL, depth - 1);
                return binary(op, l, expression(BOOL, depth - 1));
            }
            case 1: {
                const Binary& op = relations[below(7)];
                // Equality and inequality, at level 16, may compare booleans or numbers; the
                // ordering relations at 17 get numeric operands. Both sides share one kind.
                const Kind operands = op.level == 16 && below(2) == 0 ? BOOL : NUM;
                Gen l = expression(operands, depth - 1);
                return binary(op, l, expression(operands, depth - 1));
            }
            case 2: {
                Gen c = expression(BOOL, depth - 1);
                Gen t = expression(BOOL, depth - 1);
                return conditional(c, t, expression(BOOL, depth - 1));
            }
            default:
                return leaf();
            }
        case NUM:
            if (below(3) == 0) {
                Gen c = expression(BOOL, depth - 1);
                Gen t = expression(NUM, depth - 1);
                return conditional(c, t, expression(NUM, depth - 1));
            }
            {
                const Binary& op = num_binary[below(8)];
                Gen l = expression(NUM, depth - 1);
                return binary(op, l, expression(NUM, depth - 1));
            }
        }
        // Reached only for a value outside the three enumerators, since each case above returns.
        return leaf();
    }

    // SEREs: text and tree; `bare` is false for a concatenation, a fusion or a compound, which
    // must be braced before a repetition applies to them.
    struct Sere {
        std::string text;
        node_ptr tree;
        bool bare;
        // Set for an unbraced `;` chain, which must be braced before it can be the left operand of
        // another `;`.
        bool concat;
    };

    // Returns the text between the repetition brackets and stores the matching node through the
    // pointer. No count means an empty text together with a null node, so the two must be changed
    // in step.
    std::string count_text(node_ptr* count) {
        switch (below(3)) {
        case 0:
            *count = nullptr;
            return "";
        case 1: {
            int value = below(4);
            *count = num(value);
            return std::to_string(value);
        }
        default: {
            // Adding to low keeps the range in order: low 2 with an extra 2 gives `2:4`, and an
            // extra 0 gives a range of one value, such as `2:2`.
            int low = below(3);
            int high = low + below(3);
            *count = n(PSL_OP_RANGE, num(low), num(high));
            return std::to_string(low) + ":" + std::to_string(high);
        }
        }
    }

    // The added braces appear in the tree as a node of their own, unlike those that the fusion and
    // compound texts require as part of their syntax. The result can be repeated or joined as it
    // stands.
    Sere braced(const Sere& s) { return Sere{"{" + s.text + "}", br(s.tree), true, false}; }

    Sere sere(int depth) {
        const char* names[] = {"a", "b", "c"};
        const char* name = names[below(3)];
        if (depth == 0) {
            // A bare name is expected inside a brace node although its text has no braces.
            return Sere{name, br(atom(name)), true, false};
        }
        switch (below(9)) {
        case 0: {
            Sere l = sere(depth - 1);
            // An unbraced `a ; b ; c` is expected to nest to the right, as a joined with (b ; c).
            // A chain on the left therefore needs braces to keep its own tree, while one on the
            // right can stay bare.
            if (l.concat) {
                l = braced(l);
            }
            Sere r = sere(depth - 1);
            return Sere{l.text + " ; " + r.text, n(PSL_OP_SERE_CONCAT, l.tree, r.tree), false,
                        true};
        }
        case 1: {
            Sere l = sere(depth - 1), r = sere(depth - 1);
            // The braces here belong to the operator's syntax, so the tree takes the operands
            // directly: `{a ; b} : {c}` has the concatenation itself as its left child, with no
            // brace node around it.
            return Sere{"{" + l.text + "} : {" + r.text + "}",
                        n(PSL_OP_SERE_FUSION, l.tree, r.tree), false, false};
        }
        case 2: {
            static const char* const ops[] = {"&&", "&", "|"};
            static const int types[] = {PSL_OP_DOUBLE_AMP, AND, OR};
            int k = below(3);
            Sere l = sere(depth - 1), r = sere(depth - 1);
            return Sere{"{" + l.text + "} " + ops[k] + " {" + r.text + "}",
                        psl_node_make_sere_compound(nodes, l.tree, types[k], r.tree), false, false};
        }
        case 3: {
            Sere s = sere(depth - 1);
            // Without the braces the repetition would bind to the last operand alone: `a ; b[*2]`
            // repeats b, `{a ; b}[*2]` repeats the pair.
            if (!s.bare) {
                s = braced(s);
            }
            node_ptr count = nullptr;
            std::string text = count_text(&count);
            return Sere{s.text + "[*" + text + "]",
                        n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_STAR, s.tree), count), true, false};
        }
        case 4: {
            Sere s = sere(depth - 1);
            if (!s.bare) {
                s = braced(s);
            }
            return Sere{s.text + "[+]", n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_PLUS, s.tree)), true,
                        false};
        }
        case 5: {
            node_ptr count = nullptr;
            std::string text = count_text(&count);
            if (below(2) == 0) {
                return Sere{"[*" + text + "]", n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_STAR), count),
                            true, false};
            }
            // The `[=` form is generated with a count every time, so a missing one becomes 1 in
            // both the node and the text. The `[->` form below may leave it out.
            if (count == nullptr) {
                count = num(1);
                text = "1";
            }
            return Sere{std::string(name) + "[=" + text + "]",
                        n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_EQ, atom(name)), count), true, false};
        }
        case 6: {
            node_ptr count = nullptr;
            std::string text = count_text(&count);
            return Sere{std::string(name) + "[->" + text + "]",
                        n(PSL_OP_SERE_REPEAT, n(PSL_OP_REP_GOTO, atom(name)), count), true, false};
        }
        case 7:
            return braced(sere(depth - 1));
        default:
            return Sere{name, br(atom(name)), true, false};
        }
    }

    // A property with a SERE, a next family or a replicator, and its tree.
    std::pair<std::string, node_ptr> property() {
        node_ptr p = atom("p"), q = atom("q");
        switch (below(5)) {
        case 0: {
            Sere s = sere(3), t = sere(3);
            static const char* const ops[] = {"|->", "|=>"};
            static const int types[] = {PSL_OP_SUFFIX_OVERLAP, PSL_OP_SUFFIX_NEXT};
            int k = below(2);
            bool strong = below(2) == 0;
            // The braces around both sides are syntax and leave no node. The strong mark `!`
            // becomes a NOT node without children as the right child; the weak form has null
            // there.
            return {"{" + s.text + "} " + ops[k] + " {" + t.text + "}" + (strong ? " !" : ""),
                    n(types[k], n(COLON, s.tree, t.tree), strong ? n(NOT) : nullptr)};
        }
        case 1: {
            Sere s = sere(3);
            // This form is expected to give the same tree as a strong `|->`, NOT mark included,
            // though its text has no `!`.
            return {"{" + s.text + "}(G p)",
                    n(PSL_OP_SUFFIX_OVERLAP, n(COLON, s.tree, n(G, p)), n(NOT))};
        }
        case 2: {
            // The next families with a count, a range or a condition.
            int low = below(5) - 2;
            int high = low + below(4);
            node_ptr range = n(PSL_OP_RANGE, num(low), num(high));
            std::string range_text = std::to_string(low) + ":" + std::to_string(high);
            int count = below(5);
            switch (below(6)) {
            case 0:
                // In this family the operand is the left child, and a COLON on the right holds the
                // count or range and then the condition. A part that the text lacks is null, so
                // the COLON is there even with one part.
                return {"next_event!(p)[" + std::to_string(count) + "](q)",
                        n(PSL_OP_NEXT_EVENT_S, q, n(COLON, num(count), p))};
            case 1:
                return {"next_event(p)(q)", n(PSL_OP_NEXT_EVENT, q, n(COLON, nullptr, p))};
            case 2:
                return {"next_a![" + range_text + "](q)",
                        n(PSL_OP_NEXT_A_S, q, n(COLON, range, nullptr))};
            case 3:
                return {"next_event_e(p)[" + range_text + "](q)",
                        n(PSL_OP_NEXT_EVENT_E, q, n(COLON, range, p))};
            case 4:
                return {"X![" + std::to_string(count) + "](q)",
                        n(PSL_OP_X_S, q, n(COLON, num(count), nullptr))};
            default:
                return {"next[" + std::to_string(count) + "](q)",
                        n(PSL_OP_NEXT, q, n(COLON, num(count), nullptr))};
            }
        }
        case 3: {
            // forall i in {v1, ..., vk} : p[i]; the list holds the values last first.
            std::string text = "forall i in {";
            node_ptr values = nullptr;
            int k = 1 + below(3);
            for (int j = 0; j < k; ++j) {
                int low = below(5);
                node_ptr value = num(low);
                std::string value_text = std::to_string(low);
                if (below(2) == 0) {
                    int high = low + below(3);
                    value = n(PSL_OP_RANGE, num(low), num(high));
                    value_text += ":" + std::to_string(high);
                }
                text += (j == 0 ? "" : ", ") + value_text;
                // Putting each value in front reverses the list: `{1, 2:3}` becomes the cell for
                // 2:3 followed by the cell for 1.
                values = n(CONS, value, values);
            }
            text += "} : p[i]";
            return {text,
                    n(PSL_OP_REPLICATED, n(PSL_OP_FORALL, atom("i"), n(SETIN, nullptr, values)),
                      n(ARRAY, p, atom("i")))};
        }
        default: {
            int low = below(3);
            int high = low + below(3);
            // The index range fills the left side of the SETIN, which is null in the `forall`
            // case, and the set on the right is the BOOLEAN keyword rather than a list.
            return {"forany i [" + std::to_string(low) + ":" + std::to_string(high) +
                        "] in boolean : p",
                    n(PSL_OP_REPLICATED,
                      n(PSL_OP_FORANY, atom("i"),
                        n(SETIN, n(PSL_OP_RANGE, num(low), num(high)), n(BOOLEAN))),
                      p)};
        }
        }
    }

    // The fixed seed makes a failure repeatable. GoogleTest builds a new fixture for each test, so
    // both tests start from the same state and neither depends on the other having run.
    std::mt19937 rng{20261217};
};

TEST_F(PslGeneratedTest, MinimalParenthesesParseLikeFullOnes) {
    for (int i = 0; i < 400; ++i) {
        Gen g = expression(FL, 5);
        node_ptr full = read(g.full);
        node_ptr minimal = read(g.minimal);
        // The fully parenthesised text is checked first: a failure here concerns the operators
        // themselves, while one on the next line alone concerns precedence or association.
        ASSERT_EQ(g.tree, full) << g.full << "\n" << take_error();
        ASSERT_EQ(g.tree, minimal) << g.minimal << "\n(from " << g.full << ")\n" << take_error();
    }
    // The messages streamed into the assertions are evaluated only on failure, so in a passing run
    // this is the first look at the error text, after all the parses.
    EXPECT_EQ("", take_error());
}

TEST_F(PslGeneratedTest, SeresNextFamiliesAndReplicators) {
    for (int i = 0; i < 400; ++i) {
        auto [text, tree] = property();
        // A text that fails to parse reads as null and so fails this comparison, with the text and
        // the error printed.
        ASSERT_EQ(tree, read(text)) << text << "\n" << take_error();
    }
    EXPECT_EQ("", take_error());
}

} // namespace psl_generated
