/*
 * Checks the functions that rebuild a circuit with its variables shifted, renamed or replaced by
 * circuits, either directly or through arrays that translate between physical and logical indices.
 * Small cases compare the rebuilt vertex by pointer. The random test evaluates the input on the
 * values that the replacements take and compares this with the rebuilt circuit under each
 * assignment. Replacement arrays are indexed by variable number and must reach the highest
 * variable of the circuit.
 */
#include "tests/core/rbc/circuit_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <numeric>

namespace {

using circuit_oracle::evaluate;
using circuit_oracle::RandomCircuits;
using circuit_oracle::RbcEnv;

using RbcSubstTest = RbcEnv;

// Six variables give 64 assignments, few enough to try them all for each random circuit. The
// replacement arrays have this length too.
const int vars_used = 6;

// The values of variables 0 .. vars_used - 1 under the bits of an assignment.
std::vector<bool> values_of(unsigned bits, size_t size) {
    // Bit i is the value of variable i, so bits = 5 makes variables 0 and 2 true. Variables from
    // vars_used up stay false, and size must be at least vars_used.
    std::vector<bool> values(size, false);
    for (int i = 0; i < vars_used; ++i) {
        values[(size_t)i] = ((bits >> i) & 1) != 0;
    }
    return values;
}

TEST_F(RbcSubstTest, ShiftingMovesEveryVariable) {
    Rbc_ptr f = And(var(1), neg(var(2)));
    // A shift by 0 rebuilds the same formula and so returns the same vertex.
    EXPECT_EQ(f, Rbc_Shift(rbcm, f, 0));
    EXPECT_EQ(And(var(4), neg(var(5))), Rbc_Shift(rbcm, f, 3));
    EXPECT_EQ(neg(And(var(4), neg(var(5)))), Rbc_Shift(rbcm, neg(f), 3));
    EXPECT_EQ(Ite(var(12), neg(var(10)), var(11)),
              Rbc_Shift(rbcm, Ite(var(2), neg(var(0)), var(1)), 10));
}

TEST_F(RbcSubstTest, ReplacingAVariableByAConstantSimplifies) {
    Rbc_ptr f = And(var(1), var(2));
    // Entry i replaces variable i. Entry 0 is only there to keep the positions right, as f does
    // not contain variable 0.
    std::vector<Rbc_ptr> subst = {var(0), zero(), var(2)};
    EXPECT_EQ(zero(), Rbc_SubstRbc(rbcm, f, subst.data()));
    subst[1] = one();
    EXPECT_EQ(var(2), Rbc_SubstRbc(rbcm, f, subst.data()));
    // Constants are accepted here and returned as they are, unlike in Rbc_Shift.
    EXPECT_EQ(one(), Rbc_SubstRbc(rbcm, one(), subst.data()));
    EXPECT_EQ(zero(), Rbc_SubstRbc(rbcm, zero(), subst.data()));
}

// Each layer uses the one below twice, so the circuit as a tree has 2^40 leaves: only a
// rebuilding that meets each shared vertex once ends.
TEST_F(RbcSubstTest, ASharedSubCircuitIsRebuiltOnce) {
    Rbc_ptr f = var(0);
    for (int i = 1; i <= 40; ++i) {
        // Layer i adds variables 2i and 2i + 1, so the highest index is 81.
        f = And(Or(f, var(2 * i)), Or(neg(f), var(2 * i + 1)));
    }
    Rbc_ptr shifted = Rbc_Shift(rbcm, f, 100);
    // Shifting back must give the original pointer, which checks the whole circuit without walking
    // it.
    EXPECT_EQ(f, Rbc_Shift(rbcm, shifted, -100));
}

TEST_F(RbcSubstTest, RebuiltCircuitsMeanTheInputWithTheVariablesReplaced) {
    for (unsigned seed = 0; seed < 30; ++seed) {
        RandomCircuits random(rbcm, seed, 0, vars_used);
        Rbc_ptr f = random.circuit(8);
        // Rbc_Shift reports an error for a constant, so such a circuit cannot go through all the
        // functions below.
        if (Rbc_IsConstant(rbcm, f)) {
            continue;
        }
        std::vector<Rbc_ptr> circuits;
        for (int i = 0; i < vars_used; ++i) {
            circuits.push_back(random.circuit(3));
        }
        // A renaming, a permutation of the physical indices and its inverse.
        std::vector<int> rename(vars_used);
        // A logical index is at most 5 and a shift at most 5, so their sum reaches 10 and needs
        // entries beyond the first six.
        std::vector<int> log2phy(2 * vars_used);
        std::vector<int> phy2log(vars_used);
        for (int i = 0; i < vars_used; ++i) {
            rename[(size_t)i] = (int)random.pick(vars_used);
        }
        std::iota(phy2log.begin(), phy2log.end(), 0);
        std::shuffle(phy2log.begin(), phy2log.end(), random.rng());
        for (int p = 0; p < vars_used; ++p) {
            // Makes the inverse: if phy2log[0] is 3, then log2phy[3] is 0.
            log2phy[(size_t)phy2log[(size_t)p]] = p;
        }
        for (int l = vars_used; l < 2 * vars_used; ++l) {
            // Logical indices 6 to 11 go to physical 26 to 31, away from the six variables in use,
            // so a variable shifted out of range reads as false.
            log2phy[(size_t)l] = l + 20;
        }
        const int shift = (int)random.pick(vars_used);
        Rbc_ptr substituted = Rbc_SubstRbc(rbcm, f, circuits.data());
        Rbc_ptr renamed = Rbc_Subst(rbcm, f, rename.data());
        Rbc_ptr shifted = Rbc_Shift(rbcm, f, shift);
        Rbc_ptr logicalShifted = Rbc_LogicalShift(rbcm, f, shift, log2phy.data(), phy2log.data());
        Rbc_ptr logicalRenamed =
            Rbc_LogicalSubst(rbcm, f, rename.data(), log2phy.data(), phy2log.data());
        Rbc_ptr logicalSubstituted = Rbc_LogicalSubstRbc(rbcm, f, circuits.data(), phy2log.data());
        // The capacity is read after all the rebuilding, which may have created variables with
        // higher indices. Taken earlier, it could be too small for evaluate.
        const size_t size = (size_t)Rbc_ManagerCapacity(rbcm);
        for (unsigned bits = 0; bits < (1u << vars_used); ++bits) {
            const std::vector<bool> values = values_of(bits, size);
            // The input evaluated on the values the replacements take.
            auto input_on = [&](const std::function<bool(int)>& image) {
                std::vector<bool> mapped(size, false);
                for (int p = 0; p < vars_used; ++p) {
                    mapped[(size_t)p] = image(p);
                }
                return evaluate(f, mapped);
            };
            // An index beyond the table belongs to a variable that was never created, and it
            // counts as false.
            auto at = [&](int index) { return (size_t)index < size && values[(size_t)index]; };
            SCOPED_TRACE("seed " + std::to_string(seed) + " bits " + std::to_string(bits));
            EXPECT_EQ(input_on([&](int p) { return evaluate(circuits[(size_t)p], values); }),
                      evaluate(substituted, values));
            EXPECT_EQ(input_on([&](int p) { return at(rename[(size_t)p]); }),
                      evaluate(renamed, values));
            std::vector<bool> wide = values;
            wide.resize(size, false);
            EXPECT_EQ(input_on([&](int p) { return at(p + shift); }), evaluate(shifted, wide));
            // The shift is applied to the logical index. With phy2log[0] = 3 and shift 4, variable
            // 0 goes to logical 7 and from there to physical 27.
            EXPECT_EQ(
                input_on([&](int p) { return at(log2phy[(size_t)(phy2log[(size_t)p] + shift)]); }),
                evaluate(logicalShifted, wide));
            // The renaming works on logical indices, so p is translated before it and the result
            // is translated back.
            EXPECT_EQ(input_on([&](int p) {
                          return at(log2phy[(size_t)rename[(size_t)phy2log[(size_t)p]]]);
                      }),
                      evaluate(logicalRenamed, values));
            // The circuits are chosen by logical index but contain physical variables, so nothing
            // is translated back.
            EXPECT_EQ(input_on([&](int p) {
                          return evaluate(circuits[(size_t)phy2log[(size_t)p]], values);
                      }),
                      evaluate(logicalSubstituted, values));
        }
    }
}

TEST_F(RbcSubstTest, AnInvalidIndexOrAConstantIsAnInternalError) {
    Rbc_ptr f = And(var(0), Or(var(1), neg(var(2))));
    // Only the entry of variable 1 is out of range, so the error comes up in the middle of
    // rebuilding the circuit.
    const std::vector<int> subst = {0, INT_MAX, 2};
    bool thrown = false;
    std::string message = error_output([&] { Rbc_Subst(rbcm, f, subst.data()); }, &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos, message.find("SubstLast: Tried to substitute an invalid index"));
    // Cleared so that the second check cannot pass on the first exception.
    thrown = false;
    message = error_output([&] { Rbc_Shift(rbcm, one(), 1); }, &thrown);
    EXPECT_TRUE(thrown);
    EXPECT_NE(std::string::npos, message.find("ShiftLast: unknown RBC symbol"));
    // The manager is still usable.
    EXPECT_EQ(And(var(1), Or(var(2), neg(var(3)))), Rbc_Shift(rbcm, f, 1));
}

} // namespace
