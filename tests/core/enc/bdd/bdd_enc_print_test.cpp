// Printing of the BDD encoding's diagrams: assignments, sets of states, inputs and transitions,
// formula statistics, and dumps of expressions.

#include "tests/core/enc/bdd/bdd_enc_env.h"

#include "core/cinit/brannoc_env.h"

#include <set>

namespace {

// Drives the printing functions of a BDD encoding over small sets of variables and compares the
// captured text with what is expected. Tests declare variables, commit them, build diagrams from
// parsed formulas, print into the environment's output stream and read the text back through
// printed(). Reading also empties the capture, so each comparison sees just the text written since
// the previous one. Warnings and errors arrive on a separate channel, read with take_errors().
// Symbol lists handed to the encoding stay owned by the fixture until the test ends.
class BddEncPrintTest : public BddEncEnv {
public:
    OStream_ptr out() { return StreamMgr_get_output_ostream(streams); }
    // Flushes first, since text still buffered in the stream would be missing from this capture
    // and turn up in the next one.
    std::string printed() {
        OStream_flush(out());
        return take_output();
    }
    // The fixture keeps ownership of the returned list, so a test must not destroy it.
    NodeList_ptr names_list(std::initializer_list<node_ptr> names) {
        NodeList_ptr result = NodeList_create();
        for (node_ptr n : names) {
            NodeList_append(result, n);
        }
        lists.push_back(result);
        return result;
    }
    // The lists go first, while the environment that the base class tears down still exists.
    void TearDown() override {
        for (NodeList_ptr list : lists) {
            NodeList_destroy(list);
        }
        BddEncEnv::TearDown();
    }
    std::vector<NodeList_ptr> lists;
};

// The model takes six bits in the current state and input: one for b, two for e, two for u and one
// for i. Three values of e in two bits leave one spare code, which matters wherever states or
// models are counted.
class BddEncSmallPrintTest : public BddEncPrintTest {
protected:
    void SetUp() override {
        BddEncPrintTest::SetUp();
        state_var("b", boolean());
        state_var("e", symbols({"v0", "v1", "v2"}));
        input_var("i", boolean());
        state_var("u", word(2));
        define("d", "", "b & u = 0ud2_0");
        commit();
        SymbTable_create_layer_class(st, "Model");
        SymbTable_set_default_layers_class_name(st, "Model");
        SymbTable_layer_add_to_class(st, "model", "Model");
        // Drops whatever the set-up wrote, so that the first printed() of a test holds that test's
        // text alone.
        take_output();
    }
};

// The formula fixes every listed symbol, so the chain has one equation per symbol, in the order in
// which both the list and the formula name them.
TEST_F(BddEncSmallPrintTest, AssignmentsOfOneCube) {
    NodeList_ptr symbols = names_list({qname("b"), qname("e"), qname("u"), qname("i")});
    bdd_ptr f = to_bdd("b & e = v2 & u = 0ud2_1 & !i");
    bdd_ptr conjunction = nullptr;
    node_ptr chain = BddEnc_assign_symbols(bdd_enc, f, symbols, false, &conjunction);
    keep(conjunction);
    std::string pairs;
    for (node_ptr cell = chain; cell != nullptr; cell = cdr(cell)) {
        pairs += text(car(cell)) + "; ";
    }
    // The caller frees the chain, and does so only after the text of its cells has been read.
    free_list(nodes, chain);
    EXPECT_EQ("b = TRUE; e = v2; u = 0ud2_1; i = FALSE; ", pairs);
    // Comparing pointers is enough: within one manager, equal Boolean functions share one reduced
    // diagram.
    EXPECT_EQ(f, conjunction);
    // Only the symbols the cube needs.
    chain = BddEnc_assign_symbols(bdd_enc, to_bdd("e = v1"), symbols, true, nullptr);
    // A fatal check, because the next lines take the chain apart.
    ASSERT_NE(nullptr, chain);
    EXPECT_EQ("e = v1", text(car(chain)));
    EXPECT_EQ(nullptr, cdr(chain));
    free_list(nodes, chain);
}

// Begin and end calls nest. A scope opened with true remembers the values printed last, and the
// returned number counts the symbols printed this time.
TEST_F(BddEncSmallPrintTest, PrintingOneStateAndChangesOnly) {
    NodeList_ptr symbols = names_list({qname("b"), qname("e")});
    BddEnc_print_bdd_begin(bdd_enc, symbols, true);
    // The constant false prints its own line and counts no symbol. It leaves no remembered values
    // behind either, as the first real state still prints both symbols.
    EXPECT_EQ(0, BddEnc_print_bdd(bdd_enc, keep(bdd_false(dd)), nullptr, out(), nullptr));
    EXPECT_EQ("FALSE\n", printed());
    bdd_ptr state = to_bdd("b & e = v1");
    EXPECT_EQ(2, BddEnc_print_bdd(bdd_enc, state, nullptr, out(), nullptr));
    EXPECT_EQ("b = TRUE\ne = v1\n", printed());
    EXPECT_EQ(0, BddEnc_print_bdd(bdd_enc, state, nullptr, out(), nullptr));
    EXPECT_EQ("", printed());
    // b is still TRUE and just e moves from v1 to v0, so one line is printed and the count is 1.
    EXPECT_EQ(1, BddEnc_print_bdd(bdd_enc, to_bdd("b & e = v0"), nullptr, out(), nullptr));
    EXPECT_EQ("e = v0\n", printed());
    // A nested scope prints everything; the callback prints instead of the default.
    BddEnc_print_bdd_begin(bdd_enc, symbols, false);
    // The lambda captures nothing, which lets it convert to a plain function pointer; the counter
    // travels through arg instead.
    auto callback = [](BddEnc_ptr, OStream_ptr stream, node_ptr, node_ptr, void* arg) {
        ++*static_cast<int*>(arg);
        OStream_printf(stream, "*");
    };
    int calls = 0;
    EXPECT_EQ(2, BddEnc_print_bdd(bdd_enc, state, callback, out(), &calls));
    EXPECT_EQ(2, calls);
    EXPECT_EQ("**", printed());
    // One end for each begin, the inner scope closing first.
    BddEnc_print_bdd_end(bdd_enc);
    BddEnc_print_bdd_end(bdd_enc);
}

TEST_F(BddEncSmallPrintTest, SetsOfStatesInputsAndPairs) {
    // Sets are listed as they are: the mask leaves out codes of no value.
    bdd_ptr two =
        keep(BddEnc_apply_state_frozen_vars_mask_bdd(bdd_enc, to_bdd("b & e != v0 & u = 0ud2_3")));
    // b and u are fixed and e may be v1 or v2, which makes exactly two states. The second flag is
    // false, so the define d must stay out of the text.
    BddEnc_print_set_of_states(bdd_enc, two, false, false, nullptr, out(), nullptr);
    std::string states = printed();
    EXPECT_NE(std::string::npos, states.find("------- State    1 ------\n")) << states;
    EXPECT_NE(std::string::npos, states.find("------- State    2 ------\n")) << states;
    // The number is padded to four places, hence the run of spaces in the searched headings.
    EXPECT_EQ(std::string::npos, states.find("State    3")) << states;
    EXPECT_NE(std::string::npos, states.find("e = v1\n")) << states;
    EXPECT_NE(std::string::npos, states.find("e = v2\n")) << states;
    EXPECT_NE(std::string::npos, states.find("-------------------------\n")) << states;
    EXPECT_EQ(std::string::npos, states.find("d = ")) << states;
    // With the second flag set, the define d is printed along with the variables.
    BddEnc_print_set_of_states(bdd_enc, to_bdd("b & e = v0 & u = 0ud2_0"), false, true, nullptr,
                               out(), nullptr);
    EXPECT_NE(std::string::npos, printed().find("d = ")) << "defines shown";

    BddEnc_print_set_of_inputs(bdd_enc, to_bdd("i"), false, nullptr, out(), nullptr);
    std::string inputs = printed();
    EXPECT_NE(std::string::npos, inputs.find("------- Input    1 ------\n")) << inputs;
    EXPECT_NE(std::string::npos, inputs.find("i = TRUE\n")) << inputs;

    // One diagram constrains both halves of the pair, and the values of the state and of the input
    // must both appear under the same heading.
    BddEnc_print_set_of_state_input_pairs(bdd_enc, to_bdd("b & e = v0 & u = 0ud2_0 & i"), false,
                                          nullptr, out(), nullptr);
    std::string pairs = printed();
    EXPECT_NE(std::string::npos, pairs.find("------- State-Input Pair    1 ------\n")) << pairs;
    EXPECT_NE(std::string::npos, pairs.find("i = TRUE\n")) << pairs;
    EXPECT_NE(std::string::npos, pairs.find("b = TRUE\n")) << pairs;
}

TEST_F(BddEncSmallPrintTest, TransitionModelsOnePerCube) {
    BddEnc_print_set_of_trans_models(bdd_enc, keep(bdd_false(dd)), out());
    EXPECT_EQ("-- The BDD is the constant 0\n", printed());
    // The two disjuncts differ on b and so cannot merge into one cube. u is left free in both, yet
    // the output has two lines and not one per value of u.
    BddEnc_print_set_of_trans_models(bdd_enc, to_bdd("(b & next(b)) | (!b & e = v2)"), out());
    std::string lines = printed();
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(), '\n')) << lines;
    EXPECT_NE(std::string::npos, lines.find("next(b) = TRUE")) << lines;
    EXPECT_NE(std::string::npos, lines.find("e = v2")) << lines;
}

