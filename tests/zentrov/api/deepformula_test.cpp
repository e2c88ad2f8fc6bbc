// Formulas nested 10^5 deep pass through the encoder, the polarity tracker
// and the CNF conversion: no walk recurses on the term structure.
#include "zentrov/api/cnfgenerator.h"
#include "zentrov/api/dpllclausesink.h"
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/preprocess/constraintencoder.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/preprocess/termiteencoder.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"

#include "tests/zentrov/api/cnftesting.h"
#include "tests/zentrov/dpll/dpll_testing.h"
#include "tests/zentrov/simplify/termeval.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <string>
#include <vector>

namespace {

using zent::Term;

// Builds terms 100000 levels deep and checks what the solver and the encoders make of them against
// results tracked while the terms are built. Pipeline links the stages: a formula is encoded, its
// polarities are recorded, and its clauses pass through the sink into the engine, which then
// solves. The first test carries a truth table along a Boolean chain, the second replays the
// recorded steps of two if-then-else chains. A small DEPTH would let a walk that recurses once per
// level pass unnoticed.
constexpr int DEPTH = 100000;

struct Pipeline {
    explicit Pipeline(zent::ConstraintEncoder::config cfg)
        : tm(e.tm), simplifier(&tm), encoder(&tm, cfg), polarities(&tm),
          sink(&tm, &e.get(), &polarities), gen(&tm, &sink) {
        // Done before any term is made, so the atoms and all later terms are built with
        // simplification on. With it off, the encoder can reject a formula with an error about
        // term-ITE simplifications.
        tm.set_simplifier(&simplifier);
        tm.enable_simplifications(true);
        for (int i = 0; i < 8; ++i) {
            atoms.push_back(
                tm.make_constant(tm.make_symbol("c" + std::to_string(i), tm.get_bool_type())));
        }
    }

    bool assert_and_solve(const Term* f) {
        const Term* g = encoder(f);
        // The sink holds a pointer to this tracker, so polarities are recorded before gen sends it
        // clauses, and for the encoded g, the term that gen converts.
        polarities.add_formula(g);
        gen(g);
        return e->solve();
    }
    // An atom without a proxy in the engine, or without a true value in the model, counts as
    // false, so the evaluators get a definite value for each atom.
    bool model_value(const Term* t) {
        const int v = e->proxy_for_term(t);
        return v >= 0 && e->get_model_value(v) == zent::l_True;
    }

    // Members are initialised in declaration order: e comes first because tm refers into it, and
    // each later stage takes the address of earlier ones.
    dplltesting::Engine e;
    zent::TermManager& tm;
    zent::StdTermSimplifier simplifier;
    zent::ConstraintEncoder encoder;
    zent::PolarityChecker polarities;
    zent::DpllClauseSink sink;
    zent::TseitinCNFGenerator<zent::DpllClauseSink> gen;
    std::vector<const Term*> atoms;
};

TEST(DeepFormulas, ABooleanChainIsConvertedAndSolved) {
    Pipeline p({false, true, true, 0});
    std::mt19937 rng(5);
    // The truth table over the eight atoms alongside.
    std::vector<std::bitset<256>> columns(8);
    // Row k is the assignment in which atom i has bit i of k. Row 5, binary 101, makes atoms 0 and
    // 2 true and the rest false.
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 256; ++k) {
            columns[i][k] = (k >> i) & 1;
        }
    }
    const Term* f = p.atoms[0];
    std::bitset<256> table = columns[0];
    for (int i = 1; i < DEPTH; ++i) {
        const int k = static_cast<int>(rng() % 8);
        const Term* a = p.atoms[k];
        // Each case applies the same operation to term and table, so after every step table holds
        // the value of f in all 256 rows. The cycle starts at i = 1 with or, then not, iff, and.
        switch (i % 4) {
        case 0:
            f = p.tm.make_and(f, p.tm.make_or(a, p.atoms[(k + 1) % 8]));
            table &= columns[k] | columns[(k + 1) % 8];
            break;
        case 1:
            f = p.tm.make_or(f, a);
            table |= columns[k];
            break;
        case 2:
            f = p.tm.make_not(f);
            table = ~table;
            break;
        default:
            f = p.tm.make_iff(a, f);
            // Equivalence is the complement of xor: where both sides are 1, xor gives 0 and the
            // result is 1.
            table = ~(columns[k] ^ table);
            break;
        }
    }
    ASSERT_EQ(p.assert_and_solve(f), table.any());
    // Only a satisfiable chain has a model to check, and it is checked on f itself, not on the
    // encoded term.
    if (table.any()) {
        EXPECT_TRUE(cnftesting::evaluate(p.tm, f, [&](const Term* t) { return p.model_value(t); }));
    }
}

