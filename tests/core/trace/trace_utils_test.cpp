// A step's values as one condition: simplified, as plain nodes and as a BDD.

#include "tests/core/trace/trace_env.h"

#include "core/trace/TraceUtils.h"

namespace {

class TraceUtilsTest : public TraceEnv {
protected:
    void SetUp() override {
        TraceEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_model(trace_test::fixture_model()));
    }
};

TEST_F(TraceUtilsTest, AStepWithoutValuesIsTrue) {
    Trace_ptr trace = new_trace();
    TraceIter step = Trace_first_iter(trace);
    EXPECT_EQ(yes(), TraceUtils_fetch_as_sexp(trace, step, TRACE_FILTER_STATE));
    EXPECT_EQ(nullptr, TraceUtils_fetch_as_big_and(trace, step, TRACE_FILTER_STATE));
    bdd_ptr all = keep(TraceUtils_fetch_as_bdd(trace, step, TRACE_FILTER_STATE, bdd_enc));
    EXPECT_TRUE(bdd_is_true(dd, all));
}

TEST_F(TraceUtilsTest, TheConjunctionsOfAStep) {
    Trace_ptr trace = new_trace();
    TraceIter step = Trace_first_iter(trace);
    put(trace, step, {{"f", num(2)}, {"x", num(1)}, {"b", yes()}});
    // The plain conjunction nests to the left, the last pair outermost.
    node_ptr f = find(EQUAL, qname("f"), num(2));
    node_ptr x = find(EQUAL, qname("x"), num(1));
    node_ptr b = find(EQUAL, qname("b"), yes());
    EXPECT_EQ(find(AND, b, find(AND, x, f)),
              TraceUtils_fetch_as_big_and(trace, step, TRACE_FILTER_SF_VARS));
    EXPECT_EQ(f, TraceUtils_fetch_as_big_and(trace, step, TRACE_FILTER_FROZEN_VARS));
    // The simplified and the BDD forms are the same condition.
    node_ptr sexp = TraceUtils_fetch_as_sexp(trace, step, TRACE_FILTER_SF_VARS);
    bdd_ptr cube = keep(TraceUtils_fetch_as_bdd(trace, step, TRACE_FILTER_SF_VARS, bdd_enc));
    EXPECT_EQ(to_bdd(sexp), cube);
    EXPECT_EQ(to_bdd("f = 2 & x = 1 & b"), cube);
    // Only the filter's sections take part.
    EXPECT_EQ(to_bdd("x = 1 & b"),
              keep(TraceUtils_fetch_as_bdd(trace, step, TRACE_FILTER_STATE_VARS, bdd_enc)));
}

} // namespace
