#ifndef CORE_UTILS_USTRING_H
#define CORE_UTILS_USTRING_H

// Interned strings: equal texts give the same record, so records compare by identity. Records
// are released only with their manager.

#include "core/utils/handles.h"

typedef struct string_TAG {
    struct string_TAG* link; // next record of the bucket, or of the free list
    char* text;              // private copy
} string_rec;
typedef string_rec* string_ptr;

UStringMgr_ptr UStringMgr_create(void);
void UStringMgr_destroy(UStringMgr_ptr self);

// The record of the text, interning a copy on first use.
string_ptr UStringMgr_find_string(UStringMgr_ptr self, const char* text);
const char* UStringMgr_get_string_text(string_ptr record);

// The identifier string manager of an environment, under "+#_ustring_manager".
void init_string(BrannocEnv_ptr env);
void quit_string(BrannocEnv_ptr env);

#endif
