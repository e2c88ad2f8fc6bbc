// The external engine's reports and the theory checks it asks for.
#include "zentrov/dpll/dpllcallbackevents.h"

#include "zentrov/dpll/externaldpllenginehook.h"
#include "zentrov/dpll/theorymanager.h"

#include <sstream>
#include <string>

namespace zent {
namespace dpll {

namespace {

// Callback mode for one check: left on every path, also when the check
// throws, so that a deferred backtrack is never left behind.
class CallbackScope {
public:
    explicit CallbackScope(ExternalDpllEngineHook& hook) : hook_(hook), open_(true) {
        hook_.set_incallback();
    }
    ~CallbackScope() {
        if (open_) {
            try {
                hook_.unset_incallback();
            } catch (...) {
                // The exception already under way is the one reported.
            }
        }
    }
    // Clearing open_ first keeps the destructor from leaving a second time if the call throws.
    // Unlike in the destructor, an exception from here reaches the caller.
    void leave() {
        open_ = false;
        hook_.unset_incallback();
    }

private:
    ExternalDpllEngineHook& hook_;
    bool open_;
};

// The integers separated by single blanks, from `first` on.
std::string ints_text(const std::vector<int>& ints, std::size_t first = 0) {
    std::ostringstream out;
    for (std::size_t i = first; i < ints.size(); ++i) {
        out << (i == first ? "" : " ") << ints[i];
    }
    return out.str();
}

} // namespace

void DpllCallbackEvents::inform_hook_of_new_level() {
    hook_->new_decision_level();
}

void DpllCallbackEvents::inform_hook_of_backtrack(int level) {
    hook_->call_back_safe_cancel_until(static_cast<std::size_t>(level));
}

// While a backtrack is pending, the solver's trail does not match the engine's yet. Assignments
// are therefore queued in order instead of being mirrored at once.
void DpllCallbackEvents::inform_hook_of_assignment(int lit) {
    const Lit p = from_dimacs(lit);
    if (hook_->log_enabled(4)) {
        hook_->log(4) << "hook being told about assignment " << lit << " ==> "
                      << (lit_sign(p) ? "~" : "") << lit_var(p) << endlog;
    }
    if (hook_->pending_level_ != -1) {
        hook_->pending_assignments_.push_back(p);
        return;
    }
    hook_->mirror_assign(p);
}

// Appends the explaining clause to out in the engine's signed integers, closed by a 0. The result
// is true on each normal return.
bool DpllCallbackEvents::ask_hook_for_theory_reason(int lit, std::vector<int>& out) {
    const Lit p = from_dimacs(lit);
    if (hook_->log_enabled(3)) {
        hook_->log(3) << "Asking for the reaons for " << outlit{p} << " <== " << lit << " .."
                      << endlog;
    }
    Clause* c = hook_->get_theory_reason(p, true);
    // out may already hold earlier reasons; the log prints only the part appended here.
    const std::size_t first = out.size();
    for (std::uint32_t k = 0; k < c->size(); ++k) {
        out.push_back(to_dimacs((*c)[k]));
    }
    out.push_back(0);
    if (hook_->log_enabled(3)) {
        hook_->log(3) << "hook explained " << lit << " ==> " << ints_text(out, first) << " .."
                      << endlog;
    }
    return true;
}

// Appends the theory conflict to out, closed by a 0, and releases the clause once its literals are
// copied.
void DpllCallbackEvents::take_conflict(std::vector<int>& out, bool log) {
    Clause* c = hook_->get_theory_conflict();
    for (std::uint32_t k = 0; k < c->size(); ++k) {
        out.push_back(to_dimacs((*c)[k]));
    }
    out.push_back(0);
    c->release();
    if (log && hook_->log_enabled(3)) {
        hook_->log(3) << "T-Conflict: " << ints_text(out) << " .." << endlog;
    }
}

// Runs the theories after propagation without conflict. CONTINUE means that a backtrack, lemma or
// implication gives the engine more to do, THEORY_CONFLICT that out holds a clause, and CONSISTENT
// that nothing came up.
int DpllCallbackEvents::no_conflict_ater_bcp(std::vector<int>& out) {
    if (hook_->log_enabled(4)) {
        hook_->log(4) << "BCP sucessfull .." << endlog;
    }
    CallbackScope scope(*hook_);
    hook_->check_theory(true);
    // The check itself may have asked for a backtrack. It is carried out before anything else is
    // read, as conflicts and lemmas would refer to the state about to be undone.
    if (hook_->pending_level_ != -1) {
        scope.leave();
        if (hook_->log_enabled(4)) {
            hook_->log(4) << "Early case splits .." << endlog;
        }
        return CONTINUE;
    }
    TheoryManager* tm = hook_->get_theory_manager();
    if (tm && tm->conflict()) {
        // The conflict is copied before callback mode ends, while the state it belongs to is still
        // in place.
        take_conflict(out, true);
        scope.leave();
        return THEORY_CONFLICT;
    }
    // Implications are tried only when no lemma was added, because the second operand is skipped
    // otherwise.
    if (hook_->add_theory_lemmas() == l_Undef && !hook_->enqueue_theory_implications()) {
        scope.leave();
        if (hook_->log_enabled(4)) {
            hook_->log(4) << "OK .." << endlog;
        }
        return CONSISTENT;
    }
    if (hook_->log_enabled(4)) {
        hook_->log(4) << "Late case splits .." << endlog;
    }
    scope.leave();
    return CONTINUE;
}

// Accepts a full assignment only when the theories have nothing left to add. Each stage that
// yields a backtrack, lemma, implication or new variable returns CONTINUE, and the engine will
// have to come back with another model.
int DpllCallbackEvents::model_found(std::vector<int>& out) {
    if (hook_->log_enabled(3)) {
        hook_->log(3) << "Worker finds model .." << endlog;
    }
    CallbackScope scope(*hook_);
    hook_->check_theory(false);
    if (hook_->pending_level_ != -1) {
        scope.leave();
        return CONTINUE;
    }
    if (TheoryManager* tm = hook_->get_theory_manager()) {
        if (tm->conflict()) {
            take_conflict(out, false);
            scope.leave();
            return THEORY_CONFLICT;
        }
        // A new variable has no value yet, so the engine's model is no longer complete even if no
        // other work is reported.
        if (tm->boolean_model_found() >= 0 || hook_->new_var_in_callback_) {
            scope.leave();
            return CONTINUE;
        }
        // Building the models may have given the theories new facts, so they are checked a second
        // time before lemmas and implications are collected.
        hook_->check_theory(false);
        if (tm->conflict()) {
            take_conflict(out, false);
            scope.leave();
            return THEORY_CONFLICT;
        }
    }
    if (hook_->add_theory_lemmas() != l_Undef || hook_->enqueue_theory_implications()) {
        scope.leave();
        return CONTINUE;
    }
    if (TheoryManager* tm = hook_->get_theory_manager()) {
        // The check may have left other models than those the interface
        // equalities were made against.
        bool added = false;
        if (tm->models_found_again(&added) >= 0 || added || hook_->new_var_in_callback_) {
            scope.leave();
            return CONTINUE;
        }
    }
    // Reached only when all stages passed, so the dumped assignment is the accepted one.
    hook_->dump_bool_model();
    scope.leave();
    return CONSISTENT;
}

} // namespace dpll
} // namespace zent
