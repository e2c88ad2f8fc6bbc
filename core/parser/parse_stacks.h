#ifndef CORE_PARSER_PARSE_STACKS_H
#define CORE_PARSER_PARSE_STACKS_H

// Heap blocks of the generated parsers' grown stacks. A parse normally frees its own; a parse
// left by a library error cannot, so its reader releases what is still held.

#include <cstddef>

void* parser_stack_alloc(size_t size);
void parser_stack_free(void* block);
// Frees every block still held.
void parser_release_stacks(void);

#endif
