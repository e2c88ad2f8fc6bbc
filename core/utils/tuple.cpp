/*
 * Implements three record sizes with the same set of operations, so a change to one usually
 * belongs in the other two. A record is either allocated by its create function or supplied by the
 * caller and filled by its init function. Members are opaque pointers: they are stored, compared
 * and hashed by value and are never dereferenced or freed. Compare and hash read the same members
 * and ignore the frozen flag, which keeps equal records in the same bucket.
 */
#include "core/utils/tuple.h"

#include <cstdint>

#include "quarl/mm.h"

// Hashes are computed on the members as unsigned words, wrapping around.
static uint64_t tuple_word(const void* member) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(member));
}

static int tuple_bucket(uint64_t sum, int size) {
    // size must not be zero, as it is the divisor. The remainder is below size and so fits an int
    // again: a sum of 71 with size 10 gives bucket 1.
    return static_cast<int>(sum % static_cast<uint64_t>(static_cast<uint32_t>(size)));
}

// The record comes from the heap and is released with Pair_destroy, which frees the record but not
// what its members point to. A pair set up by Pair_init on the stack must not be passed there.
Pair_ptr Pair_create(void* first, void* second) {
    Pair_ptr self = static_cast<Pair_ptr>(MMalloc(sizeof(Pair)));
    Pair_init(self, first, second);
    return self;
}

void Pair_init(Pair_ptr self, void* first, void* second) {
    self->first = first;
    self->second = second;
    self->frozen = false;
}

void Pair_destroy(Pair_ptr self) {
    MMfree(self);
}
void Pair_freeze(Pair_ptr self) {
    // Pair_init clears the flag, and the value setters leave it as it is. A pair already used as a
    // key must keep its members, because a changed member would generally lead to another bucket.
    self->frozen = true;
}
bool Pair_is_freezed(const Pair* self) {
    return self->frozen;
}
void* Pair_get_first(const Pair* self) {
    return self->first;
}
void* Pair_get_second(const Pair* self) {
    return self->second;
}
void Pair_set_first(Pair_ptr self, void* first) {
    self->first = first;
}
void Pair_set_second(Pair_ptr self, void* second) {
    self->second = second;
}

void Pair_set_values(Pair_ptr self, void* first, void* second) {
    self->first = first;
    self->second = second;
}

// The result is 0 or 1 and carries no order, so it serves for equality tests but not for sorting.
// Two equal strings at different addresses count as different members.
int Pair_compare(const void* pair1, const void* pair2) {
    const Pair* a = static_cast<const Pair*>(pair1);
    const Pair* b = static_cast<const Pair*>(pair2);
    if (a == b) {
        return 0;
    }
    return !(a->first == b->first && a->second == b->second);
}

int Pair_hash(const void* pair, int size) {
    const Pair* p = static_cast<const Pair*>(pair);
    // The factor 2 makes the order of the members matter. With size 10, members 1 and 2 give 1 + 4
    // + 31 = 36 and bucket 6, while 2 and 1 give 35 and bucket 5.
    return tuple_bucket(tuple_word(p->first) + 2 * tuple_word(p->second) + 31, size);
}

Triple_ptr Triple_create(void* first, void* second, void* third) {
    Triple_ptr self = static_cast<Triple_ptr>(MMalloc(sizeof(Triple)));
    Triple_init(self, first, second, third);
    return self;
}

void Triple_init(Triple_ptr self, void* first, void* second, void* third) {
    self->first = first;
    self->second = second;
    self->third = third;
    // The flag must be set here because freshly allocated memory has no defined content.
    self->frozen = false;
}

void Triple_destroy(Triple_ptr self) {
    MMfree(self);
}
void Triple_freeze(Triple_ptr self) {
    self->frozen = true;
}
bool Triple_is_freezed(const Triple* self) {
    return self->frozen;
}
void* Triple_get_first(const Triple* self) {
    return self->first;
}
void* Triple_get_second(const Triple* self) {
    return self->second;
}
void* Triple_get_third(const Triple* self) {
    return self->third;
}
void Triple_set_first(Triple_ptr self, void* first) {
    self->first = first;
}
void Triple_set_second(Triple_ptr self, void* second) {
    self->second = second;
}
void Triple_set_third(Triple_ptr self, void* third) {
    self->third = third;
}

