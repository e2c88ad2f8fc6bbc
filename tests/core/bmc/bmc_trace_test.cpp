// Traces from SAT models: k + 1 steps, inputs shown with the state they lead into, bits of scalar
// variables decoded, the frozen variable in the first step, the rest completed; one appended
// step from a model; the symbolic listing of a model; the BE of a trace step.

#include "core/bmc/bmc_conv.h"
#include "core/bmc/bmc_trace.h"
#include "core/trace/TraceUtils.h"
#include "tests/core/bmc/bmc_env.h"

namespace {

class BmcTraceTest : public BmcEnv {
protected:
    void TearDown() override {
        if (solver != nullptr) {
            SatSolver_destroy(solver);
        }
        BmcEnv::TearDown();
    }

public:
    be_ptr timed(const char* text, int t) {
        return BeEnc_untimed_expr_to_timed(
            be_enc, Bmc_Conv_Bexp2Be(be_enc, Compile_detexpr2bexpr(bdd_enc, expanded(text))), t);
    }
    // Solves the conjunction and keeps the solver for its model.
    Slist_ptr model_of(be_ptr problem) {
        solver = Sat_CreateNonIncSolver(env, "MiniSat");
        Be_Cnf_ptr cnf = Be_ConvertToCnf(be_mgr(), problem, 1);
        SatSolver_add(solver, cnf, SatSolver_get_permanent_group(solver));
        SatSolver_set_polarity(solver, cnf, 1, SatSolver_get_permanent_group(solver));
        EXPECT_EQ(SAT_SOLVER_SATISFIABLE_PROBLEM, SatSolver_solve_all_groups(solver));
        Be_Cnf_Delete(cnf);
        return SatSolver_get_model(solver);
    }
    node_ptr value(Trace_ptr trace, int step, const char* name) {
        return Trace_step_get_value(trace, Trace_ith_iter(trace, (unsigned)step + 1),
                                    expanded(name));
    }

    SatSolver_ptr solver = nullptr;
};

const char* const trace_model = "MODULE main\nVAR b : boolean; x : 0..3;\nIVAR i : boolean;\n"
                                "FROZENVAR f : boolean;\n";

TEST_F(BmcTraceTest, ThreeStepsForBoundTwo) {
    ASSERT_NO_FATAL_FAILURE(load_bmc_model(trace_model));
    Be_Manager_ptr mgr = be_mgr();
    be_ptr problem = Be_And(mgr, timed("b", 0), timed("!b", 1));
    problem = Be_And(mgr, problem, timed("x = 2", 1));
    problem = Be_And(mgr, problem, timed("x = 1", 0));
    problem = Be_And(mgr, problem, timed("i", 0));
    problem = Be_And(mgr, problem, timed("i", 2));
    problem = Be_And(mgr, problem, timed("f", 0));
    Slist_ptr model = model_of(problem);
    Trace_ptr trace = keep_trace(Bmc_create_trace_from_cnf_model(
        be_enc, model_symbols(), "from a model", TRACE_TYPE_CNTEXAMPLE, model, 2));
    EXPECT_EQ(2, Trace_get_length(trace));
    EXPECT_STREQ("from a model", Trace_get_desc(trace));
    EXPECT_EQ(yes(), value(trace, 0, "b"));
    EXPECT_EQ(yes(), value(trace, 0, "f"));
    EXPECT_EQ(num(1), value(trace, 0, "x"));
    EXPECT_EQ(nullptr, value(trace, 0, "i"));
    EXPECT_EQ(no(), value(trace, 1, "b"));
    EXPECT_EQ(num(2), value(trace, 1, "x"));
    EXPECT_EQ(yes(), value(trace, 1, "i"));
    // Completed: every variable has a value at every later step; the input at time 2 had no
    // step to go to.
    EXPECT_EQ(no(), value(trace, 2, "i"));
    EXPECT_NE(nullptr, value(trace, 2, "x"));
    EXPECT_NE(nullptr, value(trace, 2, "b"));

    // One appended step: the inputs at time 0 and the states at time 1.
    bmc_trace_utils_append_input_state(trace, be_enc, model);
    EXPECT_EQ(3, Trace_get_length(trace));
    EXPECT_EQ(yes(), value(trace, 3, "i"));
    EXPECT_EQ(no(), value(trace, 3, "b"));
    EXPECT_EQ(num(2), value(trace, 3, "x"));

    // The symbolic listing: per time, the states and inputs; the frozen variable apart.
    Slist_ptr be_model = Be_CnfModelToBeModel(mgr, model);
    node_ptr frozen = nullptr;
    node_ptr* states = nullptr;
    node_ptr* inputs = nullptr;
    Bmc_Conv_get_BeModel2SymbModel(be_enc, be_model, 2, true, &frozen, &states, &inputs);
    auto contains = [](node_ptr chain, node_ptr item) {
        for (; chain != nullptr; chain = cdr(chain)) {
            if (car(chain) == item) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(contains(states[1], find(EQUAL, expanded("x"), num(2))));
    EXPECT_TRUE(contains(states[0], find(EQUAL, expanded("b"), yes())));
    EXPECT_TRUE(contains(inputs[0], find(EQUAL, expanded("i"), yes())));
    EXPECT_TRUE(contains(inputs[2], find(EQUAL, expanded("i"), yes())));
    EXPECT_TRUE(contains(frozen, find(EQUAL, expanded("f"), yes())));
    auto release = [&](node_ptr chain) {
        while (chain != nullptr) {
            node_ptr next = cdr(chain);
            NodeMgr_free_node(nodes, chain);
            chain = next;
        }
    };
    for (int t = 0; t <= 2; ++t) {
        release(states[t]);
        release(inputs[t]);
    }
    release(frozen);
    MMfree(states);
    MMfree(inputs);
    Slist_destroy(be_model);

    // A step of the trace as a BE: its state values at time 0.
    be_ptr step = TraceUtils_fetch_as_be(trace, Trace_ith_iter(trace, 2), TRACE_FILTER_STATE_VARS,
                                         be_enc, bdd_enc);
    be_ptr expected =
        Bmc_Conv_Bexp2Be(be_enc, Compile_detexpr2bexpr(bdd_enc, expanded("!b & x = 2")));
    EXPECT_FALSE(satisfiable(Be_Xor(mgr, expected, step)));
    EXPECT_EQ(Be_Truth(mgr), TraceUtils_fetch_as_be(trace, Trace_first_iter(trace),
                                                    TRACE_FILTER_INPUT_VARS, be_enc, bdd_enc));
}

} // namespace
