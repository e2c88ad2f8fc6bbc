// The SBMC building blocks: unique identifiers and fresh variables, encoding time, the variables
// of a formula, the loop variable's layer, the solver wrapper's groups, and a lasso found through
// the wrapper read back as a trace whose loop the test replays on the explicit machine.

#include "core/bmc/bmc_model.h"
#include "core/bmc/sbmc/sbmc_structs.h"
#include "core/bmc/sbmc/sbmc_util.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/trace/Trace.h"
#include "tests/core/bmc/bmc_env.h"

#include <cstdio>

namespace {

// Extends the shared BMC fixture with one helper, so variables can be compared by their printed
// name.
class SbmcTest : public BmcEnv {
public:
    std::string name_of(node_ptr var) { return shown(var); }
};

// x moves on by one modulo 4 when go holds and otherwise stays, while b flips at every step. Two
// states of a path can thus be equal only if an even number of steps lies between them, which the
// lasso test relies on.
const char* const kRing = "MODULE main\nVAR x : 0..3; b : boolean;\nIVAR go : boolean;\n"
                          "ASSIGN init(x) := 0; init(b) := FALSE;\n"
                          "  next(x) := case go : (x + 1) mod 4; TRUE : x; esac;\n"
                          "  next(b) := !b;\n";

TEST_F(SbmcTest, IdentifiersAndFreshVariables) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(kRing));
    SBmc_Init(env);
    // The identifier is -1 after SBmc_Init, goes up to 0 when a state variable structure is
    // created, and is back at -1 after SBmc_Quit. The cast makes the comparison with -1 a signed
    // one.
    EXPECT_EQ(-1, (int)sbmc_get_unique_id(env));
    SymbLayer_ptr layer = SymbTable_create_layer(st, "sbmc test", SYMB_LAYER_POS_DEFAULT);
    // A fresh name is built from the current identifier, "_#LTL_t" and this counter, and the call
    // advances the counter. Uniqueness rests on the pair of both numbers.
    unsigned counter = 0;
    node_ptr before = sbmc_1_fresh_state_var(env, layer, &counter);
    EXPECT_EQ("-1_#LTL_t0", name_of(before));
    EXPECT_EQ(1u, counter);
    sbmc_state_vars_ptr svs = sbmc_state_vars_create(env);
    EXPECT_EQ(0, (int)sbmc_get_unique_id(env));
    // Resetting the counter causes no clash, since the identifier has changed: the new names start
    // with "0_" and the first one with "-1_".
    counter = 0;
    node_ptr* vars = sbmc_n_fresh_state_vars(env, layer, 3, &counter);
    EXPECT_EQ("0_#LTL_t0", name_of(vars[0]));
    EXPECT_EQ("0_#LTL_t2", name_of(vars[2]));
    EXPECT_TRUE(SymbTable_is_symbol_state_var(st, vars[1]));
    // The array belongs to the caller; the variables in it remain declared in the layer.
    delete[] vars;

    // Translation variables: 0 to the depth-0 list, the others each at the front of the other.
    sbmc_node_info_ptr info = sbmc_alloc_node_info();
    // Past depth 2 needs three variables, for depths 0, 1 and 2. The counter goes from 3 to 6, and
    // they are named t3, t4 and t5.
    sbmc_node_info_set_past_depth(info, 2);
    sbmc_allocate_trans_vars(env, info, layer, sbmc_state_vars_get_translation_vars_pd0(svs),
                             sbmc_state_vars_get_translation_vars_pdx(svs), &counter);
    EXPECT_EQ(6u, counter);
    node_ptr* trans = sbmc_node_info_get_trans_vars(info);
    NodeList_ptr pdx = sbmc_state_vars_get_translation_vars_pdx(svs);
    EXPECT_EQ(2, NodeList_get_length(pdx));
    // Each variable of depth above 0 is put at the front, so the deepest one comes first. The
    // printout further down shows the same order, t5 before t4.
    EXPECT_EQ(trans[2], NodeList_get_elem_at(pdx, NodeList_get_first_iter(pdx)));
    hash_ptr table = sbmc_node_info_assoc_create();
    sbmc_node_info_assoc_insert(table, before, info);
    EXPECT_EQ(info, sbmc_node_info_assoc_find(table, before));
    // The function takes the address of the table so that it can also set the caller's pointer to
    // null.
    sbmc_node_info_assoc_free(&table);
    EXPECT_EQ(nullptr, table);

    FILE* out = std::tmpfile();
    sbmc_state_vars_print(svs, out);
    std::string printed = take_text(out);
    EXPECT_EQ(0u, printed.find("The 0 state variables in transition relation are: \n"
                               "The l variable is: "))
        << printed;
    EXPECT_NE(std::string::npos, printed.find("Translation state variables at depth d>0 are: "
                                              "0_#LTL_t5,0_#LTL_t4\n"))
        << printed;
    sbmc_state_vars_destroy(svs);
    SBmc_Quit(env);
    EXPECT_EQ(-1, (int)sbmc_get_unique_id(env));
    // The fresh variables live in the layer made by this test, so removing it takes them out of
    // the symbol table that the fixture goes on using.
    SymbTable_remove_layer(st, layer);
}

