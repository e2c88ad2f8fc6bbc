// Model enumeration, the Boolean model, its minimisation and the dumps.
#include "zentrov/dpll/dpllsolver.h"

#include "zentrov/dpll/allsatmodelfoundhook.h"
#include "zentrov/dpll/dpllpreprocessor.h"
#include "zentrov/dpll/ghostfilter.h"
#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/proof/dpllproof.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/sortimpl.h"

#include <iostream>
#include <sstream>
#include <string>

namespace zent {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_neg;
using dpll::lit_sign;
using dpll::lit_var;
using dpll::make_lit;

namespace {

// Puts the enumeration state back, on every way out of allsat.
struct AllSatScope {
    // These are references to the solver's own members, so the destructor resets the solver
    // itself, also when allsat is left by the exception thrown after the hook returns false.
    bool& mode;
    int& count;
    AllSatModelFoundHook*& hook;
    ~AllSatScope() {
        mode = false;
        count = 0;
        hook = nullptr;
    }
};

} // namespace

// Looks for a clause with no literal that is true in model_. An undefined literal does not
// satisfy, so an empty clause or one left with only false and undefined literals gives true. A
// null list counts as having nothing to satisfy.
bool DpllSolver::has_unsatisfied_clause(const std::vector<Clause*>* list) const {
    if (!list) {
        return false;
    }
    for (const Clause* c : *list) {
        bool satisfied = false;
        for (std::uint32_t k = 0; k < c->size() && !satisfied; ++k) {
            satisfied = true_in_model((*c)[k]);
        }
        if (!satisfied) {
            return true;
        }
    }
    return false;
}

// Enumerates models by running solve() with allsat_mode_ set; allsat_backjump_and_learn counts
// each model and blocks it. When the search ends unsatisfiable, the blocking clauses have used up
// the models and the count is returned. A satisfiable end gives -2. An empty important list means
// that the variables with a term are blocked.
int DpllSolver::allsat(AllSatModelFoundHook* hook, const std::vector<int>& important) {
    allsat_vars_ = important;
    allsat_hook_ = hook;
    allsat_mode_ = true;
    allsat_count_ = 0;
    AllSatScope scope{allsat_mode_, allsat_count_, allsat_hook_};
    if (num_vars() == 0) {
        allsat_vars_.clear();
        // No variables: one empty model, unless the clauses are unsatisfiable.
        return unsat_level_ >= 0 ? 0 : -2;
    }
    const bool sat = solve();
    allsat_vars_.clear();
    // The result is copied before scope's destructor sets allsat_count_ to 0, so the caller still
    // gets the count.
    return sat ? -2 : allsat_count_;
}

bool DpllSolver::allsat_backjump_and_learn() {
    ++allsat_count_;
    std::vector<Lit> blocking;
    auto block = [this, &blocking](int v) {
        if (static_cast<std::size_t>(v) < var_terms_.size() && var_terms_[v] &&
            !assigns_[v].is_undef()) {
            // The literal is the negation of the current value: a variable 3 that is true gives
            // ~3, a false one gives 3. The finished clause is therefore false under exactly this
            // assignment of the listed variables.
            blocking.push_back(make_lit(v, assigns_[v] == l_True));
        }
    };
    if (allsat_vars_.empty()) {
        for (int v = 0; v < num_vars(); ++v) {
            block(v);
        }
    } else {
        for (int v : allsat_vars_) {
            block(v);
        }
    }

    const int labels = static_cast<int>(bt_labels_.size());
    if (config_->allsat_minimize_model && ghost_filter_) {
        // The trial runs on a copy in model_, so assigns_ and the trail stay as the backjump below
        // needs them.
        model_.assign(assigns_.begin(), assigns_.end());
        const std::size_t before = blocking.size();
        std::size_t j = 0;
        for (Lit b : blocking) {
            const int v = lit_var(b);
            bool needed = true;
            // Values set at or below the label levels are kept, since they belong to the labels
            // and not to this model's search.
            if (level_[v] > labels) {
                const lbool value = model_[v];
                model_[v] = l_Undef;
                // lit_neg(b) is the literal the model makes true. If the clauses listed for it are
                // still satisfied with v undefined, v stays undefined and leaves the blocking
                // clause, which then excludes more assignments at once. Later literals are tested
                // against the model as already thinned out, so two variables that could stand in
                // for each other are not both dropped.
                needed = has_unsatisfied_clause(ghost_filter_->get_clauses_of(lit_neg(b)));
                if (needed) {
                    model_[v] = value;
                }
            }
            if (needed) {
                blocking[j++] = b;
            }
        }
        blocking.resize(j);
        if (log_enabled(4)) {
            log(4) << "allsat minimization, orig: " << before << ", now: " << blocking.size()
                   << endlog;
        }
    }

    if (allsat_hook_) {
        allsat_model_.clear();
        for (Lit b : blocking) {
            // b is the negated model literal, so its sign is turned back: ~3 in the blocking
            // clause is reported as the term of 3, not negated.
            allsat_model_.push_back(TheoryLit(var_terms_[lit_var(b)], !lit_sign(b)));
        }
        if (!(*allsat_hook_)(allsat_model_)) {
            throw interrupted("AllSat hook returned false, aborting");
        }
    }
    if (labels != 0) {
        // With labels present, the model is blocked only under the newest one, by adding that
        // label's negation. This comes after the hook, so the label does not show up in the
        // reported model.
        blocking.push_back(lit_neg(bt_labels_.back()));
    }
    zent::sort(blocking, TheoryClauseLitLess(this, &trail_pos_));
    Clause* c = new_clause(blocking, true, false);
    if (proof_logging_) {
        // A hypothesis that the problem does not contain.
        c->acquire();
        store_proof(c, new proof::AllSatNewClause(c));
        if (c->size() == 1) {
            proof_only_clauses_.push_back(c);
        }
    }
    // The clause learnt from the blocking clause excludes the complete
    // assignment only; other assignments with the same important values
    // would come back once it is reduced away, or through it where it names
    // other variables. The blocking clause itself stays.
    const bool keep = c->size() >= 2;
    if (keep) {
        // backjump_and_learn gets the clause first, and this extra reference keeps it alive until
        // it is either released on failure or handed to clauses_ by keep_blocking_clause.
        c->acquire();
    }
    if (!backjump_and_learn(c)) {
        if (keep) {
            c->release();
        }
        return false;
    }
    if (keep) {
        keep_blocking_clause(c);
    }
    return true;
}

// Takes over the caller's reference by storing c in clauses_ without acquiring it. c must have at
// least two literals, because it is attached to the watches; the sort has to come first since the
// first two positions are the watched ones.
void DpllSolver::keep_blocking_clause(Clause* c) {
    // After the backjump at least one literal is unassigned again: watch the
    // unassigned ones, and assert the last one when the others are false.
    sortimpl::sort(c->lits(), c->size(), TheoryClauseLitLess(this, &trail_pos_));
    Clause& cl = *c;
    attach_clause(c);
    clauses_.push_back(c);
    bool rest_false = true;
    for (std::uint32_t k = 1; k < cl.size() && rest_false; ++k) {
        rest_false = value(cl[k]) == l_False;
    }
    // Example: with values (undefined, false, false) the first literal is enqueued with c as its
    // reason. With a second undefined or a true literal in the rest, the watches are enough.
    if (rest_false && value(cl[0]).is_undef()) {
        unchecked_enqueue(cl[0], c);
    }
}

// Sets variables of model_ to undefined where the clauses listed by the ghost filter stay
// satisfied without them, and returns how many were cleared. It works on the finished model_, so
// build_model has to come first.
int DpllSolver::minimize_model() {
    if (!ghost_filter_) {
        return 0; // nothing tells which clauses need a value
    }
    const int labels = static_cast<int>(bt_labels_.size());
    int count = 0;
    for (int v = 0; v < num_vars() && static_cast<std::size_t>(v) < model_.size(); ++v) {
        const lbool value = model_[v];
        if (value.is_undef() || level_[v] <= labels) {
            continue;
        }
        model_[v] = l_Undef;
        // The literal built here is the one that is true in the model: a false variable 4 gives
        // ~4. If one of its clauses loses its last true literal, the value is put back before the
        // next variable is tried.
        if (has_unsatisfied_clause(ghost_filter_->get_clauses_of(make_lit(v, value == l_False)))) {
            model_[v] = value;
        } else {
            ++count;
        }
    }
    return count;
}

// Checks model_ against clauses_ alone, not the learnt clauses. With the flag set, an undefined
// variable that is not a decision variable also satisfies its clause; the num_vars() test comes
// before decision_ is indexed.
bool DpllSolver::model_is_good(bool allow_undefined_nondecision) const {
    for (const Clause* c : clauses_) {
        bool satisfied = false;
        for (std::uint32_t k = 0; k < c->size() && !satisfied; ++k) {
            const Lit l = (*c)[k];
            satisfied = true_in_model(l) ||
                        (allow_undefined_nondecision && get_model_value(lit_var(l)).is_undef() &&
                         lit_var(l) < num_vars() && decision_[lit_var(l)] == 0);
        }
        if (!satisfied) {
            return false;
        }
    }
    return true;
}

std::ostream& DpllSolver::dump_trail(std::ostream& out, bool only_proxied) {
    const int top = decision_level();
    std::size_t pos = 0;
    for (int d = 0; d <= top; ++d) {
        out << "----- " << d << " -----\n";
        // trail_lim_[d] is where level d + 1 begins and so where level d ends. With 8 literals and
        // limits 3 and 5, level 0 prints positions 0 to 2, level 1 prints 3 and 4, and level 2
        // prints 5 to 7.
        const std::size_t end = d < top ? static_cast<std::size_t>(trail_lim_[d]) : trail_.size();
        for (; pos < end; ++pos) {
            const Lit l = trail_[pos];
            const int v = lit_var(l);
            const Term* t =
                static_cast<std::size_t>(v) < var_terms_.size() ? var_terms_[v] : nullptr;
            if (only_proxied && !t) {
                continue;
            }
            out << (lit_sign(l) ? "~" : " ") << v << ": ";
            if (t) {
                out << term_manager_->to_shallow_str_literal(t);
            } else {
                out << "<NULL>";
            }
            if (reason_[v]) {
                out << " <- " << *reason_[v];
            }
            out << "\n";
        }
    }
    out << "\n";
    out.flush();
    return out;
}

std::ostream& DpllSolver::dump_trail(bool only_proxied) {
    return dump_trail(std::cout, only_proxied);
}

// Works in passes over the trail: pick the literals and their terms, print the declarations they
// need, then print one assertion for each. The picked terms are kept in selected so that
// declarations and assertions use the same fresh constants.
std::ostream& DpllSolver::dump_trail_smtlib(std::ostream& out, bool atoms_only, bool show_ghosts) {
    TermManager& tm = *term_manager_;
    struct Selected {
        Lit lit;
        const Term* term;
        const Term* literal;
    };
    std::vector<Selected> selected;
    for (const Lit l : trail_) {
        const int v = lit_var(l);
        const Term* t = static_cast<std::size_t>(v) < var_terms_.size() ? var_terms_[v] : nullptr;
        if (!t) {
            continue;
        }
        const Symbol* s = t->get_symbol();
        // A theory atom here is a Boolean term whose top symbol is neither a truth constant nor
        // one of the listed connectives. A plain Boolean constant passes this test too, which is
        // why atoms_only also looks at the arity.
        const bool theory_atom = s->get_output_type() == tm.get_bool_type() &&
                                 s != tm.get_true_symbol() && s != tm.get_false_symbol() &&
                                 s != tm.get_and_symbol() && s != tm.get_or_symbol() &&
                                 s != tm.get_not_symbol() && s != tm.get_iff_symbol();
        const Term* chosen = t;
        if (atoms_only && (!theory_atom || s->get_arity() == 0)) {
            continue;
        }
        if (!theory_atom) {
            // A connective is replaced by a fresh Boolean constant, so the script states the value
            // the trail gives it without spelling out its structure.
            chosen = tm.make_constant(tm.make_unique_symbol("_v_", tm.get_bool_type()));
        }
        selected.push_back({l, t, lit_sign(l) ? tm.make_not(chosen) : chosen});
    }

    const Term* all = tm.make_true();
    for (const Selected& s : selected) {
        // The conjunction exists only to be printed once: its output contains the declarations for
        // the selected literals together, and the loop below copies those lines and drops the
        // rest.
        all = tm.make_and(all, s.literal);
    }
    std::ostringstream script;
    SmtLib2TermPrinter(term_manager_, nullptr, "", "", true, nullptr).print_formula(script, all);
    std::istringstream lines(script.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("(declare-fun ", 0) == 0 || line.rfind("(declare-sort ", 0) == 0) {
            out << line << "\n";
        }
    }

