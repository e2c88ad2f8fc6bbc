// Explanations, conflict sets and proofs of the e-graph in the cases whose
// exact shape matters, and the refusal of get_proof.
#include "tests/zentrov/theory/euf/euf_testing.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/utils/exception.h"

#include <gtest/gtest.h>

namespace {

using namespace euftesting;
using namespace zent::euf;

// Asserts literals into an e-graph that generates proofs, asks why two terms are equal or why the
// literals clash, and compares the answer with an exact set of atoms and an exact kind of proof
// node. A test first tells and asserts its atoms, then requests a reason directly, or runs check
// and fetches the conflict once it has returned false. The atoms and the sign come back through
// two fixture members that serve as output arguments. Many results are also validated
// independently, by brute force over the premises or by replaying the proof in a checker. Proofs
// are reference counted, so a test that receives one gives its reference back with unref.
class EufExplain : public ::testing::Test {
protected:
    EufExplain() : v(tm), s(&tm) { s.set_proof_generation(true); }

    const Term* f(const Term* a) { return v.app(v.f, {a}); }
    const Term* h(const Term* a, const Term* b) { return v.app(v.h, {a, b}); }
    const Term* p(const Term* a) { return v.app(v.p, {a}); }
    const Term* eq(const Term* a, const Term* b) { return v.eq(a, b); }
    void assert_lit(const Term* atom, bool positive) {
        // The atom is told first so that it has a node by the time its truth value is pushed.
        s.tell_atom(atom);
        s.push_constraint(atom, positive);
    }
    // The conflict is valid by brute force and its proof passes the checker.
    void expect_valid_conflict(const std::vector<const Term*>& atoms, bool negated,
                               const EqProof* proof) {
        // The flag concerns the first atom: atoms {a, a} with negated set stand for the premises
        // !a and a.
        const std::vector<Lit> reason = premises(atoms, negated);
        EXPECT_FALSE(brute_force_satisfiable(tm, reason)) << lits_text(reason);
        ProofChecker checker(tm, reason);
        checker.check_conflict(proof);
        EXPECT_TRUE(checker.errors.empty())
            << (checker.errors.empty() ? "" : checker.errors[0]) << "\n"
            << proof_text(proof);
    }

