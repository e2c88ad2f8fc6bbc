// Shared drivers of the arithmetic oracle tests: the engine with the theory
// manager over variables of one type and atoms whose meaning the test
// knows; the meaning of an atom the solver made (split and branch lemmas);
// and the split of a conflict into interpolation groups A and B.
#ifndef TESTS_ZENTROV_THEORY_LA_LA_PROBLEM_H
#define TESTS_ZENTROV_THEORY_LA_LA_PROBLEM_H

#include "tests/zentrov/dpll/dpll_testing.h"
#include "tests/zentrov/theory/la/la_oracle.h"

#include "zentrov/dpll/theorymanager.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/linearterm.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace laproblem {

using laoracle::Constraint;
using zent::QNumber;
using zent::Term;
using zent::TheoryLit;

// An atom by index; the flag negates.
using Literal = std::pair<int, bool>;
using Clauses = std::vector<std::vector<Literal>>;

// A named setting of the configuration, for parameterised tests.
struct Variant {
    const char* name;
    std::function<void(zent::Configuration&)> settings;
};

inline std::string variant_name(const ::testing::TestParamInfo<Variant>& info) {
    return std::string(info.param.name);
}

// The meaning of an atom (or its negation) over vars, numbered from 1 in
// their order; false when it is no linear constraint over them.
inline bool meaning_of_atom(zent::TermManager& tm, const std::vector<const Term*>& vars,
                            const Term* atom, bool negated, Constraint& out) {
    zent::la::LinearTermMapper mapper(tm);
    zent::la::LinearTerm lt;
    try {
        lt = mapper.make_linear(atom, negated);
    } catch (const zent::Exception&) {
        return false;
    }
    // The mapper numbers the variables itself: map them back by term.
    out = Constraint();
    for (const auto& e : lt.equation) {
        const Term* t = mapper.term(e.var);
        int index = 0;
        for (std::size_t v = 0; v < vars.size(); ++v) {
            if (vars[v] == t) {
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

// The engine with a theory manager (no EUF, theory lemmas stored) over
// variables of one type, and the atoms of the problem with their meaning.
class AtomProblem {
public:
    AtomProblem(unsigned seed, int vars, const std::string& prefix, bool integer,
                const std::function<void(zent::Configuration&)>& settings)
        : rng_(seed) {
        e_.config.model_generation = true;
        e_.config.theory.euf.enabled = false;
        e_.config.dpll.store_tlemmas = true;
        settings(e_.config);
        manager_.reset(new zent::TheoryManager(&e_.config.theory, &e_.tm, &e_.get()));
        e_->set_theory_manager(manager_.get());
        const zent::DataType* type = integer ? e_.tm.get_integer_type() : e_.tm.get_rational_type();
        for (int v = 0; v < vars; ++v) {
            vars_.push_back(
                e_.tm.make_constant(e_.tm.make_symbol(prefix + std::to_string(v), type)));
        }
    }
    ~AtomProblem() { e_->set_theory_manager(nullptr); }
    AtomProblem(const AtomProblem&) = delete;
    AtomProblem& operator=(const AtomProblem&) = delete;

    std::mt19937& rng() { return rng_; }
    dplltesting::Probe& engine() { return *e_; }
    int num_atoms() const { return static_cast<int>(atoms_.size()); }

    // A random sum: each variable with probability 1/2, its coefficient in
    // [-cmax, cmax] (left out when 0); null when empty.
    const Term* random_sum(int cmax, Constraint& m) {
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
        return sum;
    }

    // Adds the atom as given; its index.
    int add_atom(const Term* atom, const Constraint& m) {
        atoms_.push_back(atom);
        meaning_.push_back(m);
        by_term_[atom] = m;
        return num_atoms() - 1;
    }

    dplltesting::Lit lit(int atom, bool negated) {
        int v = -1;
        e_->make_proxy(atoms_[static_cast<std::size_t>(atom)], v);
        return dplltesting::make_lit(v, negated);
    }
    void add(const std::vector<Literal>& clause) {
        std::vector<dplltesting::Lit> lits;
        for (const auto& l : clause) {
            lits.push_back(lit(l.first, l.second));
        }
        e_->add_clause_inplace(lits, false, true);
    }

    bool holds_at(const Literal& l, const std::map<int, QNumber>& point) const {
        return laoracle::holds(meaning_[static_cast<std::size_t>(l.first)], point) != l.second;
    }

    // Every unit holds and every clause has a true literal at the point.
    bool satisfied_at(const Clauses& clauses, const std::vector<Literal>& units,
                      const std::map<int, QNumber>& point) const {
        for (const auto& u : units) {
            if (!holds_at(u, point)) {
                return false;
            }
        }
        for (const auto& c : clauses) {
            bool some = false;
            for (const auto& l : c) {
                some = some || holds_at(l, point);
            }
            if (!some) {
                return false;
            }
        }
        return true;
    }

    // The model's value of each variable, by index from 1; false (with a
    // failure) when one is not a number.
    bool model_values(std::map<int, QNumber>& values) {
        for (std::size_t v = 0; v < vars_.size(); ++v) {
            const Term* value = manager_->get_model_value(vars_[v]);
            if (!value) {
                ADD_FAILURE() << "no model value";
                return false;
            }
            QNumber q;
            // A variable in no atom told to the solver has no value: any
            // value does, 0 is taken.
            if (value != vars_[v] && !e_.tm.is_number(value->get_symbol(), &q)) {
                ADD_FAILURE() << value->to_str();
                return false;
            }
            values[static_cast<int>(v) + 1] = q;
        }
        return true;
    }

    // Every clause and unit is true at the point.
    void expect_satisfied(const Clauses& clauses, const std::vector<Literal>& units,
                          const std::map<int, QNumber>& point) const {
        for (const auto& clause : clauses) {
            bool some = false;
            for (const auto& l : clause) {
                some = some || holds_at(l, point);
            }
            EXPECT_TRUE(some);
        }
        for (const auto& u : units) {
            EXPECT_TRUE(holds_at(u, point));
        }
    }

    // The stored theory clauses whose atoms all have a known meaning, each
    // literal as (meaning, negated); labels are left out.
    std::vector<std::pair<const dplltesting::Clause*, std::vector<std::pair<Constraint, bool>>>>
    theory_clauses() {
        std::vector<std::pair<const dplltesting::Clause*, std::vector<std::pair<Constraint, bool>>>>
            out;
        for (dplltesting::Clause* c : e_->get_stored_tlemmas()) {
            std::vector<std::pair<Constraint, bool>> lits;
            bool all_known = true;
            for (std::uint32_t k = 0; k < c->size(); ++k) {
                const int v = dplltesting::lit_var((*c)[k]);
                const std::vector<const Term*>& terms = e_->get_var_terms();
                if (static_cast<std::size_t>(v) >= terms.size() || !terms[v]) {
                    continue; // a label
                }
                Constraint m;
                if (!meaning_of(terms[v], m)) {
                    all_known = false;
                    break;
                }
                lits.emplace_back(m, dplltesting::lit_sign((*c)[k]));
            }
            if (all_known) {
                out.emplace_back(c, std::move(lits));
            }
        }
        return out;
    }

protected:
    // The meaning of an atom of the problem or of one the solver made.
    bool meaning_of(const Term* atom, Constraint& out) {
        auto it = by_term_.find(atom);
        if (it != by_term_.end()) {
            out = it->second;
            return true;
        }
        return meaning_of_atom(e_.tm, vars_, atom, false, out);
    }

    std::mt19937 rng_;
    dplltesting::Engine e_;
    std::unique_ptr<zent::TheoryManager> manager_;
    std::vector<const Term*> vars_;
    std::vector<const Term*> atoms_;
    std::vector<Constraint> meaning_;
    std::map<const Term*, Constraint> by_term_;
};

// ---- Interpolation groups ---------------------------------------------------

// The uninterpreted symbols of a term.
inline void symbols_of(zent::TermManager& tm, const Term* t, std::set<const zent::Symbol*>& out) {
    std::vector<const Term*> work{t};
    while (!work.empty()) {
        const Term* u = work.back();
        work.pop_back();
        if (!tm.is_interpreted(u->get_symbol())) {
            out.insert(u->get_symbol());
        }
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            work.push_back(u->get_child(i));
        }
    }
}

// The literals of a conflict split at random into A and B, told to the
// classifier, with the symbols of each side.
struct ItpGroups {
    std::vector<TheoryLit> a_part;
    std::vector<TheoryLit> b_part;
    std::set<const zent::Symbol*> a_syms;
    std::set<const zent::Symbol*> b_syms;
};

inline ItpGroups split_groups(zent::TermManager& tm, std::mt19937& rng,
                              const std::vector<TheoryLit>& lits,
                              zent::itp::TheoryAtomClassifier& cls) {
    ItpGroups g;
    for (TheoryLit l : lits) {
        const bool in_a = rng() % 2 == 0;
        (in_a ? g.a_part : g.b_part).push_back(l);
        in_a ? cls.add_A_atom(l.get_term()) : cls.add_B_atom(l.get_term());
    }
    for (TheoryLit l : g.a_part) {
        symbols_of(tm, l.get_term(), g.a_syms);
    }
    for (TheoryLit l : g.b_part) {
        symbols_of(tm, l.get_term(), g.b_syms);
    }
    return g;
}

// The interpolant mentions only symbols that A and B share.
inline void expect_shared_symbols(zent::TermManager& tm, const ItpGroups& g, const Term* itp) {
    std::set<const zent::Symbol*> i_syms;
    symbols_of(tm, itp, i_syms);
    for (const zent::Symbol* s : i_syms) {
        EXPECT_TRUE(g.a_syms.count(s) && g.b_syms.count(s)) << itp->to_str();
    }
}

} // namespace laproblem

#endif
