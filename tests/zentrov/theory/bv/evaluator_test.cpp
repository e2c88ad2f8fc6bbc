// The eager model evaluator against the same semantics as the circuits:
// values read from the bits in the engine's model or assignment, and values
// folded from the structure of terms that were never bit-blasted.
#include "tests/zentrov/theory/bv/bv_testing.h"

#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/theory/bv/eagerbvmodelevaluator.h"

#include <random>

namespace {

using namespace bvtesting;
using zent::QNumber;
using zent::bv::eager::EagerBVModelEvaluator;

struct ModelEvaluation : ::testing::Test {
    ModelEvaluation() : simplifier(&tm), f(tm) { tm.set_simplifier(&simplifier); }
    const Term* bv(const std::string& name, unsigned w) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
    }
    TermManager tm;
    zent::StdTermSimplifier simplifier;
    EngineFixture f;
};

// Bit-blasted terms read their bits; the same terms with their parts
// bit-blasted but not themselves are folded from the parts' values.
TEST_F(ModelEvaluation, ValuesEqualTheHostSemantics) {
    std::mt19937 rng(205);
    const unsigned w = 5;
    std::vector<const Term*> vars = {bv("a", w), bv("b", w), bv("c", w)};
    RandomTerms gen(tm, w, vars, rng);
    for (const Term* v : vars) {
        f.clausifier->bit_blast(v, *f.sink);
    }
    std::vector<RandomTerms::Node> blasted;
    std::vector<RandomTerms::Node> structural;
    for (int i = 0; i < 16; ++i) {
        RandomTerms::Node node = gen.word(3);
        if (i % 2 == 0) {
            f.clausifier->bit_blast(node.term, *f.sink);
            blasted.push_back(node);
        } else if (!f.clausifier->is_cached(node.term)) {
            structural.push_back(node);
        }
    }
    for (int round = 0; round < 24; ++round) {
        std::vector<std::uint64_t> values;
        BvLitList assumed;
        for (const Term* v : vars) {
            values.push_back(gen.pick(1u << w));
            assume_value(assumed, f.bits(v), values.back());
        }
        ASSERT_TRUE(f.solve(assumed));
        EagerBVModelEvaluator evaluate(&tm, f.clausifier.get(), f.sink.get());
        for (const RandomTerms::Node& node : blasted) {
            EXPECT_EQ(evaluate(node.term, false, true), bv_number(tm, node.eval(values), w))
                << node.term->to_str();
        }
        for (const RandomTerms::Node& node : structural) {
            if (f.clausifier->is_cached(node.term)) {
                continue;
            }
            EXPECT_EQ(evaluate(node.term, true, true), bv_number(tm, node.eval(values), w))
                << node.term->to_str();
            EXPECT_EQ(evaluate.evaluate_with_current_model(node.term, true),
                      bv_number(tm, node.eval(values), w));
        }
    }
    EXPECT_FALSE(tm.is_simplification_enabled());
}

// Without a stored model the current assignment is read; an unassigned bit
// is 0.
TEST_F(ModelEvaluation, TheAssignmentOrTheStoredModel) {
    const Term* x = bv("x", 3);
    f.clausifier->bit_blast(x, *f.sink);
    const BvLitList xb = f.bits(x);
    f.sink->clause(xb[0], xb[0]);
    f.sink->clause(-xb[1], -xb[1]);
    EagerBVModelEvaluator evaluate(&tm, f.clausifier.get(), f.sink.get());
    // Units are on the engine's level-0 assignment before any search.
    EXPECT_EQ(evaluate(x, false, false), tm.make_bv_number(1, 3));
    EXPECT_EQ(evaluate(x, false, true), tm.make_bv_number(0, 3));
    f.sink->clause(xb[2], xb[2]);
    ASSERT_TRUE(f.solve({}));
    EXPECT_EQ(evaluate(x, false, true), tm.make_bv_number(5, 3));
}

TEST_F(ModelEvaluation, WideValuesUseBigNumbers) {
    const unsigned w = 70;
    const Term* x = bv("wide", w);
    const Term* t = tm.make_bv_add(x, tm.make_bv_number(QNumber(3L), w));
    f.clausifier->bit_blast(t, *f.sink);
    QNumber value = zent::BVNumber::pow2(69) + zent::BVNumber::pow2(64) + QNumber(5L);
    BvLitList assumed;
    assume_number(assumed, f.bits(x), value);
    ASSERT_TRUE(f.solve(assumed));
    EagerBVModelEvaluator evaluate(&tm, f.clausifier.get(), f.sink.get());
    EXPECT_EQ(evaluate(x, true, true), tm.make_bv_number(value, w));
    EXPECT_EQ(evaluate(t, true, true), tm.make_bv_number(value + QNumber(3L), w));
}

TEST_F(ModelEvaluation, TermsWithoutAValue) {
    const Term* x = bv("x", 4);
    f.clausifier->bit_blast(x, *f.sink);
    ASSERT_TRUE(f.solve({}));
    EagerBVModelEvaluator evaluate(&tm, f.clausifier.get(), f.sink.get());
    // A Boolean term has no value here, bit-blasted or not.
    const Term* atom = tm.make_bv_ult(x, tm.make_bv_number(3, 4));
    f.clausifier->bit_blast(atom, *f.sink);
    EXPECT_EQ(evaluate(atom, true, true), nullptr);
    // A terminal of another sort met in the walk leaves the whole term
    // without a value.
    const Term* fp = tm.make_constant(tm.make_symbol("fp", tm.get_fp_type(3, 4)));
    const Term* conv = tm.make_fp_to_bv(4, tm.make_fprounding_zero(), fp);
    EXPECT_EQ(evaluate(tm.make_bv_add(x, conv), true, true), nullptr);
    EXPECT_EQ(evaluate(conv, true, true), nullptr);
    // An uninterpreted application and an ITE are terminals: 0 in a walk.
    const zent::DataType* w4 = tm.get_bv_type(4);
    const Term* app =
        tm.make_uninterpreted_function(tm.make_symbol("g", tm.get_function_type({w4}, w4)), {x});
    EXPECT_EQ(evaluate(app, true, true), nullptr);
    EXPECT_EQ(evaluate(tm.make_bv_or(app, tm.make_bv_number(9, 4)), true, true),
              tm.make_bv_number(9, 4));
}

// The simplification setting comes back when the term manager fails.
TEST_F(ModelEvaluation, SimplificationIsRestoredOnAnError) {
    class Failing : public zent::TermSimplifier {
    public:
        const Term* operator()(const zent::Symbol*, const std::vector<const Term*>&) override {
            throw zent::Exception("no simplification");
        }
    };
    Failing failing;
    const Term* x = bv("x", 4);
    const Term* t = tm.make_bv_neg(tm.make_bv_add(x, x));
    f.clausifier->bit_blast(x, *f.sink);
    ASSERT_TRUE(f.solve({}));
    tm.set_simplifier(&failing);
    EagerBVModelEvaluator evaluate(&tm, f.clausifier.get(), f.sink.get());
    EXPECT_THROW(evaluate(t, true, true), zent::Exception);
    EXPECT_FALSE(tm.is_simplification_enabled());
    tm.enable_simplifications(true);
    EXPECT_THROW(evaluate(t, true, true), zent::Exception);
    EXPECT_TRUE(tm.is_simplification_enabled());
    tm.enable_simplifications(false);
    tm.set_simplifier(&simplifier);
}

} // namespace
