/*
 * Gives each bit of a shared term a Boolean proxy variable in the search engine, and opens those
 * variables to decisions once the two theories read different values. tell_term creates the bits
 * and then notifies the listener of the term's theory, which reads them back through get_bits.
 * Backtracking in the engine can drop variables that bits_ still lists, so an entry is checked
 * with is_live before its variables are used.
 */
#include "zentrov/theory/fp/fpbvcombination.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/logger.h"

#include <cctype>
#include <string>

namespace zent {

FpBvCombListener::~FpBvCombListener() = default;

FpBvCombination::~FpBvCombination() = default;

FpBvDpllCombination::~FpBvDpllCombination() = default;

Logger& FpBvDpllCombination::log() {
    return (*logger_)("FPBV") << loglevel(4) << "FPBV comb - ";
}

std::size_t FpBvDpllCombination::num_bits(const Term* t) const {
    const DataType* type = t->get_symbol()->get_output_type();
    unsigned long w = 0;
    unsigned long e = 0;
    unsigned long m = 0;
    if (term_manager_->is_bv_type(type, &w)) {
        return w;
    }
    if (term_manager_->is_fp_type(type, &e, &m)) {
        // The extra bit is the sign: e = 8 and m = 23 give 32 bits.
        return e + m + 1;
    }
    // A rounding mode is its 2-bit code.
    return term_manager_->is_fprounding_type(type) ? 2 : 0;
}

const Term* FpBvDpllCombination::make_bit_var(const Term* t, std::size_t i) {
    // The stream is reused: str empties its buffer and clear resets its state flags. Bit 3 of the
    // term with id 42 is named .42[3], and both is_live and debug_has_bit depend on this shape.
    names_.str("");
    names_.clear();
    names_ << "." << t->get_id() << "[" << i << "]";
    return term_manager_->make_constant(
        term_manager_->make_unique_symbol(names_.str(), term_manager_->get_bool_type()));
}

void FpBvDpllCombination::tell_term(const Term* t) {
    log() << "telling fp<->bv interface term: " << t << endlog;
    const DataType* type = t->get_symbol()->get_output_type();
    FpBvCombListener* listener = nullptr;
    if (term_manager_->is_bv_type(type, nullptr)) {
        listener = bv_listener_;
    } else if (term_manager_->is_fp_type(type, nullptr, nullptr) ||
               term_manager_->is_fprounding_type(type)) {
        listener = fp_listener_;
    }
    const std::size_t n = num_bits(t);
    // An entry whose variables were popped with a backtrack point is gone.
    if (bits_.find(t) != bits_.end() && !live_bits(t)) {
        retract_term(t);
    }
    std::vector<int>& entry = bits_[t];
    for (std::size_t i = 0; i < n; ++i) {
        int v = -1;
        dpll_->make_proxy(make_bit_var(t, i), v);
        // Both solvers read the bit's value during the search, so the
        // engine's preprocessor must never eliminate it.
        dpll_->set_frozen(v, true);
        entry.push_back(v);
        // Clauses can still assign the bit by propagation, although the engine does not branch on
        // it.
        dpll_->set_decision_var(v, false);
    }
    // Comes last because the listener reads the filled entry through get_bits. It may also tell
    // further terms, which inserts into bits_, so entry must not be used after this call.
    if (listener) {
        listener->fp_bv_comb_notify_tell(t);
    }
}

// A dropped variable's index can be taken by another atom, so a range check is not enough and the
// name of the variable's present term is compared too. The stem includes the bracket, so .4[ does
// not match .42[0]. An empty list counts as live.
bool FpBvDpllCombination::is_live(const Term* t, const std::vector<int>& vars) const {
    const std::vector<const Term*>& terms = dpll_->get_var_terms();
    const std::string stem = "." + std::to_string(t->get_id()) + "[";
    for (int v : vars) {
        if (v < 0 || v >= dpll_->num_vars() || static_cast<std::size_t>(v) >= terms.size() ||
            !terms[v] ||
            std::string(terms[v]->get_symbol()->get_name()).compare(0, stem.size(), stem) != 0) {
            return false;
        }
    }
    return true;
}

const std::vector<int>* FpBvDpllCombination::live_bits(const Term* t) const {
    auto found = bits_.find(t);
    return found != bits_.end() && is_live(t, found->second) ? &found->second : nullptr;
}

void FpBvDpllCombination::retract_term(const Term* t) {
    log() << "retracting fp<->bv interface term: " << t << endlog;
    auto found = bits_.find(t);
    if (found == bits_.end()) {
        return;
    }
    // Popped variables may be another atom's now: only live ones are touched.
    if (is_live(t, found->second)) {
        for (int v : found->second) {
            // Takes back what an activation may have set, so the engine does not go on branching
            // on bits that have lost their entry.
            dpll_->set_decision_var(v, false);
        }
    }
    bits_.erase(t);
}

// An empty result means that t has no live bits; a live bit without an assignment is reported as
// l_Undef instead.
void FpBvDpllCombination::get_bits_value(const Term* t, std::vector<lbool>& out) {
    out.clear();
    const std::vector<int>* vars = live_bits(t);
    if (!vars) {
        return;
    }
    for (int v : *vars) {
        out.push_back(dpll_->var_value(v));
    }
}

void FpBvDpllCombination::get_bits(const Term* t, std::vector<const Term*>& out) {
    out.clear();
    const std::vector<int>* vars = live_bits(t);
    if (!vars) {
        return;
    }
    const std::vector<const Term*>& terms = dpll_->get_var_terms();
    for (int v : *vars) {
        out.push_back(terms[v]);
    }
}

// Null covers both a term without live bits and an index at or past its width.
const Term* FpBvDpllCombination::get_bit(const Term* t, std::size_t i) {
    const std::vector<int>* vars = live_bits(t);
    if (!vars || i >= vars->size()) {
        return nullptr;
    }
    return dpll_->get_var_terms()[(*vars)[i]];
}

// Looks for an engine variable first, where -1 in the map counts as none, and then at the shape of
// the name. It does not consult bits_, so it cannot tell which term the bit belongs to.
bool FpBvDpllCombination::debug_has_bit(const Term* t) {
    auto var = dpll_->get_term_vars().find(t);
    if (var == dpll_->get_term_vars().end() || var->second == -1) {
        return false;
    }
    if (!term_manager_->is_constant(t->get_symbol())) {
        return false;
    }
    const std::string name = t->get_symbol()->get_name();
    const std::size_t open = name.find('[');
    const std::size_t close = name.rfind(']');
    if (name.empty() || name[0] != '.' || open == std::string::npos || close == std::string::npos ||
        close < open) {
        return false;
    }
    auto digits = [&name](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
                return false;
            }
        }
        return true;
    };
    return digits(1, open) && digits(open + 1, close);
}

