/*
 * Checks zent::FreeCoder, which replaces a term by a new proxy constant when constants that occur
 * nowhere else let the term take whatever value is needed. A session is opened, given formulas and
 * closed, and closing hands back the constraints of proxies whose constants have turned up again.
 * The replacements are recorded on a RewriteStack that the tests read directly. The coder and the
 * stack have separate backtrack points, so a test that undoes replacements must push and pop both.
 */
#include "zentrov/preprocess/freecoder.h"
#include "zentrov/preprocess/freeinputrules.h"
#include "zentrov/terms/termmanager.h"

#include "tests/zentrov/simplify/simplifytesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using simplifytesting::text;
using zent::FreeCoder;
using zent::RewriteStack;
using zent::Term;

class FreeCoderTest : public simplifytesting::Simplifying {
protected:
    // The parameter sort is taken from the argument. The same name and argument give the same term
    // again, on which pointer comparisons in the tests rely.
    const Term* pred(const char* name, const Term* arg) {
        const zent::DataType* t = arg->get_symbol()->get_output_type();
        const zent::Symbol* p = tm.make_symbol(name, tm.get_function_type({t}, tm.get_bool_type()));
        return tm.make_uninterpreted_function(p, {arg});
    }
    // One session over f; out receives the restored constraints.
    const Term* session(const Term* f, const Term** out = nullptr) {
        coder.open_session();
        const Term* g = coder(f);
        const Term* restored = nullptr;
        // Filled in through a reference; with nothing to restore it becomes the term true, not
        // null.
        coder.close_session(restored);
        if (out) {
            *out = restored;
        }
        return g;
    }
    // Lists the replaced terms from the oldest step on, including steps that are no longer active.
    std::vector<const Term*> replaced() const {
        std::vector<const Term*> out;
        for (auto it = stack.begin(); it != stack.end(); ++it) {
            out.push_back((*it)->dst());
        }
        return out;
    }
    // The name depends only on the id of the replaced term, so a term gets the same proxy again
    // after backtracking. Null means that no such proxy was declared.
    const Term* proxy_of(const Term* t) {
        const std::string name = ".free_" + std::to_string(t->get_id()) + "_";
        const zent::Symbol* s = tm.get_signature()->get_symbol(name.c_str());
        return s ? tm.make_constant(s) : nullptr;
    }

    // Declared before the coder, which keeps a pointer to it and is therefore destroyed first.
    RewriteStack stack;
    FreeCoder coder{&tm, &stack};
};

