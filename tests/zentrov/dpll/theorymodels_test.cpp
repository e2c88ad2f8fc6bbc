// Theory models and model values, the model service of the array solver,
// and the manager's statistics.
#include "tests/zentrov/dpll/theory_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace theorytesting;

class ModelTest : public ::testing::Test {
protected:
    bool called(const std::string& call) const {
        return std::find(th.calls.begin(), th.calls.end(), call) != th.calls.end();
    }

    Theories th;
};

TEST_F(ModelTest, StatisticsHaveOneSectionPerEnabledSolver) {
    th.e.config.theory.bv.enabled = false;
    th.e.config.theory.fp.enabled = false;
    th.e.config.theory.arr.enabled = false;
    th.make();
    th.factory.la->stats = {{"pivots", "12"}};
    th->check_complete();
    const TheoryManager::Stats stats = th->get_stats();
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[0].first, "");
    EXPECT_EQ(stats[0].second, (TheorySolver::Stats{{"necessary interface equalities", "0"},
                                                    {"extra interface equalities", "0"}}));
    EXPECT_EQ(stats[1].first, "euf");
    EXPECT_EQ(stats[2].first, "la");
    EXPECT_EQ(stats[2].second, (TheorySolver::Stats{{"total calls", "1"},
                                                    {"complete calls", "1"},
                                                    {"conflicts", "0"},
                                                    {"implications", "0"},
                                                    {"explanations", "0"},
                                                    {"pivots", "12"}}));
}

TEST_F(ModelTest, ModelsAreBuiltBetweenTheCheckersBrackets) {
    th.e.config.model_generation = true;
    th.make();
    const Term* x = th.int_constant("x");
    th->interface_terms_.insert(x);
    th.calls.clear();
    th->build_model();
    EXPECT_EQ(th.calls,
              (CallLog{"cardinality:begin", "euf:build_model", "la:build_model", "bv:build_model",
                       "fp:build_model", "arr:build_model", "cardinality:end"}));
    ASSERT_EQ(th.factory.euf->models_built.size(), 1u);
    EXPECT_EQ(th.factory.euf->models_built[0], std::vector<const Term*>{x});
}

TEST_F(ModelTest, ValuesComeFromTheSolversThatKnowTheTerm) {
    th.make();
    const Term* t = th.int_constant("t");
    const Term* r = th.int_constant("r");
    const Term* m = th.int_constant("m");
    const Term* seven = th.e.tm.make_number(7);
    const Term* eight = th.e.tm.make_number(8);
    th.factory.la->values[m] = seven;
    th.factory.la->values[r] = eight;

    // Not in the equality model: no value.
    EXPECT_EQ(th->get_model_value(t), nullptr);
    // Its class value, known to no other solver: itself.
    th.factory.euf->values[t] = r;
    EXPECT_EQ(th->get_model_value(t), r);
    // A member of the class known to the arithmetic solver gives the value.
    th.factory.euf->classes[r] = {t, m};
    th->interface_terms_.insert(m);
    EXPECT_EQ(th->get_model_value(t), seven);
    // The class value itself first.
    th->interface_terms_.insert(r);
    EXPECT_EQ(th->get_model_value(t), eight);
}

TEST_F(ModelTest, WithoutCombinationTheGroupsDecide) {
    th.e.config.theory.interface_eq_policy = 3;
    th.make();
    const Term* t = th.int_constant("t");
    const Term* u = th.int_constant("u");
    const Term* bv_value = th.e.tm.make_number(2);
    const Term* fp_value = th.e.tm.make_number(3);
    const Term* euf_value = th.e.tm.make_number(4);
    th.factory.bv->values[t] = bv_value;
    th.factory.fp->values[t] = fp_value;
    th.factory.arr->values[t] = th.e.tm.make_number(5);
    th.factory.euf->values[t] = euf_value;
    th.factory.euf->values[u] = euf_value;
    // No entry and no interface term: the equality solver's value.
    EXPECT_EQ(th->get_model_value(t), euf_value);
    // Group bit 1: the first of arithmetic, bit-vectors and floating point.
    th->term_groups_[t] = TheoryManager::TSolverIndexSet{2, 1};
    EXPECT_EQ(th->get_model_value(t), bv_value);
    // Group bit 0: the array solver.
    th->term_groups_[t] = TheoryManager::TSolverIndexSet{1, 1};
    EXPECT_EQ(th->get_model_value(t), th.e.tm.make_number(5));
    EXPECT_EQ(th->get_model_value(u), euf_value);
}

