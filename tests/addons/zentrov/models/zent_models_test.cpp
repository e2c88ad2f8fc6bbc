/*
 * Checks how the solver's models are turned into traces, BDDs, expressions and single values. The
 * tests assert formulas that fix the answer, then compare what is read back with it. Traces and
 * values are read from the current model, so ZentEnc_solve() has to succeed first; the
 * enumerations do their own solving and run between a push and a pop of a backtrack point, because
 * they leave blocked models behind. Traces that a function registers belong to the trace manager,
 * the others are handed to the fixture with keep_trace().
 */
#include "addons/src/addons/zentrov/models/zent_models.h"
#include "core/set/set.h"
#include "core/utils/entry_points.h"
#include "core/wff/expr_mgr.h"
#include "tests/addons/zentrov/enc/zent_enc_env.h"
#include "tests/addons/zentrov/enc/zent_trace_env.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using ZentModels = ZentEncEnv;

// Traces filled from solver models go through the trace package's entry points into real
// traces and the environment's trace manager.
class ZentModelsTraces : public ZentTraceEnv {
public:
    // Steps are counted from 1, so time t of the solver is step t + 1 here. A symbol without a
    // value at the step gives "-", which tells a missing value from any real one.
    std::string value_at(Trace_ptr trace, int step, const char* name) {
        node_ptr value =
            Trace_step_get_value(trace, Trace_ith_iter(trace, (unsigned int)step), qname(name));
        return value != nullptr ? shown(value) : "-";
    }
};

// The formulas pin every symbol at every time, so there is just one model and the trace can be
// compared cell by cell. The table also fixes the shift of inputs against states.
TEST_F(ZentModelsTraces, EveryVariableAtEveryTimeInputsOneStepLater) {
    ASSERT_NO_FATAL_FAILURE(load_model("MODULE main\n"
                                       "VAR b : boolean; x : -4..6; e : {ea, eb, ec};\n"
                                       "IVAR i : boolean;\n"));
    ZentEnc_ptr enc = encoder();
    const int k = 2;
    // Times 0 to 2 need their variables before a timed expression can mention them.
    ZentEnc_allocates_vars_upto_time(enc, k);
    // Values at each time fixed by the assertions.
    const char* values[k + 1] = {"b & x = 0 & e = ea & i", "!b & x = 5 & e = eb & !i",
                                 "b & x = -3 & e = ec & i"};
    // flat(values[t]) speaks of no time; the conversion places it at t. So "x = 5" from the second
    // row constrains x at time 1 alone.
    for (int t = 0; t <= k; ++t) {
        ZentEnc_assert_expr(enc, ZentEnc_expr_to_timed_expr(enc, flat(values[t]), t));
    }
    ASSERT_EQ(1, ZentEnc_solve(enc));
    NodeList_ptr symbols = NodeList_create();
    for (const char* name : {"b", "x", "e", "i"}) {
        NodeList_append(symbols, qname(name));
    }
    // The function does not register the trace, as checked below, so the fixture has to keep it
    // for release.
    Trace_ptr trace = keep_trace(Zent_create_trace_from_zent_model(enc, symbols, 1, "sim", k));
    NodeList_destroy(symbols);
    EXPECT_EQ(k, Trace_get_length(trace));
    EXPECT_EQ(TRACE_TYPE_SIMULATION, Trace_get_type(trace));
    EXPECT_STREQ("sim", Trace_get_desc(trace));
    EXPECT_FALSE(Trace_is_registered(trace));
    // Columns are b, x, e, i. The input at time 0 leads into the second state, so its TRUE stands
    // in the second row and the first row has "-". The input asserted for time 2 appears nowhere,
    // as the trace has no fourth state.
    const char* expected[k + 1][4] = {
        {"TRUE", "0", "ea", "-"},
        {"FALSE", "5", "eb", "TRUE"},
        {"TRUE", "-3", "ec", "FALSE"},
    };
    for (int t = 0; t <= k; ++t) {
        int column = 0;
        for (const char* name : {"b", "x", "e", "i"}) {
            EXPECT_EQ(expected[t][column++], value_at(trace, t + 1, name)) << name << " at " << t;
        }
    }
    // Time 0 alone: one step, no input value.
    NodeList_ptr only_input = NodeList_create_from_element(qname("i"));
    Trace_ptr single = keep_trace(Zent_create_trace_from_zent_model(enc, only_input, 0, "d", 0));
    NodeList_destroy(only_input);
    EXPECT_EQ(0, Trace_get_length(single));
    EXPECT_TRUE(Trace_is_empty(single));
    EXPECT_EQ("-", value_at(single, 1, "i"));

    // A negative length is refused with an error; zero, as used just above, is the smallest one
    // allowed.
    std::string error = error_of([&] { Zent_fill_trace_from_zent_model(enc, -1, single); });
    EXPECT_NE(std::string::npos, error.find("Negative counter-example length not allowed (-1)"))
        << error;
}

