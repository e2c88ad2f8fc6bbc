// Iterative walks over term graphs with a callback before and after the
// children of every term.
#ifndef ZENTROV_TERMS_TERMVISITOR_H
#define ZENTROV_TERMS_TERMVISITOR_H

#include "zentrov/terms/term.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zent {

enum VisitAnswer : std::int32_t {
    STOP_VISIT = 0,
    SKIP_CHILDREN = 1,
    VISIT_CHILDREN = 2,
};

// Base for callbacks called through a pointer; the visitor itself calls
// visit() on any type.
class TermVisitorCallback {
public:
    virtual ~TermVisitorCallback() = default;
    virtual VisitAnswer visit(const Term*, bool) { return VISIT_CHILDREN; }
};

// A scope guard over a mark vector of two bits per term id (2i and 2i+1):
// when enabled, its destructor clears both bits of every listed term, without
// growing the vector, and empties the list.
class CacheCleaner {
public:
    CacheCleaner(bool enabled, std::vector<bool>* marks, std::vector<const Term*>* marked)
        : enabled_(enabled), marks_(marks), marked_(marked) {}
    CacheCleaner(const CacheCleaner&) = delete;
    CacheCleaner& operator=(const CacheCleaner&) = delete;
    ~CacheCleaner() {
        if (!enabled_) {
            return;
        }
        for (const Term* t : *marked_) {
            const std::uint64_t bit = 2 * t->get_id();
            for (std::uint64_t b = bit; b < bit + 2 && b < marks_->size(); ++b) {
                (*marks_)[b] = false;
            }
        }
        marked_->clear();
    }

private:
    bool enabled_;
    std::vector<bool>* marks_;
    std::vector<const Term*>* marked_;
};

// Callback::visit(term, previsit) answers a VisitAnswer. Marks hold two bits
// per term id: 2i is set once the term is done (visit-once mode), 2i+1 once
// it is pre-visited. A lent mark vector is used in place of the visitor's own
// and is neither freed nor shrunk.
template <class Callback> class TermVisitor {
public:
    TermVisitor(Callback* callback, bool visit_once, std::vector<bool>* marks = nullptr)
        : callback_(callback), visit_once_(visit_once), marks_(marks ? marks : &own_marks_) {}
    TermVisitor(const TermVisitor&) = delete;
    TermVisitor& operator=(const TermVisitor&) = delete;

    // With clean_up the marks of the walk are cleared however it ends (also
    // by an exception of the callback); without, a later walk on this
    // visitor skips every term already done.
    void visit(const Term* root, bool clean_up) {
        CacheCleaner cleaner(clean_up, marks_, &visited_);
        std::vector<const Term*> stack;
        stack.push_back(root);
        while (!stack.empty()) {
            const Term* t = stack.back();
            if (visit_once_ && is_done(t)) {
                stack.pop_back();
                continue;
            }
            if (!is_previsited(t)) {
                int answer = callback_->visit(t, true);
                set_previsited(t, true);
                visited_.push_back(t);
                if (answer == STOP_VISIT) {
                    return;
                }
                if (answer != SKIP_CHILDREN && push_children(t, stack)) {
                    continue;
                }
            }
            stack.pop_back();
            int answer = callback_->visit(t, false);
            if (visit_once_) {
                set_bit(t, 2 * t->get_id(), true);
            } else {
                set_previsited(t, false);
            }
            if (answer == STOP_VISIT) {
                return;
            }
        }
    }

    void set_previsited(const Term* t, bool value) { set_bit(t, 2 * t->get_id() + 1, value); }

private:
    bool read_bit(std::uint64_t bit) const { return bit < marks_->size() && (*marks_)[bit]; }
    bool is_done(const Term* t) const { return read_bit(2 * t->get_id()); }
    bool is_previsited(const Term* t) const { return read_bit(2 * t->get_id() + 1); }

    void set_bit(const Term* t, std::uint64_t bit, bool value) {
        std::uint64_t first = 2 * t->get_id();
        std::size_t n = marks_->size();
        if (first >= n) {
            marks_->resize(std::max<std::uint64_t>(2 * n, first + 2), false);
        }
        (*marks_)[bit] = value;
    }

    // Pushes the children still to walk, first to last; false when none.
    bool push_children(const Term* t, std::vector<const Term*>& stack) const {
        bool pushed = false;
        std::uint64_t arity = t->get_arity();
        for (std::uint64_t i = 0; i < arity; ++i) {
            const Term* child = t->get_child(i);
            if (visit_once_ && is_done(child)) {
                continue;
            }
            stack.push_back(child);
            pushed = true;
        }
        return pushed;
    }

    Callback* callback_;
    bool visit_once_;
    std::vector<bool> own_marks_;
    std::vector<bool>* marks_;
    std::vector<const Term*> visited_;
};

// Visits each distinct subterm of root once, depth first, on a stack and a
// seen set of the caller's (both emptied first). visit(u) answers
// VISIT_CHILDREN to go on into u's arguments, SKIP_CHILDREN to leave them
// and STOP_VISIT to end the walk; false when the walk was stopped.
template <class Seen, class Visit>
bool walk_distinct_subterms(const Term* root, std::vector<const Term*>& stack, Seen& seen,
                            Visit&& visit) {
    stack.clear();
    seen.clear();
    stack.push_back(root);
    while (!stack.empty()) {
        const Term* u = stack.back();
        stack.pop_back();
        if (!seen.insert(u).second) {
            continue;
        }
        const VisitAnswer answer = visit(u);
        if (answer == STOP_VISIT) {
            stack.clear();
            return false;
        }
        if (answer == VISIT_CHILDREN) {
            for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
                stack.push_back(u->get_child(i));
            }
        }
    }
    return true;
}

} // namespace zent

#endif