TEST_F(ModelTest, WithoutTheEqualitySolverATermIsItsOwnValue) {
    th.e.config.theory.euf.enabled = false;
    th.make();
    const Term* t = th.int_constant("t");
    EXPECT_EQ(th->get_model_value(t), t);
    th.factory.fp->values[t] = th.e.tm.make_number(9);
    EXPECT_EQ(th->get_model_value(t), th.e.tm.make_number(9));
}

TEST_F(ModelTest, ArrayModelsAreComputedOncePerAssignment) {
    th.make();
    zent::arr::ModelComputer& mc = *th->get_model_computer();
    th.calls.clear();
    EXPECT_FALSE(mc.compute());
    EXPECT_TRUE(th.calls.empty());
    EXPECT_EQ(th->boolean_model_found(), -1);
    th.calls.clear();
    EXPECT_TRUE(mc.compute());
    EXPECT_TRUE(called("la:build_model"));
    EXPECT_FALSE(called("arr:build_model")); // the asking solver is left out
    EXPECT_TRUE(th->is_enabled(TheoryManager::ARR));
    th.calls.clear();
    EXPECT_FALSE(mc.compute());
    EXPECT_TRUE(th.calls.empty());
}

TEST_F(ModelTest, ArrayReadsAreAnsweredByAForeignSolver) {
    th.make();
    zent::TermManager& tm = th.e.tm;
    zent::arr::ModelComputer& mc = *th->get_model_computer();
    const zent::DataType* int_type = tm.get_integer_type();
    const Term* a = th.constant("a", tm.get_array_type(int_type, int_type));
    const Term* read = tm.make_array_read(a, th.int_constant("i"));
    const Term* x = th.int_constant("x");
    int asked = 0;
    auto counting = [&asked](const Term*) {
        ++asked;
        return false;
    };
    th.factory.la->alien = counting;
    EXPECT_EQ(mc.get_hint(x), -1);
    EXPECT_EQ(asked, 0);

    th.factory.la->values[read] = tm.make_number(7);
    th.factory.bv->values[read] = tm.make_number(8);
    th.factory.la->values[x] = tm.make_number(1);
    th->interface_terms_.insert(x);
    th.factory.euf->values[x] = x;
    EXPECT_EQ(mc(read), tm.make_number(7));
    EXPECT_EQ(mc(x), tm.make_number(1));
    // The type is asked about on one witness per type.
    const int after_first = asked;
    EXPECT_EQ(mc(read), tm.make_number(7));
    EXPECT_EQ(asked, after_first + 1);
    th.factory.la->alien = [](const Term*) { return true; };
    EXPECT_EQ(mc(read), tm.make_number(8));
    EXPECT_EQ(mc.get_hint(read), -1);
}

// A read or a constant whose class no theory values stands for its class:
// the arithmetic solver, which would make up a value for a term it never
// constrained, is not asked. A sum over such a term is the sum over it, and
// a class that leads back to a term met on the way stops there.
TEST_F(ModelTest, ClassesWithoutATheoryValueStandForThemselves) {
    th.make();
    zent::TermManager& tm = th.e.tm;
    zent::arr::ModelComputer& mc = *th->get_model_computer();
    const zent::DataType* int_type = tm.get_integer_type();
    const Term* a = th.constant("a", tm.get_array_type(int_type, int_type));
    const Term* x = th.int_constant("x");
    const Term* read = tm.make_array_read(a, tm.make_number(1));
    th.factory.la->values[read] = tm.make_number(7);
    th.factory.la->values[x] = tm.make_number(8);
    th.factory.euf->values[read] = x;
    th.factory.euf->values[x] = x;
    EXPECT_EQ(mc(read), x);
    EXPECT_EQ(mc(x), x);
    const Term* sum = tm.make_plus(x, tm.make_number(1));
    th.factory.euf->values[sum] = sum;
    th.factory.la->values[sum] = tm.make_number(9);
    EXPECT_EQ(mc(sum), sum);
    // Once the arithmetic solver shares x, its value counts.
    th->interface_terms_.insert(x);
    EXPECT_EQ(mc(read), tm.make_number(8));
    EXPECT_EQ(mc(sum), tm.make_plus(tm.make_number(8), tm.make_number(1)));
}

