#ifndef CORE_COMPILE_DEPENDENCY_SET_UNION_H
#define CORE_COMPILE_DEPENDENCY_SET_UNION_H

// A set being gathered from the results of walks that may raise a library error: the part
// gathered so far is released when an error leaves the walk.

#include "core/set/set.h"

class SetUnion {
public:
    SetUnion() = default;
    ~SetUnion() { Set_ReleaseSet(set_); }
    SetUnion(const SetUnion&) = delete;
    SetUnion& operator=(const SetUnion&) = delete;

    // Takes the set over.
    void add(Set_t more) {
        set_ = Set_Union(set_, more);
        Set_ReleaseSet(more);
    }
    void add_member(node_ptr member) { set_ = Set_AddMember(set_, member); }
    // The set, still owned here.
    Set_t get() const { return set_; }
    // Releases the set held and takes the new one over.
    void reset(Set_t set) {
        Set_ReleaseSet(set_);
        set_ = set;
    }
    // The set, now the caller's.
    Set_t release() {
        Set_t result = set_;
        set_ = Set_MakeEmpty();
        return result;
    }

private:
    Set_t set_ = Set_MakeEmpty();
};

#endif
