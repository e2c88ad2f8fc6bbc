// Theory combination: the terms that two groups of solvers share, the
// bookkeeping that follows the engine's variables, the candidate pairs and
// the interface equalities made when the engine has a complete assignment.
#include "zentrov/dpll/theorymanager.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/ghostfilter.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/theory/euf/eufsolverinterface.h"
#include "zentrov/theory/fp/fpbvcombination.h"
#include "zentrov/utils/terminationtest.h"
#include "zentrov/utils/varsetter.h"

#include <algorithm>

namespace zent {

namespace {

bool is_boolean_constant(const TermManager& tm, const Term* t) {
    return t == tm.make_true() || t == tm.make_false();
}

} // namespace

// ---- The interface-term detector ---------------------------------------------

void TheoryManager::InterfaceTermDetector::init() {
    new_terms_.clear();
    new_const_eqs_.clear();
    // Listed when the table first changes, and only when there are pairs
    // to extend.
    known_terms_.clear();
    known_terms_due_ = owner_->pending_pairs_ != nullptr;
    undo_mark_ = owner_->undo_.size();
    euf_group_.clear();
    other_group_.clear();
    unsigned enabled = 0;
    for (int i = 0; i < NUM_SOLVERS; ++i) {
        if (owner_->enabled_[i]) {
            TheorySolver* s = owner_->solvers_[i].get();
            (s->is_euf_extension() ? euf_group_ : other_group_).push_back(s);
            enabled |= 1u << i;
        }
    }
    // Other groups find other owners.
    if (enabled != walked_with_) {
        owner_->walked_terms_.clear();
        owner_->grouped_terms_.clear();
        walked_with_ = enabled;
    }
}

bool TheoryManager::InterfaceTermDetector::as_constant(const Term* t) const {
    const TermManager* tm = owner_->term_manager_;
    return tm->is_constant(t->get_symbol()) || tm->is_term_ite(t->get_symbol(), nullptr);
}

TheorySolver* TheoryManager::InterfaceTermDetector::owner_in(int g, const Term* t) const {
    for (TheorySolver* s : group(g)) {
        if (!s->is_alien(t)) {
            return s;
        }
    }
    return nullptr;
}

void TheoryManager::InterfaceTermDetector::add_interface_term(const Term* t) {
    hsh::HashSet<const Term*>& terms = owner_->interface_terms_;
    // An insertion may grow the table, which reorders it, also for a term
    // it has.
    if (known_terms_due_ &&
        (terms.find(t) == terms.end() || hsh::load_exceeded(terms.size(), terms.bucket_count()))) {
        known_terms_.assign(terms.begin(), terms.end());
        known_terms_due_ = false;
    }
    if (terms.insert(t).second) {
        new_terms_.push_back(t);
        owner_->undo_.push_back(TCombUndoFrame::interface_term(t));
    }
}

void TheoryManager::InterfaceTermDetector::set_group_bit(const Term* t, int g) {
    TSolverIndexSet& e = owner_->term_groups_[t];
    if (((e.mask >> g) & 1) == 0) {
        e.mask = static_cast<std::uint16_t>(e.mask | (1u << g));
        ++e.count;
        owner_->undo_.push_back(TCombUndoFrame::term_group(t, g));
    }
    if (e.count > 1) {
        add_interface_term(t);
    }
}

void TheoryManager::InterfaceTermDetector::add_arg_pos(const Term* t, const Symbol* symbol,
                                                       int position) {
    if (owner_->arg_positions_[t].insert(ArgPos{symbol, position}).second) {
        owner_->undo_.push_back(TCombUndoFrame(t, symbol, position));
    }
}

bool TheoryManager::InterfaceTermDetector::add_const_eq(const Term* eq) {
    if (!owner_->const_eqs_.insert(eq).second) {
        return false;
    }
    owner_->undo_.push_back(TCombUndoFrame::const_eq(eq));
    new_const_eqs_.insert(eq);
    owner_->const_eq_occs_[eq->get_child(0)].insert(eq);
    owner_->const_eq_occs_[eq->get_child(1)].insert(eq);
    return true;
}

// A solver of the sides' type takes an equality of that type even when it
// finds the sides foreign, and values them as variables of its own. Of a
// finite sort, the cardinality check reads those values for the equality
// solver's classes: the sides are shared, as the arguments of that sort are.
void TheoryManager::InterfaceTermDetector::add_sides_taken_by_type(const Term* eq) {
    TermManager* tm = owner_->term_manager_;
    const Term* side = eq->get_child(0);
    if (!tm->is_finite_domain_type(side->get_symbol()->get_output_type(), nullptr)) {
        return;
    }
    TManagerModelComputer& types = *owner_->model_computer_;
    if (std::none_of(other_group_.begin(), other_group_.end(),
                     [&](TheorySolver* s) { return types.handles_type(s, side); })) {
        return;
    }
    for (std::uint64_t k = 0; k < 2; ++k) {
        const Term* c = eq->get_child(k);
        owner_->log(4) << outshallowterm{tm, c} << " is a side of an equality that "
                       << "its type's solver takes, so it is an interface term" << endlog;
        add_interface_term(c);
    }
}

VisitAnswer TheoryManager::InterfaceTermDetector::visit(const Term* t, bool previsit) {
    hsh::HashSet<const Term*>& walked = owner_->walked_terms_;
    if (!previsit) {
        if (walked.insert(t).second) {
            owner_->undo_.push_back(TCombUndoFrame::walked(t));
        }
        return VISIT_CHILDREN;
    }
    // Walking it again would find nothing new.
    if (walked.find(t) != walked.end()) {
        return SKIP_CHILDREN;
    }
    TermManager* tm = owner_->term_manager_;
    const Symbol* s = t->get_symbol();
    const bool equality = tm->is_equality(s, nullptr);
    if (equality && as_constant(t->get_child(0)) && as_constant(t->get_child(1))) {
        add_const_eq(t);
        return SKIP_CHILDREN;
    }
    const bool ite = tm->is_term_ite(s, nullptr);
    bool owned = false;
    for (int g = 0; g < 2; ++g) {
        TheorySolver* owner = owner_in(g, t);
        if (!owner) {
            continue;
        }
        owned = true;
        owner_->log(4) << outshallowterm{tm, t} << " is owned by: " << owner->get_name() << endlog;
        const bool record = g == 0 && s->get_arity() > 0 && !equality;
        if (ite) {
            continue;
        }
        for (std::uint64_t k = 0; k < s->get_arity(); ++k) {
            const Term* c = t->get_child(k);
            if (owner_in(g, c)) {
                if (as_constant(c)) {
                    set_group_bit(c, g);
                }
            } else {
                owner_->log(4) << "child " << outshallowterm{tm, c} << " is alien, so it is "
                               << "an interface term" << endlog;
                add_interface_term(c);
                if (g == 1) {
                    for (std::uint64_t j = 0; j < c->get_arity(); ++j) {
                        add_interface_term(c->get_child(j));
                    }
                }
            }
            if (record) {
                if (tm->is_finite_domain_type(c->get_symbol()->get_output_type(), nullptr)) {
                    add_interface_term(c);
                }
                add_arg_pos(c, s, static_cast<int>(k));
            }
        }
        if (g == 0 && equality) {
            bool found = false;
            for (int j = 0; j < 2; ++j) {
                const Term* c = t->get_child(static_cast<std::uint64_t>(j));
                const Term* o = t->get_child(static_cast<std::uint64_t>(1 - j));
                if (o->get_symbol()->get_arity() > 0 && owner_in(0, c)) {
                    add_arg_pos(c, o->get_symbol(), -1);
                    found = true;
                }
            }
            if (found && add_const_eq(t)) {
                owner_->log(4) << "considering extra const eq " << outshallowterm{tm, t} << endlog;
            }
            if (!owner_in(1, t)) {
                add_sides_taken_by_type(t);
            }
        }
    }
    if (ite || owned || !equality) {
        return ite ? SKIP_CHILDREN : VISIT_CHILDREN;
    }
    if (as_constant(t->get_child(0)) || as_constant(t->get_child(1))) {
        // The other side is a term of one solver that the other one reads as
        // a variable through this equality.
        for (std::uint64_t k = 0; k < 2; ++k) {
            if (!as_constant(t->get_child(k))) {
                owner_->log(4) << outshallowterm{tm, t->get_child(k)} << " is equal to a "
                               << "constant in a mixed equality, so it is an interface term"
                               << endlog;
                add_interface_term(t->get_child(k));
            }
        }
        return VISIT_CHILDREN;
    }
    owner_->log(4) << outshallowterm{tm, t} << " is a mixed equality, so both children "
                   << "are interface terms" << endlog;
    add_interface_term(t->get_child(0));
    add_interface_term(t->get_child(1));
    return VISIT_CHILDREN;
}

void TheoryManager::InterfaceTermDetector::update_const_eqs() {
    hsh::HashMap<const Term*, TSolverIndexSet>& groups = owner_->term_groups_;
    auto mask_of = [&groups](const Term* t) -> unsigned {
        auto it = groups.find(t);
        return it == groups.end() ? 0u : it->second.mask;
    };
    for (const Term* e : new_const_eqs_) {
        for (int i = 0; i < 2; ++i) {
            const Term* x = e->get_child(static_cast<std::uint64_t>(i));
            const Term* y = e->get_child(static_cast<std::uint64_t>(1 - i));
            const unsigned from = mask_of(y);
            for (int j = 0; j < 2; ++j) {
                if (((from >> j) & 1) && ((mask_of(x) >> j) & 1) == 0) {
                    set_group_bit(x, j);
                }
            }
        }
    }
    // Frames pushed meanwhile are walked too: a bit travels along chains.
    for (std::size_t k = undo_mark_; k < owner_->undo_.size(); ++k) {
        const TCombUndoFrame f = owner_->undo_[k];
        if (f.kind() != TCombUndoFrame::TERM_GROUP) {
            continue;
        }
        auto occ = owner_->const_eq_occs_.find(f.term());
        if (occ == owner_->const_eq_occs_.end()) {
            continue;
        }
        for (const Term* e : occ->second) {
            const Term* o = e->get_child(0) == f.term() ? e->get_child(1) : e->get_child(0);
            if (((mask_of(o) >> f.bit()) & 1) == 0) {
                set_group_bit(o, f.bit());
            }
        }
    }
}

// The constants under the terms of an atom that is not scanned for interface
// terms (a lemma's, an interface equality's) are still known to the solvers
// that own those terms: the model asks them for their values.
void TheoryManager::record_term_groups(const Term* atom) {
    detector_.init();
    if (detector_.euf_group_.empty() || detector_.other_group_.empty()) {
        return;
    }
    std::vector<const Term*> stack{atom};
    hsh::HashSet<const Term*> seen;
    walk_distinct_subterms(atom, stack, seen, [&](const Term* t) {
        if (detector_.as_constant(t)) {
            return SKIP_CHILDREN;
        }
        // Walked for an atom still told: nothing below it is new.
        if (!grouped_terms_.insert(t).second) {
            return SKIP_CHILDREN;
        }
        undo_.push_back(TCombUndoFrame::grouped(t));
        for (int g = 0; g < 2; ++g) {
            if (!detector_.owner_in(g, t)) {
                continue;
            }
            for (std::uint64_t k = 0; k < t->get_arity(); ++k) {
                const Term* c = t->get_child(k);
                if (detector_.as_constant(c) && detector_.owner_in(g, c)) {
                    detector_.set_group_bit(c, g);
                }
            }
        }
        return VISIT_CHILDREN;
    });
    // A constant that this gave its second group is shared from now on.
    announce_new_interface_terms();
}

// ---- Collecting interface terms and candidate pairs --------------------------

void TheoryManager::problem_atom(int var) {
    if (scan_suppressed_ || no_scan_vars_.find(var) == no_scan_vars_.end() || !is_theory_var(var)) {
        return;
    }
    const std::vector<const Term*>& atoms = dpll_->get_var_terms();
    if (static_cast<std::size_t>(var) >= atoms.size() || !atoms[var]) {
        return;
    }
    no_scan_vars_.erase(var);
    undo_.push_back(TCombUndoFrame::scanned(var));
    update_interface_terms(atoms[var]);
}

void TheoryManager::update_interface_terms(const Term* atom) {
    detector_.init();
    if (detector_.euf_group_.empty() || detector_.other_group_.empty()) {
        log(3) << "theory combination not needed because some theory solvers "
               << "are not enabled, not collecting interface terms" << endlog;
        return;
    }
    visitor_.visit(atom, true);
    detector_.update_const_eqs();
    announce_new_interface_terms();
}

// The interface terms of the last detection are told to the solvers and
// paired with the others.
void TheoryManager::announce_new_interface_terms() {
    const std::vector<const Term*>& found = detector_.new_terms_;
    for (const Term* t : found) {
        std::uint16_t told = 0;
        for (int i = 0; i < NUM_SOLVERS; ++i) {
            if (enabled_[i]) {
                solvers_[i]->notify_interface_term(t);
                told = static_cast<std::uint16_t>(told | (1u << i));
            }
        }
        told_solvers_[t] |= told;
    }
    if (pending_pairs_) {
        for (std::size_t k = 0; k < found.size(); ++k) {
            for (std::size_t j = k + 1; j < found.size(); ++j) {
                do_create_interface_equality(found[k], found[j]);
            }
            for (const Term* u : detector_.known_terms_) {
                do_create_interface_equality(found[k], u);
            }
        }
    }
}

bool TheoryManager::is_candidate_pair(const Term* a, const Term* b) const {
    return is_candidate_pair(a, b, term_manager_->is_number(a->get_symbol(), nullptr),
                             term_manager_->is_number(b->get_symbol(), nullptr));
}

bool TheoryManager::is_candidate_pair(const Term* a, const Term* b, bool a_numeral,
                                      bool b_numeral) const {
    const DataType* ta = a->get_symbol()->get_output_type();
    const DataType* tb = b->get_symbol()->get_output_type();
    if (!term_manager_->is_subtype(ta, tb) && !term_manager_->is_subtype(tb, ta)) {
        return false;
    }
    if (a_numeral && b_numeral) {
        return false;
    }
    // Boolean terms have no equality atom; the equality solver receives
    // their truth values instead.
    return ta != term_manager_->get_bool_type();
}

void TheoryManager::do_create_interface_equality(const Term* a, const Term* b) {
    if (pending_pairs_ && is_candidate_pair(a, b)) {
        add_pending_pair(a, b);
    }
}

void TheoryManager::add_pending_pair(const Term* a, const Term* b) {
    if (logger_->get_verbosity() >= 3) {
        log(3) << "creating interface equality: " << outshallowterm{term_manager_, a} << " <-> "
               << outshallowterm{term_manager_, b} << endlog;
    }
    pending_pairs_->push_back(std::make_pair(a, b));
}

namespace {

bool share_position(const TheoryManager::ArgPosSet& a, const TheoryManager::ArgPosSet& b) {
    for (const TheoryManager::ArgPos& p : a) {
        if (p.position >= 0 && b.find(p) != b.end()) {
            return true;
        }
    }
    return false;
}

} // namespace

bool TheoryManager::check_same_args(const Term* a, const Term* b) {
    if (!config_->pairwise_interface_eq) {
        return true;
    }
    auto pa = arg_positions_.find(a);
    auto pb = arg_positions_.find(b);
    if (pa == arg_positions_.end() || pb == arg_positions_.end()) {
        return false;
    }
    return share_position(pa->second, pb->second);
}

// A term of an interface equality stands for its whole equality class: the
// argument positions of every member count.
void TheoryManager::class_arg_positions(hsh::HashMap<const Term*, ArgPosSet>& out) {
    out.clear();
    if (!config_->pairwise_interface_eq || !enabled_[EUF]) {
        return;
    }
    // A query brings the equality solver back to the whole assignment.
    euf_->equal_in_model(term_manager_->make_true(), term_manager_->make_true());
    euf::Solver& egraph = *euf_->get_solver();
    for (const auto& entry : arg_positions_) {
        if (!egraph.has_node(entry.first)) {
            continue;
        }
        ArgPosSet& positions = out[egraph.get_representative(entry.first)];
        for (const ArgPos& p : entry.second) {
            positions.insert(p);
        }
    }
}

bool TheoryManager::check_same_class_args(const hsh::HashMap<const Term*, ArgPosSet>& positions,
                                          const Term* a, const Term* b) {
    if (positions.size() == 0) {
        return false;
    }
    euf::Solver& egraph = *euf_->get_solver();
    if (!egraph.has_node(a) || !egraph.has_node(b)) {
        return false;
    }
    auto pa = positions.find(egraph.get_representative(a));
    auto pb = positions.find(egraph.get_representative(b));
    if (pa == positions.end() || pb == positions.end()) {
        return false;
    }
    return share_position(pa->second, pb->second);
}

void TheoryManager::number_positions(PositionNumbers& out) const {
    out.clear();
    for (const auto& entry : arg_positions_) {
        for (const ArgPos& p : entry.second) {
            if (p.position < 0 || out.find(p) != out.end()) {
                continue;
            }
            if (out.size() == 64) {
                out.clear();
                return;
            }
            const int number = static_cast<int>(out.size());
            out[p] = number;
        }
    }
}

TheoryManager::TermPositions
TheoryManager::term_positions(const hsh::HashMap<const Term*, ArgPosSet>& positions,
                              const PositionNumbers& numbers, const Term* t) {
    TermPositions p{nullptr, nullptr, 0, 0};
    auto bits = [&numbers](const ArgPosSet& set) {
        std::uint64_t out = 0;
        for (const ArgPos& a : set) {
            auto it = numbers.find(a);
            if (it != numbers.end()) {
                out |= std::uint64_t(1) << it->second;
            }
        }
        return out;
    };
    auto own = arg_positions_.find(t);
    if (own != arg_positions_.end()) {
        p.own = &own->second;
        p.own_bits = bits(own->second);
    }
    if (positions.size() != 0) {
        euf::Solver& egraph = *euf_->get_solver();
        if (egraph.has_node(t)) {
            auto of_class = positions.find(egraph.get_representative(t));
            if (of_class != positions.end()) {
                p.of_class = &of_class->second;
                p.class_bits = bits(of_class->second);
            }
        }
    }
    return p;
}

bool TheoryManager::pair_shares_positions(const TermPositions& a, const TermPositions& b,
                                          bool by_bits) const {
    if (!config_->pairwise_interface_eq) {
        return true;
    }
    if (by_bits) {
        return ((a.own_bits & b.own_bits) | (a.class_bits & b.class_bits)) != 0;
    }
    return (a.own && b.own && share_position(*a.own, *b.own)) ||
           (a.of_class && b.of_class && share_position(*a.of_class, *b.of_class));
}

// ---- Generating interface equalities ------------------------------------------

bool TheoryManager::tell_interface_equality_to_classifier(int var, const Term* e) {
    if (e->get_arity() != 2) {
        return false;
    }
    const std::vector<int> first = classifier_->get_compatible_groups(e->get_child(0), false);
    const std::vector<int> second = classifier_->get_compatible_groups(e->get_child(1), false);
    bool added = false;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < first.size() && j < second.size()) {
        if (first[i] < second[j]) {
            ++i;
        } else if (second[j] < first[i]) {
            ++j;
        } else {
            classifier_->add_atom(var, first[i]);
            added = true;
            ++i;
            ++j;
        }
    }
    return added;
}

