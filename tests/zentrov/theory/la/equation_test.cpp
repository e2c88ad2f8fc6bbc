/*
 * Checks the row type Equation and the variable containers VarSet, VarSparseSet and VarMap. An
 * Equation keeps its entries sorted by variable, with an optional constant and an optional basic
 * variable, and the tests compare its printed form, which shows the order, signs and constant
 * together. The containers are checked through their return values, iteration and capacity, since
 * erased ids can leave entries behind that must stay invisible.
 */
#include "tests/zentrov/theory/la/la_testing.h"
#include "zentrov/theory/la/equation.h"
#include "zentrov/theory/la/varcontainers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace zent {
namespace la {
namespace {

using latesting::q;
using latesting::row;

// Entries go in one at a time in the order given, so any sorting seen in a test is the work of
// add_var. No basic variable is set.
Equation linear(std::vector<std::pair<int, QNumber>> entries) {
    Equation eq;
    for (auto& e : entries) {
        eq.add_var(e.second, e.first);
    }
    return eq;
}

TEST(EquationTest, AddVarKeepsEntriesSortedAndNonZero) {
    Equation e = linear({{5, q(1)}, {2, q(3)}, {9, q(-1)}});
    EXPECT_EQ(e.get_variables(), (std::vector<int>{2, 5, 9}));
    // A zero coefficient for an absent variable must not create an entry.
    e.add_var(q(0), 4);
    EXPECT_EQ(e.size(), 3u);
    // 3 - 3 is zero, so the entry of x2 goes away, and get_coeff then answers zero as for any
    // absent variable.
    e.add_var(q(-3), 2);
    EXPECT_EQ(e.get_variables(), (std::vector<int>{5, 9}));
    EXPECT_EQ(e.get_coeff(2), q(0));
    EXPECT_EQ(e.get_coeff(9), q(-1));
}

TEST(EquationTest, Constants) {
    Equation e = linear({{1, q(1)}});
    e.add_const(q(3));
    EXPECT_EQ(e.get_const(), q(3));
    // A constant that cancels is dropped, yet adding zero where there is none stores an explicit
    // zero. has_const therefore tells that a constant is stored, not that it is nonzero.
    e.add_const(q(-3));
    EXPECT_FALSE(e.has_const());
    EXPECT_EQ(e.to_str(false), "1*x1 = 0");
    e.add_const(q(0));
    EXPECT_TRUE(e.has_const());
    EXPECT_EQ(e.to_str(false), "1*x1 + 0 = 0");
    EXPECT_EQ(e.get_basic_var(), -1);
}

TEST(EquationTest, MultByZeroKeepsEntries) {
    Equation e = linear({{1, q(2)}, {2, q(-3)}});
    e.add_const(q(7));
    // Scaling works on the entries in place and removes none, so after a zero factor the row holds
    // zero coefficients, which add_var would not leave.
    e.mult(q(0));
    EXPECT_EQ(e.size(), 2u);
    EXPECT_EQ(e.to_str(false), "0*x1 + 0*x2 + 0 = 0");
}

// Simple means exactly one variable, with coefficient 1 or -1.
TEST(EquationTest, IsSimple) {
    EXPECT_TRUE(linear({{4, q(1)}}).is_simple());
    EXPECT_TRUE(linear({{4, q(-1)}}).is_simple());
    EXPECT_FALSE(linear({{4, q(2)}}).is_simple());
    EXPECT_FALSE(linear({{4, q(1)}, {5, q(1)}}).is_simple());
    EXPECT_FALSE(Equation().is_simple());
}

TEST(EquationTest, ChangeBasicVar) {
    Equation r = row(7, {{1, q(2)}, {3, q(-4)}});
    Equation same = r;
    // Asking for the variable that is already basic changes nothing.
    same.change_basic_var(7);
    EXPECT_EQ(same.to_str(true), r.to_str(true));
    // x1 has coefficient 2: the others are multiplied by -1/2.
    r.change_basic_var(1);
    EXPECT_EQ(r.get_basic_var(), 1);
    EXPECT_EQ(r.to_str(true), "-1*x1 + 2*x3 + 1/2*x7 = 0");
}

TEST(EquationTest, SubstituteVar) {
    // v = x + y into 2v - x gives x + 2y.
    Equation def = row(3, {{1, q(1)}, {2, q(1)}});
    // The row of x3 reads x1 + x2 - x3 = 0; twice that added to 2*x3 - x1 removes x3 and leaves x1
    // + 2*x2.
    Equation e = linear({{3, q(2)}, {1, q(-1)}});
    std::vector<int> cancelled;
    e.substitute_var(3, def, &cancelled);
    EXPECT_EQ(e.to_str(false), "1*x1 + 2*x2 = 0");
    EXPECT_TRUE(cancelled.empty());
    // v = x into v - x gives nothing, x cancelled.
    Equation def2 = row(3, {{1, q(1)}});
    Equation e2 = linear({{3, q(1)}, {1, q(-1)}});
    // The list names variables that vanished as a side effect; the substituted x3 itself is not
    // among them.
    e2.substitute_var(3, def2, &cancelled);
    EXPECT_TRUE(e2.empty());
    EXPECT_EQ(cancelled, (std::vector<int>{1}));
    // The scratch vector receives the old entries; the constant stays.
    Equation e3 = linear({{3, q(-1, 2)}, {5, q(1)}});
    e3.add_const(q(4));
    std::vector<Equation::VarCoeff> scratch;
    e3.substitute_var(3, def, nullptr, scratch);
    EXPECT_EQ(e3.to_str(false), "-1/2*x1 + -1/2*x2 + 1*x5 + 4 = 0");
    EXPECT_EQ(scratch.size(), 2u);
}

TEST(EquationTest, GuessBasicVar) {
    Equation e = linear({{2, q(1)}, {4, q(-1)}, {6, q(-1)}});
    // An entry with coefficient -1 is preferred, so x4 is chosen before x2, whose coefficient is
    // 1. The argument shuts out ids up to and including itself: 4 leads to x6, and 6 leaves
    // nothing, answered by -1.
    EXPECT_EQ(e.guess_basic_var(0), 4);
    EXPECT_EQ(e.guess_basic_var(4), 6);
    EXPECT_EQ(e.guess_basic_var(6), -1);
    Equation f = linear({{2, q(3)}, {5, q(1)}});
    f.add_const(q(1));
    // With no -1 present a coefficient of 1 will do; x2 is passed over because of its 3.
    EXPECT_EQ(f.guess_basic_var(0), 5);
    EXPECT_EQ(f.to_str(false), "-3*x2 + -1*x5 + 1 = 0");
    EXPECT_EQ(Equation().guess_basic_var(0), -1);
}

TEST(EquationTest, CopiesAreDeep) {
    Equation e = linear({{1, q(1)}});
    e.add_const(q(2));
    Equation c = e;
    c.add_const(q(1));
    c.add_var(q(1), 2);
    EXPECT_EQ(e.to_str(false), "1*x1 + 2 = 0");
    EXPECT_EQ(c.to_str(false), "1*x1 + 1*x2 + 3 = 0");
    // The caller owns the copy, which must keep the old row after e is overwritten.
    Equation* p = e.new_copy();
    e = c;
    EXPECT_EQ(p->to_str(false), "1*x1 + 2 = 0");
    EXPECT_EQ(e.to_str(false), c.to_str(false));
    delete p;
}

TEST(VarSetTest, LazyDeletionAndCompaction) {
    VarSet s;
    for (int id : {8, 3, 5, 1, 7, 2, 6, 4}) {
        EXPECT_TRUE(s.insert(id).second);
    }
    EXPECT_FALSE(s.insert(5).second);
    // For an id already present the iterator still points at it.
    EXPECT_EQ(*s.insert(5).first, 5);
    for (int id : {1, 2, 3, 4, 5, 6}) {
        EXPECT_TRUE(s.erase(id));
    }
    // Two of eight live: 2 * 4 is not below 8.
    EXPECT_EQ(s.capacity_entries(), 8u);
    // An id erased before answers like one that was never inserted, even though its entry is still
    // stored.
    EXPECT_FALSE(s.erase(3));
    EXPECT_FALSE(s.erase(42));
    std::vector<int> live(s.begin(), s.end());
    EXPECT_EQ(live, (std::vector<int>{7, 8}));
    // The erased entry of 3 is taken back into use, so the id counts as new without adding to the
    // stored entries.
    EXPECT_TRUE(s.insert(3).second);
    EXPECT_EQ(s.size(), 3u);
    EXPECT_TRUE(s.erase(3));
    // One live id is left among eight entries, and 1 * 4 is below 8, so the set shrinks to that
    // single entry.
    EXPECT_TRUE(s.erase(7));
    EXPECT_EQ(s.capacity_entries(), 1u);
    live.assign(s.begin(), s.end());
    EXPECT_EQ(live, (std::vector<int>{8}));
}

// Inserts (positive ids) and erasures (negated ids) in rising, falling and
// mixed orders, against a std::set: the answers and the live ids must agree.
TEST(VarSetTest, AgreesWithOrderedSetInAnyOrder) {
    std::vector<std::vector<int>> cases = {
        {1, 2, 3, 4, 5, -5, 5},
        {9, 7, 5, 3, 1, -9, 8},
        {10, 20, -20, 15, 20, 25, -10},
        {2, 3, 4, 5, 6, 7, 8, 9, -9, -8, 3, 1, 7, -2, -3, -4, -5, 4, -6},
    };
    // Long falling runs fill the room kept before the first entry, then
    // erasures compact the set and the front fills again.
    std::vector<int> falling;
    for (int id = 26; id >= 1; --id) {
        falling.push_back(id);
    }
    // Erasing 1 to 22 leaves 23 to 26, well under a quarter of the 26 entries at the end, so
    // compaction happens on the way.
    for (int id = 1; id <= 22; ++id) {
        falling.push_back(-id);
    }
    for (int id = 21; id >= 1; id -= 2) {
        falling.push_back(id);
    }
    cases.push_back(falling);
    // Fixed pseudo-random steps over ids 1..26.
    std::vector<int> mixed;
    std::uint32_t state = 12345;
    for (int step = 0; step < 400; ++step) {
        // The generator is written out so that the steps are the same with any standard library;
        // the unsigned product wraps modulo 2^32, which is well defined.
        state = state * 1103515245u + 12345u;
        const int id = static_cast<int>((state >> 16) % 26) + 1;
        // About one step in three erases, and many erasures hit absent ids.
        mixed.push_back((state >> 8) % 3 == 0 ? -id : id);
    }
    cases.push_back(mixed);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        VarSet s;
        std::set<int> oracle;
        for (int step : cases[c]) {
            const int id = step > 0 ? step : -step;
            if (step > 0) {
                const auto result = s.insert(id);
                EXPECT_EQ(result.second, oracle.insert(id).second) << "case " << c << " id " << id;
                EXPECT_EQ(*result.first, id) << "case " << c;
            } else {
                EXPECT_EQ(s.erase(id), oracle.erase(id) == 1) << "case " << c << " id " << id;
            }
            // Compared after each step, so that a failure shows up at the step that caused it and
            // not at the end.
            EXPECT_EQ(std::vector<int>(s.begin(), s.end()),
                      std::vector<int>(oracle.begin(), oracle.end()))
                << "case " << c;
            EXPECT_EQ(s.size(), oracle.size()) << "case " << c;
            // Probing the whole id range also covers erased ids whose entries may still be stored.
            for (int probe = 1; probe <= 26; ++probe) {
                EXPECT_EQ(s.contains(probe), oracle.count(probe) == 1) << "case " << c;
            }
        }
    }
}

TEST(VarSparseSetTest, SortedInsertAndErase) {
    VarSparseSet s;
    // The answer holds the position of the id, not an iterator: 2 goes in front of 5, so 5 is
    // later found at position 1.
    EXPECT_EQ(s.insert(5), (std::pair<std::size_t, bool>{0, true}));
    EXPECT_EQ(s.insert(2), (std::pair<std::size_t, bool>{0, true}));
    EXPECT_EQ(s.insert(9), (std::pair<std::size_t, bool>{2, true}));
    EXPECT_EQ(s.insert(5), (std::pair<std::size_t, bool>{1, false}));
    // The list must be ascending; 1 is not in the set and is passed over.
    s.erase_sorted({1, 5, 9});
    EXPECT_EQ(std::vector<int>(s.begin(), s.end()), (std::vector<int>{2}));
    EXPECT_FALSE(s.erase(5));
}

TEST(VarMapTest, GrowthAndKeys) {
    VarMap<int, true, true> m;
    // size is the range of indices, not the number of keys: index 10 needs 11 places, and index 11
    // then doubles them to 22. count gives the keys.
    m[10] = 1;
    EXPECT_EQ(m.size(), 11u);
    m[11] = 2;
    EXPECT_EQ(m.size(), 22u);
    EXPECT_EQ(m.count(), 2u);
    // get reads without adding a key, whereas the bare m[3] below adds one with the default value.
    EXPECT_EQ(m.get(3), 0);
    m[3];
    std::vector<int> keys;
    for (auto it = m.key_begin(); it != m.key_end(); ++it) {
        keys.push_back(*it);
    }
    EXPECT_EQ(keys, (std::vector<int>{3, 10, 11}));
    m.erase(10);
    EXPECT_FALSE(m.contains(10));
    // The old value of an erased key must not show through.
    EXPECT_EQ(m.get(10), 0);
    EXPECT_EQ(m.count(), 2u);
    VarMap<int, true, true> empty;
    EXPECT_TRUE(empty.key_begin() == empty.key_end());
}

} // namespace
} // namespace la
} // namespace zent
