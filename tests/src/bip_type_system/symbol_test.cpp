/*
 * Checks that each text has one Symbol object per process, numbered in the order of first request,
 * and that the companion functors compare, hash and sort by that number. The counter is shared by
 * all tests of a process, so they read fresh_id() first and expect ids relative to it.
 */
#include "src/bip_type_system/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <unordered_set>

namespace tarnwick {
namespace {

TEST(SymbolDeathTest, TheFirstSymbolOfAProcessGetsIdZero) {
    // The threadsafe style runs the statement in a freshly started copy of
    // this program, where no symbol exists yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process reports through its exit code: 0 if the id was 0, otherwise 1.
    EXPECT_EXIT(std::exit(Symbol::symbol("first")->id() == 0 ? 0 : 1), testing::ExitedWithCode(0),
                "");
}

TEST(Symbol, IdsFollowTheOrderOfFirstRequest) {
    // Reading the next id does not use it up: symbol a still gets exactly this number.
    std::uint64_t next = Symbol::fresh_id();
    const Symbol* a = Symbol::symbol("ids.a");
    const Symbol* b = Symbol::symbol("ids.b");
    EXPECT_EQ(Symbol::symbol("ids.a"), a);
    // The repeated request for "ids.a" took no number, so c follows b directly.
    const Symbol* c = Symbol::symbol("ids.c");
    EXPECT_EQ(a->id(), next);
    EXPECT_EQ(b->id(), next + 1);
    EXPECT_EQ(c->id(), next + 2);
    EXPECT_EQ(Symbol::fresh_id(), next + 3);
    EXPECT_EQ(a->name(), "ids.a");
}

TEST(Symbol, OneObjectPerText) {
    const Symbol* x = Symbol::symbol("same");
    EXPECT_EQ(Symbol::symbol(std::string("sa") + "me"), x);
    EXPECT_NE(Symbol::symbol("Same"), x);
    EXPECT_NE(Symbol::symbol(""), x);
    EXPECT_EQ(Symbol::symbol(""), Symbol::symbol(""));
    std::ostringstream out;
    out << *x;
    EXPECT_EQ(out.str(), "same");
}

// The pointers collected in the first loop must still be the ones returned after 1000 insertions.
TEST(Symbol, ManySymbolsStayDistinctAndStable) {
    std::uint64_t next = Symbol::fresh_id();
    std::vector<const Symbol*> symbols;
    for (int i = 0; i < 1000; ++i) {
        symbols.push_back(Symbol::symbol("many" + std::to_string(i)));
    }
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(Symbol::symbol("many" + std::to_string(i)), symbols[i]);
        EXPECT_EQ(symbols[i]->id(), next + i);
    }
}

TEST(SymbolCompanions, EqualityHashAndOrderFollowTheId) {
    const Symbol* a = Symbol::symbol("order.a");
    const Symbol* b = Symbol::symbol("order.b");
    EqSymbol eq;
    EXPECT_TRUE(eq(a, a));
    EXPECT_FALSE(eq(a, b));
    EXPECT_FALSE(eq(a, nullptr));
    EXPECT_TRUE(eq(nullptr, nullptr));
    EXPECT_EQ(HashSymbol()(a), a->id());

    LtSymbol lt;
    EXPECT_TRUE(lt(a, b));
    EXPECT_FALSE(lt(b, a));
    EXPECT_FALSE(lt(a, a));
    // Null sorts before every symbol and equals itself, which keeps the order strict.
    EXPECT_TRUE(lt(nullptr, a));
    EXPECT_FALSE(lt(a, nullptr));
    EXPECT_FALSE(lt(nullptr, nullptr));
}

TEST(SymbolCompanions, KeyStandardContainers) {
    const Symbol* a = Symbol::symbol("key.a");
    const Symbol* b = Symbol::symbol("key.b");
    std::map<const Symbol*, int, LtSymbol> ordered{{b, 2}, {nullptr, 0}, {a, 1}};
    std::vector<int> values;
    for (const auto& entry : ordered) {
        values.push_back(entry.second);
    }
    // Iteration follows null, a, b, not the order of the initializer.
    EXPECT_EQ(values, (std::vector<int>{0, 1, 2}));

    std::unordered_set<const Symbol*, HashSymbol, EqSymbol> set{a, b, Symbol::symbol("key.a")};
    EXPECT_EQ(set.size(), 2u);
}

} // namespace
} // namespace tarnwick
