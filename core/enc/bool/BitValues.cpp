/*
 * Holds one assignment to the bits of a scalar variable, which BoolEnc_get_value_from_var_bits can
 * turn back into a value. A record takes its size from the bit list the Boolean encoding gives at
 * creation, so the variable has to be encoded by then, and it starts with everything don't care.
 * Writes from a constant expression or from a list of pairs end in the one bounds-checked setter.
 */
#include "core/enc/bool/BitValues.h"

#include "core/cinit/brannoc_env.h"
#include "core/enc/base/BaseEnc.h"
#include "core/node/node.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

typedef struct BitValues_TAG {
    BoolEnc_ptr bool_enc;
    node_ptr var;
    BitValue* values;  // by bit index
    NodeList_ptr bits; // owned
} BitValues;

BitValues_ptr BitValues_create(BoolEnc_ptr bool_enc, node_ptr var) {
    auto self = (BitValues_ptr)MMalloc(sizeof(BitValues));
    self->bool_enc = bool_enc;
    self->var = var;
    self->bits = BoolEnc_get_var_bits(bool_enc, var);
    int size = NodeList_get_length(self->bits);
    // A Boolean or unencoded variable has no bits; one slot is still allocated, so the request is
    // never for zero bytes.
    self->values = (BitValue*)MMalloc(sizeof(BitValue) * (size_t)(size > 0 ? size : 1));
    BitValues_reset(self);
    return self;
}

void BitValues_destroy(BitValues_ptr self) {
    NodeList_destroy(self->bits);
    MMfree(self->values);
    MMfree(self);
}

int BitValues_get_size(const BitValues_ptr self) {
    return NodeList_get_length(self->bits);
}

node_ptr BitValues_get_scalar_var(const BitValues_ptr self) {
    return self->var;
}

NodeList_ptr BitValues_get_bits(const BitValues_ptr self) {
    return self->bits;
}

void BitValues_reset(BitValues_ptr self) {
    for (int i = 0; i < BitValues_get_size(self); ++i) {
        self->values[i] = BIT_VALUE_DONTCARE;
    }
}

BitValue BitValues_get(const BitValues_ptr self, int index) {
    // The index is the one inside the bit node, not the bit's place in the list, which for a word
    // runs from the highest bit down.
    if (index < 0 || index >= BitValues_get_size(self)) {
        error_unreachable_code();
    }
    return self->values[index];
}

void BitValues_set(BitValues_ptr self, int index, BitValue value) {
    if (index < 0 || index >= BitValues_get_size(self)) {
        error_unreachable_code();
    }
    self->values[index] = value;
}

void BitValues_set_from_expr(BitValues_ptr self, int index, node_ptr expr) {
    switch (node_get_type(expr)) {
    case TRUE:
        BitValues_set(self, index, BIT_VALUE_TRUE);
        break;
    case FALSE:
        BitValues_set(self, index, BIT_VALUE_FALSE);
        break;
    default:
        error_unreachable_code();
    }
}

void BitValues_set_from_values_list(BitValues_ptr self, BoolEnc_ptr bool_enc, node_ptr values) {
    BitValues_reset(self);
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(bool_enc));
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    SymbTable_ptr table = BaseEnc_get_symb_table(BASE_ENC(bool_enc));
    // Bits missing from the list stay don't care, and for a repeated bit the last pair wins.
    for (; values != nullptr; values = cdr(values)) {
        node_ptr pair = car(values);
        node_ptr bit;
        node_ptr value;
        if (BoolEnc_is_var_bit(bool_enc, car(pair))) {
            bit = car(pair);
            value = cdr(pair);
        } else if (BoolEnc_is_var_bit(bool_enc, cdr(pair))) {
            bit = cdr(pair);
            value = car(pair);
        } else {
            error_unreachable_code();
        }
        // Simplified first, because only a literal TRUE or FALSE node is accepted: a constant such
        // as !FALSE has to be reduced before it can be stored.
        BitValues_set_from_expr(self, BoolEnc_get_index_from_bit(bool_enc, bit),
                                ExprMgr_simplify(exprs, table, value));
    }
}
