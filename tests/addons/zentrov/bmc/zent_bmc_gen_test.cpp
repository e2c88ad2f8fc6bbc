// SMT bounded model checking against the SAT-based generator and an explicit matcher: LTL
// problems are satisfiable exactly when the SAT problem is, for random formulas, bounds up to 5
// and every loop-back; invariant pieces exactly when the explicit paths say so; SERE matches
// exactly when a brute-force matcher accepts the interval.

#include "addons/src/addons/zentrov/bmc/zent_bmc_gen.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_model.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_pkg.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_tableau.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_utils.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/bmc/bmc_bmc.h"
#include "core/parser/psl/psl_node.h"
#include "core/wff/wff.h"
#include "tests/core/bmc/bmc_env.h"
#include "tests/core/bmc/bmc_fixtures.h"

#include <random>

namespace {

using ZbFixture = bmc_test::Fixture;
const auto& zb_fixtures = bmc_test::fixtures;

// One model is loaded at a time. The fixture owns enc and destroys it itself, while fsm comes from
// scalar_fsm() and is not destroyed here. Both memoization tables are quit at set-up, at tear-down
// and on each load, so results memoized for one model do not meet the encoder of the next.
class ZentBmcGenTest : public BmcEnv {
protected:
    void SetUp() override {
        BmcEnv::SetUp();
        zent_bmc_quit_tableau_memoization();
        zent_bmc_quit_sere_range_memoization();
    }
    void TearDown() override {
        zent_bmc_quit_tableau_memoization();
        zent_bmc_quit_sere_range_memoization();
        // enc is still null when a test never loaded a model or when loading failed. The encoder
        // was built from bdd_enc, so it must go before the base class tears its environment down.
        if (enc != nullptr) {
            ZentEnc_destroy(enc);
            enc = nullptr;
        }
        BmcEnv::TearDown();
    }

public:
    // Can be called repeatedly in one test, since the old encoder is destroyed before the model is
    // replaced. If load_bmc_model fails fatally, this returns early with enc null and fsm still
    // holding its earlier value, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    void load(const std::string& model) {
        if (enc != nullptr) {
            ZentEnc_destroy(enc);
            enc = nullptr;
        }
        zent_bmc_quit_tableau_memoization();
        zent_bmc_quit_sere_range_memoization();
        ASSERT_NO_FATAL_FAILURE(load_bmc_model(model));
        fsm = scalar_fsm();
        enc = zent_bmc_new_encoder(bdd_enc);
    }
    // Whether the timed formula is satisfiable on a fresh backtrack point.
    bool smt_sat(node_ptr problem) {
        // EXPECT_NE records the failure but lets the function go on, so the null case still needs
        // its own return before the solver is reached.
        EXPECT_NE(nullptr, problem);
        if (problem == nullptr) {
            return false;
        }
        // The assertion lives only between push and pop. This lets one encoder serve all the
        // problems of a model without earlier formulas constraining later ones.
        ZentEnc_push_backtrack_point(enc);
        ZentEnc_assert_expr(enc, problem);
        int answer = ZentEnc_solve(enc);
        ZentEnc_pop_backtrack_point(enc);
        // Only the answer 1 counts as satisfiable; every other value reads as false.
        return answer == 1;
    }
    // Builds a full operator tree: each leaf lies exactly depth levels down, so depth 2 with two
    // nested binary operators has up to four atoms. The atoms vector must not be empty, because
    // size() - 1 would wrap around.
    node_ptr random_formula(std::mt19937& rng, const std::vector<node_ptr>& atoms, int depth) {
        if (depth == 0) {
            return atoms[std::uniform_int_distribution<size_t>(0, atoms.size() - 1)(rng)];
        }
        static const int ops[] = {NOT, AND, OR, IMPLIES, IFF, X, G, F, U, V};
        // The upper bound 9 is the last index of ops and has to change together with that array.
        int op = ops[std::uniform_int_distribution<size_t>(0, 9)(rng)];
        // The left operand is drawn in a statement of its own, before the right one, so the order
        // of draws is fixed and a seed gives the same formula each time.
        node_ptr left = random_formula(rng, atoms, depth - 1);
        if (op == NOT || op == X || op == G || op == F) {
            return find(op, left);
        }
        return find(op, left, random_formula(rng, atoms, depth - 1));
    }
    // The generators look for a path satisfying the formula they are given, so f is negated first:
    // a satisfiable problem is then a counterexample to f.
    node_ptr smt_nnf_negation(node_ptr f) { return Wff2Nnf(env, find(NOT, f)); }

