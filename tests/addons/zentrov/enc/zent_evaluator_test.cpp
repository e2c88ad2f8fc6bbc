// The SMT evaluator of defines: the values it gives on random steps are the base evaluator's,
// which the BDD encoding confirms; what the simplifying constructors leave goes through the
// solver's normaliser.

#include "addons/src/addons/zentrov/enc/ZentEvaluator.h"
#include "core/utils/entry_points.h"
#include "tests/addons/zentrov/enc/zent_trace_env.h"

#include <random>
#include <string>
#include <vector>

namespace {

// Adds a helper to the trace fixture that runs the evaluator currently registered with the trace
// manager and collects what it wrote.
class ZentEvaluatorTest : public ZentTraceEnv {
public:
    // The values the trace holds after its defines are filled.
    std::vector<std::vector<node_ptr>> filled(Trace_ptr trace) {
        // Evaluation stores the values in the trace itself, so they are read back from there
        // afterwards. The result has one row for each step, with the values in the order of
        // defines and null where a define has none.
        Trace_Eval_evaluate_defines(trace);
        std::vector<std::vector<node_ptr>> result;
        for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
             step = TraceIter_get_next(step)) {
            std::vector<node_ptr> values;
            for (node_ptr define : defines) {
                values.push_back(Trace_step_get_value(trace, step, define));
            }
            result.push_back(values);
        }
        return result;
    }
};

// Both evaluators fill the same random traces and must agree on each define at each step.
TEST_F(ZentEvaluatorTest, GivesTheValuesOfTheBaseEvaluator) {
    ASSERT_NO_FATAL_FAILURE(load_random_model(303, 45));
    ZentEnc_ptr enc = encoder();
    // The fixed seed makes the generator repeat the same draws on each run, so a failing round can
    // be reproduced.
    std::mt19937 rng(9);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        Trace_ptr trace = random_complete_trace(3, rng);
        // The copy is taken before the first evaluation. A copy made later would carry the base
        // evaluator's values along, and the comparison would prove nothing.
        Trace_ptr copy = keep_trace(Trace_copy(trace, nullptr, false));
        TraceMgr_register_evaluator(mgr(), BaseEvaluator_create());
        std::vector<std::vector<node_ptr>> base = filled(trace);
        // Registering replaces the evaluator that filled uses, so this call has to stand between
        // the two fills.
        TraceMgr_register_evaluator(mgr(), BASE_EVALUATOR(ZentEvaluator_create(enc)));
        std::vector<std::vector<node_ptr>> smt = filled(copy);
        ASSERT_EQ(base.size(), smt.size());
        for (size_t step = 0; step < base.size(); ++step) {
            for (size_t d = 0; d < defines.size(); ++d) {
                // Values are shared nodes compared by pointer. If neither evaluator has a value,
                // both are null and that counts as agreement.
                EXPECT_EQ(base[step][d], smt[step][d])
                    << text(defines[d]) << " at step " << step + 1 << ": "
                    << (base[step][d] != nullptr ? text(base[step][d]) : "none") << " vs "
                    << (smt[step][d] != nullptr ? text(smt[step][d]) : "none");
            }
        }
    }
}

// The define bodies are evaluated directly, without a trace. The context gives x the value 1, so t
// is 1 + 3 = 4 and r, which asks for x in 1..3, is true.
TEST_F(ZentEvaluatorTest, ConstantsStayAndSumsFold) {
    ASSERT_NO_FATAL_FAILURE(load_model("MODULE main VAR x : 0..3;\n"
                                       "DEFINE c := 7; s := 2 + 3; t := x + 3; r := x in 1..3;\n"));
    BaseEvaluator_ptr evaluator = BASE_EVALUATOR(ZentEvaluator_create(encoder()));
    hash_ptr values = new_assoc();
    insert_assoc(values, qname("x"), num(1));
    BaseEvaluator_set_context(evaluator, st, values);
    EXPECT_EQ(num(7),
              BaseEvaluator_evaluate(evaluator, SymbTable_get_define_flatten_body(st, qname("c"))));
    EXPECT_EQ(num(5),
              BaseEvaluator_evaluate(evaluator, SymbTable_get_define_flatten_body(st, qname("s"))));
    EXPECT_EQ(num(4),
              BaseEvaluator_evaluate(evaluator, SymbTable_get_define_flatten_body(st, qname("t"))));
    EXPECT_EQ(num(-2), BaseEvaluator_evaluate(evaluator, find(UMINUS, num(2), nullptr)));
    // A range of constants is a value, not something for the solver.
    EXPECT_EQ(yes(),
              BaseEvaluator_evaluate(evaluator, SymbTable_get_define_flatten_body(st, qname("r"))));
    free_assoc(values);
    // This evaluator was not handed to the trace manager, so the test destroys it.
    ZentEvaluator_destroy(ZENT_EVALUATOR(evaluator));
}

TEST_F(ZentEvaluatorTest, TheSmtPackageRegistersItOverTheGlobalEncoder) {
    ASSERT_NO_FATAL_FAILURE(load_model("MODULE main VAR x : 0..3;\n"));
    Zentrov_init(env);
    // The entry point is called below, so a null one has to end the test here.
    ASSERT_NE(nullptr, EntryPoints_zentrov().Zentrov_register_evaluator);
    // The encoder has to be in the environment before the evaluator is registered, because the
    // evaluator is built over it.
    BrannocEnv_set_value(env, ENV_ZENT_ENCODER, encoder());
    BaseEvaluator_ptr before = TraceMgr_get_evaluator(mgr());
    EntryPoints_zentrov().Zentrov_register_evaluator(env);
    BaseEvaluator_ptr installed = TraceMgr_get_evaluator(mgr());
    EXPECT_NE(before, installed);
    // It evaluates with the solver's normaliser.
    hash_ptr values = new_assoc();
    insert_assoc(values, qname("x"), num(2));
    BaseEvaluator_set_context(installed, st, values);
    // The context gives x the value 2, so the sum is 2 + 3 = 5.
    EXPECT_EQ(num(5), BaseEvaluator_evaluate(installed, find(PLUS, qname("x"), num(3))));
    free_assoc(values);
    // The trace package is set up anew first, which takes the evaluator out of use before its
    // encoder leaves the environment and the add-on shuts down.
    TracePkg_init(env);
    BrannocEnv_remove_value(env, ENV_ZENT_ENCODER);
    Zentrov_quit(env);
}

} // namespace
