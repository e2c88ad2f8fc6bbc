#include "core/parser/parse_stacks.h"

#include "core/utils/error_mgr.h"

#include <cstdlib>

namespace {

// A parse holds at most two blocks at a time: its current stack and, while that is copied, the
// grown one.
void* held_blocks[4];

} // namespace

void* parser_stack_alloc(size_t size) {
    for (void*& slot : held_blocks) {
        if (slot == nullptr) {
            slot = std::malloc(size);
            if (slot == nullptr) {
                // Not the parser's "memory exhausted": that would read as a syntax error.
                raise_out_of_memory(size);
            }
            return slot;
        }
    }
    return nullptr;
}

void parser_stack_free(void* block) {
    for (void*& slot : held_blocks) {
        if (slot == block) {
            slot = nullptr;
        }
    }
    std::free(block);
}

void parser_release_stacks(void) {
    for (void*& slot : held_blocks) {
        std::free(slot);
        slot = nullptr;
    }
}
