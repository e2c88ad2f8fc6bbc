/*
 * Checks the exact sequence of callback calls a TermVisitor makes, and the state of its visit
 * marks once a walk ends. A Recorder logs calls and can answer skip or stop or throw at a chosen
 * term, while the fixture supplies small terms to walk. The tests pass a walk-once flag to the
 * constructor and a clean-up flag to visit(), and some lend their own mark vector to inspect it
 * afterwards.
 */
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using zent::Term;
using zent::TermManager;
using zent::TermVisitor;
using zent::VisitAnswer;

namespace {

// Records "+name" for a pre-visit and "-name" for a post-visit.
struct Recorder {
    VisitAnswer visit(const Term* t, bool previsit) {
        std::string name = t->get_arity() == 0 ? t->get_symbol()->get_name() : t->to_shallow_str();
        // The call is logged before the answer is chosen, so a pre-visit that stops or throws
        // still appears in the list.
        calls.push_back((previsit ? "+" : "-") + name);
        if (previsit && t == skip) {
            return zent::SKIP_CHILDREN;
        }
        if (previsit && t == stop) {
            return zent::STOP_VISIT;
        }
        if (previsit && t == fail) {
            throw std::runtime_error("callback failed");
        }
        return zent::VISIT_CHILDREN;
    }
    std::vector<std::string> calls;
    const Term* skip = nullptr;
    const Term* stop = nullptr;
    const Term* fail = nullptr;
};

class ZentTermVisitor : public ::testing::Test {
protected:
    // f repeats the child a, to show the walk-once flag, while g has two distinct children, to
    // show the order. g is made last, which the mark size tests rely on.
    ZentTermVisitor() {
        const zent::DataType* t = tm.get_simple_type("T", false);
        a = tm.make_constant(tm.make_symbol("a", t));
        x = tm.make_constant(tm.make_symbol("x", t));
        y = tm.make_constant(tm.make_symbol("y", t));
        f = tm.make_uninterpreted_function(tm.make_symbol("f", tm.get_function_type({t, t}, t)),
                                           {a, a});
        g = tm.make_uninterpreted_function(tm.make_symbol("g", tm.get_function_type({t, t}, t)),
                                           {x, y});
    }
    using Calls = std::vector<std::string>;

