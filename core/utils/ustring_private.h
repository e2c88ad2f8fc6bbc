#ifndef CORE_UTILS_USTRING_PRIVATE_H
#define CORE_UTILS_USTRING_PRIVATE_H

// The string manager's hash and counters.

#include "core/utils/ustring.h"

// The bucket of a text: h = c + 2h over its bytes as signed values, modulo 511.
unsigned ustring_bucket(const char* text);

// Strings interned so far, and bytes allocated for record chunks.
long long UStringMgr_get_count(const UStringMgr_ptr self);
long long UStringMgr_get_memory(const UStringMgr_ptr self);

#endif
