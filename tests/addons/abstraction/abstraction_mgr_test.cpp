// The abstraction manager: its abstract environment, predicates and mirrors, make and unmake
// with a stand-in engine, and its life through the add-on start-up.

#include "tests/addons/abstraction/abstraction_env.h"

#include "core/compile/FlatHierarchy.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/fsm/bdd/FairnessList.h"
#include "core/utils/bimap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One variable of each kind a mirror can copy: state, input and frozen, plus a word whose bits can
// be mirrored one by one. The modulo keeps x in its range, since x = 3 steps to (3 + 1) mod 4 = 0,
// and b takes the value that i had one step earlier.
const char* const kMgrModel = "MODULE main\n"
                              "VAR\n"
                              "  x : 0..3;\n"
                              "  b : boolean;\n"
                              "  w : unsigned word[3];\n"
                              "IVAR\n"
                              "  i : boolean;\n"
                              "FROZENVAR\n"
                              "  f : boolean;\n"
                              "ASSIGN\n"
                              "  init(x) := 0;\n"
                              "  next(x) := (x + 1) mod 4;\n"
                              "  next(b) := i;\n";

// What the stand-in engine built last: initially the first predicate's variable, then it
// toggles.
struct StandIn {
    // Engine runs since SetUp, so a test can tell how many makes reached the engine.
    int calls = 0;
    // Set and freed together with trans, which is why forget() tests this pointer alone. Both
    // belong to the manager in dd.
    bdd_ptr init = nullptr;
    bdd_ptr trans = nullptr;
    DDMgr_ptr dd = nullptr;
    // Has to run while dd is still alive, so before the abstract environment is reset or torn
    // down. Clearing the pointers makes a second call harmless, which matters because TearDown
    // calls it again after a test has done so.
    void forget() {
        if (init != nullptr) {
            bdd_free(dd, init);
            bdd_free(dd, trans);
        }
        init = trans = nullptr;
    }
};
// Global because the engine is installed as a plain function pointer and has no other way to hand
// its results to a test.
StandIn stand_in;

// Uses only the abstract environment and the predicate map. It reads the first predicate without
// checking that there is one, so a test must add a predicate before its first make.
BddFsm_ptr stand_in_engine(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract, BiMap_ptr predicates,
                           NodeList_ptr mirrors, SexpFsm_ptr fsm, const void* options) {
    (void)concrete;
    (void)mirrors;
    (void)fsm;
    (void)options;
    ++stand_in.calls;
    // Frees the BDDs of the previous make with the manager they came from, so it must come before
    // dd is overwritten below.
    stand_in.forget();
    auto enc = (BddEnc_ptr)BrannocEnv_get_value(abstract, ENV_BDD_ENCODER);
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(abstract, ENV_NODE_MGR);
    stand_in.dd = (DDMgr_ptr)BrannocEnv_get_value(abstract, ENV_DD_MGR);
    // The codomain of the map holds the abstract variables and the domain the concrete predicates,
    // so v is the Boolean variable that stands for the first predicate.
    node_ptr v = NodeList_get_elem_at(BiMap_codomain(predicates),
                                      NodeList_get_first_iter(BiMap_codomain(predicates)));
    // Builds next(v) <-> !v. With v true initially, the machine runs true, false, true and so on,
    // and neither BDD is a constant that a wrong result could match by chance.
    node_ptr toggle =
        NodeMgr_find_node(nodes, IFF, NodeMgr_find_node(nodes, NEXT, v, nullptr),
                          NodeMgr_find_node(nodes, NOT, v, nullptr));
    stand_in.init = BddEnc_expr_to_bdd(enc, v, nullptr);
    stand_in.trans = BddEnc_expr_to_bdd(enc, toggle, nullptr);
    // The two BDDs stay referenced by stand_in after the call, so a test can compare them with
    // what the manager publishes.
    return abstraction_bddfsm_from_bdd(abstract, stand_in.init, stand_in.trans,
                                       JusticeList_create(stand_in.dd),
                                       CompassionList_create(stand_in.dd));
}

