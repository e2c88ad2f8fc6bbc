// Existential elimination and its parts on small worked cases: the driver's
// examples, its exact messages and log lines, the mended faults, and the
// constraint operations, bounds and test points underneath.
#include "zentrov/api/capi.h"
#include "zentrov/api/environment.h"
#include "zentrov/api/zentrov.h"
#include "zentrov/existelim/existelim.h"
#include "zentrov/existelim/fmelim.h"
#include "zentrov/existelim/formulasimplifier.h"
#include "zentrov/existelim/vtsexistelim.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/logger.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace zent;
using existelim::FMElim;
using existelim::VtsExistElim;
using la::LinearTerm;

namespace {

// Runs existential elimination in a real environment and judges most results by logical
// equivalence, not by their form. The fixture makes an environment through the C interface and
// borrows its term manager; its helpers build terms and put questions to that same environment
// inside a backtrack point, so that no assertion outlives its query. The tests begin with the
// whole driver, go on to the formula simplifier and the log, and end with the Fourier-Motzkin and
// virtual-substitution classes, driven directly through fixtures derived from this one.
class Examples : public ::testing::Test {
protected:
    Examples() {
        zent_config cfg = zent_create_config();
        env = zent_create_env(cfg);
        // The configuration is no longer needed once the environment exists.
        zent_destroy_config(cfg);
        mgr = capi::env_of(env)->get_term_manager();
        for (const char* name : {"x", "y", "z", "w"}) {
            vars.push_back(mgr->make_constant(mgr->make_symbol(name, mgr->get_rational_type())));
        }
        x = vars[0];
        y = vars[1];
        z = vars[2];
        w = vars[3];
        b = mgr->make_constant(mgr->make_symbol("b", mgr->get_bool_type()));
    }
    // The terms belong to the environment's manager, so the pointers held here end with it.
    // Members of derived fixtures are destroyed earlier and may still use the manager.
    ~Examples() override { zent_destroy_env(env); }

    const Term* num(long n, long d = 1) { return mgr->make_number(QNumber(n, d)); }
    const Term* leq(const Term* a, const Term* c) { return mgr->make_leq(a, c); }
    // A strict bound is the negation of the reversed weak one: lt(x, y) is not (y <= x). Its top
    // symbol is therefore a negation, which the round trip in the constraint tests has to undo.
    const Term* lt(const Term* a, const Term* c) { return mgr->make_not(mgr->make_leq(c, a)); }
    const Term* eq(const Term* a, const Term* c) { return mgr->make_equal(a, c); }
    const Term* plus(const Term* a, const Term* c) { return mgr->make_plus(a, c); }
    const Term* conj(const Term* a, const Term* c) { return mgr->make_and(a, c); }
    const Term* disj(const Term* a, const Term* c) { return mgr->make_or(a, c); }

    // Asks the fixture's own environment. The formula is asserted above a backtrack point and goes
    // away with the pop, so queries do not affect one another.
    bool unsat(const Term* t) {
        Environment* e = capi::env_of(env);
        e->push_backtrack_point();
        e->assert_formula(t);
        const int r = e->check();
        e->pop_backtrack_point();
        // A result of -1 would otherwise pass for "satisfiable" and let a negative check succeed
        // for the wrong reason.
        EXPECT_NE(r, -1);
        return r == 0;
    }
    // Neither formula can hold without the other. The variables are free, so this covers all their
    // values at once.
    bool equivalent(const Term* a, const Term* c) {
        return unsat(conj(a, mgr->make_not(c))) && unsat(conj(c, mgr->make_not(a)));
    }

    // The algorithm is a plain int so that a test can pass a value outside the enumeration. A
    // max_models of -1 sets no limit.
    const Term* elim(const Term* f, std::vector<const Term*> v, int algorithm, bool propagation,
                     int max_models = -1) {
        // Filled by position: propagation is the first field and the model limit the fifth.
        existelim::ExistElimOptions opts{propagation, false, false, true, max_models, false};
        Logger& logger = capi::env_of(env)->get_logger();
        return existelim::exist_elim(mgr, &logger, f, v,
                                     static_cast<existelim::ExistElimAlgorithm>(algorithm), opts);
    }

