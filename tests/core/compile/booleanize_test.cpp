// Booleanisation: entry points, memo, the rules for Boolean and scalar operands, the list form,
// the booleanisable test, and the word rules with their failures and messages.

#include "tests/core/compile/booleanize_env.h"

#include "core/compile/symb_table/SymbLayer.h"
#include "core/utils/word_number.h"
#include "core/wff/word_ops.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Converts expressions over a small set of variables into Boolean formulas and checks the outcome
// in three ways. Where the exact formula matters, the expected one is built with the ExprMgr and
// node_word functions and compared by pointer, which relies on equal nodes being shared. Where the
// work done matters, encoding.evaluated tells which scalar expressions were evaluated and in which
// order. Where the meaning matters, eval3 computes the result under an assignment, giving null and
// setting undefined_by when a failure is reached. SetUp declares the variables, constants and
// define before it calls encode().
class BooleanizeTest : public BooleanizeEnv {
protected:
    void SetUp() override {
        BooleanizeEnv::SetUp();
        for (const char* var : {"a", "b", "c", "d"}) {
            state_var(var, boolean());
        }
        e = enum_var("e", {"red", "green", "blue"});
        r = range_var("r", 0, 3);
        state_var("i", integer());
        state_var("w8", word(8));
        state_var("s8", word(8, true));
        state_var("w4", word(4));
        state_var("w3", word(3));
        state_var("k4", word(4));
        state_var("amount", range(0, 15));
        // The variable amount goes up to 15 while r covers just 0 to 3, so the numbers 4 to 15 are
        // declared as constants here.
        for (int v = 4; v <= 15; ++v) {
            SymbLayer_declare_constant(layer, num(v));
        }
        define("da", "", "a");
        encode();
    }

public:
    // Takes the general entry point with a null layer, so a nondeterministic assignment is refused
    // here just as it is by det_of.
    node_ptr bool_of(const std::string& text) {
        return Compile_expr2bexpr(enc(), nullptr, parse(text));
    }
    node_ptr det_of(const std::string& text) { return Compile_detexpr2bexpr(enc(), parse(text)); }
    // The vector of a word sub-expression, read through an equality with a fresh word variable's
    // bits would hide it; the rules are reached through the list form's recursion instead.
    std::vector<node_ptr> bits(node_ptr vector) {
        // The array is freed below, so the bits are copied out first. Index 0 is the lowest bit
        // and the last index is the highest, which is the sign of a signed word such as s8.
        array_t* array = node_word_to_array(vector);
        std::vector<node_ptr> result;
        for (int i = 0; i < array_n(array); ++i) {
            result.push_back(array_fetch(node_ptr, array, i));
        }
        array_free(array);
        return result;
    }
    // Gives the whole bit vector of a word variable, in the form that bits() and the node_word
    // functions take.
    node_ptr var_bits(const char* var) {
        return BoolEnc_get_var_encoding(encoding.bool_enc, qname(var));
    }
    std::string error_text(const std::string& text) {
        return error_of([&] { bool_of(text); });
    }
    node_ptr bit_of(const char* var, int index) {
        return BoolEnc_make_var_bit(encoding.bool_enc, qname(var), index);
    }
    node_ptr t() { return ExprMgr_true(exprs); }
    node_ptr f() { return ExprMgr_false(exprs); }

    // e1 & (e2 & ... & tail).
    node_ptr list_of(std::vector<node_ptr> elements, node_ptr tail) {
        // Building from the last element backwards makes the first one outermost: {x, y} with tail
        // z gives x & (y & z). With a null tail the last cell simply has no right side.
        node_ptr result = tail;
        for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
            result = find(AND, *it, result);
        }
        return result;
    }

    node_ptr e = nullptr;
    node_ptr r = nullptr;
};

TEST_F(BooleanizeTest, NullGivesNullFromEveryEntryPoint) {
    EXPECT_EQ(nullptr, Compile_expr2bexpr(enc(), nullptr, nullptr));
    EXPECT_EQ(nullptr, Compile_detexpr2bexpr(enc(), nullptr));
    EXPECT_EQ(nullptr, Compile_detexpr2bexpr_list(enc(), nullptr));
    // A next() over nothing is an empty list as well, so taking the next() off must still end in
    // null.
    EXPECT_EQ(nullptr, Compile_detexpr2bexpr_list(enc(), find(NEXT, nullptr)));
}

