#include "core/wff/expr_mgr.h"

#include "core/wff/expr_env.h"

#include <climits>
#include <functional>
#include <vector>

namespace {

using Build = std::function<node_ptr()>;

struct Rule {
    const char* name;
    Build built;
    Build expected;
};

class ExprMgrTest : public ExprEnv {
protected:
    void check(const std::vector<Rule>& rules) {
        for (const Rule& rule : rules) {
            node_ptr got = rule.built();
            node_ptr want = rule.expected();
            EXPECT_EQ(got, want) << rule.name << ": got " << text(got) << ", want " << text(want);
        }
    }
};

TEST_F(ExprMgrTest, BasicValues) {
    EXPECT_EQ(tt, find(TRUE));
    EXPECT_EQ(ff, find(FALSE));
    EXPECT_TRUE(ExprMgr_is_true(mgr, tt));
    EXPECT_TRUE(ExprMgr_is_false(mgr, ff));
    EXPECT_FALSE(ExprMgr_is_true(mgr, nullptr));
    // Any node of type TRUE counts, shared or not.
    node_ptr unshared = NodeMgr_new_node(nodes, TRUE, nullptr, nullptr);
    EXPECT_TRUE(ExprMgr_is_true(mgr, unshared));
    EXPECT_EQ(ExprMgr_get_node_manager(mgr), nodes);
    EXPECT_TRUE(ExprMgr_is_number(mgr, num(7), 7));
    EXPECT_FALSE(ExprMgr_is_number(mgr, num(7), 8));
    EXPECT_FALSE(ExprMgr_is_number(mgr, uword(7, 4), 7));
    node_ptr range = ExprMgr_boolean_range(mgr);
    EXPECT_EQ(range, find(CONS, ff, find(CONS, tt)));
    EXPECT_TRUE(ExprMgr_is_boolean_range(mgr, range));
    node_ptr timed = find(ATTIME, atom("x"), num(4));
    EXPECT_EQ(ExprMgr_attime_get_time(mgr, timed), 4);
    EXPECT_EQ(ExprMgr_attime_get_untimed(mgr, timed), atom("x"));
}

TEST_F(ExprMgrTest, BooleanConnectives) {
    node_ptr x = atom("x");
    node_ptr y = atom("y");
    node_ptr nx = op(NOT, x);
    node_ptr ny = op(NOT, y);
    check({
        {"and none none", [&] { return ExprMgr_and(mgr, nullptr, nullptr); }, [&] { return tt; }},
        {"and none b", [&] { return ExprMgr_and(mgr, nullptr, y); }, [&] { return y; }},
        {"and true b", [&] { return ExprMgr_and(mgr, tt, y); }, [&] { return y; }},
        {"and a none", [&] { return ExprMgr_and(mgr, x, nullptr); }, [&] { return x; }},
        {"and a true", [&] { return ExprMgr_and(mgr, x, tt); }, [&] { return x; }},
        {"and false b", [&] { return ExprMgr_and(mgr, ff, y); }, [&] { return ff; }},
        {"and a false", [&] { return ExprMgr_and(mgr, x, ff); }, [&] { return ff; }},
        {"and a a", [&] { return ExprMgr_and(mgr, x, x); }, [&] { return x; }},
        {"and x !x", [&] { return ExprMgr_and(mgr, x, nx); }, [&] { return ff; }},
        {"and !x x", [&] { return ExprMgr_and(mgr, nx, x); }, [&] { return ff; }},
        {"and words", [&] { return ExprMgr_and(mgr, uword(12, 4), uword(10, 4)); },
         [&] { return uword(8, 4); }},
        {"and mixed words", [&] { return ExprMgr_and(mgr, uword(12, 4), sword(-6, 4)); },
         [&] { return op(AND, uword(12, 4), sword(-6, 4)); }},
        {"and plain", [&] { return ExprMgr_and(mgr, x, y); }, [&] { return op(AND, x, y); }},
        {"and_nil none b", [&] { return ExprMgr_and_nil(mgr, nullptr, y); }, [&] { return y; }},
        {"and_nil a none", [&] { return ExprMgr_and_nil(mgr, x, nullptr); }, [&] { return x; }},
        {"and_nil none none", [&] { return ExprMgr_and_nil(mgr, nullptr, nullptr); },
         [&] { return tt; }},
        {"not true", [&] { return ExprMgr_not(mgr, tt); }, [&] { return ff; }},
        {"not false", [&] { return ExprMgr_not(mgr, ff); }, [&] { return tt; }},
        {"not not", [&] { return ExprMgr_not(mgr, nx); }, [&] { return x; }},
        {"not word", [&] { return ExprMgr_not(mgr, sword(5, 4)); }, [&] { return sword(-6, 4); }},
        {"not plain", [&] { return ExprMgr_not(mgr, x); }, [&] { return nx; }},
        {"or true b", [&] { return ExprMgr_or(mgr, tt, y); }, [&] { return tt; }},
        {"or a true", [&] { return ExprMgr_or(mgr, x, tt); }, [&] { return tt; }},
        {"or false b", [&] { return ExprMgr_or(mgr, ff, y); }, [&] { return y; }},
        {"or a false", [&] { return ExprMgr_or(mgr, x, ff); }, [&] { return x; }},
        {"or a a", [&] { return ExprMgr_or(mgr, x, x); }, [&] { return x; }},
        {"or x !x", [&] { return ExprMgr_or(mgr, x, nx); }, [&] { return tt; }},
        {"or (x&y)|(x&!y)", [&] { return ExprMgr_or(mgr, op(AND, x, y), op(AND, x, ny)); },
         [&] { return x; }},
        {"or (x&y)|(!y&x)", [&] { return ExprMgr_or(mgr, op(AND, x, y), op(AND, ny, x)); },
         [&] { return x; }},
        {"or (y&x)|(!y&x)", [&] { return ExprMgr_or(mgr, op(AND, y, x), op(AND, ny, x)); },
         [&] { return x; }},
        {"or (!y&x)|(x&y)", [&] { return ExprMgr_or(mgr, op(AND, ny, x), op(AND, x, y)); },
         [&] { return x; }},
        {"or (x&y)|(x&z) kept",
         [&] { return ExprMgr_or(mgr, op(AND, x, y), op(AND, x, atom("z"))); },
         [&] { return op(OR, op(AND, x, y), op(AND, x, atom("z"))); }},
        {"or words", [&] { return ExprMgr_or(mgr, uword(12, 4), uword(10, 4)); },
         [&] { return uword(14, 4); }},
        {"or plain", [&] { return ExprMgr_or(mgr, x, y); }, [&] { return op(OR, x, y); }},
        {"xor true b", [&] { return ExprMgr_xor(mgr, tt, y); }, [&] { return ny; }},
        {"xor a true", [&] { return ExprMgr_xor(mgr, x, tt); }, [&] { return nx; }},
        {"xor false b", [&] { return ExprMgr_xor(mgr, ff, y); }, [&] { return y; }},
        {"xor a false", [&] { return ExprMgr_xor(mgr, x, ff); }, [&] { return x; }},
        {"xor x !x", [&] { return ExprMgr_xor(mgr, x, nx); }, [&] { return tt; }},
        {"xor x x unfolded", [&] { return ExprMgr_xor(mgr, x, x); }, [&] { return op(XOR, x, x); }},
        {"xor words", [&] { return ExprMgr_xor(mgr, uword(12, 4), uword(10, 4)); },
         [&] { return uword(6, 4); }},
        {"xnor true b", [&] { return ExprMgr_xnor(mgr, tt, y); }, [&] { return y; }},
        {"xnor a true", [&] { return ExprMgr_xnor(mgr, x, tt); }, [&] { return x; }},
        {"xnor false b", [&] { return ExprMgr_xnor(mgr, ff, y); }, [&] { return ny; }},
        {"xnor a false", [&] { return ExprMgr_xnor(mgr, x, ff); }, [&] { return nx; }},
        {"xnor x !x", [&] { return ExprMgr_xnor(mgr, x, nx); }, [&] { return ff; }},
        {"xnor words", [&] { return ExprMgr_xnor(mgr, uword(12, 4), uword(10, 4)); },
         [&] { return uword(9, 4); }},
        {"xnor plain", [&] { return ExprMgr_xnor(mgr, x, y); }, [&] { return op(XNOR, x, y); }},
        {"iff x x unfolded", [&] { return ExprMgr_iff(mgr, x, x); }, [&] { return op(IFF, x, x); }},
        {"iff !x x", [&] { return ExprMgr_iff(mgr, nx, x); }, [&] { return ff; }},
        {"implies plain", [&] { return ExprMgr_implies(mgr, x, y); },
         [&] { return op(OR, nx, y); }},
        {"implies true b", [&] { return ExprMgr_implies(mgr, tt, y); }, [&] { return y; }},
        {"implies false b", [&] { return ExprMgr_implies(mgr, ff, y); }, [&] { return tt; }},
        {"implies a true", [&] { return ExprMgr_implies(mgr, x, tt); }, [&] { return tt; }},
        {"implies a false", [&] { return ExprMgr_implies(mgr, x, ff); }, [&] { return nx; }},
        {"implies !y y", [&] { return ExprMgr_implies(mgr, ny, y); }, [&] { return y; }},
        {"implies x !x", [&] { return ExprMgr_implies(mgr, x, nx); }, [&] { return nx; }},
        {"implies words", [&] { return ExprMgr_implies(mgr, uword(12, 4), uword(10, 4)); },
         [&] { return uword(11, 4); }},
    });
}

TEST_F(ExprMgrTest, SimplifyIffUsesTypes) {
    node_ptr x = atom("x");
    node_ptr w = atom("w");
    declare(x, expr_test::TYPE_BOOLEAN);
    declare(w, expr_test::TYPE_UNSIGNED_WORD, 4);
    EXPECT_EQ(ExprMgr_simplify_iff(mgr, st, x, x), tt);
    EXPECT_EQ(ExprMgr_simplify_iff(mgr, st, w, w), op(IFF, w, w));
    EXPECT_EQ(ExprMgr_simplify_iff(mgr, nullptr, x, x), op(IFF, x, x));
    EXPECT_EQ(ExprMgr_simplify_iff(mgr, st, tt, x), x);
}

TEST_F(ExprMgrTest, AndFromList) {
    node_ptr x = atom("x");
    node_ptr y = atom("y");
    EXPECT_EQ(ExprMgr_and_from_list(mgr, nullptr, nullptr), tt);
    node_ptr list =
        NodeMgr_cons(nodes, x, NodeMgr_cons(nodes, tt, NodeMgr_cons(nodes, y, nullptr)));
    EXPECT_EQ(ExprMgr_and_from_list(mgr, list, nullptr), op(AND, x, y));
    EXPECT_EQ(ExprMgr_and_from_list(mgr, op(AND, x, op(NOT, x)), nullptr), ff);
    // Any other node is rebuilt through its constructor.
    EXPECT_EQ(ExprMgr_and_from_list(mgr, op(PLUS, num(1), num(2)), nullptr), num(3));
}

TEST_F(ExprMgrTest, IfThenElse) {
    node_ptr c = atom("c");
    node_ptr c2 = atom("c2");
    node_ptr v = atom("v");
    node_ptr w = atom("w");
    node_ptr e = atom("e");
    declare(e, expr_test::TYPE_BOOLEAN);
    declare(v, expr_test::TYPE_BOOLEAN);
    node_ptr s = atom("s");
    declare(s, expr_test::TYPE_SET);
    auto case_of = [&](node_ptr cond, node_ptr value, node_ptr rest) {
        return op(CASE, op(COLON, cond, value), rest);
    };
    check({
        {"cond true", [&] { return ExprMgr_ite(mgr, tt, v, w, nullptr); }, [&] { return v; }},
        {"cond false", [&] { return ExprMgr_ite(mgr, ff, v, w, nullptr); }, [&] { return w; }},
        {"same branches", [&] { return ExprMgr_ite(mgr, c, v, v, nullptr); }, [&] { return v; }},
        {"true false", [&] { return ExprMgr_ite(mgr, c, tt, ff, nullptr); }, [&] { return c; }},
        {"false true", [&] { return ExprMgr_ite(mgr, c, ff, tt, nullptr); },
         [&] { return op(NOT, c); }},
        {"false e with table", [&] { return ExprMgr_ite(mgr, c, ff, e, st); },
         [&] { return op(AND, op(NOT, c), e); }},
        {"false e without table", [&] { return ExprMgr_ite(mgr, c, ff, e, nullptr); },
         [&] { return case_of(c, ff, e); }},
        {"false set", [&] { return ExprMgr_ite(mgr, c, ff, s, st); },
         [&] { return case_of(c, ff, s); }},
        {"true e with table", [&] { return ExprMgr_ite(mgr, c, tt, e, st); },
         [&] { return op(OR, c, e); }},
        {"t e-false with table", [&] { return ExprMgr_ite(mgr, c, v, ff, st); },
         [&] { return op(AND, c, v); }},
        {"t e-true with table", [&] { return ExprMgr_ite(mgr, c, v, tt, st); },
         [&] { return op(OR, op(NOT, c), v); }},
        {"t e-false without table", [&] { return ExprMgr_ite(mgr, c, v, ff, nullptr); },
         [&] { return case_of(c, v, ff); }},
        {"merge equal values", [&] { return ExprMgr_ite(mgr, c, v, case_of(c2, v, w), nullptr); },
         [&] { return case_of(op(OR, c, c2), v, w); }},
        {"inner case with same condition",
         [&] { return ExprMgr_ite(mgr, c, case_of(c, v, e), w, nullptr); },
         [&] { return case_of(c, v, w); }},
        {"plain", [&] { return ExprMgr_ite(mgr, c, v, w, nullptr); },
         [&] { return case_of(c, v, w); }},
    });
}

TEST_F(ExprMgrTest, IfThenElseWithAFailureBranchWarns) {
    node_ptr c = atom("c");
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    node_ptr failure = ErrorMgr_failure_make(errors, "case conditions are not exhaustive",
                                             FAILURE_CASE_NOT_EXHAUSTIVE, 12);
    EXPECT_EQ(ExprMgr_ite(mgr, c, ff, failure, nullptr), op(NOT, c));
    EXPECT_EQ(ExprMgr_ite(mgr, c, tt, failure, nullptr), c);
    std::string warnings = errors_text();
    EXPECT_NE(warnings.find("WARNING: line: 12: case conditions are not exhaustive"),
              std::string::npos)
        << warnings;
}

TEST_F(ExprMgrTest, TemporalShifts) {
    node_ptr x = atom("x");
    node_ptr k = atom("k");
    table.constants = {k, num(1), num(2)};
    node_ptr constant_union = op(UNION, k, op(TWODOTS, num(1), num(2)));
    check({
        {"next true", [&] { return ExprMgr_next(mgr, tt, nullptr); }, [&] { return tt; }},
        {"next number", [&] { return ExprMgr_next(mgr, num(3), nullptr); }, [&] { return num(3); }},
        {"next word", [&] { return ExprMgr_next(mgr, uword(3, 4), nullptr); },
         [&] { return uword(3, 4); }},
        {"next range", [&] { return ExprMgr_next(mgr, op(TWODOTS, num(1), num(3)), nullptr); },
         [&] { return op(TWODOTS, num(1), num(3)); }},
        {"next constant", [&] { return ExprMgr_next(mgr, k, st); }, [&] { return k; }},
        {"next constant without table", [&] { return ExprMgr_next(mgr, k, nullptr); },
         [&] { return op(NEXT, k); }},
        {"next union of constants", [&] { return ExprMgr_next(mgr, constant_union, st); },
         [&] { return constant_union; }},
        {"next union with a variable", [&] { return ExprMgr_next(mgr, op(UNION, k, x), st); },
         [&] { return op(NEXT, op(UNION, k, x)); }},
        {"next var", [&] { return ExprMgr_next(mgr, x, st); }, [&] { return op(NEXT, x); }},
        {"attime var", [&] { return ExprMgr_attime(mgr, x, 3, st); },
         [&] { return op(ATTIME, x, num(3)); }},
        {"attime constant", [&] { return ExprMgr_attime(mgr, k, 3, st); }, [&] { return k; }},
    });
}

TEST_F(ExprMgrTest, Equality) {
    node_ptr x = atom("x");
    node_ptr b = atom("b");
    node_ptr k1 = atom("k1");
    node_ptr k2 = atom("k2");
    table.constants = {k1, k2};
    declare(b, expr_test::TYPE_BOOLEAN);
    check({
        {"same", [&] { return ExprMgr_equal(mgr, x, x, nullptr); }, [&] { return tt; }},
        {"true true", [&] { return ExprMgr_equal(mgr, tt, find(TRUE), nullptr); },
         [&] { return tt; }},
        {"true false", [&] { return ExprMgr_equal(mgr, tt, ff, nullptr); }, [&] { return ff; }},
        {"x !x", [&] { return ExprMgr_equal(mgr, x, op(NOT, x), nullptr); }, [&] { return ff; }},
        {"numbers", [&] { return ExprMgr_equal(mgr, num(2), num(3), nullptr); },
         [&] { return ff; }},
        {"words by value",
         [&] {
             return ExprMgr_equal(
                 mgr, uword(165, 8),
                 find(NUMBER_UNSIGNED_WORD, (node_ptr)WordNumberMgr_parsed_string_to_word_number(
                                                words, "0ub8_10100101", nullptr)),
                 nullptr);
         },
         [&] { return tt; }},
        {"words of both kinds",
         [&] { return ExprMgr_equal(mgr, uword(5, 4), sword(5, 4), nullptr); }, [&] { return tt; }},
        {"constants", [&] { return ExprMgr_equal(mgr, k1, k2, st); }, [&] { return ff; }},
        {"constants without table", [&] { return ExprMgr_equal(mgr, k1, k2, nullptr); },
         [&] { return op(EQUAL, k1, k2); }},
        {"true boolean", [&] { return ExprMgr_equal(mgr, tt, b, st); }, [&] { return b; }},
        {"boolean false", [&] { return ExprMgr_equal(mgr, b, ff, st); },
         [&] { return op(NOT, b); }},
        {"true non-boolean", [&] { return ExprMgr_equal(mgr, tt, x, st); },
         [&] { return op(EQUAL, tt, x); }},
        {"plain", [&] { return ExprMgr_equal(mgr, x, b, st); }, [&] { return op(EQUAL, x, b); }},
        {"ne same", [&] { return ExprMgr_notequal(mgr, x, x, nullptr); }, [&] { return ff; }},
        {"ne true false", [&] { return ExprMgr_notequal(mgr, tt, ff, nullptr); },
         [&] { return tt; }},
        {"ne false false", [&] { return ExprMgr_notequal(mgr, ff, ff, nullptr); },
         [&] { return ff; }},
        {"ne x !x", [&] { return ExprMgr_notequal(mgr, op(NOT, x), x, nullptr); },
         [&] { return tt; }},
        {"ne numbers", [&] { return ExprMgr_notequal(mgr, num(2), num(3), nullptr); },
         [&] { return tt; }},
        {"ne words", [&] { return ExprMgr_notequal(mgr, uword(2, 4), uword(2, 4), nullptr); },
         [&] { return ff; }},
        {"ne constants", [&] { return ExprMgr_notequal(mgr, k1, k2, st); }, [&] { return tt; }},
        {"ne true boolean", [&] { return ExprMgr_notequal(mgr, tt, b, st); },
         [&] { return op(NOT, b); }},
        {"ne false boolean", [&] { return ExprMgr_notequal(mgr, ff, b, st); }, [&] { return b; }},
        {"ne plain", [&] { return ExprMgr_notequal(mgr, x, b, nullptr); },
         [&] { return op(NOTEQUAL, x, b); }},
    });
}

TEST_F(ExprMgrTest, Orderings) {
    node_ptr x = atom("x");
    node_ptr y = atom("y");
    node_ptr zero = uword(0, 8);
    node_ptr umax = uword(255, 8);
    node_ptr smax = sword(127, 8);
    check({
        {"lt same", [&] { return ExprMgr_lt(mgr, x, x); }, [&] { return ff; }},
        {"lt numbers", [&] { return ExprMgr_lt(mgr, num(-2), num(1)); }, [&] { return tt; }},
        {"lt plain", [&] { return ExprMgr_lt(mgr, x, y); }, [&] { return op(LT, x, y); }},
        {"lt unsigned words", [&] { return ExprMgr_lt(mgr, uword(1, 4), uword(15, 4)); },
         [&] { return tt; }},
        {"lt signed words", [&] { return ExprMgr_lt(mgr, sword(1, 4), sword(-1, 4)); },
         [&] { return ff; }},
        {"lt x 0", [&] { return ExprMgr_lt(mgr, x, zero); }, [&] { return ff; }},
        {"lt umax x", [&] { return ExprMgr_lt(mgr, umax, x); }, [&] { return ff; }},
        {"lt smax x", [&] { return ExprMgr_lt(mgr, smax, x); }, [&] { return ff; }},
        {"lt x umax", [&] { return ExprMgr_lt(mgr, x, umax); }, [&] { return op(LT, x, umax); }},
        {"le same", [&] { return ExprMgr_le(mgr, x, x, nullptr); }, [&] { return tt; }},
        {"le numbers", [&] { return ExprMgr_le(mgr, num(2), num(1), nullptr); },
         [&] { return ff; }},
        {"le words", [&] { return ExprMgr_le(mgr, sword(-1, 4), sword(-1, 4), nullptr); },
         [&] { return tt; }},
        {"le x 0", [&] { return ExprMgr_le(mgr, x, zero, nullptr); },
         [&] { return op(EQUAL, x, zero); }},
        {"le 0 x", [&] { return ExprMgr_le(mgr, zero, x, nullptr); }, [&] { return tt; }},
        {"le x smax", [&] { return ExprMgr_le(mgr, x, smax, nullptr); }, [&] { return tt; }},
        {"le x umax", [&] { return ExprMgr_le(mgr, x, umax, nullptr); }, [&] { return tt; }},
        {"le plain", [&] { return ExprMgr_le(mgr, x, y, nullptr); }, [&] { return op(LE, x, y); }},
        {"gt same", [&] { return ExprMgr_gt(mgr, x, x); }, [&] { return ff; }},
        {"gt numbers", [&] { return ExprMgr_gt(mgr, num(2), num(1)); }, [&] { return tt; }},
        {"gt words", [&] { return ExprMgr_gt(mgr, uword(2, 4), uword(1, 4)); }, [&] { return tt; }},
        {"gt 0 x", [&] { return ExprMgr_gt(mgr, zero, x); }, [&] { return ff; }},
        {"gt x umax", [&] { return ExprMgr_gt(mgr, x, umax); }, [&] { return ff; }},
        {"gt x 0", [&] { return ExprMgr_gt(mgr, x, zero); }, [&] { return op(GT, x, zero); }},
        {"ge same", [&] { return ExprMgr_ge(mgr, x, x, nullptr); }, [&] { return tt; }},
        {"ge numbers", [&] { return ExprMgr_ge(mgr, num(1), num(2), nullptr); },
         [&] { return ff; }},
        {"ge words", [&] { return ExprMgr_ge(mgr, sword(-8, 4), sword(7, 4), nullptr); },
         [&] { return ff; }},
        {"ge 0 x", [&] { return ExprMgr_ge(mgr, zero, x, nullptr); },
         [&] { return op(EQUAL, zero, x); }},
        {"ge x 0", [&] { return ExprMgr_ge(mgr, x, zero, nullptr); }, [&] { return tt; }},
        {"ge umax x", [&] { return ExprMgr_ge(mgr, umax, x, nullptr); }, [&] { return tt; }},
        {"ge plain", [&] { return ExprMgr_ge(mgr, x, y, nullptr); }, [&] { return op(GE, x, y); }},
        {"simplify_lt", [&] { return ExprMgr_simplify_lt(mgr, st, num(1), num(2)); },
         [&] { return tt; }},
        {"simplify_gt", [&] { return ExprMgr_simplify_gt(mgr, st, num(1), num(2)); },
         [&] { return ff; }},
    });
}

TEST_F(ExprMgrTest, Arithmetic) {
    node_ptr x = atom("x");
    node_ptr y = atom("y");
    check({
        {"plus numbers", [&] { return ExprMgr_plus(mgr, num(2), num(3)); }, [&] { return num(5); }},
        {"plus wraps", [&] { return ExprMgr_plus(mgr, num(INT_MAX), num(1)); },
         [&] { return num(INT_MIN); }},
        {"plus words", [&] { return ExprMgr_plus(mgr, uword(15, 4), uword(2, 4)); },
         [&] { return uword(1, 4); }},
        {"plus 0 b", [&] { return ExprMgr_plus(mgr, num(0), y); }, [&] { return y; }},
        {"plus a word 0", [&] { return ExprMgr_plus(mgr, x, uword(0, 4)); }, [&] { return x; }},
        {"plus plain", [&] { return ExprMgr_plus(mgr, x, y); }, [&] { return op(PLUS, x, y); }},
        {"minus numbers", [&] { return ExprMgr_minus(mgr, num(2), num(3)); },
         [&] { return num(-1); }},
        {"minus wraps", [&] { return ExprMgr_minus(mgr, num(INT_MIN), num(1)); },
         [&] { return num(INT_MAX); }},
        {"minus words", [&] { return ExprMgr_minus(mgr, sword(0, 4), sword(1, 4)); },
         [&] { return sword(-1, 4); }},
        {"minus 0 b", [&] { return ExprMgr_minus(mgr, num(0), y); }, [&] { return op(UMINUS, y); }},
        {"minus a 0", [&] { return ExprMgr_minus(mgr, x, num(0)); }, [&] { return x; }},
        {"minus plain", [&] { return ExprMgr_minus(mgr, x, y); }, [&] { return op(MINUS, x, y); }},
        {"uminus number", [&] { return ExprMgr_unary_minus(mgr, num(4)); },
         [&] { return num(-4); }},
        {"uminus min wraps", [&] { return ExprMgr_unary_minus(mgr, num(INT_MIN)); },
         [&] { return num(INT_MIN); }},
        {"uminus word", [&] { return ExprMgr_unary_minus(mgr, uword(1, 4)); },
         [&] { return uword(15, 4); }},
        {"uminus plain", [&] { return ExprMgr_unary_minus(mgr, x); },
         [&] { return op(UMINUS, x); }},
        {"times numbers", [&] { return ExprMgr_times(mgr, num(6), num(7)); },
         [&] { return num(42); }},
        {"times wraps", [&] { return ExprMgr_times(mgr, num(65536), num(65536)); },
         [&] { return num(0); }},
        {"times words", [&] { return ExprMgr_times(mgr, uword(5, 4), uword(5, 4)); },
         [&] { return uword(9, 4); }},
        {"times x 0", [&] { return ExprMgr_times(mgr, x, num(0)); }, [&] { return num(0); }},
        {"times 0 x", [&] { return ExprMgr_times(mgr, num(0), x); }, [&] { return num(0); }},
        {"times word 0 x", [&] { return ExprMgr_times(mgr, uword(0, 4), x); },
         [&] { return uword(0, 4); }},
        {"times x word 0", [&] { return ExprMgr_times(mgr, x, sword(0, 4)); },
         [&] { return sword(0, 4); }},
        {"times x 1", [&] { return ExprMgr_times(mgr, x, num(1)); }, [&] { return x; }},
        {"times 1 x", [&] { return ExprMgr_times(mgr, num(1), x); }, [&] { return x; }},
        {"times plain", [&] { return ExprMgr_times(mgr, x, y); }, [&] { return op(TIMES, x, y); }},
        {"divide 0 x", [&] { return ExprMgr_divide(mgr, num(0), x); }, [&] { return num(0); }},
        {"divide x 1", [&] { return ExprMgr_divide(mgr, x, num(1)); }, [&] { return x; }},
        {"divide plain", [&] { return ExprMgr_divide(mgr, x, y); },
         [&] { return op(DIVIDE, x, y); }},
        {"divide unsigned words", [&] { return ExprMgr_divide(mgr, uword(15, 4), uword(2, 4)); },
         [&] { return uword(7, 4); }},
        {"divide signed words", [&] { return ExprMgr_divide(mgr, sword(-7, 4), sword(2, 4)); },
         [&] { return sword(-3, 4); }},
        {"mod unsigned words", [&] { return ExprMgr_mod(mgr, uword(15, 4), uword(4, 4)); },
         [&] { return uword(3, 4); }},
        {"mod signed words", [&] { return ExprMgr_mod(mgr, sword(-7, 4), sword(2, 4)); },
         [&] { return sword(-1, 4); }},
        {"mod plain", [&] { return ExprMgr_mod(mgr, x, y); }, [&] { return op(MOD, x, y); }},
    });
}

// NUMBER division and remainder round toward zero, whatever use_ansi_c_div_op says, and the
// minimum divided by -1 wraps.
TEST_F(ExprMgrTest, IntegerDivisionTable) {
    struct Case {
        int a;
        int b;
        int quotient;
        int remainder;
    };
    const Case cases[] = {
        {7, 2, 3, 1},
        {-7, 2, -3, -1},
        {7, -2, -3, 1},
        {-7, -2, 3, -1},
        {6, 3, 2, 0},
        {0, 5, 0, 0},
        {INT_MIN, -1, INT_MIN, 0},
        {INT_MIN, 1, INT_MIN, 0},
        {INT_MAX, -1, -INT_MAX, 0},
        {INT_MIN, 2, INT_MIN / 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExprMgr_divide(mgr, num(c.a), num(c.b)), num(c.quotient)) << c.a << "/" << c.b;
        EXPECT_EQ(ExprMgr_mod(mgr, num(c.a), num(c.b)), num(c.remainder)) << c.a << "%" << c.b;
    }
}

TEST_F(ExprMgrTest, DivisionByConstantZeroIsReported) {
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_divide(mgr, num(7), num(0)), 1, "Division by zero");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_mod(mgr, num(7), num(0)), 1, "Division by zero");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_divide(mgr, uword(7, 4), uword(0, 4)), 1,
                        "Division by zero");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_mod(mgr, sword(7, 4), sword(0, 4)), 1, "Division by zero");
}

