// Rewrites made by preprocessing, kept so that models can give the removed
// terms their values and backtracking can undo them.
#ifndef ZENTROV_PREPROCESS_REWRITESTACK_H
#define ZENTROV_PREPROCESS_REWRITESTACK_H

#include <cstddef>
#include <vector>

namespace zent {

class Term;

// One recorded rewrite. A step object is freed only through destroy(), the
// counterpart of new_copy().
class RewriteStep {
public:
    virtual ~RewriteStep() = default;
    // Reverts the state change the rewrite made in its component; called
    // once, when the step is popped.
    virtual void undo() = 0;
    // Not ad hoc: the term rewritten away. Ad hoc: the fresh term that
    // stands in its place.
    virtual const Term* src() const = 0;
    // Not ad hoc: the term that stands for the source. Ad hoc: the term that
    // was replaced.
    virtual const Term* dst() const = 0;
    virtual RewriteStep* new_copy() const = 0;
    virtual void destroy() = 0;
    // True when the model keeps the source's value and makes the
    // destination agree; false when the source takes the destination's.
    virtual bool is_adhoc() const = 0;
    virtual bool is_active() const { return true; }
};

// Owned step copies in push order; a null entry marks a backtrack point.
class RewriteStack {
public:
    using Steps = std::vector<RewriteStep*>;

    // Walks the steps from the oldest, skipping markers.
    class iterator {
    public:
        iterator(const Steps& steps, std::size_t index);
        RewriteStep* operator*() const { return cur_; }
        iterator& operator++();
        iterator operator++(int);
        bool operator==(const iterator& other) const {
            return &steps_ == &other.steps_ && index_ == other.index_;
        }
        bool operator!=(const iterator& other) const { return !(*this == other); }

    private:
        void adjust();
        void set_cur();

        const Steps& steps_;
        std::size_t index_;
        RewriteStep* cur_;
    };

    RewriteStack() = default;
    RewriteStack(const RewriteStack&) = delete;
    RewriteStack& operator=(const RewriteStack&) = delete;
    // Frees the steps without undoing them.
    ~RewriteStack();

    // Stores a copy; the caller keeps step.
    void push_rewrite(const RewriteStep& step);
    void push_backtrack_point();
    // Undoes and frees the steps above the topmost marker, newest first, and
    // removes that marker; without a marker, every step.
    void pop_backtrack_point();

    iterator begin() const { return iterator(steps_, 0); }
    iterator end() const { return iterator(steps_, steps_.size()); }

private:
    Steps steps_;
};

} // namespace zent

#endif