// The formula fixes b in two states and the frozen f, so the printed text is the same in each run
// and can be compared as a whole.
TEST_F(ZentModelsTraces, CounterexamplesAreRegisteredAndPrintedWithTheDefaultPlugin) {
    ASSERT_NO_FATAL_FAILURE(load_model("MODULE main\n"
                                       "VAR b : boolean;\n"
                                       "IVAR i : boolean;\n"
                                       "FROZENVAR f : boolean;\n"
                                       "DEFINE d := b & f;\n"));
    ZentEnc_ptr enc = encoder();
    // next(!b) reaches into time 1, so a trace of length 1 needs no further assertion.
    ZentEnc_assert_expr(enc, flat("b & !f & next(!b)"));
    ASSERT_EQ(1, ZentEnc_solve(enc));
    take_output();
    Trace_ptr trace = Zent_models_create_and_print_trace(enc, 1);
    // The function has registered the trace itself. The manager owns it from here on, so it must
    // not go through keep_trace().
    EXPECT_EQ(1, TraceMgr_get_size(mgr()));
    EXPECT_EQ(trace, TraceMgr_get_trace_at_index(mgr(), 0));
    EXPECT_STREQ("ZENT BMC Counterexample", Trace_get_desc(trace));
    EXPECT_EQ(TRACE_TYPE_CNTEXAMPLE, Trace_get_type(trace));
    // State and frozen variables only.
    EXPECT_EQ(2, NodeList_get_length(Trace_get_symbols(trace)));
    EXPECT_EQ(1, Trace_get_length(trace));
    // The second state lists b alone because f has not changed: the default plugin prints
    // differences from the state before.
    EXPECT_EQ("-- as demonstrated by the following execution sequence\n"
              "Trace Description: ZENT BMC Counterexample \n"
              "Trace Type: Counterexample \n"
              "  -> State: 1.1 <-\n"
              "    f = FALSE\n"
              "    b = TRUE\n"
              "  -> State: 1.2 <-\n"
              "    b = FALSE\n",
              take_output());

    // With another default plugin the next counterexample prints with it.
    set_option("default_trace_plugin", "5");
    // The solver is not run again: the same model is read a second time into a new trace, and just
    // the printing differs.
    Zent_models_create_and_print_trace(enc, 1);
    std::string compact = take_output();
    EXPECT_NE(std::string::npos, compact.find("Steps\\Vars\t")) << compact;
    EXPECT_EQ(2, TraceMgr_get_size(mgr()));

    // The traces of bounded model checking cover the machine's symbols.
    int index = Zent_Bmc_Utils_extract_register_trace(sexp_fsm(), enc, 1, "bmc", 2);
    // Indices start at 0 and two traces are registered already, so the third one gets 2.
    EXPECT_EQ(2, index);
    Trace_ptr bmc = TraceMgr_get_trace_at_index(mgr(), index);
    EXPECT_STREQ("bmc", Trace_get_desc(bmc));
    EXPECT_EQ(2, Trace_get_length(bmc));
    EXPECT_TRUE(Trace_symbol_in_language(bmc, qname("d")));
    EXPECT_TRUE(Trace_symbol_in_language(bmc, qname("i")));
}