    ZentEnc_ptr enc = nullptr;
    SexpFsm_ptr fsm = nullptr;
};

TEST_F(ZentBmcGenTest, LtlProblemsAgreeWithTheSatGenerator) {
    std::mt19937 rng(85);
    int sat_seen = 0;
    int unsat_seen = 0;
    for (const ZbFixture& fixture : zb_fixtures) {
        ASSERT_NO_FATAL_FAILURE(load(fixture.model));
        std::vector<node_ptr> atoms;
        for (const char* text : fixture.atoms) {
            atoms.push_back(expanded(text));
        }
        // The depths are 1, 2, 3 and 1 for n = 0 .. 3.
        for (int n = 0; n < 4; ++n) {
            node_ptr f = random_formula(rng, atoms, 1 + n % 3);
            // Both sides start from the same f but normalise its negation by separate routes, one
            // for the SAT generator and one for the SMT generator.
            node_ptr sat_formula = negated_nnf(f);
            node_ptr smt_formula = smt_nnf_negation(f);
            for (int k = 0; k <= 5; ++k) {
                // The two symbolic loop values are tried at every bound and the explicit ones only
                // below k. For k = 2 the list is no loop, all loops, 0 and 1; for k = 0 it holds
                // just the symbolic two. Over k = 0 .. 5 that makes 27 problems for each formula.
                std::vector<int> loops = {BMC_NO_LOOPBACK, BMC_ALL_LOOPBACKS};
                for (int l = 0; l < k; ++l) {
                    loops.push_back(l);
                }
                for (int l : loops) {
                    forget_tableaux();
                    // Computed once, outside the loop over the tableau option, so the plain and
                    // the optimised SMT tableau are both held to the same SAT answer.
                    bool expected = satisfiable(Bmc_Gen_LtlProblem(be_fsm(), sat_formula, k, l));
                    for (bool optimised : {false, true}) {
                        optimised ? set_bmc_optimized_tableau(opts)
                                  : unset_bmc_optimized_tableau(opts);
                        bool answer = smt_sat(Zent_Bmc_Gen_LtlProblem(fsm, enc, smt_formula, k, l));
                        EXPECT_EQ(expected, answer)
                            << fixture.name << ": " << shown(f) << " k=" << k << " l=" << l
                            << " optimised=" << optimised;
                    }
                    (expected ? sat_seen : unsat_seen)++;
                }
            }
        }
    }
    // Guards against a vacuous run: if nearly all problems fell on one side, agreement would prove
    // little. Each formula, bound and loop counts once, not once per tableau setting.
    EXPECT_GT(sat_seen, 20);
    EXPECT_GT(unsat_seen, 20);
}

