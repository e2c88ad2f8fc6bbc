/*
 * Checks how a propagator takes facts from the top of a conjunction as substitutions, rewrites the
 * formula with them and repeats until nothing changes or a limit is met. The first tests feed
 * small formulas and compare the result, the recorded rewrite steps and the stored values by
 * pointer, so expected terms must come from the same term manager. The oracle class then draws
 * random Boolean and bit-vector facts and tries all assignments to show that satisfiability and
 * models survive. The differential class adds integers and arrays and compares the propagator with
 * a plain loop built from its own search, ordering and rewriting steps. Where scopes are used, the
 * rewrite stack and the propagator are pushed and popped together.
 */
#include "zentrov/preprocess/toplevelpropagator.h"
#include "zentrov/preprocess/tpsubst.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/terminationtest.h"

#include "tests/zentrov/simplify/simplifytesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using simplifytesting::text;
using zent::QNumber;
using zent::RewriteStack;
using zent::Term;
using zent::ToplevelPropagator;

// The base class supplies the term manager, so it exists before the members below take its
// address. The finders are registered in the constructor body, when prop is already built; a
// propagator without finders substitutes nothing.
class ToplevelTest : public simplifytesting::Simplifying {
protected:
    ToplevelTest() { zent::tpsubst::register_standard_substitutions(&prop); }

    // Builds a unary application whose result has the type of its argument, so calls nest:
    // app("g", app("f", x)) is well typed for an integer x.
    const Term* app(const char* name, const Term* arg) {
        const zent::DataType* t = arg->get_symbol()->get_output_type();
        const zent::Symbol* f = tm.make_symbol(name, tm.get_function_type({t}, t));
        return tm.make_uninterpreted_function(f, {arg});
    }
    const Term* eq(const Term* a, const Term* b) {
        return raw([&] { return tm.make_equal(a, b); });
    }
    const Term* conj(std::initializer_list<const Term*> facts) {
        const Term* f = nullptr;
        for (const Term* t : facts) {
            f = f ? tm.make_and(f, t) : t;
        }
        return f;
    }
    // Reads the sources from the rewrite stack, not from the propagator. Steps whose substitution
    // was lost stay listed, inactive, so this tells what was recorded and is_substituted tells
    // what still holds.
    std::vector<const Term*> substituted_terms() const {
        std::vector<const Term*> out;
        for (auto it = stack.begin(); it != stack.end(); ++it) {
            out.push_back((*it)->src());
        }
        return out;
    }

    // Must stay declared before prop, which is given its address when it is initialised.
    RewriteStack stack;
    ToplevelPropagator prop{&tm, &stack, true};
};

// One fact per case and the substitution the standard finders draw from it
// (null var: none).
TEST_F(ToplevelTest, FindersOnSingleFacts) {
    const Term* x = int_var("x");
    const Term* y = int_var("y");
    const Term* i = int_var("i");
    const Term* r = real_var("r");
    const Term* p = bool_var("p");
    const Term* q = bool_var("q");
    const Term* bx = bv_var("bx", 8);
    const Term* c16 = bv(0x1234, 16);
    const Term* b1 = bv_var("b1", 1);
    const Term* m1 = num(-1);
    struct Case {
        const char* what;
        const Term* fact;
        const Term* var;
        // Held as a function so that the loop can build the expected term inside raw. It is empty
        // in the cases without a variable and must not be called there.
        std::function<const Term*()> value;
    };
    // The table covers the choice of side and the solving for a variable. In i = r the real r
    // goes, since an integer constant cannot stand for every real. From x + 2y = 7 comes x = -1 *
    // (2y) + 7, and from y + (-1)x = 3 comes x = y - 3. The extensions keep the low byte of
    // 0x1234, which is 0x34; only the substitution is compared, although the high byte 0x12 means
    // that no bx satisfies the fact. In x + x = 4 and x = f(x), the value would contain x itself.
    const std::vector<Case> cases = {
        {"x = 5", eq(x, num(5)), x, [&] { return num(5); }},
        {"5 = x", eq(num(5), x), x, [&] { return num(5); }},
        {"x = y", eq(x, y), x, [&] { return y; }},
        {"i = r", eq(i, r), r, [&] { return i; }},
        {"not p", tm.make_not(p), p, [&] { return tm.make_false(); }},
        {"p", p, p, [&] { return tm.make_true(); }},
        {"not (p iff q)", raw([&] { return tm.make_not(tm.make_iff(p, q)); }), p,
         [&] { return tm.make_not(q); }},
        {"zext(bx) = c", eq(tm.make_bv_zero_extend(8, bx), c16), bx, [&] { return bv(0x34, 8); }},
        {"sext(bx) = c", eq(tm.make_bv_sign_extend(8, bx), c16), bx, [&] { return bv(0x34, 8); }},
        {"not (b = 0)", raw([&] { return tm.make_not(tm.make_equal(b1, bv(0, 1))); }), b1,
         [&] { return bv(1, 1); }},
        {"not (b = 1)", raw([&] { return tm.make_not(tm.make_equal(bv(1, 1), b1)); }), b1,
         [&] { return bv(0, 1); }},
        {"x + 2y = 7",
         raw([&] { return tm.make_equal(tm.make_plus(x, tm.make_times(num(2), y)), num(7)); }), x,
         [&] { return tm.make_plus(tm.make_times(m1, tm.make_times(num(2), y)), num(7)); }},
        {"y + (-1)x = 3",
         raw([&] { return tm.make_equal(tm.make_plus(y, tm.make_times(m1, x)), num(3)); }), x,
         [&] { return tm.make_plus(y, num(-3)); }},
        {"x + 3 = 2y",
         raw([&] { return tm.make_equal(tm.make_plus(x, num(3)), tm.make_times(num(2), y)); }), x,
         [&] { return tm.make_plus(num(-3), tm.make_times(num(2), y)); }},
        {"x + x = 4", raw([&] { return tm.make_equal(tm.make_plus(x, x), num(4)); }), nullptr,
         nullptr},
        {"r + i = 3/2", raw([&] { return tm.make_equal(tm.make_plus(r, i), num(3, 2)); }), nullptr,
         nullptr},
        {"x = f(x)", eq(x, app("f", x)), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Each case gets its own stack and propagator: many cases reuse x, and a substitution left
        // by an earlier case would rewrite x before the finder saw it.
        RewriteStack own_stack;
        ToplevelPropagator own(&tm, &own_stack, true);
        zent::tpsubst::register_standard_substitutions(&own);
        // With a limit of one iteration, the recorded steps come from the fact itself and not from
        // what the rewriting made of it.
        own(c.fact, 1);
        std::vector<const Term*> got;
        for (auto it = own_stack.begin(); it != own_stack.end(); ++it) {
            got.push_back((*it)->src());
        }
        if (!c.var) {
            // The message is evaluated only when the expectation fails, so front() is not called
            // on an empty vector.
            EXPECT_TRUE(got.empty()) << c.what << ": substituted " << text(got.front());
            continue;
        }
        // An assertion and not an expectation, because got[0] is read next.
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0], c.var) << c.what;
        const Term* want = raw(c.value);
        EXPECT_EQ(own.get_subst_value(c.var), want)
            << c.what << ": got " << text(own.get_subst_value(c.var)) << ", expected "
            << text(want);
    }
}