TEST_F(ExprMgrTest, NumberUtilities) {
    EXPECT_EQ(ExprMgr_plus_one(mgr, num(4)), num(5));
    EXPECT_EQ(ExprMgr_plus_one(mgr, uword(15, 4)), uword(0, 4));
    EXPECT_EQ(ExprMgr_minus_one(mgr, num(4)), num(3));
    EXPECT_EQ(ExprMgr_minus_one(mgr, sword(-8, 4)), sword(7, 4));
    EXPECT_EQ(ExprMgr_plus_number(mgr, num(4), num(-6)), num(-2));
    EXPECT_EQ(ExprMgr_plus_number(mgr, sword(3, 4), num(-1)), sword(2, 4));
    EXPECT_EQ(ExprMgr_plus_number(mgr, uword(3, 4), num(14)), uword(1, 4));
    EXPECT_TRUE(ExprMgr_is_equal_to_zero(mgr, num(0)));
    EXPECT_TRUE(ExprMgr_is_equal_to_zero(mgr, sword(0, 3)));
    EXPECT_FALSE(ExprMgr_is_equal_to_zero(mgr, uword(1, 3)));
    EXPECT_TRUE(ExprMgr_is_ge_to_number(mgr, num(3), num(3)));
    EXPECT_FALSE(ExprMgr_is_ge_to_number(mgr, num(2), num(3)));
    EXPECT_TRUE(ExprMgr_is_ge_to_number(mgr, uword(15, 4), num(3)));
    EXPECT_FALSE(ExprMgr_is_ge_to_number(mgr, sword(-1, 4), num(3)));
    EXPECT_TRUE(ExprMgr_is_ge_to_number(mgr, sword(-1, 4), num(-2)));
    EXPECT_EXIT(ExprMgr_is_equal_to_zero(mgr, atom("x")), ::testing::ExitedWithCode(4),
                "reached invalid code");
    EXPECT_EXIT(ExprMgr_is_ge_to_number(mgr, atom("x"), num(1)), ::testing::ExitedWithCode(4),
                "reached invalid code");
}

