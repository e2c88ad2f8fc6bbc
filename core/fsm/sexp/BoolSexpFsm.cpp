/*
 * Makes a Boolean machine by building an ordinary expression machine first and then rewriting the
 * formulas in its hierarchy. That hierarchy is the machine's own copy, so the caller's stays
 * scalar. Creation has a fixed order: the model is checked, the base part is initialised, the
 * encoding and layer are stored, and only then are the formulas converted, because the conversion
 * reads all of these. The record adds two borrowed pointers to the base, so the base finalizer
 * serves it unchanged.
 */
#include "core/fsm/sexp/BoolSexpFsm.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_booleanize.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/fsm/sexp/SexpFsm_private.h"
#include "core/node/node.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

typedef struct BoolSexpFsm_TAG {
    // Has to stay the first member, since the record is also used through pointers to its base
    // type.
    SexpFsm __parent__;
    BddEnc_ptr enc;          // not owned
    SymbLayer_ptr det_layer; // not owned
} BoolSexpFsm;

namespace {

// Sets the library's verbosity for the life of a scope and restores it on every way out.
class VerbosityScope {
public:
    // The initialiser list reads the old level before the body sets the new one; the other way
    // round the old level would be lost.
    VerbosityScope(OptsHandler_ptr opts, int level) : opts_(opts), saved_(get_verbose_level(opts)) {
        set_verbose_level(opts_, level);
    }
    ~VerbosityScope() { set_verbose_level(opts_, saved_); }
    VerbosityScope(const VerbosityScope&) = delete;
    VerbosityScope& operator=(const VerbosityScope&) = delete;

private:
    OptsHandler_ptr opts_;
    int saved_;
};

// Takes the place of the base copy function, which would allocate only a SexpFsm and so have no
// room for the two extra pointers.
Object_ptr bool_sexp_fsm_copy(const Object_ptr object) {
    auto self = BOOL_SEXP_FSM(object);
    auto copy = (BoolSexpFsm_ptr)MMalloc(sizeof(BoolSexpFsm));
    sexp_fsm_copy_aux(SEXP_FSM(self), SEXP_FSM(copy));
    copy->enc = self->enc;
    copy->det_layer = self->det_layer;
    return OBJECT(copy);
}

void check_booleanizable(SymbTable_ptr table, const Set_t vars) {
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(table)),
                                                     ENV_ERROR_MANAGER);
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        if (SymbType_is_infinite_precision(
                SymbTable_get_var_type(table, Set_GetMember(vars, it)))) {
            ErrorMgr_rpterr(errors,
                            "Impossible to build a boolean FSM with infinite precision variables");
        }
    }
    if (SymbTable_get_functions_num(table) > 0) {
        ErrorMgr_rpterr(errors, "Impossible to build a boolean FSM with uninterpreted functions");
    }
}

class Booleanizer {
public:
    Booleanizer(BoolSexpFsm_ptr fsm, ExprMgr_ptr exprs) : fsm_(fsm), exprs_(exprs) {}

    // Conjunct by conjunct.
    node_ptr conjunction(node_ptr expr) {
        // An absent formula stays null and is not handed to the encoding.
        if (expr == nullptr) {
            return nullptr;
        }
        if (node_get_type(expr) == AND) {
            // Converted in a statement of its own because C++ leaves the evaluation order of call
            // arguments open, and a conversion may declare new variables in the layer. This fixes
            // the order as left to right: (a & b) & c is converted as a, b, c.
            node_ptr left = conjunction(car(expr));
            return ExprMgr_and(exprs_, left, conjunction(cdr(expr)));
        }
        return whole(expr);
    }
    node_ptr whole(node_ptr expr) { return Compile_expr2bexpr(fsm_->enc, fsm_->det_layer, expr); }

    // The legal bit combinations of the set's variables of one kind.
    node_ptr mask(bool (*is_kind)(const SymbTable_ptr, node_ptr)) {
        SexpFsm_ptr scalar = SEXP_FSM(fsm_);
        BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(fsm_->enc));
        // Starting from true means that a model without variables of this kind gets a mask that
        // restricts nothing.
        node_ptr result = ExprMgr_true(exprs_);
        for (Set_Iterator_t it = Set_GetFirstIter(scalar->vars_set); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr var = Set_GetMember(scalar->vars_set, it);
            if (is_kind(scalar->symb_table, var)) {
                // A variable with three values needs at least two bits, and two bits have four
                // combinations; the mask keeps out those that are not legal.
                result = ExprMgr_and(exprs_, result, BoolEnc_get_var_mask(bool_enc, var));
            }
        }
        return result;
    }

