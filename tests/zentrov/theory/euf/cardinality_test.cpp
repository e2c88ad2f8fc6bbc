// The cardinality checker over an e-graph: which classes count, model
// repair with the values of other theories, forced instantiation, the
// pigeonhole clause, rounding modes, and the lemma operations.
#include "tests/zentrov/theory/euf/euf_testing.h"

#include "zentrov/dpll/theorysolver.h"
#include "zentrov/theory/euf/cardinalitychecker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace euftesting;
using zent::CardinalityChecker;
using zent::TheoryLit;

// A theory that gives fixed values.
class Values : public zent::TheorySolver {
public:
    using TheorySolver::TheorySolver;
    std::map<const Term*, const Term*> values;
    const Term* get_model_value(const Term* t) override {
        auto it = values.find(t);
        return it == values.end() ? nullptr : it->second;
    }
};

class CardinalityTest : public ::testing::Test {
protected:
    CardinalityTest() : s(&tm), checker(&s), values(&tm) {
        s.set_backtrack_keep_told(true);
        checker.add_theory_solver(&values);
    }

    std::vector<const Term*> constants(const std::string& prefix, const zent::DataType* sort,
                                       int n) {
        std::vector<const Term*> out;
        for (int i = 0; i < n; ++i) {
            const Term* c = tm.make_constant(tm.make_symbol(prefix + std::to_string(i), sort));
            s.tell_atom(c);
            out.push_back(c);
        }
        return out;
    }
    void assert_literal(const Term* atom, bool positive) {
        s.tell_atom(atom);
        s.push_constraint(atom, positive);
    }
    std::vector<std::vector<TheoryLit>> drain() {
        std::vector<std::vector<TheoryLit>> out;
        while (checker.has_lemmas()) {
            out.emplace_back();
            const zent::TheorySolver::LemmaResult r = checker.get_lemma(out.back());
            EXPECT_EQ(r.handle, nullptr);
            EXPECT_EQ(r.flags, 3);
            EXPECT_EQ(r.term, nullptr);
        }
        return out;
    }
    // Clauses by the words of their literals.
    static std::vector<std::uintptr_t> words(const std::vector<TheoryLit>& clause) {
        std::vector<std::uintptr_t> out;
        for (TheoryLit l : clause) {
            out.push_back(l.get_word());
        }
        return out;
    }
    std::vector<std::uintptr_t> instantiation(const Term* r,
                                              const std::vector<const Term*>& values) {
        std::vector<std::uintptr_t> out;
        for (const Term* k : values) {
            out.push_back(TheoryLit(tm.make_equal(r, k)).get_word());
        }
        return out;
    }

    TermManager tm;
    zent::euf::Solver s;
    CardinalityChecker checker;
    Values values;
};

TEST_F(CardinalityTest, BooleanAndInfiniteSortsNeverCount) {
    constants("i", tm.get_integer_type(), 5);
    constants("u", tm.get_simple_type("U", false), 5);
    constants("b", tm.get_bool_type(), 5);
    EXPECT_FALSE(checker.check());
    EXPECT_FALSE(checker.has_lemmas());
}

// Three classes of a one-bit sort: repaired when the values agree with the
// e-graph, the repair standing only while a model is built.
TEST_F(CardinalityTest, RepairWithTheValuesOfOtherTheories) {
    const zent::DataType* bv1 = tm.get_bv_type(1);
    const std::vector<const Term*> c = constants("c", bv1, 3);
    const Term* zero = tm.make_bv_number(0, 1);
    const Term* one = tm.make_bv_number(1, 1);
    values.values = {{c[0], zero}, {c[1], one}, {c[2], zero}};
    const std::uint64_t size = s.get_undo_stack_size();
    EXPECT_FALSE(checker.check());
    EXPECT_FALSE(checker.has_lemmas());
    EXPECT_EQ(s.get_undo_stack_size(), size);
    EXPECT_TRUE(s.get_backtrack_keep_told());
    EXPECT_NE(s.get_representative(c[0]), s.get_representative(c[2]));
    EXPECT_EQ(checker.get_model_equalities().size(), 3u);

    checker.begin_build_model();
    EXPECT_EQ(s.get_representative(c[0]), s.get_representative(c[2]));
    EXPECT_EQ(s.get_representative(c[1]), s.get_representative(one));
    checker.end_build_model();
    EXPECT_NE(s.get_representative(c[0]), s.get_representative(c[2]));
    EXPECT_EQ(s.get_undo_stack_size(), size);
    EXPECT_TRUE(s.get_backtrack_keep_told());
}

// A theory that searched again since the check (the lazy FP solver at a
// second final check) gives other values when the model is built: the repair
// follows them, and keeps those of the check when the e-graph refutes them.
TEST_F(CardinalityTest, RepairFollowsTheValuesTheModelIsBuiltFrom) {
    const zent::DataType* rm = tm.get_fprounding_type();
    const Term* rne = tm.make_fprounding_even();
    const Term* rtz = tm.make_fprounding_zero();
    const Term* rtp = tm.make_fprounding_plus_inf();
    for (const Term* m : {rne, rtz, rtp, tm.make_fprounding_minus_inf()}) {
        s.tell_atom(m);
    }
    const std::vector<const Term*> r = constants("r", rm, 2);
    assert_literal(tm.make_equal(r[0], rtp), true);
    assert_literal(tm.make_equal(r[1], rtz), false);
    values.values = {{r[0], rtp}};
    const std::uint64_t size = s.get_undo_stack_size();
    struct Step {
        const Term* checked; // r1's value at the check
        const Term* built;   // and when the model is built
        const Term* joined;  // the class r1 joins
    };
    const Step steps[] = {{rtp, rne, rne}, {rne, rtz, rne}};
    for (const Step& step : steps) {
        values.values[r[1]] = step.checked;
        ASSERT_FALSE(checker.check());
        values.values[r[1]] = step.built;
        checker.begin_build_model();
        EXPECT_EQ(s.get_representative(r[1]), s.get_representative(step.joined))
            << step.built->to_str();
        EXPECT_EQ(s.get_representative(r[0]), s.get_representative(rtp));
        checker.end_build_model();
        EXPECT_EQ(s.get_undo_stack_size(), size);
    }
}