// The invariant pieces read on the explicit machine: a path of k steps from an initial state
// where P fails at some position from i on (falsification), and simple paths (Een-Sorensson).
TEST_F(ZentBmcGenTest, InvariantPiecesAgreeWithTheExplicitPaths) {
    for (const ZbFixture& fixture : zb_fixtures) {
        ASSERT_NO_FATAL_FAILURE(load(fixture.model));
        for (const char* text : fixture.atoms) {
            node_ptr p = expanded(text);
            // holds below reads a state's letter with input 0 only, so the truth of an atom on the
            // input could not be decided from the state alone.
            if (std::string(text) == "i") {
                continue;
            }
            for (int k = 0; k <= 4; ++k) {
                // A path of k steps has k + 1 states, which is why the position t runs from 0 to k
                // inclusive in the checks below.
                std::vector<bmc_test::Path> all = paths(k);
                auto holds = [&](const bmc_test::Path& path, int t) {
                    return atom_at(p, letter(path.states[(size_t)t], 0));
                };
                // For k = 3 and i = 2 a path counts when P holds at 0 and 1 and fails at 2 or 3.
                // With i = 0 the prefix is empty and so true, and a failure at any position is
                // enough.
                for (int i = 0; i <= k; ++i) {
                    bool expected = false;
                    for (const auto& path : all) {
                        bool prefix = true;
                        for (int t = 0; t < i; ++t) {
                            prefix = prefix && holds(path, t);
                        }
                        bool fails = false;
                        for (int t = i; t <= k; ++t) {
                            fails = fails || !holds(path, t);
                        }
                        expected = expected || (prefix && fails);
                    }
                    EXPECT_EQ(expected,
                              smt_sat(Zent_Bmc_Gen_InvarProblem_Falsification(enc, fsm, p, i, k)))
                        << fixture.name << " " << text << " i=" << i << " k=" << k;
                }
                // Base of Een-Sorensson: an initial path with P up to k - 1 and not at k.
                bool bad = false;
                // For k = 0 the inner loop does not run, so bad simply means that some initial
                // state violates P.
                for (const auto& path : all) {
                    bool good = true;
                    for (int t = 0; t < k; ++t) {
                        good = good && holds(path, t);
                    }
                    bad = bad || (good && !holds(path, k));
                }
                node_ptr base = nullptr;
                node_ptr step = nullptr;
                node_ptr extra = nullptr;
                ZentBmc_Gen_InvarProblem_EenSorensson(fsm, enc, p, k, &base, &step, &extra);
                EXPECT_EQ(bad, smt_sat(base)) << fixture.name << " " << text << " k=" << k;
                if (k <= 1) {
                    // Uniqueness is TRUE, so the step problem is Bad alone.
                    node_ptr bad_only = nullptr;
                    node_ptr ignored = nullptr;
                    // The same request with null for the extra problem must return the identical
                    // step node, since EXPECT_EQ compares pointers here. Leaving that output out
                    // must not change the step.
                    ZentBmc_Gen_InvarProblem_EenSorensson(fsm, enc, p, k, &ignored, &bad_only,
                                                          nullptr);
                    EXPECT_EQ(step, bad_only);
                }
                // The base step holds on every initial state exactly when P does.
                bool base_fails = false;
                // Paths of zero steps are just the initial states. The base step is a claim meant
                // to be valid, so its negation is solved: a model of the negation is an initial
                // state without P.
                for (const auto& path : paths(0)) {
                    base_fails = base_fails || !holds(path, 0);
                }
                EXPECT_EQ(base_fails, smt_sat(find(NOT, ZentBmc_Gen_InvarBaseStep(enc, fsm, p))))
                    << fixture.name << " " << text;
                // The unrolling fragments of 0 .. k from an initial state: exactly the paths.
                node_ptr unrolled = exprs == nullptr ? nullptr : ExprMgr_true(exprs);
                // Fragment 0 is the initial condition, so the conjunction describes complete paths
                // from an initial state. It is unsatisfiable when the machine has no path of k
                // steps, which is why all may be empty.
                for (int t = 0; t <= k; ++t) {
                    unrolled =
                        ExprMgr_and(exprs, unrolled, Zent_Bmc_Gen_unrolling_fragment(enc, fsm, t));
                }
                EXPECT_EQ(!all.empty(), smt_sat(unrolled)) << fixture.name << " k=" << k;
            }
        }
    }
}

