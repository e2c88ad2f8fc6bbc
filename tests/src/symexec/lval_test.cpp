/*
 * Tests lvalues and the two maps keyed by them, above all who owns what. Lookups pass temporary
 * SimpLval keys and so depend on equality by symbol, while updates hand over heap objects that the
 * map later deletes. CountedLval and CountedExpression keep a tally of live objects in an int of
 * the test, which shows when a map frees a key or a value. Equality, hash and order come first;
 * replacement, copying and the type tables follow.
 */
#include "src/symexec/lval.h"
#include "src/symexec/lval_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "expression_api/type.h"
#include "tests/expression_api/api_env.h"
#include "tests/src/analysis/counted_expression.h"

namespace tarnwick {
namespace {

using testing::CountedExpression;

// A plain variable's lvalue that counts its live objects.
class CountedLval : public SimpLval {
public:
    // The counter must outlive the object, so the tests declare it before the map that owns the
    // lvalue.
    CountedLval(const Symbol& symbol, int& live) : SimpLval(symbol), live_(live) { ++live_; }
    ~CountedLval() override { --live_; }

private:
    int& live_;
};

// Another class of lvalue, for the ordering across classes.
class OtherLval : public Lval {
public:
    explicit OtherLval(const Symbol& symbol) : symbol_(symbol) {}
    const Symbol& symbol() const override { return symbol_; }
    std::size_t hash_code() const override { return 0; }
    // Equality is identity here, so a clone does not equal its source.
    bool equals(const Lval& other) const override { return &other == this; }
    Lval* clone() const override { return new OtherLval(symbol_); }

private:
    const Symbol& symbol_;
};

TEST(Lval, EqualityHashAndOrder) {
    const Symbol& x = *Symbol::symbol("x$c");
    const Symbol& xy = *Symbol::symbol("x$cy");
    SimpLval a(x);
    SimpLval b(x);
    SimpLval c(xy);
    EXPECT_TRUE(a.equals(b));
    EXPECT_TRUE(EqLval()(&a, &b));
    EXPECT_EQ(a.hash_code(), b.hash_code());
    EXPECT_EQ(a.hash_code(), x.id());
    EXPECT_FALSE(a.equals(c));
    EXPECT_EQ(&a.symbol(), &x);
    std::unique_ptr<Lval> copy(c.clone());
    EXPECT_TRUE(copy->equals(c));
    EXPECT_NE(copy.get(), &c);

    LvalPtrComp less;
    EXPECT_TRUE(less(&a, &c));
    EXPECT_FALSE(less(&c, &a));
    // Neither of two equal lvalues comes first, as a strict ordering requires.
    EXPECT_FALSE(less(&a, &b));
    OtherLval other(x);
    EXPECT_FALSE(a.equals(other));
    // The order that type_info::before gives to two classes is up to the implementation, so the
    // expected result is computed and not written out.
    EXPECT_EQ(less(&a, &other), typeid(SimpLval).before(typeid(OtherLval)));
    EXPECT_EQ(less(&other, &a), typeid(OtherLval).before(typeid(SimpLval)));
    // The exception is the one typeid throws for a dereferenced null pointer to a polymorphic
    // type.
    EXPECT_THROW(less(nullptr, &a), std::bad_typeid);
}

TEST(LvalMap, UpdateReplacesKeyAndValue) {
    const Symbol& x = *Symbol::symbol("x$c");
    int lvals = 0;
    int values = 0;
    LvalMap map;
    EXPECT_EQ(map.select(SimpLval(x)), nullptr);
    EXPECT_EQ(map.type(SimpLval(x)), nullptr);
    map.update(new CountedLval(x, lvals), new CountedExpression(values, "first"));
    map.update(new CountedLval(x, lvals), new CountedExpression(values, "second"));
    // The second update deleted the first key as well as the first value; otherwise two of each
    // would be alive.
    EXPECT_EQ(lvals, 1);
    EXPECT_EQ(values, 1);
    ASSERT_NE(map.select(SimpLval(x)), nullptr);
    EXPECT_EQ(map.select(SimpLval(x))->to_string(), "second");
    EXPECT_EQ(map.values().size(), 1u);

    // No value: reads as absent, but the entry stays.
    map.update(new SimpLval(x), nullptr);
    // The new key is a plain SimpLval, so the count falls to 0 only if the map replaced its stored
    // key too.
    EXPECT_EQ(lvals, 0);
    EXPECT_EQ(values, 0);
    EXPECT_EQ(map.select(SimpLval(x)), nullptr);
    int entries = 0;
    for (const auto& entry : map) {
        EXPECT_TRUE(entry.first->equals(SimpLval(x)));
        EXPECT_EQ(entry.second, nullptr);
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    // And a null value is never deleted when it is replaced.
    map.update(new SimpLval(x), new CountedExpression(values));
    EXPECT_EQ(values, 1);
}

TEST(LvalMap, CopyIsIndependent) {
    const Symbol& x = *Symbol::symbol("x$c");
    const Symbol& y = *Symbol::symbol("y$c");
    int values = 0;
    auto map = std::make_unique<LvalMap>();
    map->update(new SimpLval(x), new CountedExpression(values, "x0"));
    map->update(new SimpLval(y), nullptr);
    {
        LvalMap copy(*map);
        // The copy has its own expression for x, so two are alive. The update below deletes one
        // and adds one, and leaving the block deletes the copy's, which brings the count back to
        // 1.
        EXPECT_EQ(values, 2);
        EXPECT_NE(copy.select(SimpLval(x)), map->select(SimpLval(x)));
        EXPECT_EQ(copy.values().size(), 2u);
        copy.update(new SimpLval(x), new CountedExpression(values, "x1"));
        EXPECT_EQ(map->select(SimpLval(x))->to_string(), "x0");
        EXPECT_EQ(copy.select(SimpLval(x))->to_string(), "x1");
    }
    EXPECT_EQ(values, 1);
    LvalMap second(*map);
    // Destroying the original before reading the copy shows that the copy does not lean on the
    // original's expressions.
    map.reset();
    EXPECT_EQ(second.select(SimpLval(x))->to_string(), "x0");
}

class LvalTypes : public ApiEnv {};

TEST_F(LvalTypes, TypeTablesOfBothMaps) {
    const Symbol& x = *Symbol::symbol("x$c");
    const Symbol& y = *Symbol::symbol("y$c");
    LvalMap map;
    map.set_type(new SimpLval(x), brannoc::Type::new_boolean_type(*api));
    map.set_type(new SimpLval(x), brannoc::Type::new_integer_type(*api));
    ASSERT_NE(map.type(SimpLval(x)), nullptr);
    EXPECT_TRUE(map.type(SimpLval(x))->is_integer());
    EXPECT_EQ(map.type(SimpLval(y)), nullptr);
    // The type table has its own keys: a type alone gives no value entry.
    EXPECT_EQ(map.values().size(), 0u);
    LvalMap copy(map);
    EXPECT_NE(copy.type(SimpLval(x)), map.type(SimpLval(x)));
    EXPECT_TRUE(copy.type(SimpLval(x))->equals(*map.type(SimpLval(x))));

    SSALvalMap ssa;
    // An absent index reads as -1, which leaves 0 usable as a real one.
    EXPECT_EQ(ssa.select(SimpLval(x)), -1);
    EXPECT_EQ(ssa.type(SimpLval(x)), nullptr);
    ssa.update(new SimpLval(x), 0);
    ssa.update(new SimpLval(x), 3);
    ssa.update(new SimpLval(y), 1);
    ssa.set_type(new SimpLval(x), brannoc::Type::new_integer_type(*api));
    EXPECT_EQ(ssa.select(SimpLval(x)), 3);
    EXPECT_EQ(ssa.indices().size(), 2u);
    SSALvalMap ssa_copy(ssa);
    ssa_copy.update(new SimpLval(y), 7);
    EXPECT_EQ(ssa.select(SimpLval(y)), 1);
    EXPECT_EQ(ssa_copy.select(SimpLval(y)), 7);
    EXPECT_TRUE(ssa_copy.type(SimpLval(x))->is_integer());
    EXPECT_NE(ssa_copy.type(SimpLval(x)), ssa.type(SimpLval(x)));
}

} // namespace
} // namespace tarnwick