TEST(DeepFormulas, IfThenElseChainsAreSimplifiedAndEncoded) {
    Pipeline p({false, true, true, 0});
    zent::TermManager& tm = p.tm;
    std::mt19937 rng(6);
    // Nested in the else-branches, compared with a numeral: the comparison
    // becomes Boolean structure over the conditions. Nested in the
    // then-branches: the minimisation drops the repeated conditions.
    const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_integer_type()));
    const Term* else_chain = tm.make_number(0);
    const Term* then_chain = x;
    // Condition index and value of each level, innermost first.
    std::vector<std::pair<int, int>> steps;
    for (int i = 0; i < DEPTH; ++i) {
        const int k = static_cast<int>(rng() % 8);
        const int value = 1 + static_cast<int>(rng() % 4);
        steps.emplace_back(k, value);
        else_chain = tm.make_term_ite(p.atoms[k], tm.make_number(value), else_chain);
        then_chain = tm.make_term_ite(p.atoms[k], then_chain, tm.make_number(value));
    }
    const Term* cmp = tm.make_leq(else_chain, tm.make_number(2));
    zent::TermIteEncoder ite_encoder(&tm, true, 0, true);
    const Term* converted = ite_encoder.simplify(cmp);
    bool flag = false;
    const Term* minimised = ite_encoder.aggressively_simplify(then_chain, flag);
    EXPECT_TRUE(flag);

    for (int round = 0; round < 4; ++round) {
        const unsigned bits = rng() % 256;
        auto truth = [&](int k) { return ((bits >> k) & 1) != 0; };
        // The chains' values by the steps, from the outermost.
        int else_value = 0;
        int then_value = -1;
        // The last step is the outermost level, so the first hit going down decides. With
        // outermost steps (0, 3) and (5, 1) and only atom 0 true, else_value is 3 and then_value
        // is 1. No hit leaves 0 or -1, the values of the innermost 0 and x; step values start at
        // 1, so neither can be mistaken for a hit.
        for (int i = DEPTH - 1; i >= 0 && (else_value == 0 || then_value == -1); --i) {
            if (else_value == 0 && truth(steps[i].first)) {
                else_value = steps[i].second;
            }
            if (then_value == -1 && !truth(steps[i].first)) {
                then_value = steps[i].second;
            }
        }
        auto value_of = [&](const Term* t) {
            for (int k = 0; k < 8; ++k) {
                if (t == p.atoms[k]) {
                    return termeval::Value::boolean(truth(k));
                }
            }
            return termeval::Value::number(termeval::Rat(-1));
        };
        EXPECT_EQ(
            cnftesting::evaluate(tm, converted, [&](const Term* t) { return value_of(t).truth(); }),
            else_value <= 2);
        termeval::Program program(tm, minimised);
        EXPECT_EQ(program.run(value_of).num, termeval::Rat(then_value));
    }

    // Always satisfiable: with all conditions false the first chain is 0 and the second at most 4,
    // so x = 4 will do.
    const Term* f = tm.make_and(cmp, tm.make_leq(then_chain, x));
    ASSERT_TRUE(p.assert_and_solve(f));
    EXPECT_TRUE(
        cnftesting::evaluate(tm, converted, [&](const Term* t) { return p.model_value(t); }));
}

} // namespace