// The step-side pieces read on paths from any state: induction, Een-Sorensson's step and extra
// problems, and the zig-zag and dual unrollings with their uniqueness.
TEST_F(ZentBmcGenTest, StepPiecesAgreeWithPathsFromAnyState) {
    for (const ZbFixture& fixture : zb_fixtures) {
        ASSERT_NO_FATAL_FAILURE(load(fixture.model));
        // Uses the first two atoms of each fixture, so a fixture must list at least two, and both
        // must be decidable from the state, because holds again fixes the input to 0.
        for (const char* text : {fixture.atoms[0], fixture.atoms[1]}) {
            node_ptr p = expanded(text);
            auto holds = [&](int state) { return atom_at(p, letter(state, 0)); };
            for (int k = 0; k <= 3; ++k) {
                // Every path of k steps from any state.
                std::vector<std::vector<int>> all;
                std::vector<int> path;
                // Depth-first extension, with path as the working stack. Each push is undone after
                // the recursion so that the next successor extends the same prefix. It is a
                // std::function because the lambda has to call itself.
                std::function<void()> grow = [&] {
                    if ((int)path.size() == k + 1) {
                        // A state sequence is stored more than once when several inputs lead to
                        // the same successor. That does no harm, since the results are only
                        // combined with or.
                        all.push_back(path);
                        return;
                    }
                    for (int i = 0; i < m.input_count(); ++i) {
                        for (int t : m.successors(path.back(), i)) {
                            path.push_back(t);
                            grow();
                            path.pop_back();
                        }
                    }
                };
                for (int s = 0; s < m.state_count(); ++s) {
                    path = {s};
                    grow();
                }
                // Compares the states 0 .. upto - 1 with one another and leaves out state upto.
                // For upto = 3 the pairs are (0, 1), (0, 2) and (1, 2); for 0 and 1 there is no
                // pair and the answer is true.
                auto distinct = [](const std::vector<int>& states, int upto) {
                    for (int j = 0; j < upto; ++j) {
                        for (int i = 0; i < j; ++i) {
                            if (states[(size_t)i] == states[(size_t)j]) {
                                return false;
                            }
                        }
                    }
                    return true;
                };
                bool step_expected = false;
                bool extra_expected = false;
                bool chain_expected = false;
                bool dual_expected = false;
                for (const auto& states : all) {
                    bool good = true;
                    for (int t = 0; t < k; ++t) {
                        good = good && holds(states[(size_t)t]);
                    }
                    // P holds at 0 .. k - 1 and fails at k. The last state needs no distinctness
                    // check: P fails there, so it already differs from every earlier state.
                    step_expected =
                        step_expected || (good && !holds(states[(size_t)k]) && distinct(states, k));
                    bool later_initial = false;
                    for (int t = 1; t <= k; ++t) {
                        later_initial = later_initial || m.initial[(size_t)states[(size_t)t]];
                    }
                    // The path starts in an initial state and does not meet another one later.
                    // Distinctness again covers only 0 .. k - 1, so state k may repeat an earlier
                    // non-initial state.
                    extra_expected = extra_expected || (m.initial[(size_t)states[0]] &&
                                                        !later_initial && distinct(states, k));
                    // The chain asks for P at 0 .. k - 1 only and leaves position k open, although
                    // it joins the common pieces for 0 .. k.
                    chain_expected = chain_expected || good;
                    bool last_new = true;
                    // Only the last state has to be new; the states before it may repeat among
                    // themselves. This is weaker than distinct and matches what the dual step adds
                    // to the chain.
                    for (int i = 0; i < k; ++i) {
                        last_new = last_new && states[(size_t)i] != states[(size_t)k];
                    }
                    dual_expected = dual_expected || (good && last_new);
                }
                node_ptr base = nullptr;
                node_ptr step = nullptr;
                node_ptr extra = nullptr;
                ZentBmc_Gen_InvarProblem_EenSorensson(fsm, enc, p, k, &base, &step, &extra);
                std::string where =
                    std::string(fixture.name) + " " + text + " k=" + std::to_string(k);
                EXPECT_EQ(step_expected, smt_sat(step)) << where;
                EXPECT_EQ(extra_expected, smt_sat(extra)) << where;
                node_ptr chain = ExprMgr_true(exprs);
                for (int t = 0; t <= k; ++t) {
                    chain = ExprMgr_and(exprs, chain,
                                        Zent_Bmc_Gen_InvarProblem_Zigzag_common(enc, fsm, p, t));
                }
                EXPECT_EQ(chain_expected, smt_sat(chain)) << where;
                // The dual step is solved on top of the chain, because dual_expected also needs a
                // real path with P on its prefix.
                node_ptr dual =
                    ExprMgr_and(exprs, chain, Zent_Bmc_Gen_InvarProblem_Dual_step(enc, fsm, p, k));
                EXPECT_EQ(dual_expected, smt_sat(dual)) << where;
                // Induction speaks of one state and its successor, so only the paths of one step
                // can be compared with it.
                if (k == 1) {
                    bool induct_fails = false;
                    for (const auto& states : all) {
                        induct_fails = induct_fails || (holds(states[0]) && !holds(states[1]));
                    }
                    // The inductive step is a claim meant to be valid, so its negation is solved.
                    // It has a model exactly when some state with P has a successor without P.
                    EXPECT_EQ(induct_fails,
                              smt_sat(ExprMgr_not(exprs, ZentBmc_Gen_InvarInductStep(enc, fsm, p))))
                        << where;
                }
            }
            bool some_initial = false;
            for (int s = 0; s < m.state_count(); ++s) {
                some_initial = some_initial || m.initial[(size_t)s];
            }
            EXPECT_EQ(some_initial, smt_sat(ExprMgr_and(
                                        exprs, Zent_Bmc_Gen_InvarProblem_Zigzag_base_init(enc, fsm),
                                        ZentBmc_Model_GetInvarAtTime(enc, fsm, 0))));
        }
    }
}