TEST_F(BooleanizeTest, ResultsAreMemoisedUntilASymbolIsRemoved) {
    node_ptr expr = parse("e = red & r < 2");
    node_ptr first = Compile_detexpr2bexpr(enc(), expr);
    size_t evaluations = encoding.evaluated.size();
    // The conjunction holds two scalar comparisons, e = red and r < 2, and each is evaluated once.
    // The Boolean AND around them adds no evaluation.
    EXPECT_EQ(2u, evaluations);
    EXPECT_EQ(first, Compile_detexpr2bexpr(enc(), expr));
    EXPECT_EQ(first, Compile_expr2bexpr(enc(), nullptr, expr));
    EXPECT_EQ(evaluations, encoding.evaluated.size());

    // Removing a layer drops the memo even though its variable does not occur in the expression.
    // The formula is then built again as the same shared node, so the pointer cannot show the
    // difference; the count can, rising from 2 to 4.
    SymbLayer_ptr other = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(other, qname("unrelated"), boolean());
    SymbTable_remove_layer(st, other);
    EXPECT_EQ(first, Compile_detexpr2bexpr(enc(), expr));
    EXPECT_EQ(evaluations + 2, encoding.evaluated.size());
}

// A define is replaced by its body and an enclosing next() is carried down to the variables found
// there: da stands for a, so next(da) becomes next(a).
TEST_F(BooleanizeTest, NamesUnderNextAndThroughDefines) {
    EXPECT_EQ(find(NEXT, qname("a")), bool_of("next(a)"));
    EXPECT_EQ(find(NEXT, qname("a")), bool_of("next(da)"));
    EXPECT_EQ(qname("a"), bool_of("da"));
    // A parameter is converted through its actual.
    parameter("m.p", "", "b");
    EXPECT_EQ(qname("b"), Compile_detexpr2bexpr(enc(), find(CONTEXT, qname("m"), atom("p"))));
}

// Comparisons of Booleans order FALSE before TRUE, so a < b holds just for a = 0 and b = 1, which
// is !a & b. In the last three rows the left operand settles the result, and the scalar equality
// on the right must not be touched.
TEST_F(BooleanizeTest, BooleanOperatorsAndTheirShortCuts) {
    node_ptr a = qname("a");
    node_ptr b = qname("b");
    struct Row {
        const char* text;
        node_ptr expected;
    } rows[] = {
        {"a < b", ExprMgr_and(exprs, ExprMgr_not(exprs, a), b)},
        {"a > b", ExprMgr_and(exprs, a, ExprMgr_not(exprs, b))},
        {"a <= b", ExprMgr_or(exprs, ExprMgr_not(exprs, a), b)},
        {"a >= b", ExprMgr_or(exprs, a, ExprMgr_not(exprs, b))},
        {"a = b", ExprMgr_iff(exprs, a, b)},
        {"a != b", ExprMgr_not(exprs, ExprMgr_iff(exprs, a, b))},
        {"a xor b", ExprMgr_xor(exprs, a, b)},
        {"a xnor b", ExprMgr_xnor(exprs, a, b)},
        {"a -> b", ExprMgr_implies(exprs, a, b)},
        {"!(a & b)", ExprMgr_not(exprs, ExprMgr_and(exprs, a, b))},
        {"FALSE & e = red", f()},
        {"FALSE -> e = red", t()},
        {"TRUE | e = red", t()},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, bool_of(row.text)) << row.text;
    }
    // The right operands of the short cuts were never evaluated.
    EXPECT_TRUE(encoding.evaluated.empty());
}

TEST_F(BooleanizeTest, NondeterministicAssignmentsChooseThroughTheLayer) {
    node_ptr assignment = find(EQDEF, atom("a"), parse("{0, 1}"));
    SymbLayer_ptr det = SymbTable_create_layer(st, "det", SYMB_LAYER_POS_DEFAULT);
    node_ptr result = Compile_expr2bexpr(enc(), det, assignment);
    // Choosing between two values takes one Boolean variable, and it is declared in the layer
    // passed in, not in the one the fixture uses.
    ASSERT_EQ(1, SymbLayer_get_state_vars_num(det));
    SymbLayerIter iter;
    SymbLayer_gen_iter(det, &iter, STT_STATE_VAR);
    node_ptr fresh = SymbLayer_iter_get_symbol(det, &iter);
    EXPECT_EQ("__det_", shown(fresh).substr(0, 6));
    // The assignment becomes an equivalence with the assigned variable on the left and the choice
    // on the right.
    node_ptr choice = cdr(result);
    EXPECT_EQ(IFF, node_get_type(result));
    EXPECT_EQ(qname("a"), car(result));
    EXPECT_NE(nullptr, choice);

    // The key records only that a layer was given: a second layer gets the first result.
    SymbLayer_ptr second = SymbTable_create_layer(st, "second", SYMB_LAYER_POS_DEFAULT);
    // The shared result still refers to the choice variable declared in det, which is why the
    // second layer stays empty.
    EXPECT_EQ(result, Compile_expr2bexpr(enc(), second, assignment));
    EXPECT_EQ(0, SymbLayer_get_state_vars_num(second));

    // Without a layer the formula is printed and refused.
    std::string error = error_of([&] { Compile_detexpr2bexpr(enc(), assignment); });
    // The same assignment was converted above with a layer, yet that result is not handed out
    // here: a call without a layer has a key of its own, so the refusal still happens.
    EXPECT_NE(std::string::npos,
              error.find("Attempting to booleanize the formula: 'a := 0 union 1'"))
        << error;
    EXPECT_NE(std::string::npos,
              error.find("Unexpected non-deterministic formula: determinization layer not "
                         "specified"))
        << error;
}

