/*
 * Brings a formula into negation normal form in two passes, first replacing equivalences and then
 * moving negations down to the atoms. Both passes walk the term bottom-up with an explicit stack
 * instead of recursion, leaving a term on the stack until its children have results. Results are
 * cached, so a shared subterm is converted once in the first pass and once per sign in the second.
 * The passes use the same stack and child buffer, so one converter handles one formula at a time.
 */
#include "zentrov/existelim/nnfconverter.h"

namespace zent {
namespace existelim {

bool NnfConverter::is_connective(const Term* t) const {
    const Symbol* s = t->get_symbol();
    return s == mgr_->get_and_symbol() || s == mgr_->get_or_symbol() ||
           s == mgr_->get_not_symbol() || s == mgr_->get_iff_symbol();
}

const Term* NnfConverter::operator()(const Term* formula) {
    nnf_cache_.clear();
    iff_free_cache_.clear();
    stack_.clear();
    polarities_.clear();
    children_.clear();
    // The order matters: push_negations treats a negated connective other than and or not as an
    // or, so an iff reaching it would be turned into a conjunction.
    return push_negations(remove_iffs(formula));
}

const Term* NnfConverter::remove_iffs(const Term* formula) {
    stack_.push_back(formula);
    while (!stack_.empty()) {
        const Term* t = stack_.back();
        // A shared subterm can be pushed more than once before its result is known.
        if (iff_free_cache_.find(t) != iff_free_cache_.end()) {
            stack_.pop_back();
            continue;
        }
        if (!is_connective(t)) {
            iff_free_cache_[t] = t;
            stack_.pop_back();
            continue;
        }
        bool ready = true;
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            const Term* c = t->get_child(i);
            if (iff_free_cache_.find(c) == iff_free_cache_.end()) {
                stack_.push_back(c);
                ready = false;
            }
        }
        if (!ready) {
            continue;
        }
        stack_.pop_back();
        children_.clear();
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            children_.push_back(iff_free_cache_.find(t->get_child(i))->second);
        }
        const Term* r;
        if (t->get_symbol() == mgr_->get_iff_symbol()) {
            const Term* c0 = children_[0];
            const Term* c1 = children_[1];
            // p iff q becomes (not p or q) and (not q or p), so both operands occur with both
            // signs.
            r = mgr_->make_and(mgr_->make_or(mgr_->make_not(c0), c1),
                               mgr_->make_or(mgr_->make_not(c1), c0));
        } else {
            r = mgr_->make_term(t->get_symbol(), children_);
        }
        iff_free_cache_[t] = r;
    }
    return iff_free_cache_.find(formula)->second;
}

const Term* NnfConverter::push_negations(const Term* formula) {
    stack_.push_back(formula);
    polarities_.push_back(false);
    while (!stack_.empty()) {
        const Term* t = stack_.back();
        const bool negated = polarities_.back();
        // The sign is part of the key. For not (p and not q), the conjunction is looked up as
        // negated, which asks for p and not q negated as well; these give not p and q, and the
        // result is not p or q.
        const TheoryLit key(t, negated);
        if (nnf_cache_.find(key) != nnf_cache_.end()) {
            stack_.pop_back();
            polarities_.pop_back();
            continue;
        }
        const Symbol* s = t->get_symbol();
        if (!is_connective(t)) {
            nnf_cache_[key] = negated ? mgr_->make_not(t) : t;
            stack_.pop_back();
            polarities_.pop_back();
            continue;
        }
        const bool child_negated = s == mgr_->get_not_symbol() ? !negated : negated;
        bool ready = true;
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            const Term* c = t->get_child(i);
            if (nnf_cache_.find(TheoryLit(c, child_negated)) == nnf_cache_.end()) {
                stack_.push_back(c);
                polarities_.push_back(child_negated);
                ready = false;
            }
        }
        if (!ready) {
            continue;
        }
        stack_.pop_back();
        polarities_.pop_back();
        children_.clear();
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            children_.push_back(nnf_cache_.find(TheoryLit(t->get_child(i), child_negated))->second);
        }
        const Term* r;
        if (s == mgr_->get_not_symbol()) {
            // The negation disappears, because the child was converted with the opposite sign.
            r = children_[0];
        } else if (!negated) {
            r = mgr_->make_term(s, children_);
        } else if (s == mgr_->get_and_symbol()) {
            // De Morgan's law, with and and or taken as binary.
            r = mgr_->make_or(children_[0], children_[1]);
        } else {
            r = mgr_->make_and(children_[0], children_[1]);
        }
        nnf_cache_[key] = r;
    }
    return nnf_cache_.find(TheoryLit(formula, false))->second;
}

} // namespace existelim
} // namespace zent
