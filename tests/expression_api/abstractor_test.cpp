/*
 * Checks the predicate abstraction engines against a reference that tries each cube of the
 * predicate variables with its own satisfiability check. A test fills a PredicateMap from
 * predicate variables to predicates, passes it with a formula or a transition to an engine, and
 * compares the returned BDD expression. AllSmt must equal the reference and the Cartesian result
 * must be implied by it, while the structural and hybrid engines are compared with AllSmt. Further
 * tests cover empty maps, undecided checks, option bits and division. Engines read the shared
 * Options when they are built, so options have to be set before an engine is made.
 */
#include "expression_api/abstractor.h"

#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/dd.h"
#include "core/node/node_types.h"
#include "core/utils/entry_points.h"
#include "expression_api/itp_constraint.h"
#include "expression_api/options.h"
#include "tests/expression_api/constraint_fixture.h"

#include <functional>

namespace {

using brannoc::Abstractor;
using brannoc::AllSmtBooleanAbstractor;
using brannoc::CartesianAbstractor;
using brannoc::Constraint;
using brannoc::Expression;
using brannoc::HybridAbstractor;
using brannoc::LowLevelStructuralAbstractor;
using brannoc::PredicateMap;
using brannoc::SimpleStructuralAbstractor;

using EngineMaker = std::function<std::unique_ptr<Abstractor>()>;

// Returns a factory instead of an engine, so a table of engines can be written once and each use
// gets a fresh object. The caller owns what the factory returns.
template <typename Engine> EngineMaker maker() {
    return [] { return std::unique_ptr<Abstractor>(new Engine()); };
}

// Predicates over x and y with their predicate variables.
class AbstractorTest : public ConstraintFixture {
protected:
    void SetUp() override {
        ConstraintFixture::SetUp();
        // The options are shared by the whole process. Releasing them before and after each test
        // keeps switches such as those set in StructuralOptionLetters from reaching the next test.
        brannoc::Options::release_options();
        declare_integer("x");
        declare_integer("y");
    }
    void TearDown() override {
        brannoc::Options::release_options();
        ConstraintFixture::TearDown();
    }

    // Adds a predicate; returns its variable.
    const Expression* predicate(PredicateMap& map, ExprPtr p) {
        ExprPtr key(b.expression_assoc_variable(*api, *p));
        // The raw pointer is taken before key moves into owned; the expression itself stays at the
        // same address, so k remains valid as map key and return value.
        const Expression* k = key.get();
        map.emplace(k, p.get());
        owned.push_back(std::move(key));
        owned.push_back(std::move(p));
        return k;
    }

    ExprPtr bdd_true() { return ExprPtr(b.bdd_expression_true(*api)); }
    ExprPtr bdd_false() { return ExprPtr(b.bdd_expression_false(*api)); }
    // Works on a clone because the key is only borrowed from the map, while bdd takes an ExprPtr.
    ExprPtr key_bdd(const Expression* key) { return bdd(ExprPtr(key->clone())); }
    ExprPtr shift(const Expression& e) { return ExprPtr(b.expression_shift(*api, e)); }

    // The exact abstraction: every cube of the predicate variables that the formula allows,
    // each found by its own satisfiability check. Keys listed with shifted predicates stand for
    // the post-state values.
    ExprPtr exact(const Expression& formula, const PredicateMap& map) {
        // Copying the map into a vector gives each entry an index, so that bit i of cube is the
        // sign of entry i. With four predicates cube runs from 0 to 15, and cube 5 (binary 0101)
        // asserts entries 0 and 2 and negates entries 1 and 3.
        std::vector<std::pair<const Expression*, const Expression*>> entries(map.begin(),
                                                                             map.end());
        ExprPtr result = bdd_false();
        // The number of checks doubles with each predicate, so maps given to this method must stay
        // small. An empty map still yields one cube, so the result is then true for a satisfiable
        // formula and false otherwise.
        for (unsigned cube = 0; cube < (1u << entries.size()); ++cube) {
            ExprPtr check(formula.clone());
            ExprPtr diagram = bdd_true();
            for (size_t i = 0; i < entries.size(); ++i) {
                bool positive = (cube >> i & 1) != 0;
                ExprPtr literal(entries[i].second->clone());
                ExprPtr key = key_bdd(entries[i].first);
                if (!positive) {
                    literal = lnot(literal);
                    key = lnot(key);
                }
                // Both conjunctions take the same signs: check collects the predicates over the
                // program variables, to be tested with the formula, and diagram collects the
                // matching predicate variables, which form the result.
                check = land(check, literal);
                diagram = land(diagram, key);
            }
            if (Constraint::is_satisfiable(*api, *check)) {
                result = lor(result, diagram);
            }
        }
        return result;
    }

