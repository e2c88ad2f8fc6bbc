// The SMT simulation on small models, judged by the explicit machine: walks replay on the SMT and
// BDD executors and meet their constraints, deadlocks fall where no successor (or no path) is
// left, the look-ahead under G !p avoids p exactly when a path does, the feasibility digits are
// those of the machine, and the interactive listings show distinct successors, as many as the
// option allows, on scripted input.

#include "addons/src/addons/zentrov/bmc/zent_bmc_utils.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "addons/src/addons/zentrov/exec/SMTTraceExecutor.h"
#include "addons/src/addons/zentrov/simulate/zent_simulate.h"
#include "addons/src/addons/zentrov/zentrov.h"
#include "core/parser/psl/psl_node.h"
#include "core/trace/exec/BDDTraceExecutor.h"
#include "core/utils/olist.h"
#include "tests/core/trace/exec/exec_models.h"
#include "tests/support/captured_file.h"

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zent_sim_test {

using exec_test::Model;
using exec_test::models;
using Values = std::map<node_ptr, bdd_enc_test::Value>;
using Texts = std::map<std::string, std::string>;

// Constraints per model (index into the executors' models): a simple one and a next one for the
// walks, one for the first state, and next expressions for the feasibility report.
struct ModelCases {
    int model;
    const char* simple;
    const char* next;
    const char* start;
    // Read as next expressions. The feasibility report gives one digit for each, in this order.
    std::vector<const char*> feasible;
};

// The first number picks the model. WalksReplayKeepTheirConstraintAndDeadlockWhereTheMachineDoes
// needs both finished and stuck walks from this table, so a looser or stricter constraint can
// upset its counts.
const ModelCases cases[] = {
    {0,
     "x != 2",
     "next(x) != x | i",
     "b",
     {"next(x) = 3", "i & next(x) = x", "next(b) != b", "x = 0 & next(x) = 2"}},
    {1, "e != y", "next(c) = c", "d", {"next(e) = o", "next(c) & i", "next(e) = y & !c"}},
    {2, "!high", "go & next(y) != 3", "f", {"next(y) = 7", "!go & next(y) != y", "next(b) = go"}},
    {3, "x != 3", "i = 0 | next(x) = 0", "x = 1", {"next(x) = 0", "i = 2 & next(x) = x + 3"}},
    {4, "q != c", "next(turn) = turn & !sel", "turn", {"next(p) = c", "next(broken)", "crit"}},
};

// The simulation works on the environment's encoder enc, while replays use an encoder of their
// own, checker. What a walk leaves asserted in the one cannot influence the verdict of the other.
class ZentSimulateTest : public exec_test::ExecModelEnv {
protected:
    // The stream goes back to stdin because script() may have pointed it at a file that dies with
    // this fixture.
    void TearDown() override {
        drop();
        StreamMgr_set_input_stream(streams, stdin);
        ExecModelEnv::TearDown();
    }

public:
    void load(const Model& model) { ASSERT_NO_FATAL_FAILURE(load_text(model.text)); }
    void load_text(const std::string& model) {
        // The simulation state, the executors and the encoders of the last model have to be gone
        // before another model is loaded into the environment.
        drop();
        ASSERT_NO_FATAL_FAILURE(load_bmc_model(model));
        // The order matters: the options come before the encoding, and the encoding before the
        // simulation.
        Zentrov_init_opt(env);
        Zent_init_zent_encoding(env);
        enc = Zent_get_zent_encoding(env);
        zent_simulate_init(env);
        bdd_complete = COMPLETE_TRACE_EXECUTOR(BDDCompleteTraceExecutor_create(model_fsm, bdd_enc));
        // A second encoder over the same BDD encoder, for the SMT replays alone. The fixture owns
        // it, in contrast to enc, which belongs to the environment.
        checker = zent_bmc_new_encoder(bdd_enc);
        smt_complete =
            COMPLETE_TRACE_EXECUTOR(SMTCompleteTraceExecutor_create(sexp_fsm(), checker));
    }
    // Users go before what they use: the simulation before the environment's encodings, the
    // executors before checker. load_text() also calls this on a fresh fixture, so each part has
    // to cope with nothing being there.
    void drop() {
        zent_simulate_quit(env);
        for (auto e : {bdd_complete, smt_complete}) {
            if (e != nullptr) {
                BaseTraceExecutor_destroy(BASE_TRACE_EXECUTOR(e));
            }
        }
        bdd_complete = smt_complete = nullptr;
        // Encoders a test made for itself. They are destroyed here and not in the test, so that a
        // failed ASSERT, which leaves the test early, does not leak them.
        for (ZentEnc_ptr e : extra) {
            ZentEnc_destroy(e);
        }
        extra.clear();
        if (checker != nullptr) {
            ZentEnc_destroy(checker);
            checker = nullptr;
        }
        Zent_quit_encodings(env);
        enc = nullptr;
    }
    // Sets up what the interactive mode will read. The file of the previous script is closed on
    // the next line, and until the last line of this method the stream still refers to it, so
    // nothing may read in between.
    void script(const std::string& text) {
        input = std::make_unique<test_support::CapturedFile>();
        std::fputs(text.c_str(), input->get());
        // Writing leaves the position at the end of the file; without the rewind the simulation
        // would see the end of input at once.
        std::rewind(input->get());
        StreamMgr_set_input_stream(streams, input->get());
    }

    // Null when no state has been picked or the last pick failed. A new pick changes the answer,
    // so the pointer is fetched afresh each time.
    Trace_ptr sim() { return zent_simulate_get_curr_sim_trace(); }
    // Starts a new simulation trace without a state label. It returns 0 on success and 1 on
    // failure; mode 2 is the one in which the tests choose from a listing.
    int pick(const char* constraint, int mode = 0, bool all = false) {
        return Zentrov_simulate_pick_state(env, mgr(), nullptr, constraint, mode, all, false);
    }
    // Extends the current trace by up to that many steps. simple says how the constraint is read:
    // true for a condition on the state reached, false for one that may mention next values and
    // inputs.
    int run(const char* constraint, int steps, bool look_ahead, bool simple,
            const char* property = nullptr, int mode = 0, bool all = false) {
        return Zentrov_simulate(env, nullptr, property, constraint, mode, steps,
                                property == nullptr, look_ahead, simple, all, false);
    }

    void expect_replays(Trace_ptr trace, const std::string& where) {
        for (auto e : {smt_complete, bdd_complete}) {
            // Qualified, because the run() above hides the base class's method of the same name.
            Verdict v = ExecModelEnv::run(e, trace);
            EXPECT_TRUE(v.accepted) << where << "\n" << take_output();
            EXPECT_EQ(Trace_get_length(trace), v.steps) << where;
        }
        // A trace without steps makes an executor print a warning, so both streams are emptied
        // before the caller looks at its own messages.
        take_output();
        take_errors();
    }

    // The explicit states and the inputs into them along the trace.
    void read(Trace_ptr trace, std::vector<int>& states, std::vector<int>& inputs) {
        states.clear();
        inputs.clear();
        for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
             step = TraceIter_get_next(step)) {
            // A result below 0 means that no explicit state has these values. Callers check for
            // that before they use the number as an index.
            states.push_back(state_at(m, trace, step));
            // The filler for the first state keeps the vectors equally long, so that inputs[t] is
            // the input of the move from states[t - 1] to states[t].
            inputs.push_back(states.size() == 1 ? 0 : input_at(m, trace, step));
        }
    }

    // Whether the constraint holds on the move from s under i to t (a simple one on t alone).
    bool allows(node_ptr constraint, bool simple, int s, int i, int t) {
        if (simple) {
            return eval(constraint, m.states[(size_t)t]).b;
        }
        // One table for the whole move: the values of s, the inputs, and the values of t under
        // next(...). With x = 1 in s and x = 2 in t, "next(x) != x" compares 2 with 1 and holds.
        Values values = m.states[(size_t)s];
        values.insert(m.inputs[(size_t)i].begin(), m.inputs[(size_t)i].end());
        for (const auto& entry : m.states[(size_t)t]) {
            // find() gives the same node for the same arguments, so this key is the very node that
            // occurs in the constraint.
            values[find(NEXT, entry.first)] = entry.second;
        }
        return eval(constraint, values).b;
    }
    // Successors over all inputs, as a set: a state reached under two inputs counts once. A null
    // constraint lets every move pass.
    std::set<int> next_states(int s, node_ptr constraint, bool simple) {
        std::set<int> result;
        for (int i = 0; i < m.input_count(); ++i) {
            for (int t : m.successors(s, i)) {
                if (constraint == nullptr || allows(constraint, simple, s, i, t)) {
                    result.insert(t);
                }
            }
        }
        return result;
    }
    // The first k at which no path of k constrained steps leaves s; 0 when paths of every
    // length up to steps exist.
    int first_dead_end(int s, node_ptr constraint, bool simple, int steps) {
        std::set<int> layer = {s};
        // Layer k holds the states reachable by k allowed moves. Sets of states are enough, since
        // a constraint looks at one move and not at the path behind it. For a counter modulo 4 at
        // 0 that must avoid 2, layer 1 is {1} and layer 2 is empty, so the result is 2.
        for (int k = 1; k <= steps; ++k) {
            std::set<int> next;
            for (int u : layer) {
                std::set<int> more = next_states(u, constraint, simple);
                next.insert(more.begin(), more.end());
            }
            if (next.empty()) {
                return k;
            }
            layer = next;
        }
        return 0;
    }
    static std::string sat_text() { return "Simulation is SAT (can be extended)\n"; }
    // k is the step that could not be made, counted from 1 within this call and not from the start
    // of the trace.
    static std::string deadlock_text(int k) {
        return "Simulation is UNSAT (deadlock found at step " + std::to_string(k) + ")\n";
    }

    // The state's values as printed: symbol -> value.
    Texts texts_of(int s) {
        // Uses the same text form as the listings, so that a parsed candidate can be compared with
        // a state of the machine directly.
        Texts result;
        for (const auto& entry : m.states[(size_t)s]) {
            result[text(entry.first)] = text(value_node(entry.second));
        }
        return result;
    }

    // The listing parsed into the candidates' states, values carried over from the candidate
    // before where a line was skipped; skipped says whether a line repeated the value printed
    // last for its symbol.
    struct Listing {
        std::vector<Texts> states;
        // Runs parallel to states: an entry is added at a candidate's header and counts the lines
        // really printed, without the values carried over.
        std::vector<size_t> printed; // state lines per candidate
        bool repeated = false;
        bool inputs_shown = false;
    };
    // Turns the printed text back into full states. last remembers the latest value printed for
    // each symbol across candidates. If candidate 0 shows x = 1 and b = TRUE and candidate 1 shows
    // just x = 2, the second state becomes x = 2, b = TRUE.
    static Listing parse_listing(const std::string& out) {
        Listing listing;
        std::istringstream lines(out);
        std::string line;
        Texts last;
        Texts current_state;
        bool in_inputs = false;
        bool started = false;
        // A candidate is complete when the next header or the end of the text comes. Before the
        // first header there is nothing to store.
        auto close = [&] {
            if (started) {
                listing.states.push_back(current_state);
            }
        };
        while (std::getline(lines, line)) {
            // A header opens the next candidate. It also ends the input section of the one before,
            // so later lines count as state values again.
            if (line.size() > 3 && line.find(") ----") != std::string::npos) {
                close();
                listing.printed.push_back(0);
                started = true;
                in_inputs = false;
                current_state.clear();
                // The new candidate starts with the values known so far, since a skipped line
                // means no change. Inputs are left out because they are no part of a state.
                for (const auto& entry : last) {
                    if (entry.first.rfind("in:", 0) != 0) {
                        current_state[entry.first] = entry.second;
                    }
                }
                continue;
            }
            if (line == "This state is reachable through:") {
                in_inputs = true;
                listing.inputs_shown = true;
                continue;
            }
            // Value lines are indented by three spaces. Anything else, such as the prompt, and
            // anything before the first header is passed over.
            if (!started || line.rfind("   ", 0) != 0) {
                continue;
            }
            // For the line "   x = 2" the separator is found at 4, the symbol is the one character
            // from 3 on, and the value starts at 7.
            size_t eq = line.find(" = ");
            std::string symbol = line.substr(3, eq - 3);
            std::string value = line.substr(eq + 3);
            // The prefix keeps inputs apart from state symbols in the shared table, so that the
            // copy at the next header can leave them out.
            std::string key = in_inputs ? "in:" + symbol : symbol;
            auto it = last.find(key);
            // Once set it stays set: one repeated value anywhere in the listing is enough.
            listing.repeated = listing.repeated || (it != last.end() && it->second == value);
            last[key] = value;
            if (!in_inputs) {
                current_state[symbol] = value;
                ++listing.printed.back();
            }
        }
        // No header follows the last candidate, so it is stored here.
        close();
        return listing;
    }

    // A borrowed pointer: Zent_quit_encodings() releases the encoder, and drop() merely clears the
    // member.
    ZentEnc_ptr enc = nullptr;
    ZentEnc_ptr checker = nullptr;
    std::vector<ZentEnc_ptr> extra;
    CompleteTraceExecutor_ptr bdd_complete = nullptr;
    CompleteTraceExecutor_ptr smt_complete = nullptr;
    // Held as a member because the stream manager keeps reading from the file after script() has
    // returned.
    std::unique_ptr<test_support::CapturedFile> input;
};

