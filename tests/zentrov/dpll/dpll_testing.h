// Helpers of the search-engine tests: an engine with its settings, access to
// its state, clause sets and a brute-force satisfiability oracle.
#ifndef TESTS_ZENTROV_DPLL_DPLL_TESTING_H
#define TESTS_ZENTROV_DPLL_DPLL_TESTING_H

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/configuration.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace dplltesting {

using zent::dpll::Clause;
using zent::dpll::Lit;
using zent::dpll::lit_neg;
using zent::dpll::lit_sign;
using zent::dpll::lit_var;
using zent::dpll::make_lit;
using Cnf = std::vector<std::vector<Lit>>;

// The engine with its protected state in reach.
class Probe : public zent::DpllSolver {
public:
    using DpllSolver::activity_;
    using DpllSolver::allsat_hook_;
    using DpllSolver::assumptions_;
    using DpllSolver::bt_labels_;
    using DpllSolver::cla_inc_;
    using DpllSolver::clauses_;
    using DpllSolver::decision_deps_;
    using DpllSolver::DpllSolver;
    using DpllSolver::lazy_reason_;
    using DpllSolver::learnts_;
    using DpllSolver::level_;
    using DpllSolver::max_learnts_;
    using DpllSolver::model_;
    using DpllSolver::new_clause;
    using DpllSolver::next_clause_id_;
    using DpllSolver::order_heap_;
    using DpllSolver::pending_clauses_;
    using DpllSolver::problem_vars_;
    using DpllSolver::proof_logging_;
    using DpllSolver::proof_only_clauses_;
    using DpllSolver::reduce_base_;
    using DpllSolver::reduce_inc_;
    using DpllSolver::reduce_round_;
    using DpllSolver::rng_state_;
    using DpllSolver::saved_phase_;
    using DpllSolver::seen_;
    using DpllSolver::trail_lim_;
    using DpllSolver::trail_pos_;
    using DpllSolver::unsat_level_;
    using DpllSolver::user_polarity_;
    using DpllSolver::var_inc_;
    using DpllSolver::watches_;
};

// Settings, a term manager and an engine over them; the engine is made on
// first use so that a test can change the settings before.
struct Engine {
    zent::Configuration config;
    zent::TermManager tm;
    std::unique_ptr<Probe> engine;

    Probe& get() {
        if (!engine) {
            engine.reset(new Probe(&config.dpll, &tm));
        }
        return *engine;
    }
    Probe* operator->() { return &get(); }
    Probe& operator*() { return get(); }
};

inline Lit pos(int v) {
    return make_lit(v);
}
inline Lit neg(int v) {
    return make_lit(v, true);
}

inline void add_vars(zent::DpllSolver& s, int n) {
    while (s.num_vars() < n) {
        s.new_var();
    }
}

// Adds every clause; false when the engine found the set unsatisfiable.
inline bool add_cnf(zent::DpllSolver& s, const Cnf& cnf) {
    for (const std::vector<Lit>& c : cnf) {
        std::vector<Lit> lits = c;
        s.add_clause_inplace(lits, false, true);
    }
    return s.get_unsat_level() < 0;
}

// A random literal of one of the first `vars` variables: the variable is
// drawn first, then the sign.
inline Lit random_lit(std::mt19937& rng, int vars) {
    const int v = static_cast<int>(rng() % static_cast<unsigned>(vars));
    const bool negated = rng() % 2 == 1;
    return make_lit(v, negated);
}

inline Cnf random_cnf(std::mt19937& rng, int vars, int clauses, int width) {
    Cnf cnf;
    std::uniform_int_distribution<int> var(0, vars - 1);
    std::uniform_int_distribution<int> coin(0, 1);
    for (int i = 0; i < clauses; ++i) {
        std::vector<Lit> c;
        for (int k = 0; k < width; ++k) {
            const int v = var(rng);
            const bool negated = coin(rng) == 1;
            c.push_back(make_lit(v, negated));
        }
        cnf.push_back(c);
    }
    return cnf;
}

// n + 1 pigeons in n holes; variable p * n + h puts pigeon p in hole h.
inline Cnf pigeonhole(int n) {
    Cnf cnf;
    for (int p = 0; p <= n; ++p) {
        std::vector<Lit> c;
        for (int h = 0; h < n; ++h) {
            c.push_back(make_lit(p * n + h));
        }
        cnf.push_back(c);
    }
    for (int h = 0; h < n; ++h) {
        for (int p = 0; p <= n; ++p) {
            for (int q = p + 1; q <= n; ++q) {
                cnf.push_back({make_lit(p * n + h, true), make_lit(q * n + h, true)});
            }
        }
    }
    return cnf;
}

inline bool lit_true(std::uint32_t assignment, Lit l) {
    return (((assignment >> lit_var(l)) & 1) != 0) != lit_sign(l);
}

// Whether the assignment (bit v for variable v) satisfies every clause.
inline bool satisfies(std::uint32_t assignment, const Cnf& cnf) {
    for (const std::vector<Lit>& c : cnf) {
        bool sat = false;
        for (Lit l : c) {
            sat = sat || lit_true(assignment, l);
        }
        if (!sat) {
            return false;
        }
    }
    return true;
}

// Whether some assignment of the first `vars` variables satisfies every
// clause and every unit in `units`.
inline bool brute_force_sat(const Cnf& cnf, int vars, const std::vector<Lit>& units = {}) {
    for (std::uint32_t a = 0; a < (1u << vars); ++a) {
        bool ok = true;
        for (Lit u : units) {
            ok = ok && lit_true(a, u);
        }
        if (ok && satisfies(a, cnf)) {
            return true;
        }
    }
    return false;
}

// Whether the engine's model makes every clause true. A model may leave
// variables undefined (ghosts), so tautologies count as true.
inline bool model_satisfies(const zent::DpllSolver& s, const Cnf& cnf) {
    for (const std::vector<Lit>& c : cnf) {
        bool sat = false;
        for (Lit l : c) {
            sat = sat || s.get_model_value(lit_var(l)) == (zent::l_True ^ lit_sign(l)) ||
                  std::find(c.begin(), c.end(), lit_neg(l)) != c.end();
        }
        if (!sat) {
            return false;
        }
    }
    return true;
}

inline std::string clause_text(const Clause& c) {
    std::ostringstream out;
    out << c;
    return out.str();
}

} // namespace dplltesting

#endif
