/*
 * Keeps function signatures as a list of argument types, a return type and an optional body. Both
 * public constructors go through one helper that copies the types and picks the main type once, so
 * later reads need no search. The getters hand out the signature's own objects, which stay valid
 * until it is destroyed and must not be freed by the caller.
 */
#include "core/compile/symb_table/NFunction.h"

#include "core/utils/node_list.h"
#include "quarl/mm.h"

typedef struct NFunction_TAG {
    NodeList_ptr args; // owned copies, in signature order
    SymbType_ptr return_type;
    bool is_uninterpreted;
    node_ptr body;          // not owned
    SymbType_ptr main_type; // owned copy, or null
} NFunction;

namespace {

// The last word argument; without one the last infinite-precision or integer-only enumeration
// argument; without either the last boolean argument.
SymbType_ptr main_type_candidate(int args_num, SymbType_ptr* args) {
    SymbType_ptr candidate = nullptr;
    bool word_seen = false;
    bool numeric_seen = false;
    for (int i = 0; i < args_num; ++i) {
        SymbType_ptr arg = args[i];
        if (SymbType_is_word(arg)) {
            candidate = arg;
            word_seen = true;
        } else if (SymbType_is_infinite_precision(arg) || SymbType_is_pure_int_enum(arg)) {
            if (!word_seen) {
                candidate = arg;
            }
            numeric_seen = true;
        } else if (SymbType_is_boolean(arg)) {
            if (!numeric_seen) {
                candidate = arg;
            }
        }
    }
    return candidate;
}

NFunction_ptr nfunction_create(int args_num, SymbType_ptr* args, SymbType_ptr return_type,
                               bool is_uninterpreted, node_ptr body) {
    auto self = (NFunction_ptr)MMalloc(sizeof(NFunction));
    self->args = NodeList_create();
    for (int i = 0; i < args_num; ++i) {
        NodeList_append(self->args, (node_ptr)SymbType_copy(args[i]));
    }
    self->return_type = SymbType_copy(return_type);
    self->is_uninterpreted = is_uninterpreted;
    self->body = body;
    SymbType_ptr candidate = main_type_candidate(args_num, args);
    // The main type is a second copy, not a pointer into the argument list, so destroying the
    // signature frees the list elements and the main type separately without freeing one object
    // twice.
    self->main_type = candidate != nullptr ? SymbType_copy(candidate) : nullptr;
    return self;
}

} // namespace

NFunction_ptr NFunction_create_uninterpreted(int args_num, SymbType_ptr* args,
                                             SymbType_ptr return_type) {
    return nfunction_create(args_num, args, return_type, true, nullptr);
}

// The body is stored as the bare pointer, so the node must live as long as the signature is used.
NFunction_ptr NFunction_create_interpreted(int args_num, SymbType_ptr* args,
                                           SymbType_ptr return_type, node_ptr body) {
    return nfunction_create(args_num, args, return_type, false, body);
}

NFunction_ptr NFunction_copy(const NFunction_ptr self) {
    int args_num = NodeList_get_length(self->args);
    // The extra slot keeps the allocation above zero bytes for a function without arguments: 0
    // arguments give 1 slot, 3 give 4.
    auto args = (SymbType_ptr*)MMalloc(sizeof(SymbType_ptr) * (size_t)(args_num + 1));
    int i = 0;
    for (ListIter_ptr iter = NodeList_get_first_iter(self->args); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        // The array only borrows the types from this signature. The constructor makes its own
        // copies, so the array alone is freed afterwards.
        args[i++] = SYMB_TYPE(NodeList_get_elem_at(self->args, iter));
    }
    // The main type is worked out again from the same types in the same order, so it comes from
    // the same argument position as in the source.
    NFunction_ptr copy = NFunction_create_uninterpreted(args_num, args, self->return_type);
    MMfree(args);
    return copy;
}

void NFunction_destroy(NFunction_ptr self) {
    // The list holds copies that belong to this signature, so they are destroyed first, while the
    // list can still be walked.
    for (ListIter_ptr iter = NodeList_get_first_iter(self->args); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        SymbType_destroy(SYMB_TYPE(NodeList_get_elem_at(self->args, iter)));
    }
    NodeList_destroy(self->args);
    SymbType_destroy(self->return_type);
    if (self->main_type != nullptr) {
        SymbType_destroy(self->main_type);
    }
    MMfree(self);
}

int NFunction_get_args_number(const NFunction_ptr self) {
    return NodeList_get_length(self->args);
}

NodeList_ptr NFunction_get_args(const NFunction_ptr self) {
    return self->args;
}

SymbType_ptr NFunction_get_return_type(const NFunction_ptr self) {
    return self->return_type;
}

SymbType_ptr NFunction_get_main_type(const NFunction_ptr self) {
    return self->main_type;
}

bool NFunction_is_uninterpreted(const NFunction_ptr self) {
    return self->is_uninterpreted;
}

node_ptr NFunction_get_body(const NFunction_ptr self) {
    return self->body;
}

// Compares only the types, position by position: two signatures with equal types are equal even if
// one is interpreted and the other is not, or if their bodies differ. With the same number of
// arguments, (word, boolean) and (boolean, word) still differ at the first position.
bool NFunction_equals(const NFunction_ptr self, const NFunction_ptr other) {
    if (NodeList_get_length(self->args) != NodeList_get_length(other->args) ||
        !SymbType_equals(self->return_type, other->return_type)) {
        return false;
    }
    ListIter_ptr iter1 = NodeList_get_first_iter(self->args);
    ListIter_ptr iter2 = NodeList_get_first_iter(other->args);
    // The lengths are known to be equal here, so testing the end of the first list also keeps the
    // second iterator in range.
    for (; !ListIter_is_end(iter1);
         iter1 = ListIter_get_next(iter1), iter2 = ListIter_get_next(iter2)) {
        if (!SymbType_equals(SYMB_TYPE(NodeList_get_elem_at(self->args, iter1)),
                             SYMB_TYPE(NodeList_get_elem_at(other->args, iter2)))) {
            return false;
        }
    }
    return true;
}