// Walks in both modes under simple and next constraints: each replays, keeps its constraint at
// every step, and stops at the step the machine says.
TEST_F(ZentSimulateTest, WalksReplayKeepTheirConstraintAndDeadlockWhereTheMachineDoes) {
    const int steps = 5;
    int deadlocks = 0;
    int complete = 0;
    for (const ModelCases& c : cases) {
        const Model& model = models[c.model];
        ASSERT_NO_FATAL_FAILURE(load(model));
        for (bool look_ahead : {false, true}) {
            for (bool simple : {true, false}) {
                std::string where = std::string(model.name) +
                                    (look_ahead ? " look-ahead " : " step ") +
                                    (simple ? c.simple : c.next);
                // A new trace for each combination, so that the constraint of the walk before does
                // not matter and the start is the single picked state.
                ASSERT_EQ(0, pick(nullptr)) << where << take_errors();
                ASSERT_NE(nullptr, sim());
                std::vector<int> states;
                std::vector<int> inputs;
                read(sim(), states, inputs);
                int start = states.back();
                take_errors();
                ASSERT_EQ(0, run(simple ? c.simple : c.next, steps, look_ahead, simple)) << where;
                std::string errors_text = take_errors();
                node_ptr constraint = expanded(simple ? c.simple : c.next);
                read(sim(), states, inputs);
                int length = (int)states.size() - 1;
                // Starts at 1: the constraint binds the states a walk reaches, not the one it
                // starts from, which was picked without it.
                for (size_t t = 1; t < states.size(); ++t) {
                    ASSERT_GE(states[t], 0) << where;
                    ASSERT_GE(inputs[t], 0) << where;
                    EXPECT_TRUE(allows(constraint, simple, states[t - 1], inputs[t], states[t]))
                        << where << " step " << t;
                }
                expect_replays(sim(), where);
                if (look_ahead) {
                    int dead = first_dead_end(start, constraint, simple, steps);
                    // The look-ahead adds all steps or none. With steps = 5 and no path past the
                    // third step, the length stays 0 and the message names the first step that no
                    // path reaches.
                    EXPECT_EQ(dead == 0 ? steps : 0, length) << where;
                    EXPECT_EQ(dead == 0 ? sat_text() : deadlock_text(dead), errors_text) << where;
                } else if (length < steps) {
                    // The step mode keeps the steps it has made and can run into a dead end that
                    // another choice would have avoided. So the test asks whether the last state
                    // really has no allowed successor, and not whether some path exists. A walk
                    // stuck after 2 steps reports step 3.
                    EXPECT_TRUE(next_states(states.back(), constraint, simple).empty()) << where;
                    EXPECT_EQ(deadlock_text(length + 1), errors_text) << where;
                } else {
                    EXPECT_EQ(sat_text(), errors_text) << where;
                }
                (length < steps ? deadlocks : complete) += 1;
            }
        }
    }
    // Five models, two modes and two constraints make 20 walks. Both outcomes have to be among
    // them for the branches above to be tested.
    EXPECT_GT(deadlocks, 1);
    EXPECT_GT(complete, 8);
}

