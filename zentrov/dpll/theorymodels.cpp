// Theory models, model values, the model service of the array solver and
// the statistics of the manager.
#include "zentrov/dpll/theorymanager.h"

#include "zentrov/simplify/termsimplifications.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/arr/arrsolverinterface.h"
#include "zentrov/theory/euf/cardinalitychecker.h"
#include "zentrov/theory/euf/eufsolverinterface.h"
#include "zentrov/utils/varsetter.h"

#include <string>

namespace zent {

arr::ModelComputer::~ModelComputer() = default;

bool TheoryManager::checks_models() const {
    return config_->parent->model_generation || (enabled_[ARR] && arr_->checks_its_model());
}

void TheoryManager::build_model() {
    const bool bracket = enabled_[EUF] && cardinality_;
    if (bracket) {
        if (cardinality_->is_model_fixed() && !cardinality_->get_model_equalities().empty()) {
            // The repair reads the solvers' values of the current state.
            do_build_model();
        }
        cardinality_->begin_build_model();
    }
    do_build_model();
    if (bracket) {
        cardinality_->end_build_model();
    }
}

void TheoryManager::do_build_model() {
    if (enabled_[ARR]) {
        arr_->set_unreconciled(combination_skipped());
    }
    if (enabled_[EUF]) {
        euf_->build_model(interface_terms_);
    }
    for (int i = LA; i < NUM_SOLVERS; ++i) {
        if (enabled_[i]) {
            solvers_[i]->build_model();
        }
    }
}

const Term* TheoryManager::get_model_value(const Term* t) {
    if (!enabled_[EUF]) {
        for (int i = LA; i < NUM_SOLVERS; ++i) {
            if (enabled_[i]) {
                if (const Term* v = solvers_[i]->get_model_value(t)) {
                    return v;
                }
            }
        }
        return t;
    }
    if (config_->interface_eq_policy == 3) {
        const Term* v = do_get_model_value(t);
        return v ? v : euf_->get_model_value(t);
    }
    // The equality model decides which terms are equal; a solver that knows
    // a term of the class gives the class its concrete value.
    const Term* r = euf_->get_model_value(t);
    if (!r) {
        // A term the equality model does not hold: the solver that knows it.
        return do_get_model_value(t);
    }
    if (const Term* v = do_get_model_value(r)) {
        return v;
    }
    const std::vector<const Term*>* members = euf_->get_model_congruence_class(r);
    if (members) {
        for (const Term* m : *members) {
            if (const Term* v = do_get_model_value(m)) {
                return v;
            }
        }
    }
    return r;
}

const Term* TheoryManager::do_get_model_value(const Term* t) {
    // The array solver values every array term of the equality classes, an
    // application of a function with an array value included.
    if (enabled_[ARR] &&
        term_manager_->is_array_type(t->get_symbol()->get_output_type(), nullptr, nullptr)) {
        if (const Term* v = solvers_[ARR]->get_model_value(t)) {
            return v;
        }
    }
    unsigned asked;
    if (interface_terms_.find(t) != interface_terms_.end()) {
        asked = ~0u;
    } else {
        auto it = term_groups_.find(t);
        if (it == term_groups_.end()) {
            return nullptr;
        }
        asked = it->second.mask;
    }
    for (int i = LA; i < NUM_SOLVERS; ++i) {
        const int group = solvers_[i]->is_euf_extension() ? 0 : 1;
        if (enabled_[i] && ((asked >> group) & 1)) {
            if (const Term* v = solvers_[i]->get_model_value(t)) {
                return v;
            }
        }
    }
    return nullptr;
}

TheoryManager::Stats TheoryManager::get_stats() const {
    Stats stats;
    stats.push_back(std::make_pair(
        std::string(),
        TheorySolver::Stats{{"necessary interface equalities", std::to_string(necessary_ieqs_)},
                            {"extra interface equalities", std::to_string(extra_ieqs_)}}));
    for (int i = 0; i < NUM_SOLVERS; ++i) {
        if (!enabled_[i]) {
            continue;
        }
        const TSBasicStats& s = stats_[i];
        TheorySolver::Stats items{{"total calls", std::to_string(s.total_calls)},
                                  {"complete calls", std::to_string(s.complete_calls)},
                                  {"conflicts", std::to_string(s.conflicts)},
                                  {"implications", std::to_string(s.implications)},
                                  {"explanations", std::to_string(s.explanations)}};
        for (const auto& item : solvers_[i]->get_stats()) {
            items.push_back(item);
        }
        stats.push_back(std::make_pair(std::string(solvers_[i]->get_name()), items));
    }
    return stats;
}

// ---- The model service of the array solver --------------------------------------

TManagerModelComputer::~TManagerModelComputer() = default;

bool TManagerModelComputer::compute() {
    if (!need_compute_) {
        return false;
    }
    // A solver whose lemmas wait has no model to give yet (the integer layer
    // before its branch, say): the models are built at a later check, once
    // the lemmas are in.
    for (int i = 0; i < TheoryManager::NUM_SOLVERS; ++i) {
        if (i != own_index_ && manager_->enabled_[i] && manager_->solvers_[i]->has_lemmas()) {
            return false;
        }
    }
    VarSetter<bool> off(manager_->enabled_[own_index_], false, manager_->enabled_[own_index_]);
    manager_->build_model();
    need_compute_ = false;
    return true;
}

bool TManagerModelComputer::is_alien_type(TheorySolver* solver, const Term* t) {
    const DataType* type = t->get_symbol()->get_output_type();
    const Term*& witness = witnesses_[type];
    if (!witness) {
        TermManager* tm = manager_->term_manager_;
        witness = tm->make_constant(tm->make_unique_symbol(".tp2const", type));
    }
    return solver->is_alien(witness);
}

TheorySolver* TManagerModelComputer::foreign_solver(const Term* t) {
    for (int i = 0; i < TheoryManager::NUM_SOLVERS; ++i) {
        TheorySolver* s = manager_->solvers_[i].get();
        if (manager_->enabled_[i] && !s->is_euf_extension() && !is_alien_type(s, t)) {
            return s;
        }
    }
    return nullptr;
}

const Term* TManagerModelComputer::operator()(const Term* t) {
    VarSetter<bool> off(manager_->enabled_[own_index_], false, manager_->enabled_[own_index_]);
    TermManager* tm = manager_->term_manager_;
    const SymbolTag::tag tag = tm->get_tag(t->get_symbol());
    if (termsimpl::is_value(tm, t, true)) {
        return t;
    }
    const Term* v = manager_->get_model_value(t);
    if (!v && tag == SymbolTag::ARRAY_READ) {
        // A read that the equality solver does not know: the solver of its
        // type, if any, values it.
        if (TheorySolver* s = foreign_solver(t)) {
            return s->get_model_value(t);
        }
        return manager_->enabled_[TheoryManager::EUF] ? manager_->euf_->get_model_value(t)
                                                      : nullptr;
    }
    if (!v || tm->is_array_type(t->get_symbol()->get_output_type(), nullptr, nullptr) ||
        termsimpl::is_value(tm, v, true)) {
        return v;
    }
    // A term met again while its own value is sought stands for itself.
    if (!asking_.insert(t).second) {
        return v;
    }
    struct Done {
        hsh::HashSet<const Term*>& asking;
        const Term* t;
        ~Done() { asking.erase(t); }
    } done{asking_, t};
    if (v != t) {
        // A representative of the class that is no value: its value.
        const Term* w = (*this)(v);
        return w ? w : v;
    }
    // No theory values the class of t. A constant, an application or a
    // read then stands for its class, which the model gives a value later;
    // a solver asked for its value would make one up.
    if (t->get_arity() == 0 || tag == SymbolTag::UNKNOWN || tag == SymbolTag::ARRAY_READ) {
        return v;
    }
    // An interpreted operator that no solver holds, such as a sum under a
    // read: its value from the values of its arguments.
    std::vector<const Term*> args;
    bool same = true;
    for (std::uint64_t k = 0; k < t->get_arity(); ++k) {
        const Term* a = (*this)(t->get_child(k));
        if (!a) {
            return v;
        }
        same = same && a == t->get_child(k);
        args.push_back(a);
    }
    // Rebuilt over the same arguments the term could come out in another
    // order, and no longer be the one that writes and reads compare with.
    return same ? t : tm->make_term(t->get_symbol(), args);
}

int TManagerModelComputer::get_hint(const Term* t) {
    if (!manager_->term_manager_->is_array_read(t->get_symbol(), nullptr, nullptr)) {
        return -1;
    }
    if (TheorySolver* s = foreign_solver(t)) {
        return s->get_model_value_hint(t);
    }
    if (manager_->enabled_[TheoryManager::EUF]) {
        return manager_->euf_->get_model_value_hint(t);
    }
    return -1;
}

void TManagerModelComputer::notify(const Term* t) {
    TheoryManager& m = *manager_;
    // The arguments of an interpreted operator, such as a sum as an index,
    // are shared too: the solvers then give them values from which the
    // operator's value follows.
    TermManager* tm = m.term_manager_;
    const SymbolTag::tag tag = tm->get_tag(t->get_symbol());
    if (t->get_arity() > 0 && tag != SymbolTag::UNKNOWN && tag != SymbolTag::ARRAY_READ &&
        tag != SymbolTag::ARRAY_WRITE && tag != SymbolTag::ARRAY_CONST && tag != SymbolTag::ITE) {
        for (std::uint64_t k = 0; k < t->get_arity(); ++k) {
            const Term* c = t->get_child(k);
            if (!tm->is_number(c->get_symbol(), nullptr) &&
                !tm->is_array_type(c->get_symbol()->get_output_type(), nullptr, nullptr)) {
                notify(c);
            }
        }
    }
    const bool known = m.interface_terms_.find(t) != m.interface_terms_.end();
    bool told = false;
    for (int i = 0; i < TheoryManager::NUM_SOLVERS; ++i) {
        TheorySolver* s = m.solvers_[i].get();
        auto told_before = m.told_solvers_.find(t);
        if (!m.enabled_[i] || s->is_euf_extension() || is_alien_type(s, t) ||
            (told_before != m.told_solvers_.end() && ((told_before->second >> i) & 1))) {
            continue;
        }
        TheoryManager::TSolverIndexSet& groups = m.term_groups_[t];
        if ((groups.mask >> i) & 1) {
            continue;
        }
        groups.mask = static_cast<std::uint16_t>(groups.mask | (1u << i));
        ++groups.count;
        m.undo_.push_back(TheoryManager::TCombUndoFrame::term_group(t, i));
        s->notify_interface_term(t);
        m.told_solvers_[t] |= static_cast<std::uint16_t>(1u << i);
        m.undo_.push_back(TheoryManager::TCombUndoFrame::interface_term(t, known, i));
        told = true;
    }
    if (!told || known) {
        return;
    }
    if (m.pending_pairs_) {
        for (const Term* w : m.interface_terms_) {
            m.do_create_interface_equality(t, w);
        }
    }
    m.interface_terms_.insert(t);
}

const Term* TManagerModelComputer::get_base_array_value(const DataType* array_type) {
    TermManager* tm = manager_->term_manager_;
    const DataType* element = nullptr;
    tm->is_array_type(array_type, nullptr, &element);
    unsigned long width = 0;
    unsigned long e = 0;
    unsigned long m = 0;
    const Term* base;
    if (element == tm->get_integer_type() || element == tm->get_rational_type()) {
        base = tm->make_number(0);
    } else if (tm->is_bv_type(element, &width)) {
        base = tm->make_bv_number(0, width);
    } else if (tm->is_fp_type(element, &e, &m)) {
        base = tm->make_fp_bits_number(QNumber(0), e, m);
    } else if (tm->is_fprounding_type(element)) {
        base = tm->make_fprounding_even();
    } else if (tm->is_array_type(element, nullptr, nullptr)) {
        base = get_base_array_value(element);
    } else {
        base = tm->make_constant(tm->make_symbol("._arr_zero_" + element->to_str(), element));
    }
    return tm->make_array_const(array_type, base);
}

} // namespace zent
