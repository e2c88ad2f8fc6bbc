#ifndef CORE_ENC_BOOL_BOOLENC_H
#define CORE_ENC_BOOL_BOOLENC_H

// The Boolean encoding: the finite scalar variables of committed layers become Boolean
// variables (bits). An enumeration is encoded by an if-then-else tree over fresh bits whose
// leaves are its values, a word of width N by N bits, a Boolean variable by itself. The bits are
// declared in a companion layer named after the scalar layer with "_bool" appended, shared by
// every Boolean encoding of the environment that commits that layer.

#include "core/enc/base/BaseEnc.h"
#include "core/utils/handles.h"

#define BOOL_ENC(x) ((BoolEnc_ptr)(x))

typedef struct BitValues_TAG* BitValues_ptr;

BoolEnc_ptr BoolEnc_create(SymbTable_ptr symb_table);
void BoolEnc_destroy(BoolEnc_ptr self);

// The interned name of the layer that holds the bits of the named layer.
const char* BoolEnc_scalar_layer_to_bool_layer(const BoolEnc_ptr self, const char* layer_name);
// At least six characters ending with "_bool".
bool BoolEnc_is_bool_layer(const char* layer_name);

// The shared BIT node of the variable's bit of that index.
node_ptr BoolEnc_make_var_bit(const BoolEnc_ptr self, node_ptr var, int index);
bool BoolEnc_is_var_bit(const BoolEnc_ptr self, node_ptr expr);
node_ptr BoolEnc_get_scalar_var_from_bit(const BoolEnc_ptr self, node_ptr bit);
int BoolEnc_get_index_from_bit(const BoolEnc_ptr self, node_ptr bit);

// The variable's encoding, null when it has none: the Boolean marker for Boolean variables and
// bits, the value tree of an enumeration, UNSIGNED_WORD(bits from the most significant, width)
// of a word.
node_ptr BoolEnc_get_var_encoding(const BoolEnc_ptr self, node_ptr var);
// True unless the encoding is the Boolean marker.
bool BoolEnc_is_var_scalar(const BoolEnc_ptr self, node_ptr var);
// A new list of the variable's bits: of trees top bit first, of words most significant first.
NodeList_ptr BoolEnc_get_var_bits(const BoolEnc_ptr self, node_ptr var);
// What holds exactly for the bit combinations the encoding uses; TRUE except for enumerations.
node_ptr BoolEnc_get_var_mask(BoolEnc_ptr self, node_ptr var);
// The encoding tree of a list of values over fresh bits of a determinisation variable; the bits
// are added to *bits.
node_ptr BoolEnc_get_values_bool_encoding(const BoolEnc_ptr self, node_ptr values, Set_t* bits);
// The value the bit values of the record's variable encode (don't-care bits read as 1), or null
// for an enumeration without encoding.
node_ptr BoolEnc_get_value_from_var_bits(const BoolEnc_ptr self, const BitValues_ptr bit_values);

#endif
