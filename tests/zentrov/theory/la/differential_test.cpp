// Random constraint sets over up to four Real variables, built as terms,
// mapped and told through both mappers, then pushed, checked and popped as
// the search does; every answer, conflict, implication, proof and model is
// checked against exact-rational Fourier-Motzkin elimination.
#include "tests/zentrov/theory/la/la_oracle.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/constraintmapper.h"
#include "zentrov/theory/la/linearterm.h"
#include "zentrov/theory/la/solver.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace zent {
namespace la {
namespace {

using laoracle::Constraint;

// One setting of the solver under test. The instantiation at the end of the file crosses both
// proof values with range levels 0 and 2 and greedy thresholds 0 and 1.
struct Config {
    bool proofs;
    int range_level;
    std::size_t greedy;
};

// Drives one solver through random epochs and keeps its own record beside it: stack_ mirrors the
// pushed ids, constraints_ holds the oracle's form of each told id, and atoms_ remembers the order
// of telling. A check compares the solver with this record and not with the solver's own data, so
// both must change together at each tell, push, pop and retraction.
class Differential {
public:
    Differential(const Config& config, unsigned seed)
        : config_(config), rng_(seed), mapper_(tm_), cmapper_(mapper_),
          solver_(new Solver(config.proofs, 0)) {
        solver_->set_range_implication_level(config.range_level);
        solver_->set_greedy_threshold(config.greedy);
        cmapper_.set_proof_logging(config.proofs);
        for (int i = 0; i < 4; ++i) {
            std::string name = "x" + std::to_string(i + 1);
            vars_.push_back(tm_.make_constant(tm_.make_symbol(name, tm_.get_rational_type())));
        }
    }

    // Epochs share one solver and both mappers, so each must leave them empty for the next. An
    // ASSERT returns only from the function it stands in, which is why the loops here and in epoch
    // ask for a fatal failure themselves.
    void run(int epochs) {
        for (int e = 0; e < epochs && !::testing::Test::HasFatalFailure(); ++e) {
            epoch();
        }
    }

private:
    // A told atom with the ids of its two polarities. next_var_before is the mapper's next
    // variable from before the atom was mapped, the mark down to which retraction frees variables.
    struct Atom {
        const Term* term;
        int next_var_before;
        int pos_id;
        int neg_id;
    };

    long pick(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng_); }

    // A random sum over the variables with small coefficients, as nested
    // terms with numerals on both sides.
    const Term* random_sum() {
        // Variables may repeat and coefficients may be 0, so the mapper also meets sums that
        // cancel: 2*x1 followed by -2*x1 leaves just the numeral.
        const Term* t = tm_.make_number(static_cast<int>(pick(-2, 2)));
        int used = static_cast<int>(pick(1, 4));
        for (int i = 0; i < used; ++i) {
            const Term* x = vars_[static_cast<std::size_t>(pick(0, 3))];
            long a = pick(-2, 2);
            const Term* term = a == 1 ? x : tm_.make_times(tm_.make_number(static_cast<int>(a)), x);
            t = pick(0, 1) ? tm_.make_plus(t, term) : tm_.make_plus(term, t);
        }
        return t;
    }

    // An atom of one of the six relations, as a literal.
    std::pair<const Term*, bool> random_literal() {
        // The strict relations are negated non-strict ones: s < k is the negation of k <= s. The
        // bound k is an integer or a half between -4 and 4.
        const Term* s = random_sum();
        const Term* k = tm_.make_number(QNumber(pick(-4, 4), pick(1, 2)));
        switch (pick(0, 5)) {
        case 0:
            return {tm_.make_leq(s, k), false}; // <=
        case 1:
            return {tm_.make_leq(k, s), false}; // >=
        case 2:
            return {tm_.make_leq(k, s), true}; // <
        case 3:
            return {tm_.make_leq(s, k), true}; // >
        case 4:
            return {tm_.make_equal(s, k), false};
        default:
            return {tm_.make_equal(s, k), true};
        }
    }

