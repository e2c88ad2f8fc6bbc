// The engine with the theory manager and the integer layer against
// enumeration: integer variables boxed in [-B, B] by asserted bounds, random
// clauses over linear atoms with non-unit coefficients, equalities, strict
// relations and disequalities. The answer must agree with the enumeration of
// the box, every model must be integral and satisfy every clause, and every
// clause the theory hands the engine must hold at every point of the box.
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
using zent::la::LinearTerm;

using Clauses = std::vector<std::vector<std::pair<int, bool>>>;

constexpr long B = 3;

class IntProblem {
public:
    IntProblem(unsigned seed, int vars, const std::function<void(zent::Configuration&)>& settings,
               bool boxed)
        : rng_(seed), boxed_(boxed) {
        e_.config.model_generation = true;
        e_.config.theory.euf.enabled = false;
        e_.config.dpll.store_tlemmas = true;
        settings(e_.config);
        manager_.reset(new zent::TheoryManager(&e_.config.theory, &e_.tm, &e_.get()));
        e_->set_theory_manager(manager_.get());
        for (int v = 0; v < vars; ++v) {
            vars_.push_back(e_.tm.make_constant(
                e_.tm.make_symbol("i" + std::to_string(v), e_.tm.get_integer_type())));
        }
        if (boxed_) {
            for (int v = 0; v < vars; ++v) {
                box_unit(v, LinearTerm::LE,
                         e_.tm.make_leq(vars_[v], e_.tm.make_number(QNumber(B))));
                box_unit(v, LinearTerm::GE,
                         e_.tm.make_leq(e_.tm.make_number(QNumber(-B)), vars_[v]));
            }
        }
    }
    ~IntProblem() { e_->set_theory_manager(nullptr); }

    std::mt19937& rng() { return rng_; }
    Probe& engine() { return *e_; }
    int num_atoms() const { return static_cast<int>(atoms_.size()); }

    // Adds sum op k (op one of LE, GE, EQ) with coefficients in [-cmax, cmax].
    bool make_atom(int cmax, long kmax) {
        Constraint m;
        const Term* sum = nullptr;
        for (std::size_t v = 0; v < vars_.size(); ++v) {
            if (rng_() % 2 == 0) {
                continue;
            }
            const long c = static_cast<long>(rng_() % (2 * cmax + 1)) - cmax;
            if (c == 0) {
                continue;
            }
            m.sum[static_cast<int>(v) + 1] = QNumber(c);
            const Term* t = e_.tm.make_times(e_.tm.make_number(QNumber(c)), vars_[v]);
            sum = sum ? e_.tm.make_plus(sum, t) : t;
        }
        if (!sum) {
            return false;
        }
        m.k = QNumber(static_cast<long>(rng_() % (2 * kmax + 1)) - kmax);
        const unsigned kind = rng_() % 3;
        // Negated in clauses, these give disequalities and strict relations.
        m.op = kind == 0 ? LinearTerm::EQ : kind == 1 ? LinearTerm::LE : LinearTerm::GE;
        const Term* k = e_.tm.make_number(m.k);
        const Term* atom = m.op == LinearTerm::EQ   ? e_.tm.make_equal(sum, k)
                           : m.op == LinearTerm::LE ? e_.tm.make_leq(sum, k)
                                                    : e_.tm.make_leq(k, sum);
        if (atom == e_.tm.make_true() || atom == e_.tm.make_false() ||
            atom->get_symbol() == e_.tm.get_not_symbol() || by_term_.count(atom) != 0) {
            return false;
        }
        atoms_.push_back(atom);
        meaning_.push_back(m);
        by_term_[atom] = m;
        return true;
    }

    // Adds the atom as given (a planted or crafted constraint).
    int add_atom(const Term* atom, const Constraint& m) {
        atoms_.push_back(atom);
        meaning_.push_back(m);
        by_term_[atom] = m;
        return num_atoms() - 1;
    }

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