TEST_F(BooleanizeTest, AssignmentsOfBooleansAreEquivalences) {
    node_ptr a = qname("a");
    node_ptr b = atom("b");
    // The next() on the assigned name stays in the formula and the value b is left as it is.
    EXPECT_EQ(ExprMgr_iff(exprs, find(NEXT, a), qname("b")),
              Compile_detexpr2bexpr(enc(), find(EQDEF, find(NEXT, atom("a")), b)));
    // The init() marker leaves no trace in the formula: init(a) := b gives the same equivalence as
    // a := b would.
    EXPECT_EQ(ExprMgr_iff(exprs, a, qname("b")),
              Compile_detexpr2bexpr(enc(), find(EQDEF, find(SMALLINIT, atom("a")), b)));
    // The flag of the enclosing next() is not applied to the assigned name.
    EXPECT_EQ(ExprMgr_iff(exprs, a, find(NEXT, qname("b"))),
              Compile_detexpr2bexpr(enc(), find(NEXT, find(EQDEF, atom("a"), b))));
    // Scalar assignments are equalities of the evaluation path.
    node_ptr scalar = Compile_detexpr2bexpr(enc(), find(EQDEF, find(NEXT, atom("r")), num(2)));
    // The assignment reaches the evaluation as a whole, with next() still on r, instead of being
    // split into bits first.
    ASSERT_EQ(1u, encoding.evaluated.size());
    EXPECT_EQ("next(r) := 2", shown(encoding.evaluated[0]));
    EXPECT_NE(nullptr, scalar);
}

// An equality with a conditional on one side is pushed into the branches: (case a : r; b : r + 1;
// esac) = 3 becomes a conditional whose values are r = 3 and r + 1 = 3. What reaches the
// evaluation is therefore one plain equality for each branch.
TEST_F(BooleanizeTest, ScalarEqualitiesAreLiftedIntoConditionals) {
    node_ptr result = det_of("(case a : r; b : r + 1; esac) = 3");
    // The remainder is converted before the first value.
    ASSERT_EQ(2u, encoding.evaluated.size());
    EXPECT_EQ("r + 1 = 3", shown(encoding.evaluated[0]));
    EXPECT_EQ("r = 3", shown(encoding.evaluated[1]));
    // No default: the remainder stays the FAILURE of the conditional.
    ASSERT_EQ(CASE, node_get_type(result));
    // A CASE node keeps its condition and value as a pair on the left and the remaining branches
    // on the right, so the condition is two steps down.
    EXPECT_EQ(qname("a"), car(car(result)));
    node_ptr rest = cdr(result);
    EXPECT_FALSE(node_is_failure(rest));
    ASSERT_EQ(CASE, node_get_type(rest));
    EXPECT_TRUE(node_is_failure(cdr(rest)));

    // The mirror image, and the inequality through NOT(EQUAL).
    encoding.evaluated.clear();
    // The evaluated list collects across conversions, so it was emptied first. The entries checked
    // below carry = and not !=, because the negation is put around the finished equality.
    det_of("e != (case a : red; TRUE : blue; esac)");
    ASSERT_EQ(2u, encoding.evaluated.size());
    EXPECT_EQ("e = blue", shown(encoding.evaluated[0]));
    EXPECT_EQ("e = red", shown(encoding.evaluated[1]));
}

