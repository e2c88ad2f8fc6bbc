#ifndef TESTS_CORE_BMC_BMC_ENV_H
#define TESTS_CORE_BMC_BMC_ENV_H

// The library with a model loaded with every machine (the BE machine under "+8_be_fsm"), the
// bounded model checker's options registered, MiniSat answering by name, and an explicit oracle
// of bounded LTL: paths of k steps of the explicit machine read as loop-free words (with the
// bounded semantics of the checker: G false, X false at k, no literal of an input true at k, V
// discharged by k) or as lassos closing at a loop position, evaluated on the formula's negation
// normal form.

#include "core/bmc/bmc_opt.h"
#include "core/bmc/bmc_pkg.h"
#include "core/bmc/bmc_tableau.h"
#include "core/bmc/bmc_utils.h"
#include "core/compile/compile_booleanize.h"
#include "core/sat/sat.h"
#include "core/utils/assoc.h"
#include "core/wff/wff.h"
#include "tests/core/ltl/ltl_oracle.h"
#include "tests/core/prop/prop_env.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bmc_test {

// A path of the explicit machine: states s0 .. sk and the inputs i0 .. i(k-1) between them.
struct Path {
    std::vector<int> states;
    std::vector<int> inputs;
};

} // namespace bmc_test

class BmcEnv : public PropEnv {
protected:
    void SetUp() override {
        PropEnv::SetUp();
        saved_sat = EntryPoints_sat_bmc();
        EntryPoints_sat_bmc().Sat_NormalizeSatSolverName = Sat_NormalizeSatSolverName;
        Bmc_init_opt(env);
    }
    void TearDown() override {
        PropEnv::TearDown();
        EntryPoints_sat_bmc() = saved_sat;
    }

public:
    void load_bmc_model(const std::string& model) {
        ASSERT_NO_FATAL_FAILURE(load_library_model(model));
        Bmc_init_opt(env);
        m = explicit_model();
        false_input = -1;
        for (int i = 0; i < m.input_count(); ++i) {
            bool all_false = true;
            for (const auto& entry : m.inputs[(size_t)i]) {
                all_false =
                    all_false && entry.second.kind == bdd_enc_test::Value::BOOL && !entry.second.b;
            }
            if (all_false) {
                false_input = i;
            }
        }
    }
    BeFsm_ptr be_fsm() { return (BeFsm_ptr)BrannocEnv_get_value(env, ENV_BE_FSM); }
    Be_Manager_ptr be_mgr() { return BeEnc_get_be_manager(be_enc); }

    // An LTL formula read from text, flattened with its defines expanded.
    node_ptr ltl_text(const std::string& text) {
        return Compile_FlattenSexpExpandDefine(st, parse_ltl(text), nullptr);
    }

    // The same over Boolean variables.
    node_ptr wff(const std::string& text) { return Compile_detexpr2bexpr(bdd_enc, ltl_text(text)); }
    // The name the tableau tests give the variable: "p" and its BE index.
    std::string p(const char* name) {
        be_ptr var = BeEnc_name_to_untimed(be_enc, expanded(name));
        return "p" + std::to_string(Be_Var2Index(be_mgr(), var));
    }

    // The negation normal form of the negated formula, over Boolean variables.
    node_ptr negated_nnf(node_ptr f) {
        return Wff2Nnf(env, Wff_make_not(nodes, Compile_detexpr2bexpr(bdd_enc, f)));
    }

    // Empties the tableau memo, so that the next tableau is built by the tableau the options
    // choose rather than found from an earlier one.
    void forget_tableaux() { clear_assoc(Bmc_Tableau_get_handled_hash(st, BMC_TABLEAU_MEMO_KEY)); }

    // The SAT answer on the BE.
    bool satisfiable(be_ptr problem) {
        SatSolver_ptr solver = Sat_CreateNonIncSolver(env, "MiniSat");
        Be_Cnf_ptr cnf = Be_ConvertToCnf(be_mgr(), problem, 1);
        SatSolver_add(solver, cnf, SatSolver_get_permanent_group(solver));
        SatSolver_set_polarity(solver, cnf, 1, SatSolver_get_permanent_group(solver));
        SatSolverResult answer = SatSolver_solve_all_groups(solver);
        EXPECT_TRUE(answer == SAT_SOLVER_SATISFIABLE_PROBLEM ||
                    answer == SAT_SOLVER_UNSATISFIABLE_PROBLEM);
        Be_Cnf_Delete(cnf);
        SatSolver_destroy(solver);
        return answer == SAT_SOLVER_SATISFIABLE_PROBLEM;
    }