// When the values contradict the e-graph, every non-numeral class gets one
// clause over the one-bit numerals, once per term.
TEST_F(CardinalityTest, ForcedInstantiationWhenTheRepairConflicts) {
    const zent::DataType* bv1 = tm.get_bv_type(1);
    const std::vector<const Term*> c = constants("c", bv1, 2);
    const Term* zero = tm.make_bv_number(0, 1);
    const Term* one = tm.make_bv_number(1, 1);
    s.tell_atom(zero);
    assert_literal(tm.make_equal(c[0], c[1]), false);
    values.values = {{c[0], one}, {c[1], one}};
    ASSERT_TRUE(checker.check());
    const std::vector<std::vector<TheoryLit>> lemmas = drain();
    const std::vector<const Term*> numerals = {zero, one};
    std::set<std::vector<std::uintptr_t>> got;
    for (const auto& clause : lemmas) {
        got.insert(words(clause));
    }
    EXPECT_EQ(got, (std::set<std::vector<std::uintptr_t>>{instantiation(c[0], numerals),
                                                          instantiation(c[1], numerals)}));
    EXPECT_EQ(lemmas.size(), 2u);
    // The numeral's own class gets none; nor does a term a second time.
    EXPECT_FALSE(checker.check());
    EXPECT_FALSE(checker.has_lemmas());
}

// No values to instantiate rounding-mode classes with would leave an empty
// clause: they are instantiated with the four rounding modes.
TEST_F(CardinalityTest, RoundingModesAreInstantiatedWithTheFourModes) {
    const zent::DataType* rm = tm.get_fprounding_type();
    const std::vector<const Term*> r = constants("r", rm, 5);
    // Values that contradict the e-graph: no repair.
    assert_literal(tm.make_equal(r[0], r[1]), false);
    for (const Term* t : r) {
        values.values[t] = tm.make_fprounding_even();
    }
    std::vector<const Term*> modes;
    checker.create_numbers(rm, 4, modes);
    EXPECT_EQ(modes, (std::vector<const Term*>{tm.make_fprounding_even(), tm.make_fprounding_zero(),
                                               tm.make_fprounding_plus_inf(),
                                               tm.make_fprounding_minus_inf()}));
    ASSERT_TRUE(checker.check());
    const std::vector<std::vector<TheoryLit>> lemmas = drain();
    EXPECT_EQ(lemmas.size(), 5u);
    for (const auto& clause : lemmas) {
        EXPECT_EQ(clause.size(), 4u);
    }
    std::vector<const Term*> none;
    checker.create_numbers(tm.get_integer_type(), 3, none);
    EXPECT_TRUE(none.empty());
    checker.create_numbers(tm.get_bv_type(3), 3, none);
    EXPECT_EQ(none, (std::vector<const Term*>{tm.make_bv_number(0, 3), tm.make_bv_number(1, 3),
                                              tm.make_bv_number(2, 3)}));
}

// Width 8 has 256 values, not below the bound: 257 classes give one clause
// over all pairs.
TEST_F(CardinalityTest, PigeonholeClauseForWideSorts) {
    const zent::DataType* bv8 = tm.get_bv_type(8);
    const std::vector<const Term*> c = constants("w", bv8, 257);
    constants("v", tm.get_bv_type(16), 3);
    assert_literal(tm.make_equal(c[0], c[1]), false);
    values.values = {{c[0], tm.make_bv_number(0, 8)}, {c[1], tm.make_bv_number(0, 8)}};
    ASSERT_TRUE(checker.check());
    const std::vector<std::vector<TheoryLit>> lemmas = drain();
    ASSERT_EQ(lemmas.size(), 1u);
    EXPECT_EQ(lemmas[0].size(), 257u * 256u / 2u);
    const std::vector<std::uintptr_t> w = words(lemmas[0]);
    const std::set<std::uintptr_t> lits(w.begin(), w.end());
    EXPECT_EQ(lits.size(), w.size());
    EXPECT_TRUE(lits.count(TheoryLit(tm.make_equal(c[3], c[200])).get_word()));
}

TEST_F(CardinalityTest, SortsAreComparedByComponents) {
    const CardinalityChecker::OccMap_hash_eq eq;
    const zent::DataType* u = tm.get_simple_type("U", false);
    EXPECT_TRUE(eq(tm.get_bv_type(8), tm.get_bv_type(8)));
    EXPECT_FALSE(eq(tm.get_bv_type(8), tm.get_bv_type(16)));
    EXPECT_FALSE(eq(u, tm.get_bv_type(8)));
    EXPECT_TRUE(eq(u, u));
    EXPECT_FALSE(eq(u, tm.get_integer_type()));
}

TEST_F(CardinalityTest, LemmaOperations) {
    zent::proof::Proof* a = checker.get_lemma_proof(nullptr);
    zent::proof::Proof* b = checker.get_lemma_proof(nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->ref_count, 1);
    a->unref();
    b->unref();
    checker.retract_lemma(nullptr);
    try {
        checker.get_theory_interpolant(nullptr, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const CardinalityChecker::error& e) {
        EXPECT_STREQ(e.what(), "interpolation not supported for cardinality constraints");
    }
    std::vector<TheoryLit> out;
    EXPECT_THROW(checker.get_lemma(out), CardinalityChecker::error);
}

} // namespace
