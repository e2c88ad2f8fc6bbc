/*
 * Keeps owned copies of rewrites in one list, with null entries separating the backtrack levels.
 * Iteration goes forward past the nulls, while popping goes back to the last one and undoes the
 * newest rewrite first.
 */
#include "zentrov/preprocess/rewritestack.h"

namespace zent {

RewriteStack::iterator::iterator(const Steps& steps, std::size_t index)
    : steps_(steps), index_(index), cur_(nullptr) {
    adjust();
    set_cur();
}

RewriteStack::iterator& RewriteStack::iterator::operator++() {
    ++index_;
    adjust();
    set_cur();
    return *this;
}

RewriteStack::iterator RewriteStack::iterator::operator++(int) {
    iterator old(*this);
    ++*this;
    return old;
}

// If nothing but markers is left, the index runs to the size of the list, which makes the iterator
// equal to end().
void RewriteStack::iterator::adjust() {
    while (index_ < steps_.size() && !steps_[index_]) {
        ++index_;
    }
}

void RewriteStack::iterator::set_cur() {
    // At the end cur_ keeps its earlier value and must not be used.
    if (index_ < steps_.size()) {
        cur_ = steps_[index_];
    }
}

RewriteStack::~RewriteStack() {
    for (RewriteStep* step : steps_) {
        if (step) {
            step->destroy();
        }
    }
}

void RewriteStack::push_rewrite(const RewriteStep& step) {
    // Room first, so that a failed allocation leaves no orphaned copy; the
    // room doubles, so that pushes stay amortised constant.
    if (steps_.size() == steps_.capacity()) {
        steps_.reserve(steps_.empty() ? 16 : 2 * steps_.size());
    }
    steps_.push_back(step.new_copy());
}

void RewriteStack::push_backtrack_point() {
    steps_.push_back(nullptr);
}

void RewriteStack::pop_backtrack_point() {
    while (!steps_.empty()) {
        RewriteStep* step = steps_.back();
        steps_.pop_back();
        if (!step) {
            return;
        }
        // The undo has to come before destroy, which frees the step.
        step->undo();
        step->destroy();
    }
}

} // namespace zent