// A walk goes on from where the last one stopped; zero steps append nothing in either mode.
TEST_F(ZentSimulateTest, WalksContinueAndZeroStepsAppendNothing) {
    ASSERT_NO_FATAL_FAILURE(load(models[0]));
    ASSERT_EQ(0, pick("x = 0"));
    ASSERT_EQ(0, run(nullptr, 2, false, true));
    ASSERT_EQ(0, run(nullptr, 3, true, true));
    // 2 steps of the one mode and 3 of the other: both extend the same trace, and the second
    // starts from the last state of the first.
    EXPECT_EQ(5, Trace_get_length(sim()));
    expect_replays(sim(), "continued");
    for (bool look_ahead : {false, true}) {
        take_errors();
        ASSERT_EQ(0, run(nullptr, 0, look_ahead, true));
        // Zero steps are a success with the usual message, not an error and not a deadlock.
        EXPECT_EQ(sat_text(), take_errors());
        EXPECT_EQ(5, Trace_get_length(sim()));
    }
    // Progress lines with verbosity above 0.
    set_verbose_level(opts, 1);
    // The step mode reports its progress to the log, while the look-ahead further down writes to
    // the standard output. Hence the two ways of capturing the same lines.
    std::string log = logged([&] { run(nullptr, 2, false, true); });
    EXPECT_NE(std::string::npos, log.find("-- Simulated step 1 of 2\n-- Simulated step 2 of 2\n"))
        << log;
    take_output();
    run(nullptr, 2, true, true);
    EXPECT_EQ("-- Simulated step 1 of 2\n-- Simulated step 2 of 2\n", take_output());
    set_verbose_level(opts, 0);
}