TEST_F(ExprMgrTest, ShiftsAndRotates) {
    node_ptr w = atom("w");
    check({
        {"shift non-constant", [&] { return ExprMgr_word_left_shift(mgr, w, num(1)); },
         [&] { return op(LSHIFT, w, num(1)); }},
        {"shift by non-constant", [&] { return ExprMgr_word_left_shift(mgr, uword(1, 8), w); },
         [&] { return op(LSHIFT, uword(1, 8), w); }},
        {"shift by 0", [&] { return ExprMgr_word_left_shift(mgr, uword(3, 8), num(0)); },
         [&] { return uword(3, 8); }},
        {"left shift", [&] { return ExprMgr_word_left_shift(mgr, uword(0x81, 8), num(1)); },
         [&] { return uword(0x02, 8); }},
        {"left shift by word",
         [&] { return ExprMgr_word_left_shift(mgr, uword(1, 8), uword(3, 4)); },
         [&] { return uword(8, 8); }},
        {"left shift by width", [&] { return ExprMgr_word_left_shift(mgr, uword(1, 8), num(8)); },
         [&] { return uword(0, 8); }},
        {"unsigned right shift",
         [&] { return ExprMgr_word_right_shift(mgr, uword(0x80, 8), num(7)); },
         [&] { return uword(1, 8); }},
        {"signed right shift",
         [&] { return ExprMgr_word_right_shift(mgr, sword(-128, 8), num(7)); },
         [&] { return sword(-1, 8); }},
        {"left rotate", [&] { return ExprMgr_word_left_rotate(mgr, uword(0x81, 8), num(1)); },
         [&] { return uword(0x03, 8); }},
        {"right rotate", [&] { return ExprMgr_word_right_rotate(mgr, uword(1, 4), sword(1, 4)); },
         [&] { return uword(8, 4); }},
        {"negative amount", [&] { return ExprMgr_word_left_shift(mgr, uword(1, 8), num(-1)); },
         [&] { return op(LSHIFT, uword(1, 8), num(-1)); }},
        {"negative signed amount",
         [&] { return ExprMgr_word_right_rotate(mgr, uword(1, 8), sword(-1, 4)); },
         [&] { return op(RROTATE, uword(1, 8), sword(-1, 4)); }},
    });
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_left_shift(mgr, uword(1, 8), num(9)), 1,
                        "Right operand of shift is out of range");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_right_rotate(mgr, uword(1, 8), num(9)), 1,
                        "Right operand of rotate is out of range");
    // An amount beyond 32 bits stays out of range instead of wrapping to a small one.
    EXPECT_LIBRARY_EXIT(*this,
                        ExprMgr_word_left_shift(mgr, uword(1, 8), uword(uint64_t(1) << 32, 40)), 1,
                        "Right operand of shift is out of range");
}