    bool holds_at(const std::pair<int, bool>& l, const std::map<int, QNumber>& point) const {
        return laoracle::holds(meaning_[static_cast<std::size_t>(l.first)], point) != l.second;
    }

    // Some point of the box satisfies the clauses and units.
    bool expected(const Clauses& clauses, const std::vector<std::pair<int, bool>>& units) const {
        bool found = false;
        for_each_point([&](const std::map<int, QNumber>& p) {
            if (found) {
                return;
            }
            for (const auto& u : units) {
                if (!holds_at(u, p)) {
                    return;
                }
            }
            for (const auto& c : clauses) {
                bool some = false;
                for (const auto& l : c) {
                    some = some || holds_at(l, p);
                }
                if (!some) {
                    return;
                }
            }
            found = true;
        });
        return found;
    }

    void check_model(const Clauses& clauses, const std::vector<std::pair<int, bool>>& units) {
        std::map<int, QNumber> values;
        for (std::size_t v = 0; v < vars_.size(); ++v) {
            const Term* value = manager_->get_model_value(vars_[v]);
            ASSERT_NE(value, nullptr);
            QNumber q;
            if (value != vars_[v]) {
                ASSERT_TRUE(e_.tm.is_number(value->get_symbol(), &q)) << value->to_str();
            }
            ASSERT_TRUE(q.is_integer()) << q.to_str();
            if (boxed_) {
                EXPECT_LE(zent::cmp(abs(q), QNumber(B)), 0);
            }
            values[static_cast<int>(v) + 1] = q;
        }
        for (const auto& clause : clauses) {
            bool some = false;
            for (const auto& l : clause) {
                some = some || holds_at(l, values);
            }
            EXPECT_TRUE(some);
        }
        for (const auto& u : units) {
            EXPECT_TRUE(holds_at(u, values));
        }
    }

    // Every theory clause holds at every integer point of the box.
    void check_theory_clauses() {
        if (!boxed_) {
            return;
        }
        for (Clause* c : e_->get_stored_tlemmas()) {
            std::vector<std::pair<Constraint, bool>> lits;
            bool all_known = true;
            for (std::uint32_t k = 0; k < c->size(); ++k) {
                const int v = lit_var((*c)[k]);
                const std::vector<const Term*>& terms = e_->get_var_terms();
                if (static_cast<std::size_t>(v) >= terms.size() || !terms[v]) {
                    continue;
                }
                Constraint m;
                if (!meaning_of(terms[v], m)) {
                    all_known = false;
                    break;
                }
                lits.emplace_back(m, lit_sign((*c)[k]));
            }
            if (!all_known) {
                continue;
            }
            for_each_point([&](const std::map<int, QNumber>& p) {
                bool some = false;
                for (const auto& l : lits) {
                    some = some || laoracle::holds(l.first, p) != l.second;
                }
                EXPECT_TRUE(some) << clause_text(*c);
            });
        }
    }

private:
    void box_unit(int v, int op, const Term* atom) {
        Constraint m;
        m.sum[v + 1] = QNumber(1L);
        m.op = op;
        m.k = QNumber(op == LinearTerm::LE ? B : -B);
        const int a = add_atom(atom, m);
        add({{a, false}});
    }

