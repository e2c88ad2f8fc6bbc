// Stack: an array stack that doubles when full and halves (down to 128
// slots) when a pop finds it less than a quarter full.
#ifndef CORE_UTILS_STACK_H
#define CORE_UTILS_STACK_H

#include <cstddef>

typedef struct Stack_TAG* Stack_ptr;

Stack_ptr Stack_create(void);
Stack_ptr Stack_create_with_param(int capacity);
void Stack_destroy(Stack_ptr self);
Stack_ptr Stack_copy(Stack_ptr self);
void Stack_push(Stack_ptr self, void* element);
void* Stack_pop(Stack_ptr self);
void* Stack_top(Stack_ptr self);
size_t Stack_get_size(Stack_ptr self);
bool Stack_is_empty(Stack_ptr self);

#endif