// Every make in these tests that asks for the zent() options runs stand_in_engine, so the tests
// exercise the manager's own bookkeeping against a machine known in advance.
class AbstractionMgrTest : public AbstractionEnv {
protected:
    void SetUp() override {
        AbstractionEnv::SetUp();
        EntryPoints_abstraction().Abstraction_Zent_bddfsm_from_sexpfsm = stand_in_engine;
        // Overwrites the pointers without freeing them, which is right only because TearDown of
        // the previous test has already called forget().
        stand_in = StandIn();
    }
    void TearDown() override {
        // The base TearDown shuts the add-ons down, and the BDDs must be released before their
        // manager can go.
        stand_in.forget();
        AbstractionEnv::TearDown();
    }

public:
    // Default options with only the engine changed, so that make goes through the entry point
    // replaced in SetUp.
    AbstractionOpts zent() {
        AbstractionOpts options = Abstraction_get_default(opts);
        options.engine = ABSTRACTION_ENGINE_ZENT;
        return options;
    }
    // Reports the keys in the fixed order of the loop, not in the order of publication. Expected
    // lists must use the same order, because vectors compare element by element.
    std::vector<std::string> published() {
        std::vector<std::string> keys;
        for (const char* key : {ENV_BDD_FSM, ENV_SEXP_FSM, ENV_BOOL_FSM, ENV_FLAT_HIERARCHY}) {
            if (BrannocEnv_has_value(abs_env(), key)) {
                keys.emplace_back(key);
            }
        }
        return keys;
    }
    // Between a make and the next unmake no layer is open and the name is null. A std::string
    // cannot be built from null, hence the placeholder.
    std::string layer() {
        const char* name = abstractionmgr_get_current_layer_name(mgr());
        return name != nullptr ? name : "<none>";
    }
};

TEST_F(AbstractionMgrTest, StartStopAndResetLeaveOneFreshManager) {
    // A void lambda, as ASSERT_NE needs. A failed assertion leaves only the lambda, not the test.
    // The manager is fetched anew on each call, so the second check looks at the one present after
    // the reset.
    auto check_fresh = [&] {
        AbstractionMgr_ptr m = mgr();
        ASSERT_NE(nullptr, m);
        EXPECT_EQ(2, AbstractionMgr_get_input_mask(m));
        // 7 is 1 + 2 + 4, that is the BDD, s-expression and Boolean outputs all asked for.
        EXPECT_EQ(7, AbstractionMgr_get_output_mask(m));
        EXPECT_FALSE(AbstractionMgr_has_been_made(m));
        EXPECT_EQ(0, NodeList_get_length(abstractionmgr_get_predicates(m)));
        EXPECT_EQ(0, NodeList_get_length(abstractionmgr_get_mirrors(m)));
        EXPECT_EQ("model00", layer());
        EXPECT_TRUE(SymbTable_is_layer_in_class(abs_st(), "model00", "Model Class"));
        EXPECT_STREQ("Model Class", SymbTable_get_default_layers_class_name(abs_st()));
        EXPECT_EQ(env, AbstractionMgr_get_concrete_environment(m));
        // Shared with the concrete environment.
        for (const char* key : {ENV_ERROR_MANAGER, ENV_STREAM_MANAGER, ENV_LOGGER}) {
            EXPECT_EQ(BrannocEnv_get_value(env, key), BrannocEnv_get_value(abs_env(), key));
        }
        EXPECT_NE(BrannocEnv_get_value(env, ENV_NODE_MGR),
                  BrannocEnv_get_value(abs_env(), ENV_NODE_MGR));
        OptsHandler_ptr abs_opts =
            (OptsHandler_ptr)BrannocEnv_get_value(abs_env(), ENV_OPTS_HANDLER);
        EXPECT_EQ(0, get_bdd_static_order_heuristics(abs_opts));
    };
    cmp_struct_ptr flags = cmps;
    check_fresh();
    build(kMgrModel);
    // Together with the make below this gives the reset something to undo: a predicate, a closed
    // layer and the made state.
    AbstractionMgr_add_predicate(mgr(), expr("x < 2"));
    AbstractionMgr_make(mgr(), zent());
    // The reset replaces the abstract environment, so the BDDs built in its manager are dropped
    // first.
    stand_in.forget();
    Addons_Reset(env);
    check_fresh();
    // The concrete environment keeps its compile flags.
    EXPECT_EQ(flags, cmps);
}