TEST_F(ExprMgrTest, WordSelectionConcatenationAndCasts) {
    node_ptr w = atom("w");
    node_ptr b = atom("b");
    check({
        {"select constant",
         [&] { return ExprMgr_word_bit_select(mgr, uword(0xA5, 8), range(7, 4)); },
         [&] { return uword(0xA, 4); }},
        {"select signed constant gives unsigned",
         [&] { return ExprMgr_word_bit_select(mgr, sword(-1, 8), range(1, 0)); },
         [&] { return uword(3, 2); }},
        {"select variable", [&] { return ExprMgr_word_bit_select(mgr, w, range(1, 0)); },
         [&] { return op(BIT_SELECTION, w, range(1, 0)); }},
        {"select non-constant bound",
         [&] { return ExprMgr_word_bit_select(mgr, uword(1, 8), find(COLON, w, num(0))); },
         [&] { return op(BIT_SELECTION, uword(1, 8), find(COLON, w, num(0))); }},
        {"concatenate", [&] { return ExprMgr_word_concatenate(mgr, sword(-1, 2), uword(0, 2)); },
         [&] { return uword(12, 4); }},
        {"concatenate plain", [&] { return ExprMgr_word_concatenate(mgr, w, uword(0, 2)); },
         [&] { return op(CONCATENATION, w, uword(0, 2)); }},
        {"word1 to bool", [&] { return ExprMgr_word1_to_bool(mgr, uword(1, 1)); },
         [&] { return tt; }},
        {"word1 zero to bool", [&] { return ExprMgr_word1_to_bool(mgr, uword(0, 1)); },
         [&] { return ff; }},
        {"word1 to bool plain", [&] { return ExprMgr_word1_to_bool(mgr, w); },
         [&] { return op(CAST_BOOL, w); }},
        {"bool to word1", [&] { return ExprMgr_bool_to_word1(mgr, tt); },
         [&] { return uword(1, 1); }},
        {"false to word1", [&] { return ExprMgr_bool_to_word1(mgr, ff); },
         [&] { return uword(0, 1); }},
        {"bool to word1 plain", [&] { return ExprMgr_bool_to_word1(mgr, b); },
         [&] { return op(CAST_WORD1, b); }},
        {"signed to unsigned", [&] { return ExprMgr_signed_word_to_unsigned(mgr, sword(-1, 4)); },
         [&] { return uword(15, 4); }},
        {"unsigned to signed", [&] { return ExprMgr_unsigned_word_to_signed(mgr, uword(15, 4)); },
         [&] { return sword(-1, 4); }},
        {"cast unsigned plain", [&] { return ExprMgr_signed_word_to_unsigned(mgr, w); },
         [&] { return op(CAST_UNSIGNED, w); }},
        {"cast signed plain", [&] { return ExprMgr_unsigned_word_to_signed(mgr, w); },
         [&] { return op(CAST_SIGNED, w); }},
        {"wsizeof", [&] { return ExprMgr_wsizeof(mgr, uword(3, 12)); }, [&] { return num(12); }},
        {"wsizeof plain", [&] { return ExprMgr_wsizeof(mgr, w); }, [&] { return op(WSIZEOF, w); }},
        {"toint number", [&] { return ExprMgr_cast_toint(mgr, num(3)); }, [&] { return num(3); }},
        {"toint int", [&] { return ExprMgr_cast_toint(mgr, find(INT)); },
         [&] { return find(INT); }},
        {"toint plain", [&] { return ExprMgr_cast_toint(mgr, w); },
         [&] { return op(CAST_TOINT, w); }},
        {"function", [&] { return ExprMgr_function(mgr, atom("f"), w); },
         [&] { return op(NFUNCTION, atom("f"), w); }},
        {"unsigned word cast", [&] { return ExprMgr_cast_to_unsigned_word(mgr, num(4), w); },
         [&] { return op(CAST_TO_UNSIGNED_WORD, w, num(4)); }},
    });
    node_ptr i = atom("i");
    declare(i, expr_test::TYPE_INTEGER);
    EXPECT_EQ(ExprMgr_simplify_floor(mgr, st, i), i);
    EXPECT_EQ(ExprMgr_simplify_floor(mgr, st, w), op(FLOOR, w));
    EXPECT_EQ(ExprMgr_simplify_floor(mgr, nullptr, i), op(FLOOR, i));
}