    void tell_atom(const Term* atom) {
        // The same term may be drawn twice; it keeps its first entry, so an atom is mapped once
        // and later retracted once.
        for (const Atom& a : atoms_) {
            if (a.term == atom) {
                return;
            }
        }
        // The next variable has to be read before map_term, which may take new variables for the
        // atom.
        Atom a{atom, mapper_.get_next_var(), 0, 0};
        LinearTerm lt;
        // Both polarities are mapped and told at once, so that a later push may choose either. The
        // oracle's copy is taken from the same linear term that the solver is told.
        a.pos_id = mapper_.map_term(atom, false, &lt, true);
        constraints_[a.pos_id] = laoracle::from_linear(lt);
        cmapper_.tell_constraint(*solver_, a.pos_id, lt);
        a.neg_id = mapper_.map_term(atom, true, &lt, true);
        constraints_[a.neg_id] = laoracle::from_linear(lt);
        cmapper_.tell_constraint(*solver_, a.neg_id, lt);
        atoms_.push_back(a);
        expect_rows_hold("told");
    }

    // Collects the oracle's constraints for the ids; at() throws on an id that was not told or is
    // already retracted.
    std::vector<Constraint> of(const std::vector<int>& ids) {
        std::vector<Constraint> cs;
        for (int id : ids) {
            cs.push_back(constraints_.at(id));
        }
        return cs;
    }

    const Constraint& lookup(int id) const { return constraints_.at(id); }

    // Expects the solver to be in conflict, with stack_ already holding the constraint that caused
    // it. The conflict must be a subset of the pushed ids that Fourier-Motzkin also refutes; with
    // proofs on, the proof must sum to a contradiction from pushed hypotheses alone.
    void expect_conflict_explained() {
        std::vector<int> conflict = solver_->get_conflict_set();
        ASSERT_FALSE(conflict.empty());
        std::set<int> pushed(stack_.begin(), stack_.end());
        for (int id : conflict) {
            EXPECT_TRUE(pushed.count(id)) << "conflict names " << id << ", which is not pushed";
        }
        EXPECT_FALSE(laoracle::feasible(of(conflict))) << "the conflict set is satisfiable";
        if (config_.proofs) {
            proof::Proof* p = solver_->get_conflict_proof();
            ASSERT_NE(p, nullptr);
            auto lookup = [this](int id) { return this->lookup(id); };
            laoracle::Form f = laoracle::eval_proof(p, lookup);
            EXPECT_TRUE(laoracle::contradiction(f))
                << "the conflict proof sums to no contradiction";
            std::set<int> hyps;
            laoracle::collect_hyps(p, hyps);
            for (int id : hyps) {
                EXPECT_TRUE(pushed.count(id)) << "proof names " << id << ", which is not pushed";
            }
            // The reference to the proof belongs to the caller and is given back here; the same
            // holds for implication proofs.
            p->unref();
        }
    }

    // Takes the new implications as the theory-solver interface does and
    // checks each against its explanation.
    void take_implications() {
        while (solver_->next_implication() < solver_->num_implications()) {
            // next_implication() returns a reference, so the increment moves the solver's own
            // cursor and no implication is taken twice.
            std::size_t i = solver_->next_implication()++;
            int id = solver_->get_implications()[i].first;
            std::vector<int> reason;
            // The explanation is asked for either by the implied id or with -1, at random; both
            // forms must give reasons that imply the id.
            solver_->get_explanation(reason, pick(0, 1) ? id : -1);
            ASSERT_FALSE(reason.empty());
            std::set<int> pushed(stack_.begin(), stack_.end());
            for (int r : reason) {
                EXPECT_TRUE(pushed.count(r)) << "explanation names " << r << ", not pushed";
            }
            std::vector<Constraint> cs = of(reason);
            // The reasons imply the constraint exactly when they are infeasible with its negation:
            // x1 <= 1 implies x1 <= 2 because x1 <= 1 and x1 > 2 have no solution.
            cs.push_back(laoracle::negation(constraints_.at(id)));
            EXPECT_FALSE(laoracle::feasible(cs)) << "implied " << id << " does not follow";
            if (config_.proofs) {
                proof::Proof* p = solver_->get_implication_proof(id);
                ASSERT_NE(p, nullptr);
                auto lookup = [this](int c) { return this->lookup(c); };
                EXPECT_TRUE(laoracle::contradiction(laoracle::eval_proof(p, lookup)));
                p->unref();
            }
        }
    }

