// The BE machine against the BDD machine: INIT, INVAR, TRANS and every kept justice constraint of
// the Boolean machines of the fixtures agree with the BDDs of the same expressions under every
// assignment of the bits; the fairness filter, copies and products.

#include "tests/core/fsm/be_fsm_env.h"
#include "tests/core/fsm/fsm_fixtures.h"

#include "core/bmc/bmc_conv.h"
#include "core/bmc/bmc_utils.h"
#include "core/compile/FlatHierarchy.h"
#include "core/opt/opt.h"

namespace {

using fsm_test::Fixture;

// Builds the BE form of a machine and holds it against a second source of truth: BDDs of the same
// expressions in the parameterised suite, hand-made fairness lists in the filter suite. Every test
// that needs a machine calls load_with_be first, because the encoding and the BE manager are
// created there and everything later uses them. Machines go through keep_be_fsm, so that TearDown
// destroys them before the encoding they were built on.
class BeFsmTest : public BeFsmEnv, public ::testing::WithParamInterface<Fixture> {};

TEST_P(BeFsmTest, AgreesWithTheBddsOfTheBooleanMachine) {
    ASSERT_NO_FATAL_FAILURE(load_with_be(GetParam().model));
    BoolSexpFsm_ptr boolean = boolean_fsm();
    SexpFsm_ptr sexp = SEXP_FSM(boolean);
    BeFsm_ptr fsm = keep_be_fsm(BeFsm_create_from_sexp_fsm(be_enc, sexp));
    EXPECT_EQ(BeFsm_get_be_encoding(fsm), be_enc);
    // agree tries all assignments of these bits, so its cost doubles with each one: 10 bits mean
    // 1024 assignments, done as 16 circuit passes of 64 lanes. Above 22 bits it fails instead of
    // running.
    std::vector<Bit> bits = model_bits();
    struct Part {
        const char* what;
        be_ptr be;
        node_ptr expr;
    };
    for (const Part& part : {Part{"INIT", BeFsm_get_init(fsm), SexpFsm_get_init(sexp)},
                             Part{"INVAR", BeFsm_get_invar(fsm), SexpFsm_get_invar(sexp)},
                             Part{"TRANS", BeFsm_get_trans(fsm), SexpFsm_get_trans(sexp)}}) {
        bdd_ptr bdd = to_bdd(part.expr);
        EXPECT_TRUE(agree(part.be, bdd, bits)) << part.what;
    }
    // The two justice lists are walked in step, which fixes order as well as content. The
    // assertion in the loop stops before car of an exhausted list, and the null check after it
    // catches surplus BE entries.
    node_ptr fairness = BeFsm_get_fairness_list(fsm);
    for (node_ptr justice = SexpFsm_get_justice(sexp); justice != nullptr; justice = cdr(justice)) {
        ASSERT_NE(fairness, nullptr);
        EXPECT_TRUE(agree((be_ptr)car(fairness), to_bdd(car(justice)), bits)) << "JUSTICE";
        fairness = cdr(fairness);
    }
    EXPECT_EQ(fairness, nullptr);

    // A copy shares everything; a product conjoins and puts the other's fairness in front.
    BeFsm_ptr copy = keep_be_fsm(BeFsm_copy(fsm));
    EXPECT_EQ(BeFsm_get_fairness_list(copy), BeFsm_get_fairness_list(fsm));
    EXPECT_EQ(BeFsm_get_trans(copy), BeFsm_get_trans(fsm));
    // p and its negation q are used so that INIT and TRANS (p) cannot be confused with INVAR (q),
    // and so that the order of the two fairness entries shows.
    be_ptr p = BeEnc_index_to_var(be_enc, bits[0].be_index);
    be_ptr q = Be_Not(mgr, p);
    node_ptr other_fairness =
        NodeMgr_cons(nodes, (node_ptr)p, NodeMgr_cons(nodes, (node_ptr)q, nullptr));
    BeFsm_ptr other = keep_be_fsm(BeFsm_create(be_enc, p, q, p, other_fairness));
    // The product is written into copy. fsm keeps its own formulas and therefore supplies the left
    // operands of the expectations below.
    BeFsm_apply_synchronous_product(copy, other);
    // Comparing pointers is enough because the manager shares equal nodes: building the same
    // conjunction again yields the same BE.
    EXPECT_EQ(BeFsm_get_init(copy), Be_And(mgr, BeFsm_get_init(fsm), p));
    EXPECT_EQ(BeFsm_get_invar(copy), Be_And(mgr, BeFsm_get_invar(fsm), q));
    EXPECT_EQ(BeFsm_get_trans(copy), Be_And(mgr, BeFsm_get_trans(fsm), p));
    node_ptr product_fairness = BeFsm_get_fairness_list(copy);
    ASSERT_NE(product_fairness, nullptr);
    // The other machine's list [p, q] comes out reversed, so the result reads q, p, then the very
    // list fsm holds, not a duplicate of it.
    EXPECT_EQ((be_ptr)car(product_fairness), q);
    EXPECT_EQ((be_ptr)car(cdr(product_fairness)), p);
    EXPECT_EQ(cdr(cdr(product_fairness)), BeFsm_get_fairness_list(fsm));
}

INSTANTIATE_TEST_SUITE_P(Models, BeFsmTest, ::testing::ValuesIn(fsm_test::fixtures),
                         fsm_test::fixture_name);

class BeFsmFilterTest : public BeFsmEnv {};

TEST_F(BeFsmFilterTest, TemporalJusticeConstraintsAreLeftOut) {
    ASSERT_NO_FATAL_FAILURE(load_with_be("MODULE main\n"
                                         "VAR x : boolean; y : boolean;\n"
                                         "ASSIGN next(x) := y;\n"));
    SexpFsm_ptr sexp = SEXP_FSM(boolean_fsm());
    node_ptr x = name("x");
    node_ptr y = name("y");
    node_ptr temporal = find(EX, x);
    // The list must be replaced before the BE machine is created, since the filter runs during
    // that creation. EX x sits at position 1, the index the warning names.
    FlatHierarchy_set_justice(SexpFsm_get_hierarchy(sexp), list({x, temporal, find(NOT, y)}));
    set_verbose_level(opts, 1);
    BeFsm_ptr fsm = nullptr;
    std::string log = logged([&] { fsm = keep_be_fsm(BeFsm_create_from_sexp_fsm(be_enc, sexp)); });
    EXPECT_EQ(log, "Warning!\n  One offending fairness formula contains one or more temporal "
                   "operators.\n  The offending formula has been found at index [1] into the "
                   "fairness list.\n  (The first formula is located at index zero.)\n  The "
                   "invalid formula will be ignored.\n");
    node_ptr fairness = BeFsm_get_fairness_list(fsm);
    ASSERT_NE(fairness, nullptr);
    // x and y are Boolean variables, so their untimed BEs can be looked up by name. The survivors
    // x and !y keep their relative order.
    EXPECT_EQ((be_ptr)car(fairness), BeEnc_name_to_untimed(be_enc, x));
    ASSERT_NE(cdr(fairness), nullptr);
    EXPECT_EQ((be_ptr)car(cdr(fairness)), Be_Not(mgr, BeEnc_name_to_untimed(be_enc, y)));
    EXPECT_EQ(cdr(cdr(fairness)), nullptr);
}

TEST_F(BeFsmFilterTest, EveryPropositionalMemberIsKeptAndEveryOffenderNamed) {
    ASSERT_NO_FATAL_FAILURE(load_with_be("MODULE main\nVAR x : boolean;\n"));
    node_ptr x = name("x");
    node_ptr temporal = find(AG, x);
    // Longer than the 2047 members a fixed array once held.
    const int length = 3000;
    node_ptr members = nullptr;
    // Cons adds at the front, so counting down puts member i at position i. The offenders at 5 and
    // 2500 lie on either side of 2047.
    for (int i = length - 1; i >= 0; --i) {
        members = NodeMgr_cons(nodes, i == 5 || i == 2500 ? temporal : x, members);
    }
    std::string log;
    node_ptr kept = nullptr;
    set_verbose_level(opts, 0);
    // At level 0 the offenders are still dropped, only silently: 3000 members give 2998.
    log = logged([&] { kept = Bmc_CheckFairnessListForPropositionalFormulae(env, members); });
    EXPECT_EQ(log, "");
    int count = 0;
    for (node_ptr l = kept; l != nullptr; l = cdr(l)) {
        EXPECT_EQ(car(l), x);
        ++count;
    }
    EXPECT_EQ(count, length - 2);
    free_list(nodes, kept);

    set_verbose_level(opts, 1);
    log = logged([&] { kept = Bmc_CheckFairnessListForPropositionalFormulae(env, members); });
    EXPECT_NE(log.find("Warning!\n  2 offending fairness formulae contain one or more temporal "
                       "operators.\n  The offending formulae have been found at indexes [5, "
                       "2500] into the fairness list.\n  (The first formula is located at index "
                       "zero.)\n  All invalid formulae will be ignored.\n"),
              std::string::npos)
        << log;
    // Each call returns a new list that the caller frees. The input is left intact, which is why
    // members serves both calls and is freed once at the end.
    free_list(nodes, kept);
    free_list(nodes, members);
    EXPECT_EQ(Bmc_CheckFairnessListForPropositionalFormulae(env, nullptr), nullptr);
}

} // namespace