TEST_F(ExprMgrTest, ExtendAndResize) {
    node_ptr w = atom("w");
    node_ptr n = atom("n");
    table.values[n] = num(2);
    check({
        {"extend unsigned", [&] { return ExprMgr_word_extend(mgr, uword(8, 4), num(4), nullptr); },
         [&] { return uword(8, 8); }},
        {"extend signed",
         [&] { return ExprMgr_simplify_word_extend(mgr, nullptr, sword(-8, 4), num(4)); },
         [&] { return sword(-8, 8); }},
        {"extend by a define",
         [&] { return ExprMgr_simplify_word_extend(mgr, st, uword(1, 2), n); },
         [&] { return uword(1, 4); }},
        {"extend variable", [&] { return ExprMgr_simplify_word_extend(mgr, st, w, n); },
         [&] { return op(EXTEND, w, num(2)); }},
        {"extend by unknown", [&] { return ExprMgr_simplify_word_extend(mgr, st, w, atom("m")); },
         [&] { return op(EXTEND, w, atom("m")); }},
        {"resize same", [&] { return ExprMgr_simplify_word_resize(mgr, st, uword(5, 4), num(4)); },
         [&] { return uword(5, 4); }},
        {"resize up unsigned",
         [&] { return ExprMgr_simplify_word_resize(mgr, st, uword(5, 4), num(6)); },
         [&] { return uword(5, 6); }},
        {"resize down unsigned",
         [&] { return ExprMgr_simplify_word_resize(mgr, st, uword(13, 4), num(2)); },
         [&] { return uword(1, 2); }},
        {"resize down signed",
         [&] { return ExprMgr_simplify_word_resize(mgr, st, sword(-6, 4), num(2)); },
         [&] { return sword(-2, 2); }},
        {"resize up signed",
         [&] { return ExprMgr_simplify_word_resize(mgr, st, sword(-6, 4), num(6)); },
         [&] { return sword(-6, 6); }},
        {"resize signed to one bit",
         [&] { return ExprMgr_simplify_word_resize(mgr, st, sword(-6, 4), num(1)); },
         [&] { return sword(-1, 1); }},
        {"resize variable", [&] { return ExprMgr_simplify_word_resize(mgr, st, w, n); },
         [&] { return op(WRESIZE, w, num(2)); }},
        {"resize by word",
         [&] { return ExprMgr_simplify_word_resize(mgr, st, uword(1, 4), uword(2, 4)); },
         [&] { return op(WRESIZE, uword(1, 4), uword(2, 4)); }},
        {"resize by unknown", [&] { return ExprMgr_simplify_word_resize(mgr, st, w, atom("m")); },
         [&] { return op(WRESIZE, w, atom("m")); }},
    });
}

