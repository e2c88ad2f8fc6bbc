// The AG-only check against the explicit machine: verdicts and shortest counterexamples of AG p,
// and the formulas it refuses.

#include "tests/core/fsm/fsm_fixtures.h"
#include "tests/core/mc/invar_env.h"

#include <random>

namespace {

using fsm_test::ExplicitModel;
using fsm_test::Fixture;

class AgOnlyTest : public InvarEnv {
public:
    void publish_encoding() { BrannocEnv_set_value(env, ENV_BDD_ENCODER, bdd_enc); }
};

class AgOnlyModelTest : public AgOnlyTest, public ::testing::WithParamInterface<Fixture> {};

// Each fixture as it is and without its justice constraints. Without fairness constraints and
// deadlock states the search answers from the reachable states with a shortest counterexample;
// otherwise the property goes to the fair CTL check: AG p fails when a reachable fair state
// violates p.
TEST_P(AgOnlyModelTest, AgreesWithTheExplicitMachine) {
    ASSERT_NO_FATAL_FAILURE(load_with_be(GetParam().model));
    publish_encoding();
    for (bool justice : {true, false}) {
        SCOPED_TRACE(justice ? "with justice" : "without justice");
        if (!justice) {
            FlatHierarchy_set_justice(hierarchy, nullptr);
        }
        ExplicitModel m = explicit_model();
        SexpFsm_ptr sexp = scalar_fsm();
        BddFsm_ptr fsm = bdd_fsm(sexp);
        fsm_test::StateSet reachable = m.reachable();
        fsm_test::StateSet fair = m.fair(m.all_legal());
        bool searched = m.justice.empty();
        for (int s : m.without_successors()) {
            searched = searched && reachable.count(s) == 0;
        }
        std::mt19937 rng(13);
        for (int round = 0; round < 12; ++round) {
            node_ptr p = random_state_formula(rng, m, 2);
            Prop_ptr prop = invariant(find(AG, p), sexp, fsm, Prop_Ctl);
            size_t before = registered.size();
            if (!searched) {
                unset_counter_examples(opts);
            }
            Mc_CheckAGOnlySpec(env, handle(prop));
            set_counter_examples(opts);
            std::string out = take_output();
            EXPECT_EQ(out.rfind("-- specification " + shown(find(AG, p)) + " ", 0), 0u) << out;
            if (!searched) {
                bool violated = false;
                for (int s : reachable) {
                    violated = violated || (fair.count(s) != 0 && !holds_on(p, m, s, -1, -1));
                }
                EXPECT_EQ((int)Prop_get_status(prop), violated ? 3 : 2) << shown(p);
                continue;
            }
            int shortest = shortest_violation(m, p, false);
            if (shortest < 0) {
                EXPECT_EQ((int)Prop_get_status(prop), 2) << shown(p);
                EXPECT_EQ(out.substr(out.size() - 8), "is true\n");
                EXPECT_EQ(registered.size(), before);
                continue;
            }
            EXPECT_EQ((int)Prop_get_status(prop), 3) << shown(p);
            ASSERT_EQ(registered.size(), before + 1);
            EXPECT_EQ(Prop_get_trace(prop), (int)registered.size());
            EXPECT_EQ(mc_test::fake(registered.back())->description, "AG Only counterexample");
            EXPECT_TRUE(is_shortest_counterexample(m, p, false, registered.back())) << shown(p);
            EXPECT_NE(out.find("is false\n-- as demonstrated by the following execution sequence\n"
                               "[trace "),
                      std::string::npos)
                << out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, AgOnlyModelTest, ::testing::ValuesIn(fsm_test::fixtures),
                         fsm_test::fixture_name);

TEST_F(AgOnlyTest, FormulasItCannotDecideAreRefused) {
    ASSERT_NO_FATAL_FAILURE(load_with_be("MODULE main\n"
                                         "VAR x : 0..3;\n"
                                         "ASSIGN init(x) := 0; next(x) := (x + 1) mod 4;\n"));
    publish_encoding();
    SexpFsm_ptr sexp = scalar_fsm();
    BddFsm_ptr fsm = bdd_fsm(sexp);
    node_ptr p = flat("x < 3");
    node_ptr q = flat("x > 0");
    node_ptr ag_p = find(AG, p);
    // AG under a negation or a disjunction (true as a whole although AG p is false), a conjunct
    // without AG, nested temporal operators.
    const node_ptr refused[] = {find(NOT, ag_p),
                                find(OR, ag_p, find(TRUE)),
                                find(IMPLIES, ag_p, q),
                                find(AND, ag_p, q),
                                p,
                                find(AG, find(EX, p))};
    for (node_ptr formula : refused) {
        Prop_ptr prop = invariant(formula, sexp, fsm);
        take_errors();
        Mc_CheckAGOnlySpec(env, handle(prop));
        EXPECT_EQ((int)Prop_get_status(prop), 1) << shown(formula);
        EXPECT_EQ(take_output(), "");
        EXPECT_EQ(take_errors(), "\n********   WARNING   ********\nThe specification " +
                                     shown(formula) +
                                     "  \nis not an AG-only formula: Skipped\n******** END "
                                     "WARNING ********\n");
    }
    // The core form of a property joins AG p & AG q into AG (p & q) and AG AG p into AG p.
    for (node_ptr formula : {find(AND, ag_p, find(AG, q)), find(AG, find(AG, p))}) {
        Prop_ptr joined = invariant(formula, sexp, fsm);
        Mc_CheckAGOnlySpec(env, handle(joined));
        EXPECT_EQ((int)Prop_get_status(joined), 3) << shown(formula);
        take_output();
    }
    // One AG, possibly under conjunctions in contexts, is decided.
    Prop_ptr prop = invariant(find(CONTEXT, nullptr, ag_p), sexp, fsm);
    Mc_CheckAGOnlySpec(env, handle(prop));
    EXPECT_EQ((int)Prop_get_status(prop), 3);
    take_output();
    // Without counterexamples only the verdict.
    unset_counter_examples(opts);
    size_t before = registered.size();
    Prop_ptr bare = invariant(ag_p, sexp, fsm);
    Mc_CheckAGOnlySpec(env, handle(bare));
    EXPECT_EQ(take_output(), "-- specification " + shown(ag_p) + "  is false\n");
    EXPECT_EQ(registered.size(), before);
    set_counter_examples(opts);
}

} // namespace
