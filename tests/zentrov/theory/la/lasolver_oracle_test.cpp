// The engine with the theory manager and the linear-arithmetic solver against
// a second method: enumerate the atom values that satisfy the Boolean
// structure and decide each conjunction by Fourier-Motzkin. Every model must
// satisfy every clause exactly, and every clause the theory gives the engine
// must be valid.
#include "tests/zentrov/dpll/dpll_testing.h"
#include "tests/zentrov/theory/la/la_oracle.h"

#include "zentrov/dpll/theorymanager.h"
#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dplltesting;
using laoracle::Constraint;
using zent::QNumber;
using zent::Term;
using zent::TheoryLit;
using zent::la::LinearTerm;

// A clause over atoms by index; the flag negates.
using Clauses = std::vector<std::vector<std::pair<int, bool>>>;

class Problem {
public:
    Problem(unsigned seed, int vars, int atoms,
            const std::function<void(zent::Configuration&)>& settings)
        : rng_(seed) {
        e_.config.model_generation = true;
        e_.config.theory.euf.enabled = false;
        e_.config.dpll.store_tlemmas = true;
        settings(e_.config);
        manager_.reset(new zent::TheoryManager(&e_.config.theory, &e_.tm, &e_.get()));
        e_->set_theory_manager(manager_.get());
        for (int v = 0; v < vars; ++v) {
            vars_.push_back(e_.tm.make_constant(
                e_.tm.make_symbol("x" + std::to_string(v), e_.tm.get_rational_type())));
        }
        while (static_cast<int>(atoms_.size()) < atoms) {
            make_atom();
        }
    }
    ~Problem() { e_->set_theory_manager(nullptr); }

    std::mt19937& rng() { return rng_; }
    Probe& engine() { return *e_; }
    int num_atoms() const { return static_cast<int>(atoms_.size()); }

    Lit lit(int atom, bool negated) {
        int v = -1;
        e_->make_proxy(atoms_[static_cast<std::size_t>(atom)], v);
        return make_lit(v, negated);
    }
    void add(const std::vector<std::pair<int, bool>>& clause) {
        std::vector<Lit> lits;
        for (const auto& l : clause) {
            lits.push_back(lit(l.first, l.second));
        }
        e_->add_clause_inplace(lits, false, true);
    }

    // Some truth values of the atoms satisfy the clauses and the units and
    // are feasible together.
    bool expected(const Clauses& clauses, const std::vector<std::pair<int, bool>>& units) const {
        const int n = num_atoms();
        for (std::uint32_t a = 0; a < (1u << n); ++a) {
            auto value = [a](int atom) { return ((a >> atom) & 1) != 0; };
            bool ok = true;
            for (const auto& u : units) {
                ok = ok && value(u.first) != u.second;
            }
            for (std::size_t c = 0; c < clauses.size() && ok; ++c) {
                bool some = false;
                for (const auto& l : clauses[c]) {
                    some = some || value(l.first) != l.second;
                }
                ok = some;
            }
            if (!ok) {
                continue;
            }
            std::vector<Constraint> cs;
            for (int i = 0; i < n; ++i) {
                cs.push_back(value(i) ? meaning_[static_cast<std::size_t>(i)]
                                      : laoracle::negation(meaning_[static_cast<std::size_t>(i)]));
            }
            if (laoracle::feasible(cs)) {
                return true;
            }
        }
        return false;
    }

    // The model's values satisfy every clause and unit exactly.
    void check_model(const Clauses& clauses, const std::vector<std::pair<int, bool>>& units) {
        std::map<int, QNumber> values;
        for (std::size_t v = 0; v < vars_.size(); ++v) {
            const Term* value = manager_->get_model_value(vars_[v]);
            ASSERT_NE(value, nullptr);
            QNumber q;
            // A variable in no atom told to the solver has no value: any
            // value does, 0 is taken.
            if (value != vars_[v]) {
                ASSERT_TRUE(e_.tm.is_number(value->get_symbol(), &q)) << value->to_str();
            }
            values[static_cast<int>(v) + 1] = q;
        }
        auto holds = [&](const std::pair<int, bool>& l) {
            return laoracle::holds(meaning_[static_cast<std::size_t>(l.first)], values) != l.second;
        };
        for (const auto& clause : clauses) {
            bool some = false;
            for (const auto& l : clause) {
                some = some || holds(l);
            }
            EXPECT_TRUE(some);
        }
        for (const auto& u : units) {
            EXPECT_TRUE(holds(u));
        }
    }

    // Every clause that came from the theory is valid: the negations of its
    // literals are infeasible together.
    void check_theory_clauses() {
        for (Clause* c : e_->get_stored_tlemmas()) {
            std::vector<Constraint> negations;
            bool all_known = true;
            for (std::uint32_t k = 0; k < c->size(); ++k) {
                const int v = lit_var((*c)[k]);
                const std::vector<const Term*>& terms = e_->get_var_terms();
                if (static_cast<std::size_t>(v) >= terms.size() || !terms[v]) {
                    continue; // a label
                }
                Constraint m;
                if (!meaning_of(terms[v], m)) {
                    all_known = false;
                    break;
                }
                negations.push_back(lit_sign((*c)[k]) ? m : laoracle::negation(m));
            }
            if (all_known) {
                EXPECT_FALSE(laoracle::feasible(negations)) << clause_text(*c);
            }
        }
    }

private:
    QNumber small(int lo, int hi) {
        return QNumber(static_cast<long>(lo + static_cast<int>(rng_() % (hi - lo + 1))));
    }

