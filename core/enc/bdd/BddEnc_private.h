#ifndef CORE_ENC_BDD_BDDENC_PRIVATE_H
#define CORE_ENC_BDD_BDDENC_PRIVATE_H

// The BDD encoding's record and what its operation families share: environment access,
// holders that release diagrams and arrays on every way out, and the pause of dynamic
// reordering.

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/base/BoolEncClient_private.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bdd/BddEncCache.h"
#include "core/opt/opt.h"
#include "core/utils/assoc.h"
#include "core/wff/expr_mgr.h"

// An array of BDD variables with the count of its used slots; the array itself is longer.
typedef struct BddEncVarArray_TAG {
    array_t* vars; // bdd_ptr, one reference each, null in holes
    int count;
} BddEncVarArray;

// The conjunction of a set of variables. New variables wait in `pending` until the cube is read
// and then join it in one batch, built from the lowest level up: conjoined one at a time below
// the cube, each would copy the whole cube.
typedef struct BddEncCube_TAG {
    add_ptr add;
    array_t* pending; // int diagram indices, the first pending_count of them
    int pending_count;
} BddEncCube;

typedef struct BddEnc_TAG {
    BoolEncClient __parent__;

    TypeChecker_ptr type_checker; // not owned
    VarsHandler_ptr vars_handler; // not owned
    DDMgr_ptr dd;                 // not owned
    BddEncCache_ptr cache;
    OrdGroups_ptr ord_groups;
    hash_ptr layer_groups; // layer -> array_t* of VarsGroupHandle_ptr, or null
    array_t* shuffle_order;

    int saved_reorder_status;
    int saved_reorder_method;
    int reorder_suspensions;
    int reorderings_at_reset;

    int input_var_count;
    int state_var_count; // current and next-state variables
    int frozen_var_count;

    array_t* index_to_name;    // node_ptr by diagram index
    hash_ptr name_to_index;    // name or NEXT(name) -> index
    array_t* cur_to_next_perm; // int by diagram index
    array_t* next_to_cur_perm;

    BddEncVarArray input_bits;
    BddEncVarArray state_bits;
    BddEncVarArray next_bits;
    BddEncVarArray frozen_bits;
    BddEncVarArray state_frozen_bits;
    BddEncVarArray all_bits;

    NodeList_ptr free_index_runs; // CONS(first index, count) cells, by first index
    int max_used_level;

    BddEncCube input_cube;
    BddEncCube state_cube;
    BddEncCube next_cube;
    BddEncCube frozen_cube;
    bdd_ptr input_cube_bdd; // null when not valid
    bdd_ptr state_cube_bdd;
    bdd_ptr next_cube_bdd;
    bdd_ptr frozen_cube_bdd;
    bdd_ptr state_frozen_cube;

    node_ptr print_scopes; // CONS cells of print scopes, innermost first
    bool enforce_constant;
    int eval_depth; // nested evaluations in progress

    add_ptr input_mask_add; // null when not valid
    add_ptr state_frozen_mask_add;
    add_ptr all_mask_add;
    bdd_ptr input_mask_bdd;
    bdd_ptr state_frozen_mask_bdd;
    bdd_ptr all_mask_bdd;

    hash_ptr leaf_tested_adds; // ADD -> ADD, one reference per key
    hash_ptr real_leaves;      // reduced NUMBER_FRAC of a value -> the leaf of that value
} BddEnc;

// Environment access.

BrannocEnv_ptr bdd_enc_environment(const BddEnc_ptr self);
template <typename T> T bdd_enc_env_value(const BddEnc_ptr self, const char* key) {
    return (T)BrannocEnv_get_value(bdd_enc_environment(self), key);
}
SymbTable_ptr bdd_enc_symb_table(const BddEnc_ptr self);
BoolEnc_ptr bdd_enc_bool_enc(const BddEnc_ptr self);
NodeMgr_ptr bdd_enc_nodes(const BddEnc_ptr self);
ExprMgr_ptr bdd_enc_exprs(const BddEnc_ptr self);
ErrorMgr_ptr bdd_enc_errors(const BddEnc_ptr self);
OptsHandler_ptr bdd_enc_options(const BddEnc_ptr self);
Logger_ptr bdd_enc_logger(const BddEnc_ptr self);
StreamMgr_ptr bdd_enc_streams(const BddEnc_ptr self);
MasterPrinter_ptr bdd_enc_wff_printer(const BddEnc_ptr self);
bool bdd_enc_verbose_above(const BddEnc_ptr self, int level);

