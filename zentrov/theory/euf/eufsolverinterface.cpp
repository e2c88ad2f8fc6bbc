/*
 * Connects the e-graph to the solver's search. Assumed literals wait in a queue until check pushes
 * them into the e-graph, and each push is recorded with the undo-stack sizes around it and the
 * checkpoint count. Deduced literals, conflicts and reasons come back out as theory literals, with
 * interface equalities replaced by the reasons of their stored TheoryEq. Explaining a deduced
 * literal may take the e-graph back to an earlier state, which is only marked at that point;
 * methods that need the current state call restore first, and it replays the recorded pushes. One
 * decision level corresponds to one e-graph checkpoint.
 */
#include "zentrov/theory/euf/eufsolverinterface.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/dpll/theoryeqpropagator.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eqproofexport.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/terminationtest.h"

#include "zentrov/proof/proofmanager.h"

#include <algorithm>
#include <string>

namespace zent {

// ---- EufEq ----------------------------------------------------------------------

EufEq::~EufEq() = default;

// Returns false and adds nothing when a side has no node or the two classes differ. Otherwise the
// reasons are appended to out, which is not cleared, and a premise that is itself an interface
// equality is replaced by its own reasons. With premises x = y and y = z, where y = z came from a
// theory that explains it by y <= z and z <= y, out receives x = y, y <= z and z <= y.
bool EufEq::explain(std::vector<TheoryLit>& out, dpll::proof::TheoryProof** proof) {
    EufSolverInterface& s = *solver_;
    if (s.rewound_) {
        s.restore();
    }
    euf::Solver& egraph = *s.egraph_;
    if (!egraph.has_node(lhs) || !egraph.has_node(rhs) ||
        egraph.get_representative(lhs) != egraph.get_representative(rhs)) {
        return false;
    }
    // Remembered so that a proof the caller already had in the slot is not released when the slot
    // is overwritten.
    proof::Proof* const given = proof ? *proof : nullptr;
    std::vector<const Term*> premises;
    euf::EqProof* p = egraph.get_congruence_reason(lhs, rhs, premises);
    std::vector<TheoryLit> nested;
    for (const Term* atom : premises) {
        const TheoryLit lit(atom);
        if (TheoryEq* teq = s.get_teq(lit)) {
            nested.clear();
            teq->explain(nested, proof);
            out.insert(out.end(), nested.begin(), nested.end());
        } else {
            out.push_back(s.premise_literal(atom));
        }
    }
    if (proof) {
        // A nested explanation may have stored a proof of its own: the slot
        // gets the proof of this equality instead.
        if (*proof && *proof != given) {
            (*proof)->unref();
        }
        TermManager* tm = s.term_manager_;
        euf::EqProof* justification = p;
        if (lhs->get_symbol()->get_output_type() != tm->get_bool_type()) {
            justification = new euf::EqNeq(make_interface_equality(tm, lhs, rhs), p, nullptr);
        }
        *proof = new dpll::proof::TheoryProof(solver_, justification);
    } else if (p) {
        // With proof generation on, the e-graph hands over a reference even if no proof was asked
        // for, so it has to be dropped here.
        p->unref();
    }
    return true;
}

TheoryEq* EufEq::new_copy() const {
    return new EufEq(lhs, rhs, solver_);
}

// Counterpart of new_copy. It must only run on heap copies, not on the local object that
// EufEqPropagator::propagate passes on.
void EufEq::destroy() {
    delete this;
}

// ---- EufEqPropagator -----------------------------------------------------------

EufEqPropagator::~EufEqPropagator() = default;

// The equality handed on is a local object that dies on return, so a receiver that keeps it needs
// new_copy, as assume(TheoryEq*) does. The level is not used, because EufEq::explain works on the
// e-graph's state at the time it is asked.
bool EufEqPropagator::propagate(const Term* a, const Term* b, std::uint64_t) {
    EufEq eq(a, b, solver_);
    return propagator_->propagate(solver_, &eq);
}

// ---- EufSolverInterface --------------------------------------------------------

EufSolverInterface::EufSolverInterface(Configuration::Theory::Euf* config,
                                       TermManager* term_manager)
    : TheorySolver(term_manager), config_(config),
      egraph_(std::make_unique<euf::Solver>(term_manager)), propagator_(nullptr),
      decision_levels_(0), backtrack_points_(0), last_proof_(nullptr),
      dyn_ack_(term_manager, config), rewound_(false), rewound_checkpoints_(0), rewound_size_(0),
      conflict_rewound_(false) {
    egraph_->set_backtrack_keep_told(true);
    // Congruences are recorded only as input for the dynamic Ackermann lemmas, so a setting of 0
    // turns recording off.
    egraph_->set_record_congruences(config->dyn_ack > 0);
    egraph_->set_proof_generation(config->parent && config->parent->parent &&
                                  config->parent->parent->proof_generation);
}

// The order matters. The interpolator was given the raw e-graph pointer and goes first, and the
// e-graph must forget the propagator before that is freed. The copies in interface_eqs_ are owned
// here and have to be destroyed by hand, since the map holds plain pointers.
EufSolverInterface::~EufSolverInterface() {
    interpolator_.reset();
    egraph_->set_eq_propagator(nullptr);
    eq_propagator_.reset();
    set_last_proof(nullptr);
    for (auto& entry : interface_eqs_) {
        entry.second->destroy();
    }
    interface_eqs_.clear();
    egraph_.reset();
}

void EufSolverInterface::set_logger(Logger* logger) {
    TheorySolver::set_logger(logger);
    egraph_->set_logger(logger);
}

void EufSolverInterface::set_eq_propagator(TheoryEqPropagator* propagator) {
    // The e-graph keeps a raw pointer, and assigning the new adaptor below destroys the old one,
    // so the old one is detached first.
    egraph_->set_eq_propagator(nullptr);
    propagator_ = propagator;
    eq_propagator_ = std::make_unique<EufEqPropagator>(this, propagator);
    egraph_->set_eq_propagator(eq_propagator_.get());
}

void EufSolverInterface::add_dyn_ack_tag(SymbolTag::tag tag) {
    dyn_ack_.add_dyn_ack_tag(tag);
    if (std::find(dyn_ack_tags_.begin(), dyn_ack_tags_.end(), tag) == dyn_ack_tags_.end()) {
        dyn_ack_tags_.push_back(tag);
    }
}

// An uninterpreted predicate such as p(x) is owned. An equality is owned only when a side applies
// an uninterpreted function: f(x) = y is owned, while x = y between constants and x + 1 = y are
// not.
bool EufSolverInterface::owns_atom(const Term* atom) const {
    const TermManager& tm = *term_manager_;
    const Symbol* s = atom->get_symbol();
    if (!tm.is_interpreted(s)) {
        return true;
    }
    if (!tm.is_equality(s, nullptr)) {
        return false;
    }
    for (std::uint64_t i = 0; i < 2; ++i) {
        const Symbol* side = atom->get_child(i)->get_symbol();
        if (side->get_arity() > 0 && !tm.is_interpreted(side)) {
            return true;
        }
    }
    return false;
}

// The atom goes into the e-graph whatever the two flags say. For x = y between constants the
// result is (false, true): not owned, but its assignments are still wanted. For an interpreted
// atom that is no equality both are false.
std::pair<bool, bool> EufSolverInterface::tell_atom(const Term* atom) {
    if (rewound_) {
        restore();
    }
    const bool owned = owns_atom(atom);
    const bool receives = owned || term_manager_->is_equality(atom->get_symbol(), nullptr);
    log(4) << "tell_atom: " << atom->to_shallow_str() << endlog;
    egraph_->tell_atom(atom);
    return {owned, receives};
}

void EufSolverInterface::retract_atom(const Term* atom) {
    if (rewound_) {
        restore();
    }
    // An atom a backtrack took off waits to be told again: not any more.
    egraph_->forget_kept_atom(atom);
    if (!egraph_->has_node(atom)) {
        return;
    }
    log(4) << "retract_atom: " << atom->to_shallow_str() << endlog;
    egraph_->retract_atom(atom);
    // What was asserted after the atom was told is gone with it.
    const std::uint64_t size = egraph_->get_undo_stack_size();
    // With the stack cut back to 10 cells, entries that began at 10 or 14 are dropped and one that
    // began at 8 stays. Leaving stale entries would make a later restore replay literals that are
    // no longer asserted.
    while (!pushed_.empty() && pushed_.back().size_before >= size) {
        forget_polarity(pushed_.back().lit);
        pushed_.pop_back();
    }
}

void EufSolverInterface::new_decision_level() {
    if (rewound_) {
        restore();
    }
    log(3) << "new decision level: " << endlog;
    // The checkpoint and the counter move together; cancel_until relies on this when it turns a
    // level difference into a number of checkpoints to undo.
    egraph_->push_checkpoint();
    ++decision_levels_;
    restored_implied_.clear();
}

// A negative level becomes a huge unsigned target, -1 turning into 4294967295, so no level is
// undone and only the queues are emptied.
void EufSolverInterface::cancel_until(int level) {
    log(3) << "canceling until: " << level << endlog;
    const std::uint32_t target = static_cast<std::uint32_t>(level);
    if (rewound_) {
        // Passing the target keeps restore from rebuilding levels that would be undone again right
        // below.
        restore(target <= decision_levels_ ? target : UINT64_MAX);
    }
    if (target <= decision_levels_) {
        // The counter is first lowered to the e-graph's own count, so backtrack is not asked for
        // more checkpoints than there are. With 5 levels counted, 3 checkpoints present and target
        // 1, two are undone.
        const std::uint64_t checkpoints = egraph_->get_checkpoint_count();
        if (decision_levels_ > checkpoints) {
            decision_levels_ = static_cast<std::uint32_t>(checkpoints);
        }
        if (target < decision_levels_) {
            egraph_->backtrack(decision_levels_ - target);
            decision_levels_ = target;
            drop_pushed_above(egraph_->get_checkpoint_count());
        }
    }
    // Literals still waiting for check are dropped whatever level they were assumed at, even if no
    // level was undone. Those that still hold must be assumed again.
    pending_.clear();
    restored_implied_.clear();
}

void EufSolverInterface::push_backtrack_point() {
    ++backtrack_points_;
    egraph_->set_backtrack_keep_told_checkpoint_limit(backtrack_points_);
}

// Must match an earlier push_backtrack_point, as the counter is decremented without a test. Lemmas
// still pending are dropped before the e-graph's limit is lowered.
void EufSolverInterface::pop_backtrack_point() {
    dyn_ack_.drop_pending();
    --backtrack_points_;
    egraph_->set_backtrack_keep_told_checkpoint_limit(backtrack_points_);
}

// Only queues the literal; the e-graph changes in check. This is why no restore is needed here.
bool EufSolverInterface::assume(TheoryLit lit) {
    log(4) << "assume lit: " << outtlit{term_manager_, lit} << endlog;
    pending_.push_back(lit);
    // Once the literal itself is assumed it can stand as a premise, so the stored equality goes.
    // If it stayed, translate would expand the atom into the other theory's reasons instead of
    // naming it.
    auto it = interface_eqs_.find(lit);
    if (it != interface_eqs_.end()) {
        it->second->destroy();
        interface_eqs_.erase(lit);
    }
    return true;
}

bool EufSolverInterface::assume(TheoryEq* teq) {
    if (rewound_) {
        restore();
    }
    const Term* eq = make_interface_equality(term_manager_, teq->lhs, teq->rhs);
    log(4) << "assume eq: " << eq->to_shallow_str() << endlog;
    // An equality that already has a node adds nothing: neither a copy nor a queue entry is made,
    // and the reasons already known for the atom stay in use.
    if (egraph_->has_node(eq)) {
        return true;
    }
    egraph_->tell_atom(eq);
    const TheoryLit lit(eq);
    // Backtracking removes the atom's node but leaves this map alone, so a copy from an earlier
    // assertion may still be here and is freed first. The map takes its own copy because the
    // caller keeps teq.
    TheoryEq*& stored = interface_eqs_[lit];
    if (stored) {
        stored->destroy();
    }
    stored = teq->new_copy();
    pending_.push_back(lit);
    return true;
}

void EufSolverInterface::push_literal(TheoryLit lit) {
    const Term* atom = lit.get_term();
    // A backtrack may have removed the node since the literal was queued. Telling the atom comes
    // before the size is read, so the recorded range covers the assertion alone and going back to
    // size_before leaves the atom told.
    if (!egraph_->has_node(atom)) {
        egraph_->tell_atom(atom);
    }
    const std::uint64_t before = egraph_->get_undo_stack_size();
    egraph_->push_constraint(atom, !lit.is_negated());
    pushed_.push_back(
        Pushed{lit, before, egraph_->get_undo_stack_size(), egraph_->get_checkpoint_count()});
    // Counts how many entries of pushed_ name this atom, so that its sign outlives the removal of
    // just one of them.
    std::pair<bool, std::uint32_t>& p = polarity_[atom];
    p.first = lit.is_negated();
    ++p.second;
}

// An atom pushed twice has count 2: dropping one entry leaves the sign in place, and dropping the
// second erases it.
void EufSolverInterface::forget_polarity(TheoryLit lit) {
    auto it = polarity_.find(lit.get_term());
    if (it != polarity_.end() && --it->second.second == 0) {
        polarity_.erase(lit.get_term());
    }
}

// Entries are appended with a checkpoint count that does not fall from one to the next, so
// removing from the back is enough. For a limit of 2, entries recorded at 3 go and those at 2
// stay.
void EufSolverInterface::drop_pushed_above(std::uint64_t checkpoints) {
    while (!pushed_.empty() && pushed_.back().checkpoints > checkpoints) {
        forget_polarity(pushed_.back().lit);
        pushed_.pop_back();
    }
}

bool EufSolverInterface::check(bool approximate) {
    if (rewound_) {
        restore();
    }
    // The flag does not change which literals are asserted; it decides only whether a conflict
    // also queues lemmas.
    const bool complete = !approximate;
    if (!pending_.empty() && termination_test_) {
        (*termination_test_)();
    }
    bool ok = egraph_->check();
    // Stops at the first literal that makes the e-graph inconsistent, leaving the rest queued
    // until cancel_until clears them. If the e-graph was inconsistent on entry, nothing is pushed
    // at all.
    while (ok && !pending_.empty()) {
        const TheoryLit lit = pending_.front();
        log(4) << "assume: " << outtlit{term_manager_, lit} << endlog;
        push_literal(lit);
        pending_.pop_front();
        ok = egraph_->check();
    }
    log(4) << "check(" << (complete ? 1 : 0) << "): " << (ok ? 1 : 0) << endlog;
    if (!ok && complete && config_->dyn_ack != 0) {
        enqueue_dyn_ack_lemmas();
    }
    return ok;
}

TheoryLit EufSolverInterface::premise_literal(const Term* atom) const {
    // An atom asserted false stands for its negation, wherever the e-graph
    // names it.
    auto it = polarity_.find(atom);
    // An atom without a recorded sign is taken as positive.
    return TheoryLit(atom, it != polarity_.end() && it->second.first);
}

void EufSolverInterface::translate(bool negated_first, std::vector<TheoryLit>& out) {
    std::vector<TheoryLit> nested;
    for (std::size_t i = 0; i < premises_.size(); ++i) {
        const Term* atom = premises_[i];
        // The flag concerns the first premise alone, which then comes out negated without a look
        // at its recorded sign or a stored interface equality. Premises x = y, x = z, z = y with
        // the flag set give !(x = y), x = z, z = y if the last two were asserted true.
        if (i == 0 && negated_first) {
            out.push_back(TheoryLit(atom, true));
            continue;
        }
        const TheoryLit lit(atom);
        auto it = interface_eqs_.find(lit);
        if (it != interface_eqs_.end()) {
            nested.clear();
            it->second->explain(nested, nullptr);
            out.insert(out.end(), nested.begin(), nested.end());
        } else {
            out.push_back(premise_literal(atom));
        }
    }
}

// Takes over the caller's reference to p, which may be null, and releases the proof held before.
void EufSolverInterface::set_last_proof(euf::EqProof* p) {
    if (last_proof_) {
        last_proof_->unref();
    }
    last_proof_ = p;
}

// Without a top-level configuration the option alone decides.
bool EufSolverInterface::transitivity_lemmas_enabled() const {
    const Configuration* top = config_->parent ? config_->parent->parent : nullptr;
    // Their atoms may mix the two sides of an interpolation query.
    return config_->transitivity_lemmas && !(top && top->interpolation);
}

bool EufSolverInterface::uninterpreted_sort(const Term* t) const {
    const TermManager& tm = *term_manager_;
    const DataType* type = t->get_symbol()->get_output_type();
    // With linear arithmetic disabled, or no parent configuration to say so, integer and rational
    // terms count as uninterpreted.
    if (type == tm.get_integer_type() || type == tm.get_rational_type()) {
        // Arithmetic equalities go to the arithmetic solver as well.
        return !(config_->parent && config_->parent->la.enabled);
    }
    return type != tm.get_bool_type() && !tm.is_bv_type(type, nullptr) &&
           !tm.is_fp_type(type, nullptr, nullptr) && !tm.is_fprounding_type(type) &&
           !tm.is_array_type(type, nullptr, nullptr) &&
           !tm.is_function_type(type, nullptr, nullptr) && !tm.is_finite_domain_type(type, nullptr);
}

void EufSolverInterface::count_transitivity() {
    for (const euf::Solver::TransitivityStep& step : egraph_->get_recorded_transitivity()) {
        // Interface equalities stand for the other theories' reasons.
        if (uninterpreted_sort(step.left) &&
            interface_eqs_.find(TheoryLit(step.left_atom)) == interface_eqs_.end() &&
            interface_eqs_.find(TheoryLit(step.right_atom)) == interface_eqs_.end()) {
            dyn_ack_.count_transitivity(step);
        }
    }
}

void EufSolverInterface::get_conflict(std::vector<TheoryLit>& out) {
    out.clear();
    premises_.clear();
    set_last_proof(nullptr);
    bool negated_first = false;
    const bool transitivity = transitivity_lemmas_enabled();
    // Steps are recorded for this one request only, so explanations of deduced literals do not
    // feed the transitivity counts.
    egraph_->set_record_transitivity(transitivity);
    set_last_proof(egraph_->get_conflict(premises_, negated_first));
    egraph_->set_record_transitivity(false);
    if (transitivity) {
        // The recorded steps belong to the latest explanation, so they are read before translate
        // asks the stored equalities for their reasons.
        count_transitivity();
    }
    translate(negated_first, out);
    Logger& line = log(4) << "get_conflict: ";
    for (TheoryLit l : out) {
        line << (l.is_negated() ? "!" : "") << l.get_term()->to_shallow_str() << " ";
    }
    line << endlog;
}

proof::Proof* EufSolverInterface::get_conflict_proof() {
    if (last_proof_) {
        // The caller gets a reference of its own, while last_proof_ keeps one until the next
        // conflict or explanation replaces it. Null means no proof was made.
        ++last_proof_->ref_count;
    }
    return last_proof_;
}

// Literals deduced again during a restore are handed out before new ones from the e-graph. A
// literal stored as an interface equality is skipped, since it came in from another theory.
// tlit_Undef means nothing is left.
TheoryLit EufSolverInterface::get_next_implied() {
    if (rewound_) {
        restore();
    }
    while (!restored_implied_.empty()) {
        const TheoryLit lit = restored_implied_.front();
        restored_implied_.pop_front();
        if (interface_eqs_.find(lit) == interface_eqs_.end()) {
            log(4) << "get_next_implied: " << outtlit{term_manager_, lit} << endlog;
            return lit;
        }
    }
    const Term* atom;
    bool negated;
    std::uint64_t level;
    while (egraph_->get_next_implied(atom, negated, &level)) {
        const TheoryLit lit(atom, negated);
        if (interface_eqs_.find(lit) != interface_eqs_.end()) {
            continue;
        }
        // get_explanation hands this stack position back to the e-graph, and a later deduction of
        // the same atom overwrites it.
        implied_levels_[atom] = level;
        log(4) << "get_next_implied: " << outtlit{term_manager_, lit} << endlog;
        return lit;
    }
    return tlit_Undef;
}

// Answers only when an explanation is required. It needs a level recorded by get_next_implied or
// restore and throws without one. The e-graph may be left in an older state, which the rewound_
// fields describe until restore runs.
bool EufSolverInterface::get_explanation(TheoryLit lit, bool required,
                                         std::vector<TheoryLit>& out) {
    if (!required) {
        return false;
    }
    const Term* atom = lit.get_term();
    auto it = implied_levels_.find(atom);
    if (it == implied_levels_.end()) {
        throw error("euf: no implication of " + atom->to_shallow_str() + " to explain");
    }
    if (rewound_ && it->second > std::min(egraph_->get_undo_stack_size(), rewound_size_)) {
        // Derived after the state that an earlier explanation went back to.
        restore();
        // The replay may have deduced the atom again at another stack size, so the old entry can't
        // be relied on.
        it = implied_levels_.find(atom);
    }
    // Read before the request, because finding the reason may cut the stack.
    const std::uint64_t size = egraph_->get_undo_stack_size();
    const std::uint64_t checkpoints = egraph_->get_checkpoint_count();
    const bool consistent = egraph_->check();
    set_last_proof(nullptr);
    premises_.clear();
    bool negated_first = false;
    set_last_proof(
        egraph_->get_implied_reason(atom, it->second, lit.is_negated(), premises_, negated_first));
    // The e-graph now stands where the atom was derived; the literals
    // asserted after that come back before it is used for anything else.
    const std::uint64_t reached = std::min(size, it->second);
    // The first rewind records the checkpoint count to return to; later ones only lower the size.
    // From 120 cells, a literal deduced at 80 sets it to 80 and one at 50 lowers it to 50, after
    // which one at 70 forces a restore first. An inconsistent e-graph counts as rewound even if no
    // cells were lost, so that its conflict is brought back.
    if (!rewound_ && (reached < size || !consistent)) {
        rewound_ = true;
        rewound_checkpoints_ = checkpoints;
        rewound_size_ = reached;
        conflict_rewound_ = !consistent;
    } else if (rewound_) {
        rewound_size_ = std::min(rewound_size_, reached);
    }
    out.clear();
    translate(negated_first, out);
    return true;
}

// Brings the e-graph back to its state before the rewind, but with at most max_checkpoints
// checkpoints. It undoes everything from the first literal that lost cells and pushes the later
// ones again, with the checkpoints between them.
void EufSolverInterface::restore(std::uint64_t max_checkpoints) {
    // Cleared first, so a call that comes back in through the propagator during the replay does
    // not start a second restore.
    rewound_ = false;
    const std::uint64_t size = std::min(egraph_->get_undo_stack_size(), rewound_size_);
    std::size_t k = pushed_.size();
    // Finds the first entry not wholly below the surviving size. For ranges 10-20, 20-35 and 35-50
    // and a size of 30, k ends at 1: the last two are replayed after going back to 20.
    while (k > 0 && pushed_[k - 1].size_after > size) {
        --k;
    }
    // The literal that made the e-graph inconsistent must be asserted again
    // for the conflict to come back.
    if (conflict_rewound_ && k == pushed_.size() && k > 0) {
        --k;
    }
    conflict_rewound_ = false;
    // A copy is needed because push_literal appends fresh entries, with new stack sizes, to the
    // vector being cut. The signs are forgotten for the same reason: the replay counts them again.
    const std::vector<Pushed> tail(pushed_.begin() + static_cast<long>(k), pushed_.end());
    for (const Pushed& p : tail) {
        forget_polarity(p.lit);
    }
    pushed_.resize(k);
    const std::uint64_t target = std::min(rewound_checkpoints_, max_checkpoints);
    euf::EqPropagator* propagator = egraph_->get_eq_propagator();
    if (!tail.empty()) {
        // The atoms retold on the way back to a state above the target meet
        // congruences that the backtrack below undoes again.
        if (tail.front().checkpoints > target) {
            egraph_->set_eq_propagator(nullptr);
        }
        egraph_->backtrack_at(tail.front().size_before);
        egraph_->set_eq_propagator(propagator);
    }
    // Going back to a literal's start may still leave more checkpoints than the target, so the
    // remaining ones and their entries go here.
    if (egraph_->get_checkpoint_count() > target) {
        egraph_->backtrack(egraph_->get_checkpoint_count() - target);
        drop_pushed_above(target);
    }
    // The deductions were handed to the other theories when first made.
    egraph_->set_eq_propagator(nullptr);
    restored_implied_.clear();
    auto drain = [this]() {
        const Term* atom;
        bool negated;
        std::uint64_t level;
        while (egraph_->get_next_implied(atom, negated, &level)) {
            // Stack sizes may differ after the replay, so the levels kept for explanations are
            // renewed with each deduction.
            implied_levels_[atom] = level;
            restored_implied_.push_back(TheoryLit(atom, negated));
        }
    };
    for (const Pushed& p : tail) {
        // Checkpoint counts do not fall along the tail, so no later entry can belong to a level
        // that is kept.
        if (p.checkpoints > target) {
            break;
        }
        // Rebuilds the levels between two literals: an entry recorded at 3 checkpoints, met with
        // the e-graph at 1, gets two pushed first. The queue is emptied at each one, as in
        // new_decision_level, so it holds deductions made since the latest checkpoint.
        while (egraph_->get_checkpoint_count() < p.checkpoints) {
            egraph_->push_checkpoint();
            restored_implied_.clear();
        }
        push_literal(p.lit);
        drain();
    }
    // Levels opened after the last replayed literal have no entry of their own but still need
    // their checkpoints, or later backtracks would undo the wrong number.
    while (egraph_->get_checkpoint_count() < target) {
        egraph_->push_checkpoint();
        restored_implied_.clear();
    }
    egraph_->set_eq_propagator(propagator);
}

// The literal is ignored: the result is the proof of the latest explanation, so this has to be
// called before another conflict or explanation is requested.
proof::Proof* EufSolverInterface::get_implied_proof(TheoryLit) {
    if (last_proof_) {
        ++last_proof_->ref_count;
    }
    return last_proof_;
}

TheorySolver::LemmaResult EufSolverInterface::get_lemma(std::vector<TheoryLit>& out) {
    out.clear();
    const std::uint64_t id = dyn_ack_.get_lemma(out);
    if (const Term* e = dyn_ack_.get_transitivity_equality(id)) {
        // Asserted once its sides are equal, it shortens the explanations
        // that the e-graph gives from then on.
        egraph_->add_shortcut_atom(e);
    }
    // The handle is the lemma's number stored in a pointer and must not be dereferenced.
    // get_lemma_proof and retract_lemma turn it back into the number.
    return LemmaResult{reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)), LEMMA_NO_SCAN,
                       nullptr};
}

