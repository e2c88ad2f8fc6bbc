// Proof nodes of the search: hypotheses, resolution chains, theory proofs
// and theory lemmas. They hold references and carry no algorithm.
#ifndef ZENTROV_PROOF_DPLLPROOF_H
#define ZENTROV_PROOF_DPLLPROOF_H

#include "zentrov/clause/clause.h"
#include "zentrov/proof/proof.h"

#include <utility>
#include <vector>

namespace zent {

class TheorySolver;

namespace dpll {
namespace proof {

// Constructors take over one reference of every clause and premise they are
// given; a caller that keeps its own takes one first.

// An input clause of the search.
class ClauseHyp : public zent::proof::Proof {
public:
    explicit ClauseHyp(Clause* c) : hyp_clause(c) {}
    ~ClauseHyp() override;

    Clause* hyp_clause;
};

// The clause of `first` resolved, step after step, with the clause of each
// step's premise on the pivot's variable. The pivot occurs in the premise's
// clause, its negation in the clause derived so far.
class BooleanResolutionChain : public zent::proof::Proof {
public:
    struct Step {
        Lit pivot;
        zent::proof::Proof* premise;
    };

    explicit BooleanResolutionChain(zent::proof::Proof* first) : first(first) {}
    ~BooleanResolutionChain() override;

    void add_to_chain(Lit pivot, zent::proof::Proof* premise) {
        steps.push_back(Step{pivot, premise});
    }
    bool has_steps() const { return !steps.empty(); }

    zent::proof::Proof* first;
    std::vector<Step> steps;
};

// A theory solver's own proof, with the solver that made it (null for the
// cardinality checker).
class TheoryProof : public zent::proof::Proof {
public:
    TheoryProof() : origin_solver(nullptr), solver_proof(nullptr) {}
    // Takes over the caller's reference to solver_proof.
    TheoryProof(TheorySolver* origin_solver, zent::proof::Proof* solver_proof)
        : origin_solver(origin_solver), solver_proof(solver_proof) {}
    ~TheoryProof() override;

    TheorySolver* origin_solver;
    zent::proof::Proof* solver_proof;
};

// A clause that a theory proved valid.
class TheoryLemma : public zent::proof::Proof {
public:
    TheoryLemma(Clause* c, TheoryProof* justification)
        : lemma_clause(c), justification(justification) {}
    ~TheoryLemma() override;

    Clause* lemma_clause;
    TheoryProof* justification;
};

} // namespace proof
} // namespace dpll

namespace proof {

// A hypothesis that the problem does not contain: a clause handed to the
// search by an all-SAT hook, or a clause that blocks an enumerated model.
class AllSatNewClause : public dpll::proof::ClauseHyp {
public:
    using ClauseHyp::ClauseHyp;
    ~AllSatNewClause() override;
};

} // namespace proof
} // namespace zent

#endif