    TermManager tm;
    const Term* a;
    const Term* x;
    const Term* y;
    const Term* f;
    const Term* g;
};

TEST_F(ZentTermVisitor, ConstantRootIsVisitedTwice) {
    Recorder r;
    TermVisitor<Recorder> v(&r, true);
    v.visit(a, true);
    EXPECT_EQ(r.calls, (Calls{"+a", "-a"}));
}

TEST_F(ZentTermVisitor, ChildrenAreWalkedLastToFirst) {
    Recorder r;
    TermVisitor<Recorder> v(&r, true);
    v.visit(g, true);
    EXPECT_EQ(r.calls, (Calls{"+(g _ _)", "+y", "-y", "+x", "-x", "-(g _ _)"}));
}

TEST_F(ZentTermVisitor, VisitOnceHandlesARepeatedChildOnce) {
    Recorder once;
    TermVisitor<Recorder> v1(&once, true);
    v1.visit(f, true);
    EXPECT_EQ(once.calls, (Calls{"+(f _ _)", "+a", "-a", "-(f _ _)"}));

    Recorder every;
    TermVisitor<Recorder> v2(&every, false);
    v2.visit(f, true);
    EXPECT_EQ(every.calls, (Calls{"+(f _ _)", "+a", "-a", "+a", "-a", "-(f _ _)"}));
}

TEST_F(ZentTermVisitor, SkipAndStopAnswers) {
    Recorder skip;
    skip.skip = g;
    TermVisitor<Recorder> v1(&skip, true);
    v1.visit(g, true);
    // Skipping drops x and y but keeps the post-visit of g; stopping, below, drops that as well.
    EXPECT_EQ(skip.calls, (Calls{"+(g _ _)", "-(g _ _)"}));

    std::vector<bool> marks;
    Recorder stop;
    stop.stop = g;
    TermVisitor<Recorder> v2(&stop, true, &marks);
    v2.visit(g, true);
    EXPECT_EQ(stop.calls, (Calls{"+(g _ _)"}));
    for (bool bit : marks) {
        EXPECT_FALSE(bit);
    }
}

TEST_F(ZentTermVisitor, WalksWithoutCleanUpShareTheirMarks) {
    const Term* h = tm.make_uninterpreted_function(g->get_symbol(), {g, a});
    Recorder r;
    TermVisitor<Recorder> v(&r, true);
    v.visit(g, false);
    r.calls.clear();
    v.visit(h, false);
    // h prints as "(g _ _)" too, so these outer calls belong to h. Its child g is still marked
    // from the first walk and produces no call.
    EXPECT_EQ(r.calls, (Calls{"+(g _ _)", "+a", "-a", "-(g _ _)"}));
    r.calls.clear();
    v.visit(h, false);
    EXPECT_TRUE(r.calls.empty());

    Recorder clean;
    TermVisitor<Recorder> w(&clean, true);
    w.visit(g, true);
    clean.calls.clear();
    w.visit(h, true);
    // With clean-up the second walk starts afresh: h, a, g, y and x, two calls for each, make 10.
    EXPECT_EQ(clean.calls.size(), 10u);
}

TEST_F(ZentTermVisitor, LentMarksGrowAndAreLeftCleanAfterAnException) {
    std::vector<bool> marks(4, false);
    Recorder r;
    // The throw comes after g and y were marked, so there are bits to clear.
    r.fail = x;
    TermVisitor<Recorder> v(&r, true, &marks);
    EXPECT_THROW(v.visit(g, true), std::runtime_error);
    // g has the largest id here; its bits were the first written.
    EXPECT_EQ(marks.size(), std::max<std::size_t>(8, 2 * g->get_id() + 2));
    for (bool bit : marks) {
        EXPECT_FALSE(bit);
    }
    r.fail = nullptr;
    r.calls.clear();
    v.visit(g, true);
    EXPECT_EQ(r.calls.size(), 6u);

    v.set_previsited(a, true);
    // A term owns bits 2 * id and 2 * id + 1, and the odd one records the pre-visit. An id of 5
    // would use bits 10 and 11, hence the size 2 * id + 2 above.
    EXPECT_TRUE(marks[2 * a->get_id() + 1]);
    v.set_previsited(a, false);
    EXPECT_FALSE(marks[2 * a->get_id() + 1]);
}

// Enabled, the cleaner clears both bits of the listed terms only, never
// grows the vector and empties the list; disabled, it leaves everything.
TEST_F(ZentTermVisitor, CacheCleanerClearsListedTermsOnly) {
    for (bool enabled : {true, false}) {
        // One short of holding both bits of g: its odd bit lies just past the end, so the cleaner
        // has to check the bound.
        const std::size_t size = 2 * g->get_id() + 1;
        std::vector<bool> marks(size, true);
        std::vector<const Term*> listed{a, g};
        { zent::CacheCleaner cleaner(enabled, &marks, &listed); }
        EXPECT_EQ(size, marks.size());
        EXPECT_EQ(enabled ? 0u : 2u, listed.size());
        for (std::size_t i = 0; i < size; ++i) {
            const bool cleared = i / 2 == a->get_id() || i / 2 == g->get_id();
            EXPECT_EQ(!(enabled && cleared), marks[i]) << "bit " << i;
        }
    }
}

TEST_F(ZentTermVisitor, DeepTermsDoNotUseTheCallStack) {
    const zent::Symbol* s =
        tm.make_symbol("s", tm.get_function_type({tm.get_integer_type()}, tm.get_integer_type()));
    const Term* t = tm.make_number(0);
    for (int i = 0; i < 200000; ++i) {
        t = tm.make_uninterpreted_function(s, {t});
    }
    // The visitor is a template, so a callback needs no base class, just a matching visit().
    struct Counter {
        VisitAnswer visit(const Term*, bool previsit) {
            count += previsit ? 1 : 0;
            return zent::VISIT_CHILDREN;
        }
        int count = 0;
    } counter;
    TermVisitor<Counter> v(&counter, true);
    v.visit(t, true);
    // 200000 applications plus the innermost number 0, counted on the pre-visit.
    EXPECT_EQ(counter.count, 200001);
}

TEST(ZentTermVisitorBase, DefaultCallbackDescends) {
    TermManager tm;
    zent::TermVisitorCallback base;
    TermVisitor<zent::TermVisitorCallback> v(&base, true);
    v.visit(tm.make_true(), true);
    EXPECT_EQ(base.visit(tm.make_true(), true), zent::VISIT_CHILDREN);
}

} // namespace