TEST_F(BddEncSmallPrintTest, FormulaInformation) {
    BddEnc_print_formula_info(bdd_enc, parse("b & i"), false, false, out());
    // b and i fixed among 2 + 4 + 2 current and input bits (next-state copies are not counted).
    EXPECT_EQ("formula models: 16 (2^4)\n", printed());
    BddEnc_print_formula_info(bdd_enc, parse("b & i"), true, false, out());
    std::string models = printed();
    EXPECT_NE(std::string::npos, models.find("b = TRUE\ti = TRUE\t\n")) << models;
    // The last flag prints the formula itself under its own heading, while the one before it lists
    // the models.
    BddEnc_print_formula_info(bdd_enc, parse("e = v1"), false, true, out());
    std::string formula = printed();
    EXPECT_NE(std::string::npos, formula.find("\nFORMULA = \n")) << formula;
    EXPECT_NE(std::string::npos, formula.find("e = v1")) << formula;

    // The global encoding prints predicates only.
    BrannocEnv_set_or_replace_value(env, ENV_BDD_ENCODER, bdd_enc);
    // u is a word, hence no predicate: the message goes to the error channel and nothing to the
    // output, which the exact comparison of the output below would otherwise reveal.
    BddEnc_print_formula(env, find(CONS, parse("u"), nullptr), false, false);
    EXPECT_EQ("expression is not a predicate.\n", take_errors());
    // Fixing b leaves five of the six bits free, so 2^5 = 32 models. The spare code of e is
    // counted: with its three values alone the number would be 3 * 4 * 2 = 24.
    BddEnc_print_formula(env, find(CONS, parse("b"), nullptr), false, false);
    std::string line(70, '#');
    EXPECT_EQ(line + "\nformula models: 32 (2^5)\n" + line + "\n", take_output());
    BrannocEnv_remove_value(env, ENV_BDD_ENCODER);
}