// The array solver values every array term of the equality model, one that
// is neither an interface term nor in a group (an application of a function
// with an array value) included.
TEST_F(ModelTest, TheArraySolverValuesEveryArrayTerm) {
    th.make();
    zent::TermManager& tm = th.e.tm;
    const zent::DataType* int_type = tm.get_integer_type();
    const zent::DataType* array_type = tm.get_array_type(int_type, int_type);
    const Term* h = tm.make_term(tm.make_symbol("h", tm.get_function_type({int_type}, array_type)),
                                 std::vector<const Term*>{th.int_constant("x")});
    const Term* value = tm.make_array_const(array_type, tm.make_number(3));
    th.factory.euf->values[h] = h;
    th.factory.arr->values[h] = value;
    EXPECT_EQ(th->get_model_value(h), value);
}

TEST_F(ModelTest, NotifiedTermsAreToldOnce) {
    th.make();
    zent::arr::ModelComputer& mc = *th->get_model_computer();
    const Term* t = th.int_constant("t");
    const Term* u = th.int_constant("u");
    th->interface_terms_.insert(u);
    th->pending_pairs_.reset(new std::vector<std::pair<const Term*, const Term*>>());
    th.factory.fp->alien = [](const Term*) { return true; };
    mc.notify(t);
    mc.notify(t);
    EXPECT_EQ(th.factory.la->notified, std::vector<const Term*>{t});
    EXPECT_EQ(th.factory.bv->notified, std::vector<const Term*>{t});
    EXPECT_TRUE(th.factory.fp->notified.empty());
    EXPECT_TRUE(th.factory.euf->notified.empty());
    EXPECT_EQ(th->term_groups_[t].mask, (1u << 1) | (1u << 2));
    EXPECT_EQ(th->term_groups_[t].count, 2u);
    EXPECT_NE(th->interface_terms_.find(t), th->interface_terms_.end());
    ASSERT_EQ(th->pending_pairs_->size(), 1u);
    EXPECT_EQ((*th->pending_pairs_)[0], std::make_pair(t, u));
}

TEST_F(ModelTest, BaseArrayValues) {
    th.make();
    zent::TermManager& tm = th.e.tm;
    zent::arr::ModelComputer& mc = *th->get_model_computer();
    const zent::DataType* int_type = tm.get_integer_type();
    const zent::DataType* int_int = tm.get_array_type(int_type, int_type);
    // The term manager has no arrays of Booleans: an uninterpreted sort is
    // an "other" element type too.
    const zent::DataType* sort = tm.get_simple_type("U", false);
    const zent::DataType* int_sort = tm.get_array_type(int_type, sort);
    const zent::DataType* int_real = tm.get_array_type(int_type, tm.get_rational_type());
    const zent::DataType* nested = tm.get_array_type(int_type, int_real);
    const zent::DataType* bv4 = tm.get_bv_type(4);
    const zent::DataType* fp = tm.get_fp_type(3, 4);
    const Term* zero = tm.make_number(0);
    const Term* sort_value = tm.make_constant(tm.make_symbol("._arr_zero_" + sort->to_str(), sort));
    struct Case {
        const zent::DataType* type;
        const Term* expected;
    };
    const Case cases[] = {
        {int_int, tm.make_array_const(int_int, zero)},
        {int_sort, tm.make_array_const(int_sort, sort_value)},
        {nested, tm.make_array_const(nested, tm.make_array_const(int_real, zero))},
        {tm.get_array_type(int_type, bv4),
         tm.make_array_const(tm.get_array_type(int_type, bv4), tm.make_bv_number(0, 4))},
        {tm.get_array_type(int_type, fp),
         tm.make_array_const(tm.get_array_type(int_type, fp),
                             tm.make_fp_bits_number(zent::QNumber(0), 3, 4))},
        {tm.get_array_type(int_type, tm.get_fprounding_type()),
         tm.make_array_const(tm.get_array_type(int_type, tm.get_fprounding_type()),
                             tm.make_fprounding_even())},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mc.get_base_array_value(c.type), c.expected) << c.type->to_str();
    }
}

} // namespace
