// Small models and the explicit machine's judgement of traces over them, for the tests of the
// trace executors.

#ifndef TESTS_CORE_TRACE_EXEC_EXEC_MODELS_H
#define TESTS_CORE_TRACE_EXEC_EXEC_MODELS_H

#include "tests/core/bmc/bmc_env.h"
#include "tests/core/fsm/fsm_fixtures.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace exec_test {

// ModelExecTest::load() loads text as a whole model, and the counterexample test wraps a goal as G
// !(goal). A goal with operators such as b & x = 3 therefore needs no parentheses of its own, but
// it must be reachable in its model, or the checkers would have no trace to give.
struct Model {
    const char* name;
    const char* text;
    std::vector<const char*> goals; // G !goal has counterexamples
};

// Small models the executors replay traces on.
inline const Model models[] = {
    {"counter",
     "MODULE main\nVAR b : boolean; x : 0..3;\nIVAR i : boolean;\n"
     "ASSIGN init(x) := 0;\n  next(x) := case i : (x + 1) mod 4; TRUE : x; esac;\n"
     "  next(b) := case x = 3 : !b; TRUE : i; esac;\n",
     {"x = 2", "b & x = 3"}},
    {"lights with an invariant",
     "MODULE main\nVAR e : {r, g, y, o}; c : boolean; d : boolean;\nIVAR i : boolean;\n"
     "ASSIGN init(e) := r; init(c) := FALSE;\n"
     "TRANS next(e) = case e = r : (i ? g : r); e = g : y; e = y : (c ? r : o); TRUE : r; esac\n"
     "TRANS next(c) = (c xor i)\nINVAR !(e = o & d)\n",
     {"e = o", "e = y & c"}},
    {"ring with a constant and defines",
     "MODULE main\nVAR y : 0..7; b : boolean; f : boolean;\nIVAR go : boolean;\n"
     "DEFINE high := y > 4; moving := go & y < 7;\n"
     "ASSIGN init(y) := 0; next(f) := f;\n"
     "  next(y) := case !go : y; y = 3 & !f : 0; TRUE : (y + 1) mod 8; esac;\n"
     "  next(b) := go;\n",
     {"high", "y = 3 & b"}},
    {"stepper with dead ends", fsm_test::fixtures[1].model, {"x = 5", "x = 4"}},
    {"two processes", fsm_test::fixtures[2].model, {"p = c & q = t"}},
};

// Traces built from runs of the explicit machine, and its verdicts on traces.
class ExecModelEnv : public BmcEnv {
public:
    // A trace of the explicit states and inputs (inputs[0] unused); a value is left out where
    // keep says so.
    Trace_ptr trace_of_path(
        const std::vector<int>& states, const std::vector<int>& inputs,
        const std::function<bool()>& keep = [] { return true; }) {
        // A new trace already holds its first step, so the loop appends a step from the second
        // state on.
        Trace_ptr trace = new_trace();
        for (size_t t = 0; t < states.size(); ++t) {
            TraceIter step = t == 0 ? Trace_first_iter(trace) : Trace_append_step(trace);
            for (const auto& entry : m.states[(size_t)states[t]]) {
                // keep is asked once per value, so a random keep drops single values rather than
                // whole steps.
                if (keep()) {
                    Trace_step_put_value(trace, step, entry.first, value_node(entry.second));
                }
            }
            // inputs[t] labels the transition from states[t - 1] to states[t] and is stored in the
            // step of the target state. A model without input variables has no entries in
            // m.inputs, and its placeholder index 0 must not be looked up.
            if (t > 0 && m.input_count() > 0) {
                for (const auto& entry : m.inputs[(size_t)inputs[t]]) {
                    if (keep()) {
                        Trace_step_put_value(trace, step, entry.first, value_node(entry.second));
                    }
                }
            }
        }
        return trace;
    }

    // A random run of up to length transitions from an initial state (shorter at a dead end).
    void random_run(std::mt19937& rng, int length, std::vector<int>& states,
                    std::vector<int>& inputs) {
        // The draw below takes a remainder by the number of initial states, so the loaded model
        // must have at least one.
        std::vector<int> initial;
        for (int s = 0; s < m.state_count(); ++s) {
            if (m.initial[(size_t)s]) {
                initial.push_back(s);
            }
        }
        // Both vectors start afresh and grow together. The 0 fills the unused first input, which
        // keeps inputs[t] beside states[t].
        states = {initial[rng() % initial.size()]};
        inputs = {0};
        for (int t = 0; t < length; ++t) {
            std::vector<std::pair<int, int>> moves;
            // Without input variables the loop still runs once, with index 0, or such a model
            // would seem to have no moves. The draw is over pairs of input and successor, so a
            // state reached under several inputs is more likely to be picked.
            for (int i = 0; i < std::max(1, m.input_count()); ++i) {
                for (int next : m.successors(states.back(), i)) {
                    moves.emplace_back(i, next);
                }
            }
            if (moves.empty()) {
                return;
            }
            auto move = moves[rng() % moves.size()];
            inputs.push_back(move.first);
            states.push_back(move.second);
        }
    }