TEST_F(AbstractionMgrTest, PredicatesAndMirrorsMapBothWays) {
    build(kMgrModel);
    AbstractionMgr_ptr m = mgr();
    // expr() returns a shared, normalized node, so the same text gives the same pointer again. The
    // pointer comparisons and the repeated expr("f") calls below rely on this.
    node_ptr small = expr("x < 2");
    node_ptr big = expr("x > 2");
    AbstractionMgr_add_predicate_with_name(m, small, "small");
    AbstractionMgr_add_input_predicate(m, big);
    node_ptr small_var = AbstractionMgr_get_abstract_variable(m, small);
    node_ptr big_var = AbstractionMgr_get_abstract_variable(m, big);
    ASSERT_NE(nullptr, small_var);
    ASSERT_NE(nullptr, big_var);
    EXPECT_TRUE(SymbTable_is_symbol_state_var(abs_st(), small_var));
    EXPECT_TRUE(SymbTable_is_symbol_input_var(abs_st(), big_var));
    EXPECT_TRUE(SymbTable_is_symbol_bool_var(abs_st(), big_var));
    EXPECT_EQ(small, AbstractionMgr_get_predicate(m, small_var));
    // This lookup goes from the abstract variable to the concrete predicate only. Given the
    // concrete side, it finds nothing.
    EXPECT_EQ(nullptr, AbstractionMgr_get_predicate(m, small));
    EXPECT_TRUE(AbstractionMgr_has_predicate(m, small));
    EXPECT_FALSE(AbstractionMgr_has_predicate(m, expr("x = 1")));

    node_ptr b = expr("b");
    AbstractionMgr_add_mirror(m, b);
    node_ptr abs_b = AbstractionMgr_get_abstract_variable(m, b);
    EXPECT_TRUE(AbstractionMgr_has_mirror(m, b));
    // The query accepts either side of the pair, the concrete variable or its abstract
    // counterpart.
    EXPECT_TRUE(AbstractionMgr_has_mirror(m, abs_b));
    EXPECT_FALSE(AbstractionMgr_has_mirror(m, expr("f")));
    EXPECT_EQ(nullptr, AbstractionMgr_get_abstract_variable(m, expr("f")));
    EXPECT_TRUE(SymbTable_is_symbol_state_var(abs_st(), abs_b));
    AbstractionMgr_add_mirror(m, expr("f"));
    AbstractionMgr_add_mirror(m, expr("i"));
    // A mirror keeps the kind of its concrete variable: b became a state variable, f stays frozen
    // and i stays an input.
    EXPECT_TRUE(SymbTable_is_symbol_frozen_var(abs_st(), AbstractionMgr_get_abstract_variable(m, expr("f"))));
    EXPECT_TRUE(SymbTable_is_symbol_input_var(abs_st(), AbstractionMgr_get_abstract_variable(m, expr("i"))));

    // Lists in insertion order.
    NodeList_ptr preds = abstractionmgr_get_predicates(m);
    ASSERT_EQ(2, NodeList_get_length(preds));
    EXPECT_EQ(small, NodeList_get_elem_at(preds, NodeList_get_first_iter(preds)));

    AbstractionMgr_ptr copy = abstractionmgr_copy(m);
    EXPECT_EQ(2, NodeList_get_length(abstractionmgr_get_predicates(copy)));
    EXPECT_EQ(3, NodeList_get_length(abstractionmgr_get_mirrors(copy)));
    BrannocEnv_ptr copy_env = AbstractionMgr_get_abstract_environment(copy);
    auto copy_st = (SymbTable_ptr)BrannocEnv_get_value(copy_env, ENV_SYMB_TABLE);
    // The variable is asked from the copy and looked up in the copy's own symbol table, with the
    // same concrete node as key.
    EXPECT_TRUE(SymbTable_is_symbol_input_var(
        copy_st, AbstractionMgr_get_abstract_variable(copy, big)));
    // The test owns the copy and destroys it, while the manager in the environment is left to the
    // add-on shutdown.
    AbstractionMgr_destroy(copy);
}

