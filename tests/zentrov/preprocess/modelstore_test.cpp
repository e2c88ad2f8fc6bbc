// The model store: values of terms replaced by free-input proxies through
// the calculators, root selection in the model solver, invented values.
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/preprocess/adhoccalculators.h"
#include "zentrov/preprocess/freecoder.h"
#include "zentrov/preprocess/modelstore.h"
#include "zentrov/preprocess/rewritestack.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/qnumber.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace zent;

namespace {

// Counts the listed terms as free inputs.
class ListedFree : public FreeCoder {
public:
    // Passes no manager and no stack to the base class, so this object can serve the overridden
    // query but must not run sessions.
    ListedFree() : FreeCoder(nullptr, nullptr) {}
    bool is_proxy_for_unconstrained_term(const Term* t) const override { return free.count(t) > 0; }
    std::set<const Term*> free;
};

// A hand-made replacement record: src gives the proxy and dst the term it stands for, the same
// directions that a FreeCoder uses. It changes nothing elsewhere, so undo has no work.
class AdhocStep : public RewriteStep {
public:
    AdhocStep(const Term* proxy, const Term* replaced) : proxy_(proxy), replaced_(replaced) {}
    void undo() override {}
    const Term* src() const override { return proxy_; }
    const Term* dst() const override { return replaced_; }
    RewriteStep* new_copy() const override { return new AdhocStep(proxy_, replaced_); }
    // Matches the new in new_copy, so it may be called only on such copies and never on a
    // temporary.
    void destroy() override { delete this; }
    bool is_adhoc() const override { return true; }

private:
    const Term* proxy_;
    const Term* replaced_;
};

struct StoreFixture {
    // The term manager simplifies at construction, as an environment's does.
    StoreFixture()
        : simplifier(&tm), dpll(&config.dpll, &tm), theory(&config.theory, &tm, &dpll),
          store(&tm, &stack, &free, &dpll, &theory, nullptr) {
        tm.set_simplifier(&simplifier);
        tm.enable_simplifications(true);
        // Set afterwards because the two depend on each other: the theory manager needs the
        // solver's address when it is constructed.
        dpll.set_theory_manager(&theory);
    }

    const Term* bv_const(const std::string& name, unsigned long w) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
    }
    const Term* bv(long v, unsigned long w) { return tm.make_bv_number(QNumber(v), w); }
    // Records proxy = replaced, with the proxy worth target, and computes.
    void replace(const Term* replaced, long target, unsigned long w) {
        // The name is fixed, so a fixture is meant for a single call of replace.
        const Term* proxy = bv_const("proxy", w);
        stack.push_rewrite(AdhocStep(proxy, replaced));
        // The step and the proxy's value must both be in place before compute, which works back
        // from the target to the free constants.
        store.add_model_constraint(tm.make_equal(proxy, bv(target, w)), true);
        store.compute();
    }

    // Members are constructed in this order, and each one takes pointers only to those above it.
    // The store comes last because it uses nearly all of them.
    Configuration config;
    TermManager tm;
    StdTermSimplifier simplifier;
    DpllSolver dpll;
    TheoryManager theory;
    RewriteStack stack;
    ListedFree free;
    ModelStore store;
};