    zent_env env;
    TermManager* mgr;
    std::vector<const Term*> vars;
    const Term* x;
    const Term* y;
    const Term* z;
    const Term* w;
    const Term* b;
};

TEST_F(Examples, DriverExamples) {
    struct Case {
        const char* name;
        const Term* formula;
        std::vector<const Term*> elim;
        const Term* expected;
    };
    // Some results need a moment. In "definition", x = y + 1 and x <= 3 give y <= 2. In "two lower
    // bounds", y can be chosen above both x and z, so nothing remains. In "boolean", b can be made
    // true, so the disjunction puts no demand on x. In "disequality", the two bounds pin y to 1,
    // and y != x becomes x != 1.
    const std::vector<Case> cases{
        {"chain", conj(leq(x, y), leq(y, z)), {y}, leq(x, z)},
        {"strict chain", conj(lt(x, y), lt(y, z)), {y}, lt(x, z)},
        {"definition", conj(eq(x, plus(y, num(1))), leq(x, num(3))), {x}, leq(y, num(2))},
        {"unsatisfiable", conj(lt(x, y), leq(y, x)), {y}, mgr->make_false()},
        {"two lower bounds", conj(leq(x, y), leq(z, y)), {y}, mgr->make_true()},
        {"equalities",
         conj(eq(z, x), conj(eq(z, y), leq(z, num(4)))),
         {z},
         conj(eq(x, y), leq(x, num(4)))},
        {"boolean", conj(disj(b, leq(x, num(0))), leq(num(2), x)), {b}, leq(num(2), x)},
        {"nothing to eliminate", conj(leq(x, y), b), {}, conj(leq(x, y), b)},
        {"disequality",
         conj(mgr->make_not(eq(y, x)), conj(leq(y, num(1)), leq(num(1), y))),
         {y},
         mgr->make_not(eq(x, num(1)))},
    };
    for (const Case& c : cases) {
        // Both algorithms must agree with the expected result, with and without propagation,
        // though the terms they return may differ in form.
        for (int algorithm = 0; algorithm < 2; ++algorithm) {
            for (bool propagation : {false, true}) {
                const Term* r = elim(c.formula, c.elim, algorithm, propagation);
                EXPECT_TRUE(equivalent(r, c.expected))
                    << c.name << " algorithm " << algorithm << " gives " << r->to_str();
            }
        }
    }
    // Here the very term false is required, not just something equivalent to it.
    EXPECT_EQ(elim(conj(lt(x, y), leq(y, x)), {y}, 0, false), mgr->make_false());
    EXPECT_EQ(elim(conj(lt(x, y), leq(y, x)), {y}, 1, false), mgr->make_false());
    // One model projects to x < z, which blocks every other.
    const Term* strict = elim(conj(lt(x, y), lt(y, z)), {y}, 1, false);
    // A second projection would turn the result into a disjunction, so the top symbol shows
    // whether the search went on after the first.
    EXPECT_NE(strict->get_symbol(), mgr->get_or_symbol()) << strict->to_str();
}

// A formula that is or becomes true has no models to enumerate; it projects
// to true, not to false.
TEST_F(Examples, ValidFormulasProjectToTrue) {
    // Whatever y is, x = y + 1 has a solution for x, so eliminating x must leave true.
    const Term* definition = eq(x, plus(y, num(1)));
    for (int algorithm = 0; algorithm < 2; ++algorithm) {
        EXPECT_EQ(elim(mgr->make_true(), {x}, algorithm, true), mgr->make_true());
        EXPECT_EQ(elim(definition, {x}, algorithm, true), mgr->make_true()) << algorithm;
        // Without propagation the result may have another form, so equivalence is enough.
        EXPECT_TRUE(equivalent(elim(definition, {x}, algorithm, false), mgr->make_true()));
    }
}

TEST_F(Examples, ModelLimitStopsAfterTwoProjections) {
    // Three disjoint ranges of x, each with its own model.
    const Term* ranges =
        disj(leq(x, num(0)), disj(leq(num(3), x), conj(leq(num(1), x), leq(x, num(2)))));
    // With y tied to x, eliminating y should leave exactly the ranges of x.
    const Term* f = conj(ranges, eq(y, x));
    const Term* r = elim(f, {y}, 0, false, 2);
    // The children are read next, so the test stops here if the result is no disjunction.
    ASSERT_EQ(r->get_symbol(), mgr->get_or_symbol()) << r->to_str();
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(r->get_child(i), mgr->make_false());
        // The child implies the ranges: a search cut short may miss solutions but must not add
        // any.
        EXPECT_TRUE(unsat(conj(r->get_child(i), mgr->make_not(ranges))));
    }
    // Two projections cannot cover x <= 0, 1 <= x <= 2 and 3 <= x; without the limit, as in the
    // next check, nothing is missing.
    EXPECT_FALSE(equivalent(r, ranges));
    EXPECT_TRUE(equivalent(elim(f, {y}, 0, false), ranges));
}

