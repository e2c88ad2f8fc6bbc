/*
 * Pins down what a clause keeps in its block and how clauses and literals print. Each clause comes
 * from Clause_new with one reference, is read while that is held and is given back through
 * release(), so nothing may read it after the last release. The other tests cover the size limit
 * and how lbool values compare and negate.
 */
#include "zentrov/clause/clause.h"
#include "zentrov/clause/lbool.h"
#include "zentrov/utils/exception.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using zent::dpll::Clause;
using zent::dpll::Lit;
using zent::dpll::make_lit;

std::string text(const Clause& c) {
    std::ostringstream out;
    out << c;
    return out.str();
}

struct ClauseText {
    bool ext;
    int id;
    std::vector<Lit> lits;
    bool learnt;
    bool theory;
    const char* expected;
};

// An L after the id marks a learnt clause and a T a theory one, so id 4 with both flags starts
// C4LT. A fresh clause prints alike with and without preprocessor words.
TEST(Clause, Text) {
    const ClauseText cases[] = {
        {false, 12, {make_lit(3, true), make_lit(5)}, true, false, "C12L(~3 5 S:A L:-1 lrnt:1)"},
        {false, 7, {}, false, false, "C7( S:A L:-1 lrnt:0)"},
        {false, -1, {}, false, false, "C-1( S:A L:-1 lrnt:0)"},
        {false, 4, {make_lit(0), make_lit(1, true)}, true, true, "C4LT(0 ~1 S:A L:-1 lrnt:1)"},
        {false, 5, {make_lit(2)}, false, true, "C5T(2 S:A L:-1 lrnt:0)"},
        // With the preprocessor words: state 0 and value -1 at creation.
        {true, 3, {make_lit(1), make_lit(4)}, false, false, "C3(1 4 S:A L:-1 lrnt:0)"},
    };
    for (const ClauseText& t : cases) {
        Clause* c = zent::dpll::Clause_new(t.ext, t.id, t.lits, t.learnt, t.theory);
        EXPECT_EQ(text(*c), t.expected);
        EXPECT_EQ(c->id(), t.id);
        EXPECT_EQ(c->size(), t.lits.size());
        EXPECT_EQ(c->has_preprocessor_words(), t.ext);
        c->release();
    }
}

TEST(Clause, PreprocessorStatesPrintTheirLetters) {
    const char* letters[] = {"A", "N", "I", "L", "D", ""};
    // State 5 has no letter, which gives C9(2 S: L:17 lrnt:0).
    for (std::uint32_t state = 0; state < 6; ++state) {
        Clause* c = zent::dpll::Clause_new(true, 9, std::vector<Lit>{make_lit(2)}, false, false);
        c->set_preprocessor_state(state);
        c->set_preprocessor_value(17);
        EXPECT_EQ(text(*c), std::string("C9(2 S:") + letters[state] + " L:17 lrnt:0)");
        c->release();
    }
}

TEST(Clause, WordsOfTheBlock) {
    std::vector<Lit> lits = {make_lit(1), make_lit(33, true), make_lit(40)};
    Clause* c = zent::dpll::Clause_new(false, 100, lits, false, false);
    // A variable sets the bit of its index modulo 32, whatever its sign: 1 and 33 share bit 1, 40
    // sets bit 8, and the word is 2 + 256 = 258.
    EXPECT_EQ(c->abstraction(), (1u << 1) | (1u << 1) | (1u << 8));
    EXPECT_FALSE(c->learnt());
    EXPECT_EQ(c->ref_count(), 1u);
    EXPECT_EQ(c->lbd(), 0u);
    c->set_lbd(300);
    // 300 saturates at 255; cut to its low byte it would read 44.
    EXPECT_EQ(c->lbd(), 255u);
    EXPECT_EQ(c->size(), 3u);
    c->set_theory_lemma();
    EXPECT_TRUE(c->theory_lemma());
    EXPECT_FALSE(c->learnt());
    c->acquire();
    EXPECT_EQ(c->ref_count(), 2u);
    // This release only undoes the acquire, so the clause stays readable until the next one.
    c->release();
    EXPECT_EQ(c->ref_count(), 1u);
    EXPECT_TRUE(c->theory_lemma());
    c->release();

    Clause* l = zent::dpll::Clause_new(false, 2, lits, true, false);
    EXPECT_EQ(l->activity(), 0.0f);
    l->set_activity(2.5f);
    EXPECT_EQ(l->activity(), 2.5f);
    l->release();
}

TEST(Clause, SizeLimit) {
    // Exactly 2^24 - 1 literals still fit. One more makes Clause_new throw, and FAIL() reports a
    // call that returns instead.
    std::vector<Lit> lits(Clause::MAX_SIZE, make_lit(0));
    Clause* c = zent::dpll::Clause_new(false, 0, lits, false, false);
    EXPECT_EQ(c->size(), 16777215u);
    c->release();
    lits.push_back(make_lit(1));
    try {
        zent::dpll::Clause_new(false, 0, lits, false, false);
        FAIL();
    } catch (const zent::Exception& e) {
        EXPECT_EQ(e.get_msg(), "max clause size exceeded (size: 16777216, max: 16777215)");
    }
}

TEST(Lbool, AllUndefinedBytesAreEqual) {
    // Byte 3 compares equal to l_Undef, and ^ true turns true into false but leaves undefined as
    // it is.
    EXPECT_EQ(zent::l_Undef, zent::lbool(3));
    EXPECT_NE(zent::l_True, zent::l_False);
    EXPECT_NE(zent::l_True, zent::l_Undef);
    EXPECT_EQ(zent::l_True ^ true, zent::l_False);
    EXPECT_EQ(zent::l_Undef ^ true, zent::l_Undef);
}

TEST(Lit, Text) {
    std::ostringstream out;
    std::vector<Lit> lits = {make_lit(5, true), make_lit(5), make_lit(0)};
    out << zent::dpll::outlits(lits) << '|' << zent::dpll::outlit{make_lit(12, true)};
    EXPECT_EQ(out.str(), "~5 5 0|~12");
}

} // namespace