// A condition that converts to TRUE ends the conditional with its value, and one that converts to
// FALSE is passed over without converting its value. In both expressions e = red lies on the part
// left out, so nothing is evaluated.
TEST_F(BooleanizeTest, ConditionalsStopAtAConstantCondition) {
    EXPECT_EQ(qname("a"), bool_of("case TRUE : a; b : e = red; esac"));
    EXPECT_EQ(qname("b"), bool_of("case FALSE : e = red; TRUE : b; esac"));
    EXPECT_TRUE(encoding.evaluated.empty());
}

TEST_F(BooleanizeTest, TheListFormConvertsFromTheLastConjunctAndStopsAtFalse) {
    node_ptr list = list_of({parse("r = 0"), parse("r = 1"), parse("r = 2")}, parse("r = 3"));
    Compile_detexpr2bexpr_list(enc(), list);
    std::vector<std::string> order;
    for (node_ptr evaluated : encoding.evaluated) {
        order.push_back(shown(evaluated));
    }
    // These equalities exclude one another, yet all four are converted: the walk does not look for
    // contradictions between scalar conjuncts.
    EXPECT_EQ((std::vector<std::string>{"r = 3", "r = 2", "r = 1", "r = 0"}), order);

    encoding.evaluated.clear();
    // Walking from the end, e = blue is converted, then the constant FALSE ends the walk, and e =
    // red is never reached. The null tail must not count as a conjunct.
    node_ptr stopped = list_of({parse("e = red"), f(), parse("e = blue")}, nullptr);
    EXPECT_EQ(f(), Compile_detexpr2bexpr_list(enc(), stopped));
    ASSERT_EQ(1u, encoding.evaluated.size());
    EXPECT_EQ("e = blue", shown(encoding.evaluated[0]));

    // next() at the top applies to every conjunct.
    node_ptr under_next = find(NEXT, list_of({qname("a")}, qname("b")));
    EXPECT_EQ(ExprMgr_and(exprs, find(NEXT, qname("a")), find(NEXT, qname("b"))),
              Compile_detexpr2bexpr_list(enc(), under_next));
}

TEST_F(BooleanizeTest, TheListFormTakesAHundredThousandConjuncts) {
    const int count = 100000;
    std::vector<node_ptr> vars = {qname("a"), qname("b"), qname("c"), qname("d")};
    node_ptr list = nullptr;
    for (int i = 0; i < count; ++i) {
        // The cells come from NodeMgr_new_node and not from find, so they belong to this test and
        // are freed at its end. AND and CONS alternate because the list form accepts both as
        // links.
        list = NodeMgr_new_node(nodes, i % 2 == 0 ? AND : CONS, vars[(size_t)i % 4], list);
    }
    node_ptr result = Compile_detexpr2bexpr_list(enc(), list);
    // A conjunction of the four variables (walked without recursion).
    std::set<node_ptr> conjuncts;
    while (result != nullptr && node_get_type(result) == AND) {
        conjuncts.insert(car(result));
        result = cdr(result);
    }
    // The right side of the last AND is itself a conjunct and not another cell, so the loop leaves
    // it out and it is added here.
    conjuncts.insert(result);
    EXPECT_EQ(std::set<node_ptr>(vars.begin(), vars.end()), conjuncts);
    for (node_ptr cell = list; cell != nullptr;) {
        // The link has to be read before the cell is freed.
        node_ptr next = cdr(cell);
        NodeMgr_free_node(nodes, cell);
        cell = next;
    }
}

