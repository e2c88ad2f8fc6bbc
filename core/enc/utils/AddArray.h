#ifndef CORE_ENC_UTILS_ADDARRAY_H
#define CORE_ENC_UTILS_ADDARRAY_H

// A value as an array of ADDs: one element for a Boolean or scalar value, one per bit for a
// word, element 0 the least significant bit (the most significant is the sign of a signed
// word). Bits are ADDs over the TRUE and FALSE leaves. An array owns one reference per element;
// every operation returns a new array owned by the caller and leaves its operands as they were.
// Division by zero and out-of-range shift or rotation amounts give FAILURE leaves in the result,
// not errors.

#include "core/utils/array.h"
#include "core/utils/handles.h"
#include "core/utils/word_number.h"

typedef struct AddArray_TAG* AddArray_ptr;

#define ADD_ARRAY(x) ((AddArray_ptr)(x))

// Array handling.

AddArray_ptr AddArray_create(int capacity);
// Takes over the caller's reference.
AddArray_ptr AddArray_from_add(add_ptr add);
// Element i is the TRUE leaf when bit i of the number is set, else the FALSE leaf.
AddArray_ptr AddArray_from_word_number(DDMgr_ptr dd, WordNumber_ptr number);
AddArray_ptr AddArray_duplicate(const AddArray_ptr self);
void AddArray_destroy(DDMgr_ptr dd, AddArray_ptr self);
int AddArray_get_size(const AddArray_ptr self);
// Element 0, borrowed; the array must not be empty.
add_ptr AddArray_get_add(const AddArray_ptr self);
// Borrowed; i below the size.
add_ptr AddArray_get_n(const AddArray_ptr self, int i);
array_t* AddArray_get_array(const AddArray_ptr self);
// Takes over the caller's reference; grows the array when needed.
void AddArray_set_n(AddArray_ptr self, int i, add_ptr add);
// The sum of the node counts of the elements.
int AddArray_get_add_size(const AddArray_ptr self, DDMgr_ptr dd);

typedef add_ptr (*AddArrayUnaryOp)(DDMgr_ptr dd, add_ptr f);
typedef add_ptr (*AddArrayBinaryOp)(DDMgr_ptr dd, add_ptr f, add_ptr g);
AddArray_ptr AddArray_word_apply_unary(DDMgr_ptr dd, const AddArray_ptr a, AddArrayUnaryOp op);
// Element i is op(a[i], b[i]) for i below the size of a.
AddArray_ptr AddArray_word_apply_binary(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b,
                                        AddArrayBinaryOp op);
// The disjunction (conjunction) of all elements as one referenced ADD.
add_ptr AddArray_make_disjunction(DDMgr_ptr dd, const AddArray_ptr a);
add_ptr AddArray_make_conjunction(DDMgr_ptr dd, const AddArray_ptr a);

// Word operators; two operands have equal widths unless stated.

AddArray_ptr AddArray_word_plus(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b);
AddArray_ptr AddArray_word_minus(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b);
AddArray_ptr AddArray_word_unary_minus(DDMgr_ptr dd, const AddArray_ptr a);
AddArray_ptr AddArray_word_times(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b);
AddArray_ptr AddArray_word_unsigned_divide(DDMgr_ptr dd, const AddArray_ptr a,
                                           const AddArray_ptr b);
AddArray_ptr AddArray_word_unsigned_mod(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b);
// Quotient truncated toward zero; the remainder has the sign of a.
AddArray_ptr AddArray_word_signed_divide(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b);
AddArray_ptr AddArray_word_signed_mod(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b);

// Comparisons: one-element arrays.
AddArray_ptr AddArray_word_equal(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b);
AddArray_ptr AddArray_word_not_equal(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b);
AddArray_ptr AddArray_word_unsigned_less(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b);
AddArray_ptr AddArray_word_unsigned_less_equal(DDMgr_ptr dd, const AddArray_ptr a,
                                               const AddArray_ptr b);
AddArray_ptr AddArray_word_unsigned_greater(DDMgr_ptr dd, const AddArray_ptr a,
                                            const AddArray_ptr b);
AddArray_ptr AddArray_word_unsigned_greater_equal(DDMgr_ptr dd, const AddArray_ptr a,
                                                  const AddArray_ptr b);
AddArray_ptr AddArray_word_signed_less(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b);
AddArray_ptr AddArray_word_signed_less_equal(DDMgr_ptr dd, const AddArray_ptr a,
                                             const AddArray_ptr b);
AddArray_ptr AddArray_word_signed_greater(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b);
AddArray_ptr AddArray_word_signed_greater_equal(DDMgr_ptr dd, const AddArray_ptr a,
                                                const AddArray_ptr b);

// Shifts and rotations by an amount s: a word (several elements, or one TRUE or FALSE leaf) or
// an integer (one ADD with NUMBER leaves).
AddArray_ptr AddArray_word_left_shift(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr s);
AddArray_ptr AddArray_word_unsigned_right_shift(DDMgr_ptr dd, const AddArray_ptr a,
                                                const AddArray_ptr s);
AddArray_ptr AddArray_word_signed_right_shift(DDMgr_ptr dd, const AddArray_ptr a,
                                              const AddArray_ptr s);
AddArray_ptr AddArray_word_left_rotate(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr s);
AddArray_ptr AddArray_word_right_rotate(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr s);

// Element i is ite(c[0], t[i], e[i]); an e of one element serves every i.
AddArray_ptr AddArray_word_ite(DDMgr_ptr dd, const AddArray_ptr c, const AddArray_ptr t,
                               const AddArray_ptr e);
// Bits lo to hi of a; r is one leaf holding the pair (NUMBER hi, NUMBER lo).
AddArray_ptr AddArray_word_bit_selection(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr r);
// a widened by k bits (one NUMBER leaf): copies of the sign bit, or FALSE.
AddArray_ptr AddArray_word_signed_extend(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr k);
AddArray_ptr AddArray_word_unsigned_extend(DDMgr_ptr dd, const AddArray_ptr a,
                                           const AddArray_ptr k);
// a resized to m bits (one NUMBER leaf).
AddArray_ptr AddArray_word_signed_resize(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr m);
AddArray_ptr AddArray_word_unsigned_resize(DDMgr_ptr dd, const AddArray_ptr a,
                                           const AddArray_ptr m);
// b in the low bits, a in the high bits.
AddArray_ptr AddArray_word_concatenation(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b);

#endif