TEST_F(Examples, ExactTexts) {
    try {
        // The known algorithms are 0 and 1, so 2 has to be refused.
        elim(leq(x, y), {y}, 2, false);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.get_msg(), "unknown algorithm!");
    }
    // A failing call leaves the last error as it was.
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_make_number(env, "not a number")));
    // Copied into a string, so that the comparisons below do not depend on the buffer behind the
    // returned pointer.
    const std::string before = zent_last_error_message(env);
    zent_term v = capi::mk(y);
    const zent_exist_elim_options opts{0, 0, 0};
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_exist_elim(env, capi::mk(leq(x, y)), &v, 1, 2, opts)));
    // The C call reports the unknown algorithm through its error term alone; the stored message is
    // still the one about the number.
    EXPECT_EQ(before, zent_last_error_message(env));
    // An error term, an error environment and a null array with a count of 1 must each give an
    // error term back.
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_exist_elim(env, zent_error_term, &v, 1, 0, opts)));
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_exist_elim(zent_error_env, capi::mk(x), &v, 1, 0, opts)));
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_exist_elim(env, capi::mk(leq(x, y)), nullptr, 1, 0, opts)));
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_to_nnf(env, zent_error_term)));
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_lra_simplify(zent_error_env, capi::mk(x))));
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_aig_simplify(env, zent_error_term)));
    // By now at least one of the calls since the first comparison has replaced the message.
    EXPECT_NE(before, zent_last_error_message(env));
}

// (x <= 1) and (x <= 2) loses x <= 2: the formula is rebuilt over x <= 1.
TEST_F(Examples, RedundantBoundIsRemoved) {
    const Term* weak = leq(x, num(2));
    const Term* f = conj(leq(x, num(1)), weak);
    // The simplifier is handed a pointer to aig, so aig is declared first and outlives it.
    existelim::AigBoolSimplifier aig(mgr);
    existelim::FormulaSimplifier simplifier(mgr, &capi::env_of(env)->get_logger(), &aig);
    const Term* r = simplifier(f);
    EXPECT_TRUE(equivalent(r, f));
    // Walks the whole result with an explicit stack. Equivalence cannot show whether x <= 2 is
    // still there, since x <= 1 implies it, so the term itself is searched for.
    std::vector<const Term*> stack{r};
    while (!stack.empty()) {
        const Term* t = stack.back();
        stack.pop_back();
        EXPECT_NE(t, weak) << r->to_str();
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            stack.push_back(t->get_child(i));
        }
    }
    // Without redundancy there is nothing to rebuild.
    const Term* single = leq(x, num(1));
    EXPECT_TRUE(equivalent(simplifier(single), single));
    // Through the driver, after the projection.
    const existelim::ExistElimOptions opts{false, true, true, true, -1, false};
    const Term* projected =
        existelim::exist_elim(mgr, &capi::env_of(env)->get_logger(), conj(f, leq(y, x)), {y},
                              existelim::EXIST_ELIM_ALLSMT_FM, opts);
    // y <= x leaves y free to go as low as needed, so it vanishes with y. Of x <= 1 and x <= 2 the
    // tighter bound is what remains.
    EXPECT_TRUE(equivalent(projected, leq(x, num(1)))) << projected->to_str();
}

