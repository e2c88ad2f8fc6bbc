/*
 * Projects a model's literals onto the variables to keep. Literals without eliminated variables
 * pass through, equalities become substitutions, and the remaining inequalities are combined
 * variable by variable, cheapest first. A simplex solver local to the call discards resolvents
 * implied by others of the same round, and afterwards checks each surviving constraint against the
 * rest and against the kept literals. Atoms mapped to constraint ids stay mapped for later models,
 * while ids made during the projection are released at its end, even after an exception.
 */
#include "zentrov/existelim/fmelim.h"

#include "zentrov/api/environment.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace zent {
namespace existelim {

using la::Equation;
using la::LinearTerm;

namespace {

// True when every user constant of the atom is to be eliminated.
struct OnlyElimConstants {
    // The walk stops at the first user constant that is to be kept. An atom without user constants
    // therefore leaves the result true.
    VisitAnswer visit(const Term* t, bool previsit) {
        if (previsit && mgr->is_constant(t->get_symbol()) &&
            elim_terms->find(t) == elim_terms->end()) {
            result = false;
            return STOP_VISIT;
        }
        return VISIT_CHILDREN;
    }
    const TermManager* mgr;
    const hsh::HashSet<const Term*>* elim_terms;
    bool result;
};

} // namespace

FMElim::FMElim(TermManager* mgr, Logger* logger, const Term* formula,
               const std::vector<const Term*>& to_elim, bool keep_disequalities,
               bool split_equalities)
    : mgr_(mgr), logger_(logger), to_elim_(to_elim), mapper_(*mgr),
      keep_disequalities_(keep_disequalities), split_equalities_(split_equalities),
      termination_test_(nullptr), solver_(nullptr), pivots_(0), constraint_mapper_(nullptr) {
    for (const Term* v : to_elim_) {
        elim_terms_.insert(v);
        // Boolean variables get no linear id; they are recognized through elim_terms_ alone.
        if (v->get_symbol()->get_output_type() != mgr_->get_bool_type()) {
            elim_ids_.insert(mapper_.variable(v, false));
        }
    }
    Configuration config;
    env_.reset(new Environment(&config, mgr_));
    env_->assert_formula(mgr_->make_not(formula));
}

FMElim::~FMElim() {
    env_.reset();
    for (LinearTerm* t : owned_terms_) {
        delete t;
    }
}

Logger& FMElim::log(int level) {
    return (*logger_)("EXISTELIM") << loglevel(level);
}

void FMElim::check_early_termination() const {
    // The test's return value is not used, so a test stops the projection only by throwing.
    if (termination_test_) {
        (*termination_test_)();
    }
}

bool FMElim::all_vars_to_eliminate(TheoryLit l) const {
    // Looks up the atom itself, not the constants inside it, so this matches a Boolean variable to
    // be eliminated. Dropping its literal is its whole projection, since no other literal of the
    // cube depends on it.
    return elim_terms_.find(l.get_term()) != elim_terms_.end();
}

bool FMElim::has_vars_to_eliminate(TheoryLit l) {
    OnlyElimConstants cb{mgr_, &elim_terms_, true};
    TermVisitor<OnlyElimConstants> walk(&cb, true, mgr_->get_visit_marks());
    walk.visit(l.get_term(), true);
    return cb.result;
}

std::vector<bool> FMElim::minimize_model(const std::vector<TheoryLit>& model) {
    std::vector<bool> removed(model.size(), false);
    for (std::size_t i = 0; i < model.size(); ++i) {
        const TheoryLit l = model[i];
        if (mgr_->is_equality(l.get_term()->get_symbol(), nullptr) && l.is_negated()) {
            // With keep_disequalities_ off, every false equality is removed. With it on, one is
            // removed only if all its user constants are to be eliminated.
            removed[i] = !(keep_disequalities_ && !has_vars_to_eliminate(l));
        } else {
            removed[i] = all_vars_to_eliminate(l);
        }
    }
    return removed;
}

int FMElim::tell_fresh(LinearTerm& t) {
    const int id = mapper_.new_constraint();
    constraint_mapper_->tell_constraint(*solver_, id, t, false);
    return id;
}

void FMElim::operator()(const std::vector<TheoryLit>& model, std::vector<TheoryLit>& out) {
    out.clear();
    log(4) << ";   minimizing model..." << endlog;
    const std::vector<bool> removed = minimize_model(model);

    la::Solver solver(false, 0);
    solver.set_range_implication_level(0);
    solver.set_remove_unconstrained(false);
    la::ConstraintMapper cmapper(mapper_);
    int base = -1;
    // Leaves the projector as it was however the projection ends.
    struct Scope {
        ~Scope() {
            if (base >= 0) {
                for (int id = self->mapper_.get_next_constraint() - 1; id > base; --id) {
                    self->mapper_.free_constraint(id);
                }
            }
            self->occurrences_.clear();
            self->solver_ = nullptr;
            self->constraint_mapper_ = nullptr;
        }
        FMElim* self;
        // Held by reference, so the destructor sees the value assigned later. While it is still
        // -1, no id is freed.
        const int& base;
    } scope{this, base};
    solver_ = &solver;
    constraint_mapper_ = &cmapper;

    std::vector<int> kept_ids;
    std::vector<LinearTerm*> eqs;
    std::vector<LinearTerm*> ineqs;
    for (std::size_t i = 0; i < model.size(); ++i) {
        const TheoryLit l = model[i];
        const Term* atom = l.get_term();
        log(4) << "TL: " << outtlit{mgr_, l} << " removed? " << (removed[i] ? 1 : 0) << endlog;
        if (removed[i]) {
            continue;
        }
        if (keep_disequalities_ && l.is_negated() &&
            mgr_->is_equality(atom->get_symbol(), nullptr)) {
            out.push_back(l);
            continue;
        }
        if (mgr_->is_constant(atom->get_symbol())) {
            out.push_back(l);
            continue;
        }
        int c = mapper_.lit_to_constraint(l);
        // The atom has no constraint yet. Both polarities are mapped at once, the literal's own
        // one giving c, so a later model with either sign finds its id.
        if (c == 0) {
            c = mapper_.map_term(atom, l.is_negated(), nullptr, true);
            mapper_.map_term(atom, !l.is_negated(), nullptr, true);
        }
        LinearTerm* t = get_linear(c);
        bool has_elim = false;
        for (const Equation::VarCoeff& e : t->equation) {
            if (is_elim_id(e.var)) {
                has_elim = true;
                break;
            }
        }
        if (has_elim) {
            (t->op == LinearTerm::EQ ? eqs : ineqs).push_back(t);
        } else if (t->equation.empty()) {
            out.push_back(l);
        } else {
            // A constraint over kept variables alone is already part of the projection. It is also
            // told to the solver, so that derived constraints it implies can be dropped at the
            // end.
            cmapper.tell_constraint(solver, c, *t, false);
            kept_ids.push_back(c);
            out.push_back(l);
        }
    }

    log(4) << ";   substituting " << eqs.size() << " equalities..." << endlog;
    SubstMap subst;
    get_eq_subst(eqs, subst);
    for (LinearTerm*& t : ineqs) {
        // One replacement can bring in another defined variable, so this repeats until
        // substitute() returns the same pointer. Each superseded term is deleted.
        for (;;) {
            LinearTerm* next = substitute(t, subst);
            if (next == t) {
                break;
            }
            delete_linear(t);
            t = next;
        }
    }

    uf_init();
    kept_seen_.clear();
    std::vector<LinearTerm*> final_constraints;
    for (LinearTerm* t : ineqs) {
        if (t->equation.empty()) {
            final_constraints.push_back(t);
            continue;
        }
        bool has_elim = false;
        int previous = 0;
        for (const Equation::VarCoeff& e : t->equation) {
            if (is_elim_id(e.var)) {
                occurrences_[e.var].push_back(t);
                has_elim = true;
            } else {
                kept_seen_.insert(e.var);
            }
            // Variables sharing an inequality are joined into one class. Linking neighbours is
            // enough: for x, y, z the unions x-y and y-z connect all three. Zero marks the start
            // of a term.
            if (previous != 0) {
                uf_union(previous, e.var);
            }
            previous = e.var;
        }
        if (!has_elim) {
            final_constraints.push_back(t);
        }
    }

    // Only variables connected to a kept variable are worth eliminating.
    int anchor = -1;
    // All kept variables are merged into a single class, so one comparison per eliminated variable
    // decides whether it is connected to any of them.
    for (int x : kept_seen_) {
        if (anchor == -1) {
            anchor = x;
        } else {
            uf_union(anchor, x);
        }
    }
    if (anchor != -1) {
        anchor = uf_find(anchor);
    }
    LinearSet dead;
    std::vector<int> heap;
    for (auto& entry : occurrences_) {
        if (anchor == -1 || uf_find(entry.first) == anchor) {
            heap.push_back(entry.first);
        } else {
            // A group without kept variables, such as u <= w with both to be eliminated, is
            // satisfied by the model, so its projection is true and its constraints are discarded.
            // If no kept variable was seen at all, every variable goes on the heap instead.
            for (LinearTerm* t : entry.second) {
                dead.insert(t);
            }
        }
    }
    const VarPriority priority(occurrences_, dead);
    std::make_heap(heap.begin(), heap.end(), priority);
    log(4) << ";   projecting " << ineqs.size() << " inequalities..." << endlog;
    // Ids above this mark are scratch ids of this projection and are freed by the scope; the ids
    // of mapped atoms lie at or below it.
    base = mapper_.get_next_constraint() - 1;
    solver.initialize();
    solver.check(false);

    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), priority);
        const int v = heap.back();
        heap.pop_back();
        std::vector<LinearTerm*> resolvents;
        int pushed = 0;
        const std::vector<LinearTerm*> list = occurrences_[v];
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (dead.find(list[i]) != dead.end()) {
                continue;
            }
            for (std::size_t j = i + 1; j < list.size(); ++j) {
                if (dead.find(list[j]) != dead.end()) {
                    continue;
                }
                check_early_termination();
                // A lower and an upper bound on v combine into a constraint without it: y <= v and
                // v <= z give y <= z. A null means the pair contributes nothing.
                LinearTerm* r = elim_var(v, list[i], list[j]);
                if (!r) {
                    continue;
                }
                bool implied;
                if (r->equation.empty()) {
                    implied = r->is_true();
                } else {
                    const LinearTerm::Op op = r->op;
                    // Implication is tested by refutation: if the negation contradicts the
                    // resolvents already pushed for v, the new one is redundant. With y <= 3
                    // pushed, y <= 5 is tested as y > 5 and fails. The op is inverted only while
                    // the constraint is told, then restored.
                    r->op = LinearTerm::invert_op(op);
                    const int id = tell_fresh(*r);
                    r->op = op;
                    implied = !solver.push_constraint(id) || !solver.check(false);
                    solver.pop_constraint();
                    if (implied) {
                        // The refuted negation left a conflict behind; the solver is checked again
                        // without it before the next push.
                        solver.check(false);
                    }
                }
                if (implied) {
                    delete_linear(r);
                    continue;
                }
                resolvents.push_back(r);
                bool consistent = false;
                if (!r->equation.empty()) {
                    const int id = tell_fresh(*r);
                    ++pushed;
                    consistent = solver.push_constraint(id) && solver.check(false);
                }
                if (!consistent) {
                    // The model satisfies every resolvent: this is a fault
                    // of the projection, never a result.
                    std::vector<std::int32_t> conflict;
                    conflict.swap(solver.get_conflict_set());
                    std::sort(conflict.begin(), conflict.end());
                    std::cout << "ERROR, UNSAT! Conflict set is: ";
                    for (std::int32_t c : conflict) {
                        std::cout << c << ' ';
                    }
                    std::cout << std::endl;
                    throw Exception("Fourier-Motzkin projection: the constraints of the model "
                                    "are inconsistent");
                }
            }
        }
        // Every pair on v has been combined, so the constraints that mention v are spent,
        // including those also listed under other variables.
        for (LinearTerm* t : list) {
            dead.insert(t);
        }
        for (LinearTerm* r : resolvents) {
            if (dead.find(r) != dead.end()) {
                continue;
            }
            for (const Equation::VarCoeff& e : r->equation) {
                // Kept variables get entries here too, which lets the final collection find
                // resolvents without eliminated variables. The heap was filled earlier, so kept
                // variables never enter it.
                occurrences_[e.var].push_back(r);
            }
        }
        // The priority reads the live occurrence lists and the dead set, both just changed, so the
        // heap order must be rebuilt before the next pop.
        std::make_heap(heap.begin(), heap.end(), priority);
        for (int k = 0; k < pushed; ++k) {
            solver.pop_constraint();
        }
    }

    // After this loop dead holds pointers to deleted terms, which may be compared but not
    // dereferenced. The collection below inserts survivors as well, so a term listed under several
    // variables is taken once.
    for (LinearTerm* t : dead) {
        delete_linear(t);
    }
    for (auto& entry : occurrences_) {
        for (LinearTerm* t : entry.second) {
            if (dead.insert(t).second) {
                final_constraints.push_back(t);
            }
        }
    }
    std::sort(final_constraints.begin(), final_constraints.end(), LinearTerm_lt());

    log(4) << ";   removing redundancies on " << final_constraints.size() << " constraints..."
           << endlog;
    std::vector<int> ids;
    hsh::HashSet<std::int64_t> skip;
    for (std::size_t k = 0; k < final_constraints.size(); ++k) {
        LinearTerm* t = final_constraints[k];
        const std::int64_t index = 2 * static_cast<std::int64_t>(k);
        int p;
        int n;
        if (t->is_true()) {
            // Constraint k owns the ids at 2k and 2k + 1, the second for its negation, and skip
            // stores 2k: for k = 3 these are 6, 7 and 6. A true constraint gets two untold ids
            // just to keep this numbering aligned.
            skip.insert(index);
            p = mapper_.new_constraint();
            n = mapper_.new_constraint();
        } else if (t->equation.empty()) {
            throw Exception("Fourier-Motzkin projection: a constraint without variables fails "
                            "in the model");
        } else {
            p = tell_fresh(*t);
            const LinearTerm::Op op = t->op;
            t->op = LinearTerm::invert_op(op);
            n = tell_fresh(*t);
            t->op = op;
        }
        ids.push_back(p);
        ids.push_back(n);
    }
    // The kept constraints stay pushed through the whole loop below, as a common base for every
    // redundancy test.
    for (int c : kept_ids) {
        solver.push_constraint(c);
    }
    check_early_termination();
    solver.check(false);
    for (std::size_t k = 0; k < ids.size(); k += 2) {
        const std::int64_t index = static_cast<std::int64_t>(k);
        if (skip.find(index) != skip.end()) {
            continue;
        }
        // The negation goes in first, followed by the other constraints not yet skipped. A
        // conflict means they imply constraint k. Skipped ones take no part in later tests, so of
        // two equivalent constraints one survives.
        bool consistent = solver.push_constraint(ids[k + 1]);
        for (std::size_t j = 0; j < ids.size(); j += 2) {
            if (j != k && skip.find(static_cast<std::int64_t>(j)) == skip.end()) {
                consistent = solver.push_constraint(ids[j]) && consistent;
            }
        }
        check_early_termination();
        consistent = consistent && solver.check(false);
        // The negation is at the bottom of this round's pushes, so popping until its id comes back
        // removes exactly the round and leaves the kept constraints.
        while (solver.pop_constraint() != ids[k + 1]) {
        }
        if (!consistent) {
            skip.insert(index);
        }
    }

    for (std::size_t k = 0; k < final_constraints.size(); ++k) {
        if (skip.find(2 * static_cast<std::int64_t>(k)) != skip.end()) {
            continue;
        }
        const Term* t = get_term(final_constraints[k], false);
        // A literal stores its sign apart from its atom, so a term such as not (y <= 3) is
        // unwrapped into the atom y <= 3 with the negated flag.
        if (t->get_symbol() == mgr_->get_not_symbol()) {
            out.push_back(TheoryLit(t->get_child(0), true));
        } else {
            out.push_back(TheoryLit(t));
        }
    }
    for (auto it = subst.begin(); it != subst.end(); ++it) {
        // The definition of an eliminated variable only says which value it takes and is dropped.
        // A definition of a kept variable still restricts the result, so it may have to be output
        // as an equality.
        if (is_elim_id(it->first)) {
            continue;
        }
        TheoryLit l;
        if (!should_keep_eq_subst(subst, it, l)) {
            continue;
        }
        const Term* atom = l.get_term();
        if (split_equalities_ && mgr_->is_equality(atom->get_symbol(), nullptr)) {
            // The two halves together mean the equality. When the caller negates the projection
            // for blocking, they become two strict inequalities instead of a disequality.
            out.push_back(TheoryLit(mgr_->make_leq(atom->get_child(0), atom->get_child(1))));
            out.push_back(TheoryLit(mgr_->make_leq(atom->get_child(1), atom->get_child(0))));
        } else {
            out.push_back(l);
        }
    }
    log(4) << ";   generated projection with " << out.size() << " constraints" << endlog;
    pivots_ = solver.get_num_pivots();
}

} // namespace existelim
} // namespace zent
