/*
 * Runs satisfiability, validity, entailment, satisfying-value and abstraction queries over four
 * Boolean and two integer variables and compares the answers with known results or with decision
 * diagrams. Formulas are built from the fixture's small helpers and go either whole into a static
 * call or piece by piece into a constraint through assert_expression. A constraint keeps its
 * assertions until pop or reset, so the order of calls in a test decides what a check sees.
 * Encoders come from pools in the shared environment, which lets one test recognise a reused
 * encoder by its address and another turn the checks undecided and back.
 */
#include "expression_api/constraint.h"

#include "core/node/node_types.h"
#include "tests/expression_api/constraint_fixture.h"

#include <random>

namespace {

using brannoc::Constraint;
using brannoc::ConstraintImpl;
using brannoc::Expression;
using brannoc::ExpressionMap;
using brannoc::ExpressionSet;
using brannoc::SolverResult;

class ConstraintTest : public ConstraintFixture {
protected:
    void SetUp() override {
        ConstraintFixture::SetUp();
        // random_formula draws from the same four names, so a name added there has to be declared
        // here too.
        for (const char* name : {"p", "q", "r", "s"}) {
            declare_boolean(name);
        }
        declare_integer("x");
        declare_integer("y");
    }

    // Solves whatever the constraint holds at that moment; the result object belongs to the caller
    // and is freed on return. The overload below takes a lone formula instead and needs no
    // constraint object.
    SolverResult::ResultKind kind(Constraint& c) {
        std::unique_ptr<SolverResult> result(c.solve());
        return result->result_kind();
    }
    SolverResult::ResultKind kind(const ExprPtr& e) {
        std::unique_ptr<SolverResult> result(Constraint::solve(*api, *e));
        return result->result_kind();
    }

