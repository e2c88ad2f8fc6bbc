// A sorted set of literals shared copy-on-write between proof nodes.
#ifndef ZENTROV_PROOF_PROOFLITSET_H
#define ZENTROV_PROOF_PROOFLITSET_H

#include "zentrov/clause/lit.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zent {
namespace proof {

class ProofLitSet {
public:
    using Lit = dpll::Lit;

    ProofLitSet() : repr_(nullptr) {}
    ProofLitSet(const ProofLitSet& other);
    ProofLitSet& operator=(const ProofLitSet& other);
    ~ProofLitSet();

    bool find(Lit l) const;
    bool empty() const { return !repr_ || repr_->lits.empty(); }
    std::size_t size() const { return repr_ ? repr_->lits.size() : 0; }

    void insert(Lit l);
    void erase(Lit l);
    void clear();
    void swap(ProofLitSet& other);
    // Union.
    void insert(const ProofLitSet& other);
    // Keeps the members that are in other or equal keep.
    void intersect(const ProofLitSet& other, Lit keep);

    // The members in ascending order (empty for the empty set).
    const std::vector<Lit>& lits() const;
    // True when the two sets share their storage.
    bool shares_with(const ProofLitSet& other) const { return repr_ == other.repr_; }

private:
    struct Repr {
        std::vector<Lit> lits;
        std::uint64_t refs;
    };

    // The first position not below l, and whether it holds l.
    bool do_find(Lit l, std::size_t* pos) const;
    // Makes the storage private; true when it changed.
    bool detach_repr();
    void release();

    Repr* repr_;
};

} // namespace proof
} // namespace zent

#endif
