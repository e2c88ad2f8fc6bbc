// The correspondence between the theory atoms of the lazy bit-vector solver
// and the literals of its inner search engine.
#ifndef ZENTROV_THEORY_BV_ATOMMAP_H
#define ZENTROV_THEORY_BV_ATOMMAP_H

#include "zentrov/terms/term.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/bv/bvlit.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <vector>

namespace zent {
namespace bv {
namespace lazy {

// Atoms are stored unnegated; the literal of an atom may be negative.
// Invariants: every mapped atom with literal l owns the entry of variable
// |l| - 2 (a constant literal counts as variable -1), and a variable stands
// for at most one atom.
class AtomMap {
public:
    AtomMap() : logger_(nullptr) {}
    AtomMap(const AtomMap&) = delete;
    AtomMap& operator=(const AtomMap&) = delete;

    // An atom mapped already keeps its first literal; a different one is
    // reported in the log. Raises zent::Exception when the literal's
    // variable stands for another atom.
    void add_atom(const Term* atom, BvLit lit);
    // An atom that is not mapped leaves the map unchanged.
    void remove_atom(const Term* atom);
    // Removes every atom whose variable is first or above (variables the
    // engine dropped) and appends it to removed.
    void remove_vars_from(int first, std::vector<const Term*>& removed);
    bool is_mapped(const Term* atom) const { return atom_to_lit_.find(atom) != atom_to_lit_.end(); }
    // The atom of the literal must be mapped.
    BvLit theory_lit_to_satlit(TheoryLit lit) const;
    // The variable of the literal must be mapped.
    TheoryLit satlit_to_theorylit(BvLit lit) const;
    // Whether the variable stands for an atom.
    bool has_var(int var) const { return var_to_atom_.find(var) != var_to_atom_.end(); }
    bool empty() const { return atom_to_lit_.empty(); }
    // Not owned; may be null.
    void set_logger(Logger* logger) { logger_ = logger; }

private:
    hsh::HashMap<const Term*, BvLit> atom_to_lit_;
    hsh::HashMap<int, const Term*> var_to_atom_;
    Logger* logger_;
};

} // namespace lazy
} // namespace bv
} // namespace zent

#endif