// The first state is initial and meets the constraint; an impossible constraint gives no trace.
TEST_F(ZentSimulateTest, PickedStatesAreInitialAndMeetTheConstraint) {
    for (const ModelCases& c : cases) {
        ASSERT_NO_FATAL_FAILURE(load(models[c.model]));
        node_ptr constraint = expanded(c.start);
        bool possible = false;
        for (int s = 0; s < m.state_count(); ++s) {
            // The explicit machine decides beforehand whether an initial state meets the
            // constraint, so the table may hold possible and impossible cases alike.
            possible =
                possible || (m.initial[(size_t)s] && eval(constraint, m.states[(size_t)s]).b);
        }
        take_errors();
        int result = pick(c.start);
        if (!possible) {
            EXPECT_EQ(1, result) << c.start;
            EXPECT_EQ("No trace: constraint and initial state are inconsistent\n", take_errors());
            // A failed pick leaves no current trace, also when there was one before, so a run()
            // after it would be refused.
            EXPECT_EQ(nullptr, sim());
            continue;
        }
        ASSERT_EQ(0, result) << models[c.model].name << take_errors();
        EXPECT_EQ(0, Trace_get_length(sim()));
        EXPECT_EQ(TRACE_TYPE_SIMULATION, Trace_get_type(sim()));
        EXPECT_STREQ(ZENT_SIMULATION_DESCRIPTION, Trace_get_desc(sim()));
        // The picked trace is registered at once and its number becomes the current one.
        EXPECT_EQ(sim(),
                  TraceMgr_get_trace_at_index(mgr(), TraceMgr_get_current_trace_number(mgr())));
        // The state is matched against the explicit machine, which checks the values themselves
        // and not just that the trace has some.
        int s = state_at(m, sim(), Trace_first_iter(sim()));
        ASSERT_GE(s, 0);
        EXPECT_TRUE(m.initial[(size_t)s]);
        EXPECT_TRUE(eval(constraint, m.states[(size_t)s]).b) << c.start;
    }
    ASSERT_NO_FATAL_FAILURE(load(models[0]));
    EXPECT_EQ(1, pick("x = 3"));
    EXPECT_EQ("No trace: constraint and initial state are inconsistent\n", take_errors());
    // A constraint that does not parse gives the same result, 1, as one that cannot be met.
    EXPECT_EQ(1, pick("x = "));
    EXPECT_EQ(nullptr, sim());
    // A labelled state of an earlier trace starts a copy of it.
    ASSERT_EQ(0, pick(nullptr));
    ASSERT_EQ(0, run(nullptr, 3, false, true));
    int number = TraceMgr_get_current_trace_number(mgr());
    // Trace numbers start at 0 and labels at 1, so trace number 0 is named "1.". The label "1.3"
    // is its third state, and the copy up to there has 2 steps.
    std::string label = std::to_string(number + 1) + ".3";
    ASSERT_EQ(0, Zentrov_simulate_pick_state(env, mgr(), label.c_str(), nullptr, 0, false, false));
    EXPECT_EQ(2, Trace_get_length(sim()));
    // The copy has a number of its own, so the earlier trace stays as it was.
    EXPECT_NE(number, TraceMgr_get_current_trace_number(mgr()));
    take_errors();
    EXPECT_EQ(1, Zentrov_simulate_pick_state(env, mgr(), "99.1", nullptr, 0, false, false));
    EXPECT_NE(std::string::npos, take_errors().find("is invalid"));
}

