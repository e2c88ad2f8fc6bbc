// Per-theory rules of the free-input eliminator: whether a term whose
// arguments are free is itself free.
#ifndef ZENTROV_PREPROCESS_FREEINPUTRULES_H
#define ZENTROV_PREPROCESS_FREEINPUTRULES_H

#include "zentrov/preprocess/freecoder.h"

#include <vector>

namespace zent {

// Yes at the first test that says yes.
bool apply_freerulers(const std::vector<FreeCoder::test_fun*>& tests, const Term* t,
                      bool declaring);

// Shared by the three tests: which arguments count as free in a mode.
class FreeRuleBase : public FreeCoder::test_fun {
public:
    FreeRuleBase(TermManager* mgr, FreeCoder* coder) : mgr_(mgr), coder_(coder) {}

protected:
    bool is_free(const Term* arg, const Term* t, bool declaring) const;
    bool arg_free(const Term* t, unsigned i, bool declaring) const {
        return is_free(t->get_child(i), t, declaring);
    }

    TermManager* mgr_;
    FreeCoder* coder_;
};

class BVFreeCoderTest : public FreeRuleBase {
public:
    using FreeRuleBase::FreeRuleBase;
    bool operator()(const Term* t, bool declaring) override;

    bool check_operand_free(const Term* t, bool declaring) const;
    bool check_both_operands_free(const Term* t, bool declaring) const;
    bool check_both_operands_free_and_not_equal(const Term* t, bool declaring) const;
    bool check_one_operand_free(const Term* t, bool declaring) const;
    bool check_one_operand_free_and_not_equal(const Term* t, bool declaring) const;
    bool check_bv_lt_operands(const Term* t, bool declaring) const;
    bool check_multiplication(const Term* t, bool declaring) const;
};

class BoolFreeCoderTest : public FreeRuleBase {
public:
    using FreeRuleBase::FreeRuleBase;
    bool operator()(const Term* t, bool declaring) override;

    bool check_both_operands_free(const Term* t, bool declaring) const;
    bool check_operand_free(const Term* t, bool declaring) const;
    // Equalities of bit-vectors with a free side; never an equivalence.
    bool check_one_operand_free(const Term* t, bool declaring) const;
    bool check_term_ite(const Term* t, bool declaring) const;
};

// Never answers yes while models are built: no calculator rebuilds the
// values of array operands.
class ArrayFreeCoderTest : public FreeRuleBase {
public:
    using FreeRuleBase::FreeRuleBase;
    bool operator()(const Term* t, bool declaring) override;

    bool is_read_free(const Term* t, bool declaring) const;
    bool is_write_free(const Term* t, bool declaring) const;
};

} // namespace zent

#endif