// Most checks compare node pointers or constants, not satisfiability, so they also pin down that
// the pieces simplify to the expected node. The interval 3 .. 2 is empty, and an empty conjunction
// is TRUE while an empty disjunction is FALSE.
TEST_F(ZentBmcGenTest, EdgeCasesOfTheModelPieces) {
    ASSERT_NO_FATAL_FAILURE(load(zb_fixtures[0].model));
    node_ptr b = expanded("b");
    EXPECT_TRUE(ExprMgr_is_true(exprs, ZentBmc_untimed_to_timed_and_interval(exprs, b, 3, 2)));
    EXPECT_TRUE(ExprMgr_is_false(exprs, ZentBmc_untimed_to_timed_or_interval(exprs, b, 3, 2)));
    EXPECT_TRUE(ExprMgr_is_true(exprs, ZentBmc_Model_GetFairness(enc, fsm, 3, BMC_NO_LOOPBACK)));
    // An empty fairness list leaves nothing for the loop to satisfy, so the condition is TRUE. The
    // list belongs to the test and is destroyed here.
    NodeList_ptr none = NodeList_create();
    EXPECT_TRUE(ExprMgr_is_true(exprs, ZentBmc_GetLoopCondition(st, none, 3, 1)));
    NodeList_destroy(none);
    // G p without a loop is FALSE; F p at k without a loop is p at k.
    EXPECT_TRUE(ExprMgr_is_false(
        exprs, ZentBmcInt_Tableau_GetAtTime(enc, find(G, b), 0, 3, BMC_NO_LOOPBACK)));
    EXPECT_EQ(ZentBmc_untimed_expr_to_time(exprs, b, 3),
              ZentBmcInt_Tableau_GetAtTime(enc, find(F, b), 3, 3, BMC_NO_LOOPBACK));
    // An input at the last time is FALSE.
    node_ptr i = expanded("i");
    EXPECT_TRUE(ExprMgr_is_false(
        exprs, ZentBmcInt_Tableau_GetAtTime(enc, find(NOT, i), 3, 3, BMC_NO_LOOPBACK)));
    EXPECT_EQ(Zent_Bmc_Gen_unrolling_fragment(enc, fsm, 0), ZentBmc_Model_GetInit0(enc, fsm));
    EXPECT_TRUE(ExprMgr_is_false(exprs, Zent_Bmc_Gen_SereProblem(enc, fsm, b, b, 0)));

    // Loading replaces the encoder and the model, so b is expanded again below instead of reusing
    // the node of the first model. Fairness without a loop was TRUE for the first fixture and is
    // FALSE for this one.
    ASSERT_NO_FATAL_FAILURE(load(zb_fixtures[1].model));
    EXPECT_TRUE(ExprMgr_is_false(exprs, ZentBmc_Model_GetFairness(enc, fsm, 3, BMC_NO_LOOPBACK)));
    EXPECT_TRUE(ExprMgr_is_false(exprs, ZentBmc_Tableau_GetNoLoop(enc, fsm, expanded("b"), 3)));
}