// The log of section EXISTELIM at level 4, as a user asks for it.
TEST(ExistElimLog, ProjectionAndRedundancyLines) {
    zent_config cfg = zent_create_config();
    // Verbosity and log sections are options of the configuration, so they are set before the
    // environment is made and this test does without the shared fixture.
    ASSERT_EQ(zent_set_option(cfg, "verbosity", "4"), 0);
    ASSERT_EQ(zent_set_option(cfg, "debug.log_sections", "EXISTELIM"), 0);
    zent_env env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    const zent_type real = zent_get_rational_type(env);
    zent_term x = zent_make_constant(env, zent_declare_function(env, "x", real));
    zent_term y = zent_make_constant(env, zent_declare_function(env, "y", real));
    zent_term z = zent_make_constant(env, zent_declare_function(env, "z", real));
    const zent_exist_elim_options opts{0, 0, 0};
    // Capturing starts after the set-up, so the text holds what the elimination printed. The
    // simplifier below gets a capture of its own.
    testing::internal::CaptureStdout();
    const zent_term r =
        zent_exist_elim(env, zent_make_and(env, zent_make_leq(env, x, y), zent_make_leq(env, y, z)),
                        &y, 1, 0, opts);
    const std::string projecting = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ZENT_ERROR_TERM(r));
    EXPECT_NE(projecting.find("; projecting model: 1...\n"), std::string::npos) << projecting;

    testing::internal::CaptureStdout();
    zent_lra_simplify(env, zent_make_and(env, zent_make_leq(env, x, zent_make_number(env, "1")),
                                         zent_make_leq(env, x, zent_make_number(env, "2"))));
    const std::string text = testing::internal::GetCapturedStdout();
    // The positions are kept to compare the order of the two lines. A missing line gives npos, the
    // largest value, which could satisfy the comparison by itself; hence the separate checks for
    // both.
    const std::size_t checking = text.find("; checking redundancy of constraints...\n");
    // The two constraints are x <= 1 and x <= 2, and the second follows from the first.
    const std::size_t removing = text.find("; removing 1 / 2 redundant constraints...\n");
    EXPECT_NE(checking, std::string::npos) << text;
    EXPECT_NE(removing, std::string::npos) << text;
    EXPECT_LT(checking, removing);
    zent_destroy_env(env);
}

// Fourier-Motzkin constraint operations.
class Constraints : public Examples {
protected:
    // The variables to eliminate are left empty, because these tests call the single operations
    // and name the variable themselves.
    Constraints() : fm(mgr, &logger, mgr->make_true(), elim_vars, false, false) {}

    // Gives the linear form of an atom, or of its negation when the flag is set.
    LinearTerm linear(const Term* atom, bool negated = false) {
        return fm.get_mapper().make_linear(atom, negated);
    }
    int id(const Term* t) { return fm.get_mapper().variable(t, false); }

    // logger and elim_vars stand before fm, which is initialised from them.
    Logger logger;
    std::vector<const Term*> elim_vars{};
    FMElim fm;
};