// One operand that cannot be turned into bits refuses the whole expression: a & i = 1 fails
// because i is an unbounded integer, although its comparison is Boolean. Defines are judged by
// their bodies, so di = 2 fails through i + 1 while dr passes through r = 1. The flag turns words
// from accepted into refused.
TEST_F(BooleanizeTest, TheBooleanizableTest) {
    state_var("real_var", SymbType_create(env, SYMB_TYPE_REAL, nullptr));
    define("di", "", "i + 1");
    define("dw", "", "w8 = 0ud8_1");
    define("dr", "", "r = 1");
    struct Row {
        const char* text;
        bool words_unbooleanizable;
        bool expected;
    } rows[] = {
        {"a & b", false, true},       {"r = 2 & e = red", false, true},
        {"i = 1", false, false},      {"real_var = 1", false, false},
        {"a & i = 1", false, false},  {"w8 = 0ud8_1", false, true},
        {"w8 = 0ud8_1", true, false}, {"dw", false, true},
        {"dw", true, false},          {"di = 2", false, false},
        {"dr & a", false, true},      {"next(a) | e = green", false, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, Compile_is_expr_booleanizable(st, parse(row.text),
                                                              row.words_unbooleanizable, nullptr))
            << row.text;
    }
    // An undefined leaf raises no objection, while a real constant is refused like the real
    // variable in the table.
    EXPECT_TRUE(Compile_is_expr_booleanizable(st, undefined_leaf(), false, nullptr));
    EXPECT_FALSE(Compile_is_expr_booleanizable(
        st, find(NUMBER_REAL, (node_ptr)UStringMgr_find_string(strings, "1.5")), false, nullptr));

    // A caller's hash keeps the answers: 2 for yes, 1 for no.
    hash_ptr cache = new_assoc();
    node_ptr expr = parse("a & i = 1");
    EXPECT_FALSE(Compile_is_expr_booleanizable(st, expr, false, cache));
    // Entries are keyed by the expression under its context, here null, and operands get entries
    // of their own: the whole conjunction is stored as 1 while its left operand a is stored as 2.
    // Neither answer is 0, which as a node would be the null pointer.
    EXPECT_EQ(NODE_FROM_INT(1), find_assoc(cache, find(CONTEXT, nullptr, expr)));
    EXPECT_EQ(NODE_FROM_INT(2), find_assoc(cache, find(CONTEXT, nullptr, car(expr))));
    free_assoc(cache);
}

// loop1 leads to loop2 and back to loop1. The walk has to notice the return and report it, or it
// would never end; the name in the message is the define it came back to.
TEST_F(BooleanizeTest, TheBooleanizableTestReportsCircularDefines) {
    define("loop1", "", "loop2 & a");
    define("loop2", "", "loop1");
    std::string error =
        error_of([&] { Compile_is_expr_booleanizable(st, parse("loop1"), false, nullptr); });
    EXPECT_NE(std::string::npos, error.find("recursively defined: loop1")) << error;
}

TEST_F(BooleanizeTest, InputAndInternalErrorTexts) {
    struct Row {
        const char* text;
        const char* message;
    } rows[] = {
        {"3", "Number can not be casted to boolean"},
        {"toint(w8)", "Number can not be casted to boolean"},
        {"1.5", "Real constant cannot be casted to boolean"},
        {"r", "Unexpected non boolean variable"},
        {"red", "Unexpected data structure"},
        {"e <-> e", "Only booleans can have above operators,but here are scalars"},
        {"!undeclared", "expr2bexpr_recur_unary: operand has invalid type"},
        {"a & undeclared", "expr2bexpr_recur_binary: operands have invalid types"},
        {"undeclared << 1", "expr2bexpr_shift: operand has invalid type"},
        {"0ud4_3 << 5", "Error: Right operand of shift is out of range"},
        {"case FALSE : w8; esac = 0ud8_0",
         "Error: in conditional expression all conditions are false and there is no default "
         "case :  "},
    };
    // Each message is looked for as a part of the whole error text. The constant shift fails
    // because 5 exceeds the width of 4, and the conditional fails because its single condition is
    // FALSE and nothing follows it.
    for (const Row& row : rows) {
        std::string error = error_text(row.text);
        EXPECT_NE(std::string::npos, error.find(row.message)) << row.text << ": " << error;
    }
    // Besides the fixed message, the error has to name the expression at fault.
    EXPECT_NE(std::string::npos, error_of([&] { bool_of("red"); }).find("red"));
    std::string twodots =
        error_of([&] { Compile_detexpr2bexpr(enc(), find(TWODOTS, num(1), num(2))); });
    EXPECT_NE(std::string::npos, twodots.find("Unexpected TWODOTS node")) << twodots;
    std::string rotated =
        error_of([&] { Compile_detexpr2bexpr(enc(), find(LROTATE, atom("undeclared"), num(1))); });
    EXPECT_NE(std::string::npos, rotated.find("expr2bexpr_rotate: operand has invalid type"))
        << rotated;
    std::string unsupported =
        error_of([&] { Compile_detexpr2bexpr(enc(), find(MODULE, nullptr, nullptr)); });
    // The message gives the node type as a number, so renumbering the node types changes this
    // text.
    EXPECT_NE(std::string::npos, unsupported.find("expr2bexpr_recur: type = 117")) << unsupported;
    // The left side of an assignment has to be a variable, possibly under next() or init(); a
    // conjunction is refused.
    std::string assigned =
        error_of([&] { Compile_detexpr2bexpr(enc(), find(EQDEF, parse("a & b"), parse("TRUE"))); });
    EXPECT_NE(std::string::npos, assigned.find("Unexpected data structure, variable was expected"))
        << assigned;
}

