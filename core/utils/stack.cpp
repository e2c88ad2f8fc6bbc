/*
 * Holds untyped pointers in one heap array and resizes it as elements come and go. The live
 * elements are those below index, so the top sits at index - 1. Pushing may move the array but not
 * the stack itself, so a Stack_ptr stays valid.
 */
#include "core/utils/stack.h"

#include <cstring>

#include "quarl/mm.h"

#define STACK_DEFAULT_CAPACITY 128

typedef struct Stack_TAG {
    size_t allocated;
    size_t index; // number of elements
    void** array;
} Stack;

static void stack_init(Stack_ptr self, size_t capacity) {
    self->allocated = capacity;
    self->index = 0;
    self->array = static_cast<void**>(MMalloc(capacity * sizeof(void*)));
}

Stack_ptr Stack_create(void) {
    return Stack_create_with_param(STACK_DEFAULT_CAPACITY);
}

Stack_ptr Stack_create_with_param(int capacity) {
    Stack_ptr self = static_cast<Stack_ptr>(MMalloc(sizeof(Stack)));
    // At least one slot, because doubling zero would never make room.
    stack_init(self, capacity < 1 ? 1 : static_cast<size_t>(capacity));
    return self;
}

void Stack_destroy(Stack_ptr self) {
    MMfree(self->array);
    MMfree(self);
}

Stack_ptr Stack_copy(Stack_ptr self) {
    Stack_ptr copy = static_cast<Stack_ptr>(MMalloc(sizeof(Stack)));
    // The copy gets the same capacity, but only the used slots are filled; the elements are
    // shared.
    stack_init(copy, self->allocated);
    copy->index = self->index;
    if (self->index > 0) {
        std::memcpy(copy->array, self->array, self->index * sizeof(void*));
    }
    return copy;
}

void Stack_push(Stack_ptr self, void* element) {
    if (self->index == self->allocated) {
        self->allocated *= 2;
        self->array = static_cast<void**>(MMrealloc(self->array, self->allocated * sizeof(void*)));
    }
    self->array[self->index++] = element;
}

// The stack must not be empty. The fill is measured before the element is taken: with 256 slots,
// 64 elements keep the array, 63 halve it to 128.
void* Stack_pop(Stack_ptr self) {
    // Shrink when less than a quarter is in use, never below the default.
    if (self->allocated > STACK_DEFAULT_CAPACITY &&
        static_cast<double>(self->index) / static_cast<double>(self->allocated) < 0.25) {
        self->allocated /= 2;
        self->array = static_cast<void**>(MMrealloc(self->array, self->allocated * sizeof(void*)));
    }
    return self->array[--self->index];
}

void* Stack_top(Stack_ptr self) {
    return self->array[self->index - 1];
}

size_t Stack_get_size(Stack_ptr self) {
    return self->index;
}

bool Stack_is_empty(Stack_ptr self) {
    return self->index == 0;
}
