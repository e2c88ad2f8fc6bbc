// The e-graph against brute force over the Ackermann reduction on random
// conjunctions, with every conflict, deduction and congruence explanation
// re-checked in a fresh e-graph, by brute force and by the proof checker.
#include "tests/zentrov/theory/euf/euf_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace euftesting;

// What a set of premises must satisfy: each was asserted, and together with
// the extra literals they are inconsistent in a fresh e-graph and by brute
// force.
void expect_valid_reason(TermManager& tm, zent::euf::Solver& fresh,
                         const std::vector<Lit>& asserted, const std::vector<Lit>& reason,
                         const std::vector<Lit>& extra, const std::string& what) {
    std::set<Lit> known(asserted.begin(), asserted.end());
    for (const Lit& l : reason) {
        EXPECT_TRUE(known.count(l)) << what << ": premise " << (l.positive ? "" : "!")
                                    << l.atom->to_str() << " was not asserted";
    }
    std::vector<Lit> all = reason;
    all.insert(all.end(), extra.begin(), extra.end());
    // Reset, the e-graph is as new.
    fresh.reset();
    EXPECT_FALSE(assert_all(fresh, all)) << what << ": not inconsistent in a fresh e-graph";
    EXPECT_FALSE(brute_force_satisfiable(tm, all)) << what << ": satisfiable by brute force";
}

void expect_proof(TermManager& tm, const EqProof* proof, const std::vector<Lit>& hyps,
                  const std::string& what) {
    ASSERT_NE(proof, nullptr) << what;
    ProofChecker checker(tm, hyps);
    checker.check_conflict(proof);
    for (const std::string& e : checker.errors) {
        ADD_FAILURE() << what << ": " << e << "\n"
                      << proof_text(proof) << "\nfrom " << lits_text(hyps);
    }
}

struct Implied {
    const Term* atom;
    bool negated;
    std::uint64_t level;
};

// One conjunction: consistency against brute force; the conflict or every
// deduced literal explained and checked; every pair of terms found in one
// class explained and checked.
// Both e-graphs are reset first: a new one would cost its pools' first
// chunks every time.
void run_instance(TermManager& tm, Probe& s, zent::euf::Solver& fresh, const std::vector<Lit>& lits,
                  bool proofs) {
    const bool expected = brute_force_satisfiable(tm, lits);
    s.reset();
    s.set_proof_generation(proofs);
    for (const Lit& l : lits) {
        s.tell_atom(l.atom);
    }
    std::vector<Implied> implied;
    for (const Lit& l : lits) {
        s.push_constraint(l.atom, l.positive);
        const Term* atom;
        bool negated;
        std::uint64_t level;
        while (s.get_next_implied(atom, negated, &level)) {
            implied.push_back(Implied{atom, negated, level});
        }
    }
    ASSERT_EQ(s.check(), expected);
    std::vector<const Term*> atoms;
    bool flag;
    if (!expected) {
        EqProof* proof = s.get_conflict(atoms, flag);
        const std::vector<Lit> reason = premises(atoms, flag);
        expect_valid_reason(tm, fresh, lits, reason, {}, "conflict");
        if (proofs) {
            expect_proof(tm, proof, reason, "conflict proof");
            proof->unref();
        }
        return;
    }
    // Pairs of terms in one class.
    std::vector<const Term*> reps;
    s.get_all_representatives(reps);
    std::vector<const Term*> members;
    for (const Term* r : reps) {
        s.get_congruence_class(r, members);
        for (const Term* m : members) {
            if (m == r || m->get_symbol()->get_output_type() == tm.get_bool_type()) {
                continue;
            }
            atoms.clear();
            EqProof* proof = s.get_congruence_reason(r, m, atoms);
            const std::vector<Lit> reason = premises(atoms, false);
            expect_valid_reason(tm, fresh, lits, reason, {Lit{tm.make_equal(r, m), false}},
                                "congruence of " + r->to_str() + " and " + m->to_str());
            if (proofs) {
                ProofChecker checker(tm, reason);
                checker.check_equality(proof, r, m);
                for (const std::string& e : checker.errors) {
                    ADD_FAILURE() << "congruence proof: " << e;
                }
                proof->unref();
            }
        }
    }
    // Deductions, latest first: each explanation returns to its state.
    std::stable_sort(implied.begin(), implied.end(),
                     [](const Implied& a, const Implied& b) { return a.level > b.level; });
    for (const Implied& i : implied) {
        EqProof* proof = s.get_implied_reason(i.atom, i.level, i.negated, atoms, flag);
        const std::vector<Lit> reason = premises(atoms, flag);
        const Lit negation{i.atom, i.negated};
        const std::string what =
            std::string("deduction ") + (i.negated ? "!" : "") + i.atom->to_str();
        expect_valid_reason(tm, fresh, lits, reason, {negation}, what);
        if (proofs) {
            std::vector<Lit> hyps = reason;
            hyps.push_back(negation);
            expect_proof(tm, proof, hyps, what + " proof");
            proof->unref();
        }
    }
}

TEST(EufOracle, RandomConjunctionsAgreeWithBruteForce) {
    TermManager tm;
    Vocabulary v(tm);
    Probe s(&tm);
    zent::euf::Solver fresh(&tm);
    for (unsigned seed = 0; seed < 400; ++seed) {
        Generator gen(v, seed, 2 + static_cast<int>(seed % 4));
        const std::vector<Lit> lits = gen.conjunction(7, 10);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + lits_text(lits));
        run_instance(tm, s, fresh, lits, seed % 2 == 0);
        if (HasFatalFailure() || HasFailure()) {
            return;
        }
    }
}

} // namespace
