// Expressions to BDDs and back on a small model: the diagrams against the test's own evaluation
// under every assignment of the variables' bits, the conversions back to expressions, next-state
// variables and renamings, and the evaluation's errors.

#include "tests/core/enc/bdd/bdd_enc_env.h"

#include "core/compile/compile_booleanize.h"
#include "core/utils/range_check.h"

#include <random>

namespace {

using bdd_enc_test::Value;

// The model's domains multiply to 2 * 2 * 2 * 3 * 5 * 4 * 8 = 3840 combinations of values, few
// enough to try each of them for each formula. A further variable multiplies the running time of
// every test that enumerates vars.
class BddEncEvalTest : public BddEncEnv {
protected:
    void SetUp() override {
        BddEncEnv::SetUp();
        state_var("b", boolean());
        input_var("i", boolean());
        frozen_var("k", boolean());
        // Three values take two bits and the five of n take three, so both encodings have bit
        // patterns to spare; a domain that filled its bits would not exercise them.
        state_var("e", symbols({"v0", "v1", "v2"}));
        input_var("n", range(0, 4));
        state_var("u", word(2));
        frozen_var("s", word(3, true));
        // The formulas that name d show that the encoding looks through a definition by itself:
        // to_bdd gets the name, while the test's evaluation gets the expanded body.
        define("d", "", "(b & e = v1) | k");
        // The declarations have to come first, since the commit is what gives the layer's
        // variables their places in the encoding.
        commit();
        vars = {qname("b"), qname("i"), qname("k"), qname("e"), qname("n"), qname("u"), qname("s")};
    }

public:
    // The diagram of the expression agrees with the oracle under every assignment.
    void check_against_oracle(const std::string& text, const std::vector<node_ptr>& current,
                              const std::vector<node_ptr>& next) {
        SCOPED_TRACE(text);
        node_ptr expr = parse(text);
        // Inside a helper a failed ASSERT returns from the helper alone, so the calling loop still
        // goes on to its next formula.
        ASSERT_NE(nullptr, expr);
        bdd_ptr f = to_bdd(expr);
        node_ptr expanded = Compile_FlattenSexpExpandDefine(st, expr, nullptr);
        // The count rises only on a disagreement, because && skips the increment otherwise. The
        // first three are reported and the rest merely counted, so one wrong formula cannot flood
        // the log with thousands of lines.
        int mismatches = 0;
        for_each_assignment(
            current, next,
            [&](const std::map<node_ptr, Value>& values, const std::vector<int>& bits) {
                bool expected = eval(expanded, values).b;
                // The cast is there because calculate_bdd_value takes a non-const int pointer
                // while the callback gets a const vector.
                bool actual = calculate_bdd_value(dd, f, const_cast<int*>(bits.data())) != 0;
                if (expected != actual && ++mismatches <= 3) {
                    ADD_FAILURE() << "expected " << expected;
                }
            });
    }

    // "x := e", "next(x) := e" or "init(x) := e" as the model's assignment node.
    node_ptr parse_assignment(const std::string& text) {
        // The text must have exactly one space on each side of ":=". For "b := i" the position is
        // 2, so the left part is the first 1 character and the right part starts at 5.
        size_t at = text.find(":=");
        std::string left = text.substr(0, at - 1);
        node_ptr right = parse(text.substr(at + 3));
        node_ptr target;
        if (left.rfind("init(", 0) == 0) {
            // The name lies between the 5 characters of "init(" and the closing parenthesis:
            // "init(e)" has 7 characters, so 7 - 6 = 1 is taken from position 5. The node is built
            // by hand here, whereas "next(x)" goes through the parser with the plain names.
            target = find(SMALLINIT, qname(left.substr(5, left.size() - 6)));
        } else {
            target = parse(left);
        }
        return NodeMgr_new_node(nodes, EQDEF, target, right);
    }