    SmtLib2TermPrinter printer(term_manager_, nullptr, "", "", true, nullptr);
    for (const Selected& s : selected) {
        const int v = lit_var(s.lit);
        // A literal is marked as a ghost only when it was implied by a learnt clause; decisions
        // have no reason_ and are therefore asserted normally. The tests for null pointers must
        // stay ahead of the calls.
        const bool ghost = show_ghosts && config_->ghost_filtering && ghost_filter_ && reason_[v] &&
                           reason_[v]->learnt() && ghost_filter_->is_ghost(s.lit, true);
        out << ";; " << (ghost ? "GHOST" : "") << " id: " << s.term->get_id()
            << ", lit: " << (lit_sign(s.lit) ? "~" : "") << v << "\n";
        if (ghost) {
            out << ";; ";
        }
        std::ostringstream atom;
        printer.print_atom(atom, s.literal);
        std::string text = atom.str();
        // The closing parenthesis is added below on the same line, so a newline ending the printed
        // atom has to go.
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        out << "(assert " << text << ")\n";
    }
    out << "(check-sat)\n";
    out.flush();
    return out;
}

std::ostream& DpllSolver::dump_trail_smtlib(bool atoms_only, bool show_ghosts) {
    return dump_trail_smtlib(std::cout, atoms_only, show_ghosts);
}

void DpllSolver::build_model() {
    // The assignment is copied first, because the preprocessor extends an existing model_ and
    // would otherwise have its values overwritten.
    model_.assign(assigns_.begin(), assigns_.end());
    if (preprocessor_) {
        preprocessor_->extend_model();
    }
}

void DpllSolver::dump_bool_model() {
    if (logger_->get_verbosity() <= 3 || !logger_->section_enabled("DPLL")) {
        return;
    }
    log(4) << "BOOLEAN MODEL:" << endlog;
    for (int v = 0; v < num_vars(); ++v) {
        // Variables that are not decision variables are left out of the listing.
        if (decision_[v] == 0) {
            continue;
        }
        const lbool value = assigns_[v];
        Logger& line = log(4);
        line << (value == l_True ? "  " : " ~") << v << " : ";
        if (static_cast<std::size_t>(v) < var_terms_.size() && var_terms_[v]) {
            const outshallowterm term{term_manager_, var_terms_[v]};
            if (value == l_False) {
                line << "(not " << term << ")";
            } else {
                line << term;
            }
        }
        line << endlog;
    }
}

} // namespace zent
