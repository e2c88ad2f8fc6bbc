// Unsat cores: the asserted formulas behind the clauses of the search, and
// the subset of them that an unsatisfiable check needed, taken from the
// refutation or from an external Boolean core extractor.
#ifndef ZENTROV_PROOF_UNSATCORESTORE_H
#define ZENTROV_PROOF_UNSATCORESTORE_H

#include "zentrov/clause/clause.h"
#include "zentrov/proof/dpllproof.h"
#include "zentrov/terms/term.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"

#include <string>
#include <vector>

namespace zent {

class DpllSolver;

// Finds a core of a propositional problem in DIMACS numbering. Each clause
// comes with a group number (0 for clauses that may be used freely); the
// extractor puts the groups of an unsatisfiable subset into core_groups,
// which is empty on the call, and answers false when it fails.
class BooleanUnsatCoreExtractor {
public:
    virtual ~BooleanUnsatCoreExtractor();
    virtual bool operator()(const std::vector<std::vector<int>>& clauses,
                            const std::vector<int>& groups, std::vector<int>& core_groups) = 0;
};

// The hypothesis clauses of one resolution proof, in the order of an
// iterative depth-first walk; one clause reference held for each entry.
class CNFUnsatCoreStore {
public:
    using iterator = std::vector<const dpll::Clause*>::const_iterator;

    // Takes one reference of root.
    explicit CNFUnsatCoreStore(dpll::proof::BooleanResolutionChain* root);
    CNFUnsatCoreStore(const CNFUnsatCoreStore&) = delete;
    CNFUnsatCoreStore& operator=(const CNFUnsatCoreStore&) = delete;
    ~CNFUnsatCoreStore();

    iterator begin();
    iterator end();

private:
    void compute();

    dpll::proof::BooleanResolutionChain* root_chain;
    std::vector<const dpll::Clause*> hyp_clauses;
    bool computed;
};

class UnsatCoreStore {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    using iterator = hsh::HashSet<const Term*>::const_iterator;

    explicit UnsatCoreStore(DpllSolver* dpll);
    UnsatCoreStore(const UnsatCoreStore&) = delete;
    UnsatCoreStore& operator=(const UnsatCoreStore&) = delete;
    // Releases the recorded clauses; the extractor is not destroyed.
    ~UnsatCoreStore();

    void add_formula(const Term* f);
    // Attributes c to the formula added last and takes one reference of c;
    // a clause made after a backtrack point with no formula above it is not
    // recorded.
    void add_clause(const dpll::Clause* c);
    // The formula added last is false: it alone is the core until popped.
    void set_trivial_unsat_core();
    void push_backtrack_point();
    // Forgets the formulas and clauses above the innermost backtrack point.
    void pop_backtrack_point();
    // Null selects cores from the refutation. Not owned.
    void set_external_core_extractor(BooleanUnsatCoreExtractor* extractor);
    // A new search makes a core computed from the last one stale; a trivial
    // core stays.
    void new_search();

    // Compute the core first when it is not up to date.
    iterator begin();
    iterator end();

    // The DIMACS form of c without the literals over the skipped variables,
    // sorted ascending (engine variable v is DIMACS variable v + 1).
    static void clause_to_dimacs(const dpll::Clause* c, const hsh::HashSet<int>& skip,
                                 std::vector<int>& out);

private:
    void compute();
    void compute_from_proof();
    void compute_external();
    void clear_core();

    DpllSolver* dpll_solver;
    hsh::HashSet<const Term*> core;
    int trivial_index;
    std::vector<const Term*> formulas;
    hsh::HashMap<const dpll::Clause*, const Term*> clause_origin;
    // The clauses recorded for each entry of formulas, at the same position:
    // a formula asserted twice keeps the clauses of its lower assertion
    // when the upper one is popped.
    std::vector<std::vector<const dpll::Clause*>> formula_clauses;
    bool core_computed;
    BooleanUnsatCoreExtractor* extractor;
};

} // namespace zent

#endif