TEST_F(Constraints, CoefficientsCombinationsAndTerms) {
    const int xi = id(x);
    const LinearTerm ge = linear(leq(num(2), x)); // x >= 2 as -x <= -2
    const LinearTerm le = linear(leq(x, num(2)));
    // Signs follow the "less or equal" form: an upper bound on x has a positive coefficient, a
    // lower bound a negative one, and a variable that does not occur has 0.
    EXPECT_EQ(fm.get_coeff(xi, &ge), QNumber(-1L));
    EXPECT_EQ(fm.get_coeff(xi, &le), QNumber(1L));
    EXPECT_EQ(fm.get_coeff(id(w), &le), QNumber(0L));
    // Only the operator changes while the stored coefficient stays 1. get_coeff reads a GE
    // constraint as if it were turned round, so it reports -1.
    LinearTerm flipped = le;
    flipped.op = LinearTerm::GE;
    EXPECT_EQ(fm.get_coeff(xi, &flipped), QNumber(-1L));

    const int yi = id(y);
    const LinearTerm xy = linear(leq(x, y)); // x - y <= 0
    const LinearTerm yz = linear(leq(y, z));
    const LinearTerm yz_strict = linear(leq(z, y), true); // y < z
    const LinearTerm zy = linear(leq(z, y));
    EXPECT_EQ(fm.elim_var(yi, &yz, &yz), nullptr); // two upper bounds
    // w occurs in neither constraint, so there is nothing to cancel.
    EXPECT_EQ(fm.elim_var(id(w), &xy, &yz), nullptr);
    // y has coefficient -1 in x - y <= 0 and 1 in y - z <= 0. Their sum is x - z <= 0, which no
    // longer mentions y.
    LinearTerm* r = fm.elim_var(yi, &xy, &yz);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->op, LinearTerm::LE);
    EXPECT_TRUE(equivalent(fm.get_term(r, false), leq(x, z)));
    // A combined constraint belongs to the caller and goes back through delete_linear; a null
    // result needs no such call.
    fm.delete_linear(r);
    r = fm.elim_var(yi, &xy, &yz_strict);
    ASSERT_NE(r, nullptr);
    // One strict premise is enough to make the sum strict.
    EXPECT_EQ(r->op, LinearTerm::LT);
    EXPECT_TRUE(equivalent(fm.get_term(r, false), lt(x, z)));
    fm.delete_linear(r);
    // z <= y and x <= y both bound y from below, so their coefficients have the same sign and
    // cannot cancel.
    EXPECT_EQ(fm.elim_var(yi, &zy, &xy), nullptr);

    LinearTerm ne = linear(eq(x, y), true);
    EXPECT_EQ(ne.op, LinearTerm::NE);
    // A disequality has no term form here, so callers have to be ready for null.
    EXPECT_EQ(fm.get_term(&ne, false), nullptr);
    // Turns atoms into linear form and back. lt builds a negation, so the negation is stripped and
    // passed on as the flag.
    for (const Term* atom : {leq(x, y), lt(x, num(3)), eq(plus(x, y), num(1))}) {
        const LinearTerm t =
            linear(atom->get_symbol() == mgr->get_not_symbol() ? atom->get_child(0) : atom,
                   atom->get_symbol() == mgr->get_not_symbol());
        EXPECT_TRUE(equivalent(fm.get_term(&t, false), atom)) << atom->to_str();
    }

    // The sets are prepared before the first union. Afterwards 7 joins through 5 and has to reach
    // the root 3, not stop at 5.
    fm.uf_init();
    fm.uf_union(5, 3);
    EXPECT_EQ(fm.uf_find(5), 3);
    EXPECT_EQ(fm.uf_find(3), 3);
    fm.uf_union(7, 5);
    EXPECT_EQ(fm.uf_find(7), 3);
}