// x0 = 0 and x(i+1) = x(i) + 1: every value comes out as the numeral i.
TEST_F(ToplevelTest, SuccessorValuesFoldToNumerals) {
    const int n = 7;
    std::vector<const Term*> x;
    for (int i = 0; i < n; ++i) {
        x.push_back(int_var(("x" + std::to_string(i)).c_str()));
    }
    const Term* f = tm.make_equal(x[0], num(0));
    for (int i = 0; i + 1 < n; ++i) {
        f = tm.make_and(f, tm.make_equal(x[i + 1], tm.make_plus(x[i], num(1))));
    }
    // A limit of zero means no bound. Values are rewritten by one another: x1 = x0 + 1 becomes 1,
    // then x2 = x1 + 1 becomes 2, up to 6 for x6. Each equality is used up by its own
    // substitution, which leaves true.
    EXPECT_EQ(prop(f, 0), tm.make_true());
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(prop.get_subst_value(x[i]), num(i))
            << "x" << i << ": " << text(prop.get_subst_value(x[i]));
    }
}

// x(i+1) = x(i) + 1 without an anchor, then x(n-1) <= x0: each value is one
// constant plus a numeral, and the last fact becomes false.
TEST_F(ToplevelTest, SuccessorValuesWithoutAnAnchorStayLinear) {
    const int n = 9;
    std::vector<const Term*> x;
    for (int i = 0; i < n; ++i) {
        x.push_back(int_var(("x" + std::to_string(i)).c_str()));
    }
    const Term* f = nullptr;
    for (int i = 0; i + 1 < n; ++i) {
        const Term* step = tm.make_equal(x[i + 1], tm.make_plus(x[i], num(1)));
        f = f ? tm.make_and(f, step) : step;
    }
    // Whichever constant stays free, x8 exceeds x0 by 8, so x8 <= x0 reduces to a comparison of
    // numerals that fails.
    f = tm.make_and(f, tm.make_leq(x[n - 1], x[0]));
    EXPECT_EQ(prop(f, 0), tm.make_false());
    int substituted = 0;
    for (int i = 0; i < n; ++i) {
        const Term* v = prop.get_subst_value(x[i]);
        // A null value marks the constant that was not substituted. The test does not fix which of
        // the nine it is.
        if (!v) {
            continue;
        }
        ++substituted;
        // Requires a flat sum of two leaves, such as k + 3, and rules out a nest such as ((k + 1)
        // + 1) + 1, which would grow with the chain. The symbol is tested first, so that the
        // children are read only from a sum.
        const bool sum = v->get_symbol() == tm.get_integer_sum_symbol();
        EXPECT_TRUE(sum && v->get_child(0)->get_arity() == 0 && v->get_child(1)->get_arity() == 0)
            << "x" << i << ": " << text(v);
    }
    // Eight equalities link nine constants, so eight are substituted and one remains.
    EXPECT_EQ(substituted, n - 1);
}

TEST_F(ToplevelTest, ProtectedTermsAreNotChosen) {
    const Term* x = int_var("x");
    const Term* y = int_var("y");
    const Term* r = real_var("r");
    const Term* i = int_var("i");
    prop.set_protected(x);
    prop.set_protected(r);
    // In x = y the protected x forces the other direction, y := x. In r = i only r could be taken,
    // as the integer i cannot stand for a real, so with r protected the fact gives nothing.
    prop(tm.make_and(eq(x, y), eq(r, i)), 1);
    EXPECT_EQ(substituted_terms(), std::vector<const Term*>{y});
    EXPECT_EQ(prop.get_subst_value(y), x);
    EXPECT_FALSE(prop.is_substituted(r));
    // Protection also holds against a numeral on the other side and lasts across calls.
    prop(eq(x, num(5)), 0);
    EXPECT_FALSE(prop.is_substituted(x));
}

TEST_F(ToplevelTest, ExtractFactsIntroduceNamedConstants) {
    const Term* x = bv_var("x16", 16);
    const Term* e = tm.make_bv_extract(7, 4, x);
    const Term* c = bv(9, 4);
    // The equality fixes bits 7 to 4 of x. The other bits are free, so they get fresh constants,
    // and x becomes the concatenation of 8 high bits, the 4 bits of value 9 and 4 low bits.
    prop(eq(e, c), 1);
    // The fresh names carry the id of the extract term and the bit range they cover, so two
    // different extracts do not share a constant.
    const std::string stem = ".ruw" + std::to_string(e->get_id()) + "_";
    const zent::Symbol* hs = tm.get_signature()->get_symbol((stem + "15_8").c_str());
    const zent::Symbol* ls = tm.get_signature()->get_symbol((stem + "3_0").c_str());
    // A symbol that was not introduced is looked up as null, so both are asserted before constants
    // are made from them.
    ASSERT_TRUE(hs && ls);
    const Term* high = tm.make_constant(hs);
    const Term* low = tm.make_constant(ls);
    // The shape matters as well as the value: the terms are compared by pointer, so the
    // concatenation has to nest to the left as written here.
    EXPECT_EQ(prop.get_subst_value(x), tm.make_bv_concat(tm.make_bv_concat(high, c), low));

    // The whole width: no fresh constant.
    const Term* z = bv_var("z16", 16);
    const Term* whole = raw([&] { return tm.make_bv_extract(15, 0, z); });
    prop(eq(whole, bv(3, 16)), 1);
    EXPECT_EQ(prop.get_subst_value(z), bv(3, 16));
    const std::string whole_stem = ".ruw" + std::to_string(whole->get_id()) + "_";
    // Searches all names of the signature, because the test cannot know which bit range a wrongly
    // made constant would carry. rfind with position 0 returns 0 exactly when the name begins with
    // the stem.
    for (const auto& entry : *tm.get_signature()) {
        EXPECT_NE(std::string(entry.first).rfind(whole_stem, 0), 0u) << entry.first;
    }
}

