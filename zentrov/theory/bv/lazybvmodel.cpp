// Model values of the lazy bit-vector engine: read from the inner engine's
// model, or folded from the values of a term's parts.
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/theory/bv/lazybvsolverinterface.h"
#include "zentrov/utils/bvnumber.h"
#include "zentrov/utils/varmethodsetter.h"

#include <cstdlib>

namespace zent {
namespace bv {
namespace lazy {

// A part with bits has the value they spell; a part without arguments, a
// foreign part or an if-then-else is 0; every other part is rebuilt over
// its arguments' values. A part of another sort than bit-vector has no
// value, and neither have the terms above it.
class LazyBVSolverInterface::BVEvaluatorVisitor {
public:
    explicit BVEvaluatorVisitor(LazyBVSolverInterface* solver) : solver_(solver) {}

    VisitAnswer visit(const Term* u, bool previsit) {
        TermManager* tm = solver_->term_manager_;
        if (previsit) {
            // Evaluation is switched off in this call, since asking for it would start a nested
            // traversal from inside this one.
            if (const Term* v = solver_->do_get_model_value(u, false)) {
                values_[u] = v;
                return SKIP_CHILDREN;
            }
            const Symbol* s = u->get_symbol();
            if (u->get_arity() == 0 || solver_->is_alien(u) || tm->is_term_ite(s, nullptr)) {
                unsigned long width = 0;
                if (tm->is_bv_type(s->get_output_type(), &width)) {
                    values_[u] = tm->make_bv_number(0, width);
                }
                return SKIP_CHILDREN;
            }
            return VISIT_CHILDREN;
        }
        // A value set on the way down stands: rebuilding the term over its arguments could replace
        // what its own bits say.
        if (values_.find(u) != values_.end()) {
            return VISIT_CHILDREN;
        }
        args_.clear();
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            auto found = values_.find(u->get_child(i));
            if (found == values_.end()) {
                return VISIT_CHILDREN;
            }
            args_.push_back(found->second);
        }
        values_[u] = tm->make_term(u->get_symbol(), args_);
        return VISIT_CHILDREN;
    }

    const Term* value(const Term* t) const {
        auto found = values_.find(t);
        return found == values_.end() ? nullptr : found->second;
    }

private:
    LazyBVSolverInterface* solver_;
    hsh::HashMap<const Term*, const Term*> values_;
    std::vector<const Term*> args_;
};

// Nothing is prepared ahead of time: values are read from the inner engine when they are asked
// for.
void LazyBVSolverInterface::build_model() {}

void LazyBVSolverInterface::build_abstract_model() {}

// Tries the term's own bits first, then, if evaluate is set and the term is not terminal, folds it
// from its parts, and at last accepts a numeral as its own value. Null means another sort than
// bit-vector, or that no value was found.
const Term* LazyBVSolverInterface::do_get_model_value(const Term* t, bool evaluate) {
    unsigned long width = 0;
    if (!term_manager_->is_bv_type(t->get_symbol()->get_output_type(), &width)) {
        return nullptr;
    }
    BvLitList bits;
    if (clausifier_->get_bits(t, bits)) {
        QNumber value;
        // From 64 bits on, the number is switched to its big form before any bit is set.
        if (bits.size() >= 64) {
            value.make_big();
        }
        for (std::size_t i = 0; i < bits.size(); ++i) {
            const BvLit b = bits[i];
            // Bit 0 is the lowest, so the bits true, false, true give 5 with width 3. An l_undef
            // bit counts as 0. A negative literal flips its variable's value: -7 is 1 when
            // variable 5 is false.
            bool one = b == l_true;
            if (b != l_true && b != l_false && b != l_undef) {
                one = (inner_dpll_->get_model_value(std::abs(b) - 2) ^ (b < 0)) == l_True;
            }
            if (one) {
                BVNumber::set_bit(value, i, true);
            }
        }
        return term_manager_->make_bv_number(value, bits.size());
    }
    if (evaluate && !clausifier_->is_terminal(t)) {
        return evaluate_with_current_model(t);
    }
    return term_manager_->is_number(t->get_symbol(), nullptr) ? t : nullptr;
}

const Term* LazyBVSolverInterface::evaluate_with_current_model(const Term* t) {
    // make_term() can fold an operator over numerals into a numeral only while simplifications are
    // on, so they are enabled for the traversal, and the setting found before is passed along to
    // be put back.
    VarMethodSetter<bool, TermManager> simplifying(term_manager_,
                                                   &TermManager::enable_simplifications, true,
                                                   term_manager_->is_simplification_enabled());
    BVEvaluatorVisitor callback(this);
    TermVisitor<BVEvaluatorVisitor> visitor(&callback, true, term_manager_->get_visit_marks());
    visitor.visit(t, true);
    return callback.value(t);
}

const Term* LazyBVSolverInterface::get_model_value(const Term* t) {
    return do_get_model_value(t, true);
}

bool LazyBVSolverInterface::equal_in_model(const Term* a, const Term* b) {
    const Term* va = do_get_model_value(a, true);
    // Values are compared as pointers, which relies on equal numerals being one shared term. A
    // term without a value equals nothing, not even itself.
    return va && va == do_get_model_value(b, true);
}

} // namespace lazy
} // namespace bv
} // namespace zent
