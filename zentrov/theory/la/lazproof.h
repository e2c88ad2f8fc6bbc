// Proof nodes of integer reasoning: conflicts over the integers, infeasible
// systems of integer equalities, internal branch and bound, branch-and-bound
// lemmas and tightened constraints.
#ifndef ZENTROV_THEORY_LA_LAZPROOF_H
#define ZENTROV_THEORY_LA_LAZPROOF_H

#include "zentrov/proof/dpllproof.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/la/laproof.h"
#include "zentrov/theory/la/linearterm.h"
#include "zentrov/utils/qnumber.h"

#include <vector>

namespace zent {
namespace laz {

// The constraints are inconsistent over the integers.
class LaZConflict : public dpll::proof::TheoryProof {
public:
    explicit LaZConflict(const std::vector<int>& ids) : ids(ids) {}
    ~LaZConflict() override;

    std::vector<int> ids;
};

// The sum of the equalities times their multipliers has no integer solution.
class LaZEqSubProof : public dpll::proof::TheoryProof {
public:
    LaZEqSubProof(const std::vector<int>& ids, const std::vector<QNumber>& multipliers)
        : ids(ids), multipliers(multipliers) {}
    ~LaZEqSubProof() override;

    std::vector<int> ids;
    std::vector<QNumber> multipliers;
};

// A split on the left branch constraint and its complement, the right one,
// each side refuted by its sub-proof. The branch constraints have no literal;
// their linear terms are kept so that readers can make one.
class LaZInternalBBProof : public dpll::proof::TheoryProof {
public:
    // Takes one reference of each sub-proof.
    LaZInternalBBProof(proof::Proof* left, proof::Proof* right, int left_id, int right_id,
                       const la::LinearTerm& left_term, const la::LinearTerm& right_term)
        : left(left), right(right), left_id(left_id), right_id(right_id), left_term(left_term),
          right_term(right_term) {}
    ~LaZInternalBBProof() override;

    proof::Proof* left;
    proof::Proof* right;
    int left_id;
    int right_id;
    la::LinearTerm left_term;
    la::LinearTerm right_term;
};

// The clause of the literals is a branch-and-bound lemma; the third is
// undefined for a lemma of two.
class LaZBBLemma : public dpll::proof::TheoryProof {
public:
    LaZBBLemma(TheoryLit first, TheoryLit second, TheoryLit third)
        : first(first), second(second), third(third) {}
    ~LaZBBLemma() override;

    TheoryLit first;
    TheoryLit second;
    TheoryLit third;
};

// A tightened constraint: the last id is the constraint tightened, the
// others the equalities substituted into it, one multiplier each; factor is
// the divisor and id the variable that stands for the tightened sum.
class LaZTighteningProof : public la::LaProof {
public:
    LaZTighteningProof(const std::vector<int>& ids, const std::vector<QNumber>& multipliers,
                       const QNumber& factor, int id)
        : ids(ids), multipliers(multipliers), factor(factor), id(id) {}
    ~LaZTighteningProof() override;

    std::vector<int> ids;
    std::vector<QNumber> multipliers;
    QNumber factor;
    int id;
};

} // namespace laz
} // namespace zent

#endif