    void expect_model() {
        std::vector<Equation> eqs;
        for (int id : stack_) {
            const Constraint& c = constraints_.at(id);
            // Disequalities are handed to build_model as expressions that must not become zero.
            // The constant changes sides: x1 + x2 != 3 becomes x1 + x2 - 3.
            if (c.op == LinearTerm::NE) {
                Equation e;
                for (const auto& t : c.sum) {
                    e.add_var(t.second, t.first);
                }
                e.add_const(c.k.neg());
                eqs.push_back(e);
            }
        }
        expect_rows_hold("before model");
        solver_->build_model(eqs);
        expect_rows_hold("after model");
        std::map<int, QNumber> values;
        // Variable ids start at 1. One without a value stays out of the map.
        for (int v = 1; v < mapper_.get_next_var(); ++v) {
            QNumber q;
            if (solver_->get_value(v, q)) {
                values[v] = q;
            }
        }
        for (int id : stack_) {
            EXPECT_TRUE(laoracle::holds(constraints_.at(id), values))
                << "the model breaks pushed constraint " << id;
        }
        for (const Equation& e : eqs) {
            QNumber s = e.get_const();
            for (const auto& t : e) {
                s += t.coeff * values[t.var];
            }
            EXPECT_NE(sgn(s), 0) << "an expression passed to build_model is zero";
        }
        // A slack variable must equal the sum it stands for in the values of the model too, not
        // only in the tableau.
        for (int s : cmapper_.get_all_equation_vars()) {
            QNumber sum;
            for (const auto& t : *cmapper_.get_equation(s)) {
                sum += t.coeff * values[t.var];
            }
            EXPECT_EQ(values[s], sum) << "slack " << s << " differs from its row";
        }
    }

    // The solver's verdict must match exact elimination on the same stack. After sat the
    // implications are taken and, one time in three, a model is built; after unsat the conflict
    // stays in place and the caller has to pop it.
    void check_and_compare() {
        bool sat = solver_->check(false);

        expect_rows_hold(sat ? "checked sat" : "checked unsat");
        bool expected = laoracle::feasible(of(stack_));
        ASSERT_EQ(sat, expected) << "check disagrees with Fourier-Motzkin on " << stack_.size()
                                 << " constraints";
        if (sat) {
            take_implications();
            if (pick(0, 2) == 0) {
                expect_model();
            }
        } else {
            expect_conflict_explained();
        }
    }

    // The tableau invariant: a basic variable's current value equals the sum of its row over the
    // other variables. With x5 = x1 + 2*x2 and values 1 and 3, x5 must be 7. It is tested around
    // each operation, so that a failure names the step that broke it.
    void expect_rows_hold(const char* where) {
        const Tableau& t = solver_->get_tableau();
        for (auto it = t.basic_begin(); it != t.basic_end(); ++it) {
            DNumber sum;
            for (const auto& e : *t.get_row(*it)) {
                // The row also contains the basic variable itself, which is left out of the sum.
                if (e.var != *it) {
                    sum += solver_->get_current_value(e.var) * e.coeff;
                }
            }
            ASSERT_EQ(cmp(sum, solver_->get_current_value(*it)), 0)
                << where << ": row of x" << *it << " " << t.get_row(*it)->to_str(true);
        }
    }

    // Needs a non-empty stack. The solver must give back the newest pushed id, so its order and
    // the mirror's agree.
    void pop_one() {
        int id = solver_->pop_constraint();
        ASSERT_EQ(id, stack_.back());
        expect_rows_hold("popped");
        stack_.pop_back();
    }