TEST_F(SbmcTest, TimeAndSets) {
    // Real time 0 prints as "L" and 1 as "E"; from 2 on the model time is printed, so 7 gives "5".
    // Model time k therefore sits at real time k + 2.
    const struct {
        unsigned real;
        const char* text;
    } cases[] = {{0, "L"}, {1, "E"}, {2, "0"}, {7, "5"}};
    for (const auto& c : cases) {
        char* text = sbmc_real_k_string(c.real);
        EXPECT_STREQ(c.text, text);
        delete[] text;
    }
    EXPECT_EQ(5u, sbmc_real_k(3));
    EXPECT_EQ(3u, sbmc_model_k(5));
    // Membership goes by pointer: a and b hold the same number, yet just the inserted address is
    // found.
    hash_ptr set = sbmc_set_create();
    int a = 0, b = 0;
    sbmc_set_insert(set, (node_ptr)&a);
    EXPECT_TRUE(sbmc_set_is_in(set, (node_ptr)&a));
    EXPECT_FALSE(sbmc_set_is_in(set, (node_ptr)&b));
    sbmc_set_destroy(set);
    // Destroying a null set is allowed.
    sbmc_set_destroy(nullptr);
}

TEST_F(SbmcTest, VariablesOfAFormula) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(kRing));
    // b occurs three times and go once, so a result of two entries shows that duplicates are
    // dropped.
    node_ptr f = wff("G (b -> X (b | go)) & F !b");
    NodeList_ptr vars = sbmc_find_formula_vars(env, f);
    EXPECT_EQ(2, NodeList_get_length(vars));
    EXPECT_TRUE(NodeList_belongs_to(vars, expanded("b")));
    EXPECT_TRUE(NodeList_belongs_to(vars, expanded("go")));
    NodeList_destroy(vars);

    sbmc_state_vars_ptr svs = sbmc_state_vars_create(env);
    // The transition variables are filled by hand before the call, because sbmc_find_relevant_vars
    // works on the structure it is given. It then sorts the formula's variables by kind: b is a
    // state variable and go an input.
    NodeList_append(sbmc_state_vars_get_trans_state_vars(svs), expanded("b"));
    sbmc_find_relevant_vars(svs, be_fsm(), f);
    EXPECT_EQ(1, NodeList_get_length(sbmc_state_vars_get_formula_state_vars(svs)));
    EXPECT_EQ(1, NodeList_get_length(sbmc_state_vars_get_formula_input_vars(svs)));
    EXPECT_EQ(2, NodeList_get_length(sbmc_state_vars_get_simple_path_system_vars(svs)));
    sbmc_state_vars_destroy(svs);

    // The search does not handle ATTIME nodes. Placing one under a conjunction shows that the
    // error is also raised from inside a formula.
    node_ptr at_time = find(ATTIME, expanded("b"), expanded("x"));
    std::string error = error_of([&] { sbmc_find_formula_vars(env, find(AND, f, at_time)); });
    EXPECT_NE(std::string::npos, error.find("Something not implemented")) << error;
}

