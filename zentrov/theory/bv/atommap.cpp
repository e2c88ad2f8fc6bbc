/*
 * Keeps a two-way table between theory atoms and the inner engine's signed literals. One map holds
 * an atom's literal, the other finds the atom from the variable number alone, so the sign is
 * recovered by comparing with the stored literal. Adding and removing update both maps together,
 * which the translations rely on.
 */
#include "zentrov/theory/bv/atommap.h"

#include "zentrov/utils/exception.h"

#include <cassert>
#include <cstdlib>

namespace zent {
namespace bv {
namespace lazy {

namespace {

int var_of(BvLit lit) {
    return std::abs(lit) - 2;
}

} // namespace

void AtomMap::add_atom(const Term* atom, BvLit lit) {
    auto known = atom_to_lit_.find(atom);
    if (known != atom_to_lit_.end()) {
        if (known->second != lit && logger_) {
            (*logger_)("BV") << loglevel(1) << "Atom : " << atom->to_shallow_str()
                             << ": already seen with a different clausification" << endlog;
        }
        return;
    }
    const int v = var_of(lit);
    auto owner = var_to_atom_.find(v);
    // Both maps are checked before either is written, so the exception leaves them as they were.
    if (owner != var_to_atom_.end()) {
        throw Exception("BV atom map: variable ")
            << v << " of " << atom->to_shallow_str() << " already stands for "
            << owner->second->to_shallow_str();
    }
    atom_to_lit_.insert(std::make_pair(atom, lit));
    var_to_atom_.insert(std::make_pair(v, atom));
}

void AtomMap::remove_atom(const Term* atom) {
    auto found = atom_to_lit_.find(atom);
    const BvLit lit = found == atom_to_lit_.end() ? l_undef : found->second;
    if (lit != l_undef) {
        var_to_atom_.erase(var_of(lit));
    }
    atom_to_lit_.erase(atom);
}

void AtomMap::remove_vars_from(int first, std::vector<const Term*>& removed) {
    for (const auto& entry : var_to_atom_) {
        if (entry.first >= first) {
            removed.push_back(entry.second);
        }
    }
    // Erasing inside the loop above would invalidate its iteration, hence the second pass.
    for (const Term* atom : removed) {
        remove_atom(atom);
    }
}

BvLit AtomMap::theory_lit_to_satlit(TheoryLit lit) const {
    auto found = atom_to_lit_.find(lit.get_term());
    assert(found != atom_to_lit_.end());
    return lit.is_negated() ? -found->second : found->second;
}

TheoryLit AtomMap::satlit_to_theorylit(BvLit lit) const {
    auto var = var_to_atom_.find(var_of(lit));
    assert(var != var_to_atom_.end());
    const Term* atom = var->second;
    const BvLit own = atom_to_lit_.find(atom)->second;
    // Negated when the signs differ: with -7 stored, literal 7 gives the negated atom and -7 the
    // plain one.
    return TheoryLit(atom, (lit < 0) != (own < 0));
}

} // namespace lazy
} // namespace bv
} // namespace zent
