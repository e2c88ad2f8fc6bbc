#ifndef CORE_ENC_BOOL_BITVALUES_H
#define CORE_ENC_BOOL_BITVALUES_H

// One value per bit of a scalar variable: 0 false, 1 true, 2 don't care. Values are addressed by
// the index of the bit.

#include "core/enc/bool/BoolEnc.h"
#include "core/utils/handles.h"

typedef enum BitValue {
    BIT_VALUE_FALSE = 0,
    BIT_VALUE_TRUE = 1,
    BIT_VALUE_DONTCARE = 2,
} BitValue;

// Every value is don't care.
BitValues_ptr BitValues_create(BoolEnc_ptr bool_enc, node_ptr var);
void BitValues_destroy(BitValues_ptr self);
int BitValues_get_size(const BitValues_ptr self);
node_ptr BitValues_get_scalar_var(const BitValues_ptr self);
// The record's own list of the variable's bits.
NodeList_ptr BitValues_get_bits(const BitValues_ptr self);
void BitValues_reset(BitValues_ptr self);
BitValue BitValues_get(const BitValues_ptr self, int index);
void BitValues_set(BitValues_ptr self, int index, BitValue value);
// TRUE sets 1, FALSE 0; any other expression is unreachable code.
void BitValues_set_from_expr(BitValues_ptr self, int index, node_ptr expr);
// Resets, then sets each bit from a CONS list of pairs of a bit and a constant expression (in
// either order), simplified over the encoding's symbol table.
void BitValues_set_from_values_list(BitValues_ptr self, BoolEnc_ptr bool_enc, node_ptr values);

#endif