TEST_F(SbmcTest, SolverWrapperGroups) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(kRing));
    sbmc_MetaSolver_ptr ms = sbmc_MS_create(be_enc);
    ASSERT_NE(nullptr, ms);
    be_ptr b0 = BeEnc_name_to_timed(be_enc, expanded("b"), 0);
    sbmc_MS_force_true(ms, b0);
    // b at time 0 is forced true permanently and false in the volatile group, which is a
    // contradiction. Going back to the permanent group drops the volatile part, so the same solver
    // becomes satisfiable again.
    sbmc_MS_goto_volatile_group(ms);
    sbmc_MS_force_true(ms, Be_Not(be_mgr(), b0));
    EXPECT_EQ(SAT_SOLVER_UNSATISFIABLE_PROBLEM, sbmc_MS_solve(ms));
    sbmc_MS_goto_permanent_group(ms);
    EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, sbmc_MS_solve(ms));
    sbmc_MS_destroy(ms);

    // Registering the option anew as a generic one lets it hold a solver name that does not exist.
    // Creation then answers null and prints a message.
    OptsHandler_unregister_option(opts, "sat_solver");
    ASSERT_TRUE(OptsHandler_register_generic_option(opts, "sat_solver", "NoSuchSolver", true));
    take_errors();
    EXPECT_EQ(nullptr, sbmc_MS_create(be_enc));
    EXPECT_EQ("Incremental sat solver 'NoSuchSolver' is not available.\n", take_errors());
}