TEST_F(ToplevelTest, ArrayReadsKeepTheirEquality) {
    const Term* a = var("a", tm.get_array_type(tm.get_integer_type(), tm.get_integer_type()));
    const Term* b = var("b", tm.get_array_type(tm.get_integer_type(), tm.get_integer_type()));
    const Term* z = int_var("z");
    const Term* i = int_var("i");
    const Term* v = int_var("v");
    prop.register_substitution(zent::SymbolTag::EQ, new zent::tpsubst::ArrayReadEqSubst());
    const Term* a2 = tm.make_array_read(a, num(2));
    const Term* fact = eq(a2, num(5));
    const Term* use = tm.make_leq(tm.make_plus(a2, z), num(3));
    const Term* got = prop(tm.make_and(fact, use), 0);
    // The read a[2] is replaced by 5 in the other fact, while its own equality is conjoined again
    // at the end. Dropping that equality would lose what is known about the array.
    EXPECT_EQ(got, tm.make_and(tm.make_leq(tm.make_plus(num(5), z), num(3)), fact)) << text(got);
    // The restated read is no lasting substitution, and it is protected. Without the protection,
    // the next iteration would find the same equality again and, with no limit, the loop could go
    // on for ever.
    EXPECT_FALSE(prop.is_substituted(a2));
    EXPECT_TRUE(prop.is_protected(a2));

    // Neither fact is a read at a numeral index equal to a numeral: the first has the index i, the
    // second has a read on both sides. The read a[2] in the second is not turned into 5, since the
    // earlier call kept no substitution for it.
    const std::vector<const Term*> unchanged = {
        eq(tm.make_array_read(a, i), num(5)),
        eq(tm.make_array_read(a, num(2)), tm.make_array_read(b, num(3))),
    };
    for (const Term* f : unchanged) {
        EXPECT_EQ(prop(f, 0), f) << text(f);
    }
    // A free constant on the other side is taken by the plain equality, but
    // with model generation the array read stays in the problem.
    const Term* defined = eq(tm.make_array_read(b, num(7)), v);
    // Leaves v alone although it is a free constant, since the read b[7] must remain visible in
    // the problem.
    EXPECT_EQ(prop(defined, 0), defined);
    EXPECT_FALSE(prop.is_substituted(v));
    RewriteStack plain_stack;
    ToplevelPropagator plain{&tm, &plain_stack, false};
    zent::tpsubst::register_standard_substitutions(&plain);
    plain(defined, 0);
    EXPECT_TRUE(plain.is_substituted(v));
}

// The candidates x := y + 1 and y := x - 1 each mention the other's source, so applying both would
// never end. With y's candidate erased, x keeps its value and y stays free; the second fact then
// says y = (y + 1) - 1.
TEST_F(ToplevelTest, CyclesAreBrokenByErasingOneCandidate) {
    const Term* x = int_var("x");
    const Term* y = int_var("y");
    const Term* y1 = tm.make_plus(y, num(1));
    const Term* first = eq(x, y1);
    const Term* second = eq(y, tm.make_plus(x, num(-1)));
    prop(raw([&] { return tm.make_and(first, second); }), 1);
    EXPECT_EQ(substituted_terms(), std::vector<const Term*>{x});
    EXPECT_EQ(prop.get_subst_value(x), y1);
    EXPECT_FALSE(prop.is_substituted(y));
}

TEST_F(ToplevelTest, IterationLimit) {
    const Term* p = bool_var("p");
    const Term* q = bool_var("q");
    // Two iterations are needed: p becomes true first, which turns the clause into q, and only
    // then is q itself a fact. A limit of 1 therefore returns q without substituting it.
    const Term* f = tm.make_and(p, tm.make_or(tm.make_not(p), q));
    EXPECT_EQ(prop(f, 1), q);
    EXPECT_FALSE(prop.is_substituted(q));

    // Zero and negative limits both mean no bound, so the second iteration takes q as well and
    // leaves true.
    for (int limit : {0, -1}) {
        RewriteStack own_stack;
        ToplevelPropagator own(&tm, &own_stack, true);
        zent::tpsubst::register_standard_substitutions(&own);
        EXPECT_EQ(own(f, limit), tm.make_true()) << limit;
        EXPECT_TRUE(own.is_substituted(q)) << limit;
    }

    // A formula without a substitutable fact costs one iteration.
    std::ostringstream out;
    zent::Logger logger;
    logger.set_stream(out);
    logger.set_verbosity(2);
    logger.enable_section("TOPLEVELPROP");
    prop.set_logger(&logger);
    const Term* clause = tm.make_or(bool_var("r"), bool_var("s"));
    EXPECT_EQ(prop(clause, 0), clause);
    // The log holds one line per iteration. A single line shows that an unchanged formula ends the
    // loop, without a second pass to confirm it.
    EXPECT_EQ(out.str(), "TOPLEVELPROP - iter: 0\n");
}

TEST_F(ToplevelTest, TheFirstFactAboutAConstantWins) {
    const Term* x = int_var("x");
    const Term* y = int_var("y");
    const Term* first = eq(x, num(1));
    const Term* second = eq(x, y);
    // Built in raw so that the two facts reach the search as written, the numeral one first.
    const Term* f = raw([&] { return tm.make_and(first, second); });
    const Term* got = prop(f, 1);
    EXPECT_EQ(prop.get_subst_value(x), num(1));
    EXPECT_FALSE(prop.is_substituted(y));
    // The losing fact is not dropped: x is replaced in it, which leaves 1 = y. That would be a
    // substitution for y in the next iteration, hence the limit of 1.
    EXPECT_EQ(got, tm.make_equal(num(1), y)) << text(got);
}

TEST_F(ToplevelTest, ConstantsOfEarlierCallsStayTiedToTheirValues) {
    const Term* x = int_var("x");
    const Term* z = int_var("z");
    const Term* p = bool_var("p");
    const Term* q = bool_var("q");
    // These two calls only make the propagator see x, z, p and q. Their results are already given
    // out with the constants in them, so a later substitution for x or p must leave an equality
    // behind to bind those earlier uses.
    prop(tm.make_leq(x, z), 0);
    prop(tm.make_or(p, q), 0);
    EXPECT_EQ(prop(tm.make_and(eq(x, num(5)), tm.make_leq(z, x)), 0),
              tm.make_and(tm.make_leq(z, num(5)), tm.make_equal(x, num(5))));
    // The same for a Boolean: p := not q is recorded and restated as p iff not q.
    const Term* got = prop(raw([&] { return tm.make_not(tm.make_iff(p, q)); }), 0);
    EXPECT_EQ(got, tm.make_iff(p, tm.make_not(q))) << text(got);
    // A later formula sees the substitution.
    EXPECT_EQ(prop(tm.make_leq(x, z), 0), tm.make_leq(num(5), z));
}

TEST_F(ToplevelTest, WithoutFindersNothingChanges) {
    // The stack may be null: the propagator then has nowhere to record steps. Without finders, the
    // first iteration leaves the formula as it was, so limit 0 still ends.
    ToplevelPropagator bare(&tm, nullptr, false);
    const Term* x = int_var("x");
    const Term* f = tm.make_and(eq(x, num(1)), bool_var("p"));
    EXPECT_EQ(bare(f, 0), f);
    EXPECT_FALSE(bare.is_substituted(x));
}

TEST_F(ToplevelTest, PopForgetsSubstitutionsAndSeenConstants) {
    const Term* x = int_var("x");
    // The stack holds the steps and the propagator holds the substitutions and the seen constants.
    // Both must enter and leave a scope together, or steps would outlive their substitutions.
    stack.push_backtrack_point();
    prop.push_backtrack_point();
    prop(eq(x, num(5)), 0);
    EXPECT_TRUE(prop.is_substituted(x));
    stack.pop_backtrack_point();
    prop.pop_backtrack_point();
    EXPECT_FALSE(prop.is_substituted(x));
    // x was first seen after the push: no restated equality now.
    EXPECT_EQ(prop(eq(x, num(7)), 0), tm.make_true());
    // Shows that the new value is stored and that the 5 of the popped scope has not rewritten the
    // fact into 5 = 7.
    EXPECT_EQ(prop.get_subst_value(x), num(7));
}

