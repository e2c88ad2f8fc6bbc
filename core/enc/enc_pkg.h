#ifndef CORE_ENC_ENC_PKG_H
#define CORE_ENC_ENC_PKG_H

// The encodings package: the environment's global Boolean, BDD and BE encodings, the variable
// ordering types and static order heuristics, and the interleaving of bits by index.

#include "core/utils/handles.h"

// Variable-ordering types (option vars_order_type).
enum VarsOrdType {
    VARS_ORD_INPUTS_BEFORE = 0,
    VARS_ORD_INPUTS_AFTER = 1,
    VARS_ORD_TOPOLOGICAL = 2,
    VARS_ORD_INPUTS_BEFORE_BI = 3,
    VARS_ORD_INPUTS_AFTER_BI = 4,
    VARS_ORD_TOPOLOGICAL_BI = 5,
    VARS_ORD_UNKNOWN = 6,
};

// Static order heuristics (option bdd_static_order_heuristics).
enum BddSohEnum {
    BDD_STATIC_ORDER_HEURISTICS_NONE = 0,
    BDD_STATIC_ORDER_HEURISTICS_BASIC = 1,
    BDD_STATIC_ORDER_HEURISTICS_ERROR = 2,
};

// Does nothing: encodings are made on demand.
void Enc_init_encodings(BrannocEnv_ptr env);
// Creates the global Boolean encoding over the global symbol table, committing nothing; a second
// call only warns.
void Enc_init_bool_encoding(BrannocEnv_ptr env);
// Creates the global BDD encoding with the variable order read from the file, or as the ordering
// options say when the name is empty or null; a second call only warns.
void Enc_init_bdd_encoding(BrannocEnv_ptr env, const char* order_file_name);
// Creates the global BE encoding over the global symbol table and Boolean encoding, committing
// nothing; a second call only warns.
void Enc_init_be_encoding(BrannocEnv_ptr env);
// Destroys the global BDD, then the BE and then the Boolean encoding, each when present.
void Enc_quit_encodings(BrannocEnv_ptr env);
// Clears the BDD encoding's evaluation cache; returns 0 (an option-change callback).
int Enc_clean_evaluation_cache(OptsHandler_ptr opts, BddEnc_ptr enc);

// 0 "inputs_before" ... 5 "topological_bi"; other numbers are unreachable code.
const char* Enc_vars_ord_to_string(int order);
// The type of an exact name; "lexicographic" is topological after a warning on the error stream
// of the stream manager (when given); 6 for any other text.
int Enc_string_to_vars_ord(const char* text, StreamMgr_ptr streams);
const char* Enc_get_valid_vars_ord_types(void);
// The symbol kinds an ordering type visits, in order (up to two masks; the count is returned),
// and whether it interleaves bits.
int Enc_vars_ord_kind_masks(int order, unsigned int masks[2]);
bool Enc_is_bit_interleaving(int order);

// 0 "none", 1 "basic"; other numbers are unreachable code.
const char* Enc_bdd_static_order_heuristics_to_string(int heuristics);
// 2 for any other text.
int Enc_string_to_bdd_static_order_heuristics(const char* text);
const char* Enc_get_valid_bdd_static_order_heuristics(void);

// Inserts the element into the list so that elements that are not bits come first in arrival
// order, then bits by decreasing index, bits of one index in arrival order. *sorting_index is the
// chain of indices seen so far (null at first); free it with free_list.
void Enc_append_bit_to_sorted_list(SymbTable_ptr symb_table, NodeList_ptr list, node_ptr element,
                                   node_ptr* sorting_index);

#endif