// Two bits of one word declare the word once; each bit maps to the abstract bit of its index.
TEST_F(AbstractionMgrTest, MirroredBitsDeclareTheirWordOnce) {
    build(kMgrModel);
    AbstractionMgr_ptr m = mgr();
    auto bool_enc = (BoolEnc_ptr)BrannocEnv_get_value(env, ENV_BOOL_ENCODER);
    NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, expr("w"));
    ASSERT_EQ(3, NodeList_get_length(bits));
    ListIter_ptr first = NodeList_get_first_iter(bits);
    node_ptr bit_a = NodeList_get_elem_at(bits, first);
    node_ptr bit_b = NodeList_get_elem_at(bits, ListIter_get_next(first));
    // Only the list is released here. Both bit nodes were read out before, because the iterators
    // are useless once it is gone.
    NodeList_destroy(bits);
    int vars_before = SymbTable_get_vars_num(abs_st());
    AbstractionMgr_add_mirror(m, bit_a);
    AbstractionMgr_add_mirror(m, bit_b);
    // The second bit finds its word already declared, so the count grows by one and not by two.
    EXPECT_EQ(vars_before + 1, SymbTable_get_vars_num(abs_st()));
    auto abs_bool = (BoolEnc_ptr)BrannocEnv_get_value(abs_env(), ENV_BOOL_ENCODER);
    for (node_ptr bit : {bit_a, bit_b}) {
        node_ptr abs_bit = AbstractionMgr_get_abstract_variable(m, bit);
        ASSERT_NE(nullptr, abs_bit);
        EXPECT_EQ(BIT, node_get_type(abs_bit));
        // Each index comes from the encoder of its own environment, so the test compares positions
        // within the word and not nodes.
        EXPECT_EQ(BoolEnc_get_index_from_bit(bool_enc, bit),
                  BoolEnc_get_index_from_bit(abs_bool, abs_bit));
        // The first child of a BIT node is the word variable that it belongs to.
        EXPECT_TRUE(SymbTable_is_symbol_state_var(abs_st(), car(abs_bit)));
    }
    // The mirror list records what was asked for, two bits, although they share one declared word.
    EXPECT_EQ(2, NodeList_get_length(abstractionmgr_get_mirrors(m)));
}

// For each output mask exactly the asked outputs are published; the hierarchy holds the
// engine's initial states and transition relation; unmake withdraws them.
TEST_F(AbstractionMgrTest, MakePublishesExactlyTheAskedOutputs) {
    build(kMgrModel);
    AbstractionMgr_add_predicate(mgr(), expr("x < 2"));
    AbstractionMgr_add_mirror(mgr(), expr("b"));
    struct Row {
        int mask;
        std::vector<std::string> keys;
    };
    // Masks 1, 2 and 4 ask for one machine each, and 7 for all three. The flat hierarchy has no
    // bit of its own: it comes with mask 2 or 4 but not with 1 alone. The keys follow the order
    // used by published().
    const std::vector<Row> rows = {
        {1, {ENV_BDD_FSM}},
        {2, {ENV_SEXP_FSM, ENV_FLAT_HIERARCHY}},
        {4, {ENV_BOOL_FSM, ENV_FLAT_HIERARCHY}},
        {7, {ENV_BDD_FSM, ENV_SEXP_FSM, ENV_BOOL_FSM, ENV_FLAT_HIERARCHY}},
    };
    auto abs_enc = [&] { return (BddEnc_ptr)BrannocEnv_get_value(abs_env(), ENV_BDD_ENCODER); };
    auto abs_dd = [&] { return (DDMgr_ptr)BrannocEnv_get_value(abs_env(), ENV_DD_MGR); };
    for (const Row& row : rows) {
        AbstractionMgr_set_output_mask(mgr(), row.mask);
        EXPECT_EQ(0, AbstractionMgr_make(mgr(), zent()));
        EXPECT_TRUE(AbstractionMgr_has_been_made(mgr()));
        EXPECT_EQ(row.keys, published()) << row.mask;
        // The make closes the current layer, and the next one opens only with the unmake.
        EXPECT_EQ("<none>", layer());
        if (BrannocEnv_has_value(abs_env(), ENV_FLAT_HIERARCHY)) {
            auto h = (FlatHierarchy_ptr)BrannocEnv_get_value(abs_env(), ENV_FLAT_HIERARCHY);
            bdd_ptr init = BddEnc_expr_to_bdd(abs_enc(), FlatHierarchy_get_init(h), nullptr);
            bdd_ptr trans = BddEnc_expr_to_bdd(abs_enc(), FlatHierarchy_get_trans(h), nullptr);
            // Comparing pointers is enough, because within one manager equal functions are the
            // same BDD node.
            EXPECT_EQ(stand_in.init, init) << row.mask;
            EXPECT_EQ(stand_in.trans, trans) << row.mask;
            // Each conversion returned its own reference, separate from the ones held by stand_in.
            bdd_free(abs_dd(), init);
            bdd_free(abs_dd(), trans);
            // The state variables of the model layers, the mirror among them.
            EXPECT_EQ(2, Set_GiveCardinality(FlatHierarchy_get_vars(h)));
        }
        // What the mask says after the make does not change what unmake withdraws.
        AbstractionMgr_set_output_mask(mgr(), 7 - row.mask);
        EXPECT_EQ(0, AbstractionMgr_unmake(mgr()));
        EXPECT_TRUE(published().empty()) << row.mask;
        EXPECT_FALSE(AbstractionMgr_has_been_made(mgr()));
    }
    EXPECT_EQ(4, stand_in.calls);
    // Each make and unmake pair moves on by one layer, so four rows lead from model00 to model04.
    EXPECT_EQ("model04", layer());
}