// Words.

TEST_F(BooleanizeTest, WordConstantsFold) {
    EXPECT_EQ(uword(5, 8), Compile_detexpr2bexpr(enc(), uword(5, 8)));
    EXPECT_EQ(t(), det_of("0ud8_5 + 0ud8_3 = 0ud8_8"));
    EXPECT_EQ(f(), det_of("0ud8_5 + 0ud8_3 = 0ud8_9"));
    EXPECT_EQ(t(), det_of("0sd8_5 < 0sd8_6"));
    EXPECT_EQ(t(), det_of("-0sd8_1 < 0sd8_0"));
    // With eight bits, 255 unsigned has the same pattern as -1 signed, so this row and the one
    // above differ just in how the words are compared.
    EXPECT_EQ(f(), det_of("0ud8_255 < 0ud8_0"));
    // The left word supplies the high bits: 01 followed by 10 is 0110, which is 6. The
    // concatenation is unsigned although its first operand is signed.
    EXPECT_EQ(t(), det_of("(0sd2_1 :: 0ud2_2) = 0ud4_6"));
    // Shifting by exactly the width is still in range and clears the word. An amount of 5 would be
    // an error.
    EXPECT_EQ(t(), det_of("0ud4_3 << 4 = 0ud4_0"));
    EXPECT_EQ(t(), det_of("(0ud4_3 << 0) = 0ud4_3"));
    // A FALSE amount counts as zero and leaves the word unchanged.
    EXPECT_EQ(uword(3, 4), Compile_detexpr2bexpr(enc(), find(LSHIFT, uword(3, 4), f())));
    // 9 is 1001, and one step to the right brings the lowest bit round to the top: 1100, which is
    // 12.
    EXPECT_EQ(t(), Compile_detexpr2bexpr(
                       enc(), find(EQUAL, find(RROTATE, uword(9, 4), num(1)), uword(12, 4))));
    // Rotating by the full width brings each bit back to its own place.
    EXPECT_EQ(t(), Compile_detexpr2bexpr(
                       enc(), find(EQUAL, find(LROTATE, uword(9, 4), num(4)), uword(9, 4))));
}

TEST_F(BooleanizeTest, WordVectorsOfVariablesAndCasts) {
    node_ptr w8 = var_bits("w8");
    // Boolean operands of a concatenation become 1-bit words, most significant first.
    node_ptr pair = Compile_detexpr2bexpr(enc(), find(CONCATENATION, atom("a"), atom("b")));
    EXPECT_EQ(node_word_create_from_list(find(CONS, qname("a"), find(CONS, qname("b"))), 2, env),
              pair);

    // next(w) wraps every bit; signed(next(w)) and next(signed(w)) agree.
    node_ptr next_w8 = node_word_apply_unary(w8, NEXT, env);
    // The comparison is made on the vectors, so the expected formula is the word equality of the
    // wrapped bits and the plain ones.
    EXPECT_EQ(node_word_equal(next_w8, w8, env), det_of("next(w8) = w8"));
    EXPECT_EQ(det_of("signed(next(w8)) = s8"), det_of("next(signed(w8)) = s8"));

    // Resizes: the sign bit and the low bits, sign copies, or the low bits.
    std::vector<node_ptr> s8 = bits(var_bits("s8"));
    node_ptr to4 = det_of("resize(s8, 4) = 0sd4_0");
    // Narrowing a signed word keeps bit 7 as the new top bit, followed by bits 2 to 0. For example
    // 11111101, which is -3, becomes 1101, which is -3 in four bits.
    std::vector<node_ptr> narrow = {s8[0], s8[1], s8[2], s8[7]};
    EXPECT_EQ(to4, node_word_equal(node_word_create_from_list(
                                       find(CONS, narrow[3],
                                            find(CONS, narrow[2],
                                                 find(CONS, narrow[1], find(CONS, narrow[0])))),
                                       4, env),
                                   node_word_create_from_integer(0, 4, env), env));
    node_ptr to12 = det_of("resize(s8, 12) = 0sd12_0");
    // Widening from 8 to 12 bits puts four copies of the sign bit in front.
    EXPECT_EQ(to12, node_word_equal(node_word_extend(var_bits("s8"), num(4), true, env),
                                    node_word_create_from_integer(0, 12, env), env));
    node_ptr unsigned4 = det_of("resize(w8, 4) = 0ud4_0");
    EXPECT_EQ(unsigned4, node_word_equal(node_word_selection(w8, find(COLON, num(3), num(0)), env),
                                         node_word_create_from_integer(0, 4, env), env));
    // To one bit a signed word keeps only its sign.
    EXPECT_EQ(ExprMgr_not(exprs, s8[7]), det_of("resize(s8, 1) = 0sd1_0"));
    // The number given to extend is how many bits are added and not the final width, unlike the
    // one given to resize: 3 + 5 makes a word of 8 bits, the added ones being zero.
    EXPECT_EQ(det_of("extend(w3, 5) = 0ud8_1"),
              node_word_equal(node_word_extend(var_bits("w3"), num(5), false, env),
                              node_word_create_from_integer(1, 8, env), env));
}