void Triple_set_values(Triple_ptr self, void* first, void* second, void* third) {
    self->first = first;
    self->second = second;
    self->third = third;
}

int Triple_compare(const void* triple1, const void* triple2) {
    const Triple* a = static_cast<const Triple*>(triple1);
    const Triple* b = static_cast<const Triple*>(triple2);
    if (a == b) {
        return 0;
    }
    // One differing member is enough for the result 1; the frozen flags may differ between equal
    // triples.
    return !(a->first == b->first && a->second == b->second && a->third == b->third);
}

int Triple_hash(const void* triple, int size) {
    const Triple* t = static_cast<const Triple*>(triple);
    // Members 1, 2 and 3 give 1 + 4 + 12 + 31 = 48, which is bucket 8 for size 10.
    return tuple_bucket(
        tuple_word(t->first) + 2 * tuple_word(t->second) + 4 * tuple_word(t->third) + 31, size);
}

Tuple5_ptr Tuple5_create(void* first, void* second, void* third, void* forth, void* fifth) {
    Tuple5_ptr self = static_cast<Tuple5_ptr>(MMalloc(sizeof(Tuple5)));
    Tuple5_init(self, first, second, third, forth, fifth);
    return self;
}

void Tuple5_init(Tuple5_ptr self, void* first, void* second, void* third, void* forth,
                 void* fifth) {
    // Tuple5_set_values fills the five members but not the flag, so the flag is initialised
    // separately.
    Tuple5_set_values(self, first, second, third, forth, fifth);
    self->frozen = false;
}

void Tuple5_destroy(Tuple5_ptr self) {
    MMfree(self);
}
void Tuple5_freeze(Tuple5_ptr self) {
    self->frozen = true;
}
bool Tuple5_is_freezed(const Tuple5* self) {
    return self->frozen;
}
void* Tuple5_get_first(const Tuple5* self) {
    return self->first;
}
void* Tuple5_get_second(const Tuple5* self) {
    return self->second;
}
void* Tuple5_get_third(const Tuple5* self) {
    return self->third;
}
void* Tuple5_get_forth(const Tuple5* self) {
    return self->forth;
}
void* Tuple5_get_fifth(const Tuple5* self) {
    return self->fifth;
}
void Tuple5_set_first(Tuple5_ptr self, void* first) {
    self->first = first;
}
void Tuple5_set_second(Tuple5_ptr self, void* second) {
    self->second = second;
}
void Tuple5_set_third(Tuple5_ptr self, void* third) {
    self->third = third;
}
void Tuple5_set_forth(Tuple5_ptr self, void* forth) {
    self->forth = forth;
}
void Tuple5_set_fifth(Tuple5_ptr self, void* fifth) {
    self->fifth = fifth;
}

void Tuple5_set_values(Tuple5_ptr self, void* first, void* second, void* third, void* forth,
                       void* fifth) {
    self->first = first;
    self->second = second;
    self->third = third;
    self->forth = forth;
    self->fifth = fifth;
}

int Tuple5_compare(const void* tuple1, const void* tuple2) {
    const Tuple5* a = static_cast<const Tuple5*>(tuple1);
    const Tuple5* b = static_cast<const Tuple5*>(tuple2);
    if (a == b) {
        return 0;
    }
    // A member added to the record has to enter both this test and Tuple5_hash; if the hash alone
    // used it, equal tuples could land in different buckets.
    return !(a->first == b->first && a->second == b->second && a->third == b->third &&
             a->forth == b->forth && a->fifth == b->fifth);
}

int Tuple5_hash(const void* tuple, int size) {
    const Tuple5* t = static_cast<const Tuple5*>(tuple);
    // The weights double from member to member. Members 1 to 5 give 1 + 4 + 12 + 32 + 80 + 31 =
    // 160, which is bucket 60 for size 100.
    return tuple_bucket(tuple_word(t->first) + 2 * tuple_word(t->second) +
                            4 * tuple_word(t->third) + 8 * tuple_word(t->forth) +
                            16 * tuple_word(t->fifth) + 31,
                        size);
}