// The count is chosen to pass from two digits to three: the number is padded to two places, and
// after model99 the name simply grows.
TEST_F(AbstractionMgrTest, HundredAndOneCyclesOpenModel101) {
    build(kMgrModel);
    AbstractionMgr_add_predicate(mgr(), expr("x < 2"));
    AbstractionMgr_set_output_mask(mgr(), 1);
    for (int i = 0; i < 101; ++i) {
        AbstractionMgr_make(mgr(), zent());
        AbstractionMgr_unmake(mgr());
    }
    EXPECT_EQ("model101", layer());
    EXPECT_TRUE(SymbTable_is_layer_in_class(abs_st(), "model100", "Model Class"));
    // The make timer ran once per make; its line and the hybrid engine's two.
    test_support::CapturedFile bench;
    Abstraction_print_benchmark(env, bench.get());
    Abstraction_Hybrid_print_benchmark(env, bench.get());
    std::string lines = bench.text();
    EXPECT_EQ(3, std::count(lines.begin(), lines.end(), '\n')) << lines;
    // A find result of 0 means that the text starts with this prefix.
    EXPECT_EQ(0u, lines.find("model.smv # ")) << lines;
    // Without a make an unmake changes nothing.
    EXPECT_EQ(0, AbstractionMgr_unmake(mgr()));
    EXPECT_EQ("model101", layer());
}