proof::Proof* EufSolverInterface::get_lemma_proof(void* handle) {
    const std::uint64_t id = reinterpret_cast<std::uintptr_t>(handle);
    // Transitivity lemmas are tried first; a null answer means the number belongs to the other
    // kind.
    if (euf::EqProof* p = dyn_ack_.get_transitivity_proof(id)) {
        return p;
    }
    return dyn_ack_.get_lemma_proof(id);
}

void EufSolverInterface::retract_lemma(void* handle) {
    dyn_ack_.retract_lemma(reinterpret_cast<std::uintptr_t>(handle));
}

TheoryEq* EufSolverInterface::get_teq(TheoryLit lit) const {
    // The map still owns the returned equality, so it must not be destroyed or kept past the next
    // change of its entry.
    auto it = interface_eqs_.find(lit);
    return it == interface_eqs_.end() ? nullptr : it->second;
}

const Term* EufSolverInterface::get_model_value(const Term* t) {
    auto it = model_values_.find(t);
    return it == model_values_.end() ? nullptr : it->second;
}

bool EufSolverInterface::equal_in_model(const Term* a, const Term* b) {
    if (rewound_) {
        restore();
    }
    // A term without a node is equal to nothing here, not even to itself.
    if (!egraph_->has_node(a) || !egraph_->has_node(b)) {
        return false;
    }
    return egraph_->get_representative(a) == egraph_->get_representative(b);
}