TEST_F(Constraints, EqualitySubstitution) {
    const Term* two_x = mgr->make_times(num(2), x);
    struct Case {
        const char* name;
        const Term* equality;
        std::vector<const Term*> elim;
        const Term* solved; // the variable solved for
        const Term* definition;
    };
    // In 2x + y = 4 both variables may go, but y has coefficient 1 and is preferred, giving y =
    // -2x + 4. In 2x + 4y = 6 only x may go, so the equation is divided by 2, giving x = -2y + 3.
    const std::vector<Case> cases{
        {"unit coefficient first",
         eq(plus(two_x, y), num(4)),
         {x, y},
         y,
         plus(mgr->make_times(num(-2), x), num(4))},
        {"only candidate",
         eq(plus(two_x, mgr->make_times(num(4), y)), num(6)),
         {x},
         x,
         plus(mgr->make_times(num(-2), y), num(3))},
    };
    for (const Case& c : cases) {
        FMElim local(mgr, &logger, mgr->make_true(), c.elim, false, false);
        // Variable numbers come from this object's own mapper; those of the fixture's fm belong to
        // a different one.
        la::LinearTermMapper& m = local.get_mapper();
        LinearTerm e = m.make_linear(c.equality, false);
        std::vector<LinearTerm*> eqs{&e};
        FMElim::SubstMap subst;
        EXPECT_TRUE(local.get_eq_subst(eqs, subst)) << c.name;
        const int v = m.variable(c.solved, true);
        auto found = subst.find(v);
        // The entry is read next, so a missing one ends the test.
        ASSERT_TRUE(found != subst.end()) << c.name;
        // The stored equation is scaled so that the solved variable has coefficient -1, whatever
        // it had before.
        EXPECT_EQ(found->second.equation.get_coeff(v), QNumber(-1L));
        // v = sum of the others - k.
        const LinearTerm& d = found->second;
        // Begins with -k and adds the other terms. For y = -2x + 4 the stored form is -y - 2x =
        // -4, so the start is 4 and the loop adds -2x.
        const Term* def = mgr->make_number(d.constant.neg());
        for (const auto& entry : d.equation) {
            if (entry.var != v) {
                def = plus(def, mgr->make_times(mgr->make_number(entry.coeff), m.term(entry.var)));
            }
        }
        // The equation between the two definitions must hold for all values, so it is compared
        // with true.
        EXPECT_TRUE(equivalent(eq(def, c.definition), mgr->make_true())) << c.name;
    }
}

TEST_F(Constraints, ProjectionOfModels) {
    struct Case {
        const char* name;
        std::vector<TheoryLit> model;
        std::vector<const Term*> elim;
        const Term* expected;
    };
    // The literals of a model count as a conjunction, and a true second argument negates one. In
    // "strict", not (z <= y) is y < z, which with x <= y gives x < z. In "dropped disequality",
    // some y <= 0 differs from x whatever x is, so nothing is left.
    const std::vector<Case> cases{
        {"empty", {}, {y}, mgr->make_true()},
        {"chain", {TheoryLit(leq(x, y)), TheoryLit(leq(y, z))}, {y}, leq(x, z)},
        {"strict", {TheoryLit(leq(z, y), true), TheoryLit(leq(x, y))}, {y}, lt(x, z)},
        {"lower bounds only", {TheoryLit(leq(x, y)), TheoryLit(leq(z, y))}, {y}, mgr->make_true()},
        {"kept literal",
         {TheoryLit(leq(x, num(1))), TheoryLit(b, true)},
         {y},
         conj(leq(x, num(1)), mgr->make_not(b))},
        {"dropped Boolean", {TheoryLit(b), TheoryLit(leq(x, num(1)))}, {b}, leq(x, num(1))},
        {"dropped disequality",
         {TheoryLit(eq(x, y), true), TheoryLit(leq(y, num(0)))},
         {y},
         mgr->make_true()},
        {"equalities",
         {TheoryLit(eq(z, x)), TheoryLit(eq(z, y)), TheoryLit(leq(z, num(1)))},
         {z},
         conj(eq(x, y), leq(x, num(1)))},
        {"redundant bound",
         {TheoryLit(leq(x, y)), TheoryLit(leq(y, num(5))), TheoryLit(leq(y, num(3)))},
         {y},
         leq(x, num(3))},
    };
    for (const Case& c : cases) {
        FMElim local(mgr, &logger, mgr->make_true(), c.elim, false, false);
        std::vector<TheoryLit> out;
        local(c.model, out);
        // Starting from true lets an empty projection stand for "no restriction".
        const Term* cube = mgr->make_true();
        for (TheoryLit l : out) {
            cube = conj(cube, l.is_negated() ? mgr->make_not(l.get_term()) : l.get_term());
        }
        EXPECT_TRUE(equivalent(cube, c.expected)) << c.name << ": " << cube->to_str();
        // x <= 3 together with x <= 5 would be equivalent as well, so the number of literals has
        // to show that the weaker bound is gone.
        if (std::string(c.name) == "redundant bound") {
            EXPECT_EQ(out.size(), 1u);
        }
    }
}