// Whether a term is declared replaceable when it stands alone under an
// uninterpreted predicate; z also occurs elsewhere, so it is never free.
TEST_F(FreeCoderTest, ReplaceabilityRules) {
    const Term* x = bv_var("x", 8);
    const Term* y = bv_var("y", 8);
    const Term* z = bv_var("z", 8);
    const Term* p = bool_var("p");
    const Term* q = bool_var("q");
    const Term* i = int_var("i");
    const Term* j = int_var("j");
    const zent::DataType* arr = tm.get_array_type(tm.get_bv_type(8), tm.get_bv_type(8));
    const Term* a = var("a", arr);
    struct Case {
        const char* what;
        std::function<const Term*()> term;
        // Tells whether this very term must be replaced; replaced subterms do not count.
        bool replaceable;
    };
    // A term qualifies if its free constants can bring it to every value of its sort. x + z
    // reaches a target t with x = t - z, but x & z cannot set a bit that z lacks, and x <u z is
    // never true for z = 0. A factor of 3 is odd and can be inverted modulo 256, while x * 4 gives
    // only multiples of 4 and x + x only even values. An if-then-else with a free condition can
    // always choose its free branch; a condition over z may force the other one.
    const std::vector<Case> cases = {
        {"x + y", [&] { return tm.make_bv_add(x, y); }, true},
        {"x + x", [&] { return raw([&] { return tm.make_bv_add(x, x); }); }, false},
        {"x & x", [&] { return raw([&] { return tm.make_bv_and(x, x); }); }, true},
        {"x & z", [&] { return tm.make_bv_and(x, z); }, false},
        {"x + z", [&] { return tm.make_bv_add(x, z); }, true},
        {"x * 3", [&] { return tm.make_bv_mul(x, bv(3, 8)); }, true},
        {"3 * x", [&] { return tm.make_bv_mul(bv(3, 8), x); }, true},
        {"x * 4", [&] { return tm.make_bv_mul(x, bv(4, 8)); }, false},
        {"x * y", [&] { return tm.make_bv_mul(x, y); }, true},
        {"x * x", [&] { return raw([&] { return tm.make_bv_mul(x, x); }); }, false},
        {"x <u 5", [&] { return tm.make_bv_ult(x, bv(5, 8)); }, true},
        {"x <u z", [&] { return tm.make_bv_ult(x, z); }, false},
        {"x <u y", [&] { return tm.make_bv_ult(x, y); }, true},
        {"x urem y", [&] { return tm.make_bv_urem(x, y); }, false},
        {"x srem y", [&] { return tm.make_bv_srem(x, y); }, false},
        {"zext x", [&] { return tm.make_bv_zero_extend(8, x); }, false},
        {"sext x", [&] { return tm.make_bv_sign_extend(8, x); }, false},
        {"x ++ y", [&] { return tm.make_bv_concat(x, y); }, true},
        {"x[5:2]", [&] { return tm.make_bv_extract(5, 2, x); }, true},
        {"x = z", [&] { return tm.make_equal(x, z); }, true},
        {"i = j", [&] { return tm.make_equal(i, j); }, false},
        {"p iff q", [&] { return tm.make_iff(p, q); }, false},
        {"p and q", [&] { return tm.make_and(p, q); }, true},
        {"ite(p, x, z)", [&] { return tm.make_term_ite(p, x, z); }, true},
        {"ite(p, z, x)", [&] { return tm.make_term_ite(p, z, x); }, true},
        {"ite(r(z), x, z)", [&] { return tm.make_term_ite(pred("r", z), x, z); }, false},
        {"a[z]", [&] { return tm.make_array_read(a, z); }, true},
        {"a[z := x]", [&] { return tm.make_array_write(a, z, x); }, false},
    };
    for (const Case& c : cases) {
        // A new coder for each case, because x and y would no longer be fresh once an earlier case
        // had used them.
        RewriteStack own_stack;
        FreeCoder own(&tm, &own_stack);
        const Term* t = c.term();
        // The id makes the predicate's name differ from term to term, as the argument sorts differ
        // too. A Boolean term is first turned into the bit-vector 1 or 0.
        const std::string holds = "holds" + std::to_string(t->get_id());
        const Term* under = t->get_symbol()->get_output_type() == tm.get_bool_type()
                                ? pred(holds.c_str(), tm.make_term_ite(t, bv(1, 8), bv(0, 8)))
                                : pred(holds.c_str(), t);
        // Gives z a second occurrence, which keeps it from being free.
        const Term* f = tm.make_and(under, pred("uses", z));
        own.open_session();
        own(f);
        bool found = false;
        for (auto it = own_stack.begin(); it != own_stack.end(); ++it) {
            // Terms are shared, so comparing pointers finds exactly the term under test.
            found = found || (*it)->dst() == t;
        }
        EXPECT_EQ(found, c.replaceable) << c.what;
    }
}

TEST_F(FreeCoderTest, ArraysStayWhileModelsAreBuilt) {
    const zent::DataType* arr = tm.get_array_type(tm.get_bv_type(8), tm.get_bv_type(8));
    const Term* read = tm.make_array_read(var("a", arr), bv(1, 8));
    // The third argument turns on model building. Without it, a read from a free array is
    // replaceable, as the a[z] case above shows.
    FreeCoder models(&tm, &stack, true);
    models.open_session();
    EXPECT_EQ(models(pred("holds", read)), pred("holds", read));
}

TEST_F(FreeCoderTest, FormulaWithoutFreeConstantsIsUnchanged) {
    const Term* p = bool_var("p");
    // Each of p and q occurs twice. The formula is equivalent to q, but occurrences count here,
    // not meaning.
    const Term* f =
        tm.make_and(tm.make_or(p, bool_var("q")), tm.make_or(tm.make_not(p), bool_var("q")));
    const Term* restored = nullptr;
    EXPECT_EQ(session(f, &restored), f);
    EXPECT_TRUE(replaced().empty());
    EXPECT_EQ(restored, tm.make_true());
}

TEST_F(FreeCoderTest, ConjunctionOfFreshConstantsBecomesOneProxy) {
    const Term* f = tm.make_and(bool_var("a"), bool_var("b"));
    const Term* g = session(f);
    // One step covers the whole conjunction; a and b get no steps of their own.
    ASSERT_EQ(replaced(), std::vector<const Term*>{f});
    EXPECT_EQ(std::string(g->get_symbol()->get_name()),
              ".free_" + std::to_string(f->get_id()) + "_");
    EXPECT_EQ((*stack.begin())->src(), g);
    EXPECT_TRUE((*stack.begin())->is_adhoc());
    EXPECT_TRUE(coder.is_proxy_for_unconstrained_term(g));
}