    void for_each_point(const std::function<void(const std::map<int, QNumber>&)>& f) const {
        const int n = static_cast<int>(vars_.size());
        std::vector<long> x(static_cast<std::size_t>(n), -B);
        while (true) {
            std::map<int, QNumber> p;
            for (int i = 0; i < n; ++i) {
                p[i + 1] = QNumber(x[static_cast<std::size_t>(i)]);
            }
            f(p);
            int i = 0;
            while (i < n && x[static_cast<std::size_t>(i)] == B) {
                x[static_cast<std::size_t>(i)] = -B;
                ++i;
            }
            if (i == n) {
                return;
            }
            ++x[static_cast<std::size_t>(i)];
        }
    }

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
    bool boxed_;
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

class LazOracleTest : public ::testing::TestWithParam<Variant> {};

TEST_P(LazOracleTest, AnswersAsEnumerationOfTheBox) {
    int sat = 0;
    int unsat = 0;
    for (unsigned round = 0; round < 20; ++round) {
        std::mt19937 sizes(round);
        const int vars = 1 + static_cast<int>(sizes() % 4);
        const int atoms = 2 + static_cast<int>(sizes() % 6);
        IntProblem pb(7919 * round + 3, vars, GetParam().settings, true);
        const int first = pb.num_atoms();
        while (pb.num_atoms() - first < atoms) {
            pb.make_atom(4, 6);
        }
        std::mt19937& rng = pb.rng();
        std::vector<Clauses> scopes(1);
        for (int step = 0; step < 8; ++step) {
            const unsigned op = rng() % 8;
            if (op == 0 && scopes.size() < 3) {
                pb.engine().push_backtrack_point();
                scopes.emplace_back();
            } else if (op == 1 && scopes.size() > 1) {
                pb.engine().pop_backtrack_point();
                scopes.pop_back();
            } else {
                std::vector<std::pair<int, bool>> clause;
                const int width = 1 + static_cast<int>(rng() % 3);
                for (int k = 0; k < width; ++k) {
                    clause.emplace_back(first + static_cast<int>(rng() % atoms), rng() % 2 == 1);
                }
                pb.add(clause);
                scopes.back().push_back(clause);
            }
            Clauses all;
            for (const Clauses& s : scopes) {
                all.insert(all.end(), s.begin(), s.end());
            }
            std::vector<std::pair<int, bool>> units;
            std::vector<Lit> assumptions;
            if (rng() % 3 == 0) {
                units.emplace_back(first + static_cast<int>(rng() % atoms), rng() % 2 == 1);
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
        }
        pb.check_theory_clauses();
    }
    EXPECT_GT(sat, 0);
    EXPECT_GT(unsat, 0);
}

// Without a box: a planted integer point makes every instance satisfiable.
TEST_P(LazOracleTest, UnboundedInstancesWithAPlantedSolutionAreSat) {
    for (unsigned round = 0; round < 25; ++round) {
        IntProblem pb(31 * round + 1, 3, GetParam().settings, false);
        std::mt19937& rng = pb.rng();
        std::map<int, QNumber> planted;
        for (int v = 1; v <= 3; ++v) {
            planted[v] = QNumber(static_cast<long>(rng() % 41) - 20);
        }
        Clauses all;
        for (int k = 0; k < 4; ++k) {
            const int before = pb.num_atoms();
            if (!pb.make_atom(5, 30)) {
                continue;
            }
            // Keep the literal the planted point satisfies.
            const bool negated = !pb.holds_at({before, false}, planted);
            all.push_back({{before, negated}});
            pb.add(all.back());
        }
        ASSERT_TRUE(pb.engine().solve({})) << "round " << round;
        pb.check_model(all, {});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LazOracleTest,
    ::testing::Values(
        Variant{"default", [](zent::Configuration&) {}},
        Variant{"no_internal_bb",
                [](zent::Configuration& c) { c.theory.la.laz_internal_branch_and_bound = false; }},
        Variant{"cuts_0",
                [](zent::Configuration& c) { c.theory.la.laz_cuts_from_proofs_mode = 0; }},
        Variant{"cuts_1",
                [](zent::Configuration& c) { c.theory.la.laz_cuts_from_proofs_mode = 1; }},
        Variant{"cuts_2",
                [](zent::Configuration& c) { c.theory.la.laz_cuts_from_proofs_mode = 2; }},
        Variant{"no_equality_elimination",
                [](zent::Configuration& c) { c.theory.la.laz_equality_elimination = false; }},
        Variant{"proofs", [](zent::Configuration& c) { c.proof_generation = true; }}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

} // namespace