// Constraints of a model that contradict each other are a fault of the
// caller or of the search: the projection says so and refuses.
TEST_F(Constraints, ContradictoryModelIsRefused) {
    // y <= z and z + 1 <= y already clash: eliminating y leaves z + 1 <= z, that is 1 <= 0.
    const std::vector<TheoryLit> model{TheoryLit(leq(x, y)), TheoryLit(leq(y, z)),
                                       TheoryLit(leq(plus(z, num(1)), y)), TheoryLit(leq(y, x))};
    FMElim local(mgr, &logger, mgr->make_true(), {y}, false, false);
    std::vector<TheoryLit> out;
    // The conflict set is printed to standard output, so the output is captured around the
    // throwing call.
    testing::internal::CaptureStdout();
    EXPECT_THROW(local(model, out), Exception);
    const std::string printed = testing::internal::GetCapturedStdout();
    // Position 0 means that the message comes first; what follows it is left open.
    EXPECT_EQ(printed.find("ERROR, UNSAT! Conflict set is: "), 0u) << printed;
}

// Bounds, test points and the virtual substitution of one variable.
class TestPoints : public Examples {
protected:
    // x is the variable to eliminate. The environment comes from the base fixture, which is
    // constructed before vts and destroyed after it.
    TestPoints() : vts(capi::env_of(env), &logger, mgr->make_true(), {x}, nullptr) {}

    // Gives values to x, y and z, so that bounds over these variables can be evaluated; z is fixed
    // at 0.
    VtsExistElim::Model model(long xv, long yv = 0) {
        VtsExistElim::Model m;
        m[x] = num(xv);
        m[y] = num(yv);
        m[z] = num(0);
        return m;
    }

    Logger logger;
    VtsExistElim vts;
};