void TheoryManager::record_both_polarities(const Term* e) {
    if (polarity_checker_) {
        polarity_checker_->add_literal(e, false);
        polarity_checker_->add_literal(e, true);
    }
}

bool TheoryManager::interface_eq_filtered(int var, const Term* e) const {
    const int level = dpll_->level(var);
    const lbool value = dpll_->var_value(var);
    if (level == 0 || value.is_undef()) {
        return false;
    }
    const bool polarity_test =
        config_->pure_literal_filtering ||
        (config_->la.pure_equality_filtering &&
         term_manager_->is_subtype(e->get_child(0)->get_symbol()->get_output_type(),
                                   term_manager_->get_rational_type()));
    if (polarity_test && polarity_checker_) {
        const Polarity p = (*polarity_checker_)(e);
        if ((p == POL_NEGATIVE && value == l_True) || (p == POL_POSITIVE && value == l_False)) {
            return true;
        }
    }
    const dpll::Clause* reason = dpll_->reason(var);
    return dpll_->get_config()->ghost_filtering && reason && reason->learnt() &&
           dpll_->get_ghost_filter()->is_ghost(dpll::make_lit(var, value == l_False), true);
}

bool TheoryManager::knows_both(int solver, const Term* a, const Term* b) {
    return solvers_[solver]->get_model_value(a) && solvers_[solver]->get_model_value(b);
}