bool EufSolverInterface::is_alien(const Term* t) {
    const TermManager& tm = *term_manager_;
    const Symbol* s = t->get_symbol();
    // Equalities and if-then-else terms are tested before the general case, which would call
    // interpreted symbols alien outright. So f(x) = g(y) is not alien, while f(x) = y + 1 is,
    // through its right side. An uninterpreted constant is alien only if its sort is a finite
    // domain.
    if (tm.is_equality(s, nullptr)) {
        return is_alien(t->get_child(0)) || is_alien(t->get_child(1));
    }
    if (tm.is_term_ite(s, nullptr)) {
        return tm.is_finite_domain_type(s->get_output_type(), nullptr);
    }
    if (tm.is_interpreted(s)) {
        return true;
    }
    if (s->get_arity() > 0) {
        return false;
    }
    return tm.is_finite_domain_type(s->get_output_type(), nullptr);
}

// Picks one member of each congruence class as the value of all its members. A term shared with
// other theories wins; otherwise a constant is preferred, then an if-then-else, then the
// representative. The results describe the e-graph at this moment and are not updated by later
// assertions.
void EufSolverInterface::build_model(const hsh::HashSet<const Term*>& interface_terms) {
    if (rewound_) {
        restore();
    }
    model_values_.clear();
    model_classes_.clear();
    std::vector<const Term*> reps;
    egraph_->get_all_representatives(reps);
    log(2) << "build_model - CONGRUENCE CLASSES:" << endlog;
    std::vector<const Term*> members;
    for (const Term* r : reps) {
        egraph_->get_congruence_class(r, members);
        const Term* v = nullptr;
        for (const Term* m : members) {
            if (interface_terms.find(m) != interface_terms.end()) {
                v = m;
                break;
            }
        }
        const bool shared = v != nullptr;
        if (!shared) {
            v = r;
            // In a class listed as f(x), ite(c, a, b), x with representative f(x), the choice
            // moves to the ite, then to x, where the search ends because x has no arguments.
            for (const Term* m : members) {
                const bool application = v->get_symbol()->get_arity() > 0;
                if (!application) {
                    break;
                }
                if (m->get_symbol()->get_arity() == 0 ||
                    (term_manager_->is_term_ite(m->get_symbol(), nullptr) &&
                     !term_manager_->is_term_ite(v->get_symbol(), nullptr))) {
                    v = m;
                }
            }
        }
        Logger& line = log(2) << "---" << r->to_shallow_str() << "---\n";
        for (const Term* m : members) {
            model_values_[m] = v;
            line << " - " << m->to_shallow_str() << " ";
        }
        line << "\n-------------------------" << endlog;
        // Kept under the value, which the theory manager asks with.
        if (!shared) {
            model_classes_[v] = members;
        }
    }
}

