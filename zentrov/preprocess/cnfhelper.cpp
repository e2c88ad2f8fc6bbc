/*
 * Walks the Boolean structure of formulas to count how often terms occur under connectives and to
 * recognise clauses. CnfHelper owns both visitor states and lends each the caller's map for one
 * walk only. Both walks stop descending at Boolean atoms, so the arguments inside an atom play no
 * part.
 */
#include "zentrov/preprocess/cnfhelper.h"

#include "zentrov/terms/termmanager.h"

namespace zent {

namespace {

bool is_connective_or_constant(const TermManager* mgr, const Symbol* s) {
    return s == mgr->get_and_symbol() || s == mgr->get_or_symbol() || s == mgr->get_not_symbol() ||
           s == mgr->get_iff_symbol() || s == mgr->get_true_symbol() ||
           s == mgr->get_false_symbol();
}

bool is_negated_iff(const TermManager* mgr, const Term* t) {
    return t->get_symbol() == mgr->get_not_symbol() &&
           t->get_child(0)->get_symbol() == mgr->get_iff_symbol();
}

} // namespace

bool is_boolean_atom(const TermManager* mgr, const Term* t) {
    const Symbol* s = t->get_symbol();
    return s->get_output_type() == mgr->get_bool_type() && !is_connective_or_constant(mgr, s);
}

// Any number of negations is stripped, but a negated true or false is still no literal, because
// the constants are not atoms.
bool is_literal(const TermManager* mgr, const Term* t) {
    while (t->get_symbol() == mgr->get_not_symbol()) {
        t = t->get_child(0);
    }
    return is_boolean_atom(mgr, t);
}

// The top of context is the polarity of t. Preorder pushes one for the children and postorder pops
// it; terms found in the memo do neither, which stays balanced because the memo does not change
// during a walk.
int CnfHelper::ClauseChecker::visit(const Term* t, bool preorder) {
    auto entry = memo->find(t);
    if (!preorder) {
        if (entry == memo->end()) {
            context.pop_back();
        }
        return VISIT_CHILDREN;
    }
    const bool negated = context.back();
    const Symbol* s = t->get_symbol();
    if (entry != memo->end()) {
        // A true entry for an iff says that its sides are literals, not that it is a disjunction,
        // so it cannot be reused inside a larger clause.
        if (entry->second && !negated && s != mgr->get_iff_symbol() && !is_negated_iff(mgr, t)) {
            return SKIP_CHILDREN;
        }
        result = false;
        return STOP_VISIT;
    }
    // A negated conjunction is a disjunction of negated arguments: not (a and not b) is accepted
    // as the clause not a or b.
    if ((s == mgr->get_or_symbol() && !negated) || (s == mgr->get_and_symbol() && negated)) {
        context.push_back(negated);
        return VISIT_CHILDREN;
    }
    if (s == mgr->get_not_symbol()) {
        context.push_back(!negated);
        return VISIT_CHILDREN;
    }
    if (is_boolean_atom(mgr, t)) {
        context.push_back(negated);
        return SKIP_CHILDREN;
    }
    result = false;
    return STOP_VISIT;
}

int CnfHelper::ParentFinder::visit(const Term* t, bool preorder) {
    if (!preorder) {
        return VISIT_CHILDREN;
    }
    const Symbol* s = t->get_symbol();
    if (s->get_output_type() == mgr->get_bool_type() && !is_connective_or_constant(mgr, s)) {
        return SKIP_CHILDREN;
    }
    for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
        const Term* c = t->get_child(i);
        std::int32_t& n = (*counts)[c];
        // Each argument position counts, so (and p p) adds 2 for p. Subtraction must mirror an
        // earlier addition, since only a count of exactly 0 is erased.
        n += delta;
        if (n == 0) {
            counts->erase(c);
        }
    }
    return VISIT_CHILDREN;
}

// The visitors point at this object's own members, and the map pointers stay null between walks.
CnfHelper::CnfHelper(TermManager* mgr)
    : mgr_(mgr), clause_checker_{true, mgr, nullptr, {}}, parent_finder_{mgr, nullptr, 1},
      clause_visitor_(&clause_checker_, true, mgr->get_visit_marks()),
      parent_visitor_(&parent_finder_, true, mgr->get_visit_marks()) {}

void CnfHelper::find_parents(const Term* formula, hsh::HashMap<const Term*, std::int32_t>& counts,
                             bool add) {
    parent_finder_.counts = &counts;
    parent_finder_.delta = add ? 1 : -1;
    parent_visitor_.visit(formula, true);
    parent_finder_.counts = nullptr;
}

void CnfHelper::check_clause(const Term* formula, hsh::HashMap<const Term*, bool>& memo) {
    if (memo.find(formula) != memo.end()) {
        return;
    }
    const Symbol* s = formula->get_symbol();
    if (s == mgr_->get_iff_symbol()) {
        memo[formula] =
            is_literal(mgr_, formula->get_child(0)) && is_literal(mgr_, formula->get_child(1));
        return;
    }
    if (is_negated_iff(mgr_, formula)) {
        const Term* iff = formula->get_child(0);
        memo[formula] = is_literal(mgr_, iff->get_child(0)) && is_literal(mgr_, iff->get_child(1));
        return;
    }
    clause_checker_.memo = &memo;
    // A stopped walk leaves polarities behind, so the stack is reset to one positive entry. The
    // result starts true because a walk can only lower it.
    clause_checker_.context.clear();
    clause_checker_.context.push_back(false);
    clause_checker_.result = true;
    clause_visitor_.visit(formula, true);
    clause_checker_.memo = nullptr;
    memo[formula] = clause_checker_.result;
}

} // namespace zent
