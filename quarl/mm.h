// Checked memory allocation of the decision-diagram package, used by the
// whole model-checking library.
#ifndef QUARL_MM_H
#define QUARL_MM_H

#include <cstddef>

// Called with the (adjusted) byte count when an allocation fails. When it
// returns, the failing allocation yields null.
typedef void (*MMoutOfMemoryHook)(size_t size);

// The process-wide out-of-memory hook; initially MMout_of_memory. May be
// null, in which case failing allocations just yield null.
extern MMoutOfMemoryHook MMoutOfMemory;

// size bytes, uninitialised (8 when size is 0); null after a failure.
void* MMalloc(size_t size);

// pointer resized to size bytes (8 when 0); MMalloc for a null pointer.
// On failure the hook is called, the result is null and the old block
// stays valid.
void* MMrealloc(void* pointer, size_t size);

// Frees a block of MMalloc or MMrealloc; null is ignored.
void MMfree(void* pointer);

// Default hook: reports on standard error and ends the process with status 1.
[[noreturn]] void MMout_of_memory(size_t size);

#endif