// An unsupported tableau kind is a library error, not the end of the process.
TEST_F(ZentBmcGenTest, UnsupportedTableauFormulaIsALibraryError) {
    ASSERT_NO_FATAL_FAILURE(load(zb_fixtures[0].model));
    node_ptr b = expanded("b");
    // XOR is not among the operators random_formula draws, so the random test does not cover it.
    // Only the start of the message is checked, not the node printed after it.
    std::string error = error_of(
        [&] { ZentBmcInt_Tableau_GetAtTime(enc, find(XOR, b, b), 0, 2, BMC_NO_LOOPBACK); });
    EXPECT_NE(std::string::npos, error.find("unsupported node: ")) << error;
}

// SEREs over two Boolean variables against a brute-force matcher of words.
class ZentSereTest : public ZentBmcGenTest {
public:
    // Whether r matches word[start .. stop) exactly; nullopt-like -1 for unsupported.
    int matches(node_ptr r, const std::vector<std::map<node_ptr, bool>>& word, int start,
                int stop) {
        // The interval is half-open: start == stop is the empty word, and stop - start is the
        // number of letters to consume.
        int op = psl_node_get_op(r);
        if (op == PSL_OP_SERE_BRACES) {
            node_ptr inner = car(r);
            if (psl_node_is_sere(inner)) {
                return matches(inner, word, start, stop);
            }
            // A proposition consumes exactly one letter. The length is tested first, so an empty
            // or longer interval fails without reading the word.
            return stop == start + 1 && eval_prop(inner, word[(size_t)start]) ? 1 : 0;
        }
        if (op == PSL_OP_SERE_CONCAT || op == PSL_OP_SERE_FUSION) {
            bool fusion = op == PSL_OP_SERE_FUSION;
            // Tries every split. Concatenation gives the left side [start, j) and the right side
            // [j, stop). Fusion shares a letter: over 0 .. 3 with j = 2 the left reads letters 0
            // and 1 and the right reads 1 and 2. Starting fusion at start + 1 gives both sides at
            // least one letter, so fusion never matches the empty word.
            for (int j = fusion ? start + 1 : start; j <= stop; ++j) {
                int a = matches(car(r), word, start, j);
                int b = matches(cdr(r), word, fusion ? j - 1 : j, stop);
                // Must come before the test of a && b, because -1 would count as true there.
                if (a < 0 || b < 0) {
                    return -1;
                }
                if (a && b) {
                    return 1;
                }
            }
            return 0;
        }
        if (op == PSL_OP_SERE_COMPOUND) {
            // car(r) holds the operator node with both operands, and both must read the same
            // interval. Any operator other than OR is taken as a conjunction.
            int a = matches(car(car(r)), word, start, stop);
            int b = matches(cdr(car(r)), word, start, stop);
            if (a < 0 || b < 0) {
                return -1;
            }
            return psl_node_get_op(car(r)) == OR ? (a || b) : (a && b);
        }
        if (op == PSL_OP_SERE_REPEAT) {
            // Every repetition other than [*0] is read as a star below. That is enough for
            // random_sere, which builds only these two kinds, but a counted repetition must not be
            // passed in.
            if (psl_node_sere_is_star_count_zero(r)) {
                return start == stop;
            }
            if (start == stop) {
                return 1;
            }
            // The first round takes at least one letter, so the recursive call on r gets a shorter
            // interval and the recursion ends. For a star over 0 .. 3 with j = 1, the operand
            // reads letter 0 and the star goes on over 1 .. 3.
            for (int j = start + 1; j <= stop; ++j) {
                int a = matches(car(car(r)), word, start, j);
                if (a < 0) {
                    return -1;
                }
                if (a && matches(r, word, j, stop) == 1) {
                    return 1;
                }
            }
            return 0;
        }
        return -1;
    }
    bool eval_prop(node_ptr e, const std::map<node_ptr, bool>& values) {
        switch (node_get_type(e)) {
        case NOT:
            return !eval_prop(car(e), values);
        case AND:
            return eval_prop(car(e), values) && eval_prop(cdr(e), values);
        case OR:
            return eval_prop(car(e), values) || eval_prop(cdr(e), values);
        default:
            // Any other node is looked up as a variable by its pointer. at() throws if the node is
            // not one of the variables the word assigns.
            return values.at(e);
        }
    }
    // Each operator adds one level, down to literals at depth 0 that are negated one time in
    // three. Only forms that matches can decide are built.
    node_ptr random_sere(std::mt19937& rng, const std::vector<node_ptr>& vars, int depth) {
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        if (depth == 0) {
            node_ptr v = vars[(size_t)pick((int)vars.size())];
            if (pick(3) == 0) {
                v = find(NOT, v);
            }
            return psl_node_make_sere_propositional(nodes, v);
        }
        node_ptr a = random_sere(rng, vars, depth - 1);
        switch (pick(6)) {
        case 0:
            return psl_node_make_sere_concat(nodes, a, random_sere(rng, vars, depth - 1));
        case 1:
            return psl_new_node(nodes, PSL_OP_SERE_FUSION, a, random_sere(rng, vars, depth - 1));
        case 2:
            return psl_node_make_sere_compound(nodes, a, OR, random_sere(rng, vars, depth - 1));
        case 3:
            return psl_node_make_sere_2ampersand(nodes, a, random_sere(rng, vars, depth - 1));
        case 4:
            return psl_node_make_sere_star(nodes, a);
        default:
            // The sixth draw builds [*0] by hand: a repetition node over the operand with the
            // count 0, which matches only the empty word.
            return psl_new_node(nodes, PSL_OP_SERE_REPEAT,
                                psl_new_node(nodes, PSL_OP_REP_STAR, a, nullptr),
                                psl_node_make_number(nodes, 0));
        }
    }
};

