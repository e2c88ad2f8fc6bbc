// Arrays of ADDs: handling and element-wise operations.

#include "core/enc/utils/AddArray.h"

#include "core/dd/dd.h"

// Stores an array of ADDs directly as a generic array_t, the public handle being a mere cast of
// that pointer. Creation, copying and element-wise application fill a new array index by index,
// and destruction releases the elements before the array. Reads hand out borrowed pointers while
// writes take over a reference, so an ADD must be duplicated before it is stored in a second
// array. The two reductions share one fold with a single running result.
static array_t* adds(const AddArray_ptr self) {
    return (array_t*)self;
}

AddArray_ptr AddArray_create(int capacity) {
    return (AddArray_ptr)array_alloc(add_ptr, capacity);
}

AddArray_ptr AddArray_from_add(add_ptr add) {
    AddArray_ptr self = AddArray_create(1);
    AddArray_set_n(self, 0, add);
    return self;
}

AddArray_ptr AddArray_from_word_number(DDMgr_ptr dd, WordNumber_ptr number) {
    int width = WordNumber_get_width(number);
    AddArray_ptr self = AddArray_create(width);
    for (int i = 0; i < width; ++i) {
        // The number 5 with width 4 gives TRUE, FALSE, TRUE, FALSE from index 0 up.
        AddArray_set_n(self, i, WordNumber_get_bit(number, i) ? add_true(dd) : add_false(dd));
    }
    return self;
}

AddArray_ptr AddArray_duplicate(const AddArray_ptr self) {
    int size = AddArray_get_size(self);
    AddArray_ptr copy = AddArray_create(size);
    for (int i = 0; i < size; ++i) {
        AddArray_set_n(copy, i, add_dup(AddArray_get_n(self, i)));
    }
    return copy;
}

void AddArray_destroy(DDMgr_ptr dd, AddArray_ptr self) {
    for (int i = 0; i < AddArray_get_size(self); ++i) {
        add_free(dd, AddArray_get_n(self, i));
    }
    array_free(adds(self));
}

int AddArray_get_size(const AddArray_ptr self) {
    return array_n(adds(self));
}

add_ptr AddArray_get_add(const AddArray_ptr self) {
    return AddArray_get_n(self, 0);
}

add_ptr AddArray_get_n(const AddArray_ptr self, int i) {
    return array_fetch(add_ptr, adds(self), i);
}

array_t* AddArray_get_array(const AddArray_ptr self) {
    return adds(self);
}

// An element already at i is not released here, so a caller replacing one has to release it.
void AddArray_set_n(AddArray_ptr self, int i, add_ptr add) {
    array_insert(add_ptr, adds(self), i, add);
}

// Nodes shared between elements count once for each element that contains them.
int AddArray_get_add_size(const AddArray_ptr self, DDMgr_ptr dd) {
    int size = 0;
    for (int i = 0; i < AddArray_get_size(self); ++i) {
        size += add_size(dd, AddArray_get_n(self, i));
    }
    return size;
}

// The result takes over what op returns, so op must return a referenced ADD.
AddArray_ptr AddArray_word_apply_unary(DDMgr_ptr dd, const AddArray_ptr a, AddArrayUnaryOp op) {
    int size = AddArray_get_size(a);
    AddArray_ptr result = AddArray_create(size);
    for (int i = 0; i < size; ++i) {
        AddArray_set_n(result, i, op(dd, AddArray_get_n(a, i)));
    }
    return result;
}

AddArray_ptr AddArray_word_apply_binary(DDMgr_ptr dd, const AddArray_ptr a, const AddArray_ptr b,
                                        AddArrayBinaryOp op) {
    int size = AddArray_get_size(a);
    AddArray_ptr result = AddArray_create(size);
    for (int i = 0; i < size; ++i) {
        AddArray_set_n(result, i, op(dd, AddArray_get_n(a, i), AddArray_get_n(b, i)));
    }
    return result;
}

// Takes over start and returns it unchanged for an empty array, so an empty disjunction is FALSE
// and an empty conjunction TRUE.
static add_ptr fold(DDMgr_ptr dd, const AddArray_ptr a, add_ptr start, AddArrayBinaryOp op) {
    add_ptr result = start;
    for (int i = AddArray_get_size(a) - 1; i >= 0; --i) {
        // The next value is built before the old one is released, because op still reads it.
        add_ptr next = op(dd, AddArray_get_n(a, i), result);
        add_free(dd, result);
        result = next;
    }
    return result;
}

add_ptr AddArray_make_disjunction(DDMgr_ptr dd, const AddArray_ptr a) {
    return fold(dd, a, add_false(dd), add_or);
}

add_ptr AddArray_make_conjunction(DDMgr_ptr dd, const AddArray_ptr a) {
    return fold(dd, a, add_true(dd), add_and);
}
