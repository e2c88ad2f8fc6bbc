// Equality-substitution interpolants: each side's literals, the answers
// with their shapes, and the interpolant checked against both sides by
// brute force over small interpretations of the constants.
#include "zentrov/proof/eqsubstinterpolator.h"

#include "tests/zentrov/proof/classifiertesting.h"
#include "zentrov/proof/theoryatomclassifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using classifiertesting::Classifying;
using zent::Term;
using zent::TheoryLit;
using zent::itp::EqSubstInterpolator;
using zent::itp::TheoryAtomClassifier;

class EqSubst : public Classifying {
protected:
    EqSubst() : side(&classifier) {}

    const Term* u(const char* name) {
        return tm.make_constant(tm.make_symbol(name, tm.get_integer_type()));
    }
    const Term* f(const Term* t) {
        const zent::Symbol* s = tm.make_symbol(
            "f", tm.get_function_type({tm.get_integer_type()}, tm.get_integer_type()));
        return tm.make_term(s, {t});
    }
    // Registers the literals' atoms with a side and returns them.
    std::vector<TheoryLit> literals(const std::vector<std::pair<const Term*, bool>>& lits,
                                    bool side_a) {
        std::vector<TheoryLit> out;
        for (const auto& l : lits) {
            if (side_a) {
                side.add_A_atom(l.first);
            } else {
                side.add_B_atom(l.first);
            }
            out.push_back(l.second ? ~TheoryLit(l.first) : TheoryLit(l.first));
        }
        return out;
    }

    TheoryAtomClassifier side;
};

TEST_F(EqSubst, TwoNumeralsMakeFalse) {
    const Term* x = u("xa");
    std::vector<TheoryLit> a = literals({{eq(x, num(1)), false}, {eq(x, num(2)), false}}, true);
    literals({{eq(u("yb"), num(0)), false}}, false);
    EqSubstInterpolator itp(&tm, &side);
    EXPECT_EQ(itp.get_interpolant(a, {}), tm.make_false());
}

TEST_F(EqSubst, LocalConstantReplacedByASharedOne) {
    const Term* a = u("a");
    const Term* b = u("b");
    const Term* x = u("xa");
    // A = {a = x, x = b, not (a = 3)}; B mentions a and b.
    std::vector<TheoryLit> alits =
        literals({{eq(a, x), false}, {eq(x, b), false}, {eq(a, num(3)), true}}, true);
    std::vector<TheoryLit> blits =
        literals({{eq(a, num(3)), false}, {eq(b, num(4)), false}}, false);
    EqSubstInterpolator itp(&tm, &side);
    const Term* i = itp.get_interpolant(alits, blits);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(side.classify(i, false), TheoryAtomClassifier::AB_COMMON);
    // By brute force over small values: A implies I, and I with B is
    // inconsistent.
    auto value = [&](const Term* t, const std::map<const Term*, long>& m) -> long {
        auto it = m.find(t);
        if (it != m.end()) {
            return it->second;
        }
        zent::QNumber q;
        EXPECT_TRUE(tm.is_number(t->get_symbol(), &q)) << tm.to_shallow_str_literal(t);
        return std::stol(q.to_str());
    };
    std::function<bool(const Term*, const std::map<const Term*, long>&)> holds;
    holds = [&](const Term* t, const std::map<const Term*, long>& m) -> bool {
        const zent::Symbol* s = t->get_symbol();
        if (t == tm.make_true() || t == tm.make_false()) {
            return t == tm.make_true();
        }
        if (s == tm.get_not_symbol()) {
            return !holds(t->get_child(0), m);
        }
        if (s == tm.get_and_symbol()) {
            return holds(t->get_child(0), m) && holds(t->get_child(1), m);
        }
        if (s == tm.get_or_symbol()) {
            return holds(t->get_child(0), m) || holds(t->get_child(1), m);
        }
        EXPECT_TRUE(tm.is_equality(s, nullptr)) << tm.to_shallow_str_literal(t);
        return value(t->get_child(0), m) == value(t->get_child(1), m);
    };
    for (long va = 0; va < 5; ++va) {
        for (long vb = 0; vb < 5; ++vb) {
            for (long vx = 0; vx < 5; ++vx) {
                std::map<const Term*, long> m{{a, va}, {b, vb}, {x, vx}};
                const bool A = va == vx && vx == vb && va != 3;
                const bool B = va == 3 && vb == 4;
                const bool I = holds(i, m);
                EXPECT_TRUE(!A || I) << va << vb << vx;
                EXPECT_FALSE(I && B) << va << vb << vx;
            }
        }
    }
}

TEST_F(EqSubst, SidesThatCannotBeRewritten) {
    const Term* a = u("a");
    const Term* x = u("xa");
    const Term* y = u("yb");
    // f(x) stays local to A: A fails; B's literals are all shared, so the
    // answer is the negation of their conjunction.
    std::vector<TheoryLit> alits = literals({{eq(f(x), a), false}}, true);
    std::vector<TheoryLit> blits = literals({{eq(a, num(1)), true}}, false);
    literals({{eq(a, num(2)), false}}, true);
    EqSubstInterpolator itp(&tm, &side);
    EXPECT_EQ(itp.inline_equalities(alits), nullptr);
    const Term* i = itp.get_interpolant(alits, blits);
    EXPECT_EQ(i, tm.make_not(tm.make_and(tm.make_true(), tm.make_not(eq(a, num(1))))));
    // Both sides local: nothing.
    std::vector<TheoryLit> local_b = literals({{eq(f(y), num(7)), false}}, false);
    EXPECT_EQ(itp.get_interpolant(alits, local_b), nullptr);
    // A side without positive equalities whose literals are shared.
    EXPECT_EQ(itp.inline_equalities(blits),
              tm.make_and(tm.make_true(), tm.make_not(eq(a, num(1)))));
    EXPECT_TRUE(itp.as_constant(x));
    EXPECT_FALSE(itp.as_constant(f(x)));
    EXPECT_TRUE(itp.check_good(x, {}));
    EXPECT_FALSE(itp.check_good(nullptr, {}));
}

} // namespace