TEST_F(ZentSereTest, SereSatAgreesWithTheMatcher) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main\nVAR a : boolean; b : boolean; c : boolean;\n"));
    std::vector<node_ptr> vars = {expanded("a"), expanded("b"), expanded("c")};
    std::mt19937 rng(2085);
    int matched = 0;
    int unmatched = 0;
    for (int n = 0; n < 40; ++n) {
        node_ptr r = random_sere(rng, vars, 1 + n % 3);
        int length = std::uniform_int_distribution<int>(0, 4)(rng);
        // One letter more than the longest interval reads: stop is at most length, so the matcher
        // reads up to letter length - 1. The extra letter is still fixed for the solver, whose
        // bound below is length + 1.
        std::vector<std::map<node_ptr, bool>> word((size_t)length + 1);
        node_ptr values = ExprMgr_true(exprs);
        for (int t = 0; t <= length; ++t) {
            for (node_ptr v : vars) {
                bool value = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
                word[(size_t)t][v] = value;
                node_ptr timed = ZentBmc_untimed_expr_to_time(exprs, v, t);
                // Fixes every variable at every time, so the solver has no choice left and
                // satisfiability of the conjunction is just the truth of the generated formula on
                // this word.
                values = ExprMgr_and(exprs, values, value ? timed : ExprMgr_not(exprs, timed));
            }
        }
        for (int start = 0; start <= length; ++start) {
            for (int stop = start; stop <= length; ++stop) {
                int expected = matches(r, word, start, stop);
                node_ptr answer = Zent_Bmc_Gen_SereSat(env, r, length + 1, start, stop);
                // A null answer and a matcher result of -1 must coincide. This has to stop the
                // test on a mismatch, as the code after it relies on expected being 0 or 1.
                ASSERT_EQ(expected < 0, answer == nullptr) << shown(r);
                if (answer == nullptr) {
                    continue;
                }
                bool got = smt_sat(ExprMgr_and(exprs, values, answer));
                EXPECT_EQ(expected == 1, got) << shown(r) << " " << start << ".." << stop;
                (got ? matched : unmatched)++;
            }
        }
    }
    // Both outcomes must occur often enough for the agreement to mean something.
    EXPECT_GT(matched, 10);
    EXPECT_GT(unmatched, 10);
}