    // Searches the node tree for a NEXT operator. The leaf kinds must be listed, because their
    // fields are not child nodes to descend into; a NUMBER, for one, keeps its integer in the left
    // field. A DOT name counts as a leaf too, so a NEXT around a name is found before the name is
    // reached.
    bool has_next(node_ptr e) {
        if (e == nullptr) {
            return false;
        }
        switch (node_get_type(e)) {
        case NEXT:
            return true;
        case ATOM:
        case DOT:
        case NUMBER:
        case TRUE:
        case FALSE:
            return false;
        default:
            return has_next(car(e)) || has_next(cdr(e));
        }
    }
    bool mentions_next_state(const Expression& result) {
        // A BDD has no node tree to walk, so the result is first turned into a scalar expression.
        std::unique_ptr<brannoc::ScalarExpression> scalar(
            brannoc::BddExpressionImpl::get(result).to_scalar(*api));
        return has_next(body(*scalar));
    }

    // Owner of the keys and predicates; the PredicateMaps hold only raw pointers to them.
    std::vector<ExprPtr> owned;
};

// AllSmt equals the cube-by-cube abstraction; the exact abstraction implies the Cartesian one.
TEST_F(AbstractorTest, EnginesAgainstCubeEnumeration) {
    PredicateMap map;
    predicate(map, op(GT, v("x"), n(0)));
    predicate(map, op(GT, v("y"), v("x")));
    predicate(map, op(LT, op(PLUS, v("x"), v("y")), n(10)));
    predicate(map, op(EQUAL, v("x"), n(3)));

    std::vector<ExprPtr> formulas;
    formulas.push_back(op(GT, v("x"), n(2)));
    formulas.push_back(lor(op(EQUAL, v("x"), n(3)), op(LT, v("y"), n(-4))));
    formulas.push_back(land(op(GE, v("y"), n(8)), op(LE, v("x"), n(5))));
    // This formula decides all four predicates: x >= 5 and y >= 6 make x > 0 and y > x true, and x
    // + y < 10 and x = 3 false. Its exact abstraction is therefore a single cube.
    formulas.push_back(land(op(EQUAL, v("y"), op(PLUS, v("x"), n(1))), op(GT, v("x"), n(4))));
    formulas.push_back(
        lor(land(op(LT, v("x"), n(0)), op(GT, v("y"), n(20))), op(EQUAL, v("x"), v("y"))));
    // No integer is above 3 and below 2, so no cube passes its check and the expected abstraction
    // is false.
    formulas.push_back(land(op(GT, v("x"), n(3)), op(LT, v("x"), n(2))));
    // Even the formula true does not abstract to true, because the predicates restrict each other:
    // the cubes with x = 3 but not x > 0 are impossible and drop out.
    formulas.push_back(ExprPtr(b.expression_true(*api)));

    AllSmtBooleanAbstractor all_smt;
    CartesianAbstractor cartesian;
    for (const ExprPtr& formula : formulas) {
        SCOPED_TRACE(formula->to_string());
        ExprPtr expected = exact(*formula, map);
        ExprPtr boolean(all_smt.abstract_expression(*api, *formula, map));
        ExprPtr cartesian_result(cartesian.abstract_expression(*api, *formula, map));
        ASSERT_TRUE(brannoc::BddExpression::is_expression_bdd(*boolean));
        ASSERT_TRUE(brannoc::BddExpression::is_expression_bdd(*cartesian_result));
        EXPECT_TRUE(same(*boolean, *expected))
            << boolean->to_string() << " vs " << expected->to_string();
        EXPECT_TRUE(Constraint::entails(*api, *expected, *cartesian_result))
            << cartesian_result->to_string();
        // The Cartesian result is a cube: the literals that the formula decides.
        ExprPtr both(all_smt.abstract_and_expression(*api, *formula, *formula, map));
        // The formula was passed as both conjuncts, which is the same as passing it once, so the
        // result may not change.
        EXPECT_TRUE(same(*both, *expected));
        // The hybrid engine, with and without backjumping, d'Agostino and the threshold.
        for (int switches : {0, 1, 6, 7}) {
            // The number is a set of bits: 1 for backjumping, 2 for hybrid_cs_opt, 4 for the
            // threshold. So 0 turns all three off, 6 turns on the last two, and 7 turns on all
            // three.
            brannoc::Options& options = brannoc::Options::get_instance();
            options.update_option("hybrid_backjumping", (switches & 1) != 0);
            options.update_option("hybrid_cs_opt", (switches & 2) != 0);
            options.update_option("hybrid_use_threshold", (switches & 4) != 0);
            // The engine is built inside the loop, after the updates, so that it sees the switches
            // of this round.
            ExprPtr hybrid(HybridAbstractor().abstract_expression(*api, *formula, map));
            EXPECT_TRUE(same(*hybrid, *boolean))
                << "hybrid switches " << switches << ": " << hybrid->to_string();
        }
    }
}

// The formula x > 0 or y > 0 settles neither predicate alone. AllSmt keeps the disjunction of the
// two variables, while the Cartesian engine, which can only give a conjunction of literals, has
// nothing to claim and returns true.
TEST_F(AbstractorTest, CorrelationOnlyFromBooleanEngines) {
    PredicateMap map;
    const Expression* p = predicate(map, op(GT, v("x"), n(0)));
    const Expression* q = predicate(map, op(GT, v("y"), n(0)));
    ExprPtr formula = lor(op(GT, v("x"), n(0)), op(GT, v("y"), n(0)));
    ExprPtr boolean(AllSmtBooleanAbstractor().abstract_expression(*api, *formula, map));
    EXPECT_TRUE(same(*boolean, *lor(key_bdd(p), key_bdd(q))));
    ExprPtr cartesian(CartesianAbstractor().abstract_expression(*api, *formula, map));
    EXPECT_TRUE(same(*cartesian, *bdd_true()));

    // Decided predicates become literals; an unsatisfiable formula gives false.
    ExprPtr decided = land(op(GT, v("x"), n(5)), op(LT, v("y"), n(-1)));
    // Here x > 5 implies x > 0 and y < -1 rules out y > 0, so the cube is p and not q.
    ExprPtr literals(CartesianAbstractor().abstract_expression(*api, *decided, map));
    EXPECT_TRUE(same(*literals, *land(key_bdd(p), lnot(key_bdd(q)))));
    ExprPtr contradiction = land(op(GT, v("x"), n(5)), op(LT, v("x"), n(1)));
    ExprPtr none(CartesianAbstractor().abstract_expression(*api, *contradiction, map));
    EXPECT_TRUE(same(*none, *bdd_false()));
}

// One step x' = x + 1, y' = y from a region over the source predicates.
TEST_F(AbstractorTest, PostImages) {
    PredicateMap source;
    const Expression* positive = predicate(source, op(GT, v("x"), n(0)));
    predicate(source, op(LT, v("y"), v("x")));
    PredicateMap target;
    const Expression* above_one = predicate(target, op(GT, v("x"), n(1)));
    predicate(target, op(LT, v("y"), v("x")));
    predicate(target, op(EQUAL, v("x"), n(2)));
    // This predicate holds for each value of x, so any post with a successor must imply its
    // variable; the loop below relies on that.
    const Expression* valid = predicate(target, lor(op(GT, v("x"), n(7)), op(LE, v("x"), n(7))));
    // The same predicates written over the post-state variables.
    PredicateMap target_post;
    for (const auto& entry : target) {
        // The keys stay the same and only the predicates are shifted. abstract_post takes the
        // unshifted target map, abstract_post2 this one, and sharing the keys lets one expected
        // result serve both.
        target_post.emplace(entry.first, shift(*entry.second).release());
        // Takes over the expression released above. The cast is needed because the map holds
        // pointers to const, while owned holds pointers to non-const.
        owned.emplace_back(const_cast<Expression*>(target_post.at(entry.first)));
    }
    ExprPtr transition =
        land(op(EQUAL, shift(*v("x")), op(PLUS, v("x"), n(1))), op(EQUAL, shift(*v("y")), v("y")));

    std::vector<ExprPtr> regions;
    regions.push_back(key_bdd(positive));
    regions.push_back(lnot(key_bdd(positive)));
    regions.push_back(bdd_true());
    // Mixes a program variable with a predicate variable. From x = 1 the step gives x' = 2, so
    // both x > 1 and x = 2 hold afterwards.
    regions.push_back(land(op(EQUAL, v("x"), n(1)), key_bdd(positive)));

    // The exact post: every cube of the target variables whose predicates, over the post state,
    // the step from the region with its source equivalences allows.
    auto exact_post = [&](const Expression& region) {
        ExprPtr step = land(ExprPtr(region.clone()), transition);
        // A region may speak only of predicate variables. These equivalences tie each of them to
        // its predicate over x and y; without them, the key of x > 0 would put no bound on x.
        ExprPtr equivalences(AllSmtBooleanAbstractor().eq_m(*api, source));
        step = land(step, equivalences);
        return exact(*step, target_post);
    };

    std::vector<std::pair<const char*, EngineMaker>> engines = {
        {"AllSmt", maker<AllSmtBooleanAbstractor>()}, {"Cartesian", maker<CartesianAbstractor>()}};
    for (const ExprPtr& region : regions) {
        SCOPED_TRACE(region->to_string());
        ExprPtr expected = exact_post(*region);
        for (const auto& engine : engines) {
            SCOPED_TRACE(engine.first);
            std::unique_ptr<Abstractor> abstractor = engine.second();
            ExprPtr post(abstractor->abstract_post(*api, *region, source, *transition, target));
            ExprPtr post2(
                abstractor->abstract_post2(*api, *region, source, *transition, target_post));
            for (const ExprPtr* result : {&post, &post2}) {
                ASSERT_TRUE(brannoc::BddExpression::is_expression_bdd(**result));
                // The result must be written over the target's predicate variables alone, so a
                // NEXT left in it would mean that post-state variables were not eliminated.
                EXPECT_FALSE(mentions_next_state(**result)) << (*result)->to_string();
                // AllSmt must match the exact post; the Cartesian engine may be weaker, so for it
                // only the implication from the exact post is asked.
                if (std::string(engine.first) == "AllSmt") {
                    EXPECT_TRUE(same(**result, *expected))
                        << (*result)->to_string() << " vs " << expected->to_string();
                } else {
                    EXPECT_TRUE(Constraint::entails(*api, *expected, **result));
                }
                if (!same(**result, *bdd_false())) {
                    EXPECT_TRUE(Constraint::entails(*api, **result, *key_bdd(valid)));
                }
            }
            // Conjoining the region with true leaves it unchanged, so the split call must agree
            // with the plain one. The second variant passes the two parts in the opposite order.
            ExprPtr split(abstractor->abstract_and_post(
                *api, *region, *ExprPtr(b.expression_true(*api)), source, *transition, target));
            EXPECT_TRUE(same(*split, *post));
            ExprPtr split2(abstractor->abstract_and_post2(*api, *ExprPtr(b.expression_true(*api)),
                                                          *region, source, *transition,
                                                          target_post));
            EXPECT_TRUE(same(*split2, *post2));
        }
    }
    // From x > 0 the successor has x > 1.
    ExprPtr from_positive(
        CartesianAbstractor().abstract_post(*api, *regions[0], source, *transition, target));
    // Over the integers x > 0 means x >= 1, so x' >= 2 and the predicate x > 1 is decided even by
    // the Cartesian engine.
    EXPECT_TRUE(Constraint::entails(*api, *from_positive, *key_bdd(above_one)));
}

// With no target predicates an abstraction can only be true or false, so each engine is reduced to
// telling whether the formula or the step is possible at all.
TEST_F(AbstractorTest, EmptyMapsForEveryEngine) {
    std::vector<std::pair<const char*, EngineMaker>> engines = {
        {"AllSmt", maker<AllSmtBooleanAbstractor>()},
        {"Cartesian", maker<CartesianAbstractor>()},
        {"SimpleStructural", maker<SimpleStructuralAbstractor>()},
        {"LowLevelStructural", maker<LowLevelStructuralAbstractor>()},
        {"Hybrid", maker<HybridAbstractor>()}};
    PredicateMap empty;
    PredicateMap source;
    predicate(source, op(GT, v("x"), n(0)));
    ExprPtr satisfiable = op(GT, v("x"), n(0));
    ExprPtr contradiction = land(op(GT, v("x"), n(3)), op(LT, v("x"), n(2)));
    ExprPtr step = op(EQUAL, shift(*v("x")), v("x"));
    // x > 0 as region, but a source equivalence that says x <= 0: an empty post.
    const Expression* key = source.begin()->first;
    // The conflict with x > 0 arises only through the source map: read as a free variable, the
    // negated key would be consistent with it. The false post thus shows that an engine uses the
    // source predicates even when the target map is empty.
    ExprPtr against = lnot(key_bdd(key));
    for (const auto& engine : engines) {
        SCOPED_TRACE(engine.first);
        std::unique_ptr<Abstractor> abstractor = engine.second();
        ExprPtr some(abstractor->abstract_expression(*api, *satisfiable, empty));
        EXPECT_TRUE(same(*some, *bdd_true()));
        ExprPtr none(abstractor->abstract_expression(*api, *contradiction, empty));
        EXPECT_TRUE(same(*none, *bdd_false()));
        ExprPtr post(abstractor->abstract_post(*api, *bdd_true(), source, *step, empty));
        EXPECT_TRUE(same(*post, *bdd_true()));
        ExprPtr no_post(
            abstractor->abstract_post(*api, *land(against, satisfiable), source, *step, empty));
        EXPECT_TRUE(same(*no_post, *bdd_false()));
    }
}

// Undecided checks never shrink an abstraction.
TEST_F(AbstractorTest, UndecidedChecksClaimNothing) {
    PredicateMap map;
    predicate(map, op(GT, v("x"), n(0)));
    predicate(map, op(GT, v("y"), n(0)));
    ExprPtr formula = land(op(GT, v("x"), n(5)), op(LT, v("y"), n(-1)));
    ExprPtr contradiction = land(op(GT, v("x"), n(3)), op(LT, v("x"), n(2)));
    make_checks_undecided();
    ExprPtr cartesian(CartesianAbstractor().abstract_expression(*api, *formula, map));
    // With decided checks the result would be x > 0 and not y > 0. When no check is decided
    // neither literal may be claimed, which leaves true, the weakest answer.
    EXPECT_TRUE(same(*cartesian, *bdd_true()));
    ExprPtr cartesian_none(CartesianAbstractor().abstract_expression(*api, *contradiction, map));
    // Returning false would claim that no state satisfies the formula, and an undecided check does
    // not prove that.
    EXPECT_TRUE(same(*cartesian_none, *bdd_true()));
    for (Abstractor* engine : std::initializer_list<Abstractor*>{new AllSmtBooleanAbstractor(),
                                                                 new CartesianAbstractor()}) {
        // Takes over the raw pointer from the list, so each engine is freed at the end of its own
        // round.
        std::unique_ptr<Abstractor> owner(engine);
        ExprPtr empty(engine->abstract_expression(*api, *contradiction, PredicateMap()));
        EXPECT_TRUE(same(*empty, *bdd_true()));
    }
    stop_undecided();
    ExprPtr decided(CartesianAbstractor().abstract_expression(*api, *contradiction, map));
    // The same call gives false once checks are decided again, so the true above came from the
    // undecided answers and not from the formula.
    EXPECT_TRUE(same(*decided, *bdd_false()));
}

TEST_F(AbstractorTest, StructuralOptionLetters) {
    SimpleStructuralAbstractor simple;
    LowLevelStructuralAbstractor low_level;
    EXPECT_EQ(simple.structural_general_options(), 0x04 | 0x10);
    EXPECT_EQ(simple.structural_simple_options(), 0x40 | 0x80);
    EXPECT_EQ(low_level.structural_ll_options(), 0x10);

    // generate_opt_str both prints an "Options:" line and returns the letters in an array that the
    // caller frees with delete[], so the output is captured and the results go into
    // unique_ptr<char[]>.
    testing::internal::CaptureStdout();
    std::unique_ptr<char[]> simple_letters(simple.generate_opt_str());
    std::unique_ptr<char[]> low_level_letters(low_level.generate_opt_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Options:BJPI\nOptions:BJG\n");
    EXPECT_STREQ(simple_letters.get(), "BJPI");
    EXPECT_STREQ(low_level_letters.get(), "BJG");

    // Options are read when an engine is built; an engine built earlier keeps its bits.
    brannoc::Options& options = brannoc::Options::get_instance();
    // The effect shows in the letters below: P disappears from the simple engine's string, A and
    // T, from the two general options, appear for both later engines, and D and C appear for the
    // low-level one.
    options.update_option("simple_structural_analysis_preassert_conjuncts", false);
    options.update_option("structural_analysis_conjunct_analysis", true);
    options.update_option("hybrid_use_threshold", true);
    options.update_option("low_level_structural_analysis_generate_dnf", true);
    options.update_option("low_level_structural_analysis_left_conjunct_before_right", true);
    SimpleStructuralAbstractor later;
    LowLevelStructuralAbstractor later_low_level;
    testing::internal::CaptureStdout();
    // The three lines appear in call order. The middle one is the engine built before the updates,
    // which still prints BJPI.
    delete[] later.generate_opt_str();
    delete[] simple.generate_opt_str();
    delete[] later_low_level.generate_opt_str();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Options:ABJTI\nOptions:BJPI\nOptions:ABJTDGC\n");
    later.set_structural_simple_options(0);
    later.set_structural_general_options(0x02 | 0x08);
    EXPECT_EQ(later.structural_general_options(), 0x0a);
    testing::internal::CaptureStdout();
    delete[] later.generate_opt_str();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Options:LH\n");
}

// The structural and hybrid engines eliminate through the quantifier-elimination package's
// entry points: once filled they agree with AllSmt, until then the run stops with the report.
TEST_F(AbstractorTest, StructuralAndHybridEngines) {
    PredicateMap map;
    predicate(map, op(GT, v("x"), n(0)));
    predicate(map, op(GT, v("y"), n(0)));
    ExprPtr formula = lor(op(GT, v("x"), n(3)), op(LT, v("y"), n(-2)));
    // The formula x > 3 or y < -2 excludes just the cube with x <= 0 and y > 0, so the expected
    // result is p or not q, with p for x > 0 and q for y > 0.
    ExprPtr expected(AllSmtBooleanAbstractor().abstract_expression(*api, *formula, map));
    // Ties an engine to the entry point it calls. The name is matched in the death message, and
    // filled selects which of the two behaviours is expected.
    struct Engine {
        const char* entry;
        EngineMaker make;
        bool filled;
    };
    const QeEntryPoints& qe = EntryPoints_qe();
    std::vector<Engine> engines = {
        {"Qe_Structural_allsmt", maker<SimpleStructuralAbstractor>(),
         qe.Qe_Structural_allsmt != nullptr},
        {"Qe_Structural_allsmt", maker<LowLevelStructuralAbstractor>(),
         qe.Qe_Structural_allsmt != nullptr},
        {"Qe_Hybrid_allsmt", maker<HybridAbstractor>(), qe.Qe_Hybrid_allsmt != nullptr}};
    for (const Engine& engine : engines) {
        std::unique_ptr<Abstractor> abstractor = engine.make();
        if (engine.filled) {
            // Whatever the engine prints is captured and dropped; only its result is compared.
            testing::internal::CaptureStdout();
            ExprPtr result(abstractor->abstract_expression(*api, *formula, map));
            testing::internal::GetCapturedStdout();
            EXPECT_TRUE(same(*result, *expected)) << engine.entry;
        } else {
            // The death check runs the call in a child process, so the loop goes on to the next
            // engine after the stop. The delete frees the result in case the call does return.
            EXPECT_DEATH(delete abstractor->abstract_expression(*api, *formula, map),
                         std::string("entry point ") + engine.entry + " is not registered");
        }
    }
}

} // namespace

namespace {

// The language divides with truncation toward zero: the constraint, the interpolating
// constraint and every engine agree on it, whether the quotient is folded by the constructors,
// left to the encoder (raw nodes) or taken of a variable.
TEST_F(AbstractorTest, DivisionTruncatesTowardZero) {
    const std::vector<std::pair<const char*, EngineMaker>> engines = {
        {"AllSmt", maker<AllSmtBooleanAbstractor>()},
        {"Cartesian", maker<CartesianAbstractor>()},
        {"SimpleStructural", maker<SimpleStructuralAbstractor>()},
        {"LowLevelStructural", maker<LowLevelStructuralAbstractor>()},
        {"Hybrid", maker<HybridAbstractor>()}};
    // A negative operand written as a negation, as the programs build it.
    const auto number = [&](int value) {
        return value < 0 ? ExprPtr(b.expression_uminus(*api, *n(-value))) : n(value);
    };
    const auto equal = [&](const ExprPtr& a, const ExprPtr& c) {
        return ExprPtr(b.expression_equal(*api, *a, *c));
    };
    // Inexact quotients with opposite signs tell the two roundings apart: -7 / 2 is -3 when
    // truncated and -4 when rounded down. The others, such as -7 / -2 = 3 and -4 / 2 = -2, come
    // out the same either way and guard against overcorrection.
    const int cases[][2] = {{1, -2}, {-1, 2}, {7, -2}, {-7, 2}, {-7, -2}, {-4, 2}, {5, 3}, {0, -3}};
    for (const auto& entry : cases) {
        const int a = entry[0];
        const int d = entry[1];
        // C++ integer division truncates toward zero as well, so the host's quotient serves as the
        // reference.
        const int q = a / d;
        // Rounding toward minus infinity differs from q exactly where the two disagree.
        for (int guess : {q, q - 1, q + 1}) {
            SCOPED_TRACE(std::to_string(a) + " / " + std::to_string(d) +
                         " == " + std::to_string(guess));
            const bool right = guess == q;
            ExprPtr folded =
                equal(ExprPtr(b.expression_div(*api, *number(a), *number(d))), number(guess));
            ExprPtr raw = equal(op(DIVIDE, n(a), n(d)), n(guess));
            // The equation pins x to a, but the division still has a variable as its operand and
            // cannot be folded as two constants could.
            ExprPtr variable = land(equal(v("x"), n(a)), equal(op(DIVIDE, v("x"), n(d)), n(guess)));
            EXPECT_EQ(Constraint::is_satisfiable(*api, *folded), right);
            EXPECT_EQ(Constraint::is_satisfiable(*api, *raw), right);
            EXPECT_EQ(Constraint::is_satisfiable(*api, *variable), right);
            std::unique_ptr<brannoc::ItpConstraint> itp(
                brannoc::ItpConstraint::new_itp_constraint(*api));
            // The group is created and made current first, so that the assertion below belongs to
            // it.
            ASSERT_TRUE(itp->set_current_itp_group(*api, itp->create_itp_group()));
            itp->assert_expression(*variable);
            EXPECT_EQ(itp->is_satisfiable(), right);
            for (const auto& engine : engines) {
                SCOPED_TRACE(engine.first);
                std::unique_ptr<Abstractor> abstractor = engine.second();
                for (const ExprPtr* formula : {&raw, &variable}) {
                    ExprPtr image(abstractor->abstract_expression(*api, **formula, PredicateMap()));
                    // With an empty map the image is true or false, so it equals false exactly
                    // when the guessed quotient is wrong.
                    EXPECT_EQ(same(*image, *bdd_false()), !right);
                }
            }
        }
    }
}

} // namespace
