// Dynamic Ackermann expansion: counting recorded congruences, thresholds,
// the limit, lemma shapes and retraction.
#include "tests/zentrov/theory/euf/euf_testing.h"
#include "zentrov/theory/euf/dynack.h"
#include "zentrov/utils/configuration.h"

#include <gtest/gtest.h>

namespace {

using namespace euftesting;
using zent::EufDynAck;
using zent::TheoryLit;

// Each test explains equalities in the e-graph s, which records the congruences it used, and then
// lets dyn read those records and queue lemmas. Both dyn and the tests share config, so a test can
// change a threshold, limit or mode after dyn has been built.
class EufDynAckTest : public ::testing::Test {
protected:
    EufDynAckTest() : v(tm), s(&tm), dyn(&tm, &config.theory.euf) {
        config.theory.euf.dyn_ack = 2;
        // The e-graph must record the congruences behind its explanations, because
        // enqueue_dyn_ack_lemmas counts from those records.
        s.set_record_congruences(true);
    }

    const Term* f(const Term* a) { return v.app(v.f, {a}); }
    const Term* h(const Term* a, const Term* b) { return v.app(v.h, {a, b}); }
    const Term* p(const Term* a) { return v.app(v.p, {a}); }
    void assert_eq(const Term* a, const Term* b) {
        const Term* e = v.eq(a, b);
        // The atom is told to the e-graph before its truth value is pushed, so the constraint
        // refers to a term it already has.
        s.tell_atom(e);
        s.push_constraint(e, true);
    }
    // Explains a = b and counts the congruences it used.
    void count(const Term* a, const Term* b) {
        // The collected atoms are thrown away; the explanation is wanted for the congruences it
        // leaves recorded in s, which the next call reads.
        std::vector<const Term*> atoms;
        s.get_congruence_reason(a, b, atoms);
        dyn.enqueue_dyn_ack_lemmas(s);
    }
    // Takes one lemma off the queue, so consecutive calls walk through it. The id is the handle
    // that get_lemma_proof and retract_lemma need later.
    std::vector<TheoryLit> lemma(std::uint64_t* id = nullptr) {
        std::vector<TheoryLit> out;
        const std::uint64_t got = dyn.get_lemma(out);
        if (id) {
            *id = got;
        }
        return out;
    }
    TheoryLit neg(const Term* t) { return TheoryLit(t, true); }
    TheoryLit pos(const Term* t) { return TheoryLit(t); }

