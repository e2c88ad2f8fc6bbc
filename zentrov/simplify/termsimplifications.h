// The per-operator simplifiers of the standard table and the linear normal
// form they share.
#ifndef ZENTROV_SIMPLIFY_TERMSIMPLIFICATIONS_H
#define ZENTROV_SIMPLIFY_TERMSIMPLIFICATIONS_H

#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/qnumber.h"

#include <vector>

namespace zent {
namespace termsimpl {

using simpl_fun = StdTermSimplifier::simpl_fun;
using Args = std::vector<const Term*>;
using CoeffMap = hsh::HashMap<const Term*, QNumber>;

// Terms in creation order.
struct Term_lt {
    bool operator()(const Term* a, const Term* b) const { return a->get_id() < b->get_id(); }
};

// Adds the linear form of t1 - t2 (of t1 alone when t2 is null) to coeffs
// and constant, then lists the monomials with a non-zero coefficient in
// Term_lt order. all_int tells whether every monomial has type Int.
void poly_norm(TermManager* mgr, const Term* t1, const Term* t2, Args& monomials, CoeffMap& coeffs,
               QNumber& constant, bool& all_int);
// The sum of the monomials times their coefficients, right-nested, built
// without simplification; null when there is no monomial. args is scratch.
const Term* poly_to_term(TermManager* mgr, const Args& monomials, const CoeffMap& coeffs,
                         Args& args);

// Whether t is a value of its type; named admits the "@" constants of
// uninterpreted sorts.
bool is_value(TermManager* mgr, const Term* t, bool named);

// The one term that every value equal to the array value has: the writes
// of its elements in the order of their index terms' ids over the
// constant array of its default, without the writes of the default. Over
// an index type of at most 256 values the default is the element at the
// first index. Null when the term is no array value.
const Term* canonical_array_value(TermManager* mgr, const Term* value);

// A simplifier without state.
#define ZENT_DECLARE_SIMPL(name)                                                                   \
    class name : public simpl_fun {                                                                \
    public:                                                                                        \
        const Term* operator()(TermManager* mgr, const Symbol* s, Args& args) override;            \
    }

// ---- Boolean, if-then-else and equality ------------------------------------

ZENT_DECLARE_SIMPL(NotSimpl);
ZENT_DECLARE_SIMPL(TermIteSimpl);
ZENT_DECLARE_SIMPL(AndSimpl);
ZENT_DECLARE_SIMPL(OrSimpl);
ZENT_DECLARE_SIMPL(IffSimpl);

// Equalities of types other than Int and Real.
ZENT_DECLARE_SIMPL(GenericEqSimpl);

// Equalities and inequalities; the arithmetic ones in linear normal form.
class EqLeqSimpl : public simpl_fun {
public:
    EqLeqSimpl(const DataType* real_type, const DataType* int_type)
        : real_type_(real_type), int_type_(int_type) {}
    const Term* operator()(TermManager* mgr, const Symbol* s, Args& args) override;

private:
    const DataType* real_type_;
    const DataType* int_type_;
    GenericEqSimpl generic_;
};

// ---- Arithmetic ---------------------------------------------------------------

ZENT_DECLARE_SIMPL(PlusSimpl);
ZENT_DECLARE_SIMPL(TimesSimpl);
ZENT_DECLARE_SIMPL(FloorSimpl);
ZENT_DECLARE_SIMPL(IntModCongrSimpl);

// Puts the Int and Real arguments of an application into linear normal
// form, so that equal arguments written differently give one term. Not
// reentrant: the members are scratch storage.
class UfArgArithSimpl : public simpl_fun {
public:
    UfArgArithSimpl(const DataType* real_type, const DataType* int_type)
        : real_type_(real_type), int_type_(int_type), args_(2) {}
    const Term* operator()(TermManager* mgr, const Symbol* s, Args& args) override;

private:
    const DataType* real_type_;
    const DataType* int_type_;
    CoeffMap coeffs_;
    Args monomials_;
    Args args_;
    QNumber constant_;
};

// ---- Arrays -----------------------------------------------------------------

class ArrayReadSimpl : public simpl_fun {
public:
    ArrayReadSimpl(const DataType* real_type, const DataType* int_type)
        : arith_(real_type, int_type) {}
    const Term* operator()(TermManager* mgr, const Symbol* s, Args& args) override;

private:
    UfArgArithSimpl arith_;
};

class ArrayWriteSimpl : public simpl_fun {
public:
    ArrayWriteSimpl(const DataType* real_type, const DataType* int_type)
        : arith_(real_type, int_type) {}
    const Term* operator()(TermManager* mgr, const Symbol* s, Args& args) override;

private:
    UfArgArithSimpl arith_;
};

// ---- Bit-vectors ---------------------------------------------------------------

ZENT_DECLARE_SIMPL(BVConcatSimpl);
ZENT_DECLARE_SIMPL(BVSelectSimpl);
ZENT_DECLARE_SIMPL(BVNotSimpl);
ZENT_DECLARE_SIMPL(BVAndSimpl);
ZENT_DECLARE_SIMPL(BVOrSimpl);
ZENT_DECLARE_SIMPL(BVXorSimpl);
ZENT_DECLARE_SIMPL(BVUltSimpl);
ZENT_DECLARE_SIMPL(BVSltSimpl);
ZENT_DECLARE_SIMPL(BVUleSimpl);
ZENT_DECLARE_SIMPL(BVSleSimpl);
ZENT_DECLARE_SIMPL(BVCompSimpl);
ZENT_DECLARE_SIMPL(BVNegSimpl);
ZENT_DECLARE_SIMPL(BVAddSimpl);
ZENT_DECLARE_SIMPL(BVSubSimpl);
ZENT_DECLARE_SIMPL(BVMulSimpl);
ZENT_DECLARE_SIMPL(BVUdivSimpl);
ZENT_DECLARE_SIMPL(BVSdivSimpl);
ZENT_DECLARE_SIMPL(BVUremSimpl);
ZENT_DECLARE_SIMPL(BVSremSimpl);
ZENT_DECLARE_SIMPL(BVLslSimpl);
ZENT_DECLARE_SIMPL(BVLsrSimpl);
ZENT_DECLARE_SIMPL(BVAsrSimpl);
ZENT_DECLARE_SIMPL(BVRolSimpl);
ZENT_DECLARE_SIMPL(BVRorSimpl);
ZENT_DECLARE_SIMPL(BVZextSimpl);
ZENT_DECLARE_SIMPL(BVSextSimpl);
ZENT_DECLARE_SIMPL(IntToBvSimpl);
ZENT_DECLARE_SIMPL(IntFromSBvSimpl);
ZENT_DECLARE_SIMPL(IntFromUBvSimpl);

// ---- Floating point ------------------------------------------------------------

ZENT_DECLARE_SIMPL(FpAddSimpl);
ZENT_DECLARE_SIMPL(FpSubSimpl);
ZENT_DECLARE_SIMPL(FpMulSimpl);
ZENT_DECLARE_SIMPL(FpDivSimpl);
ZENT_DECLARE_SIMPL(FpNegSimpl);
ZENT_DECLARE_SIMPL(FpCastSimpl);
ZENT_DECLARE_SIMPL(FpEqSimpl);
ZENT_DECLARE_SIMPL(FpLtSimpl);
ZENT_DECLARE_SIMPL(FpLeSimpl);
ZENT_DECLARE_SIMPL(FpToBvSimpl);
ZENT_DECLARE_SIMPL(FpFromSBvSimpl);
ZENT_DECLARE_SIMPL(FpFromUBvSimpl);
ZENT_DECLARE_SIMPL(FpAsIEEEBvSimpl);
ZENT_DECLARE_SIMPL(FpFromIEEEBvSimpl);
ZENT_DECLARE_SIMPL(FpIsNaNSimpl);
ZENT_DECLARE_SIMPL(FpIsInfSimpl);
ZENT_DECLARE_SIMPL(FpIsZeroSimpl);
ZENT_DECLARE_SIMPL(FpIsSubnormalSimpl);

#undef ZENT_DECLARE_SIMPL

} // namespace termsimpl
} // namespace zent

#endif