TEST_F(ExprMgrTest, BitSelectionThroughExtensions) {
    node_ptr w = atom("w"); // 4-bit unsigned
    declare(w, expr_test::TYPE_UNSIGNED_WORD, 4);
    node_ptr ext = op(EXTEND, w, num(4));
    declare(ext, expr_test::TYPE_UNSIGNED_WORD, 8);
    // The whole word.
    EXPECT_EQ(ExprMgr_simplify_word_bit_select(mgr, st, ext, range(7, 0)), ext);
    // Only extension bits.
    EXPECT_EQ(ExprMgr_simplify_word_bit_select(mgr, st, ext, range(7, 5)), uword(0, 3));
    // Inside the operand: the selection moves onto it.
    EXPECT_EQ(ExprMgr_simplify_word_bit_select(mgr, st, ext, range(2, 1)),
              op(BIT_SELECTION, w, range(2, 1)));
    // Across the boundary: the operand's upper bits, extended.
    EXPECT_EQ(ExprMgr_simplify_word_bit_select(mgr, st, ext, range(5, 2)),
              op(EXTEND, op(BIT_SELECTION, w, range(3, 2)), num(2)));
    // Without a symbol table, a plain selection.
    EXPECT_EQ(ExprMgr_simplify_word_bit_select(mgr, nullptr, ext, range(7, 0)),
              op(BIT_SELECTION, ext, range(7, 0)));
}