    // Declaration order matters: dyn is built from pointers to config and tm, and s from tm, so
    // both must be constructed before and destroyed after their users.
    zent::Configuration config;
    TermManager tm;
    Vocabulary v;
    Probe s;
    EufDynAck dyn;
};

TEST_F(EufDynAckTest, ThresholdMatchesExactlyOnce) {
    for (unsigned threshold : {1u, 3u}) {
        SCOPED_TRACE(threshold);
        EufDynAck d(&tm, &config.theory.euf);
        // The threshold is set after d was constructed, so this relies on d reading the options
        // through its pointer when it counts.
        config.theory.euf.dyn_ack_threshold = threshold;
        s.tell_atom(f(v.x[0]));
        s.tell_atom(f(v.x[1]));
        assert_eq(v.x[0], v.x[1]);
        std::vector<bool> queued;
        for (int k = 0; k < 5; ++k) {
            std::vector<const Term*> atoms;
            s.get_congruence_reason(f(v.x[0]), f(v.x[1]), atoms);
            d.enqueue_dyn_ack_lemmas(s);
            queued.push_back(d.has_lemmas());
        }
        std::vector<bool> expected(5, false);
        // The lemma first shows after count number threshold, at index threshold - 1: with
        // threshold 3 the expected row is false, false, true, true, true, and with threshold 1 all
        // five are true.
        for (unsigned k = threshold - 1; k < 5; ++k) {
            expected[k] = true;
        }
        EXPECT_EQ(queued, expected);
        // Taking a single lemma empties the queue although the pair was explained five times:
        // counts past the threshold must not queue it again.
        std::vector<TheoryLit> out;
        d.get_lemma(out);
        EXPECT_FALSE(d.has_lemmas());
        // Without the reset, the merges made for the first threshold would still hold in the
        // second pass.
        s.reset();
    }
}

TEST_F(EufDynAckTest, FunctionLemmaSkipsIdenticalArguments) {
    const Term* x = v.x[0];
    const Term* y = v.x[1];
    const Term* z = v.x[2];
    s.tell_atom(h(x, y));
    s.tell_atom(h(x, z));
    assert_eq(y, z);
    count(h(x, y), h(x, z));
    ASSERT_TRUE(dyn.has_lemmas());
    std::uint64_t id = 0;
    // The lemma reads: y = z implies h(x, y) = h(x, z). The shared first argument adds no x = x
    // premise.
    EXPECT_EQ(lemma(&id), (std::vector<TheoryLit>{neg(v.eq(y, z)), pos(v.eq(h(x, y), h(x, z)))}));
    EXPECT_EQ(id, 1u);
    EXPECT_FALSE(dyn.has_lemmas());
    zent::euf::EqDynAck* proof = dyn.get_lemma_proof(id);
    EXPECT_EQ(proof->get_left(), h(x, y));
    EXPECT_EQ(proof->get_right(), h(x, z));
    // The proof comes with one reference that belongs to the caller, hence the unref.
    EXPECT_EQ(proof->ref_count, 1);
    proof->unref();
    EXPECT_EQ(dyn.get_generated(), 1u);
}

// Boolean arguments (applied without type checks) become congruent through
// their truth values; no equality atom states their premise, so no lemma is
// queued, while an identical Boolean argument does not stand in the way.
TEST_F(EufDynAckTest, NoLemmaOverDifferentBooleanArguments) {
    tm.enable_typechecking(false);
    const Term* fb0 = f(v.b0);
    const Term* fb1 = f(v.b1);
    const Term* hb0x = h(v.b0, v.x[0]);
    const Term* hb0y = h(v.b0, v.x[1]);
    tm.enable_typechecking(true);
    for (const Term* t : {fb0, fb1, hb0x, hb0y, v.b0, v.b1}) {
        s.tell_atom(t);
    }
    s.push_constraint(v.b0, true);
    s.push_constraint(v.b1, true);
    count(fb0, fb1);
    EXPECT_FALSE(dyn.has_lemmas());
    assert_eq(v.x[0], v.x[1]);
    count(hb0x, hb0y);
    ASSERT_TRUE(dyn.has_lemmas());
    EXPECT_EQ(lemma(), (std::vector<TheoryLit>{neg(v.eq(v.x[0], v.x[1])), pos(v.eq(hb0x, hb0y))}));
}

TEST_F(EufDynAckTest, PredicateGivesTwoLemmas) {
    const Term* a = v.x[0];
    const Term* b = v.x[1];
    s.tell_atom(p(a));
    s.tell_atom(p(b));
    assert_eq(a, b);
    count(p(a), p(b));
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    // A predicate congruence is an equivalence, so it is split into two clauses without an
    // equality between p(a) and p(b): this one gives p(a) implies p(b), the next one the converse.
    EXPECT_EQ(lemma(&first), (std::vector<TheoryLit>{neg(v.eq(a, b)), neg(p(a)), pos(p(b))}));
    ASSERT_TRUE(dyn.has_lemmas());
    EXPECT_EQ(lemma(&second), (std::vector<TheoryLit>{neg(v.eq(a, b)), neg(p(b)), pos(p(a))}));
    EXPECT_EQ(second, first + 1);
    EXPECT_FALSE(dyn.has_lemmas());
    EXPECT_EQ(dyn.get_active(), 2u);
    zent::euf::EqDynAck* proof = dyn.get_lemma_proof(second);
    // The proof of the converse lemma has its sides swapped, matching the direction of its clause.
    EXPECT_EQ(proof->get_left(), p(b));
    proof->unref();
}

TEST_F(EufDynAckTest, InterpretedApplicationsQualifyByTag) {
    const zent::DataType* i = tm.get_integer_type();
    const Term* arr = v.constant("arr", tm.get_array_type(i, i));
    const Term* r0 = tm.make_array_read(arr, v.x[0]);
    const Term* r1 = tm.make_array_read(arr, v.x[1]);
    s.tell_atom(r0);
    s.tell_atom(r1);
    assert_eq(v.x[0], v.x[1]);
    count(r0, r1);
    EXPECT_FALSE(dyn.has_lemmas());
    // The same pair is explained for a second instance with the same options; the registered
    // array-read tag is what makes it count there.
    EufDynAck tagged(&tm, &config.theory.euf);
    tagged.add_dyn_ack_tag(zent::SymbolTag::ARRAY_READ);
    std::vector<const Term*> atoms;
    s.get_congruence_reason(r0, r1, atoms);
    tagged.enqueue_dyn_ack_lemmas(s);
    EXPECT_TRUE(tagged.has_lemmas());
}

TEST_F(EufDynAckTest, LimitEmptiesTheQueueUntilALemmaIsRetracted) {
    config.theory.euf.dyn_ack_limit = 2;
    for (int k = 1; k < 5; ++k) {
        s.tell_atom(f(v.x[k]));
    }
    s.tell_atom(f(v.x[0]));
    for (int k = 1; k < 5; ++k) {
        assert_eq(v.x[0], v.x[k]);
    }
    for (int k = 1; k < 5; ++k) {
        count(f(v.x[0]), f(v.x[k]));
    }
    count(f(v.x[1]), f(v.x[2]));
    std::uint64_t id = 0;
    lemma(&id);
    EXPECT_TRUE(dyn.has_lemmas());
    // The second lemma handed out reaches the limit of 2, and whatever is still queued is
    // discarded.
    lemma();
    EXPECT_FALSE(dyn.has_lemmas());
    // At the limit nothing is counted.
    count(f(v.x[3]), f(v.x[4]));
    EXPECT_FALSE(dyn.has_lemmas());
    // Fetched while the lemma is still active and held past the retraction, because it names the
    // pair to count again.
    zent::euf::EqDynAck* proof = dyn.get_lemma_proof(id);
    dyn.retract_lemma(id);
    EXPECT_EQ(dyn.get_deleted(), 1u);
    // The retracted pair is counted from zero again.
    count(proof->get_left(), proof->get_right());
    proof->unref();
    EXPECT_TRUE(dyn.has_lemmas());
}

TEST_F(EufDynAckTest, RetractedPairCountsAgainFromZero) {
    config.theory.euf.dyn_ack_threshold = 2;
    s.tell_atom(f(v.x[0]));
    s.tell_atom(f(v.x[1]));
    assert_eq(v.x[0], v.x[1]);
    count(f(v.x[0]), f(v.x[1]));
    count(f(v.x[0]), f(v.x[1]));
    std::uint64_t id = 0;
    lemma(&id);
    // Active: not counted.
    count(f(v.x[0]), f(v.x[1]));
    count(f(v.x[0]), f(v.x[1]));
    EXPECT_FALSE(dyn.has_lemmas());
    dyn.retract_lemma(id);
    count(f(v.x[0]), f(v.x[1]));
    // One count out of the two needed: neither the counts before the lemma nor those made while it
    // was active carry over.
    EXPECT_FALSE(dyn.has_lemmas());
    count(f(v.x[0]), f(v.x[1]));
    EXPECT_TRUE(dyn.has_lemmas());
}

// At a pop the queued lemmas go, the second lemma of a predicate and the
// transitivity lemmas with them: they may hold terms of the popped scope.
// A dropped pair counts from zero again; a lemma handed out stays.
TEST_F(EufDynAckTest, DroppedLemmasAreCountedAgain) {
    config.theory.euf.dyn_ack_threshold = 2;
    config.theory.euf.transitivity_lemmas_threshold = 1;
    const Term* a = v.x[0];
    const Term* b = v.x[1];
    s.tell_atom(p(a));
    s.tell_atom(p(b));
    s.tell_atom(f(a));
    s.tell_atom(f(b));
    assert_eq(a, b);
    count(p(a), p(b));
    count(p(a), p(b));
    count(f(a), f(b));
    count(f(a), f(b));
    // The chain x2 = x3 = x4 is passed as its three terms followed by the two equalities that link
    // them. With a transitivity threshold of 1, a single call queues its lemma.
    dyn.count_transitivity({v.x[2], v.x[3], v.x[4], v.eq(v.x[2], v.x[3]), v.eq(v.x[3], v.x[4])});
    std::uint64_t first = 0;
    EXPECT_EQ(lemma(&first), (std::vector<TheoryLit>{neg(v.eq(a, b)), neg(p(a)), pos(p(b))}));
    ASSERT_TRUE(dyn.has_lemmas());
    dyn.drop_pending();
    EXPECT_FALSE(dyn.has_lemmas());
    // Lemmas become active when handed out, not when queued, so the first predicate lemma is the
    // one left.
    EXPECT_EQ(dyn.get_active(), 1u);
    count(f(a), f(b));
    EXPECT_FALSE(dyn.has_lemmas());
    count(f(a), f(b));
    EXPECT_EQ(lemma(), (std::vector<TheoryLit>{neg(v.eq(a, b)), pos(v.eq(f(a), f(b)))}));
    EXPECT_FALSE(dyn.has_lemmas());
    dyn.count_transitivity({v.x[2], v.x[3], v.x[4], v.eq(v.x[2], v.x[3]), v.eq(v.x[3], v.x[4])});
    EXPECT_TRUE(dyn.has_lemmas());
    dyn.retract_lemma(first);
    // Two lemmas were handed out, over p and over f; retracting the first leaves one. The
    // transitivity lemma is still queued and does not count.
    EXPECT_EQ(dyn.get_active(), 1u);
}

TEST_F(EufDynAckTest, TopLevelModeCountsOnlyADirectCongruence) {
    config.theory.euf.dyn_ack = 1;
    s.tell_atom(f(v.x[0]));
    s.tell_atom(f(v.x[1]));
    assert_eq(v.x[0], v.x[1]);
    // This makes the explanation of x2 = f(x1) combine an asserted equality with the congruence of
    // f(x0) and f(x1), whereas the later f(x0) = f(x1) follows from the congruence directly.
    assert_eq(v.x[2], f(v.x[0]));
    // x2 = f(x0) = f(x1): the congruence is met after a premise or before.
    count(v.x[2], f(v.x[1]));
    // Either order of explanation is accepted, as long as the queue agrees with what the e-graph
    // reports about the congruence being at top level.
    EXPECT_EQ(dyn.has_lemmas(), s.get_top_level_congruence());
    count(f(v.x[0]), f(v.x[1]));
    EXPECT_TRUE(dyn.has_lemmas());
}

} // namespace