TEST_F(AbstractionMgrTest, MisuseIsACatchableLibraryError) {
    build(kMgrModel);
    AbstractionMgr_ptr m = mgr();
    AbstractionMgr_add_predicate(m, expr("x < 2"));
    AbstractionMgr_set_output_mask(m, 1);
    ASSERT_EQ(0, AbstractionMgr_make(m, zent()));
    // From a make until its unmake the manager is closed to changes: a second make, a new
    // predicate and a new mirror all raise.
    EXPECT_TRUE(raises([&] { AbstractionMgr_make(m, zent()); }));
    EXPECT_TRUE(raises([&] { AbstractionMgr_add_predicate(m, expr("x = 1")); }));
    EXPECT_TRUE(raises([&] { AbstractionMgr_add_mirror(m, expr("b")); }));
    // The refused predicate must not have been recorded before the error was raised.
    EXPECT_FALSE(AbstractionMgr_has_predicate(m, expr("x = 1")));
    AbstractionMgr_unmake(m);
    // Empties the captured errors, so that the searches below see only the message of their own
    // step.
    take_errors();

    // An input mask outside 1 and 2 stops before anything is committed.
    AbstractionMgr_set_input_mask(m, 4);
    EXPECT_TRUE(raises([&] { AbstractionMgr_make(m, zent()); }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
    // The one successful cycle above led from model00 to model01. The failed make must leave that
    // layer open, not use it up.
    EXPECT_EQ("model01", layer());
    // The BDD engine with the s-expression input, and an unknown engine.
    AbstractionMgr_set_input_mask(m, 2);
    AbstractionOpts bdd = zent();
    bdd.engine = ABSTRACTION_ENGINE_BDD;
    EXPECT_TRUE(raises([&] { AbstractionMgr_make(m, bdd); }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
    EXPECT_FALSE(AbstractionMgr_has_been_made(m));
    // The manager still takes predicates after a failed make.
    AbstractionMgr_add_predicate(m, expr("x = 1"));
    EXPECT_TRUE(AbstractionMgr_has_predicate(m, expr("x = 1")));
    // A mirror of something that is no variable.
    EXPECT_TRUE(raises([&] { AbstractionMgr_add_mirror(m, expr("x = 1")); }));
}

// Not covered by the fixture's SetUp, so the test that counts calls sets it to zero itself.
int expr_stand_in_calls = 0;

// Ignores the expression and answers with the abstract variable of the first predicate. The result
// is easy to recognise, and a repeated call shows up only in the counter. At least one predicate
// must exist.
node_ptr expr_stand_in(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract, BiMap_ptr predicates,
                       NodeList_ptr mirrors, node_ptr expr, const void* options) {
    (void)concrete;
    (void)abstract;
    (void)mirrors;
    (void)expr;
    (void)options;
    ++expr_stand_in_calls;
    return BiMap_get(predicates, NodeList_get_elem_at(BiMap_domain(predicates),
                                                      NodeList_get_first_iter(BiMap_domain(predicates))));
}

// A null result drives the manager into its error path for engines that cannot abstract an
// expression.
bdd_ptr hybrid_gives_nothing(BrannocEnv_ptr, BrannocEnv_ptr, BiMap_ptr, NodeList_ptr, node_ptr,
                             const void*) {
    return nullptr;
}

TEST_F(AbstractionMgrTest, AbstractExpressionsAreCachedUntilThePrecisionGrows) {
    build(kMgrModel);
    AbstractionMgr_ptr m = mgr();
    // Installed for this test only, since the base TearDown puts back all saved entry points.
    EntryPoints_abstraction().Abstraction_Zent_expr_from_expr = expr_stand_in;
    EntryPoints_abstraction().Abstraction_Hybrid_bdd_from_expr = hybrid_gives_nothing;
    expr_stand_in_calls = 0;
    AbstractionMgr_add_predicate(m, expr("x < 2"));
    AbstractionExprOpts options = AbstractionOpts_expr_opts(zent());
    node_ptr e = expr("x < 2 & b");
    node_ptr first = AbstractionMgr_get_abstract_expression(m, e, options);
    EXPECT_EQ(AbstractionMgr_get_abstract_variable(m, expr("x < 2")), first);
    EXPECT_EQ(first, AbstractionMgr_get_abstract_expression(m, e, options));
    // The second request was answered from the cache, so the engine ran once for two calls.
    EXPECT_EQ(1, expr_stand_in_calls);
    // A new mirror makes the abstraction more precise, so the cached answer no longer counts and
    // the same expression reaches the engine again.
    AbstractionMgr_add_mirror(m, expr("b"));
    AbstractionMgr_get_abstract_expression(m, e, options);
    EXPECT_EQ(2, expr_stand_in_calls);
    // The hybrid engine gives no BDD for an expression.
    options.engine = ABSTRACTION_ENGINE_HYBRID;
    // x = 3 has not been requested before, so no cached answer can hide the error.
    EXPECT_TRUE(raises([&] { AbstractionMgr_get_abstract_expression(m, expr("x = 3"), options); }));
    EXPECT_NE(std::string::npos,
              take_errors().find("expression abstraction is not supported by the hybrid engine"));
    options.engine = ABSTRACTION_ENGINE_STRUCTURAL;
    EXPECT_TRUE(raises([&] { AbstractionMgr_get_abstract_expression(m, expr("x = 3"), options); }));
}

} // namespace
