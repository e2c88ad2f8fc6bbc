/*
 * Interns strings in a chained hash table whose records are carved out of chunks. A lookup hashes
 * the text, walks one chain and, on a miss, takes a record from the free list, copies the text and
 * may double the table. Records never move once handed out; growing the table just relinks them,
 * which is why callers may hold and compare their addresses. Destroying the manager invalidates
 * its records and their texts together.
 */
#include "core/utils/ustring.h"

#include "core/utils/ustring_private.h"

#include "core/cinit/brannoc_env.h"
#include "quarl/mm.h"

#include <cstdint>
#include <cstring>

namespace {

// The first bucket count must be a power of two, since buckets are picked with a mask of count - 1
// and growth doubles it.
enum { USTRING_FIRST_BUCKETS = 512, USTRING_CHUNK_RECORDS = 1022 };

// A chunk is a link to the previously allocated chunk followed by its records.
struct UStringChunk {
    UStringChunk* previous;
    string_rec records[USTRING_CHUNK_RECORDS];
};

} // namespace

uint64_t ustring_hash(const char* text) {
    // 64-bit FNV-1a over the bytes, then a final mix so that the low bits, which pick the
    // bucket, depend on every byte: names that differ only in a digit land apart.
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char* p = text; *p != '\0'; ++p) {
        // The cast to unsigned char keeps bytes above 127 from being sign-extended, so the hash
        // does not depend on whether char is signed.
        h = (h ^ (uint64_t)(unsigned char)*p) * 0x100000001b3ull;
    }
    // Multiplication carries information only towards higher bits; the shifts bring the high bits
    // back down to where the mask reads them.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// The link field of a record serves one list at a time: the free list, or the chain of its bucket
// once it holds a text.
struct UStringMgr_TAG {
    long long count;
    long long memory;
    UStringChunk* chunks;
    string_ptr free_records;
    // The hash table: a power of two of chains, doubled when the strings outnumber them.
    string_ptr* buckets;
    size_t bucket_count;
};

static string_ptr* ustring_new_buckets(size_t count) {
    string_ptr* buckets = (string_ptr*)MMalloc(count * sizeof(string_ptr));
    for (size_t i = 0; i < count; ++i) {
        buckets[i] = nullptr;
    }
    return buckets;
}

UStringMgr_ptr UStringMgr_create(void) {
    UStringMgr_ptr self = (UStringMgr_ptr)MMalloc(sizeof(UStringMgr_TAG));
    self->count = 0;
    self->memory = 0;
    self->chunks = nullptr;
    self->free_records = nullptr;
    self->bucket_count = USTRING_FIRST_BUCKETS;
    self->buckets = ustring_new_buckets(self->bucket_count);
    return self;
}

void UStringMgr_destroy(UStringMgr_ptr self) {
    for (size_t i = 0; i < self->bucket_count; ++i) {
        // Texts are freed before the chunks because the chains run through records stored inside
        // those chunks. Records on the free list own no text.
        for (string_ptr record = self->buckets[i]; record != nullptr; record = record->link) {
            MMfree(record->text);
        }
    }
    MMfree(self->buckets);
    UStringChunk* chunk = self->chunks;
    while (chunk != nullptr) {
        UStringChunk* previous = chunk->previous;
        MMfree(chunk);
        chunk = previous;
    }
    MMfree(self);
}

// Pops the head of the free list, first refilling it with a new chunk if it is empty. The returned
// record still links to the next free one, so the caller must set both of its fields.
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

// Moves every record to its chain in a table of twice as many buckets.
static void ustring_grow(UStringMgr_ptr self) {
    size_t count = 2 * self->bucket_count;
    string_ptr* buckets = ustring_new_buckets(count);
    for (size_t i = 0; i < self->bucket_count; ++i) {
        string_ptr record = self->buckets[i];
        while (record != nullptr) {
            // The successor is saved first, because the next lines reuse link for the new chain.
            string_ptr next = record->link;
            // One more hash bit now counts: a hash of 768 was in bucket 256 of 512 and goes to
            // bucket 768 of 1024.
            string_ptr* bucket = &buckets[ustring_hash(record->text) & (count - 1)];
            record->link = *bucket;
            *bucket = record;
            record = next;
        }
    }
    MMfree(self->buckets);
    self->buckets = buckets;
    self->bucket_count = count;
}

string_ptr UStringMgr_find_string(UStringMgr_ptr self, const char* text) {
    uint64_t hash = ustring_hash(text);
    string_ptr* bucket = &self->buckets[hash & (self->bucket_count - 1)];
    for (string_ptr record = *bucket; record != nullptr; record = record->link) {
        if (std::strcmp(record->text, text) == 0) {
            return record;
        }
    }
    // The text is new. The record goes to the front of its chain, and bucket is still valid here
    // because the table has not grown yet.
    string_ptr record = ustring_take_record(self);
    size_t size = std::strlen(text) + 1;
    record->text = (char*)MMalloc(size);
    std::memcpy(record->text, text, size);
    record->link = *bucket;
    *bucket = record;
    ++self->count;
    // Starting from 512 buckets, the 513th string triggers the first doubling. record remains
    // valid, as growth changes its link but not its address.
    if ((size_t)self->count > self->bucket_count) {
        ustring_grow(self);
    }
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
