// The bit gates of the word clausifier: constant folding in the order of its
// rules, and the clauses of the gates that take an atom.
#include "tests/zentrov/theory/bv/bv_testing.h"

namespace {

using namespace bvtesting;
using zent::bv::WordClausifier;

// Failure messages print a gate as its int, so the order of these names fixes the numbers shown:
// AND is 0 and ITE is 3.
enum class Gate { AND, OR, XOR, ITE };

// Only ITE reads z, as its else branch with x as the condition. The two-input gates ignore it, so
// callers may pass any filler there.
BvLit apply(WordClausifier& c, RecordingSink& sink, Gate g, BvLit x, BvLit y, BvLit z) {
    switch (g) {
    case Gate::AND:
        return c.bit_and(sink, x, y);
    case Gate::OR:
        return c.bit_or(sink, x, y);
    case Gate::XOR:
        return c.bit_xor(sink, x, y);
    case Gate::ITE:
        return c.bit_ite(sink, x, y, z);
    }
    return l_undef;
}

// The expected value is computed on plain bools, without the clausifier, so a wrong clause cannot
// also distort the expectation. It knows nothing of literal signs: a caller that gave the gate a
// negated literal must negate the bool itself.
bool truth(Gate g, bool x, bool y, bool z) {
    switch (g) {
    case Gate::AND:
        return x && y;
    case Gate::OR:
        return x || y;
    case Gate::XOR:
        return x != y;
    case Gate::ITE:
        return x ? y : z;
    }
    return false;
}

TEST(BitGates, FoldConstantsAndRepeatedInputs) {
    TermManager tm;
    WordClausifier c(&tm);
    // 2 and 3 are atoms; a result of 0 means "a fresh atom".
    struct Case {
        Gate gate;
        BvLit x, y, z;
        BvLit folded;
    };
    // Folding of ITE stops at the branches shown here: if 2 then l_false else l_true is just -2,
    // but branches 3 and -3 still need a fresh atom, although the result is only an equivalence of
    // 2 and 3.
    const Case cases[] = {
        {Gate::AND, 2, 2, 0, 2},
        {Gate::AND, 2, -2, 0, l_false},
        {Gate::AND, l_false, 2, 0, l_false},
        {Gate::AND, 2, l_false, 0, l_false},
        {Gate::AND, l_true, 3, 0, 3},
        {Gate::AND, 3, l_true, 0, 3},
        {Gate::AND, l_true, l_true, 0, l_true},
        {Gate::AND, l_true, l_false, 0, l_false},
        {Gate::AND, 2, 3, 0, 0},
        {Gate::OR, l_true, 2, 0, l_true},
        {Gate::OR, 2, l_true, 0, l_true},
        {Gate::OR, l_false, 2, 0, 2},
        {Gate::OR, 2, l_false, 0, 2},
        {Gate::OR, -3, -3, 0, -3},
        {Gate::OR, 3, -3, 0, l_true},
        {Gate::OR, l_false, l_false, 0, l_false},
        {Gate::OR, 2, -3, 0, 0},
        {Gate::XOR, l_false, 2, 0, 2},
        {Gate::XOR, l_true, 2, 0, -2},
        {Gate::XOR, 2, l_false, 0, 2},
        {Gate::XOR, 2, l_true, 0, -2},
        {Gate::XOR, 3, 3, 0, l_false},
        {Gate::XOR, 3, -3, 0, l_true},
        {Gate::XOR, l_true, l_true, 0, l_false},
        {Gate::XOR, 2, 3, 0, 0},
        {Gate::ITE, l_false, 2, 3, 3},
        {Gate::ITE, l_true, 2, 3, 2},
        {Gate::ITE, 2, 3, 3, 3},
        {Gate::ITE, 2, l_true, l_false, 2},
        {Gate::ITE, 2, l_false, l_true, -2},
        {Gate::ITE, 2, l_true, l_true, l_true},
        {Gate::ITE, 2, 3, -3, 0},
        {Gate::ITE, 2, l_true, 3, 0},
    };
    for (const Case& k : cases) {
        RecordingSink sink;
        // Numbering starts above atoms 2 and 3, so an output of 4 can only be a newly taken atom.
        sink.next_atom = 4;
        const BvLit out = apply(c, sink, k.gate, k.x, k.y, k.z);
        if (k.folded == 0) {
            EXPECT_EQ(out, 4) << int(k.gate) << " " << k.x << " " << k.y << " " << k.z;
            EXPECT_FALSE(sink.clauses.empty());
        } else {
            EXPECT_EQ(out, k.folded) << int(k.gate) << " " << k.x << " " << k.y << " " << k.z;
            EXPECT_TRUE(sink.clauses.empty());
            // A fold must not use up an atom number either, even one that no clause mentions.
            EXPECT_EQ(sink.next_atom, 4);
        }
    }
    EXPECT_EQ(c.bit_not(5), -5);
    EXPECT_EQ(c.bit_not(l_true), l_false);
}

// Over atoms 2, 3, 4 every input assignment forces the fresh output to the
// gate's truth value; an identical gate into the same sink is the same atom
// without new clauses, into another sink a fresh one.
TEST(BitGates, ClausesDefineTheOutput) {
    TermManager tm;
    WordClausifier c(&tm);
    for (Gate g : {Gate::AND, Gate::OR, Gate::XOR, Gate::ITE}) {
        RecordingSink sink;
        sink.next_atom = 5;
        // The negated second input checks that the clauses respect the sign of a literal.
        const BvLit out = apply(c, sink, g, 2, -3, 4);
        ASSERT_EQ(out, 5);
        const std::size_t clauses = sink.clauses.size();
        EXPECT_EQ(apply(c, sink, g, 2, -3, 4), 5);
        EXPECT_EQ(sink.clauses.size(), clauses);
        RecordingSink other;
        // Both sinks start at 5, so the output number alone cannot tell a fresh atom from a reused
        // one; the equal clause count shows that the definition was emitted again.
        other.next_atom = 5;
        EXPECT_EQ(apply(c, other, g, 2, -3, 4), 5);
        EXPECT_EQ(other.clauses.size(), clauses);
        Propagator p(sink.clauses);
        // The bits of a are the values of atoms 2, 3 and 4. For a = 5, x and z are true and y is
        // false; the AND gate sees 2 and -3, both true, so atom 5 must get the value 1.
        for (int a = 0; a < 8; ++a) {
            const bool x = a & 1, y = (a >> 1) & 1, z = (a >> 2) & 1;
            ASSERT_TRUE(p.run({x ? 2 : -2, y ? 3 : -3, z ? 4 : -4}));
            EXPECT_EQ(p.value(out), truth(g, x, !y, z) ? 1 : -1) << int(g) << " " << a;
            EXPECT_TRUE(p.all_satisfied());
        }
    }
}

TEST(BitGates, FullAdderFoldsConstantInputs) {
    TermManager tm;
    WordClausifier c(&tm);
    const BvLit values[] = {l_false, l_true, 2, -2, 3, 4};
    for (BvLit a : values) {
        for (BvLit b : values) {
            for (BvLit k : values) {
                RecordingSink sink;
                sink.next_atom = 5;
                BvLit sum = l_undef;
                BvLit carry = l_undef;
                c.full_adder(sink, sum, carry, a, b, k);
                // Counts the inputs that are not constants. Repeated or opposite literals count
                // too, so 2, 2, -2 has three open inputs and must still take two atoms and 14
                // clauses.
                int open = 0;
                for (BvLit v : {a, b, k}) {
                    open += v != l_true && v != l_false;
                }
                if (open < 3) {
                    // With a constant among the inputs only an upper bound is checked, since sum
                    // or carry may fold to an existing literal.
                    EXPECT_LE(sink.next_atom - 5, 2);
                } else {
                    EXPECT_EQ(sink.next_atom - 5, 2);
                    EXPECT_EQ(sink.clauses.size(), 14u);
                }
                Propagator p(sink.clauses);
                // The loop assigns atoms, not adder inputs, so repeated and opposite inputs stay
                // consistent. With inputs 2, -2 and l_true, total is 2 for every m: sum must be
                // false and carry true.
                for (int m = 0; m < 8; ++m) {
                    const BvLitList assumed = {m & 1 ? 2 : -2, (m >> 1) & 1 ? 3 : -3,
                                               (m >> 2) & 1 ? 4 : -4};
                    ASSERT_TRUE(p.run(assumed));
                    int total = 0;
                    for (BvLit v : {a, b, k}) {
                        total += p.value(v) == 1;
                    }
                    EXPECT_EQ(p.value(sum), total % 2 == 1 ? 1 : -1);
                    EXPECT_EQ(p.value(carry), total >= 2 ? 1 : -1);
                }
            }
        }
    }
}

} // namespace
