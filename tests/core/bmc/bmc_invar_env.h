/*
 * Supplies models with invariants and works out the right answers independently of the SAT-based
 * checker. Loading a fixture's model fills the explicit machine m, which the oracles read, so
 * load_bmc_model has to run before them. One oracle searches breadth first from the initial
 * states, while the other scans all legal states, reachable or not, which is why an invariant can
 * hold and still not be inductive. The remaining helpers prepare a formula for the checker,
 * capture the text a run prints and release the trace it returns.
 */
#ifndef TESTS_CORE_BMC_BMC_INVAR_ENV_H
#define TESTS_CORE_BMC_BMC_INVAR_ENV_H

// Small models with invariants of every kind (inductive, true but not inductive, false, false in
// an initial state) and the explicit oracle of invariants: shortest violations and inductiveness
// checked over every state.

#include "core/trace/Trace.h"
#include "tests/core/bmc/bmc_env.h"

namespace bmc_test {


struct InvarFixture {
    const char* name;
    const char* model;
    std::vector<const char*> invariants;
};

// In the third model c != 6 is true but not inductive: c returns to 0 at a limit of at most 4, yet
// the unreachable state c = 5 with lim = 2 steps to 6.
inline const InvarFixture invar_fixtures[] = {
    {"ring with a constant variable",
     "MODULE main\nVAR y : 0..7; b : boolean; f : boolean;\nIVAR go : boolean;\n"
     "ASSIGN init(y) := 0; next(f) := f;\n"
     "  next(y) := case !go : y; y = 3 & !f : 0; TRUE : (y + 1) mod 8; esac;\n"
     "  next(b) := go;\n",
     {"y != 6 | f", "y < 4 | f", "y != 5", "y != 0", "!(y = 3 & !b)", "f -> y != 2 | b",
      "b | y != 7"}},
    {"lights with INVAR",
     "MODULE main\nVAR e : {r, g, y, o}; c : boolean; d : boolean;\nIVAR i : boolean;\n"
     "ASSIGN init(e) := r; init(c) := FALSE;\n"
     "TRANS next(e) = case e = r : (i ? g : r); e = g : y; e = y : (c ? r : o); TRUE : r; esac\n"
     "TRANS next(c) = (c xor i)\nINVAR !(e = o & d)\n",
     {"e != o | !d", "e != o", "e = r -> !c | d", "!(e = y & c)", "e != g | c", "e = o -> !c"}},
    {"bounded counter with a constant limit",
     "MODULE main\nVAR c : 0..7; lim : 2..4;\nASSIGN init(c) := 0; next(lim) := lim;\n"
     "  next(c) := case c = lim : 0; TRUE : (c + 1) mod 8; esac;\n",
     {"c <= lim", "c != 6", "c != 3", "lim = 2 | c != 0", "c != 4 | lim = 4"}},
    {"rotation",
     "MODULE main\nVAR s0 : boolean; s1 : boolean; s2 : boolean;\n"
     "ASSIGN init(s0) := TRUE; init(s1) := FALSE; init(s2) := FALSE;\n"
     "  next(s0) := s2; next(s1) := s0; next(s2) := s1;\n",
     {"s0 | s1 | s2", "!(s0 & s1)", "!s2", "s0", "!(s0 & s1 & s2)"}},
};

class BmcInvarEnv : public BmcEnv {
public:
    void SetUp() override {
        BmcEnv::SetUp();
        set_counter_examples(opts);
    }
    // Only the state's values are supplied, with no input, so f has to be a formula over state
    // variables.
    bool holds_in(node_ptr f, int s) { return eval(f, m.states[(size_t)s]).b; }
    // The length of a shortest path from an initial state to a violation; -1 when none.
    int shortest_violation(node_ptr f) {
        // The distance also serves as the visited mark, with -1 for a state not yet queued. States
        // leave the queue in order of distance, so the first violation met is a nearest one.
        std::vector<int> dist((size_t)m.state_count(), -1);
        std::vector<int> queue;
        for (int s = 0; s < m.state_count(); ++s) {
            if (m.initial[(size_t)s]) {
                dist[(size_t)s] = 0;
                queue.push_back(s);
            }
        }
        for (size_t at = 0; at < queue.size(); ++at) {
            int s = queue[at];
            if (!holds_in(f, s)) {
                return dist[(size_t)s];
            }
            // When input_count() is 0 the loop still runs once with i = 0; otherwise the search
            // would never leave the initial states.
            for (int i = 0; i < std::max(1, m.input_count()); ++i) {
                for (int t : m.successors(s, i)) {
                    if (dist[(size_t)t] < 0) {
                        dist[(size_t)t] = dist[(size_t)s] + 1;
                        queue.push_back(t);
                    }
                }
            }
        }
        return -1;
    }
    // Base: every initial state satisfies f; step: every legal state satisfying f leads only to
    // states satisfying f.
    bool inductive(node_ptr f) {
        for (int s = 0; s < m.state_count(); ++s) {
            if (m.initial[(size_t)s] && !holds_in(f, s)) {
                return false;
            }
            if (!m.legal[(size_t)s] || !holds_in(f, s)) {
                continue;
            }
            for (int i = 0; i < std::max(1, m.input_count()); ++i) {
                for (int t : m.successors(s, i)) {
                    if (!holds_in(f, t)) {
                        return false;
                    }
                }
            }
        }
        return true;
    }
    BoolSexpFsm_ptr bool_fsm() { return (BoolSexpFsm_ptr)BrannocEnv_get_value(env, ENV_BOOL_FSM); }
    node_ptr bexp(node_ptr f) { return Wff2Nnf(env, Compile_detexpr2bexpr(bdd_enc, f)); }
    std::string output_of(const std::function<void()>& run) {
        // Discards text printed earlier, so the result holds what run printed and nothing else.
        take_output();
        run();
        return take_output();
    }
};

// Destroys the trace an algorithm stored through &trace, also when an ASSERT leaves the test
// early. It must not be copied, since both copies would destroy the same trace.
struct TraceOwner {
    Trace_ptr trace = nullptr;
    ~TraceOwner() {
        if (trace != nullptr) {
            Trace_destroy(trace);
        }
    }
};

} // namespace bmc_test

#endif