TEST_F(TestPoints, BoundsAndPivots) {
    VtsExistElim::Model m = model(3);
    VtsExistElim::Bounds bounds;
    // A weak bound includes its end point, so x <= 3 is recorded both as an upper bound and as a
    // possible exact value.
    vts.collect_bounds(x, leq(x, num(3)), bounds);
    ASSERT_EQ(bounds.eq_bounds.size(), 1u);
    EXPECT_EQ(bounds.upper_bounds.size(), 1u);
    // The model has x = 3, which meets the end point, so the exact value 3 is chosen.
    VtsExistElim::Value v = vts.eval_pivots(true, x, num(3), bounds, m);
    EXPECT_EQ(v.kind, VtsExistElim::Value::EXACT);
    EXPECT_EQ(v.term, num(3));
    EXPECT_EQ(vts.apply_subst(leq(x, num(3)), x, v), mgr->make_true());

    // With x = 5 both 1 < x and 2 < x hold. The nearer bound from below is 2, and as it is strict
    // the test point lies just above it.
    m = model(5);
    VtsExistElim::Bounds lower;
    vts.collect_bounds(x, conj(lt(num(1), x), lt(num(2), x)), lower);
    EXPECT_EQ(lower.lower_bounds.size(), 2u);
    v = vts.eval_pivots(true, x, num(5), lower, m);
    EXPECT_EQ(v.kind, VtsExistElim::Value::PLUS_EPSILON);
    EXPECT_EQ(v.term, num(2));
    // For x just above 2, x <= y holds exactly when y is greater than 2.
    EXPECT_TRUE(equivalent(vts.apply_subst(leq(x, y), x, v), lt(num(2), y)));
    // Nothing above 5 on the upper side: plus infinity.
    v = vts.eval_pivots(false, x, num(5), lower, m);
    EXPECT_EQ(v.kind, VtsExistElim::Value::PLUS_INF);

    // A bound that fails in the model is never taken.
    m = model(0);
    // With x = 0 neither 1 < x nor 2 < x is true, so no lower bound is left and the point moves to
    // minus infinity.
    v = vts.eval_pivots(true, x, num(0), lower, m);
    EXPECT_EQ(v.kind, VtsExistElim::Value::MINUS_INF);

    VtsExistElim::Bounds ne;
    // x != 4 can be met on either side of 4, so it counts as one upper and one lower bound, and 4
    // itself is no candidate.
    vts.collect_bounds(x, mgr->make_not(eq(x, num(4))), ne);
    EXPECT_EQ(ne.upper_bounds.size(), 1u);
    EXPECT_EQ(ne.lower_bounds.size(), 1u);
    EXPECT_EQ(ne.eq_bounds.size(), 0u);

    // y does not occur: unchanged.
    const Term* atom = leq(y, num(1));
    // v is still minus infinity from the bounds above, which is also why x <= 1 becomes true in
    // the last check.
    EXPECT_EQ(vts.apply_subst(atom, x, v), atom);
    // A formula that is a single atom is rewritten too.
    EXPECT_EQ(vts.apply_subst(leq(x, num(1)), x, v), mgr->make_true());
}

TEST_F(TestPoints, InfinitiesAndInfinitesimals) {
    using V = VtsExistElim::Value;
    // The two directions of the inequality react in opposite ways to an infinite or slightly
    // shifted x, so both are tried with the values below.
    const Term* up = leq(x, y);   // coefficient of x positive
    const Term* down = leq(y, x); // negative
    const Term* equal = eq(x, y);
    struct Case {
        V value;
        const Term* atom;
        const Term* expected;
    };
    const Term* tt = mgr->make_true();
    const Term* ff = mgr->make_false();
    // The infinities carry no term. An equality fails at an infinite or shifted point, so its
    // negation is true there. With x just above z, x <= y needs z < y while y <= x needs just y <=
    // z; just below z, the strict and weak cases change places.
    const std::vector<Case> cases{
        {{V::PLUS_INF, nullptr}, up, ff},       {{V::PLUS_INF, nullptr}, down, tt},
        {{V::MINUS_INF, nullptr}, up, tt},      {{V::MINUS_INF, nullptr}, down, ff},
        {{V::PLUS_INF, nullptr}, equal, ff},    {{V::MINUS_INF, nullptr}, mgr->make_not(equal), tt},
        {{V::PLUS_EPSILON, z}, equal, ff},      {{V::MINUS_EPSILON, z}, mgr->make_not(equal), tt},
        {{V::PLUS_EPSILON, z}, up, lt(z, y)},   {{V::PLUS_EPSILON, z}, down, leq(y, z)},
        {{V::MINUS_EPSILON, z}, up, leq(z, y)}, {{V::MINUS_EPSILON, z}, down, lt(y, z)},
        {{V::EXACT, z}, up, leq(z, y)},         {{V::EXACT, z}, equal, eq(z, y)},
    };
    for (const Case& c : cases) {
        // The substitution is judged by equivalence, so it may return any form of the expected
        // formula.
        const Term* r = vts.apply_subst(c.atom, x, c.value);
        EXPECT_TRUE(equivalent(r, c.expected))
            << c.atom->to_str() << " kind " << c.value.kind << " gives " << r->to_str();
    }
}

} // namespace