TEST_F(ZentSereTest, RangesAndUnsupportedForms) {
    ASSERT_NO_FATAL_FAILURE(load("MODULE main\nVAR a : boolean; b : boolean;\n"));
    node_ptr a = psl_node_make_sere_propositional(nodes, expanded("a"));
    node_ptr b = psl_node_make_sere_propositional(nodes, expanded("b"));
    // A null result becomes (-9, -9), a pair that no expectation below uses, so it shows up as a
    // plain mismatch instead of a null access.
    auto range = [&](node_ptr r) {
        node_ptr got = zent_bmc_gen_seresat_range_compute(env, r);
        return got == nullptr ? std::make_pair(-9, -9)
                              : std::make_pair(node_get_int(car(got)), node_get_int(cdr(got)));
    };
    EXPECT_EQ(std::make_pair(1, 1), range(a));
    // Lengths add up under concatenation, 1 + 1 = 2, while fusion shares one letter, 1 + 1 - 1 =
    // 1. A star starts at 0 and has -1 in place of a longest length.
    EXPECT_EQ(std::make_pair(2, 2), range(psl_node_make_sere_concat(nodes, a, b)));
    EXPECT_EQ(std::make_pair(1, 1), range(psl_new_node(nodes, PSL_OP_SERE_FUSION, a, b)));
    EXPECT_EQ(std::make_pair(0, -1), range(psl_node_make_sere_star(nodes, a)));
    node_ptr star_or_one =
        psl_node_make_sere_compound(nodes, psl_node_make_sere_star(nodes, a), OR, b);
    // The union takes the smaller lower end, 0, and stays unbounded. A plain maximum of -1 and 1
    // would wrongly limit it to one letter.
    EXPECT_EQ(std::make_pair(0, -1), range(star_or_one));
    // {a} over 0 .. 2 is FALSE by the range.
    EXPECT_TRUE(ExprMgr_is_false(exprs, Zent_Bmc_Gen_SereSat(env, a, 3, 0, 2)));
    // The union of a repetition and a step matches longer intervals.
    EXPECT_FALSE(ExprMgr_is_false(exprs, Zent_Bmc_Gen_SereSat(env, star_or_one, 4, 0, 3)));
    // A counted repetition other than [*0] is not supported.
    node_ptr twice =
        psl_new_node(nodes, PSL_OP_SERE_REPEAT, psl_new_node(nodes, PSL_OP_REP_STAR, a, nullptr),
                     psl_node_make_number(nodes, 2));
    // Null, unlike a FALSE formula, says that the form is not supported; the random test depends
    // on the same distinction.
    EXPECT_EQ(nullptr, Zent_Bmc_Gen_SereSat(env, twice, 3, 0, 2));
}

} // namespace
