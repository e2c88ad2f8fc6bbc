/*
 * Checks that a TheoryLit packs a term and its sign into one word, and how that word serves
 * equality, hashing, printing and set lookup.
 */
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/utils/hashmap.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(TheoryLit, PackedWordTextAndHash) {
    zent::TermManager tm;
    const zent::Term* x = tm.make_constant(tm.make_symbol("x", tm.get_bool_type()));
    const zent::TheoryLit pos(x);
    const zent::TheoryLit neg = ~pos;
    EXPECT_EQ(pos.get_term(), x);
    EXPECT_EQ(neg.get_term(), x);
    EXPECT_FALSE(pos.is_negated());
    EXPECT_TRUE(neg.is_negated());
    EXPECT_EQ(~neg, pos);
    EXPECT_EQ(neg, zent::TheoryLit(x, true));
    // The sign sits in the lowest address bit, which must therefore be zero in a Term pointer.
    // Negating flips that bit alone.
    EXPECT_EQ(neg.get_word(), reinterpret_cast<std::uintptr_t>(x) | 1);
    EXPECT_EQ(zent::tlit_Undef.get_word(), 0u);
    EXPECT_EQ(zent::hsh::hash<zent::TheoryLit>()(neg), neg.get_word());
    EXPECT_EQ(zent::Hasher()(neg), neg.get_word());

    std::ostringstream out;
    out << zent::outtlit{&tm, neg} << ' ' << zent::outtlit{&tm, pos};
    EXPECT_EQ(out.str(), "!x x");
    // A log line may name an implied constraint that has no literal.
    std::ostringstream none;
    none << zent::outtlit{&tm, zent::tlit_Undef};
    EXPECT_EQ(none.str(), "undef");

    zent::hsh::HashSet<zent::TheoryLit> set;
    set.insert(pos);
    // Both literals share a term, but their words differ, so the set keeps them apart.
    EXPECT_TRUE(set.find(neg) == set.end());
}

} // namespace