int TheoryManager::generate_interface_equalities(bool* done) {
    *done = false;
    if (fp_bv_combination_) {
        *done = fp_bv_combination_->activate_interface_equalities();
    }
    if (!enabled_[EUF]) {
        log(2) << "not generating interface equalities because the EUF solver"
               << " is not enabled" << endlog;
        return -1;
    }
    const int policy = config_->interface_eq_policy;
    if (policy == 3) {
        log(2) << "not generating interface equalities because policy is OFF "
               << "in the configuration" << endlog;
        return -1;
    }
    for (int i = 0; i < NUM_SOLVERS; ++i) {
        if (enabled_[i]) {
            solvers_[i]->build_abstract_model();
        }
    }
    // The pairs grow with the square of the interface terms: a stop
    // request is heard while they are made and walked.
    std::uint64_t steps = 0;
    auto poll = [this, &steps]() {
        if (termination_test_ && (++steps & 1023) == 0) {
            (*termination_test_)();
        }
    };
    bool just_built = false;
    if (!pending_pairs_) {
        pending_pairs_ = std::make_unique<std::vector<std::pair<const Term*, const Term*>>>();
        const std::vector<const Term*> terms(interface_terms_.begin(), interface_terms_.end());
        try {
            // Counted first, so that the list never holds twice its room
            // while it grows.
            std::vector<char> numeral(terms.size());
            for (std::size_t k = 0; k < terms.size(); ++k) {
                numeral[k] = term_manager_->is_number(terms[k]->get_symbol(), nullptr);
            }
            auto candidate = [&](std::size_t k, std::size_t j) {
                return is_candidate_pair(terms[k], terms[j], numeral[k], numeral[j]);
            };
            std::size_t count = 0;
            for (std::size_t k = 0; k < terms.size(); ++k) {
                for (std::size_t j = k + 1; j < terms.size(); ++j) {
                    poll();
                    count += candidate(k, j) ? 1 : 0;
                }
            }
            pending_pairs_->reserve(count);
            for (std::size_t k = 0; k < terms.size(); ++k) {
                for (std::size_t j = k + 1; j < terms.size(); ++j) {
                    poll();
                    if (candidate(k, j)) {
                        add_pending_pair(terms[k], terms[j]);
                    }
                }
            }
        } catch (...) {
            // Half the pairs are no pairs: the next generation makes them all.
            pending_pairs_.reset();
            throw;
        }
        just_built = true;
    }

    // Model-based pass: a non-equality solver's model makes the two equal,
    // the equality solver's does not; or the equality solver makes them
    // equal, and the model of the solver of their type does not (congruences
    // over arrays and functions are not propagated to it).
    std::vector<const Term*> needed;
    // The pairs behind needed, and those without an atom yet that a solver's
    // model makes equal and the equality solver does not.
    std::vector<std::pair<const Term*, const Term*>> joined;
    std::vector<std::pair<const Term*, const Term*>> merging;
    hsh::HashMap<const Term*, ArgPosSet> class_positions;
    if (config_->eq_propagation) {
        class_arg_positions(class_positions);
    }
    // The positions and the equality class of each term are read once for
    // all its pairs; the pairs of one term come one after the other. Nothing
    // below changes the equality solver's classes.
    PositionNumbers numbers;
    if (config_->eq_propagation && config_->pairwise_interface_eq) {
        number_positions(numbers);
    }
    const bool by_bits = numbers.size() != 0;
    // A query brings the equality solver back to the whole assignment.
    euf_->equal_in_model(term_manager_->make_true(), term_manager_->make_true());
    euf::Solver& egraph = *euf_->get_solver();
    std::vector<int> other_solvers;
    for (int i = LA; i < NUM_SOLVERS; ++i) {
        if (enabled_[i] && !solvers_[i]->is_euf_extension()) {
            other_solvers.push_back(i);
        }
    }
    struct PairTerm {
        TermPositions positions;
        const Term* representative;
        // The keys of the term's value in the models of other_solvers.
        std::vector<const void*> keys;
    };
    hsh::HashMap<const Term*, PairTerm> pair_terms;
    auto pair_term = [&](const Term* t) -> const PairTerm& {
        auto it = pair_terms.find(t);
        if (it == pair_terms.end()) {
            PairTerm p{TermPositions{nullptr, nullptr, 0, 0}, nullptr, {}};
            if (config_->eq_propagation) {
                p.positions = term_positions(class_positions, numbers, t);
            }
            if (egraph.has_node(t)) {
                p.representative = egraph.get_representative(t);
            }
            for (int i : other_solvers) {
                p.keys.push_back(solvers_[i]->held_model_key(t));
            }
            it = pair_terms.insert(std::make_pair(t, std::move(p))).first;
        }
        return it->second;
    };
    // The models stay as they are while the pairs are read.
    struct HeldModels {
        std::vector<TheorySolver*> solvers;
        void release() {
            for (TheorySolver* s : solvers) {
                s->hold_abstract_model(false);
            }
            solvers.clear();
        }
        ~HeldModels() { release(); }
    } held;
    for (int i : other_solvers) {
        held.solvers.push_back(solvers_[i].get());
        solvers_[i]->hold_abstract_model(true);
    }
    const Term* last_first = nullptr;
    const PairTerm* first = nullptr;
    for (const std::pair<const Term*, const Term*>& pair : *pending_pairs_) {
        poll();
        const Term* a = pair.first;
        const Term* b = pair.second;
        if (a != last_first) {
            last_first = a;
            first = &pair_term(a);
        }
        const PairTerm& second = pair_term(b);
        if (config_->eq_propagation &&
            !pair_shares_positions(first->positions, second.positions, by_bits)) {
            continue;
        }
        const bool euf_equal =
            first->representative && first->representative == second.representative;
        for (std::size_t k = 0; k < other_solvers.size(); ++k) {
            const int i = other_solvers[k];
            // The equality solver's merge must reach a solver whose model
            // keeps the two apart, also when it was not propagated.
            const void* key_a = first->keys[k];
            const void* key_b = second.keys[k];
            const bool equal =
                key_a && key_b ? key_a == key_b : solvers_[i]->equal_in_model(a, b);
            if (equal == euf_equal ||
                (!equal && !model_computer_->handles_type(solvers_[i].get(), a) &&
                 !knows_both(i, a, b))) {
                continue;
            }
            const Term* e = make_interface_equality(term_manager_, a, b);
            if (is_boolean_constant(*term_manager_, e)) {
                break;
            }
            if (equal && dpll_->proxy_for_term(e) == -1) {
                merging.push_back(pair);
            } else {
                needed.push_back(e);
                joined.push_back(pair);
            }
            break;
        }
    }
    held.release();
    // Once the atoms of a spanning forest of the merging pairs hold, the
    // equality solver has the others by transitivity: they wait. The forest
    // joins the equality solver's classes, whose members it already equates.
    std::vector<const Term*> deferred;
    {
        hsh::HashMap<const Term*, const Term*> parent;
        auto root = [&parent, &egraph](const Term* t) {
            if (egraph.has_node(t)) {
                t = egraph.get_representative(t);
            }
            for (auto it = parent.find(t); it != parent.end(); it = parent.find(t)) {
                t = it->second;
            }
            return t;
        };
        auto join = [&](const std::pair<const Term*, const Term*>& pair) {
            const Term* ra = root(pair.first);
            const Term* rb = root(pair.second);
            if (ra == rb) {
                return false;
            }
            parent[ra] = rb;
            return true;
        };
        for (const std::pair<const Term*, const Term*>& pair : joined) {
            join(pair);
        }
        for (const std::pair<const Term*, const Term*>& pair : merging) {
            const Term* e = make_interface_equality(term_manager_, pair.first, pair.second);
            (join(pair) ? needed : deferred).push_back(e);
        }
    }

    VarSetter<bool> suppress(scan_suppressed_, true, scan_suppressed_);

    std::uint64_t policy_count = 0;
    if (policy == 1 || (policy == 2 && !just_built)) {
        // Making a proxy can tell the theories new terms, whose pairs are
        // appended: the pairs known now are read by position.
        const std::size_t known = pending_pairs_->size();
        for (std::size_t n = 0; n < known; ++n) {
            poll();
            const Term* a = (*pending_pairs_)[n].first;
            const Term* b = (*pending_pairs_)[n].second;
            if (policy == 2) {
                bool interesting = false;
                for (int i = LA; i < NUM_SOLVERS && !interesting; ++i) {
                    interesting =
                        enabled_[i] && solvers_[i]->is_interesting_interface_equality(a, b);
                }
                if (!interesting) {
                    continue;
                }
            }
            const Term* e = make_interface_equality(term_manager_, a, b);
            if (is_boolean_constant(*term_manager_, e) || dpll_->proxy_for_term(e) != -1) {
                continue;
            }
            int v = -1;
            if (!dpll_->make_proxy(e, v)) {
                continue;
            }
            ++policy_count;
            log(2) << "added interface equality: " << outtlit{term_manager_, TheoryLit(e)} << " - "
                   << v << endlog;
            dpll_->set_user_polarity(v, l_True);
            no_scan_vars_.insert(v);
            dpll_->set_decision_var(v, false);
            if (classifier_) {
                tell_interface_equality_to_classifier(v, e);
            }
            record_both_polarities(e);
        }
    }

    int result = -1;
    std::uint64_t necessary = 0;
    auto add_atoms = [&](const std::vector<const Term*>& atoms) {
        for (const Term* e : atoms) {
            if (is_boolean_constant(*term_manager_, e)) {
                continue;
            }
            int v = -1;
            if (dpll_->make_proxy(e, v)) {
                ++necessary;
                log(4) << "added interface equality: " << outshallowterm{term_manager_, e}
                       << endlog;
                dpll_->set_user_polarity(v, l_True);
                no_scan_vars_.insert(v);
                if (classifier_) {
                    tell_interface_equality_to_classifier(v, e);
                }
                record_both_polarities(e);
            } else {
                // An unassigned atom, made a decision now or one already
                // (of a lemma whose clause holds otherwise, say): the search
                // must still decide it, and the unassigned atoms that become
                // decisions with it: a false equality that the arithmetic
                // splits holds there only once a side of its split does.
                const bool new_decisions = dpll_->set_decision_var(v, true);
                undecided_ieqs_ =
                    undecided_ieqs_ || dpll_->var_value(v).is_undef() || new_decisions;
                // A value the solvers never saw must be assigned again.
                const bool unseen = interface_eq_filtered(v, e);
                record_both_polarities(e);
                if (unseen) {
                    const int level = dpll_->level(v) - 1;
                    result = result == -1 ? level : std::min(result, level);
                }
            }
            if (dpll_->get_config()->ghost_filtering) {
                dpll_->get_ghost_filter()->set_never_ghost(v);
                dpll_->insert_var_order(v);
            }
        }
    };
    add_atoms(needed);
    // Without any new atom or level to return to, the waiting pairs go too.
    if (necessary == 0 && result == -1) {
        add_atoms(deferred);
    }
    necessary_ieqs_ += necessary;
    extra_ieqs_ += policy_count;
    log(2) << "generated " << necessary << " interface equalities" << endlog;
    *done = *done || necessary > 0;
    return result;
}