    // Every path of k steps from an initial state.
    std::vector<bmc_test::Path> paths(int k) {
        std::vector<bmc_test::Path> result;
        bmc_test::Path path;
        std::function<void()> grow = [&] {
            if ((int)path.states.size() == k + 1) {
                result.push_back(path);
                return;
            }
            int s = path.states.back();
            for (int i = 0; i < m.input_count(); ++i) {
                for (int t : m.successors(s, i)) {
                    path.states.push_back(t);
                    path.inputs.push_back(i);
                    grow();
                    path.states.pop_back();
                    path.inputs.pop_back();
                }
            }
        };
        for (int s = 0; s < m.state_count(); ++s) {
            if (m.initial[(size_t)s]) {
                path.states = {s};
                path.inputs.clear();
                grow();
            }
        }
        return result;
    }

    // A letter is a state and the input leaving it.
    int letter(int state, int input) const { return state * std::max(1, m.input_count()) + input; }
    bool atom_at(node_ptr f, int letter_id) {
        int n = std::max(1, m.input_count());
        std::map<node_ptr, bdd_enc_test::Value> values = m.states[(size_t)(letter_id / n)];
        if (m.input_count() > 0) {
            const auto& input = m.inputs[(size_t)(letter_id % n)];
            values.insert(input.begin(), input.end());
        }
        return eval(f, values).b;
    }

    // The formula (positive) or its negation in negation normal form at time t of a loop-free
    // word, with the bounded semantics.
    bool bounded(node_ptr f, const std::vector<int>& word, int t, bool positive) {
        int k = (int)word.size() - 1;
        auto at = [&](node_ptr g, int time, bool pos) { return bounded(g, word, time, pos); };
        switch (node_get_type(f)) {
        case CONTEXT:
            return at(cdr(f), t, positive);
        case TRUE:
            return positive;
        case FALSE:
            return !positive;
        case NOT:
            return at(car(f), t, !positive);
        case AND:
            return positive ? at(car(f), t, true) && at(cdr(f), t, true)
                            : at(car(f), t, false) || at(cdr(f), t, false);
        case OR:
            return positive ? at(car(f), t, true) || at(cdr(f), t, true)
                            : at(car(f), t, false) && at(cdr(f), t, false);
        case IMPLIES:
            return positive ? at(car(f), t, false) || at(cdr(f), t, true)
                            : at(car(f), t, true) && at(cdr(f), t, false);
        case IFF:
            return positive ? (at(car(f), t, false) || at(cdr(f), t, true)) &&
                                  (at(car(f), t, true) || at(cdr(f), t, false))
                            : (at(car(f), t, true) && at(cdr(f), t, false)) ||
                                  (at(car(f), t, false) && at(cdr(f), t, true));
        case X:
            return t < k && at(car(f), t + 1, positive);
        case F:
            return positive ? eventually(car(f), word, t, true) : false;
        case G:
            return positive ? false : eventually(car(f), word, t, false);
        case U:
            return positive ? until(car(f), cdr(f), word, t, true)
                            : release(car(f), cdr(f), word, t, false);
        case V:
            return positive ? release(car(f), cdr(f), word, t, true)
                            : until(car(f), cdr(f), word, t, false);
        case Y:
            return positive ? t > 0 && at(car(f), t - 1, true) : t == 0 || at(car(f), t - 1, false);
        case Z:
            return positive ? t == 0 || at(car(f), t - 1, true) : t > 0 && at(car(f), t - 1, false);
        case O:
        case H: {
            bool any = false;
            bool all = true;
            for (int j = 0; j <= t; ++j) {
                bool v = at(car(f), j, positive);
                any = any || v;
                all = all && v;
            }
            return (node_get_type(f) == O) == positive ? any : all;
        }
        case S:
        case T: {
            // p S q: some j <= t with q at j and p after it; p T q: the dual.
            bool since = (node_get_type(f) == S) == positive;
            if (since) {
                for (int j = t; j >= 0; --j) {
                    if (at(cdr(f), j, positive)) {
                        return true;
                    }
                    if (!at(car(f), j, positive)) {
                        return false;
                    }
                }
                return false;
            }
            for (int j = t; j >= 0; --j) {
                if (!at(cdr(f), j, positive)) {
                    return false;
                }
                if (at(car(f), j, positive)) {
                    return true;
                }
            }
            return true;
        }
        default:
            // An input does not exist at the last time: neither it nor its negation holds.
            if (t == k && SymbTable_is_symbol_input_var(st, f)) {
                return false;
            }
            return atom_at(f, word[(size_t)t]) == positive;
        }
    }
    bool eventually(node_ptr f, const std::vector<int>& word, int t, bool positive) {
        for (int j = t; j < (int)word.size(); ++j) {
            if (bounded(f, word, j, positive)) {
                return true;
            }
        }
        return false;
    }
    bool until(node_ptr p, node_ptr q, const std::vector<int>& word, int t, bool positive) {
        for (int j = t; j < (int)word.size(); ++j) {
            if (bounded(q, word, j, positive)) {
                return true;
            }
            if (!bounded(p, word, j, positive)) {
                return false;
            }
        }
        return false;
    }
    // Discharged: some h with p at h and q from t to h.
    bool release(node_ptr p, node_ptr q, const std::vector<int>& word, int t, bool positive) {
        for (int h = t; h < (int)word.size(); ++h) {
            if (!bounded(q, word, h, positive)) {
                return false;
            }
            if (bounded(p, word, h, positive)) {
                return true;
            }
        }
        return false;
    }