// A conjunction of facts that becomes the very conjunction that a negated
// fact denies makes the formula false: no later iteration runs on it.
TEST_F(ToplevelTest, AConjunctionMeetingItsNegationMakesTheFormulaFalse) {
    const Term* x0 = int_var("x0");
    const Term* x1 = int_var("x1");
    const Term* x2 = int_var("x2");
    const Term* p = bool_var("p");
    // With x1 := 5 the facts x0 <= x1 and x1 <= x2 become exactly this conjunction, which the
    // formula also denies.
    const Term* denied = tm.make_and(tm.make_leq(x0, num(5)), tm.make_leq(num(5), x2));
    const Term* pair = tm.make_and(tm.make_leq(x0, x1), tm.make_leq(x1, x2));
    // Also stands negated in the clause with p, which the same substitution reduces to p. A
    // further iteration on the facts would take p.
    const Term* fixed = eq(x1, num(5));
    const Term* f = tm.make_and(tm.make_and(pair, tm.make_not(denied)),
                                tm.make_and(fixed, tm.make_or(tm.make_not(fixed), p)));
    EXPECT_EQ(prop(f, 0), tm.make_false());
    // Only x1 may have a step: p became a fact in the same rewriting that made the formula false.
    EXPECT_EQ(substituted_terms(), std::vector<const Term*>{x1});
}

// A conjunction left with one fact gives back that fact as the simplifier
// normalises it, which may be a new fact: here one with a substitution.
TEST_F(ToplevelTest, AConjunctionLeftWithOneFactGivesItBackNormalised) {
    const Term* w = bv_var("w", 3);
    const Term* r = bool_var("r");
    // For an unsigned word, w < 1 means w = 0. The term is built in raw so that it starts out as a
    // comparison, from which no substitution is drawn.
    const Term* below_one = raw([&] { return tm.make_bv_ult(w, bv(1, 3)); });
    const Term* f = raw([&] { return tm.make_and(below_one, r); });
    // The first iteration takes r and leaves the comparison alone in the conjunction. Normalised
    // to w = 0, it gives the substitution of the next iteration, and nothing remains.
    EXPECT_EQ(prop(f, 0), tm.make_true());
    EXPECT_EQ(prop.get_subst_value(w), bv(0, 3));
}

// Throws at the first poll: the rewriting of the first iteration.
struct StopAtOnce : zent::TerminationTest {
    void operator()() const override { throw terminated("stop"); }
};

TEST_F(ToplevelTest, StepsOfLostSubstitutionsAreInactive) {
    const Term* x = int_var("x");
    const Term* y = int_var("y");
    StopAtOnce stop;
    prop.set_termination_test(&stop);
    // Remembered so that the test can see that the propagator leaves the manager's type checking
    // as it found it, also when it is left by an exception.
    const bool typechecking = tm.is_typechecking_enabled();
    EXPECT_THROW(prop(tm.make_and(eq(x, num(1)), eq(y, num(2))), 0),
                 zent::TerminationTest::terminated);
    EXPECT_EQ(tm.is_typechecking_enabled(), typechecking);
    // The same test object would stop the next call as well.
    prop.set_termination_test(nullptr);
    // Both steps were recorded before the rewriting threw. They stay on the stack, but their
    // substitutions are gone, so they must no longer count as active.
    ASSERT_EQ(substituted_terms().size(), 2u);
    for (auto it = stack.begin(); it != stack.end(); ++it) {
        EXPECT_FALSE((*it)->is_active()) << text((*it)->src());
    }

    // An overwrite undone by a pop leaves the older step inactive as well.
    stack.push_backtrack_point();
    prop.push_backtrack_point();
    prop(eq(x, num(3)), 0);
    // The steps of independent substitutions come in no fixed order: x's is found by its source.
    const zent::RewriteStep* step_of_x = nullptr;
    for (auto it = stack.begin(); it != stack.end(); ++it) {
        // The stopped call has recorded a step for x too, so the source alone does not single out
        // a step. The first one met is examined and must be the active one with value 3.
        if ((*it)->src() == x && step_of_x == nullptr) {
            step_of_x = *it;
        }
    }
    ASSERT_NE(step_of_x, nullptr);
    EXPECT_TRUE(step_of_x->is_active());
    EXPECT_EQ(step_of_x->dst(), num(3));
    stack.pop_backtrack_point();
    prop.pop_backtrack_point();
    for (auto it = stack.begin(); it != stack.end(); ++it) {
        EXPECT_FALSE((*it)->is_active()) << text((*it)->src());
    }
}

TEST_F(ToplevelTest, OccursTest) {
    const Term* x = int_var("x");
    const Term* y = int_var("y");
    const Term* fx = app("f", x);
    const Term* late = int_var("late");
    // A term counts as occurring in itself.
    EXPECT_TRUE(prop.occurs(x, x, false));
    EXPECT_TRUE(prop.occurs(x, tm.make_plus(app("g", fx), y), false));
    EXPECT_FALSE(prop.occurs(y, fx, false));
    // Asked with both values of the last argument, which must not change the answer, only how it
    // is found.
    EXPECT_FALSE(prop.occurs(late, fx, false));
    EXPECT_FALSE(prop.occurs(late, fx, true));
    // The term looked for may be an application and need not be a constant.
    EXPECT_TRUE(prop.occurs(fx, app("g", fx), true));
}

// ---- Oracle: random facts over Booleans and small bit-vectors --------------

class ToplevelOracle : public ToplevelTest {
protected:
    // The fixed seed gives every test of this class the same start on every run. Adding, removing
    // or moving a draw changes all formulas after it, so a failure seen before may then no longer
    // show up.
    std::mt19937 rng{4711};
    std::vector<const Term*> bools{bool_var("p0"), bool_var("p1"), bool_var("p2")};
    // Small on purpose: three Booleans, two words of 3 bits and one single bit make 10 bits, so
    // every assignment can be tried even when extracts add fresh constants.
    std::vector<const Term*> words{bv_var("w0", 3), bv_var("w1", 3)};
    const Term* bit = bv_var("b0", 1);

    // Uniform over 0 to n - 1. n must be at least 1, since the distribution needs a range that is
    // not empty.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // At depth 0 only the first two cases can be drawn, a constant or a numeral, which ends the
    // recursion, also the one that goes through boolean. The order in which C++ evaluates the two
    // operands is open, so another compiler may build other formulas from the same seed.
    const Term* word(int depth) {
        int k = depth <= 0 ? pick(2) : pick(7);
        switch (k) {
        case 0:
            return words[pick(2)];
        case 1:
            return bv(pick(8), 3);
        case 2:
            return tm.make_bv_add(word(depth - 1), word(depth - 1));
        case 3:
            return tm.make_bv_and(word(depth - 1), word(depth - 1));
        case 4:
            return tm.make_bv_not(word(depth - 1));
        case 5:
            return tm.make_bv_mul(word(depth - 1), bv(pick(8), 3));
        default:
            return tm.make_term_ite(boolean(depth - 1), word(depth - 1), word(depth - 1));
        }
    }