    void make_atom() {
        Constraint m;
        const Term* sum = nullptr;
        for (std::size_t v = 0; v < vars_.size(); ++v) {
            if (rng_() % 2 == 0) {
                continue;
            }
            QNumber c = small(-3, 3);
            if (zent::sgn(c) == 0) {
                continue;
            }
            m.sum[static_cast<int>(v) + 1] = c;
            const Term* t = e_.tm.make_times(e_.tm.make_number(c), vars_[v]);
            sum = sum ? e_.tm.make_plus(sum, t) : t;
        }
        if (!sum) {
            return;
        }
        m.k = small(-4, 4);
        const bool eq = rng_() % 3 == 0;
        m.op = eq ? LinearTerm::EQ : LinearTerm::LE;
        const Term* k = e_.tm.make_number(m.k);
        const Term* atom = eq ? e_.tm.make_equal(sum, k) : e_.tm.make_leq(sum, k);
        if (atom == e_.tm.make_true() || atom == e_.tm.make_false() ||
            atom->get_symbol() == e_.tm.get_not_symbol()) {
            return;
        }
        atoms_.push_back(atom);
        meaning_.push_back(m);
        by_term_[atom] = m;
    }

    // The meaning of an atom of the problem or of a split lemma (a <= b over
    // the sides of an equality of the problem).
    bool meaning_of(const Term* atom, Constraint& out) {
        auto it = by_term_.find(atom);
        if (it != by_term_.end()) {
            out = it->second;
            return true;
        }
        zent::la::LinearTermMapper mapper(e_.tm);
        zent::la::LinearTerm lt;
        try {
            lt = mapper.make_linear(atom, false);
        } catch (const zent::Exception&) {
            return false;
        }
        // The mapper numbers the variables itself: map them back by term.
        out = Constraint();
        for (const auto& e : lt.equation) {
            const Term* t = mapper.term(e.var);
            int index = 0;
            for (std::size_t v = 0; v < vars_.size(); ++v) {
                if (vars_[v] == t) {
                    index = static_cast<int>(v) + 1;
                }
            }
            if (index == 0) {
                return false;
            }
            out.sum[index] = e.coeff;
        }
        out.op = lt.op;
        out.k = lt.constant;
        return true;
    }

    std::mt19937 rng_;
    Engine e_;
    std::unique_ptr<zent::TheoryManager> manager_;
    std::vector<const Term*> vars_;
    std::vector<const Term*> atoms_;
    std::vector<Constraint> meaning_;
    std::map<const Term*, Constraint> by_term_;
};

struct Variant {
    const char* name;
    std::function<void(zent::Configuration&)> settings;
};

class LaOracleTest : public ::testing::TestWithParam<Variant> {};

TEST_P(LaOracleTest, AnswersAsEnumerationWithFourierMotzkin) {
    int sat = 0;
    int unsat = 0;
    for (unsigned round = 0; round < 50; ++round) {
        std::mt19937 sizes(round);
        const int vars = 1 + static_cast<int>(sizes() % 4);
        const int atoms = 2 + static_cast<int>(sizes() % 7);
        Problem pb(977 * round + 5, vars, atoms, GetParam().settings);
        std::mt19937& rng = pb.rng();
        std::vector<Clauses> scopes(1);
        for (int step = 0; step < 10; ++step) {
            const unsigned op = rng() % 8;
            if (op == 0 && scopes.size() < 3) {
                pb.engine().push_backtrack_point();
                scopes.emplace_back();
            } else if (op == 1 && scopes.size() > 1) {
                pb.engine().pop_backtrack_point();
                scopes.pop_back();
            } else {
                const int n = 1 + static_cast<int>(rng() % 2);
                for (int c = 0; c < n; ++c) {
                    std::vector<std::pair<int, bool>> clause;
                    const int width = 1 + static_cast<int>(rng() % 3);
                    for (int k = 0; k < width; ++k) {
                        clause.emplace_back(static_cast<int>(rng() % pb.num_atoms()),
                                            rng() % 2 == 1);
                    }
                    pb.add(clause);
                    scopes.back().push_back(clause);
                }
            }
            Clauses all;
            for (const Clauses& s : scopes) {
                all.insert(all.end(), s.begin(), s.end());
            }
            std::vector<std::pair<int, bool>> units;
            std::vector<Lit> assumptions;
            if (rng() % 3 == 0) {
                units.emplace_back(static_cast<int>(rng() % pb.num_atoms()), rng() % 2 == 1);
                assumptions.push_back(pb.lit(units[0].first, units[0].second));
            }
            const bool expected = pb.expected(all, units);
            ASSERT_EQ(pb.engine().solve(assumptions), expected)
                << "round " << round << " step " << step;
            if (expected) {
                ++sat;
                pb.check_model(all, units);
            } else {
                ++unsat;
            }
            pb.check_theory_clauses();
        }
    }
    EXPECT_GT(sat, 0);
    EXPECT_GT(unsat, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LaOracleTest,
    ::testing::Values(
        Variant{"default", [](zent::Configuration&) {}},
        Variant{"no_rational_split",
                [](zent::Configuration& c) { c.theory.la.split_rat_eq = false; }},
        Variant{"euf_fragment",
                [](zent::Configuration& c) { c.theory.la.detect_euf_fragment = true; }},
        Variant{"delay_alien", [](zent::Configuration& c) { c.theory.la.delay_alien = true; }},
        Variant{"no_deduction",
                [](zent::Configuration& c) { c.theory.la.deduction_enabled = false; }},
        Variant{"proofs", [](zent::Configuration& c) { c.proof_generation = true; }}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

} // namespace
