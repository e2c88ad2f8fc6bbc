// The SMT refiner on hand-built abstract counterexamples: genuine and spurious paths and lassos,
// the fairness test on the loop, the three refinements and weakest preconditions.

#include "tests/addons/abstraction/abstraction_env.h"

#include "addons/src/addons/cegar/refzent/refzent.h"
#include "addons/src/addons/cegar/refzent/refzent_private.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/prop/PropDb.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts up from 0 and stays at 7.
const char* const kCounter = "MODULE main\n"
                             "VAR\n"
                             "  x : 0..7;\n"
                             "ASSIGN\n"
                             "  init(x) := 0;\n"
                             "  next(x) := case x < 7 : x + 1; TRUE : 7; esac;\n";

// One abstract state: the abstract variable of a predicate or mirror (by its concrete text) and
// its value, TRUE, FALSE or a number.
using AbstractState = std::vector<std::pair<const char*, const char*>>;

const int kMethods[] = {REFZENT_ITP, REFZENT_WP, REFZENT_UC};

class RefzentTest : public AbstractionEnv {
protected:
    void TearDown() override {
        if (refiner != nullptr) {
            Refzent_destroy(refiner);
        }
        AbstractionEnv::TearDown();
    }

public:
    void setup(const char* model, const char* property, PropType type) {
        build(model);
        auto db = (PropDb_ptr)BrannocEnv_get_value(env, ENV_PROP_DB);
        prop_index = PropDb_prop_parse_and_add(db, st, property, type, nullptr);
        ASSERT_LE(0, prop_index);
    }
    void predicate(const char* text) { AbstractionMgr_add_predicate(mgr(), expr(text)); }
    void mirror(const char* text) { AbstractionMgr_add_mirror(mgr(), expr(text)); }
    node_ptr abstract_var(const char* text) {
        node_ptr var = AbstractionMgr_get_abstract_variable(mgr(), expr(text));
        EXPECT_NE(nullptr, var) << text;
        return var;
    }
    node_ptr abstract_value(const char* text) {
        auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(abs_env(), ENV_EXPR_MANAGER);
        std::string value = text;
        if (value == "TRUE") {
            return ExprMgr_true(exprs);
        }
        if (value == "FALSE") {
            return ExprMgr_false(exprs);
        }
        return ExprMgr_number(exprs, std::stoi(value));
    }
    // An abstract counterexample in the abstract trace manager; its index.
    int abstract_trace(const std::vector<AbstractState>& states, int loopback = -1) {
        NodeList_ptr symbols = NodeList_create();
        for (const auto& [name, value] : states.front()) {
            (void)value;
            NodeList_append(symbols, abstract_var(name));
        }
        Trace_ptr trace = Trace_create(abs_st(), "abstract", TRACE_TYPE_CNTEXAMPLE, symbols, false);
        NodeList_destroy(symbols);
        TraceIter step = Trace_first_iter(trace);
        for (size_t i = 0; i < states.size(); ++i) {
            if (i > 0) {
                step = Trace_append_step(trace);
            }
            for (const auto& [name, value] : states[i]) {
                Trace_step_put_value(trace, step, abstract_var(name), abstract_value(value));
            }
        }
        // Frozen: the loopback is the one given, not every state equal to the last.
        Trace_freeze(trace);
        if (loopback >= 0) {
            Trace_step_force_loopback(trace, Trace_ith_iter(trace, (unsigned)loopback + 1));
        }
        auto traces = (TraceMgr_ptr)BrannocEnv_get_value(abs_env(), ENV_TRACE_MGR);
        return TraceMgr_register_trace(traces, trace);
    }
    void create(int method) {
        if (refiner != nullptr) {
            Refzent_destroy(refiner);
        }
        RefzentCfg cfg;
        Refzent_cfg_init(&cfg);
        EXPECT_EQ(0, cfg.method);
        cfg.method = method;
        refiner = Refzent_create(cfg, mgr(), prop_index);
    }
    std::string text(node_ptr node) {
        char* printed =
            sprint_node((MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER), node);
        std::string result = printed;
        MMfree(printed);
        return result;
    }
    std::vector<std::string> texts(NodeList_ptr list) {
        std::vector<std::string> result;
        for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            result.push_back(text(NodeList_get_elem_at(list, it)));
        }
        return result;
    }
    // The refinement of the current make as texts; the list is released.
    std::vector<std::string> refinement() {
        NodeList_ptr list = Refzent_refinement(refiner);
        std::vector<std::string> result = texts(list);
        NodeList_destroy(list);
        return result;
    }
    bool has_fairness_layer() { return SymbTable_get_layer(st, REFZENT_FAIRNESS_LAYER) != nullptr; }
    node_ptr node(int type, node_ptr left, node_ptr right) {
        return NodeMgr_find_node((NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR), type, left,
                                 right);
    }

    // The trace replays on the concrete BDD model: its first state is initial and every state is
    // in the image of the one before.
    void expect_replays(Trace_ptr trace) {
        auto bdd_enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
        auto fsm = (BddFsm_ptr)BrannocEnv_get_value(env, ENV_BDD_FSM);
        auto dd = (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR);
        auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
        bdd_ptr reachable = BddFsm_get_init(fsm);
        int index = 0;
        for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
             step = TraceIter_get_next(step), ++index) {
            node_ptr state = ExprMgr_true(exprs);
            TraceStepIter iter = Trace_step_iter(trace, step, TRACE_FILTER_STATE_VARS);
            node_ptr var = nullptr;
            node_ptr val = nullptr;
            while (Trace_step_iter_fetch(&iter, &var, &val)) {
                state = ExprMgr_and(exprs, state, ExprMgr_equal(exprs, var, val, st));
            }
            bdd_ptr state_bdd = BddEnc_expr_to_bdd(bdd_enc, state, nullptr);
            bdd_and_accumulate(dd, &state_bdd, reachable);
            EXPECT_FALSE(bdd_is_false(dd, state_bdd)) << "step " << index;
            bdd_free(dd, reachable);
            reachable = BddFsm_get_forward_image(fsm, state_bdd);
            bdd_free(dd, state_bdd);
        }
        bdd_free(dd, reachable);
    }

    int prop_index = -1;
    Refzent_ptr refiner = nullptr;
};

