// The CTL and COMPUTE checks: verdict lines, recorded verdicts, counterexamples replayed on the
// explicit machine, and the fixpoints' corner cases.

#include "core/mc/mc_explain.h"
#include "core/mc/mc_trace.h"
#include "tests/core/fsm/fsm_fixtures.h"
#include "tests/core/mc/ctl_oracle.h"
#include "tests/core/mc/mc_env.h"

#include <random>

namespace {

using ctl_test::CtlOracle;
using fsm_test::ExplicitModel;
using fsm_test::StateSet;

// Four states in a ring, x counting up; a justice set that holds at x = 2.
const char* const ring_model = "MODULE main\n"
                               "VAR x : 0..3; b : boolean;\n"
                               "IVAR i : boolean;\n"
                               "ASSIGN init(x) := 0; init(b) := FALSE;\n"
                               "  next(x) := (x + 1) mod 4;\n"
                               "TRANS next(b) = i\n"
                               "DEFINE p := x < 3;\n"
                               "JUSTICE x = 2\n";

// Each helper works on whatever model the environment currently has loaded, so a test loads its
// model before it builds a property or runs a check. Output and errors are read by taking them,
// which lets one test run several checks and compare the text of each on its own.
class CtlCheckTest : public McEnv {
public:
    std::string check(Prop_ptr prop) {
        // Text left by loading or by an earlier check is dropped here; otherwise it would stand in
        // front of the verdict line and break the exact comparisons.
        take_output();
        Mc_CheckCTLSpec(env, prop);
        return take_output();
    }
    std::string compute(Prop_ptr prop) {
        take_output();
        Mc_CheckCompute(env, prop);
        return take_output();
    }
    Prop_ptr ctl(const std::string& text) { return property(parse_ctl(text), 102); }
    Prop_ptr quantitative(const std::string& text) {
        return property(parse_with("COMPWFF ", text), 106);
    }
    StateSet atom_states(const ExplicitModel& m, node_ptr f) {
        StateSet result;
        for (int s = 0; s < m.state_count(); ++s) {
            // Formulas arrive here as parsed, so names are flattened and defines such as p
            // expanded before the explicit evaluator sees them. Illegal states are tested too; the
            // oracle intersects the result with its legal states.
            if (eval(Compile_FlattenSexpExpandDefine(st, f, nullptr), m.states[(size_t)s]).b) {
                result.insert(s);
            }
        }
        return result;
    }
    // The first line of a text.
    static std::string first_line(const std::string& text) {
        // The newline is kept, so expected strings must end in one. If the text has no newline,
        // npos + 1 wraps to 0 and the result is empty, which matches no verdict.
        return text.substr(0, text.find('\n') + 1);
    }
};

// Covers the three outcomes of a CTL check: true, false with a trace, and false with traces
// switched off. A true property records status 2 and a false one status 3; trace number 0 means
// that no trace was registered.
TEST_F(CtlCheckTest, VerdictLinesAndRecordedVerdicts) {
    ASSERT_NO_FATAL_FAILURE(load_checked(ring_model));
    // The range 0..3 makes x < 4 hold in every state, whereas p, which is x < 3, fails once the
    // ring reaches x = 3.
    Prop_ptr holds = ctl("AG (x < 4)");
    EXPECT_EQ("-- specification AG x < 4  is true\n", check(holds));
    EXPECT_EQ(2, (int)Prop_get_status(holds));
    EXPECT_EQ(0, Prop_get_trace(holds));

    Prop_ptr fails = ctl("AG p");
    std::string out = check(fails);
    // The 9 is the length of "sequence" plus its newline, so the comparison covers the two heading
    // lines and leaves out the printed trace that follows them.
    EXPECT_EQ("-- specification AG p  is false\n"
              "-- as demonstrated by the following execution sequence\n",
              out.substr(0, out.find("sequence\n") + 9));
    EXPECT_EQ(3, (int)Prop_get_status(fails));
    // This assertion stops the test before a trace is looked up for a property that has none.
    ASSERT_GT(Prop_get_trace(fails), 0);
    Trace_ptr trace = trace_of(fails);
    ASSERT_NE(nullptr, trace);
    EXPECT_STREQ("CTL Counterexample", Trace_get_desc(trace));
    EXPECT_EQ(TRACE_TYPE_CNTEXAMPLE, Trace_get_type(trace));
    // The default plugin printed the registered trace.
    EXPECT_NE(std::string::npos, out.find("CTL Counterexample"));

    // With counterexamples off, the whole output must be the verdict line. A new property is used
    // because the earlier one already carries a trace number, which would hide whether this check
    // registered one.
    unset_counter_examples(opts);
    Prop_ptr quiet = ctl("AG p");
    EXPECT_EQ("-- specification AG p  is false\n", check(quiet));
    EXPECT_EQ(0, Prop_get_trace(quiet));
    set_counter_examples(opts);
}

TEST_F(CtlCheckTest, ComputeLinesAndNumbers) {
    ASSERT_NO_FATAL_FAILURE(load_checked(ring_model));
    // Each row gives the verdict text, the recorded number and the exact warning. In the ring, MIN
    // from x = 0 to x = 3 takes the steps 0, 1, 2, 3 and is 3. MAX from x = 0 to b is infinite
    // because the input i may keep b FALSE forever. An unsatisfiable goal such as x = 5 makes MIN
    // infinite but MAX undefined.
    struct Row {
        const char* formula;
        const char* verdict;
        int number;
        bool undefined;
        const char* warning;
    } rows[] = {
        {"MIN [ x = 0 , x = 3 ]", "is 3\n", 3, false, ""},
        {"MIN [ x = 1 , x = 1 ]", "is 0\n", 0, false, ""},
        {"MAX [ x = 0 , x = 2 ]", "is 2\n", 2, false, ""},
        {"MAX [ x = 0 , b ]", "is infinity\n", -1, false, ""},
        {"MIN [ x = 0 , x = 5 ]", "is infinity\n", -1, false, ""},
        {"MAX [ x = 0 , x = 5 ]", "is undefined\n", -2, true,
         "Warning: in COMPUTE final state is empty\n"},
        {"MAX [ x = 7 , x = 2 ]", "is undefined\n", -2, true,
         "Warning: in COMPUTE initial state is empty\n"},
    };
    for (const Row& row : rows) {
        Prop_ptr prop = quantitative(row.formula);
        std::string expected =
            std::string("-- the result of ") + shown(Prop_get_expr(prop)) + " " + row.verdict;
        // Clearing the errors first ties the comparison below to this row's warning; an empty
        // string in the row demands that the check warns about nothing.
        take_errors();
        EXPECT_EQ(expected, compute(prop)) << row.formula;
        EXPECT_EQ(row.warning, take_errors()) << row.formula;
        EXPECT_EQ(4, (int)Prop_get_status(prop)) << row.formula;
        // A finished COMPUTE check has status 4 even when its result is undefined. Undefined is
        // recorded as -3, and the row's own number is compared only for the other results, where
        // -1 stands for infinity.
        EXPECT_EQ(row.undefined, (Prop_get_number(prop) == -3)) << row.formula;
        if (!row.undefined) {
            EXPECT_EQ(row.number, Prop_get_number(prop)) << row.formula;
        }
    }
}

// With no fair state MAX leaves fairness out of every step after its warning: the ring counts to
// its goal as without fairness, not 0.
TEST_F(CtlCheckTest, MaxWithoutFairStatesCountsWithoutFairness) {
    // No state satisfies x = 1 and x = 2 together, so no path can visit the justice set and the
    // fair set is empty. Without fairness the ring still needs the three steps 0, 1, 2, 3.
    ASSERT_NO_FATAL_FAILURE(load_checked("MODULE main\n"
                                         "VAR x : 0..3;\n"
                                         "ASSIGN init(x) := 0; next(x) := (x + 1) mod 4;\n"
                                         "JUSTICE x = 1 & x = 2\n"));
    // Messages from building the machine are discarded, so the comparison below sees only what the
    // COMPUTE check reports.
    take_errors();
    Prop_ptr prop = quantitative("MAX [ x = 0 , x = 3 ]");
    EXPECT_EQ("-- the result of MAX [ x = 0 , x = 3 ]  is 3\n", compute(prop));
    EXPECT_EQ("Warning: fair states are empty. Check FSM totality with check_fsm.\n",
              take_errors());
    EXPECT_EQ(3, Prop_get_number(prop));
}

// The fair states of a machine built without the reachable states reach beyond them; MAX asks
// whether a reachable state is fair, so its numbers do not depend on the option. The only
// reachable state has no successor.
TEST_F(CtlCheckTest, ComputeNumbersDoNotDependOnTheReachableStatesOption) {
    // TRANS x permits steps only from states where x is TRUE. The initial state x = FALSE is
    // therefore stuck, while x = TRUE can loop on itself and is fair but unreachable. Were MAX to
    // count that state as a reason to keep fairness, the start set of the first row would become
    // empty and the result would no longer be 0.
    ASSERT_NO_FATAL_FAILURE(load_checked("MODULE main\n"
                                         "VAR x : boolean;\n"
                                         "ASSIGN init(x) := FALSE;\n"
                                         "TRANS x\n"));
    const struct {
        const char* formula;
        const char* verdict;
    } rows[] = {
        {"MAX [ !x , TRUE ]", "is 0\n"},
        {"MIN [ !x , TRUE ]", "is infinity\n"},
        {"MAX [ !x , x ]", "is undefined\n"},
    };
    for (bool reachable : {true, false}) {
        reachable ? set_use_reachable_states(opts) : unset_use_reachable_states(opts);
        // The machine is rebuilt after each switch, so that its fair states are computed under the
        // option being tested.
        build_machine();
        for (const auto& row : rows) {
            Prop_ptr prop = quantitative(row.formula);
            EXPECT_EQ(std::string("-- the result of ") + shown(Prop_get_expr(prop)) + " " +
                          row.verdict,
                      compute(prop))
                << row.formula << " " << reachable;
        }
        // Warnings are not compared in this test; they are dropped so that they do not pile up
        // between the two passes.
        take_errors();
    }
    set_use_reachable_states(opts);
}

// A state that no transition enters keeps its pairs in EG: an initial state never re-entered
// starts an infinite path inside g.
TEST_F(CtlCheckTest, EgHoldsAtAStateWithoutPredecessors) {
    // The only path from s0 is s0, s1, s1 and so on, which stays inside g forever. No transition
    // leads into s0, so a fixpoint that kept only states with a predecessor would lose it.
    ASSERT_NO_FATAL_FAILURE(load_checked("MODULE main\n"
                                         "VAR s : {s0, s1, s2};\n"
                                         "ASSIGN init(s) := s0;\n"
                                         "  next(s) := case s = s2 : s2; TRUE : s1; esac;\n"
                                         "DEFINE g := s != s2;\n"));
    for (bool reachable : {true, false}) {
        reachable ? set_use_reachable_states(opts) : unset_use_reachable_states(opts);
        build_machine();
        DdHeld g(dd, BddEnc_expr_to_bdd(bdd_enc, expanded("g"), nullptr));
        // The fixpoint is called directly first, which checks the computed set itself; the two
        // property checks below then go through the verdicts.
        DdHeld result(dd, eg(model_fsm, g.get()));
        DdHeld s0(dd, BddEnc_expr_to_bdd(bdd_enc, expanded("s = s0"), nullptr));
        EXPECT_TRUE(bdd_entailed(dd, s0.get(), result.get())) << reachable;
        EXPECT_EQ("-- specification EG g  is true\n", check(ctl("EG g"))) << reachable;
        // AF !g is the negation of EG g, so it must be false here. Only the first line is compared
        // because a false verdict is followed by its trace.
        EXPECT_EQ("-- specification AF !g  is false\n", first_line(check(ctl("AF !g"))))
            << reachable;
    }
    set_use_reachable_states(opts);
}

// EX p false everywhere: nothing extends the initial state, which is the counterexample alone.
TEST_F(CtlCheckTest, UnextendableCounterexampleHasOneState) {
    // The range of x ends at 3, so x = 5 holds nowhere and no successor can serve as a witness.
    ASSERT_NO_FATAL_FAILURE(load_checked(ring_model));
    Prop_ptr prop = ctl("EX (x = 5)");
    check(prop);
    Trace_ptr trace = trace_of(prop);
    ASSERT_NE(nullptr, trace);
    // The length counts steps, not states: 0 means that the trace consists of its first state,
    // which must have the initial value x = 0.
    EXPECT_EQ(0, Trace_get_length(trace));
    EXPECT_EQ(num(0), Trace_step_get_value(trace, Trace_first_iter(trace), expanded("x")));
}

// A property is judged on the fair initial states. With JUSTICE FALSE there are none, so even AG x
// = 1 counts as true although x starts at 0, and the warning is what tells the user why.
TEST_F(CtlCheckTest, EmptyFairStatesMakeEveryPropertyTrue) {
    ASSERT_NO_FATAL_FAILURE(load_checked("MODULE main\nVAR x : 0..3;\n"
                                         "ASSIGN init(x) := 0; next(x) := (x + 1) mod 4;\n"
                                         "JUSTICE FALSE\n"));
    take_errors();
    EXPECT_EQ("-- specification AG x = 1  is true\n", check(ctl("AG x = 1")));
    EXPECT_NE(std::string::npos,
              take_errors().find("Fair states set of the finite state machine is empty."));
}

// Every counterexample of a false property replays on the explicit machine from a fair initial
// state that violates the formula; AG p ends at the nearest fair state violating p, and an EG
// lasso closes on a state of its path after visiting every justice set.
TEST_F(CtlCheckTest, CounterexamplesReplayOnTheExplicitMachine) {
    // Each row pairs a fixture name with formulas written over the variables of that fixture. True
    // formulas may appear as well: for them only the verdict is compared with the oracle.
    struct Row {
        const char* fixture;
        std::vector<const char*> formulas;
    } rows[] = {
        {"counter with modes",
         {"AG c < 5", "AF m = done", "AG (m = run -> AF c = 5)", "A [ c < 5 U m = done ]",
          "AX AX c = 0", "ABG 1..3 c < 2", "ABF 0..2 m = run", "AG !b | EF c = 5",
          "A [ c < 3 BU 1..2 m = run ]", "EX m = done & AG c < 4"}},
        {"two processes",
         {"AG !(p = c & q = c)", "AG (p = t -> AF p = c)", "AF q = c", "AG EF p = n & AG q = n"}},
        {"word register", {"AG w != 0ud3_5", "AF w = 0ud3_3", "AG (k = 1 -> AX k = 3)"}},
    };
    for (const Row& row : rows) {
        for (const fsm_test::Fixture& f : fsm_test::fixtures) {
            if (std::string(f.name) == row.fixture) {
                ASSERT_NO_FATAL_FAILURE(reload(f.model));
            }
        }
        // The explicit machine must be taken after the reload. It is declared before the oracle
        // because the oracle keeps a reference to it, and the atom callback refers to it too.
        ExplicitModel m = explicit_model();
        CtlOracle oracle(m, [&](node_ptr f) { return atom_states(m, f); });
        for (const char* text : row.formulas) {
            std::string where = std::string(row.fixture) + ": " + text;
            Prop_ptr prop = ctl(text);
            node_ptr formula = Prop_get_expr(prop);
            StateSet violating = oracle.complement(oracle.eval(formula));
            StateSet bad_initial;
            // The formula is false exactly when some initial state is both fair and violating.
            // Unfair initial states are left out, since they have no path on which the property is
            // judged.
            for (int s : oracle.meet(violating, oracle.fair)) {
                if (m.initial[(size_t)s]) {
                    bad_initial.insert(s);
                }
            }
            std::string out = check(prop);
            ASSERT_EQ(bad_initial.empty() ? 2 : 3, (int)Prop_get_status(prop)) << where;
            if (bad_initial.empty()) {
                continue;
            }
            Trace_ptr trace = trace_of(prop);
            ASSERT_NE(nullptr, trace) << where;
            // Replaying turns the trace into state numbers of the explicit machine, which the
            // graph checks below can use directly.
            mc_test::ReadPath path = replay(m, trace, where);
            ASSERT_FALSE(path.states.empty()) << where;
            EXPECT_EQ(1u, bad_initial.count(path.states.front())) << where;
            int last = path.states.back();
            std::string shape = text;
            // The minimal-length check applies to formulas that start with AG and contain no
            // parenthesis, & or |. "AG c < 5" qualifies, but "AG EF p = n & AG q = n" does not,
            // because its top operator is not AG.
            if (shape.rfind("AG ", 0) == 0 && shape.find_first_of("(&|") == std::string::npos) {
                node_ptr p = car(formula);
                // Only the end state needs the fairness test: any state with a path to a fair
                // state can continue along that state's fair path and is fair itself.
                StateSet targets = oracle.meet(oracle.complement(oracle.eval(p)), oracle.fair);
                EXPECT_EQ(1u, targets.count(last)) << where;
                // Breadth-first distance from the first state to the violating fair states.
                std::vector<int> layer = {path.states.front()};
                // States already seen never enter a later layer, so the search ends on cyclic
                // machines: once nothing new turns up, the layer is empty.
                StateSet seen(layer.begin(), layer.end());
                int distance = 0;
                while (!layer.empty() && std::none_of(layer.begin(), layer.end(), [&](int s) {
                    return targets.count(s) != 0;
                })) {
                    std::vector<int> next;
                    for (int s : layer) {
                        for (int t : m.forward({s})) {
                            if (seen.insert(t).second) {
                                next.push_back(t);
                            }
                        }
                    }
                    layer = next;
                    ++distance;
                }
                // A path of n steps has n + 1 states. If the first state already violates p, the
                // distance is 0 and the trace must hold just that state.
                EXPECT_EQ((size_t)distance + 1, path.states.size()) << where;
            }
            if (shape.rfind("AF ", 0) == 0 && shape.find_first_of("(&|") == std::string::npos) {
                // The last state is searched for among the earlier ones, with the end position
                // excluded so that it cannot match itself. For the path 0, 1, 2, 1 the loop starts
                // at index 1; a search without a match returns the excluded position.
                auto loop_start = std::find(path.states.begin(), path.states.end() - 1, last);
                ASSERT_NE(path.states.end() - 1, loop_start) << where << ": no lasso";
                StateSet p_states = oracle.eval(car(formula));
                // A path that refutes AF p must avoid p in its prefix as well as in its loop.
                for (int s : path.states) {
                    EXPECT_EQ(0u, p_states.count(s)) << where;
                }
                for (const std::vector<bool>& justice : m.justice) {
                    // Only the loop repeats forever, so a justice set visited just in the prefix
                    // is not visited infinitely often and does not count.
                    EXPECT_TRUE(std::any_of(loop_start, path.states.end(),
                                            [&](int s) { return justice[(size_t)s]; }))
                        << where << ": the loop misses a justice set";
                }
            }
        }
    }
}

TEST_F(CtlCheckTest, WitnessEdgeCases) {
    ASSERT_NO_FATAL_FAILURE(load_checked(ring_model));
    NodeMgr_ptr n = nodes;
    // Fixing b as well as x makes this a single state, which every path below starts from.
    DdHeld x0(dd, BddEnc_expr_to_bdd(bdd_enc, expanded("x = 0 & !b"), nullptr));
    // EBF over exactly two steps.
    {
        DdHeld p(dd, BddEnc_expr_to_bdd(bdd_enc, expanded("x = 2"), nullptr));
        DdHeld all(dd, bdd_true(dd));
        // The list takes its own reference to the diagram through bdd_dup. Freeing the path
        // releases that one, while x0 keeps its own for the next block.
        node_ptr start = NodeMgr_cons(n, (node_ptr)bdd_dup(x0.get()), nullptr);
        node_ptr path = ebu_explain(model_fsm, bdd_enc, start, all.get(), p.get(), 2, 2);
        ASSERT_NE(nullptr, path);
        // Each step adds two entries to the front of the list, so two steps turn the single
        // starting entry into 1 + 2 * 2 = 5. The newest state is at the head, which is why the
        // next check looks at car.
        EXPECT_EQ(5, llength(path));
        EXPECT_TRUE(bdd_entailed(dd, (bdd_ptr)car(path), p.get()));
        mc_path_free_until(bdd_enc, path, nullptr);
    }
    // E[f U g] at a state that is already a fair g-state adds no step.
    {
        DdHeld g(dd, BddEnc_expr_to_bdd(bdd_enc, expanded("x = 0"), nullptr));
        DdHeld all(dd, bdd_true(dd));
        node_ptr start = NodeMgr_cons(n, (node_ptr)bdd_dup(x0.get()), nullptr);
        node_ptr path = eu_explain(model_fsm, bdd_enc, start, all.get(), g.get());
        // The same list comes back, not a copy, so freeing path also frees start and it must not
        // be freed a second time.
        EXPECT_EQ(start, path);
        EXPECT_EQ(1, llength(path));
        mc_path_free_until(bdd_enc, path, nullptr);
    }
    // EX of an unreachable target gives nothing and leaves the path alone.
    {
        // The target x = 0 is not empty, but every successor of x0 has x = 1, so a single step
        // cannot reach it.
        DdHeld none(dd, BddEnc_expr_to_bdd(bdd_enc, expanded("x = 0"), nullptr));
        node_ptr start = NodeMgr_cons(n, (node_ptr)bdd_dup(x0.get()), nullptr);
        EXPECT_EQ(nullptr, ex_explain(model_fsm, bdd_enc, start, none.get()));
        EXPECT_EQ(1, llength(start));
        // With no path returned, the starting list still belongs to the caller, which has to free
        // it.
        mc_path_free_until(bdd_enc, start, nullptr);
    }
    // Both conjuncts need a witness: the right one is kept, with the warning above verbose 2.
    {
        set_verbose_level(opts, 3);
        // Both conjuncts hold at x0: x becomes 1 in the next state, and b becomes TRUE when the
        // input i is TRUE. One linear path shows the step for one conjunct, and the head of the
        // result tells which was kept.
        node_ptr formula = parse_ctl("EX x = 1 & EX b");
        node_ptr start = NodeMgr_cons(n, (node_ptr)bdd_dup(x0.get()), nullptr);
        node_ptr path = nullptr;
        std::string log =
            logged([&] { path = explain(model_fsm, bdd_enc, start, formula, nullptr); });
        // The level is reset before the assertions, so that a failed one does not leave verbose
        // output switched on.
        set_verbose_level(opts, 0);
        ASSERT_NE(nullptr, path);
        EXPECT_EQ(3, llength(path));
        DdHeld b(dd, BddEnc_expr_to_bdd(bdd_enc, expanded("b"), nullptr));
        EXPECT_TRUE(bdd_entailed(dd, (bdd_ptr)car(path), b.get()));
        EXPECT_NE(std::string::npos, log.find("Warning: Witness generation terminated at branch "
                                              "point.\nWarning: Branch due to a conjunction.\n"));
        mc_path_free_until(bdd_enc, path, nullptr);
    }
}

TEST_F(CtlCheckTest, FormulaListsAndNullFormulas) {
    ASSERT_NO_FATAL_FAILURE(load_checked(ring_model));
    // A null formula evaluates to the constant true, whereas the null list at the end of this test
    // evaluates to null.
    DdHeld all(dd, eval_ctl_spec(model_fsm, bdd_enc, nullptr, nullptr));
    EXPECT_TRUE(bdd_is_true(dd, all.get()));
    node_ptr p = expanded("x = 1");
    node_ptr q = parse_ctl("EX x = 1");
    node_ptr list = find(CONS, p, find(CONS, q, nullptr));
    node_ptr evaluated = eval_formula_list(model_fsm, bdd_enc, list, nullptr);
    ASSERT_NE(nullptr, evaluated);
    DdHeld expected_p(dd, BddEnc_expr_to_bdd(bdd_enc, p, nullptr));
    DdHeld expected_q(dd, eval_ctl_spec(model_fsm, bdd_enc, q, nullptr));
    EXPECT_EQ(BDD, node_get_type(car(evaluated)));
    // Diagrams are canonical, so equal sets share one node and comparing pointers is enough. Each
    // element of the evaluated list is a BDD node with its diagram in car, in the order of the
    // formulas.
    EXPECT_EQ((node_ptr)expected_p.get(), car(car(evaluated)));
    EXPECT_EQ((node_ptr)expected_q.get(), car(car(cdr(evaluated))));
    free_formula_list(dd, evaluated);
    EXPECT_EQ(nullptr, eval_formula_list(model_fsm, bdd_enc, nullptr, nullptr));
}

} // namespace