    // Declared before the vocabulary and the solver because both are constructed from it; members
    // are built in this order and destroyed in reverse, so the terms outlive their users.
    TermManager tm;
    Vocabulary v;
    Probe s;
    // Output arguments of the reason and conflict queries, shared by the helper and the test
    // bodies. A test that queries a second solver clears the vector first.
    std::vector<const Term*> atoms;
    bool negated = false;
};

TEST_F(EufExplain, TransitivityChain) {
    const Term* a = v.x[0];
    const Term* b = v.x[1];
    const Term* c = v.x[2];
    assert_lit(eq(a, b), true);
    assert_lit(eq(b, c), true);
    EqProof* proof = s.get_congruence_reason(a, c, atoms);
    // Compared as a set, since the order in which the two hypotheses are reported is not part of
    // the expectation.
    EXPECT_EQ(std::set<const Term*>(atoms.begin(), atoms.end()),
              (std::set<const Term*>{eq(a, b), eq(b, c)}));
    auto chain = dynamic_cast<EqTrans*>(proof);
    // A failed cast gives null, so the fatal assertion ends the test before the pointer is
    // dereferenced.
    ASSERT_NE(chain, nullptr) << proof_text(proof);
    ASSERT_EQ(chain->steps.size(), 2u);
    std::set<const Term*> hyps;
    for (EqProof* step : chain->steps) {
        auto hyp = dynamic_cast<EqHyp*>(step);
        ASSERT_NE(hyp, nullptr);
        hyps.insert(hyp->atom);
    }
    EXPECT_EQ(hyps, (std::set<const Term*>{eq(a, b), eq(b, c)}));
    // No atom is negated here, so both equalities enter the checker as positive premises, and it
    // must derive x0 = x2 from them.
    ProofChecker checker(tm, premises(atoms, false));
    checker.check_equality(proof, a, c);
    EXPECT_TRUE(checker.errors.empty());
    proof->unref();
}

TEST_F(EufExplain, CongruenceOfOneArgument) {
    // Both applications need nodes before they can be found congruent; merging x0 with x1 then
    // merges f(x0) with f(x1).
    s.tell_atom(f(v.x[0]));
    s.tell_atom(f(v.x[1]));
    assert_lit(eq(v.x[0], v.x[1]), true);
    EqProof* proof = s.get_congruence_reason(f(v.x[0]), f(v.x[1]), atoms);
    EXPECT_EQ(atoms, std::vector<const Term*>{eq(v.x[0], v.x[1])});
    auto congr = dynamic_cast<EqCongr*>(proof);
    ASSERT_NE(congr, nullptr) << proof_text(proof);
    // One subproof per argument position: f has a single argument, and its equality x0 = x1 is
    // directly a hypothesis.
    ASSERT_EQ(congr->arguments.size(), 1u);
    auto hyp = dynamic_cast<EqHyp*>(congr->arguments[0]);
    ASSERT_NE(hyp, nullptr);
    EXPECT_EQ(hyp->atom, eq(v.x[0], v.x[1]));
    proof->unref();
}

TEST_F(EufExplain, EqualArgumentsHaveNoProof) {
    const Term* c = v.x[2];
    s.tell_atom(h(v.x[0], c));
    s.tell_atom(h(v.x[1], c));
    assert_lit(eq(v.x[0], v.x[1]), true);
    EqProof* proof = s.get_congruence_reason(h(v.x[0], c), h(v.x[1], c), atoms);
    auto congr = dynamic_cast<EqCongr*>(proof);
    ASSERT_NE(congr, nullptr);
    ASSERT_EQ(congr->arguments.size(), 2u);
    EXPECT_NE(congr->arguments[0], nullptr);
    // The second argument is the same term c on both sides, so its slot holds null. Code that
    // walks the arguments must allow for that.
    EXPECT_EQ(congr->arguments[1], nullptr);
    proof->unref();
}

TEST_F(EufExplain, SharedCongruenceIsOneObjectWithOneReferencePerUse) {
    const Term* fa = f(v.x[0]);
    const Term* fb = f(v.x[1]);
    s.tell_atom(h(fa, fa));
    s.tell_atom(h(fb, fb));
    assert_lit(eq(v.x[0], v.x[1]), true);
    EqProof* proof = s.get_congruence_reason(h(fa, fa), h(fb, fb), atoms);
    auto congr = dynamic_cast<EqCongr*>(proof);
    ASSERT_NE(congr, nullptr) << proof_text(proof);
    ASSERT_EQ(congr->arguments.size(), 2u);
    // Both positions need f(x0) = f(x1). The subproof is built once and the two slots point to the
    // same object.
    EXPECT_EQ(congr->arguments[0], congr->arguments[1]);
    ASSERT_NE(dynamic_cast<EqCongr*>(congr->arguments[0]), nullptr);
    // One reference per slot, two in total; a single reference would be released twice when the
    // outer node goes away.
    EXPECT_EQ(congr->arguments[0]->ref_count, 2);
    proof->unref();
}

TEST_F(EufExplain, PredicateTrueThenFalse) {
    const Term* a = p(v.x[0]);
    assert_lit(a, true);
    assert_lit(a, false);
    ASSERT_FALSE(s.check());
    EqProof* proof = s.get_conflict(atoms, negated);
    // The atom is listed twice because each of its two assertions is a premise: the first entry is
    // read as !a, the second as a.
    EXPECT_EQ(atoms, (std::vector<const Term*>{a, a}));
    EXPECT_TRUE(negated);
    auto neq = dynamic_cast<EqNeq*>(proof);
    ASSERT_NE(neq, nullptr);
    EXPECT_EQ(neq->atom, a);
    // The proof refutes a = true: the positive assertion put a into the class of true, and the
    // negative one contradicts that.
    EXPECT_EQ(neq->other, tm.make_true());
    expect_valid_conflict(atoms, negated, proof);
    proof->unref();
}

TEST_F(EufExplain, DistinctNumeralsMerged) {
    assert_lit(eq(v.x[0], v.num[1]), true);
    assert_lit(eq(v.x[1], v.num[2]), true);
    // Joins the classes {x0, 1} and {x1, 2}, so that one class would hold two different numerals.
    assert_lit(eq(v.x[0], v.x[1]), true);
    ASSERT_FALSE(s.check());
    EqProof* proof = s.get_conflict(atoms, negated);
    EXPECT_EQ(
        std::set<const Term*>(atoms.begin(), atoms.end()),
        (std::set<const Term*>{eq(v.x[0], v.num[1]), eq(v.x[1], v.num[2]), eq(v.x[0], v.x[1])}));
    // The set comparison above would hide a repeated atom; the size shows that each premise is
    // listed once.
    EXPECT_EQ(atoms.size(), 3u);
    EXPECT_FALSE(negated);
    auto num = dynamic_cast<EqNumericNeq*>(proof);
    ASSERT_NE(num, nullptr);
    // Which numeral ends up on the left is left open.
    EXPECT_EQ(std::set<const Term*>({num->left, num->right}),
              (std::set<const Term*>{v.num[1], v.num[2]}));
    expect_valid_conflict(atoms, negated, proof);
    proof->unref();
}

TEST_F(EufExplain, ViolatedBoundProof) {
    const Term* leq = tm.make_leq(v.x[0], v.x[1]);
    assert_lit(eq(v.x[0], v.num[1]), true);
    assert_lit(eq(v.x[1], v.num[2]), true);
    // With x0 = 1 and x1 = 2 the bound reads 1 <= 2, which is true, so asserting it false is the
    // contradiction.
    assert_lit(leq, false);
    ASSERT_FALSE(s.check());
    EqProof* proof = s.get_conflict(atoms, negated);
    // The negative literal has to come first, because the single flag describes that position; the
    // equalities after it are positive.
    EXPECT_EQ(atoms[0], leq);
    EXPECT_TRUE(negated);
    EXPECT_NE(dynamic_cast<EqNumericRel*>(proof), nullptr);
    ProofChecker checker(tm, premises(atoms, negated));
    checker.check_conflict(proof);
    EXPECT_TRUE(checker.errors.empty()) << proof_text(proof);
    proof->unref();
}

TEST_F(EufExplain, PredicateDeducedFalseByItsOwnAssertion) {
    const Term* a = p(v.x[0]);
    assert_lit(a, false);
    const Term* atom;
    bool neg;
    std::uint64_t level;
    bool found = false;
    // Drains the queue of implied atoms. The level delivered with an atom is handed back when its
    // reason is requested, and atoms other than a are passed over.
    while (s.get_next_implied(atom, neg, &level)) {
        if (atom == a) {
            // Records the sign, so the test also fails if a is reported as implied true.
            found = neg;
            EqProof* proof = s.get_implied_reason(a, level, true, atoms, negated);
            // !a explains !a; a itself would not.
            EXPECT_EQ(atoms, std::vector<const Term*>{a});
            EXPECT_TRUE(negated);
            proof->unref();
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(EufExplain, EqualityDeducedFalseByCongruence) {
    // (= x0 x1) is congruent to the asserted-false (= x0 x2) once x1 = x2.
    const Term* e1 = eq(v.x[0], v.x[1]);
    const Term* e2 = eq(v.x[0], v.x[2]);
    s.tell_atom(e1);
    assert_lit(e2, false);
    assert_lit(eq(v.x[1], v.x[2]), true);
    const Term* atom;
    bool neg;
    std::uint64_t level;
    bool found = false;
    std::vector<std::pair<const Term*, std::uint64_t>> later;
    // The assertions merge x1 with x2, which makes the told equality e1 congruent to e2, and e2 is
    // false.
    while (s.get_next_implied(atom, neg, &level)) {
        if (atom == e1 && neg) {
            found = true;
            EqProof* proof = s.get_implied_reason(e1, level, true, atoms, negated);
            // The false equality that e1 was matched with leads the reason, and the flag makes it
            // the premise !e2.
            EXPECT_EQ(atoms[0], e2);
            EXPECT_TRUE(negated);
            std::vector<Lit> hyps = premises(atoms, negated);
            // The reason implies !e1 exactly when the reason together with e1 is unsatisfiable, so
            // e1 is added to a copy of the premises.
            EXPECT_FALSE(brute_force_satisfiable(tm, [&] {
                auto all = hyps;
                all.push_back(Lit{e1, true});
                return all;
            }()));
            // The proof is checked as a conflict as well, so the checker needs e1 among its
            // premises.
            hyps.push_back(Lit{e1, true});
            ProofChecker checker(tm, hyps);
            checker.check_conflict(proof);
            EXPECT_TRUE(checker.errors.empty()) << proof_text(proof);
            proof->unref();
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(EufExplain, TheConstantFalseAssertedIsAPositivePremise) {
    assert_lit(tm.make_false(), true);
    ASSERT_FALSE(s.check());
    EqProof* proof = s.get_conflict(atoms, negated);
    // The premise is the constant itself, taken as asserted, so the flag stays clear although the
    // constant is false.
    EXPECT_EQ(atoms, std::vector<const Term*>{tm.make_false()});
    EXPECT_FALSE(negated);
    expect_valid_conflict(atoms, negated, proof);
    proof->unref();
}

TEST_F(EufExplain, InterfaceEqualities) {
    const Term* a = f(v.x[0]);
    const Term* b = v.x[1];
    s.tell_atom(a);
    s.tell_atom(b);
    // Merges two terms without an equality atom from the caller; the interface equality is the
    // atom that stands for this constraint.
    s.push_constraint(a, b, true);
    const Term* e = zent::make_interface_equality(&tm, a, b);
    EXPECT_EQ(s.get_representative(a), s.get_representative(b));
    EXPECT_EQ(s.get_representative(e), s.get_representative(tm.make_true()));
    s.tell_atom(v.x[2]);
    s.push_constraint(v.x[2], a, false);
    const Term* d = zent::make_interface_equality(&tm, v.x[2], a);
    // A disequality puts its interface equality into the class of false.
    EXPECT_EQ(s.get_representative(d), s.get_representative(tm.make_false()));
    // Now x2 = x1 and x1 = f(x0) hold against x2 != f(x0). The conflict must lead with d, the atom
    // of the disequality, negated.
    s.push_constraint(v.x[2], b, true);
    ASSERT_FALSE(s.check());
    EqProof* proof = s.get_conflict(atoms, negated);
    EXPECT_EQ(atoms[0], d);
    EXPECT_TRUE(negated);
    expect_valid_conflict(atoms, negated, proof);
    proof->unref();

    // Distinct numerals: the interface equality is the constant false.
    Probe t(&tm);
    t.set_proof_generation(true);
    t.tell_atom(v.num[1]);
    t.tell_atom(v.num[2]);
    t.push_constraint(v.num[1], v.num[2], true);
    ASSERT_FALSE(t.check());
    atoms.clear();
    proof = t.get_conflict(atoms, negated);
    EXPECT_EQ(atoms, std::vector<const Term*>{tm.make_false()});
    EXPECT_FALSE(negated);
    proof->unref();
}

TEST_F(EufExplain, HypothesisNamesTheAtomAssertedLast) {
    const Term* ab = eq(v.x[0], v.x[1]);
    const Term* ba = eq(v.x[1], v.x[0]);
    ASSERT_NE(ab, ba);
    // The checkpoint lets the first assertion be undone while the terms stay available for the
    // second one.
    s.push_checkpoint();
    assert_lit(ab, true);
    s.backtrack(1);
    // Both orientations state the same equality but are different atoms, so a reason that still
    // named the undone one would cite a literal that no longer holds.
    assert_lit(ba, true);
    EqProof* proof = s.get_congruence_reason(v.x[0], v.x[1], atoms);
    EXPECT_EQ(atoms, std::vector<const Term*>{ba});
    auto hyp = dynamic_cast<EqHyp*>(proof);
    ASSERT_NE(hyp, nullptr);
    EXPECT_EQ(hyp->atom, ba);
    proof->unref();
}

TEST_F(EufExplain, ProofOfAConflictFromItsLiterals) {
    const Term* a = eq(v.x[0], v.x[1]);
    const Term* b = eq(v.x[1], v.x[2]);
    const Term* c = eq(v.x[0], v.x[2]);
    const std::vector<const Term*> lits{a, b, tm.make_not(c)};
    const auto size = s.get_undo_stack_size();
    EqConflict conflict(&s, lits);
    // The literals are stored in reverse: {a, b, !c} becomes {!c, b, a}.
    EXPECT_EQ(conflict.literals, (std::vector<const Term*>{tm.make_not(c), b, a}));
    EqProof* proof = conflict.compute();
    // The computation asserts the literals temporarily; afterwards no checkpoint is left and the
    // solver is consistent again.
    EXPECT_EQ(s.get_checkpoint_count(), 0u);
    EXPECT_TRUE(s.check());
    ProofChecker checker(tm, {Lit{a, true}, Lit{b, true}, Lit{c, false}});
    checker.check_conflict(proof);
    EXPECT_TRUE(checker.errors.empty()) << proof_text(proof);
    proof->unref();
    EXPECT_GE(s.get_undo_stack_size(), size);

    // This form takes an atom and the literals that imply it. Since a and b imply c, the negation
    // !c is appended to complete the conflict.
    EqConflict with_atom(&s, c, {a, b});
    EXPECT_EQ(with_atom.literals.back(), tm.make_not(c));
    proof = with_atom.compute();
    EXPECT_NE(proof, nullptr);
    proof->unref();

    EXPECT_THROW(EqConflict(&s, std::vector<const Term*>{}), zent::Exception);
}

TEST_F(EufExplain, ProofOfConsistentLiteralsIsRefused) {
    const Term* a = eq(v.x[0], v.x[1]);
    const Term* b = eq(v.x[1], v.x[2]);
    const auto checkpoints = s.get_checkpoint_count();
    // Capturing starts before the call so that anything printed on the refusal is seen; the text
    // is fetched on both paths, which also ends the capture.
    testing::internal::CaptureStdout();
    std::string message;
    try {
        // The literals are satisfiable, with x0, x1 and x2 all equal, so no proof exists. If the
        // call returned anyway, the message would stay empty and the comparison below would fail.
        EqProof* proof = s.get_proof({a, tm.make_not(tm.make_not(b))});
        proof->unref();
    } catch (const zent::Exception& e) {
        message = e.get_msg();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(message, "ERROR in Solver::get_proof, unable to prove inconsistency!\n"
                       "CONFLICT SET:\n" +
                           a->to_str() + " " + tm.make_not(tm.make_not(b))->to_str() + " \n");
    // The refusal must leave the solver as it was: same checkpoints, no conflict, and no node for
    // an atom that entered through the request.
    EXPECT_EQ(s.get_checkpoint_count(), checkpoints);
    EXPECT_TRUE(s.check());
    EXPECT_FALSE(s.has_node(a));
}

TEST_F(EufExplain, RecordedCongruences) {
    s.set_proof_generation(false);
    s.set_record_congruences(true);
    const Term* fa = f(v.x[0]);
    const Term* fb = f(v.x[1]);
    s.tell_atom(fa);
    s.tell_atom(fb);
    assert_lit(eq(v.x[0], v.x[1]), true);
    EqProof* proof = s.get_congruence_reason(fa, fb, atoms);
    EXPECT_EQ(proof, nullptr) << "no proofs asked";
    const auto& pairs = s.get_recorded_congruences();
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0], std::make_pair(fa, fb));
    // The two terms are equal directly by congruence, whereas x0 and x1 in the next request are
    // equal by an asserted literal, which clears the flag.
    EXPECT_TRUE(s.get_top_level_congruence());
    // Every request starts a new record.
    s.get_congruence_reason(v.x[0], v.x[1], atoms);
    EXPECT_TRUE(s.get_recorded_congruences().empty());
    EXPECT_FALSE(s.get_top_level_congruence());
}

} // namespace