private:
    BoolSexpFsm_ptr fsm_;
    ExprMgr_ptr exprs_;
};

void booleanize(BoolSexpFsm_ptr self) {
    BrannocEnv_ptr env = sexp_fsm_environment(SEXP_FSM(self));
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    // Quiet for the whole conversion, however it ends.
    VerbosityScope quiet((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER), 0);
    Booleanizer convert(self, exprs);
    node_ptr state_mask = convert.mask(SymbTable_is_symbol_state_var);
    node_ptr input_mask = convert.mask(SymbTable_is_symbol_input_var);
    FlatHierarchy_ptr h = SEXP_FSM(self)->hierarchy;
    node_ptr init = convert.conjunction(FlatHierarchy_get_init(h));
    // The state mask goes into INVAR so that it holds in every state. The input mask goes into
    // TRANS below, since inputs belong to a step.
    node_ptr invar =
        ExprMgr_and(exprs, state_mask, convert.conjunction(FlatHierarchy_get_invar(h)));
    node_ptr trans =
        ExprMgr_and(exprs, input_mask, convert.conjunction(FlatHierarchy_get_trans(h)));
    node_ptr justice = convert.whole(FlatHierarchy_get_justice(h));
    node_ptr compassion = convert.whole(FlatHierarchy_get_compassion(h));
    // Storing begins only when all five conversions have succeeded, so an exception on the way
    // leaves the hierarchy with its scalar formulas.
    FlatHierarchy_set_init(h, init);
    FlatHierarchy_set_invar(h, invar);
    FlatHierarchy_set_trans(h, trans);
    FlatHierarchy_set_justice(h, justice);
    FlatHierarchy_set_compassion(h, compassion);
}

} // namespace

BoolSexpFsm_ptr BoolSexpFsm_create(const FlatHierarchy_ptr hierarchy, const Set_t vars,
                                   BddEnc_ptr enc, SymbLayer_ptr det_layer) {
    // Runs before the allocation, so a refusal has nothing to release.
    check_booleanizable(FlatHierarchy_get_symb_table(hierarchy), vars);
    auto self = (BoolSexpFsm_ptr)MMalloc(sizeof(BoolSexpFsm));
    sexp_fsm_init(SEXP_FSM(self), hierarchy, vars);
    // This and the is_boolean flag below must be set after sexp_fsm_init, which installs the base
    // copy function and sets the flag to false.
    OBJECT(self)->copy = bool_sexp_fsm_copy;
    self->enc = enc;
    self->det_layer = det_layer;
    SEXP_FSM(self)->is_boolean = true;
    try {
        booleanize(self);
    } catch (...) {
        // The base part is complete by now, so the usual destruction applies; the same exception
        // then goes on to the caller.
        BoolSexpFsm_destroy(self);
        throw;
    }
    return self;
}

BoolSexpFsm_ptr BoolSexpFsm_create_from_scalar_fsm(const SexpFsm_ptr scalar_fsm, BddEnc_ptr enc,
                                                   SymbLayer_ptr det_layer) {
    // The flag is what permits the cast to the Boolean type. In this case the copy keeps the
    // machine's own encoding and layer, and the two arguments are ignored.
    if (SexpFsm_is_boolean(scalar_fsm)) {
        return BoolSexpFsm_copy(BOOL_SEXP_FSM(scalar_fsm));
    }
    return BoolSexpFsm_create(scalar_fsm->hierarchy, scalar_fsm->vars_set, enc, det_layer);
}

BoolSexpFsm_ptr BoolSexpFsm_copy(const BoolSexpFsm_ptr self) {
    return BOOL_SEXP_FSM(Object_copy(OBJECT(self)));
}

void BoolSexpFsm_destroy(BoolSexpFsm_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

BoolEnc_ptr BoolSexpFsm_get_bool_enc(const BoolSexpFsm_ptr self) {
    return BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self->enc));
}