    // The number of transitions that hold before the first that does not; -1 when the first
    // state is not initial.
    int valid_prefix(const std::vector<int>& states, const std::vector<int>& inputs) {
        // For a whole run the result is states.size() - 1, which is how callers tell runs from
        // broken traces. If the first transition of four states holds and the second does not, the
        // result is 1, even when the third would hold again.
        if (!m.initial[(size_t)states[0]]) {
            return -1;
        }
        int count = 0;
        for (size_t t = 1; t < states.size(); ++t) {
            std::vector<int> next = m.successors(states[t - 1], inputs[t]);
            if (std::find(next.begin(), next.end(), states[t]) == next.end()) {
                break;
            }
            ++count;
        }
        return count;
    }

    // Whether some run of the machine assigns every value of the partial trace.
    bool completable(Trace_ptr partial) {
        // The set holds the states in which a run matching the steps so far can end. In the
        // counter, with x given as 0, nothing, 2, it goes from x = 0 to x in {0, 1} and then to x
        // = 2, so a run exists. With 3 in place of 2 the set becomes empty.
        std::set<int> reached;
        TraceIter step = Trace_first_iter(partial);
        for (int s = 0; s < m.state_count(); ++s) {
            // The first step has no incoming transition, so its state values alone are compared.
            if (m.initial[(size_t)s] && fits(m.states[(size_t)s], partial, step)) {
                reached.insert(s);
            }
        }
        for (step = TraceIter_get_next(step); !TraceIter_is_end(step);
             step = TraceIter_get_next(step)) {
            std::set<int> next;
            for (int s : reached) {
                for (int i = 0; i < std::max(1, m.input_count()); ++i) {
                    // An input is tried only if it agrees with the inputs given at this step;
                    // m.inputs is left alone when there are no input variables.
                    if (m.input_count() > 0 && !fits(m.inputs[(size_t)i], partial, step)) {
                        continue;
                    }
                    for (int t : m.successors(s, i)) {
                        if (fits(m.states[(size_t)t], partial, step)) {
                            next.insert(t);
                        }
                    }
                }
            }
            // Once the set is empty it stays empty for the remaining steps, so the test after the
            // loop is enough.
            reached = next;
        }
        return !reached.empty();
    }
    // A value missing from the trace agrees with anything. Given values are compared as node
    // pointers, which relies on value_node() returning the very node that the trace holds for an
    // equal value.
    bool fits(const std::map<node_ptr, bdd_enc_test::Value>& values, Trace_ptr trace,
              TraceIter step) {
        for (const auto& entry : values) {
            node_ptr given = Trace_step_get_value(trace, step, entry.first);
            if (given != nullptr && given != value_node(entry.second)) {
                return false;
            }
        }
        return true;
    }
    // Every value of the partial trace is in the completed one, step by step.
    bool keeps_values(Trace_ptr partial, Trace_ptr completed) {
        // The two iterators move in step. A completion that is too short fails here, while extra
        // steps at its end go unnoticed, so the caller compares the lengths as well.
        TraceIter b = Trace_first_iter(completed);
        for (TraceIter a = Trace_first_iter(partial); !TraceIter_is_end(a);
             a = TraceIter_get_next(a), b = TraceIter_get_next(b)) {
            if (TraceIter_is_end(b)) {
                return false;
            }
            TraceStepIter it = Trace_step_iter(partial, a, TRACE_FILTER_ALL_VARS);
            node_ptr symbol;
            node_ptr value;
            while (Trace_step_iter_fetch(&it, &symbol, &value)) {
                if (Trace_step_get_value(completed, b, symbol) != value) {
                    return false;
                }
            }
        }
        return true;
    }
    // The two variable lists are checked one after the other, so a trace with full states but a
    // missing input does not pass.
    bool complete_over_vars(Trace_ptr trace) {
        return Trace_is_complete(trace, Trace_get_sf_vars(trace), false) &&
               Trace_is_complete(trace, Trace_get_i_vars(trace), false);
    }

    struct Verdict {
        bool accepted;
        int steps;
    };
    Verdict run(CompleteTraceExecutor_ptr executor, Trace_ptr trace) {
        Verdict v{};
        // Executors report -1 or a count from 0 up, so -7 shows up in a comparison if the step
        // count was never written.
        v.steps = -7;
        v.accepted = CompleteTraceExecutor_execute(executor, trace, &v.steps);
        return v;
    }
};

} // namespace exec_test

#endif