// A lasso of k + 1 states (the ring with b alternating) from an initial state whose last state equals the one where the loop
// variable holds; without the loop variable the trace has no loop.
TEST_F(SbmcTest, LassoCounterexamplesReplay) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(kRing));
    sbmc_add_loop_variable(bdd_enc, be_fsm());
    // Adding the variable a second time must have no effect; the count of layers with its name
    // below has to be one.
    sbmc_add_loop_variable(bdd_enc, be_fsm());
    int layers = 0;
    NodeList_ptr all = SymbTable_get_layers(st);
    for (ListIter_ptr it = NodeList_get_first_iter(all); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        layers += std::string(SymbLayer_get_name((SymbLayer_ptr)NodeList_get_elem_at(all, it))) ==
                  SBMC_LOOP_LAYER_NAME;
    }
    EXPECT_EQ(1, layers);
    node_ptr loop_var = sbmc_loop_var_name_get(env);
    ASSERT_NE(nullptr, loop_var);
    NodeList_ptr symbols = SexpFsm_get_symbols_list(
        SEXP_FSM((BoolSexpFsm_ptr)BrannocEnv_get_value(env, ENV_BOOL_FSM)));
    node_ptr state_vars = Bmc_Utils_get_vars_list_for_uniqueness_fsm(
        be_enc, SEXP_FSM((BoolSexpFsm_ptr)BrannocEnv_get_value(env, ENV_BOOL_FSM)));
    // b alternates: a state returns after an even number of steps.
    for (int k : {2, 3, 4}) {
        // Starting at k % 2 keeps k - j even, as the alternation of b demands: k = 2 tries 0, k =
        // 3 tries 1, and k = 4 tries 0 and 2. An odd distance would make the problem
        // unsatisfiable.
        for (int j = k % 2; j < k; j += 2) {
            std::string where = "k=" + std::to_string(k) + " loop=" + std::to_string(j);
            // Each pair gets its own solver, because constraints forced permanently for one lasso
            // would contradict the next.
            sbmc_MetaSolver_ptr ms = sbmc_MS_create(be_enc);
            Be_Manager_ptr mgr = be_mgr();
            // The encoding works in real times: for k = 3 the path runs from 2 to 5.
            const int first = (int)sbmc_real_k(0);
            const int last = (int)sbmc_real_k((unsigned)k);
            sbmc_MS_force_true(ms, Bmc_Model_GetInitI(be_fsm(), first));
            sbmc_MS_force_true(ms, Bmc_Model_GetUnrolling(be_fsm(), first, last));
            for (int t = 0; t <= k; ++t) {
                be_ptr l = BeEnc_name_to_timed(be_enc, loop_var, (int)sbmc_real_k((unsigned)t));
                // The loop variable is fixed at all k + 1 times, true at j and false elsewhere, so
                // the solver has no freedom over where the loop starts.
                sbmc_MS_force_true(ms, t == j ? l : Be_Not(mgr, l));
            }
            // Makes the state at j equal to the last one, variable by variable. The loop variable
            // alone does not close the path.
            for (node_ptr v = state_vars; v != nullptr; v = cdr(v)) {
                be_ptr var = (be_ptr)car(v);
                sbmc_MS_force_true(
                    ms, Be_Iff(mgr, BeEnc_untimed_expr_to_timed(be_enc, var,
                                                                (int)sbmc_real_k((unsigned)j)),
                               BeEnc_untimed_expr_to_timed(be_enc, var, last)));
            }
            ASSERT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, sbmc_MS_solve(ms)) << where;
            // Discards earlier output, so the comparison sees just what the generator prints.
            take_output();
            Trace_ptr trace =
                Sbmc_Utils_generate_cntexample(be_enc, ms, loop_var, k, "SBMC test", symbols);
            EXPECT_EQ("   the loop starts at state " + std::to_string(j) +
                          " (that is redundantly printed also as state " + std::to_string(k + 1) +
                          ")\n",
                      take_output())
                << where;
            // The length counts steps, so k steps go with k + 1 states.
            EXPECT_EQ(k, Trace_get_length(trace)) << where;
            mc_test::ReadPath read = replay(m, trace, where);
            ASSERT_EQ((size_t)k + 1, read.states.size()) << where;
            EXPECT_TRUE(m.initial[(size_t)read.states.front()]) << where;
            EXPECT_EQ(read.states[(size_t)j], read.states.back()) << where;
            // Trace iterators count from 1, so state j is found at j + 1.
            EXPECT_TRUE(Trace_step_is_loopback(trace, Trace_ith_iter(trace, (unsigned)j + 1)))
                << where;
            // The last state equals state j and still must not be marked; the mark belongs to the
            // start of the loop.
            for (int t = 0; t <= k; ++t) {
                if (t != j) {
                    EXPECT_FALSE(
                        Trace_step_is_loopback(trace, Trace_ith_iter(trace, (unsigned)t + 1)))
                        << where << " t=" << t;
                }
            }
            Trace_destroy(trace);
            sbmc_MS_destroy(ms);
        }
    }
    // No loop: the loop variable false everywhere.
    sbmc_MetaSolver_ptr ms = sbmc_MS_create(be_enc);
    sbmc_MS_force_true(ms, Bmc_Model_GetInitI(be_fsm(), (int)sbmc_real_k(0)));
    // Real times 2 to 4 are model times 0 to 2.
    sbmc_MS_force_true(ms, Bmc_Model_GetUnrolling(be_fsm(), 2, 4));
    for (int t = 0; t <= 2; ++t) {
        sbmc_MS_force_true(
            ms, Be_Not(be_mgr(), BeEnc_name_to_timed(be_enc, loop_var, (int)sbmc_real_k(t))));
    }
    ASSERT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, sbmc_MS_solve(ms));
    take_output();
    Trace_ptr trace = Sbmc_Utils_generate_cntexample(be_enc, ms, loop_var, 2, "SBMC test", symbols);
    EXPECT_EQ("   the execution has no loop\n", take_output());
    for (TraceIter s = Trace_first_iter(trace); !TraceIter_is_end(s); s = TraceIter_get_next(s)) {
        EXPECT_FALSE(Trace_step_is_loopback(trace, s));
    }
    Trace_destroy(trace);
    sbmc_MS_destroy(ms);
    free_list(nodes, state_vars);
    // One removal undoes both additions: the name is gone and so is the layer.
    sbmc_remove_loop_variable(bdd_enc, be_fsm());
    EXPECT_EQ(nullptr, sbmc_loop_var_name_get(env));
    EXPECT_FALSE(SymbTable_has_layer(st, SBMC_LOOP_LAYER_NAME));
}

} // namespace
