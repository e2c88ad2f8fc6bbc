// The plug-in interface of an external SAT engine that takes the place of
// the search engine. Integers follow the DIMACS convention: variable v is
// v + 1, a negated literal is negative, and a list ends with a single 0.
// An implementation reports errors by throwing zent::Exception.
#ifndef ZENTROV_DPLL_EXTERNALDPLLINTERFACE_H
#define ZENTROV_DPLL_EXTERNALDPLLINTERFACE_H

#include "zentrov/clause/lit.h"

#include <vector>

namespace zent {
namespace dpll {

class DpllCallbackEvents;

// Variable v is v + 1 across the interface, its negation -(v + 1).
inline int to_dimacs(Lit p) {
    return lit_sign(p) ? -(lit_var(p) + 1) : lit_var(p) + 1;
}
inline Lit from_dimacs(int d) {
    return d > 0 ? make_lit(d - 1) : make_lit(-d - 1, true);
}

class ExternalDpllInterface {
public:
    virtual ~ExternalDpllInterface() {}

    // Adds the clause (0-terminated); in_callback tells whether the solver
    // is inside one of the engine's callbacks. True when accepted.
    virtual bool add_clause(std::vector<int>& clause, bool flag, bool in_callback) = 0;
    // Searches under the assumptions (0-terminated); true when satisfiable.
    // When unsatisfiable the engine may list the failed assumptions.
    virtual bool solve(std::vector<int>& assumptions, std::vector<int>& failed) = 0;
    // 1 true, -1 false, 0 unassigned.
    virtual int model_value(int var) = 0;
    virtual void set_decision_var(int var, bool decision) = 0;
    // A frozen variable must stay in the engine's problem.
    virtual void set_frozen(int var, bool frozen) = 0;
    // Makes the next variable.
    virtual int new_var(bool polarity, bool decision) = 0;
    // Forces a literal the theories imply.
    virtual void enqueue_assignment(int lit) = 0;
    // Drops every clause that mentions the variable.
    virtual void remove_clauses_containing(int var) = 0;
    // The solver's assertions were reset.
    virtual void reset_interface() = 0;
    // Called before a backtrack point is popped, and inside a callback
    // before a clause that is false, of one literal, or unit below the
    // current level is handed over. Does nothing by default.
    virtual void fiver_reset() {}
    // The object through which the engine reports to the solver.
    virtual void set_callback_sink(DpllCallbackEvents* events) = 0;
};

} // namespace dpll
} // namespace zent

#endif
