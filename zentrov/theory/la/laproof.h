// Proof nodes of linear arithmetic: hypotheses and Farkas combinations of
// bound constraints. A node proves E >= 0 (strict as E - eps >= 0); the
// root of a conflict proof proves a contradiction.
#ifndef ZENTROV_THEORY_LA_LAPROOF_H
#define ZENTROV_THEORY_LA_LAPROOF_H

#include "zentrov/proof/proof.h"
#include "zentrov/theory/la/equation.h"
#include "zentrov/utils/qnumber.h"

#include <memory>

namespace zent {
namespace la {

// Constructors take over one reference of every premise they are given.
class LaProof : public proof::Proof {
public:
    ~LaProof() override;
};

// An asserted constraint. The side matters for an equality (-1 its half
// sum <= k, +1 or 0 its half sum >= k) and a disequality (-1 sum < k, +1 or
// 0 sum > k).
class LaHyp : public LaProof {
public:
    LaHyp(int constraint_id, int side) : constraint_id(constraint_id), side(side) {}
    ~LaHyp() override;

    int constraint_id;
    int side;
};

// first_coeff * (first's constraint) + second_coeff * (second's); a missing
// coefficient means 1. The three integers record how the simplex conflict
// builder made the step and are read by no one.
class LaComb : public LaProof {
public:
    static const QNumber one;

    LaComb(QNumber* first_coeff, proof::Proof* first, QNumber* second_coeff, proof::Proof* second,
           int violation, int row_sign, int value_sign)
        : first_coeff(first_coeff), second_coeff(second_coeff), first(first), second(second),
          violation(violation), row_sign(row_sign), value_sign(value_sign) {}
    ~LaComb() override;

    const QNumber& get_first_coeff() const { return first_coeff ? *first_coeff : one; }
    const QNumber& get_second_coeff() const { return second_coeff ? *second_coeff : one; }

    std::unique_ptr<QNumber> first_coeff;
    std::unique_ptr<QNumber> second_coeff;
    proof::Proof* first;
    proof::Proof* second;
    int violation;
    int row_sign;
    int value_sign;
};

// The premise derives the implied constraint; the node refutes the premise
// together with the negation of the implied constraint.
class LaCombImp : public LaProof {
public:
    LaCombImp(int implied_id, int side, proof::Proof* premise)
        : implied_id(implied_id), side(side), premise(premise) {}
    ~LaCombImp() override;

    int implied_id;
    int side;
    proof::Proof* premise;
};

// A split on the disequality sum != k: first refutes the others with
// sum < k, second with sum > k.
class LaNeq : public LaProof {
public:
    LaNeq(int diseq_id, proof::Proof* first, proof::Proof* second)
        : diseq_id(diseq_id), first(first), second(second) {}
    ~LaNeq() override;

    int diseq_id;
    proof::Proof* first;
    proof::Proof* second;
};

// A hypothesis over a fake constraint of interpolation, contributing its
// own expression E (E >= 0, already oriented, eps included).
class LaFakeHyp : public LaProof {
public:
    LaFakeHyp(int constraint_id, int side, Equation* equation)
        : constraint_id(constraint_id), side(side), equation(equation) {}
    ~LaFakeHyp() override;

    int constraint_id;
    int side;
    std::unique_ptr<Equation> equation;
};

} // namespace la
} // namespace zent

#endif
