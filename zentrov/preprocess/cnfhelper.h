// Services of the Tseitin converters over the Boolean structure of the
// asserted formulas: parent counting and clause recognition.
#ifndef ZENTROV_PREPROCESS_CNFHELPER_H
#define ZENTROV_PREPROCESS_CNFHELPER_H

#include "zentrov/terms/term.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <vector>

namespace zent {

class TermManager;

// A Boolean atom is a Boolean term whose symbol is none of and, or, not,
// iff, true and false; a literal is an atom under zero or more nots. Both
// walks borrow the term manager's shared visit marks and leave them clear.
class CnfHelper {
public:
    // Whether a formula is a disjunction of literals read through negations.
    struct ClauseChecker {
        bool result;
        TermManager* mgr;
        hsh::HashMap<const Term*, bool>* memo;
        // True for a negated context.
        std::vector<bool> context;

        int visit(const Term* t, bool preorder);
    };

    // Adds delta to the count of every argument of a connective.
    struct ParentFinder {
        TermManager* mgr;
        hsh::HashMap<const Term*, std::int32_t>* counts;
        std::int32_t delta;

        int visit(const Term* t, bool preorder);
    };

    explicit CnfHelper(TermManager* mgr);
    CnfHelper(const CnfHelper&) = delete;
    CnfHelper& operator=(const CnfHelper&) = delete;

    // Adds (add true) or subtracts the formula's parent occurrences; an entry
    // that falls to 0 is erased.
    void find_parents(const Term* formula, hsh::HashMap<const Term*, std::int32_t>& counts,
                      bool add);
    // Leaves in the memo whether the formula is a clause; a formula already
    // in the memo is not examined again.
    void check_clause(const Term* formula, hsh::HashMap<const Term*, bool>& memo);

private:
    TermManager* mgr_;
    ClauseChecker clause_checker_;
    ParentFinder parent_finder_;
    TermVisitor<ClauseChecker> clause_visitor_;
    TermVisitor<ParentFinder> parent_visitor_;
};

// Boolean atoms and literals as CnfHelper reads them.
bool is_boolean_atom(const TermManager* mgr, const Term* t);
bool is_literal(const TermManager* mgr, const Term* t);

} // namespace zent

#endif