    // The current-state list for formulas without next. Tests that use next-state variables pass
    // shorter lists of their own.
    std::vector<node_ptr> vars;
};

// Each entry has to be Boolean, since it becomes a BDD. Three tests walk this table, so a new
// entry is checked against evaluation, through booleanisation and through the conversions back.
// Word arithmetic wraps at the width: "u + 0ud2_1 = 0ud2_0" holds for u = 3, as 4 mod 4 = 0, and
// "u * u = 0ud2_1" holds for u = 1 and for u = 3, as 9 mod 4 = 1.
const char* const formulas[] = {
    "TRUE",
    "FALSE",
    "b",
    "!b",
    "b & i",
    "b | k",
    "b xor i",
    "b xnor k",
    "b -> i",
    "b <-> k",
    "b & FALSE",
    "FALSE & b",
    "e = v1",
    "e != v2",
    "e in {v0, v2}",
    "n = 3",
    "n < 2",
    "n >= 3",
    "n + 1 = 3",
    "n - 1 < 2",
    "n * 2 = 6",
    "n mod 2 = 1",
    "n in 1..3",
    "-n = -2",
    "case b : e = v0; i : n = 2; TRUE : k; esac",
    "(case b : e; TRUE : v2; esac) = v1",
    "(case b : n; i : 4; TRUE : 0; esac) > n",
    "u = 0ud2_2",
    "u < 0ud2_2",
    "u >= 0ud2_1",
    "u + 0ud2_1 = 0ud2_0",
    "u - 0ud2_3 = 0ud2_2",
    "u * u = 0ud2_1",
    "u / 0ud2_2 = 0ud2_1",
    "u mod 0ud2_3 = 0ud2_1",
    "u << 1 = 0ud2_2",
    "u >> 1 = 0ud2_1",
    "u[1:1] = 0ud1_1",
    "(u :: u) = 0ud4_10",
    "extend(u, 1) = 0ud3_3",
    "resize(s, 2) = 0sd2_1",
    "resize(u, 3) = 0ud3_2",
    "signed(u) < 0sd2_0",
    "unsigned(s) > 0ud3_4",
    "word1(b) = u[0:0]",
    "bool(u[0:0])",
    "(u & 0ud2_1) = 0ud2_1",
    "(u | 0ud2_2) = 0ud2_3",
    "!u = 0ud2_0",
    "s < 0sd3_1",
    "s >= -0sd3_2",
    "-s = 0sd3_1",
    "s * 0sd3_2 = 0sd3_2",
    "s / 0sd3_2 = -0sd3_1",
    "s mod 0sd3_3 = 0sd3_1",
    "s >> 1 = s",
    "toint(u) = 2",
    "sizeof(s) = 3",
    "uwconst(2, 2) = u",
    "count(b, i, k) = 2",
    "d",
    "d & !b",
    "e = v1 & u = 0ud2_3 & s = 0sd3_3 | n = 4",
};

TEST_F(BddEncEvalTest, TableOfFormulasAgreesWithEvaluationUnderEveryAssignment) {
    for (const char* text : formulas) {
        check_against_oracle(text, vars, {});
    }
    // Rotations have no text form.
    node_ptr u = qname("u");
    node_ptr s = qname("s");
    // The constant has to be a signed word of width 3, like the rotated s it is compared with.
    node_ptr s3 =
        find(NUMBER_SIGNED_WORD, (node_ptr)WordNumberMgr_integer_to_word_number(words, 3, 3));
    // Worked by hand: u = 0b10 rotated left by 1 is 0b01, and rotating two bits by 2 is a full
    // turn that gives u back. On three bits, left by 2 and right by 1 are the same rotation, so
    // both rows for s hold for s = 0b110 alone, which becomes 0b011.
    const node_ptr rotations[] = {
        find(EQUAL, find(LROTATE, u, num(1)), uword(1, 2)),
        find(EQUAL, find(RROTATE, u, num(2)), uword(2, 2)),
        find(EQUAL, find(LROTATE, s, num(2)), s3),
        find(EQUAL, find(RROTATE, s, num(1)), s3),
    };
    for (node_ptr predicate : rotations) {
        SCOPED_TRACE(text(predicate));
        bdd_ptr f = to_bdd(predicate);
        // No definition occurs in these predicates, so they are evaluated as they stand, without
        // the expansion that check_against_oracle does.
        for_each_assignment(
            vars, {}, [&](const std::map<node_ptr, Value>& values, const std::vector<int>& bits) {
                EXPECT_EQ(eval(predicate, values).b,
                          calculate_bdd_value(dd, f, const_cast<int*>(bits.data())) != 0);
            });
    }
}

// A random formula over the model's predicates, as text.
std::string random_formula(std::mt19937& random, int depth) {
    // Every atom is Boolean, so any of them fits at any place of a formula. The last one joins the
    // two bits of u above the three of s, which gives 8 * u plus the bits of s; it exceeds 7
    // exactly when u is not 0.
    static const char* const atoms[] = {"b",
                                        "i",
                                        "k",
                                        "e = v0",
                                        "e != v1",
                                        "n < 3",
                                        "n = 2",
                                        "n + 2 > 4",
                                        "u = 0ud2_1",
                                        "u < 0ud2_3",
                                        "u + 0ud2_3 = 0ud2_2",
                                        "s < 0sd3_0",
                                        "s + 0sd3_1 = 0sd3_0",
                                        "-s > 0sd3_1",
                                        "d",
                                        "u[1:1] = 0ud1_0",
                                        "(u :: s) > 0ud5_7"};
    const int atom_count = (int)(sizeof(atoms) / sizeof(atoms[0]));
    // At depth 0 the test stops before drawing a number; above it, one draw in four ends the
    // branch early. The number and order of draws decide the formulas a seed gives, so a change
    // here, or to the list of atoms, gives the tests other formulas.
    if (depth == 0 || random() % 4 == 0) {
        return atoms[random() % atom_count];
    }
    // Two separate statements fix which side is drawn first. Inside a single concatenation the two
    // calls could run in either order, and the formulas would then depend on the compiler.
    std::string left = random_formula(random, depth - 1);
    std::string right = random_formula(random, depth - 1);
    switch (random() % 7) {
    case 0:
        return "(" + left + " & " + right + ")";
    case 1:
        return "(" + left + " | " + right + ")";
    case 2:
        return "(" + left + " xor " + right + ")";
    case 3:
        return "(" + left + " -> " + right + ")";
    case 4:
        return "(" + left + " <-> " + right + ")";
    // The negation uses the left formula alone; the right one has been drawn already and is
    // dropped.
    case 5:
        return "!(" + left + ")";
    // The one remaining value, 6, draws a third formula for the TRUE branch, which keeps the case
    // total. With three subformulas at most per level, depth 3 gives no more than 27 atoms.
    default:
        return "(case " + left + " : " + right + "; TRUE : " + random_formula(random, depth - 1) +
               "; esac)";
    }
}

TEST_F(BddEncEvalTest, RandomFormulasAgreeWithEvaluationUnderEveryAssignment) {
    // The standard fixes the output of mt19937, and the generator reduces it with % and not with a
    // library distribution, so a failing formula comes up again on every run.
    std::mt19937 random(38);
    for (int n = 0; n < 60; ++n) {
        check_against_oracle(random_formula(random, 3), vars, {});
    }
}

// Booleanisation on the real encoding: the Boolean form, over bits only, agrees with the test's
// evaluation of the scalar form under every assignment.
TEST_F(BddEncEvalTest, BooleanFormsAgreeWithScalarFormsUnderEveryAssignment) {
    // This layer is where booleanisation may declare variables for nondeterministic choices. One
    // layer serves all the texts, so the check at the end covers all of them together.
    SymbLayer_ptr det = SymbTable_create_layer(st, "det", SYMB_LAYER_POS_BOTTOM);
    std::mt19937 random(32);
    std::vector<std::string> texts(std::begin(formulas), std::end(formulas));
    for (int n = 0; n < 30; ++n) {
        texts.push_back(random_formula(random, 3));
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        node_ptr expr = parse(text);
        node_ptr boolean_form = Compile_expr2bexpr(bdd_enc, det, expr);
        // Unlike in check_against_oracle, a failure here ends the whole test, and the texts that
        // remain are not tried.
        ASSERT_NE(nullptr, boolean_form);
        bdd_ptr f = to_bdd(boolean_form);
        // The test evaluates the scalar expression and not the Boolean form, so a mistake in
        // booleanisation cannot appear on both sides and cancel out.
        node_ptr expanded = Compile_FlattenSexpExpandDefine(st, expr, nullptr);
        int mismatches = 0;
        for_each_assignment(
            vars, {}, [&](const std::map<node_ptr, Value>& values, const std::vector<int>& bits) {
                bool expected = eval(expanded, values).b;
                bool actual = calculate_bdd_value(dd, f, const_cast<int*>(bits.data())) != 0;
                if (expected != actual && ++mismatches <= 3) {
                    // The loop variable text hides the fixture's method of that name, hence
                    // this->.
                    ADD_FAILURE() << "expected " << expected << " for " << this->text(boolean_form);
                }
            });
    }
    // Deterministic expressions need no fresh variables.
    SymbLayerIter iter;
    SymbLayer_gen_iter(det, &iter, STT_ALL);
    // Being at the end straight away means that no symbol of any kind was declared in the layer.
    EXPECT_TRUE(SymbLayer_iter_is_end(det, &iter));
}

TEST_F(BddEncEvalTest, ConversionsBackGiveTheSameDiagram) {
    std::mt19937 random(7);
    std::vector<std::string> texts(std::begin(formulas), std::end(formulas));
    for (int n = 0; n < 30; ++n) {
        texts.push_back(random_formula(random, 3));
    }
    NodeList_ptr names = NodeList_create();
    for (node_ptr var : vars) {
        NodeList_append(names, var);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        bdd_ptr f = to_bdd(text);
        node_ptr back = BddEnc_bdd_to_expr(bdd_enc, f);
        // Diagrams are canonical within one manager, so equal pointers mean equal functions. The
        // expression that comes back may look quite unlike the original text; only its meaning is
        // compared.
        EXPECT_EQ(f, to_bdd(back)) << this->text(back);
        node_ptr wff = BddEnc_bdd_to_wff(bdd_enc, f, names);
        EXPECT_EQ(f, to_bdd(wff)) << this->text(wff);
    }
    NodeList_destroy(names);
}

TEST_F(BddEncEvalTest, ConversionsBackOfSimpleDiagrams) {
    NodeList_ptr names = NodeList_create();
    for (node_ptr var : vars) {
        NodeList_append(names, var);
    }
    // Here the shape of the result counts, not just its meaning. Nodes of equal structure are
    // shared, so comparing pointers compares whole expressions.
    EXPECT_EQ(find(TRUE), BddEnc_bdd_to_expr(bdd_enc, to_bdd("TRUE")));
    EXPECT_EQ(qname("b"), BddEnc_bdd_to_expr(bdd_enc, to_bdd("b")));
    // A fully determined enumeration value is one equality.
    EXPECT_EQ("e = v2", text(BddEnc_bdd_to_wff(bdd_enc, to_bdd("e = v2"), names)));
    // A word bit is a cast of a one-bit selection.
    EXPECT_EQ("bool(u[1 : 1])", text(BddEnc_bdd_to_wff(bdd_enc, to_bdd("bool(u[1:1])"), names)));
    // A set leaf without a layer is a union of its values.
    add_ptr set = keep(add_leaf(dd, find(CONS, num(1), find(CONS, num(2), nullptr))));
    // Without a layer there is nowhere to declare choice bits, so the set itself is written out.
    // The list 1, 2 comes out with its later element first, and the expected text depends on that
    // order.
    EXPECT_EQ("2 union 1", text(BddEnc_add_to_expr(bdd_enc, set, nullptr)));
    // A set with one element involves no choice and gives the plain value, with no union around
    // it.
    add_ptr single = keep(add_leaf(dd, find(CONS, num(3), nullptr)));
    EXPECT_EQ(num(3), BddEnc_add_to_expr(bdd_enc, single, nullptr));
    NodeList_destroy(names);
}

TEST_F(BddEncEvalTest, SetsBecomeEncodingsOverFreshBitsOfTheLayer) {
    SymbLayer_ptr det = SymbTable_create_layer(st, "det", SYMB_LAYER_POS_BOTTOM);
    // Three values is the smallest set that a single choice bit cannot cover.
    add_ptr set =
        keep(add_leaf(dd, find(CONS, num(1), find(CONS, num(2), find(CONS, num(3), nullptr)))));
    node_ptr encoding = BddEnc_add_to_scalar_expr(bdd_enc, set, det);
    ASSERT_NE(nullptr, encoding);
    EXPECT_EQ(IFTHENELSE, node_get_type(encoding));
    // Its bits are Boolean state variables of the layer.
    SymbLayerIter iter;
    int declared = 0;
    for (SymbLayer_gen_iter(det, &iter, STT_STATE_VAR); !SymbLayer_iter_is_end(det, &iter);
         SymbLayer_iter_next(det, &iter)) {
        EXPECT_TRUE(SymbTable_is_symbol_bool_var(st, SymbLayer_iter_get_symbol(det, &iter)));
        ++declared;
    }
    // One bit tells two values apart and two bits up to four, so three values need 2.
    EXPECT_EQ(2, declared);
}

TEST_F(BddEncEvalTest, NextStateFormulasAndRenamings) {
    // Only state variables have a next copy, so i appears among the current ones alone. The short
    // lists keep the double enumeration small: 2 * 2 * 3 * 4 = 48 current combinations times 2 * 3
    // * 4 = 24 next ones is 1152.
    std::vector<node_ptr> state = {qname("b"), qname("e"), qname("u")};
    std::vector<node_ptr> current = {qname("b"), qname("i"), qname("e"), qname("u")};
    for (const char* text :
         {"next(b)", "next(b) = b", "next(e) = v1 & e = v0", "next(u) = u + 0ud2_1",
          "next(e) != e | next(b) & i", "next(u) < u", "next(e) in {v1, v2}"}) {
        check_against_oracle(text, current, state);
    }
    // The last two rows show what the renaming must leave alone: the input i and the frozen k have
    // no next copy and stay as they are.
    const struct {
        const char* current;
        const char* next;
    } rows[] = {
        {"b", "next(b)"},
        {"e = v1 & b", "next(e) = v1 & next(b)"},
        {"u = 0ud2_2 -> e = v2", "next(u) = 0ud2_2 -> next(e) = v2"},
        {"i & b", "i & next(b)"},
        {"k", "k"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.current);
        bdd_ptr f = to_bdd(row.current);
        bdd_ptr g = to_bdd(row.next);
        bdd_ptr renamed = keep(BddEnc_state_var_to_next_state_var(bdd_enc, f));
        EXPECT_EQ(g, renamed);
        // A renaming, not a swap: applied again it changes nothing.
        EXPECT_EQ(renamed, keep(BddEnc_state_var_to_next_state_var(bdd_enc, renamed)));
        // The way back gives f exactly because g holds no current-state bit that could merge with
        // a renamed one.
        EXPECT_EQ(f, keep(BddEnc_next_state_var_to_state_var(bdd_enc, g)));
        // The ADD versions are separate functions, so the same pair is put through them as well.
        add_ptr f_add = keep(bdd_to_add(dd, f));
        add_ptr g_add = keep(bdd_to_add(dd, g));
        EXPECT_EQ(g_add, keep(BddEnc_state_var_to_next_state_var_add(bdd_enc, f_add)));
        EXPECT_EQ(f_add, keep(BddEnc_next_state_var_to_state_var_add(bdd_enc, g_add)));
    }
    // Both copies of a bit merge into one.
    EXPECT_EQ(to_bdd("TRUE"),
              keep(BddEnc_state_var_to_next_state_var(bdd_enc, to_bdd("b <-> next(b)"))));
    EXPECT_EQ(to_bdd("next(b) & i"),
              keep(BddEnc_state_var_to_next_state_var(bdd_enc, to_bdd("b & next(b) & i"))));
}

TEST_F(BddEncEvalTest, WordsAndScalarsGiveTheirLeastSignificantElement) {
    // The word u has two elements, but this call returns a single ADD: that of bit 0. A caller
    // that needs the whole word has to ask for the array, as below.
    add_ptr low = keep(BddEnc_expr_to_add(bdd_enc, parse("u"), nullptr));
    add_ptr bit0 = keep(BddEnc_expr_to_add(bdd_enc, bit(qname("u"), 0), nullptr));
    EXPECT_EQ(bit0, low);
    AddArray_ptr array = BddEnc_expr_to_addarray(bdd_enc, parse("u"), nullptr);
    EXPECT_EQ(2, AddArray_get_size(array));
    // The array is released through the manager, since its elements are diagrams that the manager
    // counts references to.
    AddArray_destroy(dd, array);
    // A scalar expression converts to an ADD with number leaves, not to a BDD.
    add_ptr sum = keep(BddEnc_expr_to_add(bdd_enc, parse("n + 1"), nullptr));
    // The value depends on n and runs from 1 to 5, so the diagram needs inner nodes above its
    // leaves.
    EXPECT_FALSE(add_isleaf(sum));
    std::string report = error_of([&] { BddEnc_expr_to_bdd(bdd_enc, parse("n + 1"), nullptr); });
    EXPECT_NE(std::string::npos,
              report.find("BddEnc_expr_to_bdd: cannot convert non-propositional expression\n"))
        << report;
}

TEST_F(BddEncEvalTest, ConstantsRangesAndSigns) {
    EXPECT_EQ(7, BddEnc_eval_num(bdd_enc, parse("3 + 4"), nullptr));
    add_ptr constant = keep(BddEnc_eval_constant(bdd_enc, parse("2 * 3"), nullptr));
    EXPECT_EQ(num(6), add_get_leaf(dd, constant));
    // While the flag is set, a variable in an expression is an error. Left on, it would break
    // later ordinary conversions, so it is checked after a success here and after two failures
    // below.
    EXPECT_FALSE(bdd_enc->enforce_constant);
    // A range is the set leaf of its numbers.
    AddArray_ptr range = BddEnc_expr_to_addarray(bdd_enc, find(TWODOTS, num(1), num(3)), nullptr);
    // The leaf is compared as a node, so the ascending order of the list matters as well as its
    // elements.
    EXPECT_EQ(find(CONS, num(1), find(CONS, num(2), find(CONS, num(3), nullptr))),
              add_get_leaf(dd, AddArray_get_add(range)));
    AddArray_destroy(dd, range);
    // A range whose lower bound is above its upper one is reported as an error and does not become
    // an empty set.
    std::string empty =
        error_of([&] { BddEnc_expr_to_add(bdd_enc, find(TWODOTS, num(3), num(1)), nullptr); });
    EXPECT_NE(std::string::npos, empty.find("empty range: 3..1")) << empty;
    // A variable where a constant is required; the flag is back afterwards.
    std::string required = error_of([&] { BddEnc_eval_num(bdd_enc, parse("n + 1"), nullptr); });
    EXPECT_NE(std::string::npos, required.find("constant required")) << required;
    EXPECT_NE(std::string::npos,
              required.find("BddEnc_eval_num: an error occurred during evaluation.\n"));
    EXPECT_FALSE(bdd_enc->enforce_constant);
    // A constant that is not a number: v1 gets past the demand for a constant and fails on the
    // demand for a number.
    std::string not_number = error_of([&] { BddEnc_eval_num(bdd_enc, parse("v1"), nullptr); });
    EXPECT_NE(std::string::npos, not_number.find("BddEnc_eval_num: numeric constant required"));
    // A word constant has one element per bit.
    std::string non_constant =
        error_of([&] { BddEnc_eval_constant(bdd_enc, parse("0ud2_1"), nullptr); });
    EXPECT_NE(std::string::npos,
              non_constant.find("BddEnc_eval_constant: Evaluating a non constant expression"))
        << non_constant;
    EXPECT_FALSE(bdd_enc->enforce_constant);
    add_ptr b = keep(BddEnc_expr_to_add(bdd_enc, parse("b"), nullptr));
    // Sign 1 gives the argument back unchanged and sign -1 its negation, for ADDs and BDDs alike.
    EXPECT_EQ(b, keep(BddEnc_eval_sign_add(bdd_enc, b, 1)));
    EXPECT_EQ(keep(add_not(dd, b)), keep(BddEnc_eval_sign_add(bdd_enc, b, -1)));
    bdd_ptr bb = to_bdd("b");
    EXPECT_EQ(to_bdd("!b"), keep(BddEnc_eval_sign_bdd(bdd_enc, bb, -1)));
    add_ptr v1 = keep(BddEnc_constant_to_add(bdd_enc, qname("v1")));
    EXPECT_EQ(qname("v1"), add_get_leaf(dd, v1));
    // An unknown name gives null here and raises no error, unlike in BddEnc_expr_to_add, which
    // reports it as undefined. Callers have to test the result.
    EXPECT_EQ(nullptr, BddEnc_constant_to_add(bdd_enc, qname("nowhere")));
}

// Floors reach the encoding from the solver's terms: of ground sums and products of integers and
// fractions they are exact (toward minus infinity), and of any other operand they round its
// leaves.
TEST_F(BddEncEvalTest, FloorsOfGroundTermsAndOfLeaves) {
    // The negative rows tell floor from truncation: 1/12 * -9 is -3/4, which truncates to 0 but
    // has floor -1, and -7/2 has floor -4, not -3. The row with 1/3 + 2/3 needs exact fractions to
    // reach 1. In the nested row the inner floor is 2, and 2 * 3/2 = 3.
    const struct {
        const char* text;
        int value;
    } rows[] = {
        {"floor(f'1/12 * -9)", -1}, {"floor(f'1/12 * 9)", 0},           {"floor(f'7/2)", 3},
        {"floor(-f'7/2)", -4},      {"floor(f'1/3 + f'2/3)", 1},        {"floor(-f'12/12)", -1},
        {"floor(5 - f'1/2)", 4},    {"floor(floor(f'5/2) * f'3/2)", 3}, {"floor(-7)", -7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // One row expects 0, the very value set here, so comparing values would not notice a
        // failed evaluation there. The check for "no error" does.
        int value = 0;
        EXPECT_EQ("no error",
                  error_of([&] { value = BddEnc_eval_num(bdd_enc, parse(row.text), nullptr); }));
        EXPECT_EQ(row.value, value);
    }
    // A conditional over a variable: each leaf rounded.
    add_ptr floored = nullptr;
    EXPECT_EQ("no error", error_of([&] {
                  floored = keep(BddEnc_expr_to_add(
                      bdd_enc, parse("floor(case b : f'5/2; TRUE : f'1/3; esac)"), nullptr));
              }));
    // The leaf 5/2 rounds to 2 and 1/3 to 0, which must give the same diagram as the case written
    // with those integers.
    EXPECT_EQ(keep(BddEnc_expr_to_add(bdd_enc, parse("case b : 2; TRUE : 0; esac"), nullptr)),
              floored);
}

TEST_F(BddEncEvalTest, EvaluationErrors) {
    // The nodes are built directly, so each expression reaches the evaluation exactly as shown
    // here.
    const struct {
        node_ptr expr;
        const char* message;
    } rows[] = {
        {find(ATTIME, qname("b"), num(0)), "unexpected attime node"},
        {find(TRANS, qname("b"), nullptr), "bdd_enc_eval_recur: type = 101"},
        {qname("nowhere"), "\"nowhere\" undefined"},
        // An ill-typed shift has no type to decide by.
        {find(LSHIFT, qname("n"), num(1)), "bdd_enc_is_bit_vector: invalid or empty type"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        std::string report = error_of([&] { BddEnc_expr_to_add(bdd_enc, row.expr, nullptr); });
        // The report may hold more than the message, so it is searched and not compared as a
        // whole.
        EXPECT_NE(std::string::npos, report.find(row.message)) << report;
        EXPECT_NE("no error", report);
    }
}

// Chains of one connective (a disjunction of many cubes, a long list of constraints) are evaluated
// without recursion along the chain, whichever side they grow on; other nesting deeper than the
// evaluation's bound is refused before it can overflow the stack, and the bound is restored on the
// way out.
TEST_F(BddEncEvalTest, LongChainsEvaluateAndOtherDeepNestingIsAnError) {
    // More than twice the nesting bound of 5000 named in the error below, so these chains can pass
    // only if walking along them does not count as nesting.
    const int depth = 12000;
    const auto chain = [&](int type, bool left_deep, node_ptr a, node_ptr b) {
        node_ptr expr = b;
        for (int i = 0; i < depth; ++i) {
            // The operands alternate, a at even steps and b at odd ones, on top of an innermost b.
            // The chain has 12001 leaves but only two different operands, so its value is simply
            // that of the connective applied to a and b.
            node_ptr operand = i % 2 == 0 ? a : b;
            expr = left_deep ? find(type, expr, operand) : find(type, operand, expr);
        }
        return expr;
    };
    node_ptr b = qname("b");
    node_ptr k = qname("k");
    for (bool left_deep : {true, false}) {
        SCOPED_TRACE(left_deep ? "left-deep" : "right-deep");
        EXPECT_EQ(to_bdd(parse("b & k")), to_bdd(chain(AND, left_deep, k, b)));
        EXPECT_EQ(to_bdd(parse("b | k")), to_bdd(chain(OR, left_deep, k, b)));
        // A CONS list means the conjunction of its elements, so it has to agree with the AND
        // chain.
        EXPECT_EQ(to_bdd(parse("b & k")), to_bdd(chain(CONS, left_deep, k, b)));
        // An absorbing operand part way decides the chain.
        EXPECT_EQ(to_bdd(parse("FALSE")), to_bdd(chain(AND, left_deep, parse("b & !b"), b)));
        EXPECT_EQ(to_bdd(parse("TRUE")), to_bdd(chain(OR, left_deep, parse("b | !b"), k)));
    }
    // Mixed chains: the sub-chains below a different connective are chains of their own.
    node_ptr mixed = find(OR, chain(AND, true, k, b), chain(AND, false, b, k));
    EXPECT_EQ(to_bdd(parse("b & k")), to_bdd(mixed));

    node_ptr deep_xor = b;
    // Six thousand levels are above the bound of 5000, and XOR chains are not among those walked
    // without recursion.
    for (int i = 0; i < 6000; ++i) {
        deep_xor = find(XOR, k, deep_xor);
    }
    std::string report = error_of([&] { BddEnc_expr_to_bdd(bdd_enc, deep_xor, nullptr); });
    EXPECT_NE(std::string::npos, report.find("expression nested more than 5000 levels deep"))
        << report;
    // A small XOR evaluated after the refusal shows that the depth count was wound back. A count
    // stuck at the bound would refuse this one as well.
    EXPECT_EQ(to_bdd(parse("b xor k")), to_bdd(find(XOR, k, b)));
}

TEST_F(BddEncEvalTest, AssignmentsConstrainTheAssignedVariable) {
    // An init assignment constrains the current copy of the variable, as its equivalent shows. The
    // row "u := u + 0ud2_1" has no solution, as no u equals its own successor, so both sides there
    // are the FALSE diagram.
    const struct {
        const char* assignment;
        const char* equivalent;
    } rows[] = {
        {"b := i", "b <-> i"},
        {"next(b) := !b", "next(b) <-> !b"},
        {"init(e) := v2", "e = v2"},
        {"e := case b : v0; TRUE : v1; esac", "e = case b : v0; TRUE : v1; esac"},
        {"u := u + 0ud2_1", "u = u + 0ud2_1"},
        {"next(u) := u", "next(u) = u"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.assignment);
        node_ptr assignment = parse_assignment(row.assignment);
        ASSERT_NE(nullptr, assignment);
        EXPECT_EQ(to_bdd(row.equivalent), to_bdd(assignment));
    }
    // A value outside the enumeration is a range error.
    set_option("verbose_level", "0");
    Utils_set_mode_for_range_check(env, true);
    std::string report = error_of([&] { to_bdd(find(EQDEF, qname("e"), qname("b"))); });
    // The check asks only that some error is raised; its wording is left open.
    EXPECT_NE("no error", report);
    // The name d already has a body from its definition, so assigning to it counts as declaring it
    // a second time.
    std::string redefined = error_of([&] { to_bdd(find(EQDEF, qname("d"), find(TRUE))); });
    EXPECT_NE(std::string::npos, redefined.find("multiple declaration of identifier: "))
        << redefined;
}

} // namespace
