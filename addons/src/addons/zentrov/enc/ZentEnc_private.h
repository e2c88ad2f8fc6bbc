#ifndef ADDONS_SRC_ADDONS_ZENTROV_ENC_ZENTENC_PRIVATE_H
#define ADDONS_SRC_ADDONS_ZENTROV_ENC_ZENTENC_PRIVATE_H

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/enc/base/BoolEncClient_private.h"
#include "core/utils/array.h"
#include "core/utils/assoc.h"
#include "core/utils/slist.h"
#include "core/wff/expr_mgr.h"

typedef struct ZentEnc_TAG {
    BoolEncClient __parent__;

    zent_env env;             // owned, destroyed first
    zent_config config;       // owned
    BddEnc_ptr bdd_enc;       // not owned
    BoolEnc_ptr bool_enc;     // not owned
    hash_ptr timed_var_index; // at-time node -> 1 + position
    hash_ptr term_index;      // term id -> 1 + position
    array_t* terms;           // zent_term.repr by position
    array_t* timed_vars;      // at-time node by position
    int max_time;             // -1 when nothing is declared
    int backtrack_depth;
    NodeList_ptr encoded_vars; // owned
    bool native_word_support;
    SymbLayer_ptr det_layer;     // current determinisation layer, or null
    Slist_ptr det_layers;        // committed determinisation layers
    hash_ptr encoding_memo;      // CONS(ATTIME(expr, time), flag) -> zent_term.repr
    hash_ptr decoding_memo;      // (term, signed, untimed) -> expression
    hash_ptr function_decls;     // function name -> heap cell of zent_decl
    hash_ptr function_norm_memo; // CONS(expr, time) -> expression
    bool frozen_var_optimization;
    int branch_depth; // conditional branches the translation is in
} ZentEnc;

void zent_enc_init(ZentEnc_ptr self, BddEnc_ptr bdd_enc, bool interpolation,
                   bool frozen_var_optimization, const char* const (*pairs)[2]);
void zent_enc_deinit(ZentEnc_ptr self);
void zent_enc_commit_layer(BaseEnc_ptr self, const char* layer_name);
void zent_enc_remove_layer(BaseEnc_ptr self, const char* layer_name);

void zent_enc_declare_var_at_time(ZentEnc_ptr self, node_ptr var, int time);
// A new text the caller frees with free().
char* zent_enc_get_var_name_at_time(BrannocEnv_ptr env, node_ptr var, int time);
void zent_enc_setup_det_layer(ZentEnc_ptr self);
// Declares the current determinisation layer's variables at every time.
void zent_enc_declare_det_layer_vars(ZentEnc_ptr self);
void zent_enc_commit_det_layer(ZentEnc_ptr self);

zent_term zent_enc_expr_to_term_recur(ZentEnc_ptr self, node_ptr expr, int time, bool numeric);
zent_term zent_enc_number_to_term(ZentEnc_ptr self, node_ptr node, bool numeric);
node_ptr zent_enc_cast_number_to_word_number(node_ptr value, node_ptr width, BrannocEnv_ptr env);
zent_type zent_enc_get_zent_type_from_node(ZentEnc_ptr self, node_ptr type);
node_ptr zent_enc_term_to_expr_recur(ZentEnc_ptr self, zent_term term, bool is_signed,
                                     SymbTable_ptr symb_table, bool untimed);
void zent_enc_fix_word_number_sign(ZentEnc_ptr self, node_ptr* left, node_ptr* right);
node_ptr zent_enc_word_ensure_sign(ZentEnc_ptr self, node_ptr expr, bool is_signed);
node_ptr zent_enc_get_array_type_node(ZentEnc_ptr self, zent_type type);

// The library services an encoder's translation and decoding use.
struct ZentEncServices {
    ZentEnc_ptr self;
    BrannocEnv_ptr lib;
    SymbTable_ptr st;
    NodeMgr_ptr nodes;
    ExprMgr_ptr exprs;
    ErrorMgr_ptr errors;
    StreamMgr_ptr streams;
    MasterPrinter_ptr printer;
    OptsHandler_ptr opts;
    zent_env env;

    explicit ZentEncServices(ZentEnc_ptr enc);
    // The expression's type by the symbol table's type checker.
    SymbType_ptr type_of(node_ptr e) const;
};

// Prints the warning about arrays of Boolean elements when the element type is Boolean.
void zent_enc_warn_boolean_elements(ZentEnc_ptr self, zent_type element);

// Shared helpers of the encoder's files.
BrannocEnv_ptr zent_enc_lib_env(const ZentEnc_ptr self);
SymbTable_ptr zent_enc_symb_table(const ZentEnc_ptr self);
[[noreturn]] void zent_enc_internal_error(const ZentEnc_ptr self, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));

#endif
