#ifndef CORE_UTILS_USTRING_PRIVATE_H
#define CORE_UTILS_USTRING_PRIVATE_H

// The string manager's hash and counters.

#include "core/utils/ustring.h"

#include <cstdint>

// The hash of a text; its low bits pick the text's bucket.
uint64_t ustring_hash(const char* text);

// Strings interned so far, and bytes allocated for record chunks.
long long UStringMgr_get_count(const UStringMgr_ptr self);
long long UStringMgr_get_memory(const UStringMgr_ptr self);

#endif