// Under G !p the look-ahead adds steps that avoid p exactly when such a path exists; each
// property gets the next layer of the mode and the one before is removed.
TEST_F(ZentSimulateTest, LookAheadUnderGNotPAvoidsPWheneverAPathDoes) {
    const int steps = 3;
    int extended = 0;
    for (const Model& model : models) {
        ASSERT_NO_FATAL_FAILURE(load(model));
        int previous_layer = 0;
        for (const char* goal : model.goals) {
            // The attempts start from the picked state and then after walks of up to 2 and 4
            // steps, so the property also meets traces that already have a past.
            for (int attempt = 0; attempt < 3; ++attempt) {
                std::string where = std::string(model.name) + ": G !(" + goal + ")";
                ASSERT_EQ(0, pick(nullptr));
                if (attempt > 0) {
                    ASSERT_EQ(0, run(nullptr, attempt * 2, false, true));
                }
                std::vector<int> states;
                std::vector<int> inputs;
                read(sim(), states, inputs);
                // Read from the trace and not computed from attempt, because a walk in the step
                // mode may have stopped early.
                int before = (int)states.size() - 1;
                take_errors();
                std::string property = std::string("G !(") + goal + ")";
                ASSERT_EQ(0, run(nullptr, steps, true, true, property.c_str())) << where;
                std::string errors_text = take_errors();
                // Avoiding the goal is a simple constraint on each state reached, so the layer
                // search gives the verdict. It has to run before read() below overwrites states
                // with the extended trace.
                int dead = first_dead_end(states.back(), expanded(std::string("!(") + goal + ")"),
                                          true, steps);
                int start = states.back();
                read(sim(), states, inputs);
                int added = (int)states.size() - 1 - before;
                EXPECT_EQ(dead == 0 ? steps : 0, added) << where << " from " << start;
                EXPECT_EQ(dead == 0 ? sat_text() : deadlock_text(dead), errors_text) << where;
                // The state the look-ahead starts from is not checked: it may satisfy the goal
                // itself, and only the added states have to avoid it.
                for (size_t t = (size_t)before + 1; t < states.size(); ++t) {
                    EXPECT_FALSE(eval(expanded(goal), m.states[(size_t)states[t]]).b) << where;
                }
                expect_replays(sim(), where);
                extended += added > 0 ? 1 : 0;
                int layer = 0;
                // Finds the lowest number in use. If the layer of the previous property were still
                // there, this would give the old number again and the comparison with
                // previous_layer + 1 would fail.
                for (int n = 1; n < 1000 && layer == 0; ++n) {
                    std::string name = "ZentSimLayer_" + std::to_string(n);
                    if (SymbTable_get_layer(st, name.c_str()) != nullptr) {
                        layer = n;
                    }
                }
                EXPECT_GT(layer, 0) << where;
                // The first property of a model has nothing to compare with, since the counter is
                // not assumed to start at any given number.
                if (previous_layer > 0) {
                    EXPECT_EQ(previous_layer + 1, layer) << where;
                }
                previous_layer = layer;
            }
        }
    }
    EXPECT_GT(extended, 5);
    // Which starts the solver's models give depends on the build; a counter that must pass
    // x = 2 at its second step is refused there whatever the start.
    ASSERT_NO_FATAL_FAILURE(load_text("MODULE main\nVAR x : 0..3;\n"
                                      "ASSIGN init(x) := 0; next(x) := (x + 1) mod 4;\n"));
    ASSERT_EQ(0, pick(nullptr));
    std::vector<int> states;
    std::vector<int> inputs;
    read(sim(), states, inputs);
    size_t before = states.size();
    take_errors();
    ASSERT_EQ(0, run(nullptr, steps, true, true, "G !(x = 2)"));
    // The start has x = 0, step 1 reaches 1 and step 2 would have to reach 2, which the property
    // forbids. The explicit search below agrees on 2.
    EXPECT_EQ(deadlock_text(2), take_errors());
    EXPECT_EQ(2, first_dead_end(states.back(), expanded("!(x = 2)"), true, steps));
    read(sim(), states, inputs);
    // A refused look-ahead leaves no partial path behind, not even the possible first step.
    EXPECT_EQ(before, states.size());
}

// In the step mode a property sets up a monitor (its own layer counter) but only its INIT joins
// the first state: the walk is as long as one without it.
TEST_F(ZentSimulateTest, StepModeMonitorsTakeTheirOwnLayers) {
    ASSERT_NO_FATAL_FAILURE(load(models[0]));
    ASSERT_EQ(0, pick("x = 0"));
    std::vector<std::string> layers;
    for (int round = 0; round < 2; ++round) {
        // The same property in both rounds still gets a fresh layer in the second one. The walk
        // may pass x = 1, as no step is constrained by the property.
        ASSERT_EQ(0, run(nullptr, 2, false, true, "G !(x = 1)"));
        EXPECT_EQ(sat_text(), take_errors());
        std::string found;
        for (int n = 1; n < 1000 && found.empty(); ++n) {
            std::string name = "ZentSimLayer_" + std::to_string(n);
            if (SymbTable_get_layer(st, name.c_str()) != nullptr) {
                found = name;
            }
        }
        ASSERT_FALSE(found.empty());
        // The layer has to be known to the simulation's encoder and not just to the symbol table,
        // otherwise the monitor's variables could not be encoded.
        EXPECT_TRUE(BaseEnc_layer_occurs(BASE_ENC(enc), found.c_str()));
        layers.push_back(found);
    }
    // "ZentSimLayer_" has 13 characters, so what follows is the number: "ZentSimLayer_4" gives 4,
    // and the next layer has to be 5.
    EXPECT_EQ(std::stoi(layers[0].substr(13)) + 1, std::stoi(layers[1].substr(13)));
    EXPECT_EQ(4, Trace_get_length(sim()));
    expect_replays(sim(), "with monitor");
    zent_simulate_quit(env);
    // Quitting removes the monitor's layer and the current trace. drop() will call the same
    // function again, which has to be harmless.
    EXPECT_EQ(nullptr, SymbTable_get_layer(st, layers[1].c_str()));
    EXPECT_EQ(nullptr, sim());
}