TEST_F(ExprMgrTest, WordConstants) {
    struct Case {
        int kind;
        int value;
        int size;
        node_ptr expected;
    };
    const Case cases[] = {
        {UWCONST, 255, 8, uword(255, 8)},
        {SWCONST, -128, 8, sword(-128, 8)},
        {UWCONST, -1, 8, uword(255, 8)},
        {UWCONST, 300, 40, uword(300, 40)},
        {SWCONST, 127, 8, sword(127, 8)},
        {UWCONST, 0, 1, uword(0, 1)},
        {SWCONST, INT_MIN, 32, sword(INT_MIN, 32)},
        {UWCONST, INT_MAX, 64, uword(INT_MAX, 64)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExprMgr_word_constant(mgr, st, c.kind, num(c.value), num(c.size)), c.expected)
            << c.value << " " << c.size;
    }
    node_ptr v = atom("v");
    EXPECT_EQ(ExprMgr_word_constant(mgr, nullptr, UWCONST, num(1), num(8)),
              op(UWCONST, num(1), num(8)));
    EXPECT_EQ(ExprMgr_word_constant(mgr, st, UWCONST, v, num(8)), op(UWCONST, v, num(8)));
    EXPECT_EQ(ExprMgr_word_constant(mgr, st, UWCONST, num(3), uword(4, 8)), uword(3, 4));
}

TEST_F(ExprMgrTest, WordConstantRefusals) {
    const char* not_representable =
        "value specifier of swconst/uwconst operator is not representable with provided width";
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, UWCONST, num(256), num(8)), 1,
                        not_representable);
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, SWCONST, num(128), num(8)), 1,
                        not_representable);
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, SWCONST, num(-129), num(8)), 1,
                        not_representable);
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, UWCONST, num(1), num(65)), 1,
                        "size specifier is out of range \\[0, 64\\]");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, UWCONST, num(1), num(0)), 1,
                        "size specifier is out of range \\[0, 64\\]");
    EXPECT_LIBRARY_EXIT(*this, ExprMgr_word_constant(mgr, st, UWCONST, uword(1, 4), num(8)), 1,
                        "value specifier of swconst/uwconst operator is not an integer constant");
    EXPECT_LIBRARY_EXIT(
        *this, ExprMgr_word_constant(mgr, st, UWCONST, num(1), uword(uint64_t(1) << 31, 40)), 1,
        "size specifier of swconst/uwconst operator is not representable as int");
}

TEST_F(ExprMgrTest, Sets) {
    node_ptr a = atom("a");
    node_ptr b = atom("b");
    node_ptr k1 = atom("k1");
    node_ptr k2 = atom("k2");
    table.constants = {k1, k2};
    check({
        {"union none b", [&] { return ExprMgr_union(mgr, nullptr, b); }, [&] { return b; }},
        {"union a none", [&] { return ExprMgr_union(mgr, a, nullptr); }, [&] { return a; }},
        {"union a a", [&] { return ExprMgr_union(mgr, a, a); }, [&] { return a; }},
        {"union one member", [&] { return ExprMgr_union(mgr, a, op(UNION, a, a)); },
         [&] { return a; }},
        {"union equal ranges",
         [&] { return ExprMgr_union(mgr, num(3), op(TWODOTS, num(3), num(3))); },
         [&] { return num(3); }},
        {"union plain", [&] { return ExprMgr_union(mgr, a, b); }, [&] { return op(UNION, a, b); }},
        {"range none b", [&] { return ExprMgr_range(mgr, nullptr, b); }, [&] { return b; }},
        {"range a none", [&] { return ExprMgr_range(mgr, a, nullptr); }, [&] { return a; }},
        {"range equal numbers", [&] { return ExprMgr_range(mgr, num(2), num(2)); },
         [&] { return num(2); }},
        {"range plain", [&] { return ExprMgr_range(mgr, num(1), num(2)); },
         [&] { return op(TWODOTS, num(1), num(2)); }},
        {"setin contained",
         [&] { return ExprMgr_setin(mgr, num(2), op(TWODOTS, num(1), num(3)), nullptr); },
         [&] { return tt; }},
        {"setin union contained",
         [&] {
             return ExprMgr_setin(mgr, op(UNION, a, b), op(UNION, b, op(UNION, k1, a)), nullptr);
         },
         [&] { return tt; }},
        {"setin constants not contained", [&] { return ExprMgr_setin(mgr, k1, k2, st); },
         [&] { return ff; }},
        {"setin numbers not contained",
         [&] { return ExprMgr_setin(mgr, num(5), op(TWODOTS, num(1), num(3)), st); },
         [&] { return op(SETIN, num(5), op(TWODOTS, num(1), num(3))); }},
        {"setin without table", [&] { return ExprMgr_setin(mgr, k1, k2, nullptr); },
         [&] { return op(SETIN, k1, k2); }},
        {"setin variable", [&] { return ExprMgr_setin(mgr, a, op(UNION, k1, k2), st); },
         [&] { return op(SETIN, a, op(UNION, k1, k2)); }},
    });
}