// ---- Undo ------------------------------------------------------------------------

void TheoryManager::undo_theory_combination_info(const Term*, int var) {
    no_scan_vars_.erase(var);
    while (!undo_.empty()) {
        const TCombUndoFrame f = undo_.back();
        undo_.pop_back();
        switch (f.kind()) {
        case TCombUndoFrame::ATOM_TOLD:
            return;
        case TCombUndoFrame::INTERFACE_TERM:
            // A term known before stays an interface term: the atoms that
            // made it one are still told, and no walk would find it again.
            if (f.already_known()) {
                solvers_[f.told_solver()]->retract_interface_term(f.term());
                auto it = told_solvers_.find(f.term());
                if (it != told_solvers_.end()) {
                    it->second = static_cast<std::uint16_t>(it->second & ~(1u << f.told_solver()));
                }
                break;
            }
            for (const std::unique_ptr<TheorySolver>& s : solvers_) {
                s->retract_interface_term(f.term());
            }
            interface_terms_.erase(f.term());
            told_solvers_.erase(f.term());
            break;
        case TCombUndoFrame::TERM_GROUP: {
            auto it = term_groups_.find(f.term());
            if (it != term_groups_.end() && ((it->second.mask >> f.bit()) & 1)) {
                it->second.mask = static_cast<std::uint16_t>(it->second.mask & ~(1u << f.bit()));
                if (--it->second.count == 0) {
                    term_groups_.erase(f.term());
                }
            }
            break;
        }
        case TCombUndoFrame::ARG_POS: {
            auto it = arg_positions_.find(f.term());
            if (it != arg_positions_.end()) {
                it->second.erase(ArgPos{f.symbol(), f.position()});
                if (it->second.empty()) {
                    arg_positions_.erase(f.term());
                }
            }
            break;
        }
        case TCombUndoFrame::WALKED:
            walked_terms_.erase(f.term());
            break;
        case TCombUndoFrame::SCANNED:
            // Its interface terms went with a newer atom: scanned again
            // when the problem next mentions it.
            if (f.var() != var) {
                no_scan_vars_.insert(f.var());
            }
            break;
        case TCombUndoFrame::GROUPED:
            grouped_terms_.erase(f.term());
            break;
        case TCombUndoFrame::CONST_EQ: {
            const Term* e = f.term();
            const_eqs_.erase(e);
            for (std::uint64_t i = 0; i < 2; ++i) {
                auto it = const_eq_occs_.find(e->get_child(i));
                if (it != const_eq_occs_.end()) {
                    it->second.erase(e);
                    if (it->second.empty()) {
                        const_eq_occs_.erase(e->get_child(i));
                    }
                }
            }
            break;
        }
        }
    }
}

} // namespace zent