// The feasibility digits are the machine's, from the last state and, without a simulation,
// from the initial states.
TEST_F(ZentSimulateTest, FeasibilityDigitsAreTheMachines) {
    for (const ModelCases& c : cases) {
        ASSERT_NO_FATAL_FAILURE(load(models[c.model]));
        Olist_ptr constraints = Olist_create();
        for (const char* given : c.feasible) {
            Olist_append(constraints, expanded(given));
        }
        // Round 0 has no simulation yet, so every initial state counts as a start. Rounds 1 and 2
        // pick a state, walk up to 2 and 4 steps and ask from the single state reached.
        for (int round = 0; round < 3; ++round) {
            std::set<int> from;
            if (round == 0) {
                for (int s = 0; s < m.state_count(); ++s) {
                    if (m.initial[(size_t)s]) {
                        from.insert(s);
                    }
                }
            } else {
                ASSERT_EQ(0, pick(nullptr));
                ASSERT_EQ(0, run(nullptr, round * 2, false, true));
                take_errors();
                from.insert(state_at(m, sim(), Trace_last_iter(sim())));
            }
            std::string digits;
            for (const char* given : c.feasible) {
                bool feasible = false;
                for (int s : from) {
                    // A constraint is feasible if at least one start allows a move that meets it.
                    // For several initial states one of them is enough, and it need not be the
                    // same for each constraint.
                    feasible = feasible || !next_states(s, expanded(given), false).empty();
                }
                digits += feasible ? "1" : "0";
            }
            take_output();
            EXPECT_EQ(
                0, Zentrov_simulate_check_feasable_constraints(env, constraints, streams, false));
            // One digit per constraint, in the order of the list and without separators: four
            // constraints with an impossible last one give "1110".
            EXPECT_EQ("\n" + digits + "\n", take_output()) << models[c.model].name << " " << round;
            if (round == 2) {
                // The same question in the long form, a table with a heading. Asking again must
                // give the same digits, since the report does not move the simulation on.
                EXPECT_EQ(0, Zentrov_simulate_check_feasable_constraints(env, constraints, streams,
                                                                         true));
                std::string expected = "\n#num\ttruth\tconstraint\n";
                int row = 0;
                for (const char* given : c.feasible) {
                    // Rows count from 0, and the constraint is printed in its expanded form, not
                    // as written in the table of cases.
                    expected += std::to_string(row) + "\t" + digits[(size_t)row] + "\t" +
                                text(expanded(given)) + "\n";
                    ++row;
                }
                EXPECT_EQ(expected + "\n", take_output());
            }
        }
        Olist_destroy(constraints);
    }
}

// Interactive steps: distinct successors, as many as "shown_states" allows, values repeated
// from the candidate before skipped unless all are shown; the chosen one is appended.
TEST_F(ZentSimulateTest, InteractiveListingsShowDistinctSuccessors) {
    int listings = 0;
    for (const Model& model : models) {
        ASSERT_NO_FATAL_FAILURE(load(model));
        for (int shown : {1, 2, 3, 50}) {
            for (bool all : {false, true}) {
                std::string where = std::string(model.name) + " shown " + std::to_string(shown) +
                                    (all ? " all" : "");
                set_shown_states_level(opts, shown);
                ASSERT_EQ(0, pick(nullptr));
                int from = state_at(m, sim(), Trace_last_iter(sim()));
                std::set<int> successors = next_states(from, nullptr, false);
                // The picked state depends on the solver and may have no successor at all; then
                // there is nothing to list.
                if (successors.empty()) {
                    continue;
                }
                // With 3 successors and 2 shown, two candidates are listed, the last is number 1
                // and the script answers "1". With 50 shown, the machine's successors are the
                // limit.
                int expected = std::min(shown, (int)successors.size());
                int choice = expected - 1;
                // A single candidate is not chosen by number: the simulation just waits for
                // Return.
                script(expected > 1 ? std::to_string(choice) + "\n" : "\n");
                take_output();
                take_errors();
                ASSERT_EQ(0, run(nullptr, 1, false, true, nullptr, 2, all)) << where;
                std::string out = take_output();
                EXPECT_EQ(sat_text(), take_errors()) << where;
                Listing listing = parse_listing(out);
                ASSERT_EQ((size_t)expected, listing.states.size()) << where << "\n" << out;
                EXPECT_TRUE(listing.inputs_shown) << where;
                if (all) {
                    for (size_t count : listing.printed) {
                        // When all values are asked for, each candidate prints one line for every
                        // state symbol, even if nothing has changed.
                        EXPECT_EQ(texts_of(from).size(), count) << where << "\n" << out;
                    }
                } else {
                    EXPECT_FALSE(listing.repeated) << where << "\n" << out;
                }
                std::set<Texts> distinct(listing.states.begin(), listing.states.end());
                // Candidates that differ in their inputs alone would collapse in the set, so equal
                // sizes mean that the states themselves are distinct.
                EXPECT_EQ(listing.states.size(), distinct.size()) << where << "\n" << out;
                std::set<Texts> allowed;
                for (int t : successors) {
                    allowed.insert(texts_of(t));
                }
                for (const Texts& state : listing.states) {
                    // Distinct is not enough: every listed state also has to be a successor on the
                    // explicit machine.
                    EXPECT_EQ(1u, allowed.count(state)) << where << "\n" << out;
                }
                EXPECT_NE(std::string::npos,
                          out.find(expected > 1 ? "\nChoose a state from the above (0-" +
                                                      std::to_string(expected - 1) + "): "
                                                : "\nThere's only one available state. Press "
                                                  "Return to Proceed."))
                    << where;
                EXPECT_NE(std::string::npos,
                          out.find("\nChosen state is: " + std::to_string(choice) + "\n"));
                int last = state_at(m, sim(), Trace_last_iter(sim()));
                ASSERT_GE(last, 0);
                // Ties the number typed to the state appended. The listing has been parsed with
                // its skipped values filled in, so the whole state can be compared.
                EXPECT_EQ(listing.states[(size_t)choice], texts_of(last)) << where;
                EXPECT_EQ(1, Trace_get_length(sim()));
                expect_replays(sim(), where);
                ++listings;
            }
        }
    }
    EXPECT_GT(listings, 30);
}