bool FpBvDpllCombination::activate_interface_equalities() {
    if (!fp_listener_ || !bv_listener_) {
        return false;
    }
    log() << "activating fp<->bv interface terms" << endlog;
    bool activated = false;
    std::vector<lbool> bv;
    std::vector<lbool> fp;
    for (auto& entry : bits_) {
        const Term* t = entry.first;
        const std::vector<int>& vars = entry.second;
        // A term of neither theory has no bit to compare.
        if (vars.empty()) {
            continue;
        }
        // Bits popped and not told again.
        if (!is_live(t, vars)) {
            continue;
        }
        // An activation switches the bits of a term together, so bit 0 answers for the rest.
        if (dpll_->is_decision_var(vars[0])) {
            log() << t << " is already active" << endlog;
            continue;
        }
        bv_listener_->fp_bv_comb_get_bits_value(t, bv);
        fp_listener_->fp_bv_comb_get_bits_value(t, fp);
        // Without a value from the bit-vector side there is nothing to compare.
        if (bv.empty()) {
            continue;
        }
        bool differ = false;
        for (std::size_t i = 0; i < bv.size() && !differ; ++i) {
            // A bit missing on the floating-point side reads as undefined, and an undefined bit on
            // either side counts as a difference: 1, 0 against 1, l_Undef differs at bit 1. One
            // difference is enough to end the loop.
            const lbool other = i < fp.size() ? fp[i] : l_Undef;
            differ = bv[i] == l_Undef || !(bv[i] == other);
        }
        if (!differ) {
            continue;
        }
        log() << "activated: " << t << endlog;
        for (int v : vars) {
            dpll_->set_decision_var(v, true);
        }
        activated = true;
    }
    return activated;
}

} // namespace zent