// Session 1: x + y = 5 with fresh x and y; session 2 mentions x, which
// restores the sum's and then the equation's constraint.
TEST_F(FreeCoderTest, LaterSessionRestoresConstraints) {
    const Term* x = bv_var("x", 8);
    const Term* y = bv_var("y", 8);
    const Term* sum = tm.make_bv_add(x, y);
    const Term* eq = tm.make_equal(sum, bv(5, 8));
    // Set before the first session, so that the pops at the end undo both sessions.
    stack.push_backtrack_point();
    coder.push_backtrack_point();
    const Term* g = session(eq);
    const Term* p1 = proxy_of(sum);
    const Term* p2 = proxy_of(eq);
    ASSERT_TRUE(p1 && p2);
    EXPECT_EQ(g, p2);
    // The inner sum goes first, so the second step replaces p1 = 5 and not the original equation.
    // The name of p2 still comes from the id of the original.
    EXPECT_EQ(replaced(), (std::vector<const Term*>{sum, tm.make_equal(p1, bv(5, 8))}));
    EXPECT_TRUE(coder.child_still_frees_parent_in_current_session(x, p1));

    const Term* restored = nullptr;
    const Term* later = pred("uses", x);
    EXPECT_EQ(session(later, &restored), later);
    // Session 1 asserted only p2. With x + y = p1 and (p1 = 5) iff p2, the formula again says x +
    // y = 5. The sum comes first, since the equation's constraint is written over p1.
    const Term* want = tm.make_and(tm.make_and(tm.make_true(), tm.make_equal(sum, p1)),
                                   tm.make_iff(tm.make_equal(p1, bv(5, 8)), p2));
    EXPECT_EQ(restored, want) << text(restored);
    // Restoring leaves the steps on the stack and only marks them inactive.
    for (auto it = stack.begin(); it != stack.end(); ++it) {
        EXPECT_FALSE((*it)->is_active()) << text((*it)->src());
    }
    EXPECT_FALSE(coder.child_still_frees_parent_in_current_session(x, p1));
    EXPECT_FALSE(coder.is_proxy_for_unconstrained_term(x));
    // Restoration mode never counts a non-constant or numeral argument.
    zent::BVFreeCoderTest rules(&tm, &coder);
    EXPECT_FALSE(rules(sum, false));

    // A second call in one session restores nothing more.
    coder.open_session();
    // y belongs to the same sum, whose constraint was already given back when x appeared, so
    // neither call has anything left to restore.
    coder(pred("uses", y));
    coder(pred("again", x));
    coder.close_session(restored);
    EXPECT_EQ(restored, tm.make_true());

    // After the pop x and y are fresh again and the same proxies return.
    stack.pop_backtrack_point();
    coder.pop_backtrack_point();
    // The verdict on the sum was popped as well and returns only when a session looks at it again.
    EXPECT_FALSE(coder.is_replaceable(sum));
    EXPECT_EQ(session(eq), p2);
    // Two steps and not four, because the pop removed those of the first session.
    EXPECT_EQ(replaced().size(), 2u);
}

// A constant asserted alone has appeared: it is never free again.
TEST_F(FreeCoderTest, ConstantAssertedAloneIsNotFreeLater) {
    const Term* c = bool_var("c");
    EXPECT_EQ(session(c), c);
    // Would be replaced by a proxy if c were still fresh, as the last test shows.
    const Term* n = tm.make_not(c);
    EXPECT_EQ(session(n), n);
    EXPECT_TRUE(replaced().empty());
}

TEST_F(FreeCoderTest, RestoringTheConstantsOfATerm) {
    const Term* a = bool_var("a");
    const Term* b = bool_var("b");
    const Term* f = tm.make_and(a, b);
    const Term* proxy = session(f);
    // A term that mentions no replaced constant has nothing to restore.
    EXPECT_EQ(coder.restore_constraints_of(bool_var("other")), tm.make_true());
    // The negation is searched for its constants, and a leads to the proxy of a and b. The
    // constraint ties that proxy to the conjunction it stands for.
    EXPECT_EQ(coder.restore_constraints_of(tm.make_not(a)),
              tm.make_and(tm.make_true(), tm.make_iff(f, proxy)));
    // The constraint is handed out once; asking again for a yields true.
    EXPECT_EQ(coder.restore_constraints_of(a), tm.make_true());
}

// The constants of a term whose constraints were restored (an assumption)
// are known to the engine: no later session takes them for free inputs,
// until the backtrack point they were restored in is popped.
TEST_F(FreeCoderTest, RestoredConstantsAreNotFreeLater) {
    const Term* c = bool_var("c");
    const Term* n = tm.make_not(c);
    coder.push_backtrack_point();
    // No proxy depends on c yet, so the result is true, but the call still records c as seen.
    EXPECT_EQ(coder.restore_constraints_of(c), tm.make_true());
    EXPECT_EQ(session(n), n);
    EXPECT_TRUE(replaced().empty());
    // Only the coder is popped: no replacement was recorded since the push, so the stack has
    // nothing to undo.
    coder.pop_backtrack_point();
    const Term* again = session(n);
    EXPECT_EQ(again, proxy_of(n));
}

} // namespace
