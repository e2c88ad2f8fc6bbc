// The lemmas-on-demand engine over an equality solver and a model computer
// whose values the tests set: registration, delivery order and handles,
// messages and statistics, and the refinement lemmas of the complete check.
#include "tests/zentrov/theory/arr/arr_testing.h"
#include "zentrov/theory/arr/arrsolverlod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace arr_lod {

using arrtesting::CapturedLog;
using arrtesting::World;
using zent::Term;
using zent::TheoryLit;

// Values set by the test; numerals are their own values.
class FixedValues : public zent::arr::ModelComputer {
public:
    // Each test decides through this flag whether the check meets a new model. With false the
    // model counts as current, and a second check adds no lemma.
    bool compute() override { return fresh; }
    // Looks only in the map: a term missing from it, a numeral included, yields null. A test
    // therefore lists every index and read that is to have a value.
    const Term* operator()(const Term* t) override {
        auto found = values.find(t);
        return found == values.end() ? nullptr : found->second;
    }
    void notify(const Term* t) override { notified.push_back(t); }
    int get_hint(const Term*) override { return -1; }
    const Term* get_base_array_value(const zent::DataType*) override { return nullptr; }

    bool fresh = true;
    // Keyed by term pointer, which works because building the same term twice gives the same
    // pointer. Two indices mapped to w.num(1) therefore hold equal values.
    std::map<const Term*, const Term*> values;
    std::vector<const Term*> notified;
};

// Joins the two solvers over one term manager, so a term pointer means the same to both. Tests
// that check tell atoms through assert_atom, call check, then collect the result with lemmas.
struct Lod {
    Lod() : euf(&w.config.theory.euf, &w.tm), lod(&w.config.theory.arr, &w.tm, &euf) {
        lod.set_model_computer(&values);
        lod.set_logger(&log.logger);
    }
    // Tells the atom to both solvers and assumes it.
    void assert_atom(const Term* atom, bool positive = true) {
        euf.tell_atom(atom);
        lod.tell_atom(atom);
        // The second argument of TheoryLit is the negation flag, hence the inversion of positive.
        euf.assume(TheoryLit(atom, !positive));
        lod.assume(TheoryLit(atom, !positive));
    }
    // The equality solver goes first and must find its atoms consistent. A true result does not
    // mean that nothing was found: refinement lemmas may be waiting, so callers look at the queue
    // afterwards.
    bool check() {
        EXPECT_TRUE(euf.check(false));
        return lod.check(false);
    }
    // Empties the queue, so a later call returns just what was queued in between. When handles is
    // given, its entry k belongs to clause k of the result.
    std::vector<std::vector<TheoryLit>> lemmas(std::vector<void*>* handles = nullptr) {
        std::vector<std::vector<TheoryLit>> out;
        while (lod.has_lemmas()) {
            std::vector<TheoryLit> clause;
            const auto r = lod.get_lemma(clause);
            EXPECT_EQ(r.flags, 1);
            if (handles) {
                handles->push_back(r.handle);
            }
            out.push_back(clause);
        }
        return out;
    }

    // The order of members matters: the solvers keep pointers into the world, the log and the
    // values, so these are built before them and destroyed after them.
    World w;
    CapturedLog log;
    FixedValues values;
    zent::EufSolverInterface euf;
    zent::arr::ArraySolverLOD lod;
};

