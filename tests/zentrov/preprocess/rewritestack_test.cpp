/*
 * Tests the stack of rewrite steps through a step class that writes each undo and destroy to a log
 * outside the stack. The stack keeps copies, and all copies of a step share that log, so its order
 * shows what a pop did and when. Marks set by push_backtrack_point bound a pop and stay hidden
 * from iteration.
 */
#include "zentrov/preprocess/rewritestack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zent::RewriteStack;
using zent::RewriteStep;

// A step that records what happens to its copies in a shared log.
class LoggedStep : public RewriteStep {
public:
    LoggedStep(std::string name, std::vector<std::string>* log) : name_(name), log_(log) {}
    void undo() override { log_->push_back("undo " + name_); }
    const zent::Term* src() const override { return nullptr; }
    const zent::Term* dst() const override { return nullptr; }
    RewriteStep* new_copy() const override { return new LoggedStep(name_, log_); }
    // Deletes the object itself, so it may only be called on a copy made by new_copy, never on a
    // local step. The log entry comes first because name_ is gone after the delete.
    void destroy() override {
        log_->push_back("destroy " + name_);
        delete this;
    }
    bool is_adhoc() const override { return false; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

std::vector<std::string> names(const RewriteStack& stack) {
    std::vector<std::string> out;
    for (auto it = stack.begin(); it != stack.end(); ++it) {
        // The cast is unchecked and holds only while every step pushed in these tests is a
        // LoggedStep.
        out.push_back(static_cast<LoggedStep*>(*it)->name());
    }
    return out;
}

using Log = std::vector<std::string>;

TEST(RewriteStack, PopUndoesTheStepsSinceTheLastMarkNewestFirst) {
    Log log;
    {
        RewriteStack stack;
        stack.push_rewrite(LoggedStep("a", &log));
        stack.push_backtrack_point();
        stack.push_rewrite(LoggedStep("b", &log));
        stack.push_rewrite(LoggedStep("c", &log));
        EXPECT_EQ(names(stack), (std::vector<std::string>{"a", "b", "c"}));
        stack.pop_backtrack_point();
        EXPECT_EQ(log, (Log{"undo c", "destroy c", "undo b", "destroy b"}));
        EXPECT_EQ(names(stack), (std::vector<std::string>{"a"}));
        log.clear();
        // No mark left: everything goes.
        stack.pop_backtrack_point();
        EXPECT_EQ(log, (Log{"undo a", "destroy a"}));
        log.clear();
        // Popping an empty stack is allowed and does nothing.
        stack.pop_backtrack_point();
        EXPECT_TRUE(log.empty());
        stack.push_rewrite(LoggedStep("d", &log));
    }
    // The destructor frees without undoing.
    EXPECT_EQ(log, (Log{"destroy d"}));
}

TEST(RewriteStack, IterationSkipsMarksAnywhere) {
    // The log is declared before the stack and so outlives it; the stack's destructor still writes
    // to it for the steps left over.
    Log log;
    RewriteStack stack;
    EXPECT_TRUE(stack.begin() == stack.end());
    stack.push_backtrack_point();
    stack.push_backtrack_point();
    // begin must pass over both marks to reach the end, although the stack is not empty.
    EXPECT_TRUE(stack.begin() == stack.end());
    stack.push_rewrite(LoggedStep("a", &log));
    stack.push_backtrack_point();
    stack.push_rewrite(LoggedStep("b", &log));
    stack.push_backtrack_point();
    EXPECT_EQ(names(stack), (std::vector<std::string>{"a", "b"}));
    auto it = stack.begin();
    auto old = it++;
    EXPECT_EQ(static_cast<LoggedStep*>(*old)->name(), "a");
    EXPECT_EQ(static_cast<LoggedStep*>(*it)->name(), "b");
    // The step from b passes the trailing mark and lands on the end.
    EXPECT_TRUE(++it == stack.end());
    // The last pop removed only the top marker.
    stack.pop_backtrack_point();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(names(stack), (std::vector<std::string>{"a", "b"}));
}

TEST(RewriteStack, EachPushStoresItsOwnCopy) {
    Log log;
    RewriteStack stack;
    LoggedStep step("s", &log);
    stack.push_rewrite(step);
    stack.push_rewrite(step);
    auto it = stack.begin();
    RewriteStep* first = *it;
    ++it;
    // Two pushes of one object give two addresses, both different from that of the local step,
    // which the pop must not delete.
    EXPECT_NE(first, *it);
    EXPECT_NE(first, &step);
    stack.pop_backtrack_point();
    EXPECT_EQ(log, (Log{"undo s", "destroy s", "undo s", "destroy s"}));
}

} // namespace