// Atoms are collected after their arguments; duplicates stay.
TEST_F(RefzentTest, AtomsOfExpressions) {
    build("MODULE main\nVAR\n  x : 0..7;\n  b : boolean;\n  c : boolean;\n");
    struct Row {
        const char* expr;
        std::vector<std::string> atoms;
    };
    const Row rows[] = {
        {"x < 4 -> b", {"x < 4", "b"}},
        {"(x < 4 & c) | x < 4", {"x < 4", "c", "x < 4"}},
        {"b", {"b"}},
        {"x + 1 = 3 xor !c", {"x + 1 = 3", "c"}},
        {"TRUE", {"TRUE"}},
        {"case c : b; esac", {"c", "b"}},
    };
    for (const Row& row : rows) {
        NodeList_ptr atoms = NodeList_create();
        cegar_extract_predicates(st, expr(row.expr), atoms);
        EXPECT_EQ(row.atoms, texts(atoms)) << row.expr;
        NodeList_destroy(atoms);
    }
}

TEST_F(RefzentTest, ConcretisationOfAbstractExpressions) {
    build("MODULE main\nVAR\n  x : 0..7;\n  b : boolean;\n");
    predicate("x < 4");
    mirror("b");
    auto abs_exprs = (ExprMgr_ptr)BrannocEnv_get_value(abs_env(), ENV_EXPR_MANAGER);
    node_ptr p = abstract_var("x < 4");
    node_ptr b = abstract_var("b");
    hash_ptr memo = new_assoc();
    EXPECT_EQ(expr("x < 4"), cegar_concretization(mgr(), memo, p));
    EXPECT_EQ(expr("b"), cegar_concretization(mgr(), memo, b));
    EXPECT_EQ("(!(x < 4) | b)",
              text(cegar_concretization(mgr(), memo,
                                        ExprMgr_or(abs_exprs, ExprMgr_not(abs_exprs, p), b))));
    EXPECT_EQ(expr("TRUE"), cegar_concretization(mgr(), memo, ExprMgr_true(abs_exprs)));
    // A number stands for no abstract formula.
    EXPECT_TRUE(raises([&] { cegar_concretization(mgr(), memo, ExprMgr_number(abs_exprs, 3)); }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
    free_assoc(memo);
}

// An invariant's counterexample is genuine exactly when the unrolled path exists; no fairness
// layer is made, and the concrete counterexample replays on the model.
TEST_F(RefzentTest, InvariantCounterexamplesGenuineOrSpurious) {
    setup(kCounter, "x != 3", Prop_Invar);
    set_option("counter_examples", "1");
    predicate("x = 3");
    const std::vector<AbstractState> genuine = {
        {{"x = 3", "FALSE"}}, {{"x = 3", "FALSE"}}, {{"x = 3", "FALSE"}}, {{"x = 3", "TRUE"}}};
    const std::vector<AbstractState> spurious = {{{"x = 3", "FALSE"}}, {{"x = 3", "TRUE"}}};
    int genuine_index = abstract_trace(genuine);
    int spurious_index = abstract_trace(spurious);
    auto traces = (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR);
    for (int method : kMethods) {
        create(method);
        int before = TraceMgr_get_size(traces);
        Refzent_make(refiner, genuine_index);
        EXPECT_TRUE(Refzent_genuine(refiner)) << method;
        EXPECT_FALSE(has_fairness_layer());
        Refzent_unmake(refiner);
        ASSERT_EQ(before + 1, TraceMgr_get_size(traces));
        Trace_ptr concrete = TraceMgr_get_trace_at_index(traces, before);
        EXPECT_STREQ("REFZENT counterexample", Trace_get_desc(concrete));
        EXPECT_EQ(3, Trace_get_length(concrete));
        expect_replays(concrete);

        Refzent_make(refiner, spurious_index);
        EXPECT_FALSE(Refzent_genuine(refiner)) << method;
        EXPECT_FALSE(has_fairness_layer());
        std::vector<std::string> preds = refinement();
        EXPECT_FALSE(preds.empty()) << method;
        for (const std::string& pred : preds) {
            // Untimed concrete formulas.
            EXPECT_EQ(std::string::npos, pred.find('@')) << pred;
        }
        Refzent_unmake(refiner);
        EXPECT_EQ(before + 1, TraceMgr_get_size(traces));
    }
}

// A lasso of the abstract model is followed only by a concrete path that closes the same loop:
// the counter never returns to a state, so F x = 5 has no counterexample, whatever the method.
TEST_F(RefzentTest, LassoNeedsTheConcreteLoop) {
    setup(kCounter, "F x = 5", Prop_Ltl);
    predicate("x = 5");
    const std::vector<AbstractState> lasso = {{{"x = 5", "FALSE"}}, {{"x = 5", "FALSE"}}};
    int index = abstract_trace(lasso, 0);
    for (int method : kMethods) {
        create(method);
        Refzent_make(refiner, index);
        EXPECT_FALSE(Refzent_genuine(refiner)) << method;
        EXPECT_EQ(0, refiner->plain_result);
        refinement();
        Refzent_unmake(refiner);
    }
}

// A toggling Boolean: G !b fails on the lasso F, T, F back to the first state.
TEST_F(RefzentTest, GenuineLassoReplays) {
    setup("MODULE main\nVAR\n  b : boolean;\nASSIGN\n  init(b) := FALSE;\n  next(b) := !b;\n",
          "G !b", Prop_Ltl);
    set_option("counter_examples", "1");
    mirror("b");
    int index = abstract_trace({{{"b", "FALSE"}}, {{"b", "TRUE"}}, {{"b", "FALSE"}}}, 0);
    auto traces = (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR);
    for (int method : kMethods) {
        create(method);
        int before = TraceMgr_get_size(traces);
        Refzent_make(refiner, index);
        EXPECT_TRUE(Refzent_genuine(refiner)) << method;
        // Without fairness constraints the plain result decides.
        EXPECT_TRUE(has_fairness_layer());
        EXPECT_TRUE(refiner->fairness_map.empty());
        EXPECT_EQ(1, refiner->fairness_result);
        Refzent_unmake(refiner);
        EXPECT_FALSE(has_fairness_layer());
        ASSERT_EQ(before + 1, TraceMgr_get_size(traces));
        expect_replays(TraceMgr_get_trace_at_index(traces, before));
    }
}

struct FairnessRow {
    const char* fairness;
    bool genuine;
    std::vector<std::string> refinement;
};

class RefzentFairnessTest : public RefzentTest,
                            public ::testing::WithParamInterface<FairnessRow> {};

// A path that exists but meets a fairness constraint nowhere on its loop is spurious, and the
// refinement returns that constraint; one met on the loop keeps the lasso genuine. s is never
// true, t alternates.
TEST_P(RefzentFairnessTest, FairnessOnTheLoop) {
    const FairnessRow& row = GetParam();
    std::string model = "MODULE main\n"
                        "VAR\n"
                        "  s : boolean;\n"
                        "  t : boolean;\n"
                        "ASSIGN\n"
                        "  init(s) := FALSE;\n"
                        "  next(s) := FALSE;\n"
                        "  init(t) := FALSE;\n"
                        "  next(t) := !t;\n";
    setup((model + row.fairness).c_str(), "G !s", Prop_Ltl);
    mirror("s");
    mirror("t");
    int index = abstract_trace({{{"s", "FALSE"}, {"t", "FALSE"}},
                                {{"s", "FALSE"}, {"t", "TRUE"}},
                                {{"s", "FALSE"}, {"t", "FALSE"}}},
                               0);
    for (int method : kMethods) {
        create(method);
        Refzent_make(refiner, index);
        EXPECT_EQ(row.genuine, Refzent_genuine(refiner)) << method;
        EXPECT_EQ(1, refiner->plain_result);
        ASSERT_EQ(1u, refiner->fairness_map.size());
        EXPECT_EQ("__refzent_cs_0", text(refiner->fairness_map[0].var));
        EXPECT_TRUE(has_fairness_layer());
        if (!row.genuine) {
            EXPECT_EQ(row.refinement, refinement()) << method;
            // A check the solver left undecided names no constraint.
            refiner->fairness_result = -1;
            EXPECT_TRUE(refinement().empty()) << method;
        }
        Refzent_unmake(refiner);
        EXPECT_FALSE(has_fairness_layer());
        EXPECT_TRUE(refiner->fairness_map.empty());
        EXPECT_EQ(-1, refiner->fairness_result);
    }
}

INSTANTIATE_TEST_SUITE_P(Constraints, RefzentFairnessTest,
                         ::testing::Values(FairnessRow{"JUSTICE s;\n", false, {"s"}},
                                           FairnessRow{"JUSTICE t;\n", true, {}},
                                           FairnessRow{"COMPASSION (t, s);\n", false, {"t", "s"}},
                                           FairnessRow{"COMPASSION (s, t);\n", true, {}}));

// A path without loop shows no fair behaviour: under a justice constraint it is not genuine, even
// where the constraint holds, and the constraint is returned.
TEST_F(RefzentTest, PathWithoutLoopIsNotFair) {
    setup("MODULE main\nVAR\n  t : boolean;\nASSIGN\n  init(t) := FALSE;\n  next(t) := !t;\n"
          "JUSTICE t;\n",
          "AG !t", Prop_Ctl);
    mirror("t");
    int index = abstract_trace({{{"t", "FALSE"}}, {{"t", "TRUE"}}});
    for (int method : kMethods) {
        create(method);
        Refzent_make(refiner, index);
        EXPECT_FALSE(Refzent_genuine(refiner)) << method;
        EXPECT_EQ(1, refiner->plain_result);
        EXPECT_EQ(0, refiner->fairness_result);
        EXPECT_EQ(std::vector<std::string>{"t"}, refinement()) << method;
        Refzent_unmake(refiner);
    }
}

// Interpolation over a lasso of k steps: a group per step and one for the loop, k + 1
// interpolants; without a loop a group per step.
TEST_F(RefzentTest, InterpolationGroups) {
    setup(kCounter, "F x = 5", Prop_Ltl);
    predicate("x = 5");
    const std::vector<AbstractState> three = {
        {{"x = 5", "FALSE"}}, {{"x = 5", "FALSE"}}, {{"x = 5", "FALSE"}}};
    struct Row {
        int loopback;
        int groups;
    };
    for (const Row& row : {Row{1, 4}, Row{-1, 3}}) {
        int index = abstract_trace(three, row.loopback);
        create(REFZENT_ITP);
        Refzent_make(refiner, index);
        EXPECT_EQ(row.groups, refiner->group_count);
        EXPECT_EQ((size_t)row.groups, refiner->groups.size());
        if (!Refzent_genuine(refiner)) {
            refinement();
        }
        Refzent_unmake(refiner);
        EXPECT_EQ(-1, refiner->group_count);
    }
}

// Interpolants and unsat cores name the step where the abstract path breaks: from x = 0 the
// counter cannot be at 3 one step later.
TEST_F(RefzentTest, RefinementsNameTheBrokenStep) {
    setup(kCounter, "x != 3", Prop_Invar);
    predicate("x = 3");
    int index = abstract_trace({{{"x = 3", "FALSE"}}, {{"x = 3", "TRUE"}}});
    for (int method : kMethods) {
        create(method);
        Refzent_make(refiner, index);
        ASSERT_FALSE(Refzent_genuine(refiner));
        // The constants the refinements also give (the interpolant of all groups is FALSE) aside,
        // every predicate is over x, and there is one.
        int over_x = 0;
        for (const std::string& pred : refinement()) {
            if (pred != "TRUE" && pred != "FALSE") {
                EXPECT_NE(std::string::npos, pred.find('x')) << method << ": " << pred;
                ++over_x;
            }
        }
        EXPECT_LT(0, over_x) << method;
        Refzent_unmake(refiner);
    }
}

const char* const kAssignments = "MODULE main\n"
                                 "VAR\n"
                                 "  x : {a, b, c, d};\n"
                                 "  y : {a, b, c, d};\n"
                                 "  z : 0..3;\n"
                                 "  c1 : boolean;\n"
                                 "  c2 : boolean;\n"
                                 "ASSIGN\n"
                                 "  next(x) := case c1 : b; c2 : c; !c1 & !c2 : d; esac;\n"
                                 "  next(y) := case c1 : b; TRUE : d; esac;\n"
                                 "  next(c1) := c2;\n"
                                 "  init(c2) := FALSE;\n"
                                 "  next(c2) := FALSE;\n"
                                 "TRANS next(z) != z\n";

// Weakest preconditions of a table of assignments: a case without TRUE default (exhaustive, so
// that the BDD model builds) ends in the FAILURE terminator, one with a default in that default,
// and a variable without assignment has none.
TEST_F(RefzentTest, WeakestPreconditionsOfAssignments) {
    setup(kAssignments, "x = a", Prop_Invar);
    predicate("x = a");
    create(REFZENT_WP);
    Refzent_make(refiner, abstract_trace({{{"x = a", "FALSE"}}}));
    auto bool_enc = (BoolEnc_ptr)BrannocEnv_get_value(env, ENV_BOOL_ENCODER);

    NodeList_ptr x_bits = BoolEnc_get_var_bits(bool_enc, expr("x"));
    ASSERT_EQ(2, NodeList_get_length(x_bits));
    for (ListIter_ptr it = NodeList_get_first_iter(x_bits); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr wp = weakest_precondition(refiner, NodeList_get_elem_at(x_bits, it));
        ASSERT_NE(nullptr, wp);
        // case c1 : v1; c2 : v2; !c1 & !c2 : v3; FAILURE
        ASSERT_EQ(CASE, node_get_type(wp));
        EXPECT_EQ(expr("c1"), car(car(wp)));
        ASSERT_EQ(CASE, node_get_type(cdr(wp)));
        EXPECT_EQ(expr("c2"), car(car(cdr(wp))));
        ASSERT_EQ(CASE, node_get_type(cdr(cdr(wp))));
        EXPECT_EQ(FAILURE, node_get_type(cdr(cdr(cdr(wp)))));
    }
    NodeList_destroy(x_bits);

    NodeList_ptr y_bits = BoolEnc_get_var_bits(bool_enc, expr("y"));
    for (ListIter_ptr it = NodeList_get_first_iter(y_bits); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr wp = weakest_precondition(refiner, NodeList_get_elem_at(y_bits, it));
        ASSERT_NE(nullptr, wp);
        EXPECT_EQ(std::string::npos, text(wp).find("FAILURE")) << text(wp);
        EXPECT_NE(FAILURE, node_get_type(wp));
    }
    NodeList_destroy(y_bits);

    // Variables: the assigned value; none without an assignment.
    EXPECT_EQ(expr("c2"), weakest_precondition(refiner, expr("c1")));
    EXPECT_EQ(nullptr, weakest_precondition(refiner, expr("z")));
    EXPECT_EQ(nullptr, weakest_precondition(refiner, expr("z = 1")));
    EXPECT_EQ(nullptr, weakest_precondition(refiner, expr("c1 & z = 1")));
    EXPECT_EQ(expr("TRUE"), weakest_precondition(refiner, expr("TRUE")));
    Refzent_unmake(refiner);
}

// In the weakest-precondition refinement an atom without precondition drops out of the worklist;
// the others are replaced by their preconditions once per step.
TEST_F(RefzentTest, WorklistDropsVariablesWithoutAssignment) {
    setup(kAssignments, "z = 1 | !c1", Prop_Invar);
    predicate("z = 1");
    mirror("c1");
    // c1 cannot rise: it follows c2, which stays FALSE.
    int index = abstract_trace(
        {{{"z = 1", "FALSE"}, {"c1", "FALSE"}}, {{"z = 1", "FALSE"}, {"c1", "TRUE"}}});
    create(REFZENT_WP);
    Refzent_make(refiner, index);
    EXPECT_FALSE(Refzent_genuine(refiner));
    // z = 1 drops out; c1 becomes c2, then FALSE.
    EXPECT_EQ((std::vector<std::string>{"c2", "FALSE"}), refinement());
    EXPECT_EQ(2, refiner->precondition_counter);
    EXPECT_EQ(std::vector<std::string>{"FALSE"}, texts(refiner->precondition_worklist));
    Refzent_unmake(refiner);
}

// The terminator of a case without default is no predicate: the preconditions of x = a name the
// conditions of x's assignment and never FAILURE.
TEST_F(RefzentTest, TerminatorIsNoPredicate) {
    setup(kAssignments, "x = a", Prop_Invar);
    predicate("x = a");
    // x is never a after a step.
    int index = abstract_trace({{{"x = a", "FALSE"}}, {{"x = a", "TRUE"}}});
    create(REFZENT_WP);
    Refzent_make(refiner, index);
    EXPECT_FALSE(Refzent_genuine(refiner));
    std::vector<std::string> preds = refinement();
    EXPECT_NE(preds.end(), std::find(preds.begin(), preds.end(), "c1"));
    EXPECT_NE(preds.end(), std::find(preds.begin(), preds.end(), "c2"));
    for (const std::string& pred : preds) {
        EXPECT_EQ(std::string::npos, pred.find("FAILURE")) << pred;
    }
    Refzent_unmake(refiner);
}

// An enumeration with a value that leaves a bit free: the preconditions of e = r go through
// the enumeration-valued assignment without a solver term of its own.
TEST_F(RefzentTest, PreconditionsThroughAnEnumeration) {
    setup("MODULE main\n"
          "VAR\n"
          "  e : {r, g, y};\n"
          "ASSIGN\n"
          "  init(e) := r;\n"
          "  next(e) := case e = r : g; e = g : y; TRUE : r; esac;\n",
          "G F e = r", Prop_Ltl);
    predicate("e = r");
    // e = r never again: from g the light goes to y, then back to r.
    int index = abstract_trace(
        {{{"e = r", "TRUE"}}, {{"e = r", "FALSE"}}, {{"e = r", "FALSE"}}, {{"e = r", "FALSE"}}}, 2);
    auto bool_enc = (BoolEnc_ptr)BrannocEnv_get_value(env, ENV_BOOL_ENCODER);
    for (int method : kMethods) {
        create(method);
        bool names_e = false;
        EXPECT_FALSE(raises([&] {
            Refzent_make(refiner, index);
            EXPECT_FALSE(Refzent_genuine(refiner)) << method;
            for (const std::string& pred : refinement()) {
                names_e = names_e || pred.find('e') != std::string::npos;
            }
        })) << method
            << take_errors();
        EXPECT_TRUE(names_e) << method;
        if (method == REFZENT_WP) {
            NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, expr("e"));
            for (ListIter_ptr it = NodeList_get_first_iter(bits); !ListIter_is_end(it);
                 it = ListIter_get_next(it)) {
                node_ptr wp = nullptr;
                EXPECT_FALSE(raises([&] {
                    wp = weakest_precondition(refiner, NodeList_get_elem_at(bits, it));
                })) << take_errors();
                EXPECT_NE(nullptr, wp);
            }
            NodeList_destroy(bits);
        }
        Refzent_unmake(refiner);
    }
}

// A method outside 0-2 is an internal error that a handler catches.
TEST_F(RefzentTest, UnknownMethodIsInvalidCode) {
    setup(kCounter, "x != 3", Prop_Invar);
    predicate("x = 3");
    int index = abstract_trace({{{"x = 3", "FALSE"}}});
    create(3);
    EXPECT_TRUE(raises([&] { Refzent_make(refiner, index); }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
    EXPECT_EQ(nullptr, refiner->encoder);
    EXPECT_TRUE(raises([&] { Refzent_unmake(refiner); }));
    EXPECT_NE(std::string::npos, take_errors().find("reached invalid code"));
}

} // namespace
