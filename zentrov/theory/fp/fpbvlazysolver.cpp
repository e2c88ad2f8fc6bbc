// The lazy solver's atoms, trail, levels, checks, models and the
// translating combination.
#include "zentrov/theory/fp/fpbvlazysolver.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/theory/fp/fpbveagersolver.h"
#include "zentrov/theory/fp/fptermhelpers.h"

namespace zent {
namespace fp {

// ---- The translating combination ------------------------------------------------------

FpBvLazySolver::FpBvEncCombination::~FpBvEncCombination() = default;

const Term* FpBvLazySolver::FpBvEncCombination::source(const Term* t) const {
    auto found = table_->find(t);
    return found == table_->end() ? nullptr : found->second.first;
}

void FpBvLazySolver::FpBvEncCombination::tell_term(const Term*) {}

void FpBvLazySolver::FpBvEncCombination::retract_term(const Term*) {}

void FpBvLazySolver::FpBvEncCombination::get_bits_value(const Term* t, std::vector<lbool>& out) {
    if (const Term* s = source(t)) {
        combination_->get_bits_value(s, out);
    } else {
        out.clear();
    }
}

void FpBvLazySolver::FpBvEncCombination::get_bits(const Term* t, std::vector<const Term*>& out) {
    if (const Term* s = source(t)) {
        combination_->get_bits(s, out);
    } else {
        out.clear();
    }
}

const Term* FpBvLazySolver::FpBvEncCombination::get_bit(const Term* t, std::size_t i) {
    const Term* s = source(t);
    return s ? combination_->get_bit(s, i) : nullptr;
}

bool FpBvLazySolver::FpBvEncCombination::debug_has_bit(const Term*) {
    return false;
}

// ---- Construction and services ----------------------------------------------------------

namespace {

// The inner conflicts an approximate check may spend at first; each check
// that runs out of it, or restarts the search for new phases, doubles it up
// to the last. Restarts end there, and a check that runs out of the last
// ends the approximate checks until a backjump.
constexpr std::uint64_t first_ahead_budget = 1000;
constexpr std::uint64_t last_ahead_budget = 64000;

} // namespace

FpBvLazySolver::FpBvLazySolver(Configuration::Theory::Fp* config, TermManager* term_manager,
                               DpllSolver* dpll)
    : TheorySolver(term_manager), config_(config), dpll_(dpll), ahead_blocked_levels_(-1),
      ahead_budget_(first_ahead_budget), rehint_(false),
      simplifier_(&bv_manager_),
      encoder_(term_manager, &bv_manager_), has_alien_terms_(false),
      flag_atom_(nullptr), last_told_(nullptr), conflict_proof_(nullptr), num_checks_(0),
      combination_(nullptr) {
    bv_manager_.set_simplifier(&simplifier_);
    bv_manager_.enable_simplifications(true);
    private_ = std::make_unique<bv::lazy::LazyBVSolverInterface>(&config->bv, &bv_manager_);
    private_->set_handle_boolean_connectives(true);
    private_->set_logger(logger_, "FP");
    encoder_.set_logger(logger_);
}

FpBvLazySolver::~FpBvLazySolver() {
    if (conflict_proof_) {
        conflict_proof_->unref();
    }
    for (TheoryEq* eq : eq_trail_) {
        eq->destroy();
    }
    private_.reset();
}

Logger& FpBvLazySolver::log() {
    return (*logger_)("FP") << loglevel(4) << "FP:BV - ";
}

void FpBvLazySolver::set_logger(Logger* logger) {
    TheorySolver::set_logger(logger);
    private_->set_logger(logger, "FP");
    encoder_.set_logger(logger);
}

void FpBvLazySolver::set_termination_test(const TerminationTest* test) {
    TheorySolver::set_termination_test(test);
    private_->set_termination_test(test);
    encoder_.set_termination_test(const_cast<TerminationTest*>(test));
}

bool FpBvLazySolver::proofs_on() const {
    return config_->parent->parent->proof_generation;
}

// ---- Atoms ----------------------------------------------------------------------------

bool FpBvLazySolver::should_handle(const Term* atom) const {
    return fp_should_handle(term_manager_, atom);
}

std::pair<bool, bool> FpBvLazySolver::tell_atom(const Term* atom) {
    log() << "tell_atom: " << term_manager_->to_shallow_str_literal(atom) << endlog;
    if (should_handle(atom)) {
        last_told_ = atom;
        pending_atoms_.push_back(atom);
        return {true, true};
    }
    log() << "don't have to handle this!: " << atom->get_symbol()->get_output_type() << endlog;
    return {false, false};
}

void FpBvLazySolver::tell_pending() {
    while (!pending_atoms_.empty()) {
        const Term* atom = pending_atoms_.front();
        pending_atoms_.pop_front();
        if (!encoder_.get_cached(atom)) {
            do_tell_atom(atom);
        }
    }
}

const Term* FpBvLazySolver::tell_side_constraints(const std::vector<const Term*>& side) {
    if (side.empty()) {
        return nullptr;
    }
    const Term* all = bv_manager_.make_true();
    for (const Term* s : side) {
        all = bv_manager_.make_and(all, s);
    }
    private_->tell_unlabeled_atom(all);
    return all;
}

void FpBvLazySolver::share_new_bv_terms(const Term* origin) {
    side_scratch_.clear();
    if (!encoder_.get_new_bv_terms(side_scratch_)) {
        return;
    }
    if (!combination_) {
        throw unshared_bv_leaves_error(origin);
    }
    const std::vector<const Term*> leaves = side_scratch_;
    for (const Term* b : leaves) {
        combination_->tell_term(b);
        std::vector<const Term*> side;
        const Term* c = shared_encoding(b, encoder_.get_cached(b), side);
        encodings_[c] = {b, tell_side_constraints(side)};
        private_->fp_bv_comb_notify_tell(c);
    }
}

const Term* FpBvLazySolver::shared_encoding(const Term* t, const Term* e,
                                            std::vector<const Term*>& side) {
    auto known = encodings_.find(e);
    if (known == encodings_.end() || !known->second.first || known->second.first == t ||
        !combination_ || !combination_->get_bit(known->second.first, 0)) {
        return e;
    }
    // Another shared term has the same encoding (a float and the bit-vector
    // it reinterprets): the private solver forces the shared bits of each
    // on a term of its own, equal to the encoding.
    auto own = shared_copies_.find(t);
    if (own == shared_copies_.end()) {
        const Term* copy = bv_manager_.make_constant(
            bv_manager_.make_unique_symbol("fp.shared", e->get_symbol()->get_output_type()));
        own = shared_copies_.insert(std::make_pair(t, copy)).first;
    }
    side.push_back(bv_manager_.make_equal(own->second, e));
    return own->second;
}

void FpBvLazySolver::do_tell_atom(const Term* atom) {
    side_scratch_.clear();
    const Term* e = encoder_.get_bv_encoding(atom, &side_scratch_);
    if (!combination_) {
        std::vector<const Term*> leaves;
        if (encoder_.get_new_bv_terms(leaves)) {
            // Refused before the private solver sees it.
            encoder_.retract_upto(atom);
            throw unshared_bv_leaves_error(atom);
        }
    }
    const std::vector<const Term*> side = side_scratch_;
    if (!private_->tell_atom(e).second) {
        // A constant or a leaf that the private solver does not take as an
        // atom still gets its inner variable.
        private_->do_tell_atom(e);
    }
    encodings_[e] = {atom, tell_side_constraints(side)};
    share_new_bv_terms(atom);
}

void FpBvLazySolver::fp_bv_comb_notify_tell(const Term* t) {
    std::vector<const Term*> side;
    const Term* e = shared_encoding(t, encoder_.get_bv_encoding(t, &side), side);
    encodings_[e] = {t, tell_side_constraints(side)};
    private_->fp_bv_comb_notify_tell(e);
    share_new_bv_terms(t);
}

void FpBvLazySolver::set_fp_bv_combination(FpBvCombination* combination) {
    combination_ = combination;
    enc_combination_.set(&encodings_, combination);
    private_->set_fp_bv_combination(&enc_combination_);
}

void FpBvLazySolver::fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) {
    const Term* e = encoder_.get_cached(t);
    if (!e) {
        out.clear();
        return;
    }
    private_->fp_bv_comb_get_bits_value(e, out);
}

void FpBvLazySolver::retract_atom(const Term* atom) {
    log() << "retract_atom: " << atom->to_shallow_str() << endlog;
    // The private solver keeps its atoms: an encoding is shared with atoms
    // below the point (a constant, a class of a float), and its own pop
    // drops what the point made.
    if (const Term* e = encoder_.get_cached(atom)) {
        last_told_ = nullptr;
        encodings_.erase(e);
        if (atom == flag_atom_) {
            has_alien_terms_ = false;
            flag_atom_ = nullptr;
        }
        encoder_.retract_upto(atom);
    }
    while (!pending_atoms_.empty()) {
        const Term* last = pending_atoms_.back();
        pending_atoms_.pop_back();
        if (last == atom) {
            break;
        }
    }
}

bool FpBvLazySolver::is_alien(const Term* t) {
    return fp::is_alien(term_manager_, t);
}

void FpBvLazySolver::notify_interface_term(const Term* t) {
    const DataType* type = t->get_symbol()->get_output_type();
    if (!term_manager_->is_fp_type(type, nullptr, nullptr) &&
        !term_manager_->is_fprounding_type(type)) {
        return;
    }
    // A term of no atom of the theory (a rounding mode or a float only
    // under functions) is encoded here: the combination asks for its value.
    const Term* e = encoder_.get_cached(t);
    if (!e) {
        std::vector<const Term*> side;
        e = encoder_.get_bv_encoding(t, &side);
        encodings_[e] = {t, tell_side_constraints(side)};
        share_new_bv_terms(t);
    }
    private_->notify_interface_term(e);
    if (!has_alien_terms_) {
        has_alien_terms_ = true;
        flag_atom_ = last_told_;
    }
}

void FpBvLazySolver::retract_interface_term(const Term*) {}

// ---- Trail and levels -----------------------------------------------------------------------

bool FpBvLazySolver::assume(TheoryLit lit) {
    const Term* atom = lit.get_term();
    (*logger_)("FP") << loglevel(4) << "FP:BV - "
                     << "Assumming: (" << atom->get_id() << ") " << (lit.is_negated() ? "!" : "")
                     << term_manager_->to_shallow_str_literal(atom) << "\n";
    trail_.push_back(lit);
    constraint_atoms_.insert(atom);
    return true;
}

bool FpBvLazySolver::assume(TheoryEq* eq) {
    // Two encoded terms (floats under functions, say, equal by congruence)
    // are equal in the encoding too, interface terms or not.
    if (!has_alien_terms_ && !(encoder_.get_cached(eq->lhs) && encoder_.get_cached(eq->rhs))) {
        return true;
    }
    const DataType* type = eq->lhs->get_symbol()->get_output_type();
    if (!term_manager_->is_fp_type(type, nullptr, nullptr) &&
        !term_manager_->is_fprounding_type(type)) {
        log() << "not my problem .." << endlog;
        return true;
    }
    log() << "Asserting theory eq: " << eq->lhs->get_id() << " = " << eq->rhs->get_id() << endlog;
    const Term* q = make_interface_equality(term_manager_, eq->lhs, eq->rhs);
    if (q == term_manager_->make_true()) {
        return true;
    }
    if (q == term_manager_->make_false()) {
        conflict_eq_.set(eq, trail_marks_.size(), encoder_marks_.size());
        return false;
    }
    pending_atoms_.push_back(q);
    trail_.push_back(TheoryLit(q));
    constraint_atoms_.insert(q);
    TheoryEq* copy = eq->new_copy();
    eq_trail_.push_back(copy);
    eq_table_[TheoryLit(q)] = copy;
    return true;
}

void FpBvLazySolver::new_decision_level() {
    log() << "creating new level" << endlog;
    trail_marks_.push_back(trail_.size());
    eq_marks_.push_back(eq_trail_.size());
}

void FpBvLazySolver::cancel_until(int level) {
    log() << "canceling until: " << level << endlog;
    const std::size_t n = static_cast<std::size_t>(level < 0 ? 0 : level);
    if (trail_marks_.size() <= n) {
        return;
    }
    while (trail_.size() > trail_marks_[n]) {
        constraint_atoms_.erase(trail_.back().get_term());
        trail_.pop_back();
    }
    trail_marks_.resize(n);
    // An equality that conflicted above the level is no longer assumed.
    conflict_eq_.cancel_until(n);
    if (ahead_blocked_levels_ > static_cast<int>(n)) {
        ahead_blocked_levels_ = -1;
    }
    while (eq_trail_.size() > eq_marks_[n]) {
        TheoryEq* eq = eq_trail_.back();
        eq_trail_.pop_back();
        const TheoryLit q(make_interface_equality(term_manager_, eq->lhs, eq->rhs));
        auto found = eq_table_.find(q);
        if (found != eq_table_.end() && found->second == eq) {
            eq_table_.erase(q);
        }
        eq->destroy();
    }
    eq_marks_.resize(n);
}

void FpBvLazySolver::push_backtrack_point() {
    // What is encoded here shares its bits through variables of the new
    // point: a pop forgets it, and it is encoded and shared again.
    encoder_marks_.push_back(encoder_.num_encoded());
    tell_pending();
    private_->push_backtrack_point();
}

void FpBvLazySolver::pop_backtrack_point() {
    conflict_eq_.pop_backtrack_point(encoder_marks_.size());
    private_->pop_backtrack_point();
    ahead_blocked_levels_ = -1;
    // The side constraints told since the push are gone with it: what is
    // encoded again gets its side constraints again.
    if (!encoder_marks_.empty()) {
        encoder_.retract_to(encoder_marks_.back());
        encoder_marks_.pop_back();
    }
}

// ---- The check ------------------------------------------------------------------------------

bool FpBvLazySolver::do_assume(TheoryLit lit) {
    const Term* e = encoder_.get_cached(lit.get_term());
    if (!e) {
        do_tell_atom(lit.get_term());
        e = encoder_.get_cached(lit.get_term());
    }
    // An encoding that an atom of a popped backtrack point told first (a
    // constant, say) is told again, with its side constraints.
    if (!private_->knows_atom(e)) {
        private_->do_tell_atom(e);
        auto found = encodings_.find(e);
        if (found != encodings_.end() && found->second.second &&
            !private_->knows_atom(found->second.second)) {
            private_->tell_unlabeled_atom(found->second.second);
        }
    }
    const TheoryLit b(e, lit.is_negated());
    if (assumed_by_.find(b) == assumed_by_.end()) {
        assumed_by_[b] = lit;
    }
    return private_->assume(b);
}

bool FpBvLazySolver::check(bool approximate) {
    log() << "Checking theory, approximation:" << (approximate ? 1 : 0) << endlog;
    if (conflict_eq_.held()) {
        return false;
    }
    if (approximate) {
        // A trail that the main engine extends by arbitrary phases can need
        // a hard refutation; phases from a private model avoid it.
        if (!dpll_ || ahead_blocked_levels_ >= 0) {
            return true;
        }
        if (model_fits_trail()) {
            if (rehint_) {
                // The restart saved the old phases over the hints.
                rehint_ = false;
                hint_phases();
            }
            return true;
        }
        lbool r = check_trail(trail_, ahead_budget_);
        if (r == l_Undef && trail_marks_.size() > 1 && ahead_budget_ < last_ahead_budget) {
            // The earlier decisions may have led there: the literals of
            // level 0 and of the last level alone give the phases, and the
            // search starts over.
            std::vector<TheoryLit> lits(trail_.begin(), trail_.begin() + trail_marks_[0]);
            lits.insert(lits.end(), trail_.begin() + trail_marks_.back(), trail_.end());
            r = check_trail(lits, ahead_budget_);
            if (r == l_True) {
                ahead_budget_ *= 2;
                rehint_ = true;
                dpll_->request_restart();
                return true;
            }
        }
        if (r == l_Undef) {
            if (ahead_budget_ < last_ahead_budget) {
                ahead_budget_ *= 2;
            } else {
                ahead_blocked_levels_ = static_cast<int>(trail_marks_.size());
            }
            return true;
        }
        if (r == l_True) {
            hint_phases();
        }
        return r == l_True;
    }
    ++num_checks_;
    const bool result = check_trail(trail_, 0) == l_True;
    if (result && dpll_) {
        hint_phases();
    }
    return result;
}

lbool FpBvLazySolver::check_trail(const std::vector<TheoryLit>& lits, std::uint64_t conflicts) {
    tell_pending();
    assumed_by_.clear();
    if (dpll_) {
        private_->prefer_model_phases();
    }
    private_->new_decision_level();
    lbool result = l_True;
    for (TheoryLit lit : lits) {
        if (!encoder_.get_cached(lit.get_term())) {
            // Queued again and dropped from the queue by a retraction.
            do_tell_atom(lit.get_term());
        }
        if (!do_assume(lit)) {
            auto found = eq_table_.find(lit);
            if (found != eq_table_.end()) {
                conflict_eq_.set(found->second, trail_marks_.size(), encoder_marks_.size());
            }
            result = l_False;
            break;
        }
    }
    if (result == l_True) {
        result = private_->check_within(conflicts);
    }
    private_->cancel_until(0);
    return result;
}

bool FpBvLazySolver::model_fits_trail() const {
    if (!private_->has_model()) {
        return false;
    }
    for (TheoryLit lit : trail_) {
        const Term* e = encoder_.get_cached(lit.get_term());
        if (!e || private_->get_atom_model_value(e) != (lit.is_negated() ? l_False : l_True)) {
            return false;
        }
    }
    return true;
}

void FpBvLazySolver::hint_phases() {
    for (const auto& entry : encodings_) {
        const Term* atom = entry.second.first;
        if (!atom) {
            continue;
        }
        const int v = dpll_->proxy_for_term(atom);
        if (v < 0 || !dpll_->value(dpll::make_lit(v)).is_undef()) {
            continue;
        }
        const lbool value = private_->get_atom_model_value(entry.first);
        if (!value.is_undef()) {
            dpll_->set_initial_phase(v, value);
        }
    }
}

// ---- Models ---------------------------------------------------------------------------------

void FpBvLazySolver::build_model() {
    private_->build_model();
}

void FpBvLazySolver::build_abstract_model() {
    private_->build_abstract_model();
}

const Term* FpBvLazySolver::get_model_value(const Term* t) {
    const DataType* type = t->get_symbol()->get_output_type();
    if (!term_manager_->is_fp_type(type, nullptr, nullptr) &&
        !term_manager_->is_fprounding_type(type)) {
        return nullptr;
    }
    const Term* e = encoder_.get_cached(t);
    if (!e) {
        return nullptr;
    }
    return fp_model_value(term_manager_, &bv_manager_, encoder_, t, private_->get_model_value(e));
}

bool FpBvLazySolver::equal_in_model(const Term* a, const Term* b) {
    const Term* ea = encoder_.get_cached(a);
    const Term* eb = encoder_.get_cached(b);
    if (!ea || !eb) {
        return false;
    }
    const Term* va = private_->get_model_value(ea);
    return va && va == private_->get_model_value(eb);
}

} // namespace fp
} // namespace zent