TEST_F(BddEncSmallPrintTest, FormulasOfDiagrams) {
    NodeList_ptr vars = names_list({qname("b"), qname("e"), qname("u"), qname("i")});
    EXPECT_EQ("e = v2", text(BddEnc_bdd_to_wff(bdd_enc, to_bdd("e = v2"), vars)));
    // An enumeration is split by value.
    node_ptr split = BddEnc_bdd_to_wff(bdd_enc, to_bdd("e = v1 -> b"), vars);
    // The shape of the split formula is left open. Converting it back and comparing diagrams
    // checks that its meaning survived.
    EXPECT_EQ(to_bdd("e = v1 -> b"), to_bdd(split)) << text(split);
    // The list names current variables only, yet next(b) in the diagram is printed; the refusals
    // below concern the entries of the list itself.
    BddEnc_print_bdd_wff(bdd_enc, to_bdd("b & next(b)"), vars, false, false, 0, out());
    EXPECT_EQ("(b & next(b))\n", printed());
    const struct {
        node_ptr var;
        const char* message;
    } refused[] = {
        {find(NEXT, qname("b")), "No NEXT variables allowed here (got next(b))"},
        {bit(qname("e"), 0), "No bit encoding variables allowed here (got e.0)"},
    };
    for (const auto& row : refused) {
        // Each refused variable is alone in its list, so the report can only be about that one.
        NodeList_ptr wrong = names_list({row.var});
        std::string report = error_of([&] { BddEnc_bdd_to_wff(bdd_enc, to_bdd("b"), wrong); });
        EXPECT_NE(std::string::npos, report.find(row.message)) << report;
    }
}