TEST(ArrLod, DeliveryOrderHandlesMessagesAndStatistics) {
    Lod t;
    World& w = t.w;
    const Term* a = w.arrays[0];
    const Term* b = w.arrays[1];
    const Term* i = w.indices[0];
    const Term* wr1 = w.write(a, i, w.num(1));
    const Term* wr2 = w.write(b, i, w.num(2));
    const Term* eq = w.eq(w.arrays[2], w.arrays[3]);
    const Term* eq2 = w.eq(a, b);
    // The reads are at another index than the writes. They serve to bring the writes in as
    // subterms; the write lemmas expected below are about index i instead.
    t.lod.tell_atom(w.tm.make_leq(w.read(wr1, w.indices[1]), w.num(0)));
    t.lod.tell_atom(w.tm.make_leq(w.read(wr2, w.indices[1]), w.num(0)));
    t.lod.tell_atom(eq);
    t.lod.tell_atom(eq2);
    // Registering an equality again makes no second witness.
    t.lod.tell_atom(eq2);
    std::vector<void*> handles;
    const auto lemmas = t.lemmas(&handles);
    // Two writes and two distinct equalities give four. No check has run, so registration alone
    // made them.
    ASSERT_EQ(lemmas.size(), 4u);
    // Write lemmas last made first, then extensionality lemmas last made
    // first: not(witness equality) or the equality.
    EXPECT_EQ(lemmas[0], std::vector<TheoryLit>{TheoryLit(w.eq(w.read(wr2, i), w.num(2)))});
    EXPECT_EQ(lemmas[1], std::vector<TheoryLit>{TheoryLit(w.eq(w.read(wr1, i), w.num(1)))});
    ASSERT_EQ(lemmas[2].size(), 2u);
    EXPECT_EQ(lemmas[2][1], TheoryLit(eq2));
    // Just the sign is compared, since the witness index inside this literal is made by the solver
    // and the test has no term for it.
    EXPECT_TRUE(lemmas[2][0].is_negated());
    ASSERT_EQ(lemmas[3].size(), 2u);
    EXPECT_EQ(lemmas[3][1], TheoryLit(eq));
    for (std::size_t k = 0; k < handles.size(); ++k) {
        // Handles are numbers cast to pointers, counted from 1 in delivery order, so the first one
        // is not null.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(handles[k]), k + 1);
    }
    bool write_message = false;
    for (const std::string& line : t.log.lines()) {
        write_message = write_message || line.rfind("ARR - Generate Write Lemma: ", 0) == 0;
    }
    EXPECT_TRUE(write_message);
    const auto stats = t.lod.get_stats();
    ASSERT_EQ(stats.size(), 4u);
    EXPECT_EQ(stats[0], std::make_pair(std::string("write lemmas added"), std::string("2")));
    EXPECT_EQ(stats[1], std::make_pair(std::string("ext lemmas added"), std::string("2")));
    EXPECT_EQ(stats[2].first, "refinement lemmas added");
    EXPECT_EQ(stats[3].first, "euf conflicts");
}

// A write or extensionality lemma that the search drops comes back while
// its write or equality stays registered; a handle dropped before or never
// given changes nothing.
TEST(ArrLod, DroppedLemmasComeBackWhileTheirTermsStayRegistered) {
    Lod t;
    World& w = t.w;
    const Term* i = w.indices[0];
    const Term* wr1 = w.write(w.arrays[0], i, w.num(1));
    const Term* wr2 = w.write(w.arrays[1], i, w.num(2));
    const Term* atom1 = w.tm.make_leq(w.read(wr1, w.indices[1]), w.num(0));
    const Term* atom2 = w.tm.make_leq(w.read(wr2, w.indices[1]), w.num(0));
    t.lod.tell_atom(atom1);
    t.lod.tell_atom(atom2);
    t.lod.tell_atom(w.eq(w.arrays[2], w.arrays[3]));
    std::vector<void*> handles;
    const auto first = t.lemmas(&handles);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0], std::vector<TheoryLit>{TheoryLit(w.eq(w.read(wr2, i), w.num(2)))});
    // atom1 is the one atom that holds wr1, so this ends the registration of wr1. It has to
    // precede the loop, or the lemma of wr1 would come back too.
    t.lod.retract_atom(atom1);
    for (void* h : handles) {
        t.lod.retract_lemma(h);
    }
    t.lod.retract_lemma(reinterpret_cast<void*>(std::uintptr_t{1000}));
    const auto again = t.lemmas();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0], first[0]);
    // first[1], the lemma of wr1, is the one missing; the other two keep their relative order.
    EXPECT_EQ(again[1], first[2]);
    t.lod.retract_lemma(handles[0]);
    EXPECT_FALSE(t.lod.has_lemmas());
}

TEST(ArrLod, TwoReadsOfOneArrayWithEqualIndices) {
    Lod t;
    World& w = t.w;
    const Term* a = w.arrays[0];
    const Term* i = w.indices[0];
    const Term* j = w.indices[1];
    const Term* q = w.read(a, i);
    const Term* r = w.read(a, j);
    t.assert_atom(w.tm.make_leq(q, r));
    // Both indices are 1, yet the reads of the same array give 5 and 6. No array allows that, so
    // the check has to answer with a lemma.
    t.values.values = {{i, w.num(1)}, {j, w.num(1)}, {q, w.num(5)}, {r, w.num(6)}};
    // Discards what registration queued, so that the count below covers the check alone.
    t.lemmas();
    EXPECT_TRUE(t.check());
    const auto lemmas = t.lemmas();
    ASSERT_EQ(lemmas.size(), 1u);
    EXPECT_EQ(lemmas[0], (std::vector<TheoryLit>{TheoryLit(w.eq(i, j), true),
                                                 TheoryLit(w.eq(q, r))}));
    // The model is current: nothing is checked again.
    t.values.fresh = false;
    EXPECT_TRUE(t.check());
    EXPECT_FALSE(t.lod.has_lemmas());
}

