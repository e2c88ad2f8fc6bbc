/*
 * Classifies floating-point terms and evaluates them under a model that gives values to some of
 * them. Evaluation walks a term bottom-up, stores one value per subterm in values_, and rebuilds
 * each operation from its children's values while SimplifyingScope keeps simplification on. It
 * gives up at the first leaf or rounding mode that has no value.
 */
#include "zentrov/theory/fp/fptermhelpers.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"

#include <vector>

namespace zent {
namespace fp {

namespace {

bool handled_by_encoder(SymbolTag::tag tag) {
    switch (tag) {
    case SymbolTag::FP_EQ:
    case SymbolTag::FP_LT:
    case SymbolTag::FP_LE:
    case SymbolTag::FP_NEG:
    case SymbolTag::FP_ADD:
    case SymbolTag::FP_SUB:
    case SymbolTag::FP_MUL:
    case SymbolTag::FP_DIV:
    case SymbolTag::FP_CAST:
    case SymbolTag::FP_FROM_SBV:
    case SymbolTag::FP_FROM_UBV:
    case SymbolTag::FP_ISNAN:
    case SymbolTag::FP_ISINF:
    case SymbolTag::FP_ISZERO:
    case SymbolTag::FP_ISSUBNORMAL:
    case SymbolTag::FP_FROM_IEEEBV:
        return true;
    default:
        return false;
    }
}

// Restores the simplification switch however the walk ends.
class SimplifyingScope {
public:
    explicit SimplifyingScope(TermManager* mgr)
        : mgr_(mgr), previous_(mgr->is_simplification_enabled()) {
        // make_term is what computes results, by simplifying operations on numbers; with the
        // switch off it could hand back the operation unevaluated.
        mgr_->enable_simplifications(true);
    }
    SimplifyingScope(const SimplifyingScope&) = delete;
    SimplifyingScope& operator=(const SimplifyingScope&) = delete;
    ~SimplifyingScope() { mgr_->enable_simplifications(previous_); }

private:
    TermManager* mgr_;
    bool previous_;
};

class Evaluation {
public:
    Evaluation(TermManager* mgr, const hsh::HashMap<const Term*, IEEEFloat>& model)
        : mgr_(mgr), model_(model), failed_(false) {}

    VisitAnswer visit(const Term* u, bool entering) {
        if (entering) {
            if (values_.find(u) != values_.end()) {
                return SKIP_CHILDREN;
            }
            // The model is asked before the kind of term is looked at, so a compound term listed
            // there takes that value and its children are not needed.
            auto found = model_.find(u);
            if (found != model_.end()) {
                const IEEEFloat& v = found->second;
                values_[u] =
                    mgr_->make_fp_bits_number(v.get_bits(), v.get_format().e, v.get_format().s);
                return SKIP_CHILDREN;
            }
            const Symbol* s = u->get_symbol();
            if (mgr_->is_number(s, nullptr)) {
                values_[u] = u;
                return SKIP_CHILDREN;
            }
            if (mgr_->is_fprounding_type(s->get_output_type())) {
                if (is_concrete_rounding(mgr_, u)) {
                    values_[u] = u;
                    return SKIP_CHILDREN;
                }
                return fail();
            }
            // Numbers and concrete roundings have to be handled above, because is_terminal also
            // says true for symbols without arguments and would turn them into failures.
            if (is_terminal(mgr_, u)) {
                return fail();
            }
            return VISIT_CHILDREN;
        }
        // A term valued on entry keeps that value. Its children were skipped and may have no entry
        // in values_, while the loop below needs one for each child. For other terms the entries
        // are there, as a child without a value stops the walk.
        if (values_.find(u) != values_.end()) {
            return VISIT_CHILDREN;
        }
        std::vector<const Term*> args;
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            args.push_back(values_.find(u->get_child(i))->second);
        }
        values_[u] = mgr_->make_term(u->get_symbol(), args);
        return VISIT_CHILDREN;
    }

    const Term* value_of(const Term* t) const {
        if (failed_) {
            return nullptr;
        }
        auto found = values_.find(t);
        return found == values_.end() ? nullptr : found->second;
    }

private:
    VisitAnswer fail() {
        failed_ = true;
        values_.clear();
        return STOP_VISIT;
    }

    TermManager* mgr_;
    const hsh::HashMap<const Term*, IEEEFloat>& model_;
    hsh::HashMap<const Term*, const Term*> values_;
    bool failed_;
};

} // namespace

// An equality is alien if either side is. The left side is tested by recursion and the right by
// going round the loop, so equalities nested on the right add no stack depth.
bool is_alien(TermManager* mgr, const Term* t) {
    for (;;) {
        const SymbolTag::tag tag = mgr->get_tag(t->get_symbol());
        if (handled_by_encoder(tag)) {
            return false;
        }
        if (tag != SymbolTag::EQ) {
            break;
        }
        if (is_alien(mgr, t->get_child(0))) {
            return true;
        }
        t = t->get_child(1);
    }
    const Symbol* s = t->get_symbol();
    const DataType* type = s->get_output_type();
    const bool rounding = mgr->is_fprounding_type(type);
    if (rounding || mgr->is_fp_type(type, nullptr, nullptr)) {
        if (mgr->is_constant(s) || mgr->is_term_ite(s, nullptr) || mgr->is_number(s, nullptr)) {
            return false;
        }
        // A rounding symbol without arguments is not alien; one with arguments is, as is any other
        // FP term that gets here, such as an array read.
        return rounding ? s->get_arity() > 0 : true;
    }
    return true;
}

bool is_terminal(TermManager* mgr, const Term* t) {
    const Symbol* s = t->get_symbol();
    if (s->get_arity() == 0) {
        return true;
    }
    // The conversions from bit-vectors count as leaves even though handled_by_encoder accepts
    // them: their source operand is a bit-vector, which a model of IEEEFloat values does not
    // describe.
    switch (mgr->get_tag(s)) {
    case SymbolTag::ITE:
    case SymbolTag::ARRAY_READ:
    case SymbolTag::FP_FROM_SBV:
    case SymbolTag::FP_FROM_UBV:
        return true;
    default:
        return mgr->is_uninterpreted_function(s);
    }
}

bool is_concrete_rounding(TermManager* mgr, const Term* t) {
    const Symbol* s = t->get_symbol();
    return mgr->is_fprounding_even(s) || mgr->is_fprounding_zero(s) ||
           mgr->is_fprounding_plus_inf(s) || mgr->is_fprounding_minus_inf(s);
}

// For x + 2.0 rounded to even with x = 1.5 in the model, the rounding and 2.0 stand for
// themselves, x becomes 1.5 and make_term folds the sum to 3.5. With the variable x absent from
// the model, the walk stops and the result is null.
const Term* evaluate_with_model(TermManager* mgr, const hsh::HashMap<const Term*, IEEEFloat>& model,
                                const Term* t) {
    SimplifyingScope simplifying(mgr);
    Evaluation evaluation(mgr, model);
    TermVisitor<Evaluation> walk(&evaluation, true, mgr->get_visit_marks());
    walk.visit(t, true);
    return evaluation.value_of(t);
}

} // namespace fp
} // namespace zent