    // One search: tell some atoms, take up to 40 random steps, make a last check, then pop and
    // retract everything. Of ten steps on average six push, three check and one pops, so the stack
    // tends to grow until a conflict.
    void epoch() {
        int n_atoms = static_cast<int>(pick(2, 6));
        int told_now = static_cast<int>(pick(1, n_atoms));
        for (int i = 0; i < told_now; ++i) {
            tell_atom(random_literal().first);
        }
        for (int step = 0; step < 40 && !::testing::Test::HasFatalFailure(); ++step) {
            // Atoms may also arrive in mid-search, while constraints are pushed and the tableau
            // has pivoted.
            if (static_cast<int>(atoms_.size()) < n_atoms && pick(0, 5) == 0) {
                tell_atom(random_literal().first);
            }
            expect_rows_hold("step");
            long what = pick(0, 9);
            if (what < 6) {
                const Atom& a = atoms_[static_cast<std::size_t>(pick(0, atoms_.size() - 1))];
                int id = pick(0, 1) ? a.pos_id : a.neg_id;
                // An id is pushed at most once at a time, but its opposite polarity may join it,
                // which gives a direct conflict.
                if (std::find(stack_.begin(), stack_.end(), id) != stack_.end()) {
                    continue;
                }
                // Recorded before the solver is asked: a refused constraint still takes a place on
                // the solver's stack, may appear in the conflict and has to be popped like the
                // others.
                stack_.push_back(id);
                if (!solver_->push_constraint(id)) {
                    EXPECT_FALSE(laoracle::feasible(of(stack_)));
                    expect_conflict_explained();
                    // Backjump below the conflict.
                    long keep = pick(0, static_cast<long>(stack_.size()) - 1);
                    while (static_cast<long>(stack_.size()) > keep) {
                        pop_one();
                    }
                    continue;
                }
                expect_rows_hold("pushed");
                take_implications();
            } else if (what < 9) {
                check_and_compare();
                if (!solver_->get_conflict_set().empty() && !laoracle::feasible(of(stack_))) {
                    long keep = pick(0, static_cast<long>(stack_.size()) - 1);
                    while (static_cast<long>(stack_.size()) > keep) {
                        pop_one();
                    }
                }
            } else if (!stack_.empty()) {
                pop_one();
            }
        }
        if (!::testing::Test::HasFatalFailure() && !stack_.empty()) {
            check_and_compare();
        }
        while (!stack_.empty() && !::testing::Test::HasFatalFailure()) {
            pop_one();
        }
        // Retract the atoms newest first, freeing their variables.
        for (auto it = atoms_.rbegin(); it != atoms_.rend(); ++it) {
            expect_rows_hold("before retraction");
            // Undoes tell_atom in reverse, negative polarity first. Going from the oldest atom
            // instead would free variables that newer atoms still use, since its mark is the
            // lowest.
            cmapper_.retract_constraint(solver_.get(), it->neg_id);
            cmapper_.retract_constraint(solver_.get(), it->pos_id);
            mapper_.unmap_term(it->term);
            mapper_.free_vars_upto(it->next_var_before);
            cmapper_.free_vars_upto(it->next_var_before);
            constraints_.erase(it->neg_id);
            constraints_.erase(it->pos_id);
        }
        atoms_.clear();
        expect_rows_hold("retracted");
        // Both counters back at 1 show that no variable or constraint id leaked, and the next
        // epoch numbers from the start again.
        EXPECT_EQ(mapper_.get_next_var(), 1);
        EXPECT_EQ(mapper_.get_next_constraint(), 1);
    }

    Config config_;
    std::mt19937 rng_;
    // Members are built in this order and destroyed in reverse: mapper_ is built on tm_ and
    // cmapper_ on mapper_, so the order must stay.
    TermManager tm_;
    LinearTermMapper mapper_;
    ConstraintMapper cmapper_;
    std::unique_ptr<Solver> solver_;
    std::vector<const Term*> vars_;
    std::vector<Atom> atoms_;
    std::map<int, Constraint> constraints_;
    // The pushed ids, oldest first.
    std::vector<int> stack_;
};

class DifferentialTest : public ::testing::TestWithParam<Config> {};

TEST_P(DifferentialTest, AgreesWithFourierMotzkin) {
    // Each seed gets a fresh solver and three epochs, 75 epochs for a setting; the traced seed is
    // enough to repeat a failure.
    for (unsigned seed = 1; seed <= 25 && !HasFatalFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Differential(GetParam(), seed).run(3);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, DifferentialTest,
                         ::testing::Values(Config{false, 0, 0}, Config{false, 0, 1},
                                           Config{false, 2, 0}, Config{false, 2, 1},
                                           Config{true, 0, 0}, Config{true, 0, 1},
                                           Config{true, 2, 0}, Config{true, 2, 1}),
                         [](const ::testing::TestParamInfo<Config>& info) {
                             const Config& c = info.param;
                             // Test names may hold only letters, digits and underscores, so the
                             // setting is spelled out: {true, 2, 1} becomes ProofsRange2Bland.
                             return std::string(c.proofs ? "Proofs" : "NoProofs") + "Range" +
                                    std::to_string(c.range_level) +
                                    (c.greedy == 1 ? "Bland" : "Greedy");
                         });

} // namespace
} // namespace la
} // namespace zent
