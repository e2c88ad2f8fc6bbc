// The callback of model enumeration: each model found is reported to it, and
// it may hand the search new clauses.
#ifndef ZENTROV_DPLL_ALLSATMODELFOUNDHOOK_H
#define ZENTROV_DPLL_ALLSATMODELFOUNDHOOK_H

#include "zentrov/terms/theorylit.h"

#include <vector>

namespace zent {

class AllSatModelFoundHook {
public:
    virtual ~AllSatModelFoundHook();
    // One model as literals of the important atoms; false stops the
    // enumeration.
    virtual bool operator()(const std::vector<TheoryLit>& model) const;
    virtual bool has_new_clauses() const;
    // Fills clause with the next new clause.
    virtual void get_new_clause(std::vector<TheoryLit>& clause) const;
};

} // namespace zent

#endif