TEST_F(BooleanizeTest, WordConditionals) {
    // A first condition that converts to TRUE gives that value's bits.
    EXPECT_EQ(det_of("w8 = 0ud8_3"), det_of("(case TRUE : w8; a : 0ud8_1; esac) = 0ud8_3"));
    // The first branch is outermost; a missing default leaves the FAILURE in every bit.
    node_ptr result = det_of("(case a : w3; b : 0ud3_5; esac) = 0ud3_5");
    // With a true, the result depends on w3 alone and holds for 5 but not for 0 or 7. With just b
    // true, the value is the constant 5, so the equality holds whatever w3 is. With neither true,
    // no value is chosen and the result is undefined.
    for (node_ptr w3 : {uword(0, 3), uword(5, 3), uword(7, 3)}) {
        Assignment values = {{qname("a"), t()}, {qname("b"), f()}, {qname("w3"), w3}};
        EXPECT_EQ(w3 == uword(5, 3) ? t() : f(), eval3(result, encode_values(values)));
        values[qname("a")] = f();
        values[qname("b")] = t();
        EXPECT_EQ(t(), eval3(result, encode_values(values)));
        values[qname("b")] = f();
        // Cleared first, so that a failure seen afterwards can come from this evaluation alone.
        undefined_by = nullptr;
        EXPECT_EQ(nullptr, eval3(result, encode_values(values)));
        ASSERT_NE(nullptr, undefined_by);
    }
}

TEST_F(BooleanizeTest, DivisionByAConstantZeroIsUndefinedInEveryBit) {
    // Not folded: the bit-level divider's bits are the failure.
    for (const char* text :
         {"0ud4_9 / 0ud4_0 = w4", "0ud4_9 mod 0ud4_0 = w4", "0sd4_5 / 0sd4_0 = signed(w4)"}) {
        node_ptr result = det_of(text);
        // All sixteen values of w4 are tried, since a quotient bit that was defined after all
        // could let some w4 decide the equality as FALSE.
        for (uint64_t value = 0; value < 16; ++value) {
            undefined_by = nullptr;
            EXPECT_EQ(nullptr, eval3(result, encode_values({{qname("w4"), uword(value, 4)}})))
                << text << " " << value;
            ASSERT_NE(nullptr, undefined_by) << text;
            EXPECT_STREQ("Division by zero", ErrorMgr_failure_get_msg(errors, undefined_by));
        }
    }
}

// The bits of a shift or rotation of w8 under every value of the amount: the expected value for
// amounts up to the width, the named failure in every bit above it.
struct ShiftCase {
    int op;
    const char* amount;
    const char* failure;
    // Called just for amounts from 0 to 8, so the functions below need not deal with larger ones.
    uint64_t (*expected)(uint64_t word, int amount);
};

// The mask drops what moves past bit 7: 0x96 shifted by 1 is 0x12c, which leaves 0x2c.
uint64_t shift_left(uint64_t w, int k) {
    return (w << k) & 0xff;
}
uint64_t shift_right(uint64_t w, int k) {
    return w >> k;
}
// Both ends of the range give back the word: at 0 the right part is shifted out entirely, and at 8
// the left part is masked away. In between, 0x96 rotated by 1 is 0x2c with the old top bit in
// front of the mask's low end, 0x2d.
uint64_t rotate_left(uint64_t w, int k) {
    return ((w << k) | (w >> (8 - k))) & 0xff;
}
// The bits leaving at the bottom return at the top: 0x01 rotated by 1 is 0x80.
uint64_t rotate_right(uint64_t w, int k) {
    return ((w >> k) | (w << (8 - k))) & 0xff;
}

