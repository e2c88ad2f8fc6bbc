// The per-operator encoders of the constraint encoder: integer congruence,
// floor, products with an if-then-else of numerals, and the conversions
// between integers and bit-vectors.
#ifndef ZENTROV_PREPROCESS_OPERATORENCODERS_H
#define ZENTROV_PREPROCESS_OPERATORENCODERS_H

#include "zentrov/preprocess/constraintencoder.h"
#include "zentrov/utils/qnumber.h"

#include <sstream>
#include <vector>

namespace zent {

// x ≡ y (mod m) through a quotient k1 and, where it fails, a remainder k2.
class IntModCongrEncoder : public ConstraintEncoder::enc_fun {
public:
    SymbolTag::tag get_tag() const override { return SymbolTag::INT_MOD_CONGR; }
    bool operator()(TermManager* mgr, const Term* t, std::vector<const Term*>& out) override;

private:
    QNumber modulus_;
    std::ostringstream name_;
};

// t ≤ x < t + 1.
class FloorEncoder : public ConstraintEncoder::enc_fun {
public:
    SymbolTag::tag get_tag() const override { return SymbolTag::FLOOR; }
    bool operator()(TermManager* mgr, const Term* t, std::vector<const Term*>& out) override;
};

// One linear product per numeral leaf of an if-then-else factor, under the
// leaf's guard.
class TimesIteEncoder : public ConstraintEncoder::enc_fun {
public:
    SymbolTag::tag get_tag() const override { return SymbolTag::TIMES; }
    bool operator()(TermManager* mgr, const Term* t, std::vector<const Term*>& out) override;

    // The numeral leaves of an if-then-else tree with their guards, the
    // else-branches first; false for a leaf that is not a numeral or a
    // nested if-then-else reached twice.
    bool collect_terminals(TermManager* mgr, const Term* ite, std::vector<const Term*>& guards,
                           std::vector<const Term*>& leaves);
    void add_axioms(TermManager* mgr, const Term* t, const Term* other,
                    const std::vector<const Term*>& guards, const std::vector<const Term*>& leaves,
                    std::vector<const Term*>& out);
};

class IntToBvEncoder : public ConstraintEncoder::enc_fun {
public:
    SymbolTag::tag get_tag() const override { return SymbolTag::INT_TO_BV; }
    bool operator()(TermManager* mgr, const Term* t, std::vector<const Term*>& out) override;

private:
    std::ostringstream name_;
};

// Unsigned (INT_FROM_UBV) or signed (INT_FROM_SBV) reading of a bit-vector.
class IntFromBvEncoder : public ConstraintEncoder::enc_fun {
public:
    explicit IntFromBvEncoder(SymbolTag::tag tag) : tag_(tag) {}
    SymbolTag::tag get_tag() const override { return tag_; }
    bool operator()(TermManager* mgr, const Term* t, std::vector<const Term*>& out) override;

private:
    SymbolTag::tag tag_;
};

} // namespace zent

#endif
