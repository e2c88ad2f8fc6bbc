// The engine's conflict analysis on a trail laid out by hand: a conflict at
// a decision level that rests only on level-0 bounds falls back to level 0,
// and its record must still reach every input constraint it rests on.
#include "tests/zentrov/theory/fp/fp_testing.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/fp/acdcl.h"
#include "zentrov/theory/fp/fpboundstrail.h"
#include "zentrov/theory/fp/fpintervalabduction.h"
#include "zentrov/theory/fp/fpintervaldecision.h"
#include "zentrov/theory/fp/fpintervaldeduction.h"
#include "zentrov/theory/fp/fpintervalproof.h"
#include "zentrov/theory/fp/fpintervalsearch.h"
#include "zentrov/utils/logger.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using zent::IEEEFloat;
using zent::QNumber;
using zent::Term;
using zent::TermManager;
using zent::TheoryLit;
using zent::fp::FpBoundElement;
using zent::fp::FpConstraint;
using zent::fp::FpTLitConstraint;

struct ByHandTraits {
    using Element = const FpBoundElement*;
    using MutableElement = FpBoundElement;
    using Lit = TheoryLit;
    using Constraint = FpConstraint;
    using Domain = zent::fp::FpIntervalDomain;
    using Trail = zent::fp::FpBoundsTrail;
    using Deduction = zent::fp::FpIntervalDeductionManager;
    using Dependencies = zent::fp::FpIntervalConstraintDepManager;
    using Decider = zent::fp::FpIntervalDecisionHeuristic;
    using Abduction = zent::fp::FpIntervalAbductionManager;
    using Chooser = zent::fp::FpIntervalChoiceHeuristic;
    using ProofManager = zent::fp::FpIntervalProofManager;
};

using ByHandEngine = zent::acdcl::Acdcl<ByHandTraits>;

// The engine and its components over x, y and z of format (3, 4); abduction
// mode 0 gives plain explanations, 1 the search generalisation.
struct ByHandSearch {
    explicit ByHandSearch(int abduction_mode)
        : domain(&tm), trail(domain), deduction(&logger, domain, 0),
          abduction(&logger, domain, abduction_mode, false, true, 0, false),
          dependencies(&tm, domain), dec_deps(&tm), decider(domain, trail, dec_deps),
          chooser(domain, trail),
          engine(&logger, domain, deduction, trail, dependencies, decider, abduction, chooser,
                 nullptr) {
        const zent::DataType* f = tm.get_fp_type(3, 4);
        x = tm.make_constant(tm.make_symbol("x", f));
        y = tm.make_constant(tm.make_symbol("y", f));
        z = tm.make_constant(tm.make_symbol("z", f));
    }
    FpConstraint* add(const Term* atom) {
        auto* c = new FpTLitConstraint(TheoryLit(atom));
        engine.do_add_constraint(c, ByHandEngine::InternalProof::make_leaf(c), engine.constraints);
        return c;
    }
    const Term* num(long v) { return tm.make_fp_rat_number(QNumber(v), 3, 4, tm.make_fprounding_even()); }
    // Pushes t >= v (lower) or t <= v with the reason.
    void push(const Term* t, bool lower, long v, FpConstraint* reason) {
        const FpBoundElement* e = domain.new_element(
            TheoryLit(t, lower),
            IEEEFloat::from_number(QNumber(v), IEEEFloat::format(3, 4), IEEEFloat::RNE));
        engine.enqueue(e, reason);
    }
    // The input constraints at the leaves of a record.
    static std::set<const FpConstraint*> leaves(const ByHandEngine::InternalProof* r) {
        std::set<const FpConstraint*> out;
        std::vector<const ByHandEngine::InternalProof*> stack{r};
        while (!stack.empty()) {
            const ByHandEngine::InternalProof* p = stack.back();
            stack.pop_back();
            if (p->is_leaf())
                out.insert(p->constraint());
            else
                stack.insert(stack.end(), p->children().begin(), p->children().end());
        }
        return out;
    }

    zent::Logger logger;
    TermManager tm;
    zent::fp::FpIntervalDomain domain;
    zent::fp::FpBoundsTrail trail;
    zent::fp::FpIntervalDeductionManager deduction;
    zent::fp::FpIntervalAbductionManager abduction;
    zent::fp::FpIntervalConstraintDepManager dependencies;
    zent::fp::FpDecDepManager dec_deps;
    zent::fp::FpIntervalDecisionHeuristic decider;
    zent::fp::FpIntervalChoiceHeuristic chooser;
    ByHandEngine engine;
    const Term* x;
    const Term* y;
    const Term* z;
};

// Level 0: x <= 1 by (x <= 1), then y <= 1 by (y <= x); a decision on z;
// then (2 < y) fails. Its explanation y <= 1 lies at level 0, so the
// analysis ends unsatisfiable, and its record holds all three literals,
// not only the failing one.
TEST(AcdclEngine, FallbackToLevelZeroRecordsEveryReason) {
    for (int mode : {0, 1}) {
        ByHandSearch s(mode);
        const Term* le1 = s.tm.make_term(s.tm.make_fp_le_symbol(3, 4), {s.x, s.num(1)});
        const Term* yx = s.tm.make_term(s.tm.make_fp_le_symbol(3, 4), {s.y, s.x});
        const Term* gt2 = s.tm.make_term(s.tm.make_fp_lt_symbol(3, 4), {s.num(2), s.y});
        FpConstraint* a = s.add(le1);
        FpConstraint* b = s.add(yx);
        FpConstraint* c = s.add(gt2);
        s.push(s.x, false, 1, a);
        s.push(s.y, false, 1, b);
        s.engine.level_starts.push_back(s.trail.elements.size());
        s.push(s.z, true, 0, nullptr);
        s.engine.conflict = c;
        std::vector<const FpBoundElement*> learnt;
        ByHandEngine::InternalProof* record = nullptr;
        EXPECT_EQ(-1, s.engine.analyze(learnt, record)) << "mode " << mode;
        ASSERT_NE(nullptr, record);
        EXPECT_EQ((std::set<const FpConstraint*>{a, b, c}), ByHandSearch::leaves(record))
            << "mode " << mode;
        EXPECT_TRUE(s.engine.level_starts.empty());
        record->unref();
    }
}

} // namespace