    // The loop-free word of a path (inputs false at k), and its lasso closing at l.
    std::vector<int> loop_free_word(const bmc_test::Path& p) {
        std::vector<int> word;
        for (size_t t = 0; t < p.states.size(); ++t) {
            int input = t < p.inputs.size() ? p.inputs[t] : false_input;
            word.push_back(letter(p.states[t], std::max(0, input)));
        }
        return word;
    }
    ltl_test::Lasso lasso(const bmc_test::Path& p, int l) {
        ltl_test::Lasso w;
        for (size_t t = 0; t + 1 < p.states.size(); ++t) {
            w.states.push_back(letter(p.states[t], p.inputs[t]));
        }
        w.loop = l;
        return w;
    }
    bool fair_loop(const bmc_test::Path& p, int l) {
        for (const std::vector<bool>& set : m.justice) {
            bool met = false;
            for (size_t t = (size_t)l; t + 1 < p.states.size(); ++t) {
                met = met || set[(size_t)p.states[t]];
            }
            if (!met) {
                return false;
            }
        }
        return true;
    }
    // Whether the negated formula holds on the path without a loop, or on its lasso closing at l.
    bool refutes_loop_free(node_ptr f, const bmc_test::Path& p) {
        return m.justice.empty() && bounded(f, loop_free_word(p), 0, false);
    }
    bool refutes_lasso(node_ptr f, const bmc_test::Path& p, int l) {
        int k = (int)p.states.size() - 1;
        if (l < 0 || l >= k || p.states[(size_t)k] != p.states[(size_t)l] || !fair_loop(p, l)) {
            return false;
        }
        ltl_test::LtlOracle oracle([&](node_ptr g, int id) { return atom_at(g, id); });
        return !oracle.holds(f, lasso(p, l));
    }

    SatBmcEntryPoints saved_sat{};
    fsm_test::ExplicitModel m;
    int false_input = -1;
};

// The same, working in a fresh scratch directory of its own, for the files that the dumps and
// the tableau tests write into the current directory.
class BmcFilesEnv : public BmcEnv {
protected:
    void SetUp() override {
        BmcEnv::SetUp();
        char dir[] = "/tmp/bmc_files_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        scratch = dir;
        char here[4096];
        ASSERT_NE(nullptr, getcwd(here, sizeof(here)));
        previous = here;
        ASSERT_EQ(0, chdir(scratch.c_str()));
    }
    void TearDown() override {
        EXPECT_EQ(0, chdir(previous.c_str()));
        std::string command = "rm -rf '" + scratch + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
        BmcEnv::TearDown();
    }

public:
    static std::string read(const std::string& name) {
        std::ifstream in(name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool exists(const std::string& name) { return std::ifstream(name).good(); }

    std::string scratch;
    std::string previous;
};

#endif