TEST_F(ExprMgrTest, ResolveGoesThroughEachConstructor) {
    node_ptr x = atom("x");
    node_ptr y = atom("y");
    check({
        {"attime", [&] { return ExprMgr_resolve(mgr, nullptr, ATTIME, num(1), num(3)); },
         [&] { return num(1); }},
        {"twodots", [&] { return ExprMgr_resolve(mgr, nullptr, TWODOTS, num(1), num(1)); },
         [&] { return num(1); }},
        {"true", [&] { return ExprMgr_resolve(mgr, nullptr, TRUE, x, y); }, [&] { return tt; }},
        {"false", [&] { return ExprMgr_resolve(mgr, nullptr, FALSE, x, y); }, [&] { return ff; }},
        {"ifthenelse",
         [&] { return ExprMgr_resolve(mgr, nullptr, IFTHENELSE, op(COLON, tt, x), y); },
         [&] { return x; }},
        {"implies", [&] { return ExprMgr_resolve(mgr, nullptr, IMPLIES, x, y); },
         [&] { return op(OR, op(NOT, x), y); }},
        {"iff", [&] { return ExprMgr_resolve(mgr, nullptr, IFF, tt, y); }, [&] { return y; }},
        {"or", [&] { return ExprMgr_resolve(mgr, nullptr, OR, ff, y); }, [&] { return y; }},
        {"xor", [&] { return ExprMgr_resolve(mgr, nullptr, XOR, ff, y); }, [&] { return y; }},
        {"xnor", [&] { return ExprMgr_resolve(mgr, nullptr, XNOR, tt, y); }, [&] { return y; }},
        {"and", [&] { return ExprMgr_resolve(mgr, nullptr, AND, tt, y); }, [&] { return y; }},
        {"not", [&] { return ExprMgr_resolve(mgr, nullptr, NOT, tt, nullptr); },
         [&] { return ff; }},
        {"equal", [&] { return ExprMgr_resolve(mgr, nullptr, EQUAL, x, x); }, [&] { return tt; }},
        {"notequal", [&] { return ExprMgr_resolve(mgr, nullptr, NOTEQUAL, x, x); },
         [&] { return ff; }},
        {"lt", [&] { return ExprMgr_resolve(mgr, nullptr, LT, num(1), num(2)); },
         [&] { return tt; }},
        {"gt", [&] { return ExprMgr_resolve(mgr, nullptr, GT, num(1), num(2)); },
         [&] { return ff; }},
        {"le", [&] { return ExprMgr_resolve(mgr, nullptr, LE, num(1), num(2)); },
         [&] { return tt; }},
        {"ge", [&] { return ExprMgr_resolve(mgr, nullptr, GE, num(1), num(2)); },
         [&] { return ff; }},
        {"union", [&] { return ExprMgr_resolve(mgr, nullptr, UNION, x, x); }, [&] { return x; }},
        {"setin", [&] { return ExprMgr_resolve(mgr, nullptr, SETIN, x, x); }, [&] { return tt; }},
        {"mod", [&] { return ExprMgr_resolve(mgr, nullptr, MOD, num(7), num(4)); },
         [&] { return num(3); }},
        {"plus", [&] { return ExprMgr_resolve(mgr, nullptr, PLUS, num(7), num(4)); },
         [&] { return num(11); }},
        {"minus", [&] { return ExprMgr_resolve(mgr, nullptr, MINUS, num(7), num(4)); },
         [&] { return num(3); }},
        {"times", [&] { return ExprMgr_resolve(mgr, nullptr, TIMES, num(7), num(4)); },
         [&] { return num(28); }},
        {"divide", [&] { return ExprMgr_resolve(mgr, nullptr, DIVIDE, num(7), num(4)); },
         [&] { return num(1); }},
        {"uminus", [&] { return ExprMgr_resolve(mgr, nullptr, UMINUS, num(7), nullptr); },
         [&] { return num(-7); }},
        {"next", [&] { return ExprMgr_resolve(mgr, nullptr, NEXT, num(7), nullptr); },
         [&] { return num(7); }},
        {"lshift", [&] { return ExprMgr_resolve(mgr, nullptr, LSHIFT, uword(1, 4), num(1)); },
         [&] { return uword(2, 4); }},
        {"rshift", [&] { return ExprMgr_resolve(mgr, nullptr, RSHIFT, uword(2, 4), num(1)); },
         [&] { return uword(1, 4); }},
        {"lrotate", [&] { return ExprMgr_resolve(mgr, nullptr, LROTATE, uword(8, 4), num(1)); },
         [&] { return uword(1, 4); }},
        {"rrotate", [&] { return ExprMgr_resolve(mgr, nullptr, RROTATE, uword(1, 4), num(1)); },
         [&] { return uword(8, 4); }},
        {"bit selection",
         [&] { return ExprMgr_resolve(mgr, nullptr, BIT_SELECTION, uword(6, 4), range(2, 1)); },
         [&] { return uword(3, 2); }},
        {"concatenation",
         [&] { return ExprMgr_resolve(mgr, nullptr, CONCATENATION, uword(1, 1), uword(0, 1)); },
         [&] { return uword(2, 2); }},
        {"cast bool",
         [&] { return ExprMgr_resolve(mgr, nullptr, CAST_BOOL, uword(1, 1), nullptr); },
         [&] { return tt; }},
        {"cast word1", [&] { return ExprMgr_resolve(mgr, nullptr, CAST_WORD1, ff, nullptr); },
         [&] { return uword(0, 1); }},
        {"cast signed",
         [&] { return ExprMgr_resolve(mgr, nullptr, CAST_SIGNED, uword(1, 2), nullptr); },
         [&] { return sword(1, 2); }},
        {"cast unsigned",
         [&] { return ExprMgr_resolve(mgr, nullptr, CAST_UNSIGNED, sword(1, 2), nullptr); },
         [&] { return uword(1, 2); }},
        {"extend", [&] { return ExprMgr_resolve(mgr, nullptr, EXTEND, uword(1, 2), num(2)); },
         [&] { return uword(1, 4); }},
        {"uwconst", [&] { return ExprMgr_resolve(mgr, st, UWCONST, num(1), num(2)); },
         [&] { return uword(1, 2); }},
        {"swconst", [&] { return ExprMgr_resolve(mgr, st, SWCONST, num(-1), num(2)); },
         [&] { return sword(-1, 2); }},
        {"wresize", [&] { return ExprMgr_resolve(mgr, st, WRESIZE, uword(1, 2), num(4)); },
         [&] { return uword(1, 4); }},
        {"wsizeof", [&] { return ExprMgr_resolve(mgr, nullptr, WSIZEOF, uword(1, 2), nullptr); },
         [&] { return num(2); }},
        {"cast toint", [&] { return ExprMgr_resolve(mgr, nullptr, CAST_TOINT, num(1), nullptr); },
         [&] { return num(1); }},
        {"nfunction", [&] { return ExprMgr_resolve(mgr, nullptr, NFUNCTION, x, y); },
         [&] { return op(NFUNCTION, x, y); }},
        {"floor", [&] { return ExprMgr_resolve(mgr, nullptr, FLOOR, x, nullptr); },
         [&] { return op(FLOOR, x); }},
        {"other", [&] { return ExprMgr_resolve(mgr, nullptr, DOT, x, y); },
         [&] { return op(DOT, x, y); }},
    });
}

} // namespace