    const Term* boolean(int depth) {
        // The three cases left at depth 0 call at most word(0), which is a leaf.
        int k = depth <= 0 ? pick(3) : pick(6);
        switch (k) {
        case 0:
            return bools[pick(3)];
        case 1:
            return tm.make_equal(word(0), word(0));
        case 2:
            return tm.make_bv_ult(word(0), word(0));
        case 3:
            return tm.make_not(boolean(depth - 1));
        case 4:
            return tm.make_or(boolean(depth - 1), boolean(depth - 1));
        default:
            return tm.make_and(boolean(depth - 1), boolean(depth - 1));
        }
    }

    // Aims at the finders: a draw from 0 to 8 gives a shape that one of them looks for, on either
    // side of the equality where that matters, and 9 gives an arbitrary formula without such a
    // shape in mind.
    const Term* fact() {
        const Term* p = bools[pick(3)];
        const Term* w = words[pick(2)];
        switch (pick(10)) {
        case 0:
            return p;
        case 1:
            return tm.make_not(p);
        case 2:
            return tm.make_iff(p, boolean(1));
        case 3:
            return tm.make_not(tm.make_iff(p, boolean(1)));
        case 4:
            return pick(2) ? tm.make_equal(w, word(1)) : tm.make_equal(word(1), w);
        case 5: {
            // Draws a valid bit range of a 3-bit word, with h from 0 to 2 and l from 0 to h. For h
            // = 2 and l = 1 the width is 2 and the numeral is one of 0 to 3.
            unsigned long h = pick(3);
            unsigned long l = pick(static_cast<int>(h) + 1);
            return tm.make_equal(tm.make_bv_extract(h, l, w),
                                 bv(pick(1 << (h - l + 1)), h - l + 1));
        }
        // The numeral is any 4-bit one, so many of these facts have no solution. For 9, binary
        // 1001, the low bits suggest w = 1, but neither extension of that word gives 9. The
        // rewritten fact must then remain and be false.
        case 6:
            return tm.make_equal(pick(2) ? tm.make_bv_zero_extend(1, w)
                                         : tm.make_bv_sign_extend(1, w),
                                 bv(pick(16), 4));
        case 7:
            return tm.make_not(tm.make_equal(bit, bv(pick(2), 1)));
        case 8:
            return tm.make_equal(tm.make_bv_extract(0, 0, w), bit);
        default:
            return boolean(2);
        }
    }

    const Term* formula() {
        const Term* f = fact();
        // The count is drawn once, at the start of the loop, so a formula has one to four facts.
        for (int n = pick(4); n > 0; --n) {
            f = tm.make_and(f, fact());
        }
        return f;
    }

    // The asserted inputs and the propagated outputs are equisatisfiable,
    // and every model of the outputs, extended with the substitutions,
    // satisfies the inputs.
    void check(ToplevelPropagator& prop, const std::vector<const Term*>& inputs,
               const std::vector<const Term*>& outputs) {
        const Term* in = tm.make_true();
        const Term* out = tm.make_true();
        for (const Term* f : inputs) {
            in = tm.make_and(in, f);
        }
        for (const Term* f : outputs) {
            out = tm.make_and(out, f);
        }
        std::vector<const Term*> vars;
        simplifytesting::collect_variables(tm, in, vars);
        std::vector<const Term*> substituted;
        std::vector<const Term*> values;
        // Walks over a copy, because the body appends to vars the constants found in the values,
        // such as the fresh ones of an extract, and that could invalidate the iterators.
        for (const Term* v : std::vector<const Term*>(vars)) {
            if (const Term* s = prop.get_substitution(v)) {
                substituted.push_back(v);
                values.push_back(s);
                simplifytesting::collect_variables(tm, s, vars);
            }
        }
        simplifytesting::collect_variables(tm, out, vars);
        unsigned width = 0;
        for (const Term* v : vars) {
            // Booleans keep this width of 1, bit-vectors get their own.
            unsigned long w = 1;
            tm.is_bv_type(v->get_symbol()->get_output_type(), &w);
            width += static_cast<unsigned>(w);
        }
        // Bounds the loop below to about a million assignments. A failed assertion returns from
        // this method only, so the caller has to ask for fatal failures itself.
        ASSERT_LE(width, 20u);
        std::vector<std::uint64_t> sigma(vars.size());
        std::vector<std::uint64_t> extended(vars.size());
        bool sat_in = false;
        bool sat_out = false;
        for (std::uint64_t a = 0; a < (std::uint64_t(1) << width); ++a) {
            std::uint64_t rest = a;
            for (std::size_t k = 0; k < vars.size(); ++k) {
                unsigned long w = 1;
                tm.is_bv_type(vars[k]->get_symbol()->get_output_type(), &w);
                // Cuts the number a into the values of the constants, lowest bits first. For a
                // Boolean followed by a 3-bit word, a = 11, binary 1011, gives the Boolean 1 and
                // the word 5.
                sigma[k] = rest & ((std::uint64_t(1) << w) - 1);
                rest >>= w;
            }
            // Stops evaluating the inputs once a model is found, as only its existence matters
            // here.
            sat_in = sat_in || bits_eval(in, vars, sigma);
            if (!bits_eval(out, vars, sigma)) {
                continue;
            }
            sat_out = true;
            extended = sigma;
            for (std::size_t k = 0; k < substituted.size(); ++k) {
                std::size_t slot =
                    std::find(vars.begin(), vars.end(), substituted[k]) - vars.begin();
                // Read under sigma and not under the assignment being extended, so the order of
                // the substitutions does not matter. This needs values that are fully resolved: a
                // substituted constant left inside one would be read with arbitrary bits.
                extended[slot] = bits.eval(values[k], vars, sigma);
            }
            ASSERT_TRUE(bits_eval(in, vars, extended))
                << "a model of " << text(out) << " does not extend to " << text(in);
        }
        // The loop has shown that a model of the outputs gives one of the inputs. This adds the
        // other direction: satisfiable inputs must not have become unsatisfiable.
        EXPECT_EQ(sat_in, sat_out) << text(in) << "\nbecame " << text(out);
    }

    // occurs agrees with a plain collection of the constants, also with the
    // leaf ranges cached by earlier tests.
    void expect_occurrences(ToplevelPropagator& prop, const Term* f) {
        std::vector<const Term*> inside;
        simplifytesting::collect_variables(tm, f, inside);
        // All constants of the generators are asked about, so the answers for those that f does
        // not contain are tested too.
        std::vector<const Term*> all = bools;
        all.insert(all.end(), words.begin(), words.end());
        all.push_back(bit);
        for (const Term* v : all) {
            const bool want = std::find(inside.begin(), inside.end(), v) != inside.end();
            EXPECT_EQ(prop.occurs(v, f, false), want) << text(v) << " in " << text(f);
            EXPECT_EQ(prop.occurs(v, f, true), want) << text(v) << " in " << text(f);
        }
    }

    bool bits_eval(const Term* f, const std::vector<const Term*>& vars,
                   const std::vector<std::uint64_t>& values) {
        return bits.eval(f, vars, values) != 0;
    }
};