const std::vector<const Term*>* EufSolverInterface::get_model_congruence_class(const Term* value) {
    // Null for a value taken from a shared term, whose class is not stored. The pointer is good
    // until the next build_model clears the map.
    auto it = model_classes_.find(value);
    return it == model_classes_.end() ? nullptr : &it->second;
}

TheorySolver::Stats EufSolverInterface::get_stats() const {
    const euf::Solver::Stats& s = egraph_->get_stats();
    Stats out = {
        {"egraph nodes created", std::to_string(s.nodes_created)},
        {"egraph nodes deleted", std::to_string(s.nodes_deleted)},
        {"num asserted equalities", std::to_string(s.asserted_equalities)},
        {"num asserted inequalities", std::to_string(s.asserted_inequalities)},
        {"num merges", std::to_string(s.merges)},
        {"num merges undone", std::to_string(s.merges_undone)},
        {"num atoms retold", std::to_string(s.atoms_retold)},
    };
    if (config_->dyn_ack != 0) {
        out.emplace_back("dynamic ackermann lemmas generated",
                         std::to_string(dyn_ack_.get_generated()));
        out.emplace_back("dynamic ackermann lemmas deleted",
                         std::to_string(dyn_ack_.get_deleted()));
    }
    if (transitivity_lemmas_enabled()) {
        out.emplace_back("transitivity lemmas generated",
                         std::to_string(dyn_ack_.get_transitivity_generated()));
        out.emplace_back("transitivity lemmas deleted",
                         std::to_string(dyn_ack_.get_transitivity_deleted()));
    }
    return out;
}

// ---- Interpolation and proof export ------------------------------------------

euf::Interpolator& EufSolverInterface::interpolator() {
    // Created on first use, so runs that ask for no interpolants do not pay for it.
    if (!interpolator_) {
        interpolator_.reset(new euf::Interpolator(term_manager_, egraph_.get()));
    }
    return *interpolator_;
}

const Term* EufSolverInterface::get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                                       proof::Proof* p) {
    // A proof that is not an EqProof reaches the interpolator as null because of the dynamic_cast;
    // the same holds for split_mixed_proof.
    return interpolator().get_interpolant(classifier, dynamic_cast<euf::EqProof*>(p));
}

std::pair<proof::Proof*, proof::Proof*>
EufSolverInterface::split_mixed_proof(itp::TheoryAtomClassifier* classifier, proof::Proof* p,
                                      itp::EqItpMap& map) {
    return interpolator().split_mixed_proof(classifier, dynamic_cast<euf::EqProof*>(p), map);
}

ExternalProof* EufSolverInterface::get_external_proof(ProofManager* manager, proof::Proof* p) {
    return euf::export_eq_proof(*manager, p, term_manager_->make_true());
}

} // namespace zent
