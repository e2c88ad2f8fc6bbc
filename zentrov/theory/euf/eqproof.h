// Proof objects of the equality theory: hypotheses, chains, congruences,
// violated disequalities and numerals, conflicts computed on demand and
// dynamic Ackermann lemmas.
#ifndef ZENTROV_THEORY_EUF_EQPROOF_H
#define ZENTROV_THEORY_EUF_EQPROOF_H

#include "zentrov/proof/proof.h"
#include "zentrov/terms/term.h"

#include <deque>
#include <vector>

namespace zent {
namespace euf {

class Solver;

// Constructors take over one reference of every proof they are given; the
// destructor drops them. get_left and get_right name the two terms that the
// proof shows equal.
class EqProof : public zent::proof::Proof {
public:
    ~EqProof() override;
    virtual const Term* get_left() const { return nullptr; }
    virtual const Term* get_right() const { return nullptr; }
};

// An asserted atom used as a premise: (= a b) gives a and b, any other atom
// p gives p and the constant true.
class EqHyp : public EqProof {
public:
    EqHyp(const Term* left, const Term* right, const Term* atom)
        : left(left), right(right), atom(atom) {}
    ~EqHyp() override;
    const Term* get_left() const override { return left; }
    const Term* get_right() const override { return right; }

    const Term* left;
    const Term* right;
    const Term* atom;
};

// left = right by the steps in path order; each step proves one link, its
// own sides in either direction.
class EqTrans : public EqProof {
public:
    EqTrans(const Term* left, const Term* right) : left(left), right(right) {}
    ~EqTrans() override;
    const Term* get_left() const override { return left; }
    const Term* get_right() const override { return right; }

    const Term* left;
    const Term* right;
    std::deque<EqProof*> steps;
};

// left and right apply the same symbol; entry i proves the i-th arguments
// equal and is null where they are the same term.
class EqCongr : public EqProof {
public:
    EqCongr(const Term* left, const Term* right) : left(left), right(right) {}
    ~EqCongr() override;
    const Term* get_left() const override { return left; }
    const Term* get_right() const override { return right; }

    const Term* left;
    const Term* right;
    std::vector<EqProof*> arguments;
};

// An atom with a proof of its two sides equal: with an other term (the
// constant true) the sides are the atom and that term, else the atom's two
// arguments.
class EqNeq : public EqProof {
public:
    EqNeq(const Term* atom, EqProof* proof, const Term* other)
        : atom(atom), proof(proof), other(other) {}
    ~EqNeq() override;
    const Term* get_left() const override;
    const Term* get_right() const override;

    const Term* atom;
    EqProof* proof;
    const Term* other;
};

// Two distinct numerals proved equal.
class EqNumericNeq : public EqProof {
public:
    EqNumericNeq(const Term* left, const Term* right, EqProof* proof)
        : left(left), right(right), proof(proof) {}
    ~EqNumericNeq() override;
    const Term* get_left() const override { return left; }
    const Term* get_right() const override { return right; }

    const Term* left;
    const Term* right;
    EqProof* proof;
};

// A negated (<= a b) violated by numerals: first proves a equal to the left
// numeral, second b equal to the right one; either is null when the side is
// the numeral itself.
class EqNumericRel : public EqProof {
public:
    EqNumericRel(const Term* left, const Term* right, const Term* atom, EqProof* first,
                 EqProof* second)
        : left(left), right(right), atom(atom), first(first), second(second) {}
    ~EqNumericRel() override;
    const Term* get_left() const override { return left; }
    const Term* get_right() const override { return right; }

    const Term* left;
    const Term* right;
    const Term* atom;
    EqProof* first;
    EqProof* second;
};

// A conflict given by its literals, whose proof the solver computes on
// demand. A literal is an atom under any number of negations.
class EqConflict : public EqProof {
public:
    // The literals must not be empty; the first and the last exchange
    // places.
    EqConflict(Solver* solver, const std::vector<const Term*>& literals);
    // The literals, then the negation of the atom.
    EqConflict(Solver* solver, const Term* atom, const std::vector<const Term*>& literals);
    ~EqConflict() override;

    // A new proof of the conflict, one reference for the caller.
    EqProof* compute();

    Solver* solver;
    std::vector<const Term*> literals;
};

// A dynamic Ackermann lemma made for two congruent applications.
class EqDynAck : public EqProof {
public:
    EqDynAck(const Term* left, const Term* right) : left(left), right(right) {}
    ~EqDynAck() override;
    const Term* get_left() const override { return left; }
    const Term* get_right() const override { return right; }

    const Term* left;
    const Term* right;
};

} // namespace euf
} // namespace zent

#endif