// Four variables of sixteen values take 4 * 4 = 16 bits, and c adds one more. Fixing c therefore
// leaves exactly 2^16 = 65536 states.
class BddEncManyStatesTest : public BddEncPrintTest {
protected:
    void SetUp() override {
        BddEncPrintTest::SetUp();
        // Few symbols, so that listing 2^16 states stays quick.
        for (int n = 0; n < 4; ++n) {
            state_var("x" + std::to_string(n), range(0, 15));
        }
        state_var("c", boolean());
        commit();
        take_output();
    }
};

TEST_F(BddEncManyStatesTest, AtMostTwoToTheSixteenStatesArePrinted) {
    BddEnc_print_set_of_states(bdd_enc, to_bdd("!c"), false, false, nullptr, out(), nullptr);
    std::string listed = printed();
    EXPECT_NE(std::string::npos, listed.find("------- State 65536 ------\n"));
    EXPECT_EQ("", take_errors());
    // Adds the single state with c true and all the others zero to the 65536 of !c. With 65537
    // states the listing is refused as a whole, not cut short at the limit.
    bdd_ptr one_more = to_bdd("!c | x0 = 0 & x1 = 0 & x2 = 0 & x3 = 0");
    BddEnc_print_set_of_states(bdd_enc, one_more, false, false, nullptr, out(), nullptr);
    EXPECT_EQ("", printed());
    EXPECT_EQ("\nwarning: the states are more than 2^16: they will not be printed\n",
              take_errors());
    // The function for pairs applies the same limit but words its warning differently.
    BddEnc_print_set_of_state_input_pairs(bdd_enc, one_more, false, nullptr, out(), nullptr);
    EXPECT_EQ("\nwarning: the transitions are more than 2^16: they will not be printed\n",
              take_errors());
}

TEST_F(BddEncPrintTest, InputsBeyondAnIntAreNotEnumerated) {
    input_var("w", word(32));
    commit();
    // The constant true admits all 2^32 values of w, more than the 2^31 - 1 that a 32-bit int can
    // hold.
    BddEnc_print_set_of_inputs(bdd_enc, keep(bdd_true(dd)), false, nullptr, out(), nullptr);
    EXPECT_EQ("", printed());
    EXPECT_EQ("\nwarning: the inputs are too many to be enumerated: they will not be printed\n",
              take_errors());
}

TEST_F(BddEncPrintTest, DumpsNameTheElementsOfWords) {
    state_var("w", word(16));
    state_var("b", boolean());
    state_var("big", word(100));
    commit();
    // Every row is dumped under the name w, so the searched names come from that argument and not
    // from the expression. Indices end at the width minus one: 16 bits give w[15] but no w[16].
    // The 100-bit word pads its indices to two digits, and a Boolean gets the bare name.
    const struct {
        node_ptr expr;
        int format;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } rows[] = {
        {parse("w"), BDD_ENC_DUMP_DOT, {"w[0]", "w[9]", "w[10]", "w[15]"}, {"w[00]", "w[16]"}},
        {parse("big"), BDD_ENC_DUMP_DOT, {"w[00]", "w[09]", "w[99]"}, {"w[0]\"", "w[100]"}},
        {parse("b"), BDD_ENC_DUMP_DAVINCI, {"\"w\""}, {"w[0]"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(text(row.expr));
        // A fresh file per row, as text left from an earlier dump could satisfy or break the
        // searches.
        test_support::CapturedFile file;
        EXPECT_EQ(0, BddEnc_dump_expr(bdd_enc, find(CONS, row.expr, nullptr), "w", row.format,
                                      file.get()));
        std::string dump = file.text();
        for (const std::string& name : row.present) {
            EXPECT_NE(std::string::npos, dump.find(name)) << name;
        }
        for (const std::string& name : row.absent) {
            EXPECT_EQ(std::string::npos, dump.find(name)) << name;
        }
    }
    test_support::CapturedFile file;
    // Adding a word to a Boolean is ill-typed. That is reported through the result 1 and a
    // message, whereas the unknown format below raises an error that error_of() catches.
    EXPECT_EQ(1, BddEnc_dump_expr(bdd_enc, find(CONS, find(PLUS, parse("w"), parse("b")), nullptr),
                                  "bad", BDD_ENC_DUMP_DOT, file.get()));
    EXPECT_NE(std::string::npos, take_errors().find("Type of expression is not correct\n"));
    std::string unknown = error_of(
        [&] { BddEnc_dump_expr(bdd_enc, find(CONS, parse("b"), nullptr), "b", 3, file.get()); });
    EXPECT_NE(std::string::npos, unknown.find("Unknown format")) << unknown;
}

} // namespace
