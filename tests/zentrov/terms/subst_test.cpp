#include "zentrov/terms/termmanager.h"

#include <gtest/gtest.h>

#include <vector>

using zent::DataType;
using zent::Symbol;
using zent::Term;
using zent::TermManager;

namespace {

// Counts the applications it is asked about and answers null.
class CountingSimplifier : public zent::TermSimplifier {
public:
    const Term* operator()(const Symbol*, const std::vector<const Term*>&) override {
        ++calls;
        return nullptr;
    }
    int calls = 0;
};

class ZentSubstitute : public ::testing::Test {
protected:
    ZentSubstitute() {
        I = tm.get_integer_type();
        R = tm.get_rational_type();
        x = tm.make_constant(tm.make_symbol("x", I));
        y = tm.make_constant(tm.make_symbol("y", I));
        r = tm.make_constant(tm.make_symbol("r", R));
        f = tm.make_symbol("f", tm.get_function_type({I, I}, I));
        g = tm.make_symbol("g", tm.get_function_type({I}, I));
    }
    const Term* F(const Term* a, const Term* b) {
        return tm.make_uninterpreted_function(f, {a, b});
    }
    const Term* G(const Term* a) { return tm.make_uninterpreted_function(g, {a}); }

    TermManager tm;
    const DataType* I;
    const DataType* R;
    const Term* x;
    const Term* y;
    const Term* r;
    const Symbol* f;
    const Symbol* g;
};

TEST_F(ZentSubstitute, ReplacesEveryOccurrenceRebuildingSharedTermsOnce) {
    const Term* t = F(x, G(x));
    CountingSimplifier counter;
    tm.set_simplifier(&counter);
    tm.enable_simplifications(true);
    EXPECT_EQ(tm.substitute(t, {x}, {y}), F(y, G(y)));
    // g(x) and f(x, g(x)) were rebuilt, each once; building the expected
    // term above asked twice more.
    EXPECT_EQ(counter.calls, 4);
}

TEST_F(ZentSubstitute, KeyAsRootAndValuesAreNotWalked) {
    TermManager::TermMap map;
    map[x] = G(x);
    EXPECT_EQ(tm.substitute(x, map, false, true), G(x));
    EXPECT_EQ(map.size(), 1u);
    // x by g(x) inside g(x): replaced once, no repetition.
    EXPECT_EQ(tm.substitute(G(x), map, false, true), G(G(x)));
}

TEST_F(ZentSubstitute, EmptyMapGivesTheSameTermAndMapsEverySubterm) {
    const Term* t = F(x, G(y));
    TermManager::TermMap map;
    EXPECT_EQ(tm.substitute(t, map, true, false), t);
    EXPECT_EQ(map.size(), 4u);
    for (const Term* sub : {t, x, G(y), y}) {
        ASSERT_NE(map.find(sub), map.end());
        EXPECT_EQ(map.find(sub)->second, sub);
    }
}

TEST_F(ZentSubstitute, CheckTypesAcceptsIntegersForReals) {
    const Term* sum = tm.make_plus(r, r);
    TermManager::TermMap map;
    map[r] = x;
    // The symbol stays: the image is the rational sum of two integers.
    const Term* image = tm.substitute(sum, map, false, true);
    EXPECT_EQ(image->get_symbol(), tm.get_rational_sum_symbol());
    EXPECT_EQ(image->get_child(0), x);
    EXPECT_EQ(image->get_child(1), x);

    TermManager::TermMap bad;
    bad[x] = r;
    EXPECT_THROW(tm.substitute(G(x), bad, false, true), TermManager::error);
    EXPECT_EQ(bad.size(), 1u);
    // Unchecked, the rebuilt term is made without a type check, and the flag
    // comes back.
    const Term* unchecked = tm.substitute(G(x), bad, false, false);
    EXPECT_EQ(unchecked->get_child(0), r);
    EXPECT_TRUE(tm.is_typechecking_enabled());
}

TEST_F(ZentSubstitute, ListsAreEnteredInOrderAndTheLastPairWins) {
    TermManager::TermMap cache;
    EXPECT_THROW(tm.substitute(x, {x, y}, {y, x, x}, cache, false), TermManager::error);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(tm.substitute(F(x, y), {x, x}, {y, G(y)}), F(G(y), y));
    // A refused pair leaves the earlier pairs in the cache.
    EXPECT_THROW(tm.substitute(x, {y, x}, {x, r}, cache, false), TermManager::error);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.find(y)->second, x);
    // With type checking off the lists are not checked.
    tm.enable_typechecking(false);
    EXPECT_EQ(tm.substitute(G(x), {x}, {r})->get_child(0), r);
}

TEST_F(ZentSubstitute, FailureRestoresTheFlagAndCleansSharedMarks) {
    const Term* t = tm.make_not(tm.make_leq(x, y));
    TermManager::TermMap map;
    map[tm.make_leq(x, y)] = x; // an Int where a Bool belongs
    EXPECT_THROW(tm.substitute(t, map, true, true), TermManager::error);
    EXPECT_TRUE(tm.is_typechecking_enabled());
    tm.enable_typechecking(false);
    EXPECT_THROW(tm.substitute(t, map, true, true), TermManager::error);
    EXPECT_FALSE(tm.is_typechecking_enabled());
    // A second walk with the shared marks sees every term afresh.
    tm.enable_typechecking(true);
    TermManager::TermMap none;
    EXPECT_EQ(tm.substitute(t, none, true, false), t);
    EXPECT_EQ(none.size(), 4u);
}

} // namespace