    // A random Boolean formula over p, q, r, s.
    ExprPtr random_formula(std::mt19937& rng, int depth) {
        static const char* const names[] = {"p", "q", "r", "s"};
        // Depth 0 forces a variable, which ends the recursion; above that each of the four shapes
        // is equally likely, so a branch can also stop early.
        int choice = depth == 0 ? 0 : (int)(rng() % 4);
        switch (choice) {
        case 0:
            return v(names[rng() % 4]);
        case 1:
            return lnot(random_formula(rng, depth - 1));
        case 2:
            // C++ leaves open which argument is evaluated first, so the seed alone does not fix
            // the formula. Tests may compare forms of one formula but must not expect a particular
            // one.
            return land(random_formula(rng, depth - 1), random_formula(rng, depth - 1));
        default:
            return lor(random_formula(rng, depth - 1), random_formula(rng, depth - 1));
        }
    }
};

// The solver on scalar forms agrees with the decision diagrams on the BDD forms.
TEST_F(ConstraintTest, StaticsAgreeWithDiagrams) {
    std::mt19937 rng(42);
    std::vector<ExprPtr> scalars;
    std::vector<ExprPtr> diagrams;
    for (int i = 0; i < 16; ++i) {
        // The depth cycles through 1 to 4: i = 5 gives 1 + 5 % 4 = 2.
        scalars.push_back(random_formula(rng, 1 + i % 4));
        diagrams.push_back(bdd(scalars.back()));
        ASSERT_TRUE(brannoc::BddExpression::is_expression_bdd(*diagrams.back()));
    }
    // Constants make the corner cases certain to occur.
    scalars.push_back(land(v("p"), lnot(v("p"))));
    // p & !p is false everywhere, so the unsatisfiable answers are exercised whatever the random
    // formulas turn out to be; q | !q does the same for validity.
    diagrams.push_back(bdd(scalars.back()));
    scalars.push_back(lor(v("q"), lnot(v("q"))));
    diagrams.push_back(bdd(scalars.back()));

    for (size_t i = 0; i < scalars.size(); ++i) {
        SCOPED_TRACE(scalars[i]->to_string());
        const Expression& f = *scalars[i];
        const Expression& d = *diagrams[i];
        EXPECT_EQ(Constraint::is_satisfiable(*api, f), Constraint::is_satisfiable(*api, d));
        EXPECT_EQ(Constraint::is_unsatisfiable(*api, f), Constraint::is_unsatisfiable(*api, d));
        EXPECT_EQ(Constraint::is_valid(*api, f), Constraint::is_valid(*api, d));
        // Comparing kinds is stricter than the Boolean checks above, since an undecided result
        // would differ from a decided one here.
        EXPECT_EQ(kind(scalars[i]), kind(diagrams[i]));
        // Pairs each formula with three of the 18 instead of all, to keep the number of solver
        // calls down. For i = 7, j takes 1, 7 and 13, so the formula itself is among its partners.
        for (size_t j = i % 6; j < scalars.size(); j += 6) {
            EXPECT_EQ(Constraint::entails(*api, f, *scalars[j]),
                      Constraint::entails(*api, d, *diagrams[j]))
                << " => " << scalars[j]->to_string();
            // One diagram and one scalar: decided by the solver on the implication.
            EXPECT_EQ(Constraint::entails(*api, d, *scalars[j]),
                      Constraint::entails(*api, d, *diagrams[j]));
        }
    }
}

TEST_F(ConstraintTest, DiagramConstantsNeedNoSolver) {
    ExprPtr yes(b.bdd_expression_true(*api));
    ExprPtr no(b.bdd_expression_false(*api));
    EXPECT_FALSE(Constraint::is_satisfiable(*api, *no));
    EXPECT_TRUE(Constraint::is_unsatisfiable(*api, *no));
    EXPECT_TRUE(Constraint::is_valid(*api, *yes));
    // solve() accepts diagrams as well and reports them with the same result kinds as scalar
    // formulas.
    EXPECT_EQ(kind(no), SolverResult::UNSATISFIABLE);
    EXPECT_EQ(kind(yes), SolverResult::SATISFIABLE);
}

TEST_F(ConstraintTest, PushPopReset) {
    std::unique_ptr<Constraint> c(Constraint::new_instance(*api));
    // With no assertions the conjunction is empty and therefore true.
    EXPECT_EQ(kind(*c), SolverResult::SATISFIABLE);

    // No integer is both above 3 and below 2, so these two contradict each other while each alone
    // is satisfiable.
    ExprPtr above = op(GT, v("x"), n(3));
    ExprPtr below = op(LT, v("x"), n(2));
    EXPECT_TRUE(c->assert_expression(*above));
    EXPECT_TRUE(c->is_satisfiable());
    // Marks the point that pop returns to. Without it x < 2 would stay asserted and the check
    // after the pop would fail.
    c->push();
    c->assert_expression(*below);
    EXPECT_EQ(kind(*c), SolverResult::UNSATISFIABLE);
    EXPECT_TRUE(c->is_unsatisfiable());
    c->pop();
    EXPECT_TRUE(c->is_satisfiable());

    // Nested points drop back one level at a time.
    c->push();
    c->assert_expression(*op(LT, v("x"), n(10)));
    c->push();
    c->assert_expression(*below);
    EXPECT_TRUE(c->is_unsatisfiable());
    // Drops x < 2 only; x > 3 and x < 10 remain, satisfied by 4 to 9.
    c->pop();
    EXPECT_TRUE(c->is_satisfiable());
    // Shows that x < 10 survived the inner pop: with x > 3 alone, 21 would still be a solution.
    c->assert_expression(*op(GT, v("x"), n(20)));
    EXPECT_TRUE(c->is_unsatisfiable());
    // Removes both x < 10 and x > 20, which were asserted at the same level.
    c->pop();
    EXPECT_TRUE(c->is_satisfiable());

    // A formula and its negation; reset forgets both.
    c->assert_expression(*lnot(above));
    EXPECT_EQ(kind(*c), SolverResult::UNSATISFIABLE);
    c->reset();
    EXPECT_EQ(kind(*c), SolverResult::SATISFIABLE);
    // x > 3 was asserted before any push, so this check would be unsatisfiable if reset only undid
    // pushed levels.
    c->assert_expression(*below);
    EXPECT_TRUE(c->is_satisfiable());
}

TEST_F(ConstraintTest, PopWithoutPushIsALibraryError) {
    std::unique_ptr<Constraint> c(Constraint::new_instance(*api));
    EXPECT_TRUE(raises_library_error([&] { c->pop(); }));
    // The message is checked too, because the helper reports true for whichever library error the
    // call raises.
    EXPECT_NE(errors_text().find("no backtrack point to restore"), std::string::npos);
}

TEST_F(ConstraintTest, EncodersGoBackToThePool) {
    // Outlives the constraint it was taken from, and is used only for comparing addresses.
    ZentEnc_ptr first;
    {
        // The inner scope matters: destroying c is what returns its encoder to the pool.
        ConstraintImpl c(*api, false);
        first = c.get_zentrov_encoder();
        c.assert_expression(*op(GT, v("x"), n(3)));
        c.assert_expression(*op(LT, v("x"), n(2)));
        EXPECT_TRUE(c.is_unsatisfiable());
        EXPECT_EQ(&c.get_environment(), api);
    }
    // The next constraint reuses the encoder, without the earlier assertions.
    ConstraintImpl next(*api, false);
    EXPECT_EQ(next.get_zentrov_encoder(), first);
    // x > 3 and x < 2 were asserted on this same encoder, so a leftover pair would make the check
    // unsatisfiable.
    EXPECT_TRUE(next.is_satisfiable());
}

TEST_F(ConstraintTest, SatisfyingValues) {
    ConstraintImpl c(*api, false);
    // The assertions leave one model for the variables asked about: x = 5, y = 5 + 2 = 7 and p
    // true, so the texts below can be exact.
    c.assert_expression(*op(EQUAL, v("x"), n(5)));
    c.assert_expression(*op(EQUAL, v("y"), op(PLUS, v("x"), n(2))));
    c.assert_expression(*v("p"));
    ASSERT_TRUE(c.is_satisfiable());

    ExpressionSet asked;
    // The set stores raw pointers. Released handles belong to it from here and are freed by
    // set_clear at the end.
    asked.insert(v("x").release());
    // A second handle of x is the same key.
    ExprPtr again = v("x");
    // The refused handle stays with its unique_ptr, so nothing is freed twice, and the set ends
    // with three members.
    EXPECT_FALSE(asked.insert(again.get()).second);
    asked.insert(v("y").release());
    asked.insert(v("p").release());
    std::unique_ptr<ExpressionMap> values(c.get_satisfying_values(asked));
    ASSERT_EQ(values->size(), 3u);
    std::map<std::string, std::string> texts;
    for (const auto& entry : *values) {
        texts[entry.first->to_string()] = entry.second->to_string();
    }
    EXPECT_EQ(texts["x"], "5");
    EXPECT_EQ(texts["y"], "7");
    EXPECT_EQ(texts["p"], "TRUE");
    // The map does not free its contents. Its keys are handles separate from those in asked, so
    // both must be cleaned up.
    for (auto& entry : *values) {
        delete entry.first;
        delete entry.second;
    }
    brannoc::set_clear(asked);
}

TEST_F(ConstraintTest, AbstractConstraint) {
    ExprPtr yes(b.bdd_expression_true(*api));
    ExprPtr no(b.bdd_expression_false(*api));
    ExprPtr above = op(GT, v("x"), n(3));
    ExprPtr equal = op(EQUAL, v("x"), n(5));
    ExprPtr a(b.expression_assoc_variable(*api, *above));
    ExprPtr e(b.expression_assoc_variable(*api, *equal));
    ExpressionMap empty;
    // Maps each stand-for variable to its predicate. The pointers are borrowed, so the four
    // handles must outlive the map.
    ExpressionMap predicates{{a.get(), above.get()}, {e.get(), equal.get()}};

    ConstraintImpl c(*api, false);
    ExprPtr nothing(c.abstract_constraint(empty));
    // Diagrams are canonical: equivalent formulas share one node, so same() tests logical
    // equivalence here.
    EXPECT_TRUE(same(*nothing, *yes));

    // x > 4: x > 3 holds, x = 5 may or may not.
    c.assert_expression(*op(GT, v("x"), n(4)));
    // x = 5 makes the second predicate true and x = 6 makes it false, so e drops out and only a
    // remains.
    ExprPtr abstraction(c.abstract_constraint(predicates));
    EXPECT_TRUE(same(*abstraction, *bdd(a)));
    // The equivalences are gone again.
    EXPECT_TRUE(c.is_satisfiable());

    c.push();
    c.assert_expression(*op(GT, v("x"), n(5)));
    // x > 5 rules out 5, which now fixes e to false while a stays true.
    ExprPtr narrower(c.abstract_constraint(predicates));
    EXPECT_TRUE(same(*narrower, *bdd(land(a, lnot(e)))));
    c.pop();

    // The pop left x > 4, so this makes the constraint contradictory; its abstraction is false
    // even when no predicates are given.
    c.assert_expression(*op(LT, v("x"), n(0)));
    ExprPtr none(c.abstract_constraint(empty));
    EXPECT_TRUE(same(*none, *no));
    ExprPtr none_over_predicates(c.abstract_constraint(predicates));
    EXPECT_TRUE(same(*none_over_predicates, *no));
}

TEST_F(ConstraintTest, EqM) {
    ExprPtr above = op(GT, v("x"), n(3));
    ExprPtr a(b.expression_assoc_variable(*api, *above));
    ExprPtr pb = bdd(v("p"));
    // The keys mix a scalar variable with a diagram, yet the result must be scalar. The handle of
    // q has no other owner and is deleted by hand below.
    ExpressionMap predicates{{a.get(), above.get()}, {pb.get(), v("q").release()}};
    ConstraintImpl c(*api, false);
    ExprPtr equivalences(c.eq_m(predicates));
    ASSERT_TRUE(brannoc::ScalarExpression::is_expression_scalar(*equivalences));
    // Equivalent to the conjunction of the two equivalences, whatever the node shape.
    ExprPtr expected = land(ExprPtr(b.expression_iff(*api, *a, *above)),
                            ExprPtr(b.expression_iff(*api, *v("p"), *v("q"))));
    // Entailment in both directions is equivalence, which same() could not show for scalars of
    // different shape.
    EXPECT_TRUE(Constraint::entails(*api, *equivalences, *expected));
    EXPECT_TRUE(Constraint::entails(*api, *expected, *equivalences));
    delete predicates.at(pb.get());
    ExprPtr none(c.eq_m(ExpressionMap()));
    EXPECT_TRUE(same(*none, *ExprPtr(b.expression_true(*api))));
}

// An undecided check proves nothing: neither satisfiable nor unsatisfiable.
TEST_F(ConstraintTest, UndecidedChecksAreNoProof) {
    ExprPtr contradiction = land(op(GT, v("x"), n(3)), op(LT, v("x"), n(2)));
    ExprPtr above = op(GT, v("x"), n(3));
    ExprPtr weaker = op(GT, v("x"), n(0));
    // Both facts are proved first, so the negative answers further down can only come from the
    // stopped checks.
    ASSERT_TRUE(Constraint::is_unsatisfiable(*api, *contradiction));
    ASSERT_TRUE(Constraint::entails(*api, *above, *weaker));

    make_checks_undecided();
    EXPECT_EQ(kind(contradiction), SolverResult::UNDECIDED);
    EXPECT_EQ(kind(above), SolverResult::UNDECIDED);
    EXPECT_FALSE(Constraint::is_unsatisfiable(*api, *contradiction));
    EXPECT_FALSE(Constraint::is_satisfiable(*api, *above));
    EXPECT_FALSE(Constraint::entails(*api, *above, *weaker));
    // Even a tautology is not reported valid, because validity needs a finished proof.
    EXPECT_FALSE(Constraint::is_valid(*api, *lor(above, lnot(above))));
    {
        // The scope ends before stop_undecided(), so this encoder is back in the pool when the
        // termination tests are removed. One still lent would keep its test.
        ConstraintImpl c(*api, false);
        c.assert_expression(*contradiction);
        EXPECT_FALSE(c.is_unsatisfiable());
        EXPECT_FALSE(c.is_satisfiable());
        // The empty abstraction keeps the over-approximation.
        ExprPtr abstraction(c.abstract_constraint(ExpressionMap()));
        // True admits every state, so it holds whatever the constraint means; false would claim a
        // contradiction that was not proved.
        EXPECT_TRUE(same(*abstraction, *ExprPtr(b.bdd_expression_true(*api))));
    }
    stop_undecided();
    EXPECT_TRUE(Constraint::is_unsatisfiable(*api, *contradiction));
}

} // namespace