TEST_F(BooleanizeTest, ShiftAndRotateAmountsOutOfRangeAreFailuresInTheBits) {
    const char* shift_failure = "Right operand of shift operator is out of range";
    const char* rotate_failure = "Right operand of rotate operation is out of range";
    ShiftCase cases[] = {
        {LSHIFT, "k4", shift_failure, shift_left},
        {RSHIFT, "k4", shift_failure, shift_right},
        {LROTATE, "k4", rotate_failure, rotate_left},
        {RROTATE, "k4", rotate_failure, rotate_right},
        {LSHIFT, "amount", shift_failure, shift_left},
        {RROTATE, "amount", rotate_failure, rotate_right},
    };
    node_ptr target = qname("w8");
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " " + c.amount);
        // Comparing the shifted word with w8 itself turns the vector into one Boolean, which is
        // TRUE exactly when the operation maps the value to itself, as an amount of 0 does.
        node_ptr expr = find(EQUAL, find(c.op, atom("w8"), atom(c.amount)), atom("w8"));
        node_ptr result = Compile_detexpr2bexpr(enc(), expr);
        // A word amount has to be given a 4-bit word as its value, a range amount a plain number.
        bool word_amount = std::string(c.amount) == "k4";
        for (int k = 0; k < 16; ++k) {
            for (uint64_t w : {0x00ull, 0x01ull, 0x96ull, 0xffull}) {
                Assignment values = {
                    {target, uword(w, 8)},
                    {qname(c.amount), word_amount ? uword((uint64_t)k, 4) : num(k)}};
                undefined_by = nullptr;
                node_ptr value = eval3(result, encode_values(values));
                // The width itself is still in range, so 8 gives a value and 9 to 15 give the
                // failure.
                if (k <= 8) {
                    EXPECT_EQ(c.expected(w, k) == w ? t() : f(), value) << k << " " << w;
                } else {
                    // This holds for the word 0 too, where any shift would give 0 again: an amount
                    // out of range may not be hidden by a result that happens to fit.
                    EXPECT_EQ(nullptr, value) << k;
                    ASSERT_NE(nullptr, undefined_by) << k;
                    EXPECT_STREQ(c.failure, ErrorMgr_failure_get_msg(errors, undefined_by));
                }
            }
        }
    }
}

TEST_F(BooleanizeTest, ShiftAmountsWithinTheWidthNeedNoGuard) {
    // A 3-bit amount cannot exceed 7 < 8: no failure anywhere in the bits.
    node_ptr result = det_of("(w8 << w3) = w8");
    std::string text = shown(result);
    EXPECT_EQ(std::string::npos, text.find("out of range")) << text;
    // k4 can go up to 15, past the width of 8, so its amounts do need the check. What the bits
    // then give is tested by evaluation in the test above.
    node_ptr guarded = det_of("(w8 << k4) = w8");
    EXPECT_NE(guarded, nullptr);
}

TEST_F(BooleanizeTest, WordShiftAmountsBeyondANumberAreOutOfRange) {
    // 2^33 + 2 as an amount is out of range, not 2 after truncation.
    node_ptr huge = parse("0ud40_8589934594");
    // With a constant word on the left, an amount out of range raises an error during the
    // conversion.
    std::string error =
        error_of([&] { Compile_detexpr2bexpr(enc(), find(LSHIFT, uword(1, 8), huge)); });
    EXPECT_NE(std::string::npos, error.find("Right operand of shift is out of range")) << error;
    for (int op : {LSHIFT, RSHIFT, LROTATE, RROTATE}) {
        // With a variable on the left the conversion goes through, and the failure sits in the
        // bits of the vector instead, for all four operations.
        node_ptr vector = Compile_detexpr2bexpr(enc(), find(op, atom("w8"), huge));
        for (node_ptr bit : bits(vector)) {
            undefined_by = nullptr;
            EXPECT_EQ(nullptr, eval3(bit, encode_values({{qname("w8"), uword(0x96, 8)}}))) << op;
            EXPECT_NE(nullptr, undefined_by) << op;
        }
    }
    // A constant rotated by more than its width is out of range too, as at the bit level.
    node_ptr rotated = Compile_detexpr2bexpr(enc(), find(LROTATE, uword(9, 4), num(6)));
    for (node_ptr bit : bits(rotated)) {
        undefined_by = nullptr;
        // The operand and the amount are both constants, so the bits can be evaluated with no
        // variable assigned.
        EXPECT_EQ(nullptr, eval3(bit, {}));
        ASSERT_NE(nullptr, undefined_by);
        EXPECT_STREQ("Right operand of rotate operation is out of range",
                     ErrorMgr_failure_get_msg(errors, undefined_by));
    }
}

} // namespace