TEST(ModelStoreCalculators, FreeOperandsGetValuesMeetingTheTarget) {
    struct Case {
        const char* name;
        // Builds the replaced term over the free operands a and b (width 8, or 4 for concat).
        std::function<const Term*(StoreFixture&, const Term*, const Term*)> build;
        // The width of the operands, not of the result: extract(5, 2) makes 4 bits from 8, and the
        // concatenation 8 from two times 4.
        unsigned long width;
        bool b_free;
        long target;
        long a_value;
        // Checked only when b is free; the cases without a free b put -1 here.
        long b_value;
    };
    const Case cases[] = {
        {"a * 3 = 1",
         [](StoreFixture& f, const Term* a, const Term*) {
             // 171 is the inverse of 3 modulo 256: 3 * 171 = 513 = 2 * 256 + 1.
             return f.tm.make_term(f.tm.make_bv_mul_symbol(8), {a, f.bv(3, 8)});
         },
         8, false, 1, 171, -1},
        {"extract(5, 2) of a = 11",
         [](StoreFixture& f, const Term* a, const Term*) {
             // The target lands in bits 5 to 2 and the other bits are zero: 11 * 4 = 44.
             return f.tm.make_term(f.tm.make_bv_extract_symbol(5, 2, 8), {a});
         },
         8, false, 11, 44, -1},
        {"concat(a, b) = 165",
         [](StoreFixture& f, const Term* a, const Term* b) {
             // The first operand is the upper half: 165 = 10 * 16 + 5.
             return f.tm.make_term(f.tm.make_bv_concat_symbol(4, 4), {a, b});
         },
         4, true, 165, 10, 5},
        {"a - b = 7",
         [](StoreFixture& f, const Term* a, const Term* b) {
             // Many pairs would do; the expected one sets b to 0 and leaves the whole target to a.
             return f.tm.make_term(f.tm.make_bv_sub_symbol(8), {a, b});
         },
         8, true, 7, 7, 0},
        {"a xor 5 = 6",
         [](StoreFixture& f, const Term* a, const Term*) {
             // Exclusive or undoes itself: 6 xor 5 = 3.
             return f.tm.make_term(f.tm.make_bv_xor_symbol(8), {a, f.bv(5, 8)});
         },
         8, false, 6, 3, -1},
        {"rotate left by 1 of a = 3",
         [](StoreFixture& f, const Term* a, const Term*) {
             // Rotating back to the right moves the lowest bit of 3 to the top: 128 + 1 = 129.
             return f.tm.make_term(f.tm.make_bv_rotate_left_symbol(1, 8), {a});
         },
         8, false, 3, 129, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, since the names a, b and proxy are used again.
        StoreFixture f;
        const Term* a = f.bv_const("a", c.width);
        const Term* b = f.bv_const("b", c.width);
        f.free.free.insert(a);
        if (c.b_free) {
            f.free.free.insert(b);
        }
        const Term* replaced = c.build(f, a, b);
        unsigned long w = 0;
        // Writes the result width into w, which then sizes the proxy and the target.
        f.tm.is_bv_type(replaced->get_symbol()->get_output_type(), &w);
        ASSERT_NO_THROW(f.replace(replaced, c.target, w));
        EXPECT_EQ(f.store.get_value(a), f.bv(c.a_value, c.width));
        if (c.b_free) {
            EXPECT_EQ(f.store.get_value(b), f.bv(c.b_value, c.width));
        }
        // The replaced term evaluates to the target.
        EXPECT_EQ(f.store.get_value(replaced), f.bv(c.target, w));
    }
}

TEST(ModelStoreCalculators, ImpossibleTargetsAndRegistrations) {
    {
        StoreFixture f;
        const Term* a = f.bv_const("a", 8);
        f.free.free.insert(a);
        try {
            // 6 is even and has no inverse modulo 256. The refusal is expected even for the target
            // 12, which 6 * 2 would reach.
            f.replace(f.tm.make_term(f.tm.make_bv_mul_symbol(8), {a, f.bv(6, 8)}), 12, 8);
            ADD_FAILURE() << "an even factor was inverted";
        } catch (const adhoccalculator::AdHocCalculator::error& e) {
            EXPECT_EQ(e.get_msg(), "We cannot find a value for this atom!");
        }
    }
    {
        StoreFixture f;
        const Term* a = f.bv_const("a", 8);
        try {
            // a is not listed as free. Inverting the negation would be easy, but the store must
            // not choose a value for a constant that the solver controls.
            f.replace(f.tm.make_term(f.tm.make_bv_not_symbol(8), {a}), 12, 8);
            ADD_FAILURE() << "a term without free operand was given values";
        } catch (const adhoccalculator::AdHocCalculator::error& e) {
            EXPECT_EQ(e.get_msg(), "Error: term is not free, cannot compute model!");
        }
    }
    {
        StoreFixture f;
        const Term* a = f.tm.make_constant(
            f.tm.make_symbol("arr", f.tm.get_array_type(f.tm.get_bv_type(8), f.tm.get_bv_type(8))));
        f.free.free.insert(a);
        // No calculator serves array reads: the model is refused, never wrong.
        EXPECT_THROW(f.replace(f.tm.make_array_read(a, f.bv(1, 8)), 3, 8), ModelStore::error);
    }
    StoreFixture f;
    try {
        // The store already has a calculator for this tag after construction, so the second
        // registration must fail on the tag, whatever pointer is passed.
        f.store.register_ad_hoc_rule(SymbolTag::AND, nullptr);
        ADD_FAILURE() << "a second calculator was registered";
    } catch (const Exception& e) {
        EXPECT_EQ(e.get_msg(), "AdHoc calculations for SymbolTag::AND already registered");
    }
}

TEST(ModelStoreRoots, ValuesAndSmallerTermsRepresentClasses) {
    StoreFixture f;
    TermManager& tm = f.tm;
    const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_integer_type()));
    const Term* three = tm.make_number(3);
    f.store.add_model_constraint(tm.make_equal(x, three), true);
    // In a class with a numeral, the numeral is the representative, so looking up x gives its
    // value.
    EXPECT_EQ(f.store.get_model_solver()->get_representative(x), three);

    const DataType* u = tm.get_simple_type("U", false);
    const Term* c1 = tm.make_constant(tm.make_symbol("c1", u));
    const Term* c2 = tm.make_constant(tm.make_symbol("c2", u));
    // c2 stands on the left but was created after c1, so the older term is chosen and not the side
    // of the equation.
    f.store.add_model_constraint(tm.make_equal(c2, c1), true);
    EXPECT_EQ(f.store.get_model_solver()->get_representative(c2), c1);

    // A leading @ in the name marks a constant as an abstract value, which is preferred to d as
    // the representative below.
    const Term* v1 = tm.make_constant(tm.make_symbol("@7", u));
    const Term* v2 = tm.make_constant(tm.make_symbol("@8", u));
    const Term* d = tm.make_constant(tm.make_symbol("d", u));
    f.store.add_model_constraint(tm.make_equal(d, v2), true);
    EXPECT_EQ(f.store.get_model_solver()->get_representative(d), v2);
    // Two abstract values of one sort differ.
    EXPECT_EQ(f.store.get_normalized(tm.make_equal(v1, v2)), tm.make_false());
    EXPECT_EQ(f.store.get_normalized(tm.make_equal(v1, v1)), tm.make_true());
}

TEST(ModelStoreValues, UnmentionedTermsOfASortGetOneAbstractValue) {
    StoreFixture f;
    TermManager& tm = f.tm;
    const DataType* u = tm.get_simple_type("U", false);
    const Term* e = tm.make_constant(tm.make_symbol("e", u));
    // No constraint mentions e, so its value has to be invented when it is first asked for.
    f.store.compute();
    const Term* v = f.store.get_value(e);
    EXPECT_EQ(v->get_symbol()->get_name()[0], '@');
    EXPECT_EQ(f.store.get_value(e), v);
    // Inventing a value adds no entry to what the store iterates over.
    EXPECT_TRUE(f.store.begin() == f.store.end());
}

} // namespace