// The same three assignments are collected first as a BDD and then as an expression; both are
// compared as BDDs, where equal functions are the same node.
TEST_F(ZentModels, EnumerationsCollectCubes) {
    state_var("b", boolean());
    state_var("c", boolean());
    state_var("x", integer());
    ZentEnc_ptr enc = encoder();
    // c is tied to an integer that is not in the list of variables. Projected on b and c, the
    // formula leaves three of the four assignments, all but b = TRUE, c = FALSE, which is b -> c.
    ZentEnc_assert_expr(enc, flat("(b -> c) & (c <-> x > 2)"));
    NodeList_ptr vars = NodeList_create();
    NodeList_append(vars, qname("b"));
    NodeList_append(vars, qname("c"));
    // The solver blocks each model it reports: every enumeration runs on its own backtrack point.
    ZentEnc_push_backtrack_point(enc);
    bdd_ptr models = keep(Zent_get_all_models_as_bdd_timed_var_list(enc, vars));
    ZentEnc_pop_backtrack_point(enc);
    EXPECT_EQ(to_bdd(flat("b -> c")), models);

    ZentEnc_push_backtrack_point(enc);
    node_ptr expr = Zent_get_all_models_as_expr(enc, vars, 0);
    ZentEnc_pop_backtrack_point(enc);
    // The expression comes back over variables at a time, here 0, and has to lose the time before
    // it can be turned into a BDD.
    EXPECT_EQ(to_bdd(flat("b -> c")), to_bdd(ZentEnc_expr_to_untimed_expr(enc, expr)))
        << shown(expr);

    // The list may also hold next and timed variables. Nothing asserted speaks of next(b) or of c
    // at time 3, so all four combinations are models and their union is TRUE.
    NodeList_ptr timed = NodeList_create();
    NodeList_append(timed, find(NEXT, qname("b"), nullptr));
    ExprMgr_ptr exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    NodeList_append(timed, ExprMgr_attime(exprs, qname("c"), 3, st));
    ZentEnc_push_backtrack_point(enc);
    bdd_ptr free_models = keep(Zent_get_all_models_as_bdd_timed_var_list(enc, timed));
    ZentEnc_pop_backtrack_point(enc);
    EXPECT_TRUE(bdd_is_true(BddEnc_get_dd_manager(bdd_enc), free_models))
        << shown(BddEnc_bdd_to_expr(bdd_enc, free_models));

    // A conjunction is not a variable, so the list is refused as a whole.
    NodeList_ptr bad = NodeList_create_from_element(flat("b & c"));
    std::string error = error_of([&] { Zent_get_all_models_as_bdd_timed_var_list(enc, bad); });
    EXPECT_NE(std::string::npos, error.find("Unknown variable type found in passed list")) << error;

    NodeList_ptr with_int = NodeList_create_from_element(qname("x"));
    (void)with_int;
    // x is an integer, which this enumeration cannot list. It has to end in an error and not in a
    // count that looks like an answer.
    Set_t important = Set_MakeSingleton((Set_Element_t)qname("x"));
    error = error_of([&] {
        Zent_untimed_all_sat(
            enc, important, [](NodeList_ptr, void*) { return 1; }, nullptr);
    });
    EXPECT_NE(std::string::npos, error.find("all-SAT enumeration failed")) << error;
    Set_ReleaseSet(important);
    NodeList_destroy(with_int);
    NodeList_destroy(bad);
    NodeList_destroy(timed);
    NodeList_destroy(vars);
}

// Single values need no trace: they are read straight from the model that the last successful
// solve left.
TEST_F(ZentModels, ValuesOfTheCurrentModel) {
    state_var("b", boolean());
    state_var("x", integer());
    state_var("e", symbols({"ea", "eb", "ec"}));
    ZentEnc_ptr enc = encoder();
    ZentEnc_assert_expr(enc, flat("!b & x = 4 & e = ec & next(x) = 9 & next(b)"));
    ASSERT_EQ(1, ZentEnc_solve(enc));
    EXPECT_EQ("FALSE", shown(Zent_get_timed_var_value(enc, qname("b"), 0)));
    EXPECT_EQ("4", shown(Zent_get_timed_var_value(enc, qname("x"), 0)));
    EXPECT_EQ("ec", shown(Zent_get_timed_var_value(enc, qname("e"), 0)));
    // next(x) at time 0 is another variable than x at time 0: the formula gives 9 for the one and
    // 4 for the other.
    EXPECT_EQ("9", shown(Zent_get_timed_var_value(enc, find(NEXT, qname("x"), nullptr), 0)));
    NodeList_ptr vars = NodeList_create();
    NodeList_append(vars, qname("x"));
    NodeList_append(vars, find(NEXT, qname("b"), nullptr));
    // Booleans appear as literals and the rest as equations. The order in the conjunction is not
    // the order of the list: x was appended first and is printed last.
    EXPECT_EQ("(next(b) & x = 4)", shown(_Zent_get_assign(enc, vars)));
    NodeList_destroy(vars);
}

} // namespace
