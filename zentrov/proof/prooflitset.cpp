/*
 * Keeps a set of literals as a sorted vector behind a reference count, so copying a set copies one
 * pointer. Lookups search the shared vector directly, while a change first calls detach_repr,
 * which copies the vector if another set still uses it. A null repr_ and a vector without members
 * both mean the empty set.
 */
#include "zentrov/proof/prooflitset.h"

#include <algorithm>
#include <iterator>

namespace zent {
namespace proof {

ProofLitSet::ProofLitSet(const ProofLitSet& other) : repr_(other.repr_) {
    if (repr_) {
        ++repr_->refs;
    }
}

ProofLitSet& ProofLitSet::operator=(const ProofLitSet& other) {
    // Counting the new storage before releasing the old keeps it alive when both are the same, as
    // in self-assignment.
    if (other.repr_) {
        ++other.repr_->refs;
    }
    release();
    repr_ = other.repr_;
    return *this;
}

ProofLitSet::~ProofLitSet() {
    release();
}

void ProofLitSet::release() {
    if (repr_ && --repr_->refs == 0) {
        delete repr_;
    }
    repr_ = nullptr;
}

bool ProofLitSet::do_find(Lit l, std::size_t* pos) const {
    if (!repr_) {
        *pos = 0;
        return false;
    }
    const std::vector<Lit>& v = repr_->lits;
    // With members 2, 5 and 9, looking for 5 gives position 1 and true; looking for 6 gives
    // position 2 and false.
    auto it = std::lower_bound(v.begin(), v.end(), l);
    *pos = static_cast<std::size_t>(it - v.begin());
    return it != v.end() && *it == l;
}

bool ProofLitSet::find(Lit l) const {
    std::size_t pos;
    return do_find(l, &pos);
}

bool ProofLitSet::detach_repr() {
    if (!repr_) {
        repr_ = new Repr{{}, 1};
        return true;
    }
    if (repr_->refs == 1) {
        return false;
    }
    --repr_->refs;
    repr_ = new Repr{repr_->lits, 1};
    return true;
}

void ProofLitSet::insert(Lit l) {
    if (!repr_) {
        repr_ = new Repr{{l}, 1};
        return;
    }
    std::size_t pos;
    if (do_find(l, &pos)) {
        return;
    }
    // The private copy keeps the order, so the position found in the shared vector still fits.
    detach_repr();
    repr_->lits.insert(repr_->lits.begin() + static_cast<std::ptrdiff_t>(pos), l);
}

void ProofLitSet::erase(Lit l) {
    std::size_t pos;
    if (!do_find(l, &pos)) {
        return;
    }
    detach_repr();
    repr_->lits.erase(repr_->lits.begin() + static_cast<std::ptrdiff_t>(pos));
}

void ProofLitSet::clear() {
    if (empty()) {
        return;
    }
    detach_repr();
    repr_->lits.clear();
}

void ProofLitSet::swap(ProofLitSet& other) {
    std::swap(repr_, other.repr_);
}

void ProofLitSet::insert(const ProofLitSet& other) {
    if (empty()) {
        *this = other;
        return;
    }
    if (other.empty() || repr_ == other.repr_) {
        return;
    }
    detach_repr();
    std::vector<Lit> merged;
    merged.reserve(repr_->lits.size() + other.repr_->lits.size());
    std::set_union(repr_->lits.begin(), repr_->lits.end(), other.repr_->lits.begin(),
                   other.repr_->lits.end(), std::back_inserter(merged));
    repr_->lits.swap(merged);
}

void ProofLitSet::intersect(const ProofLitSet& other, Lit keep) {
    detach_repr();
    std::vector<Lit>& v = repr_->lits;
    std::size_t out = 0;
    // Compacts in place: out never passes the element being read, and the members stay sorted.
    for (Lit l : v) {
        if (l == keep || other.find(l)) {
            v[out++] = l;
        }
    }
    v.resize(out);
}

const std::vector<dpll::Lit>& ProofLitSet::lits() const {
    static const std::vector<dpll::Lit> none;
    return repr_ ? repr_->lits : none;
}

} // namespace proof
} // namespace zent