// Holders.

// Holds a referenced BDD or ADD and releases it on every way out unless it was taken.
using BddEncHeld = DdHeld;

// Holds an ADD array and destroys it on every way out unless it was taken.
class BddEncArrayHeld {
public:
    BddEncArrayHeld(DDMgr_ptr dd, AddArray_ptr array) : dd_(dd), array_(array) {}
    ~BddEncArrayHeld() { reset(nullptr); }
    BddEncArrayHeld(const BddEncArrayHeld&) = delete;
    BddEncArrayHeld& operator=(const BddEncArrayHeld&) = delete;
    AddArray_ptr get() const { return array_; }
    AddArray_ptr take() {
        AddArray_ptr array = array_;
        array_ = nullptr;
        return array;
    }
    void reset(AddArray_ptr array) {
        if (array_ != nullptr) {
            AddArray_destroy(dd_, array_);
        }
        array_ = array;
    }

private:
    DDMgr_ptr dd_;
    AddArray_ptr array_;
};

// Destroys a node list on every way out.
class BddEncListHeld {
public:
    explicit BddEncListHeld(NodeList_ptr list) : list_(list) {}
    ~BddEncListHeld();
    BddEncListHeld(const BddEncListHeld&) = delete;
    BddEncListHeld& operator=(const BddEncListHeld&) = delete;
    NodeList_ptr get() const { return list_; }
    NodeList_ptr take() {
        NodeList_ptr list = list_;
        list_ = nullptr;
        return list;
    }

private:
    NodeList_ptr list_;
};

// Dynamic reordering.

// Nested pause: the first one switches automatic reordering off, the last resume restores it.
void bdd_enc_suspend_reordering(BddEnc_ptr self);
void bdd_enc_resume_reordering(BddEnc_ptr self);

class BddEncReorderingPause {
public:
    explicit BddEncReorderingPause(BddEnc_ptr enc) : enc_(enc) { bdd_enc_suspend_reordering(enc); }
    ~BddEncReorderingPause() { bdd_enc_resume_reordering(enc_); }
    BddEncReorderingPause(const BddEncReorderingPause&) = delete;
    BddEncReorderingPause& operator=(const BddEncReorderingPause&) = delete;

private:
    BddEnc_ptr enc_;
};

// Grows the logger's indentation for a scope when the verbosity is above the level.
class BddEncLogIndent {
public:
    BddEncLogIndent(BddEnc_ptr enc, int level);
    ~BddEncLogIndent();
    BddEncLogIndent(const BddEncLogIndent&) = delete;
    BddEncLogIndent& operator=(const BddEncLogIndent&) = delete;

private:
    Logger_ptr logger_;
};

// Layers and variables (structure).

// The Boolean variables and bits of the layers, in the order of vars_order_type; a new list.
// *interleave is set when more than one layer is given and the ordering type interleaves bits.
NodeList_ptr bdd_enc_append_bool_vars_from_layers(BddEnc_ptr self, NodeList_ptr layers,
                                                  bool* interleave);
// The committed layers that have a Boolean layer, in commit order; a new list.
NodeList_ptr bdd_enc_scalar_layers(BddEnc_ptr self);
// Reserves a block in the variables handler for the layer; the level obtained.
int bdd_enc_create_block(BddEnc_ptr self, SymbLayer_ptr layer, int level, int size, int block_size,
                         bool shared);
void bdd_enc_dissolve_committed_groups(BddEnc_ptr self);
int bdd_enc_var_index(const BddEnc_ptr self, node_ptr name);
// The variables of the array as a plain array of its count; a view, not a copy.
bdd_ptr* bdd_enc_var_array_data(const BddEncVarArray* array);
// The cube with its pending variables joined; not referenced.
add_ptr bdd_enc_cube_add(BddEnc_ptr self, BddEncCube* cube);

// Evaluation.

// Releases the ADDs remembered as tested for FAILURE leaves.
void bdd_enc_clear_leaf_tested_adds(BddEnc_ptr self);

AddArray_ptr bdd_enc_eval(BddEnc_ptr self, node_ptr expr, node_ptr context);

#endif
