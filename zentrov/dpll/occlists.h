// Occurrence lists indexed by a small integer (a literal code), cleaned
// lazily: an element that leaves a list is only marked dirty in it, and the
// next clean of the list removes every element the predicate calls deleted.
#ifndef ZENTROV_DPLL_OCCLISTS_H
#define ZENTROV_DPLL_OCCLISTS_H

#include <cstddef>
#include <vector>

namespace zent {
namespace dpll {

// Deleted(x) tells whether x has left; Deleted::drop(x) is called for each
// element a clean removes. Vec is a ReallocVector, whose storage is freed
// here.
template <class Idx, class Vec, class Deleted> class OccLists {
public:
    explicit OccLists(const Deleted& deleted = Deleted()) : deleted_(deleted) {}
    OccLists(const OccLists&) = delete;
    OccLists& operator=(const OccLists&) = delete;
    // Frees the lists without touching their elements.
    ~OccLists() {
        for (Vec& v : occs_) {
            v.do_clear(true);
        }
    }

    // Covers idx with an empty list.
    void init(Idx idx) {
        const std::size_t need = static_cast<std::size_t>(idx) + 1;
        if (occs_.size() < need) {
            occs_.resize(need);
            dirty_.resize(need, 0);
        }
    }
    std::size_t size() const { return occs_.size(); }

    Vec& operator[](Idx idx) { return occs_[static_cast<std::size_t>(idx)]; }
    // The list, cleaned first when dirty.
    Vec& lookup(Idx idx) {
        if (dirty_[static_cast<std::size_t>(idx)]) {
            clean(idx);
        }
        return occs_[static_cast<std::size_t>(idx)];
    }
    bool dirty(Idx idx) const { return dirty_[static_cast<std::size_t>(idx)] != 0; }

    void smudge(Idx idx) {
        char& d = dirty_[static_cast<std::size_t>(idx)];
        if (!d) {
            d = 1;
            dirties_.push_back(idx);
        }
    }

    void clean(Idx idx) {
        Vec& v = occs_[static_cast<std::size_t>(idx)];
        std::size_t j = 0;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (deleted_(v[i])) {
                deleted_.drop(v[i]);
            } else {
                v[j++] = v[i];
            }
        }
        v.shrink_to(j);
        dirty_[static_cast<std::size_t>(idx)] = 0;
    }

    // Cleans every list marked dirty.
    void clean_all() {
        for (Idx idx : dirties_) {
            if (static_cast<std::size_t>(idx) < occs_.size() &&
                dirty_[static_cast<std::size_t>(idx)]) {
                clean(idx);
            }
        }
        dirties_.clear();
    }

    // Forgets every dirty mark without cleaning.
    void clear_dirty() {
        for (Idx idx : dirties_) {
            if (static_cast<std::size_t>(idx) < dirty_.size()) {
                dirty_[static_cast<std::size_t>(idx)] = 0;
            }
        }
        dirties_.clear();
    }

    // Frees the lists from idx on (the caller has dropped their elements).
    void shrink(Idx idx) {
        for (std::size_t i = static_cast<std::size_t>(idx); i < occs_.size(); ++i) {
            occs_[i].do_clear(true);
        }
        occs_.resize(static_cast<std::size_t>(idx));
        dirty_.resize(static_cast<std::size_t>(idx));
    }

private:
    std::vector<Vec> occs_;
    std::vector<char> dirty_;
    std::vector<Idx> dirties_;
    Deleted deleted_;
};

} // namespace dpll
} // namespace zent

#endif