// Picking interactively lists distinct initial states meeting the constraint, without inputs;
// the end of input chooses 0 and other lines ask again.
TEST_F(ZentSimulateTest, InteractivePicksAndTheEndOfInput) {
    ASSERT_NO_FATAL_FAILURE(load(models[3]));
    // Has to be at least the number of initial states of this model, as the listing is compared
    // with the full set below.
    set_shown_states_level(opts, 10);
    std::set<Texts> allowed;
    for (int s = 0; s < m.state_count(); ++s) {
        if (m.initial[(size_t)s]) {
            allowed.insert(texts_of(s));
        }
    }
    // With a single initial state there would be no numbered choice, and the script below would
    // make no sense.
    ASSERT_GT(allowed.size(), 1u);
    // A line that is no number, a number out of range, and a valid choice. The first two bring the
    // prompt back, so it is expected three times.
    script("x\n99\n1\n");
    take_output();
    ASSERT_EQ(0, pick(nullptr, 2, true));
    std::string out = take_output();
    Listing listing = parse_listing(out);
    EXPECT_FALSE(listing.inputs_shown);
    EXPECT_EQ(allowed, std::set<Texts>(listing.states.begin(), listing.states.end())) << out;
    // Together with the equality of the sets this excludes a state listed twice.
    EXPECT_EQ(allowed.size(), listing.states.size());
    std::string n = std::to_string(allowed.size() - 1);
    // Only the first prompt follows a line break. The repeated ones come directly after each
    // other, because what is read from the file is not echoed in the output.
    EXPECT_NE(std::string::npos, out.find("\nChoose a state from the above (0-" + n +
                                          "): Choose a state from the "
                                          "above (0-" +
                                          n + "): Choose a state from the above (0-" + n +
                                          "): \nChosen state is: 1\n"))
        << out;
    EXPECT_EQ(listing.states[1], texts_of(state_at(m, sim(), Trace_first_iter(sim()))));

    // The end of input, in a listing and after a line that is no choice.
    for (const char* given : {"", "7"}) {
        script(given);
        ASSERT_EQ(0, run(nullptr, 1, false, true, nullptr, 2, false));
        out = take_output();
        EXPECT_NE(std::string::npos, out.find("\nChosen state is: 0\n")) << out;
        listing = parse_listing(out);
        ASSERT_FALSE(listing.states.empty());
        // The default has to be carried out and not merely announced: the appended state is
        // candidate 0.
        EXPECT_EQ(listing.states[0], texts_of(state_at(m, sim(), Trace_last_iter(sim()))));
        take_errors();
    }
}

// Values out of the variable's range that only a branch never taken computes are warned of by
// neither the machine's building nor the simulation.
TEST_F(ZentSimulateTest, BranchesNeverTakenGiveNoRangeWarnings) {
    // x + 1 leaves the range for x = 3 alone, and there the first two definitions take another
    // branch. In the third, x < 1 is covered by x < 2 before it, so x + 5 is never computed, and x
    // - 2 is reached for 2 and 3, where it gives 0 and 1.
    for (const char* next : {"x = 3 ? 3 : x + 1", "case x < 3 : x + 1; TRUE : 0; esac",
                             "case x < 2 : x + 1; x < 1 : x + 5; TRUE : x - 2; esac"}) {
        take_errors();
        ASSERT_NO_FATAL_FAILURE(load_text(std::string("MODULE main\nVAR x : 0..3;\n") +
                                          "ASSIGN init(x) := 0; next(x) := " + next + ";\n"));
        ASSERT_EQ(0, pick(nullptr));
        // Both modes run, since either could build the transition in its own way and raise the
        // warning.
        ASSERT_EQ(0, run(nullptr, 4, false, true));
        ASSERT_EQ(0, run(nullptr, 2, true, true));
        expect_replays(sim(), next);
        std::string errors = take_errors();
        // Other messages, such as those on the outcome of the simulation, are allowed here; just
        // the range warning must be missing.
        EXPECT_EQ(std::string::npos, errors.find("cannot assign")) << next << "\n" << errors;
    }
}

// Without a simulation trace the simulation asks for a state first.
TEST_F(ZentSimulateTest, NoTraceNoSimulation) {
    ASSERT_NO_FATAL_FAILURE(load(models[0]));
    take_errors();
    for (bool look_ahead : {false, true}) {
        EXPECT_EQ(1, run(nullptr, 2, look_ahead, true));
        EXPECT_EQ("No simulation trace: pick a state first.\n", take_errors());
    }
    ASSERT_EQ(0, pick(nullptr));
    // With a state picked, what fails now is the text of the constraint, and in the next call that
    // of the property. Neither may touch the trace, which still has length 0 at the end.
    EXPECT_EQ(1, run("x = ", 2, false, true));
    EXPECT_NE(std::string::npos,
              take_errors().find("Parsing error: expected a simple expression.\n"));
    EXPECT_EQ(1, run(nullptr, 2, false, true, "G ("));
    EXPECT_EQ(0, Trace_get_length(sim()));
}

// An undecided solver is no answer: the feasibility report and the look-ahead raise an error,
// and nothing is appended.
TEST_F(ZentSimulateTest, UndecidedSolversRaiseErrors) {
    ASSERT_NO_FATAL_FAILURE(load(models[0]));
    // Option pairs, ended by a pair of nulls. With its solving switched off the solver can answer
    // neither yes nor no.
    static const char* const off[][2] = {{"debug.solver_enabled", "false"}, {nullptr, nullptr}};
    ZentEnc_ptr undecided = zent_bmc_new_encoder_ext(bdd_enc, false, off);
    // Handed over at once, so that drop() destroys the encoder however the test ends.
    extra.push_back(undecided);
    Olist_ptr constraints = Olist_create();
    Olist_append(constraints, expanded("next(x) = 1"));
    std::string error = error_of([&] {
        Olist_ptr result =
            zent_simulate_check_feasible_constraints(sexp_fsm(), undecided, constraints, nullptr);
        // Reached only if no error is raised; it keeps the list from leaking when the expectation
        // below fails.
        Olist_destroy(result);
    });
    EXPECT_NE(std::string::npos, error.find("reached invalid code")) << error;
    Olist_destroy(constraints);

    ASSERT_EQ(0, pick(nullptr));
    error = error_of(
        [&] { zent_simulate_look_ahead(sexp_fsm(), undecided, nullptr, true, nullptr, 2); });
    EXPECT_NE(std::string::npos, error.find("Solver replied UNKNOWN")) << error;
    // An unknown answer must not be taken for UNSAT, which would be reported as a deadlock that
    // was never proved.
    EXPECT_EQ(std::string::npos, error.find("deadlock")) << error;
    EXPECT_EQ(0, Trace_get_length(sim()));
}

