/*
 * Decides, operator by operator, which free arguments make a whole term count as free. A term is
 * offered to the tests in turn; each switches on the operator's tag and answers false for tags it
 * does not handle. The state of a single argument comes from the FreeCoder, and the declaring flag
 * passed down through the checks selects which of its two questions is asked.
 */
#include "zentrov/preprocess/freeinputrules.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/qnumber.h"

namespace zent {

bool apply_freerulers(const std::vector<FreeCoder::test_fun*>& tests, const Term* t,
                      bool declaring) {
    for (FreeCoder::test_fun* test : tests) {
        if ((*test)(t, declaring)) {
            return true;
        }
    }
    return false;
}

bool FreeRuleBase::is_free(const Term* arg, const Term* t, bool declaring) const {
    // This query is not read-only: a constant found free is entered in the coder's proxy map, even
    // if t is then rejected.
    if (declaring) {
        return coder_->is_free_in_this_session(arg);
    }
    // Definitions are stored with replaced children as proxies, which are constants, so a compound
    // argument here cannot be a freed one.
    return mgr_->is_constant(arg->get_symbol()) &&
           coder_->child_still_frees_parent_in_current_session(arg, t);
}

namespace {

bool is_odd_numeral(TermManager* mgr, const Term* t) {
    QNumber value;
    if (!mgr->is_number(t->get_symbol(), &value)) {
        return false;
    }
    QNumber q;
    QNumber r;
    value.divmod(QNumber(2), q, r);
    return r != QNumber(0);
}

} // namespace

// ---- Bit-vectors ---------------------------------------------------------------

bool BVFreeCoderTest::operator()(const Term* t, bool declaring) {
    switch (mgr_->get_tag(t->get_symbol())) {
    // The second operand can be made neutral, 1 for a division and 0 for a shift, and the first
    // then sets the result. Equal operands are excluded: with a 2-bit x, concat(x, x) can be 0101
    // but not 0110.
    case SymbolTag::BV_CONCAT:
    case SymbolTag::BV_UDIV:
    case SymbolTag::BV_SDIV:
    case SymbolTag::BV_LSHL:
    case SymbolTag::BV_LSHR:
    case SymbolTag::BV_ASHR:
        return check_both_operands_free_and_not_equal(t, declaring);
    case SymbolTag::BV_EXTRACT:
    case SymbolTag::BV_NOT:
    case SymbolTag::BV_NEG:
    case SymbolTag::BV_ROL:
    case SymbolTag::BV_ROR:
        return check_operand_free(t, declaring);
    // Equal operands do no harm here: setting both to the wanted value yields that value.
    case SymbolTag::BV_AND:
    case SymbolTag::BV_OR:
        return check_both_operands_free(t, declaring);
    // One free operand makes up for whatever the other is: for x + 9 = 3 in 4 bits take x = 10, as
    // 19 wraps to 3. With equal operands this fails, since x xor x is 0.
    case SymbolTag::BV_XOR:
    case SymbolTag::BV_COMP:
    case SymbolTag::BV_ADD:
    case SymbolTag::BV_SUB:
        return check_one_operand_free_and_not_equal(t, declaring);
    case SymbolTag::BV_ULT:
    case SymbolTag::BV_SLT:
    case SymbolTag::BV_ULE:
    case SymbolTag::BV_SLE:
        return check_bv_lt_operands(t, declaring);
    case SymbolTag::BV_MUL:
        return check_multiplication(t, declaring);
    default:
        return false;
    }
}

bool BVFreeCoderTest::check_operand_free(const Term* t, bool declaring) const {
    return arg_free(t, 0, declaring);
}

bool BVFreeCoderTest::check_both_operands_free(const Term* t, bool declaring) const {
    return arg_free(t, 0, declaring) && arg_free(t, 1, declaring);
}

bool BVFreeCoderTest::check_both_operands_free_and_not_equal(const Term* t, bool declaring) const {
    return t->get_child(0) != t->get_child(1) && check_both_operands_free(t, declaring);
}

bool BVFreeCoderTest::check_one_operand_free(const Term* t, bool declaring) const {
    return arg_free(t, 0, declaring) || arg_free(t, 1, declaring);
}

bool BVFreeCoderTest::check_one_operand_free_and_not_equal(const Term* t, bool declaring) const {
    return t->get_child(0) != t->get_child(1) && check_one_operand_free(t, declaring);
}

bool BVFreeCoderTest::check_bv_lt_operands(const Term* t, bool declaring) const {
    const bool a = arg_free(t, 0, declaring);
    const bool b = arg_free(t, 1, declaring);
    if (a && b) {
        return true;
    }
    if (a) {
        return mgr_->is_number(t->get_child(1)->get_symbol(), nullptr);
    }
    if (b) {
        return mgr_->is_number(t->get_child(0)->get_symbol(), nullptr);
    }
    return false;
}

bool BVFreeCoderTest::check_multiplication(const Term* t, bool declaring) const {
    const Term* a = t->get_child(0);
    const Term* b = t->get_child(1);
    const bool fa = arg_free(t, 0, declaring);
    const bool fb = arg_free(t, 1, declaring);
    // An odd factor has an inverse modulo a power of two, so each product can be reached: in 4
    // bits 3 * x = 5 has the solution x = 7, as 21 wraps to 5.
    if (fa && is_odd_numeral(mgr_, b)) {
        return true;
    }
    if (fb && is_odd_numeral(mgr_, a)) {
        return true;
    }
    // With two different free factors, one can be set to 1. A square is not enough: in 4 bits x *
    // x takes just the values 0, 1, 4 and 9.
    return fa && fb && a != b;
}

// ---- Booleans ------------------------------------------------------------------

bool BoolFreeCoderTest::operator()(const Term* t, bool declaring) {
    switch (mgr_->get_tag(t->get_symbol())) {
    case SymbolTag::AND:
    case SymbolTag::OR:
        return check_both_operands_free(t, declaring);
    case SymbolTag::NOT:
        return check_operand_free(t, declaring);
    case SymbolTag::IFF:
    case SymbolTag::EQ:
        return check_one_operand_free(t, declaring);
    case SymbolTag::ITE:
        return check_term_ite(t, declaring);
    default:
        return false;
    }
}

bool BoolFreeCoderTest::check_both_operands_free(const Term* t, bool declaring) const {
    return arg_free(t, 0, declaring) && arg_free(t, 1, declaring);
}

bool BoolFreeCoderTest::check_operand_free(const Term* t, bool declaring) const {
    return arg_free(t, 0, declaring);
}

bool BoolFreeCoderTest::check_one_operand_free(const Term* t, bool declaring) const {
    // A bit-vector type has at least two values, so there is an unequal value for each one;
    // equalities over other types are not replaced.
    if (!mgr_->is_bv_type(t->get_child(0)->get_symbol()->get_output_type(), nullptr)) {
        return false;
    }
    return arg_free(t, 0, declaring) || arg_free(t, 1, declaring);
}

// To reach 5 with the condition and one branch free, select that branch and set it to 5; with both
// branches free, set both to 5. A single free branch is not enough, as the condition may select
// the other.
bool BoolFreeCoderTest::check_term_ite(const Term* t, bool declaring) const {
    int free = 0;
    for (unsigned i = 0; i < 3; ++i) {
        free += arg_free(t, i, declaring) ? 1 : 0;
    }
    return free >= 2;
}

// ---- Arrays --------------------------------------------------------------------

bool ArrayFreeCoderTest::operator()(const Term* t, bool declaring) {
    if (coder_->builds_models()) {
        return false;
    }
    switch (mgr_->get_tag(t->get_symbol())) {
    case SymbolTag::ARRAY_READ:
        return is_read_free(t, declaring);
    case SymbolTag::ARRAY_WRITE:
        return is_write_free(t, declaring);
    default:
        return false;
    }
}

// A free array can hold the wanted value at whichever index is read, so the index need not be
// free.
bool ArrayFreeCoderTest::is_read_free(const Term* t, bool declaring) const {
    return arg_free(t, 0, declaring);
}

bool ArrayFreeCoderTest::is_write_free(const Term* t, bool declaring) const {
    return arg_free(t, 0, declaring) && arg_free(t, 1, declaring);
}

} // namespace zent