// A refinement lemma made before a pop and not handed out is dropped: its
// reads may be terms of the popped scope.
TEST(ArrLod, PopDropsTheRefinementLemmasNotHandedOut) {
    Lod t;
    World& w = t.w;
    const Term* a = w.arrays[0];
    const Term* i = w.indices[0];
    const Term* j = w.indices[1];
    const Term* q = w.read(a, i);
    const Term* r = w.read(a, j);
    t.lod.push_backtrack_point();
    t.assert_atom(w.tm.make_leq(q, r));
    t.values.values = {{i, w.num(1)}, {j, w.num(1)}, {q, w.num(5)}, {r, w.num(6)}};
    t.lemmas();
    EXPECT_TRUE(t.check());
    // Without this the last expectation could pass merely because no lemma was ever made.
    ASSERT_TRUE(t.lod.has_lemmas());
    t.lod.pop_backtrack_point();
    EXPECT_FALSE(t.lod.has_lemmas());
}

TEST(ArrLod, AReadPastAWriteAndAReadOfAConstantArray) {
    {
        Lod t;
        World& w = t.w;
        const Term* a = w.arrays[0];
        const Term* i = w.indices[0];
        const Term* j = w.indices[1];
        const Term* m = w.indices[3];
        const Term* wr = w.write(a, m, w.num(7));
        const Term* r = w.read(wr, i);
        const Term* q = w.read(a, j);
        t.assert_atom(w.tm.make_leq(r, q));
        // The write is at 2 and both reads are at 1, so r passes through it to the array below and
        // must equal q. The values 3 and 4 break this.
        t.values.values = {{i, w.num(1)}, {j, w.num(1)}, {m, w.num(2)}, {r, w.num(3)},
                           {q, w.num(4)}};
        t.lemmas();
        EXPECT_TRUE(t.check());
        const auto lemmas = t.lemmas();
        ASSERT_EQ(lemmas.size(), 1u);
        const auto& l = lemmas[0];
        const TheoryLit im(w.eq(i, m));
        const TheoryLit jm(w.eq(j, m));
        // i and j have the same value, so either one may be the index the lemma separates from m;
        // the test leaves that choice open.
        EXPECT_TRUE(std::find(l.begin(), l.end(), im) != l.end() ||
                    std::find(l.begin(), l.end(), jm) != l.end());
        // The read met first is on the left.
        EXPECT_EQ(l.back(), TheoryLit(w.eq(r, q)));
    }
    {
        Lod t;
        World& w = t.w;
        const Term* x = w.arrays[2];
        const Term* c0 = w.konst(0);
        const Term* i = w.indices[0];
        const Term* r = w.read(x, i);
        const Term* e1 = w.eq(x, c0);
        t.assert_atom(e1);
        t.assert_atom(w.tm.make_leq(r, w.num(7)));
        // x equals the constant array over 0, so a read of it must give 0 at whatever index. The
        // value 3 forces a lemma.
        t.values.values = {{i, w.num(1)}, {r, w.num(3)}};
        t.lemmas();
        EXPECT_TRUE(t.check());
        const auto lemmas = t.lemmas();
        ASSERT_EQ(lemmas.size(), 1u);
        EXPECT_EQ(lemmas[0].back(), TheoryLit(w.eq(w.num(0), r)));
        // The lemma carries the equality it relied on, negated, so it still holds when e1 is not
        // assumed.
        EXPECT_NE(std::find(lemmas[0].begin(), lemmas[0].end(), TheoryLit(e1, true)),
                  lemmas[0].end());
    }
}

TEST(ArrLod, ConflictingConstantBasesGiveTwoLemmas) {
    Lod t;
    World& w = t.w;
    const Term* wr = w.write(w.konst(0), w.indices[0], w.num(5));
    // The write changes a single index, so at the others this equality would need 0 = 1. No values
    // are set: the conflict shows from the equality alone.
    const Term* e = w.eq(wr, w.konst(1));
    t.assert_atom(e);
    t.lemmas();
    EXPECT_TRUE(t.check());
    const auto lemmas = t.lemmas();
    // Both lemmas are the same one-literal clause, and the count shows that duplicates are not
    // merged.
    ASSERT_EQ(lemmas.size(), 2u);
    // The element equality 0 = 1 is false and left out.
    for (const auto& l : lemmas) {
        EXPECT_EQ(l, std::vector<TheoryLit>{TheoryLit(e, true)});
    }
}

} // namespace arr_lod
