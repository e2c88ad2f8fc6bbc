#include "core/utils/ustring.h"

#include "core/utils/ustring_private.h"

#include "core/cinit/brannoc_env.h"
#include "quarl/mm.h"

#include <cstdint>
#include <cstring>

namespace {

enum { USTRING_BUCKETS = 511, USTRING_CHUNK_RECORDS = 1022 };

// A chunk is a link to the previously allocated chunk followed by its records.
struct UStringChunk {
    UStringChunk* previous;
    string_rec records[USTRING_CHUNK_RECORDS];
};

} // namespace

unsigned ustring_bucket(const char* text) {
    uint32_t h = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // Bytes count as signed, so those above 127 subtract.
        h = (uint32_t)(int32_t)(signed char)*p + 2u * h;
    }
    return h % USTRING_BUCKETS;
}

struct UStringMgr_TAG {
    long long count;
    long long memory;
    UStringChunk* chunks;
    string_ptr free_records;
    string_ptr buckets[USTRING_BUCKETS];
};

UStringMgr_ptr UStringMgr_create(void) {
    UStringMgr_ptr self = (UStringMgr_ptr)MMalloc(sizeof(UStringMgr_TAG));
    self->count = 0;
    self->memory = 0;
    self->chunks = nullptr;
    self->free_records = nullptr;
    for (string_ptr& bucket : self->buckets) {
        bucket = nullptr;
    }
    return self;
}

void UStringMgr_destroy(UStringMgr_ptr self) {
    for (string_ptr bucket : self->buckets) {
        for (string_ptr record = bucket; record != nullptr; record = record->link) {
            MMfree(record->text);
        }
    }
    UStringChunk* chunk = self->chunks;
    while (chunk != nullptr) {
        UStringChunk* previous = chunk->previous;
        MMfree(chunk);
        chunk = previous;
    }
    MMfree(self);
}

static string_ptr ustring_take_record(UStringMgr_ptr self) {
    if (self->free_records == nullptr) {
        UStringChunk* chunk = (UStringChunk*)MMalloc(sizeof(UStringChunk));
        chunk->previous = self->chunks;
        self->chunks = chunk;
        self->memory += (long long)sizeof(UStringChunk);
        // Free records in address order.
        for (int i = 0; i < USTRING_CHUNK_RECORDS; ++i) {
            chunk->records[i].link =
                i + 1 < USTRING_CHUNK_RECORDS ? &chunk->records[i + 1] : nullptr;
            chunk->records[i].text = nullptr;
        }
        self->free_records = &chunk->records[0];
    }
    string_ptr record = self->free_records;
    self->free_records = record->link;
    return record;
}

string_ptr UStringMgr_find_string(UStringMgr_ptr self, const char* text) {
    string_ptr* bucket = &self->buckets[ustring_bucket(text)];
    for (string_ptr record = *bucket; record != nullptr; record = record->link) {
        if (std::strcmp(record->text, text) == 0) {
            return record;
        }
    }
    string_ptr record = ustring_take_record(self);
    size_t size = std::strlen(text) + 1;
    record->text = (char*)MMalloc(size);
    std::memcpy(record->text, text, size);
    record->link = *bucket;
    *bucket = record;
    ++self->count;
    return record;
}

const char* UStringMgr_get_string_text(string_ptr record) {
    return record->text;
}

long long UStringMgr_get_count(const UStringMgr_ptr self) {
    return self->count;
}

long long UStringMgr_get_memory(const UStringMgr_ptr self) {
    return self->memory;
}

void init_string(BrannocEnv_ptr env) {
    BrannocEnv_set_value(env, ENV_STRING_MGR, UStringMgr_create());
}

void quit_string(BrannocEnv_ptr env) {
    UStringMgr_destroy((UStringMgr_ptr)BrannocEnv_remove_value(env, ENV_STRING_MGR));
}
