/*
 * Decides sets of bit-vector literals by bit-blasting their atoms into an inner propositional
 * engine and solving there under assumptions. Telling an atom gives it an entry in the atom map;
 * assuming a literal only appends it to the trail, and the solving waits for a check. An interface
 * equality stands on the trail as tlit_Undef, paired by order with the list of assumed equalities,
 * so the two must grow and shrink together. After a failed check, get_conflict() turns the
 * recorded literals into an explanation. Decision levels cut only what was assumed, whereas
 * backtrack points also undo inner variables, atoms and shared bits.
 */
#include "zentrov/theory/bv/lazybvsolverinterface.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/proof/proofmanager.h"
#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/interpolator.h"
#include "zentrov/theory/bv/wordsupport.h"
#include "zentrov/utils/exception.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zent {
namespace bv {
namespace lazy {

// ---- The inner engine's sink and the conflict proof ----------------------------------

LazyClauseSink::~LazyClauseSink() = default;

// Variable v is written as v + 2 and its negation as -(v + 2), so even variable 0 has two distinct
// literals, 2 and -2. Code that needs the variable takes the magnitude minus 2.
BvLit LazyClauseSink::new_atom() {
    return dpll_->new_var() + 2;
}

bool LazyClauseSink::get_proxy(const Term*, BvLit*) {
    return false;
}

// A clause with a true literal is dropped and not counted. False literals are left out, and if
// nothing remains the empty clause still goes to the engine. The shared clause buffer is emptied
// on both paths, ready for the next clause.
void LazyClauseSink::add_clause() {
    lits_.clear();
    for (BvLit b : current_clause) {
        if (b == l_true) {
            current_clause.clear();
            lits_.clear();
            return;
        }
        if (b != l_false) {
            lits_.push_back(dpll::make_lit(std::abs(b) - 2, b < 0));
        }
    }
    dpll_->add_clause_inplace(lits_, false, true);
    ++num_clauses_;
    current_clause.clear();
    lits_.clear();
}

BvProof::~BvProof() = default;

// ---- Construction and services --------------------------------------------------------

LazyBVSolverInterface::LazyBVSolverInterface(Configuration::Theory::Bv* config,
                                             TermManager* term_manager)
    : TheorySolver(term_manager), config_(config),
      clausifier_(make_word_clausifier(term_manager, config->bit_blast_mode)),
      conflict_proof_(nullptr), has_model_(false), handle_boolean_connectives_(false),
      combination_(nullptr), log_name_("BV") {
    // The inner engine is given a pointer to this private copy of the settings, so the copy has to
    // be filled before the engine is made.
    config->lazydpll.copy_to(&inner_config_.dpll);
    inner_dpll_ = std::make_unique<DpllSolver>(&inner_config_.dpll, term_manager);
    inner_dpll_->set_logger(logger_, log_name_, std::string(log_name_) + ": ");
    sink_ = std::make_unique<LazyClauseSink>(inner_dpll_.get());
    atom_map_.set_logger(logger_);
}

LazyBVSolverInterface::~LazyBVSolverInterface() {
    // A conflict proof that nobody fetched still belongs to the solver, as do the copies of the
    // assumed equalities.
    if (conflict_proof_) {
        conflict_proof_->unref();
    }
    for (TheoryEq* eq : assumed_eqs_) {
        eq->destroy();
    }
    interpolator_.reset();
    // The engine logs through the solver's logger: it goes first.
    inner_dpll_.reset();
}

void LazyBVSolverInterface::set_logger(Logger* logger) {
    TheorySolver::set_logger(logger);
    inner_dpll_->set_logger(logger, log_name_, "");
    clausifier_->set_logger(logger);
    atom_map_.set_logger(logger);
}

void LazyBVSolverInterface::set_logger(Logger* logger, const char* name) {
    log_name_ = name;
    set_logger(logger);
}

void LazyBVSolverInterface::set_termination_test(const TerminationTest* test) {
    TheorySolver::set_termination_test(test);
    clausifier_->set_termination_test(test);
    inner_dpll_->set_termination_test(test);
}

// Each push records the lengths of the trail and of the list of equality atoms, so that the
// matching pop can cut both back to where they were.
void LazyBVSolverInterface::push_backtrack_point() {
    inner_dpll_->push_backtrack_point();
    clausifier_->push_backtrack_point();
    trail_points_.push_back(trail_.size());
    eq_atom_points_.push_back(eq_atoms_.size());
}

// Undoes one push. The inner engine goes first, because its remaining number of variables decides
// below which atoms and shared bits have lost their meaning.
void LazyBVSolverInterface::pop_backtrack_point() {
    inner_dpll_->pop_backtrack_point();
    clausifier_->pop_backtrack_point();
    if (!eq_atom_points_.empty()) {
        const std::size_t mapped = eq_atom_points_.back();
        eq_atom_points_.pop_back();
        // These atoms were first mapped by assuming an interface equality. They outlive
        // cancel_until() and are given up only here; one that was retracted in the meantime is
        // skipped.
        while (eq_atoms_.size() > mapped) {
            const Term* e = eq_atoms_.back();
            eq_atoms_.pop_back();
            if (atom_map_.is_mapped(e)) {
                atom_map_.remove_atom(e);
                atoms_.retract(e, *clausifier_);
            }
        }
    }
    // Atoms whose variables went with the point stand for nothing now.
    const int vars = inner_dpll_->num_vars();
    std::vector<const Term*> dropped;
    // Variables count from 0, so if 40 remain after the pop, everything that refers to variable 40
    // or above must go.
    atom_map_.remove_vars_from(vars, dropped);
    // So do the shared bits made since the push.
    dropped.clear();
    // One lost bit is enough to drop the whole term. The keys are collected first and erased
    // afterwards, so the map does not change while it is being walked.
    for (const auto& entry : comb_bits_) {
        for (BvLit b : entry.second) {
            if (std::abs(b) - 2 >= vars) {
                dropped.push_back(entry.first);
                break;
            }
        }
    }
    for (const Term* t : dropped) {
        comb_bits_.erase(t);
    }
    std::vector<int> gone;
    for (const auto& entry : bit_owner_) {
        if (entry.first >= vars) {
            gone.push_back(entry.first);
        }
    }
    for (int v : gone) {
        bit_owner_.erase(v);
    }
    if (trail_points_.empty()) {
        return;
    }
    // The count is passed before this pop removes its own entry, so it still includes the point
    // being undone.
    conflict_eq_.pop_backtrack_point(trail_points_.size());
    // What was assumed since the push is forgotten: the main engine tells
    // again whatever of it stays on its trail.
    const std::size_t mark = trail_points_.back();
    trail_points_.pop_back();
    while (trail_.size() > mark) {
        // The marker and its equality leave together; otherwise the next walk over the trail would
        // pair markers with the wrong equalities.
        if (trail_.back() == tlit_Undef) {
            pop_assumed_eq();
        }
        trail_.pop_back();
    }
    // Decision levels stay open but may not point past the shortened trail: with a mark of 5,
    // level marks 3, 8 and 12 become 3, 5 and 5.
    for (std::size_t& m : level_marks_) {
        m = std::min(m, mark);
    }
}

bool LazyBVSolverInterface::is_bv(const Term* t) const {
    return term_manager_->is_bv_type(t->get_symbol()->get_output_type(), nullptr);
}

bool LazyBVSolverInterface::proofs_on() const {
    return config_->parent->parent->proof_generation;
}

dpll::Lit LazyBVSolverInterface::inner_lit(BvLit b) {
    return dpll::make_lit(std::abs(b) - 2, b < 0);
}

// ---- Atoms ------------------------------------------------------------------------

bool LazyBVSolverInterface::should_handle(const Term* atom) const {
    // An equality is judged by the sort of its first argument, and the Boolean connectives are
    // taken only when the flag for them is set.
    switch (term_manager_->get_tag(atom->get_symbol())) {
    case SymbolTag::AND:
    case SymbolTag::OR:
    case SymbolTag::NOT:
    case SymbolTag::IFF:
        return handle_boolean_connectives_;
    case SymbolTag::EQ:
        return is_bv(atom->get_child(0));
    case SymbolTag::BV_ULT:
    case SymbolTag::BV_SLT:
    case SymbolTag::BV_ULE:
    case SymbolTag::BV_SLE:
        return true;
    default:
        return false;
    }
}

std::pair<bool, bool> LazyBVSolverInterface::tell_atom(const Term* atom) {
    log(4) << "tell_atom: " << term_manager_->to_shallow_str_literal(atom) << endlog;
    if (!should_handle(atom)) {
        log(4) << "don't have to handle this!: " << atom->get_symbol()->get_output_type() << endlog;
        return {false, false};
    }
    atoms_.told(atom);
    do_tell_atom(atom);
    return {true, true};
}

// Bit-blasts the atom and enters its literal in the atom map. Telling a mapped atom again changes
// nothing, so callers may use this to make sure that an atom has a literal.
void LazyBVSolverInterface::do_tell_atom(const Term* atom) {
    if (atom_map_.is_mapped(atom)) {
        return;
    }
    // This must be asked before bit-blasting, after which the atom could be cached in any case.
    const bool root = !clausifier_->is_cached(atom);
    BvLit l = clausifier_->bit_blast(atom, *sink_);
    if (root) {
        atoms_.started(atom);
    }
    log(4) << "   is represented by " << l << ": " << (std::abs(l) - 2) << endlog;
    // Two atoms can blast to the same circuit output. The later one then gets a fresh variable b,
    // tied to l by the clauses (-b or l) and (b or -l), so that a variable in an inner conflict
    // leads back to a single atom.
    if (atom_map_.has_var(std::abs(l) - 2)) {
        // Every atom has an inner variable of its own.
        const BvLit b = sink_->new_atom();
        sink_->clause(-b, l);
        sink_->clause(b, -l);
        l = b;
    }
    atom_map_.add_atom(atom, l);
    // Blasting may have brought up new floating-point terms, whose bits have to be shared as well.
    share_new_fp_terms();
}

void LazyBVSolverInterface::tell_unlabeled_atom(const Term* atom) {
    do_tell_atom(atom);
    // A unit clause makes the atom hold in the inner engine itself, so it needs no place on the
    // trail and is not among the assumptions.
    sink_->current_clause.assign(1, atom_map_.theory_lit_to_satlit(TheoryLit(atom)));
    sink_->add_clause();
}

void LazyBVSolverInterface::retract_atom(const Term* atom) {
    log(4) << "retract_atom: " << atom->to_shallow_str() << endlog;
    if (!atom_map_.is_mapped(atom)) {
        return;
    }
    atom_map_.remove_atom(atom);
    atoms_.retract(atom, *clausifier_);
}

bool LazyBVSolverInterface::is_alien(const Term* t) {
    return is_alien_to_bv(*term_manager_, t, handle_boolean_connectives_);
}

// Terms of other sorts are ignored. The notification is also what makes assume() take interface
// equalities seriously: before the first one it accepts them unseen.
void LazyBVSolverInterface::notify_interface_term(const Term* t) {
    if (!is_bv(t)) {
        return;
    }
    clausifier_->notify_interface_term(t, *sink_);
    atoms_.interface_term_notified();
}

// ---- Assumptions and levels ------------------------------------------------------------

bool LazyBVSolverInterface::assume(TheoryLit lit) {
    log(2) << "Assumming: (" << lit.get_term()->get_id() << ") " << (lit.is_negated() ? "!" : "")
           << term_manager_->to_shallow_str_literal(lit.get_term()) << endlog;
    trail_.push_back(lit);
    return true;
}

const Term* LazyBVSolverInterface::equality_atom(const TheoryEq* eq) const {
    return make_interface_equality(term_manager_, eq->lhs, eq->rhs);
}

// Telling the atom again costs nothing while it is mapped, and gives it a literal if it has none
// yet.
TheoryLit LazyBVSolverInterface::assumed_equality_lit(const TheoryEq* eq) {
    const Term* e = equality_atom(eq);
    do_tell_atom(e);
    return TheoryLit(e);
}

// Records an equality between interface terms. It returns false only if the equality is already
// false by simplification or by its literal; any other contradiction is left to the check.
bool LazyBVSolverInterface::assume(TheoryEq* eq) {
    if (!atoms_.has_interface_terms()) {
        return true;
    }
    if (!is_bv(eq->lhs)) {
        log(2) << "not my problem .." << endlog;
        return true;
    }
    log(2) << "Asserting theory eq: " << eq->lhs->get_id() << " = " << eq->rhs->get_id() << endlog;
    const Term* e = equality_atom(eq);
    // The equality may simplify to a constant. True needs no trace on the trail, while false is a
    // conflict by itself and is kept with the current level and backtrack point, so that undoing
    // either can release it.
    if (e == term_manager_->make_true()) {
        return true;
    }
    if (e == term_manager_->make_false()) {
        conflict_eq_.set(eq, level_marks_.size(), trail_points_.size());
        return false;
    }
    // Only an atom that this call maps is listed for removal at the next pop; one that was told
    // earlier is not this list's to remove.
    const bool mapped = atom_map_.is_mapped(e);
    do_tell_atom(e);
    if (!mapped) {
        eq_atoms_.push_back(e);
    }
    const BvLit l = atom_map_.theory_lit_to_satlit(TheoryLit(e));
    if (l == l_true) {
        return true;
    }
    if (l == l_false) {
        conflict_eq_.set(eq, level_marks_.size(), trail_points_.size());
        return false;
    }
    // The solver keeps a copy of its own, which pop_assumed_eq() or the destructor destroys. The
    // marker is pushed along with it to keep the pairing by order.
    TheoryEq* copy = eq->new_copy();
    assumed_eqs_.push_back(copy);
    trail_.push_back(tlit_Undef);
    // With delayed equalities the link from atom to equality is made in check_within(), once the
    // equality is really used.
    if (config_->delay_propagated_eqs) {
        return true;
    }
    eq_by_atom_[TheoryLit(e)] = copy;
    log(2) << "Assuming the following tlit:" << endlog;
    log(2) << "\tTheoryLit: " << outtlit{term_manager_, TheoryLit(e)} << endlog;
    log(2) << "\tSatlit: " << (std::abs(l) - 2) << endlog;
    return true;
}

void LazyBVSolverInterface::new_decision_level() {
    log(2) << "creating new level: " << endlog;
    level_marks_.push_back(trail_.size());
}

// Removes the newest assumed equality; the caller takes the matching marker off the trail.
void LazyBVSolverInterface::pop_assumed_eq() {
    TheoryEq* eq = assumed_eqs_.back();
    assumed_eqs_.pop_back();
    const TheoryLit e(equality_atom(eq));
    auto found = eq_by_atom_.find(e);
    // The same atom may have been assumed again and now lead to another copy, so the link is
    // erased only if it points to the one being destroyed.
    if (found != eq_by_atom_.end() && found->second == eq) {
        eq_by_atom_.erase(e);
    }
    eq->destroy();
}

// Goes back to the given decision level, with a negative level taken as 0. A level that is not
// below the current one changes nothing.
void LazyBVSolverInterface::cancel_until(int level) {
    log(2) << "canceling until: " << level << endlog;
    const std::size_t n = static_cast<std::size_t>(level < 0 ? 0 : level);
    if (level_marks_.size() <= n) {
        return;
    }
    // An equality that conflicted above the level is no longer assumed.
    conflict_eq_.cancel_until(n);
    // The mark at index n is the trail length from before level n + 1 was opened. With marks 2, 5
    // and 9, going back to level 1 keeps the first five entries and the first mark.
    const std::size_t mark = level_marks_[n];
    while (trail_.size() > mark) {
        if (trail_.back() == tlit_Undef) {
            pop_assumed_eq();
        }
        trail_.pop_back();
    }
    level_marks_.resize(n);
}

// ---- The check --------------------------------------------------------------------------

bool LazyBVSolverInterface::add_assumption(TheoryLit lit) {
    if (!atom_map_.is_mapped(lit.get_term())) {
        throw Exception("BV: assumed literal of an atom that was never told: ")
            << outtlit{term_manager_, lit};
    }
    const BvLit b = atom_map_.theory_lit_to_satlit(lit);
    if (b == l_false) {
        conflict_lits_.assign(1, lit);
        return false;
    }
    if (b != l_true) {
        assumptions_.push_back(inner_lit(b));
    }
    return true;
}

// Adds the values that the floating-point side has for shared bits as assumptions. Bits it leaves
// undefined stay free for the inner engine, and constant bits have no variable to assume.
void LazyBVSolverInterface::force_shared_bits(bool with_log) {
    if (!combination_) {
        return;
    }
    std::vector<lbool> values;
    for (const auto& entry : comb_bits_) {
        const Term* t = entry.first;
        const BvLitList& bits = entry.second;
        combination_->get_bits_value(t, values);
        for (std::size_t i = 0; i < values.size() && i < bits.size(); ++i) {
            if (values[i].is_undef() || bits[i] == l_true || bits[i] == l_false) {
                continue;
            }
            const int v = std::abs(bits[i]) - 2;
            const bool negated = values[i] == l_False;
            assumptions_.push_back(dpll::make_lit(v, negated));
            if (with_log) {
                log(2) << "forcing bit " << i << " of term " << t->to_shallow_str() << " to value "
                       << (negated ? "~" : "") << v << endlog;
            }
        }
    }
}

// Translates the engine's conflict into theory literals, trying the shared bits first and the
// atoms after them. A variable that belongs to neither is an error.
void LazyBVSolverInterface::conflict_from_inner_engine() {
    for (dpll::Lit c : inner_dpll_->get_conflict()) {
        const int v = dpll::lit_var(c);
        // This rebuilds the signed form: variable 5 becomes 7, or -7 if it is negated.
        const BvLit b = dpll::lit_sign(c) ? -(v + 2) : v + 2;
        TheoryLit t = tlit_Undef;
        auto owner = combination_ ? bit_owner_.find(v) : bit_owner_.end();
        if (owner != bit_owner_.end()) {
            const BvLitList& bits = comb_bits_[owner->second];
            for (std::size_t i = 0; i < bits.size(); ++i) {
                if (std::abs(bits[i]) - 2 == v) {
                    // Without a term for the bit, t stays undefined and the atom map is asked
                    // instead.
                    if (const Term* bit = combination_->get_bit(owner->second, i)) {
                        t = TheoryLit(bit, b < 0);
                    }
                    break;
                }
            }
        }
        if (t == tlit_Undef) {
            if (!atom_map_.has_var(v)) {
                throw Exception("BV: inner conflict over variable ")
                    << v << ", which stands for no atom";
            }
            t = atom_map_.satlit_to_theorylit(b);
        }
        // The engine reports the negations of the assumptions that failed. Negating again gives
        // the literals as they were assumed, the form that add_assumption() records too.
        conflict_lits_.push_back(~t);
    }
}

bool LazyBVSolverInterface::check(bool approximate) {
    log(2) << "Checking theory, approximation:" << (approximate ? 1 : 0) << endlog;
    // The approximate check does no work and reports no conflict, so only a full check can reject
    // the trail.
    if (approximate) {
        return true;
    }
    return check_within(0) == l_True;
}

lbool LazyBVSolverInterface::inner_solve(std::uint64_t conflicts) {
    // Zero stands for no limit, in which case l_Undef cannot come back.
    if (conflicts == 0) {
        return inner_dpll_->solve(assumptions_) ? l_True : l_False;
    }
    return inner_dpll_->solve_limited(assumptions_, conflicts, 0, 0);
}

// Solves the trail under the assumptions of its literals. If equalities are delayed, a first round
// leaves them and the shared bits out, and only when it succeeds does a second round add them. A
// limit applies to each round on its own, so 1000 allows up to 1000 conflicts in both.
lbool LazyBVSolverInterface::check_within(std::uint64_t conflicts) {
    has_model_ = false;
    // This conflict was found while assuming and stays until it is undone, so solving would be
    // wasted.
    if (conflict_eq_.held()) {
        return l_False;
    }
    // Bit-blasted interface terms without atoms still need a model that
    // their circuits hold in: the theory combination reads it.
    if (atom_map_.empty() && inner_dpll_->num_vars() == 0) {
        return l_True;
    }
    assumptions_.clear();
    conflict_lits_.clear();
    const bool delay = config_->delay_propagated_eqs;
    bool consistent = true;
    std::size_t next_eq = 0;
    for (TheoryLit lit : trail_) {
        if (lit == tlit_Undef) {
            // The index moves on even when the equality is skipped; it counts markers, not the
            // equalities used.
            const TheoryEq* eq = assumed_eqs_[next_eq++];
            if (delay) {
                continue;
            }
            lit = assumed_equality_lit(eq);
        }
        if (!add_assumption(lit)) {
            consistent = false;
            break;
        }
    }
    if (!delay) {
        force_shared_bits(true);
    }
    lbool found = consistent ? inner_solve(conflicts) : l_False;
    if (found == l_True) {
        if (!delay) {
            has_model_ = true;
            return l_True;
        }
        // The assumptions of the first round are kept, so the second round solves them together
        // with the shared bits and equalities.
        force_shared_bits(false);
        next_eq = 0;
        for (TheoryLit lit : trail_) {
            if (lit != tlit_Undef) {
                continue;
            }
            TheoryEq* eq = assumed_eqs_[next_eq++];
            const TheoryLit e = assumed_equality_lit(eq);
            // get_conflict() needs this link to replace the equality by its explanation.
            eq_by_atom_[e] = eq;
            if (!add_assumption(e)) {
                consistent = false;
                break;
            }
        }
        found = consistent ? inner_solve(conflicts) : l_False;
        if (found == l_True) {
            has_model_ = true;
            return l_True;
        }
    }
    // The limit ran out, so there is neither a model nor a conflict to read.
    if (found == l_Undef) {
        return l_Undef;
    }
    log(2) << "Found conflict" << endlog;
    // The list is already filled if a literal was constantly false; the engine was then not run on
    // the full set and its conflict must not be read.
    if (conflict_lits_.empty()) {
        conflict_from_inner_engine();
    }
    return l_False;
}

// Makes the last model the starting phase of the inner variables, so that later searches begin
// near it. Nothing happens without a model.
void LazyBVSolverInterface::prefer_model_phases() {
    if (!has_model_) {
        return;
    }
    const std::vector<lbool>& model = inner_dpll_->get_model();
    // The model and the present set of variables may differ in size, for instance after new atoms,
    // so only the common range is used.
    const std::size_t n = std::min(model.size(), static_cast<std::size_t>(inner_dpll_->num_vars()));
    for (std::size_t v = 0; v < n; ++v) {
        if (!model[v].is_undef()) {
            inner_dpll_->set_initial_phase(static_cast<int>(v), model[v]);
        }
    }
}

lbool LazyBVSolverInterface::get_atom_model_value(const Term* atom) const {
    // The atom map is asked only for mapped atoms; an unknown atom and a missing model both give
    // l_Undef.
    if (!has_model_ || !atom_map_.is_mapped(atom)) {
        return l_Undef;
    }
    const BvLit b = atom_map_.theory_lit_to_satlit(TheoryLit(atom));
    if (b == l_true || b == l_false) {
        return b == l_true ? l_True : l_False;
    }
    return inner_dpll_->get_model_value(std::abs(b) - 2) ^ (b < 0);
}

// ---- Conflicts ----------------------------------------------------------------------------

void LazyBVSolverInterface::get_conflict(std::vector<TheoryLit>& out) {
    if (conflict_proof_) {
        conflict_proof_->unref();
        conflict_proof_ = nullptr;
    }
    const bool proofs = proofs_on();
    // The held equality is false by itself, so its explanation is the whole conflict.
    if (conflict_eq_.held()) {
        out.clear();
        dpll::proof::TheoryProof* p = nullptr;
        conflict_eq_.explain(out, proofs ? &p : nullptr);
        conflict_proof_ = p;
        return;
    }
    out.clear();
    if (proofs) {
        conflict_proof_ = new BvProof(conflict_lits_);
    }
    proof::TheoryCombinationChain* chain = nullptr;
    std::vector<TheoryLit> scratch;
    for (TheoryLit l : conflict_lits_) {
        auto found = eq_by_atom_.find(l);
        if (found != eq_by_atom_.end()) {
            scratch.clear();
            dpll::proof::TheoryProof* p = nullptr;
            if (found->second->explain(scratch, proofs ? &p : nullptr)) {
                out.insert(out.end(), scratch.begin(), scratch.end());
                if (proofs) {
                    // The chain is made at the first explained equality, around the plain conflict
                    // proof; a conflict without such equalities keeps the plain one. The chain
                    // gets a copy of the equality, since the solver destroys its own.
                    if (!chain) {
                        chain = new proof::TheoryCombinationChain(
                            new dpll::proof::TheoryProof(this, conflict_proof_));
                        conflict_proof_ = chain;
                    }
                    chain->add_to_chain(found->second->new_copy(), p);
                }
                continue;
            }
            // Without an explanation the literal itself stays in the conflict, and a proof that
            // came back regardless is released.
            if (p) {
                p->unref();
            }
        }
        out.push_back(l);
    }
    // These links belong to one check, and the next check that reaches its second round makes them
    // anew.
    if (config_->delay_propagated_eqs) {
        eq_by_atom_.clear();
    }
}

// Hands the proof over to the caller. Clearing the member keeps the destructor and the next
// get_conflict() from releasing it too; a second call returns null.
proof::Proof* LazyBVSolverInterface::get_conflict_proof() {
    proof::Proof* p = conflict_proof_;
    conflict_proof_ = nullptr;
    return p;
}

// Builds one node with the conflict's literals as children, negated ones wrapped in a negation.
// The cache lets a proof met again share its node, and a proof of another kind gives null.
ExternalProof* LazyBVSolverInterface::get_external_proof(ProofManager* manager, proof::Proof* p) {
    if (ExternalProof* cached = manager->find_in_cache(p)) {
        return cached;
    }
    const BvProof* conflict = dynamic_cast<const BvProof*>(p);
    if (!conflict) {
        return nullptr;
    }
    std::vector<ExternalProof*> children;
    for (TheoryLit l : conflict->lits) {
        const Term* t = l.get_term();
        children.push_back(
            manager->get_term_proof(l.is_negated() ? term_manager_->make_not(t) : t));
    }
    ExternalProof* node =
        manager->new_ExternalProof("bv-conflict", children.size(), children.data());
    manager->store_in_cache(p, node);
    return node;
}

// ---- Interpolation ------------------------------------------------------------------------

Interpolator& LazyBVSolverInterface::get_interpolator() {
    // Made at the first request, so the options are read at that moment and later changes to them
    // have no effect.
    if (!interpolator_) {
        interpolator_ = std::make_unique<Interpolator>(
            term_manager_, &atom_map_, Interpolator::mode_of_option(config_->interpolation_mode),
            config_->proof_simplification);
    }
    return *interpolator_;
}

// The proof must be a plain bit-vector conflict; a combination chain, for instance, raises an
// error.
BvProof* LazyBVSolverInterface::as_conflict(proof::Proof* p) {
    BvProof* conflict = dynamic_cast<BvProof*>(p);
    if (!conflict) {
        throw error("bv: not a proof of a bit-vector conflict");
    }
    return conflict;
}

const Term* LazyBVSolverInterface::get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                                          proof::Proof* p) {
    return get_interpolator().get_interpolant(classifier, as_conflict(p));
}

std::pair<proof::Proof*, proof::Proof*>
LazyBVSolverInterface::split_mixed_proof(itp::TheoryAtomClassifier* classifier, proof::Proof* p,
                                         itp::EqItpMap& map) {
    // A conflict derives no equality: it has no B part.
    return {get_interpolator().split_mixed_proof(classifier, as_conflict(p), map), nullptr};
}

// ---- Statistics ------------------------------------------------------------------------------

TheorySolver::Stats LazyBVSolverInterface::get_stats() const {
    // The clause count comes from the sink and covers what it passed on, not clauses dropped as
    // true.
    const DpllSolver::Stats s = inner_dpll_->get_stats();
    return Stats{{"num sat vars", std::to_string(inner_dpll_->num_vars())},
                 {"num sat clauses", std::to_string(sink_->num_clauses())},
                 {"dpll restarts", std::to_string(s.restarts)},
                 {"dpll decisions", std::to_string(s.decisions)},
                 {"dpll propagations", std::to_string(s.propagations)},
                 {"dpll conflicts", std::to_string(s.conflicts)}};
}

// ---- Bits shared with floating point ------------------------------------------------------

void LazyBVSolverInterface::set_fp_bv_combination(FpBvCombination* combination) {
    combination_ = combination;
    clausifier_->set_fp_combination(true);
}

// Keeps both directions, from term to bits and from variable to term, the second for tracing
// conflicts back. If two terms share a variable, the one recorded last owns it.
void LazyBVSolverInterface::record_comb_bits(const Term* t) {
    BvLitList& bits = comb_bits_[t];
    clausifier_->make_bits(t, bits, *sink_);
    for (BvLit b : bits) {
        bit_owner_[std::abs(b) - 2] = t;
    }
}

void LazyBVSolverInterface::share_new_fp_terms() {
    std::vector<const Term*> terms;
    if (combination_ && clausifier_->get_new_fp_terms(terms)) {
        for (const Term* t : terms) {
            // The combination hears of the term before its bits are recorded.
            combination_->tell_term(t);
            record_comb_bits(t);
        }
    }
}

void LazyBVSolverInterface::fp_bv_comb_notify_tell(const Term* t) {
    clausifier_->notify_interface_term(t, *sink_);
    record_comb_bits(t);
    // Blasting the term may have uncovered further floating-point terms, which are shared in the
    // same call.
    share_new_fp_terms();
}

void LazyBVSolverInterface::fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) {
    const BvLitList& bits = comb_bits_[t];
    out.clear();
    for (BvLit b : bits) {
        out.push_back(inner_dpll_->get_model_value(std::abs(b) - 2));
    }
}

} // namespace lazy
} // namespace bv
} // namespace zent
