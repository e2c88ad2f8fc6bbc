// The clauses told to the ghost filter, by literal, so that the search and
// the theory layer can ask whether a variable or an assigned literal still
// matters for them: a ghost is one whose told clauses are all satisfied
// already.
#ifndef ZENTROV_DPLL_GHOSTFILTER_H
#define ZENTROV_DPLL_GHOSTFILTER_H

#include "zentrov/clause/clause.h"
#include "zentrov/clause/lit.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <vector>

namespace zent {

class DpllSolver;

namespace dpll {

class GhostFilter {
public:
    // One record of the undo log: 1 marks a backtrack point; another odd
    // value is a told clause's address with bit 0 set; an even value 2v says
    // that variable v was marked never-ghost.
    using UndoInfo = std::uint64_t;

    explicit GhostFilter(DpllSolver* solver);
    GhostFilter(const GhostFilter&) = delete;
    GhostFilter& operator=(const GhostFilter&) = delete;
    ~GhostFilter();

    // Every told clause with v is satisfied; a variable in no told clause is
    // a ghost unless marked never-ghost.
    bool is_ghost(int v) const;
    // Every told clause with the assigned literal p was satisfied by another
    // literal assigned before p.
    bool is_ghost(Lit p, bool check_never) const;
    // The told clauses with p, or null when p is in none ever told.
    const std::vector<Clause*>* get_clauses_of(Lit p) const;

    void tell_clause(Clause* c);
    void retract_lemma(Clause* c);
    void set_never_ghost(int v);
    void push_backtrack_point();
    // Undoes everything since the matching push.
    void pop_backtrack_point();

private:
    bool point_open() const { return !undo_.empty(); }

    DpllSolver* solver_;
    std::vector<std::vector<Clause*>> occs_;
    hsh::HashSet<int> never_ghost_;
    hsh::HashSet<Clause*> retracted_;
    std::vector<UndoInfo> undo_;
};

} // namespace dpll
} // namespace zent

#endif