// State variables move to the next state; inputs, frozen variables and constants stay.
TEST_F(ZentSimulateTest, ShiftingStatesToNext) {
    ASSERT_NO_FATAL_FAILURE(load_text(std::string("MODULE main\nVAR x : 0..3; b : boolean;\n"
                                                  "IVAR i : boolean;\nFROZENVAR f : 0..3;\n"
                                                  "DEFINE d := x + f;\n")));
    struct Case {
        const char* given;
        const char* shifted;
    } table[] = {
        {"x = f", "next(x) = f"},
        {"b & i", "next(b) & i"},
        {"d < 2 | TRUE", "TRUE"},
        {"x + f > 1 -> !b", "next(x) + f > 1 -> !next(b)"},
        {"(i ? x : 2) = 1", "(i ? next(x) : 2) = 1"},
    };
    // Compared on every move of the machine.
    for (const Case& c : table) {
        // The results are compared by value and not by text, since the function may simplify: a
        // disjunction with TRUE counts as equal to TRUE whatever is left of it.
        node_ptr shifted = zent_simulate_shift_state_to_next(enc, expanded(c.given));
        node_ptr expected = expanded(c.shifted);
        for (int s = 0; s < m.state_count(); ++s) {
            for (int i = 0; i < m.input_count(); ++i) {
                // t runs over all states, not just the successors of s under i. Shifting is a
                // matter of the expression alone, so it has to be right on moves the machine
                // forbids as well.
                for (int t = 0; t < m.state_count(); ++t) {
                    Values values = m.states[(size_t)s];
                    values.insert(m.inputs[(size_t)i].begin(), m.inputs[(size_t)i].end());
                    for (const auto& entry : m.states[(size_t)t]) {
                        values[find(NEXT, entry.first)] = entry.second;
                    }
                    ASSERT_EQ(eval(expected, values).b, eval(shifted, values).b)
                        << c.given << " at " << s << " " << i << " " << t;
                }
            }
        }
    }
    // No constraint stays no constraint, so callers need not test for null first.
    EXPECT_EQ(nullptr, zent_simulate_shift_state_to_next(enc, nullptr));
    // A next inside the given expression would end up under a second next, so it is refused with
    // an error.
    for (const char* bad : {"next(x) = 1"}) {
        std::string error =
            error_of([&] { zent_simulate_shift_state_to_next(enc, expanded(bad)); });
        EXPECT_NE(std::string::npos, error.find("invalid NEXT node")) << error;
    }
    // An expression that already has a time cannot be moved to the next state either. The node is
    // built by hand from its parts.
    node_ptr timed = find(ATTIME, expanded("x = 1"), find(NUMBER, NODE_FROM_INT(0)));
    EXPECT_NE(std::string::npos, error_of([&] {
                                     zent_simulate_shift_state_to_next(enc, timed);
                                 }).find("invalid ATTIME node"));
}

} // namespace zent_sim_test

namespace zent_sim_test {

// A SERE property gets a fresh end-of-match variable in the simulation layer; the library's PSL
// translation refuses the premise that marks the match (an uncounted repetition), with its own
// messages, which leaves the trace as it was, and the next property replaces the layer.
TEST_F(ZentSimulateTest, SerePropertiesGetAnEndVariable) {
    ASSERT_NO_FATAL_FAILURE(load(models[0]));
    // The start is fixed so that the later walk, which has to avoid x = 3 for two steps, does not
    // depend on the state the solver would pick.
    ASSERT_EQ(0, pick("x = 0"));
    // Builds the sequence "x = 0, then x = 1" as nodes, without going through the parser.
    PslNode_ptr sere = psl_node_make_sere_propositional(
        nodes,
        psl_node_make_sere_concat(nodes, psl_node_make_sere_propositional(nodes, expanded("x = 0")),
                                  psl_node_make_sere_propositional(nodes, expanded("x = 1"))));
    // The type has to be the PSL one, so that the look-ahead takes the property through the PSL
    // translation and not through the LTL one.
    Prop_ptr prop = property(sere, Prop_Psl);
    std::string error =
        error_of([&] { zent_simulate_look_ahead(sexp_fsm(), enc, nullptr, true, prop, 2); });
    EXPECT_NE(std::string::npos, error.find("__sere_end_0__")) << error;
    EXPECT_NE(std::string::npos,
              error.find("'\nPremise in suffix implication contains an unsupported feature.\n"))
        << error;
    EXPECT_NE(std::string::npos,
              error.find("The specified PSL property requires features that are not implemented "
                         "yet."))
        << error;
    // The layer and its variable were made before the translation failed, and the error leaves
    // them in the symbol table until the next property comes.
    EXPECT_TRUE(SymbTable_is_symbol_state_var(st, find(DOT, nullptr, atom("__sere_end_0__"))));
    EXPECT_EQ(0, Trace_get_length(sim()));
    ASSERT_EQ(0, run(nullptr, 2, true, true, "G !(x = 3)"));
    // Shows that the replacement also clears up after a failed property. A variable left behind
    // would stand in the way of the next SERE property if that one used the same name.
    EXPECT_FALSE(SymbTable_is_symbol_var(st, find(DOT, nullptr, atom("__sere_end_0__"))));
    EXPECT_EQ(2, Trace_get_length(sim()));
}

} // namespace zent_sim_test
