#ifndef CORE_DD_DD_HELD_H
#define CORE_DD_DD_HELD_H

// Holds a referenced diagram and releases it on every way out unless it was taken.

#include "core/dd/dd.h"

class DdHeld {
public:
    DdHeld(DDMgr_ptr dd, DdNode* node) : dd_(dd), node_(node) {}
    ~DdHeld() { reset(nullptr); }
    DdHeld(const DdHeld&) = delete;
    DdHeld& operator=(const DdHeld&) = delete;
    DdNode* get() const { return node_; }
    // Gives the reference to the caller.
    DdNode* take() {
        DdNode* node = node_;
        node_ = nullptr;
        return node;
    }
    // Releases the held diagram and holds the new one.
    void reset(DdNode* node) {
        if (node_ != nullptr) {
            bdd_free(dd_, node_);
        }
        node_ = node;
    }

private:
    DDMgr_ptr dd_;
    DdNode* node_;
};

#endif
