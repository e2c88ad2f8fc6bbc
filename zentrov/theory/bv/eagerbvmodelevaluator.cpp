/*
 * Computes the numeral a bit-vector term has under the engine's values. The call operator tries
 * the term's own bits first; failing that, and if structure is allowed, it starts a walk whose
 * visitor calls the operator back on each subterm with structure off, so walks do not nest. Values
 * gather in a memo that lives for one walk, and parents are rebuilt from it bottom-up.
 */
#include "zentrov/theory/bv/eagerbvmodelevaluator.h"

#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/bvnumber.h"

#include <cstdlib>

namespace zent {
namespace bv {
namespace eager {

namespace {

// Restores the term manager's simplification setting on every way out.
class SimplificationScope {
public:
    explicit SimplificationScope(TermManager* term_manager)
        : term_manager_(term_manager), previous_(term_manager->is_simplification_enabled()) {
        // Rebuilt terms have to fold to numerals, so simplification is on during the walk whatever
        // the caller had set.
        term_manager_->enable_simplifications(true);
    }
    SimplificationScope(const SimplificationScope&) = delete;
    SimplificationScope& operator=(const SimplificationScope&) = delete;
    ~SimplificationScope() { term_manager_->enable_simplifications(previous_); }

private:
    TermManager* term_manager_;
    bool previous_;
};

} // namespace

EagerBVModelEvaluator::EagerBVModelEvaluator(TermManager* term_manager,
                                             WordClausifierInterface* clausifier,
                                             EagerClauseSink* sink)
    : term_manager_(term_manager), clausifier_(clausifier), sink_(sink) {}

const Term* EagerBVModelEvaluator::operator()(const Term* t, bool evaluate_structure,
                                              bool from_model) {
    if (!term_manager_->is_bv_type(t->get_symbol()->get_output_type(), nullptr)) {
        return nullptr;
    }
    BvLitList bits;
    if (clausifier_->get_bits(t, bits)) {
        QNumber value;
        if (bits.size() >= 64) {
            value.make_big();
        }
        // bits[i] has weight 2^i: the bits true, false, true from index 0 up give 5.
        for (std::size_t i = bits.size(); i-- > 0;) {
            const BvLit b = bits[i];
            bool one = b == l_true;
            if (b != l_true && b != l_false && b != l_undef) {
                // Literal -7 is atom 7 negated, so engine variable 5 is read and its value
                // flipped. Any outcome but l_True leaves the bit 0.
                one = (sink_->value(std::abs(b) - 2, from_model) ^ (b < 0)) == l_True;
            }
            if (one) {
                BVNumber::set_bit(value, i, true);
            }
        }
        return term_manager_->make_bv_number(value, bits.size());
    }
    if (evaluate_structure && !clausifier_->is_terminal(t)) {
        return evaluate_with_current_model(t, from_model);
    }
    if (term_manager_->is_number(t->get_symbol(), nullptr)) {
        return t;
    }
    return nullptr;
}

const Term* EagerBVModelEvaluator::evaluate_with_current_model(const Term* t, bool from_model) {
    SimplificationScope simplifying(term_manager_);
    TermMap memo;
    EvaluatorVisitor callback(this, &memo, from_model);
    TermVisitor<EvaluatorVisitor> visitor(&callback, true, term_manager_->get_visit_marks());
    visitor.visit(t, true);
    // The root has no entry when some part below it had no value.
    auto found = memo.find(t);
    return found == memo.end() ? nullptr : found->second;
}

EagerBVModelEvaluator::EvaluatorVisitor::EvaluatorVisitor(EagerBVModelEvaluator* evaluator,
                                                          TermMap* memo, bool from_model)
    : evaluator_(evaluator), memo_(memo), from_model_(from_model) {}

int EagerBVModelEvaluator::EvaluatorVisitor::visit(const Term* u, bool entering) {
    if (entering) {
        if (memo_->find(u) != memo_->end()) {
            return SKIP_CHILDREN;
        }
        // With structure off this answers from bits or a numeral only. Bits of an inner term
        // therefore win over a rebuild from its children.
        const Term* value = (*evaluator_)(u, false, from_model_);
        if (value) {
            (*memo_)[u] = value;
            return SKIP_CHILDREN;
        }
        if (!evaluator_->clausifier_->is_terminal(u)) {
            return VISIT_CHILDREN;
        }
        // A terminal without bits that is no numeral, such as a constant
        // that was never bit-blasted: 0. A terminal of another sort has no
        // value, and neither have the terms above it.
        unsigned long width = 0;
        if (evaluator_->term_manager_->is_bv_type(u->get_symbol()->get_output_type(), &width)) {
            (*memo_)[u] = evaluator_->term_manager_->make_bv_number(0, width);
        }
        return SKIP_CHILDREN;
    }
    if (memo_->find(u) != memo_->end() || evaluator_->clausifier_->is_terminal(u)) {
        // A terminal left without a value on entering stays without one.
        return VISIT_CHILDREN;
    }
    args_.clear();
    for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
        auto found = memo_->find(u->get_child(i));
        // One child without a value leaves u without an entry too, and so on up to the root, which
        // makes the whole evaluation null. The walk itself goes on, since returning 0 would stop
        // it.
        if (found == memo_->end()) {
            return VISIT_CHILDREN;
        }
        args_.push_back(found->second);
    }
    (*memo_)[u] = evaluator_->term_manager_->make_term(u->get_symbol(), args_);
    return VISIT_CHILDREN;
}

} // namespace eager
} // namespace bv
} // namespace zent