TEST_F(ToplevelOracle, SubstitutionsPreserveSatisfiabilityAndModels) {
    const int limits[] = {0, 1, 2, -1};
    for (int round = 0; round < 80; ++round) {
        RewriteStack own_stack;
        ToplevelPropagator own(&tm, &own_stack, true);
        zent::tpsubst::register_standard_substitutions(&own);
        // One list of formulas per open scope; the first is the base scope and is never popped.
        std::vector<std::vector<const Term*>> inputs(1);
        std::vector<std::vector<const Term*>> outputs(1);
        const int limit = limits[round % 4];
        for (int step = 0; step < 5; ++step) {
            // Two draws in ten open a scope and one closes it. If only the base scope is open,
            // that draw asserts a formula like the other seven.
            const int r = pick(10);
            if (r < 2) {
                own_stack.push_backtrack_point();
                own.push_backtrack_point();
                inputs.emplace_back();
                outputs.emplace_back();
                continue;
            }
            if (r < 3 && inputs.size() > 1) {
                own_stack.pop_backtrack_point();
                own.pop_backtrack_point();
                inputs.pop_back();
                outputs.pop_back();
            } else {
                // The occurrence test runs before the formula is propagated, while the propagator
                // still holds what earlier calls left behind.
                const Term* f = formula();
                expect_occurrences(own, f);
                inputs.back().push_back(f);
                outputs.back().push_back(own(f, limit));
            }
            // The check takes all scopes together. Outputs of earlier calls are not rewritten
            // afterwards, so a later substitution for one of their constants is sound only through
            // its restated equality. After a pop, it shows that nothing of the closed scope
            // lingers.
            std::vector<const Term*> in;
            std::vector<const Term*> out;
            for (std::size_t k = 0; k < inputs.size(); ++k) {
                in.insert(in.end(), inputs[k].begin(), inputs[k].end());
                out.insert(out.end(), outputs[k].begin(), outputs[k].end());
            }
            check(own, in, out);
            // Fatal failures inside check do not leave this loop by themselves.
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

// ---- Differential: the propagation as a pass over the whole formula --------

// A propagator with the standard finders, and the array-read one when asked,
// whose messages go to a string.
struct LoggedPropagator {
    LoggedPropagator(zent::TermManager& tm, bool arrays) : prop(&tm, &stack, true) {
        zent::tpsubst::register_standard_substitutions(&prop);
        if (arrays) {
            prop.register_substitution(zent::SymbolTag::EQ, new zent::tpsubst::ArrayReadEqSubst());
        }
        logger.set_stream(log);
        // The iteration messages are written at level 2, so a lower verbosity would leave the log
        // empty and the comparisons of logs without content.
        logger.set_verbosity(2);
        logger.enable_section("TOPLEVELPROP");
        prop.set_logger(&logger);
    }

    RewriteStack stack;
    ToplevelPropagator prop;
    std::ostringstream log;
    zent::Logger logger;
};

// One call of the propagation done the way of a pass over the whole formula
// per iteration, built from the propagator's steps: the search over a
// formula, the ordering of the candidates and the rewriting. Two
// propagators share the work, one with the expensive finder for the first
// iteration and one without it for the others. With stable_order the search
// reads the facts in the order in which they first stood, each rewritten
// fact in its place, as the propagator under test reads them; otherwise in
// the order of the rebuilt conjunctions.
class WholeFormulaPropagation {
public:
    WholeFormulaPropagation(zent::TermManager& tm, bool arrays, bool stable_order)
        : tm_(tm), stable_(stable_order) {
        // Both propagators record on the one stack and write to the one log, so steps and messages
        // form a single sequence, comparable with that of one propagator.
        for (ToplevelPropagator* p : {&first_, &later_}) {
            p->set_logger(&logger_);
            if (p == &first_) {
                zent::tpsubst::register_standard_substitutions(p);
            } else {
                register_cheap_substitutions(p);
            }
            if (arrays) {
                p->register_substitution(zent::SymbolTag::EQ,
                                         new zent::tpsubst::ArrayReadEqSubst());
            }
        }
        logger_.set_stream(log);
        logger_.set_verbosity(2);
        logger_.enable_section("TOPLEVELPROP");
    }

    // Goes to both, because either may make the next search.
    void set_protected(const Term* t) {
        first_.set_protected(t);
        later_.set_protected(t);
    }

    // Carries the formula in two forms, the conjunction f and the list of its facts, and rewrites
    // both alike when the order is stable. An iteration searches, orders the candidates, rewrites,
    // restates the equalities to be kept, flattens the facts again and ends the loop if the
    // formula is the same term as before.
    const Term* run(const Term* formula, int limit) {
        const Term* f = formula;
        std::vector<const Term*> facts;
        flatten(f, facts);
        for (int i = 0; limit <= 0 || i < limit;) {
            ToplevelPropagator& p = i == 0 ? first_ : later_;
            logger_("TOPLEVELPROP")
                << zent::loglevel(2) << "TOPLEVELPROP - iter: " << i << zent::endlog;
            std::vector<ToplevelPropagator::TermPair> candidates;
            ToplevelPropagator::DepMap deps;
            p.find_candidate_substitutions(stable_ ? in_order(f, facts) : f, candidates, deps);
            ToplevelPropagator::TermMap out;
            p.prepare_substitution_map(candidates, deps, out);
            std::vector<std::pair<const Term*, const Term*>> keep;
            for (const auto& c : candidates) {
                // A candidate that the ordering has dropped replaces nothing, so it needs no
                // restated equality. The value is read from the prepared map and not from the
                // candidate, because the ordering may have rewritten it.
                if (c.keep() && out.find(c.term()) != out.end()) {
                    keep.emplace_back(c.term(), out.find(c.term())->second);
                }
            }
            const Term* next = f;
            if (!stable_ || i == 0) {
                next = p.perform_substitutions(f, out);
            }
            if (stable_) {
                // Goes from the last fact to the first. The index runs one ahead, as an unsigned
                // counter cannot go below zero to end the loop.
                for (std::size_t k = facts.size(); k > 0; --k) {
                    facts[k - 1] = p.perform_substitutions(facts[k - 1], out);
                }
                if (i > 0) {
                    next = p.perform_substitutions(f, out);
                }
            }
            for (auto it = keep.rbegin(); it != keep.rend(); ++it) {
                // The source has to leave the map before its equality is built, or a[2] = 5 would
                // be rewritten into 5 = 5. What lies inside the source is still rewritten. The
                // erased entry is also not copied to the substitutions below, so it counts as
                // restated and not as substituted.
                out.erase(it->first);
                const Term* d = p.perform_substitutions_fixpoint(it->first, out);
                const Term* e = tm_.make_equal(d, it->second);
                next = tm_.make_and(next, e);
                facts.push_back(e);
                // Keeps the following searches from taking the restated equality once more.
                set_protected(d);
                protected_terms.push_back(d);
            }
            std::vector<const Term*> flat;
            // Rewriting can turn a fact into a conjunction, whose parts then take its place in the
            // list.
            for (const Term* fact : facts) {
                flatten(fact, flat);
            }
            facts.swap(flat);
            if (stable_ && next != tm_.make_false()) {
                // A conjunction left with one fact gives it back through the
                // simplifier's normalisation.
                const std::set<const Term*> kept = leaves(next);
                for (const Term*& fact : facts) {
                    if (fact != tm_.make_true() && !kept.count(fact)) {
                        // Sends the fact through the same simplification that the formula went
                        // through, so that list and formula hold the same term: w < 1, for
                        // example, becomes w = 0 in both.
                        fact = tm_.make_and(tm_.make_true(), fact);
                    }
                }
            }
            for (const auto& entry : out) {
                substitutions[entry.first] = entry.second;
            }
            ++i;
            ++iterations;
            // Taken here, before a second iteration can add messages or steps, because with
            // rebuilt conjunctions only the first iteration is bound to agree.
            if (i == 1) {
                first_log = log.str();
                first_steps = count_steps();
            }
            // Compared after the counters have gone up, so the last iteration, which changes
            // nothing, is counted as well.
            if (next == f) {
                break;
            }
            f = next;
        }
        // Checks the two forms against each other. A false formula is left out, since it has
        // swallowed its facts while the list may still hold them one by one.
        if (stable_ && f != tm_.make_false()) {
            // The facts kept are the facts of the formula.
            std::set<const Term*> kept;
            for (const Term* fact : facts) {
                if (fact != tm_.make_true()) {
                    kept.insert(fact);
                }
            }
            EXPECT_EQ(kept, leaves(f)) << text(formula) << " became " << text(f);
        }
        return f;
    }

    // The facts of a conjunction, without true.
    std::set<const Term*> leaves(const Term* f) const {
        std::vector<const Term*> flat;
        flatten(f, flat);
        std::set<const Term*> out(flat.begin(), flat.end());
        out.erase(tm_.make_true());
        return out;
    }

    std::map<const Term*, const Term*> substitutions;
    // The terms whose equality a substitution restated.
    std::vector<const Term*> protected_terms;
    int iterations = 0;
    // What the first iteration logged and how many steps it recorded.
    std::string first_log;
    std::size_t first_steps = 0;
    RewriteStack stack;
    std::ostringstream log;

private:
    std::size_t count_steps() const {
        std::size_t n = 0;
        for (auto it = stack.begin(); it != stack.end(); ++it) {
            ++n;
        }
        return n;
    }

    static void register_cheap_substitutions(ToplevelPropagator* p) {
        using namespace zent::tpsubst;
        namespace SymbolTag = zent::SymbolTag;
        p->register_substitution(SymbolTag::EQ, new EqSubst());
        p->register_substitution(SymbolTag::IFF, new IffSubst());
        p->register_substitution(SymbolTag::NOT, new NotIffSubst());
        p->register_substitution(SymbolTag::UNKNOWN, new BoolConstSubst());
        p->register_substitution(SymbolTag::NOT, new NegBoolConstSubst());
        p->register_substitution(SymbolTag::EQ, new BVZextEqSubst());
        p->register_substitution(SymbolTag::EQ, new BVSextEqSubst());
        p->register_substitution(SymbolTag::EQ, new BVSelectEqSubst());
        p->register_substitution(SymbolTag::NOT, new BVDiseqOneSubst());
    }

    // The facts below the conjunctions of f, in the order of the search.
    void flatten(const Term* f, std::vector<const Term*>& out) const {
        std::vector<const Term*> stack{f};
        std::set<const Term*> seen;
        while (!stack.empty()) {
            const Term* t = stack.back();
            stack.pop_back();
            // A fact or conjunction shared within f is taken once, at the place where it is first
            // met.
            if (!seen.insert(t).second) {
                continue;
            }
            if (t->get_symbol() == tm_.get_and_symbol()) {
                // The right side is pushed first, so the left side is popped first and the facts
                // come out from left to right.
                stack.push_back(t->get_child(1));
                stack.push_back(t->get_child(0));
            } else {
                out.push_back(t);
            }
        }
    }

    // The facts as one conjunction that the search reads in their order.
    const Term* in_order(const Term* f, const std::vector<const Term*>& facts) {
        // The list may not show the contradiction that made the formula false, and a search over
        // it could find substitutions that a search over false cannot.
        if (f == tm_.make_false()) {
            return f;
        }
        // With simplification on, make_and could merge, reorder or fold the facts and the search
        // would read another order. It must be enabled again before returning, since the manager
        // is shared with all later term building.
        tm_.enable_simplifications(false);
        // The list is never empty here, as flattening a term gives at least one fact. The
        // conjunction nests to the right: three facts become f0 and (f1 and f2).
        const Term* g = facts.back();
        for (std::size_t k = facts.size() - 1; k > 0; --k) {
            g = tm_.make_and(facts[k - 1], g);
        }
        tm_.enable_simplifications(true);
        return g;
    }

    zent::TermManager& tm_;
    bool stable_;
    zent::Logger logger_;
    ToplevelPropagator first_{&tm_, &stack, true};
    ToplevelPropagator later_{&tm_, &stack, true};
};

// Integers and uninterpreted functions have no finite set of assignments to try, so the tests of
// this class compare two ways of propagating instead of evaluating formulas.
class ToplevelDifferential : public ToplevelOracle {
protected:
    std::vector<const Term*> ints{int_var("x0"), int_var("x1"), int_var("x2")};
    const Term* more_bool = bool_var("p3");
    const Term* array = var("a", tm.get_array_type(tm.get_integer_type(), tm.get_integer_type()));
    // Conjunctions from earlier rounds. Used again as facts, they bring in whole shared
    // conjunctions and not just single facts.
    std::vector<const Term*> earlier;

    const Term* integer(int depth) {
        switch (depth <= 0 ? pick(2) : pick(4)) {
        case 0:
            return ints[pick(3)];
        case 1:
            return num(pick(5) - 2);
        case 2:
            return tm.make_plus(integer(depth - 1), integer(depth - 1));
        default:
            return app("f", integer(depth - 1));
        }
    }

    const Term* wide_fact() {
        const Term* x = ints[pick(3)];
        const Term* p = bools[pick(3)];
        switch (pick(12)) {
        case 0:
            return tm.make_equal(x, integer(1));
        case 1:
            // The two integers may be the same one, which yields sums in which the constant to
            // solve for occurs twice.
            return tm.make_equal(tm.make_plus(x, tm.make_times(num(pick(3) + 1), ints[pick(3)])),
                                 num(pick(7)));
        case 2:
            return tm.make_leq(x, integer(1));
        case 3:
            // Implications become new facts only after p is substituted, which gives the later
            // iterations work to do.
            return tm.make_or(tm.make_not(p), pick(2) ? bools[pick(3)] : more_bool);
        case 4:
            return tm.make_not(tm.make_and(boolean(0), boolean(0)));
        case 5:
            return tm.make_equal(tm.make_array_read(array, num(pick(3))), integer(0));
        case 6:
            return raw([&] { return tm.make_and(boolean(1), boolean(1)); });
        case 7:
            // Falls back to p while no conjunction is stored, because pick needs at least one
            // choice.
            return earlier.empty() ? p : earlier[pick(static_cast<int>(earlier.size()))];
        case 8:
            return tm.make_iff(more_bool, tm.make_and(boolean(0), boolean(0)));
        default:
            return fact();
        }
    }

    const Term* wide_formula() {
        const int count = 1 + pick(8);
        // Drawn once per formula: about a quarter of them are joined in raw throughout, the others
        // by the simplifying manager.
        const bool as_written = pick(4) == 0;
        const Term* f = nullptr;
        for (int n = 0; n < count; ++n) {
            const Term* g = wide_fact();
            f = !f ? g : as_written ? raw([&] { return tm.make_and(f, g); }) : tm.make_and(f, g);
        }
        if (f->get_symbol() == tm.get_and_symbol()) {
            earlier.push_back(f);
        }
        return f;
    }

    static std::vector<const Term*> sources(const RewriteStack& s) {
        std::vector<const Term*> out;
        for (auto it = s.begin(); it != s.end(); ++it) {
            out.push_back((*it)->src());
        }
        return out;
    }
};

// The propagator reads the facts in the order in which they first stood, a
// rewritten fact in its place, and rewrites only the facts that change. A
// propagation that passes over the whole formula in every iteration and
// reads the facts in that order makes the same search, the same
// substitutions and rewrite steps, the same protections and a formula of the
// same facts. Read in the order of the rebuilt conjunctions, the first
// iteration is the same.
TEST_F(ToplevelDifferential, AgreesWithPassesOverTheWholeFormula) {
    const int limits[] = {0, 1, 2, -1, 0, 3};
    for (int round = 0; round < 400; ++round) {
        const bool arrays = pick(3) == 0;
        const int limit = limits[round % 6];
        const Term* f = wide_formula();
        const Term* guarded = pick(4) == 0 ? ints[pick(3)] : nullptr;

        // The propagators are new in each round, but the term manager is shared, so terms of
        // earlier rounds still exist.
        LoggedPropagator logged(tm, arrays);
        ToplevelPropagator& own = logged.prop;
        const RewriteStack& own_stack = logged.stack;
        const std::ostringstream& log = logged.log;
        WholeFormulaPropagation stable(tm, arrays, true);
        WholeFormulaPropagation rebuilt(tm, arrays, false);
        if (guarded) {
            own.set_protected(guarded);
            stable.set_protected(guarded);
            rebuilt.set_protected(guarded);
        }

        const Term* got = own(f, limit);
        const Term* want = stable.run(f, limit);
        rebuilt.run(f, limit);
        const std::string what = text(f) + " with limit " + std::to_string(limit);
        // Equal logs mean the same number of iterations and the same messages in each.
        EXPECT_EQ(log.str(), stable.log.str()) << what;
        EXPECT_EQ(sources(own_stack), sources(stable.stack)) << what;
        for (const Term* x : sources(own_stack)) {
            // Asserted before the lookup, because operator[] would insert a null value for a
            // missing source.
            ASSERT_TRUE(stable.substitutions.count(x)) << what;
            EXPECT_EQ(own.get_subst_value(x), stable.substitutions[x]) << what << ": " << text(x);
        }
        // Compared as sets of facts, since the two results may nest or order the same facts
        // differently.
        EXPECT_EQ(stable.leaves(got), stable.leaves(want))
            << what << "\ngot " << text(got) << "\nwant " << text(want);
        for (const Term* t : stable.protected_terms) {
            EXPECT_TRUE(own.is_protected(t)) << what << ": " << text(t);
        }
        EXPECT_EQ(log.str().substr(0, rebuilt.first_log.size()), rebuilt.first_log) << what;
        const std::vector<const Term*> steps = sources(own_stack);
        const std::vector<const Term*> letter_steps = sources(rebuilt.stack);
        // std::equal reads as many elements from steps as it is given from the other list, so the
        // length has to be checked first.
        ASSERT_GE(steps.size(), rebuilt.first_steps) << what;
        EXPECT_TRUE(std::equal(letter_steps.begin(), letter_steps.begin() + rebuilt.first_steps,
                               steps.begin()))
            << what;
        // Ends after the first round that differs, so that one formula is reported and not
        // hundreds.
        if (HasFailure()) {
            return;
        }
    }
}

// The chains of the benchmarks at a small size: the implications give up one
// constant from each end per iteration, the successors all in the first
// one; the propagation is the same as with passes over the whole formula in
// the order of the rebuilt conjunctions.
TEST_F(ToplevelDifferential, ChainsAsWithPassesOverTheWholeFormula) {
    const int n = 9;
    std::vector<const Term*> p;
    std::vector<const Term*> x;
    for (int i = 0; i < n; ++i) {
        p.push_back(bool_var(("q" + std::to_string(i)).c_str()));
        x.push_back(int_var(("y" + std::to_string(i)).c_str()));
    }
    // As a script gives them: the assertions first, then their conjunction.
    std::vector<const Term*> steps;
    std::vector<const Term*> sums{tm.make_equal(x[0], num(0))};
    for (int i = 0; i + 1 < n; ++i) {
        steps.push_back(tm.make_or(tm.make_not(p[i]), p[i + 1]));
        sums.push_back(tm.make_equal(x[i + 1], tm.make_plus(x[i], num(1))));
    }
    steps.push_back(p[0]);
    steps.push_back(tm.make_not(p[n - 1]));
    // The chain gives the last constant the value 8, so this fact becomes 8 <= -1 and the formula
    // false.
    sums.push_back(tm.make_leq(x[n - 1], num(-1)));
    auto conjunction = [&](const std::vector<const Term*>& facts) {
        const Term* f = facts[0];
        for (std::size_t k = 1; k < facts.size(); ++k) {
            f = tm.make_and(f, facts[k]);
        }
        return f;
    };
    const Term* implications = conjunction(steps);
    const Term* successors = conjunction(sums);
    struct Chain {
        const char* what;
        const Term* formula;
        // Includes the final iteration on false. The implications take q0 and q8, then q1 and q7,
        // then q2 and q6, then q3 and q5, which makes four, and the fifth changes nothing. The
        // successors need one iteration and the final one.
        int iterations;
        std::size_t substituted;
    };
    // The implications meet in the middle, where a constant and its
    // negation make the formula false: q4 is never substituted.
    for (const Chain& chain : {Chain{"implications", implications, n / 2 + 1, n - 1},
                               Chain{"successors", successors, 2, n}}) {
        LoggedPropagator own(tm, false);
        WholeFormulaPropagation rebuilt(tm, false, false);
        EXPECT_EQ(own.prop(chain.formula, 0), tm.make_false()) << chain.what;
        EXPECT_EQ(rebuilt.run(chain.formula, 0), tm.make_false()) << chain.what;
        EXPECT_EQ(rebuilt.iterations, chain.iterations) << chain.what;
        EXPECT_EQ(sources(own.stack).size(), chain.substituted) << chain.what;
        // Here even the order of the rebuilt conjunctions gives the same messages to the end,
        // which the random formulas promise only for the first iteration.
        EXPECT_EQ(own.log.str(), rebuilt.log.str()) << chain.what;
    }
}

} // namespace
