/*
 * Keeps a growable run of fixed-size elements as raw bytes, without knowing their type. Inserting
 * and appending grow the buffer through array_resize when needed, and slots past the count stay
 * zero, so a store beyond the end leaves a zeroed gap. The index field doubles as a state flag:
 * minus the element size when idle, the target slot during an insertion. Broken preconditions go
 * to array_abort, while running out of memory comes back as a result.
 */
#include "core/utils/array.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/utils/fatal_reports.h"
#include "quarl/mm.h"

// Widens before multiplying: 300,000,000 slots of 8 bytes make 2,400,000,000, which an int product
// could not hold.
static size_t array_bytes(int count, int obj_size) {
    return static_cast<size_t>(count) * static_cast<size_t>(obj_size);
}

static char* array_slot(const array_t* array, int index) {
    return array->data + array_bytes(index, array->obj_size);
}

// A zero-filled array of exactly capacity slots; null when memory runs out.
static array_t* array_make(int obj_size, int capacity) {
    array_t* array = static_cast<array_t*>(MMalloc(sizeof(array_t)));
    if (array == nullptr) {
        return nullptr;
    }
    array->data = static_cast<char*>(MMalloc(array_bytes(capacity, obj_size)));
    if (array->data == nullptr) {
        MMfree(array);
        return nullptr;
    }
    std::memset(array->data, 0, array_bytes(capacity, obj_size));
    array->num = 0;
    array->capacity = capacity;
    array->obj_size = obj_size;
    array->index = -obj_size;
    array->fetch_index = 0;
    array->resize_result = 1;
    return array;
}

void brannoc_FREE(void* pointer) {
    if (pointer != nullptr) {
        MMfree(pointer);
    }
}

array_t* array_do_alloc(int obj_size, int initial_capacity) {
    return array_make(obj_size, initial_capacity < 3 ? 3 : initial_capacity);
}

// Elements are copied as bytes, so pointer elements end up shared by both arrays. The copy starts
// idle, whatever state the source is in.
array_t* array_dup(const array_t* array) {
    array_t* copy = array_make(array->obj_size, array->num);
    if (copy != nullptr) {
        std::memcpy(copy->data, array->data, array_bytes(array->num, array->obj_size));
        copy->num = array->num;
    }
    return copy;
}

void* array_do_data(const array_t* array) {
    size_t bytes = array_bytes(array->num, array->obj_size);
    void* data = MMalloc(bytes);
    if (data != nullptr && bytes > 0) {
        std::memcpy(data, array->data, bytes);
    }
    return data;
}

int array_resize(array_t* array, int size) {
    int old_capacity = array->capacity;
    // Doubling is computed wide: a capacity past the 32-bit count cannot be had.
    long long doubled = 2LL * old_capacity;
    // From 4 slots, a request for 5 gives 8 and a request for 10 gives 10.
    long long wanted = size > doubled ? size : doubled;
    if (wanted > INT_MAX) {
        return ARRAY_OUT_OF_MEM;
    }
    int new_capacity = static_cast<int>(wanted);
    // Held in a local first: on failure the array keeps its old buffer pointer and capacity.
    char* data =
        static_cast<char*>(MMrealloc(array->data, array_bytes(new_capacity, array->obj_size)));
    if (data == nullptr) {
        return ARRAY_OUT_OF_MEM;
    }
    std::memset(data + array_bytes(old_capacity, array->obj_size), 0,
                array_bytes(new_capacity - old_capacity, array->obj_size));
    array->data = data;
    array->capacity = new_capacity;
    return 1;
}

void array_sort(array_t* array, array_compare_fun compare) {
    if (array->num > 1) {
        std::qsort(array->data, static_cast<size_t>(array->num),
                   static_cast<size_t>(array->obj_size), compare);
    }
}

// Only neighbours are compared, so equal elements must already be adjacent, as after array_sort
// with the same comparison. The last of each run survives: for 5 5 7, slot 0 is dropped, then 5
// moves from slot 1 to 0 and 7 from 2 to 1.
void array_uniq(array_t* array, array_compare_fun compare, array_free_fun free_fn) {
    int kept = 0;
    for (int i = 0; i < array->num; ++i) {
        char* element = array_slot(array, i);
        if (i + 1 < array->num && compare(element, array_slot(array, i + 1)) == 0) {
            if (free_fn != nullptr) {
                free_fn(element);
            }
            continue;
        }
        if (kept != i) {
            std::memcpy(array_slot(array, kept), element, static_cast<size_t>(array->obj_size));
        }
        kept++;
    }
    // Clears the vacated tail, since a later insert past the end counts these slots in without
    // writing them.
    std::memset(array_slot(array, kept), 0, array_bytes(array->num - kept, array->obj_size));
    array->num = kept;
}

int array_append(array_t* array1, const array_t* array2) {
    // A non-negative index means an insertion is in progress, and growing here could move the
    // buffer under it.
    if (array1->index >= 0) {
        array_abort(array1, 4);
    }
    if (array1->obj_size != array2->obj_size) {
        array_abort(array1, 2);
    }
    int count = array2->num;
    int total = array1->num + count;
    if (total > array1->capacity && array_resize(array1, total) == ARRAY_OUT_OF_MEM) {
        return ARRAY_OUT_OF_MEM;
    }
    // array2 may be array1 itself: its data is read after the resize.
    std::memcpy(array_slot(array1, array1->num), array2->data,
                array_bytes(count, array2->obj_size));
    array1->num = total;
    return 1;
}

array_t* array_join(const array_t* array1, const array_t* array2) {
    if (array1->obj_size != array2->obj_size) {
        array_abort(array1, 3);
    }
    array_t* joined = array_make(array1->obj_size, array1->num + array2->num);
    if (joined == nullptr) {
        return nullptr;
    }
    std::memcpy(joined->data, array1->data, array_bytes(array1->num, array1->obj_size));
    std::memcpy(array_slot(joined, array1->num), array2->data,
                array_bytes(array2->num, array2->obj_size));
    joined->num = array1->num + array2->num;
    return joined;
}

// Releases the buffer and header only; whatever pointer elements refer to is left alone.
void array_free(array_t* array) {
    if (array == nullptr) {
        return;
    }
    if (array->index >= 0) {
        array_abort(array, 4);
    }
    MMfree(array->data);
    MMfree(array);
}

void array_abort(const array_t* array, int code) {
    switch (code) {
    case 0:
        std::printf("array_t: insert of %d\n", array->index);
        break;
    case 1:
        std::printf("array_t: fetch index %d not in [0,%d]\n", array->fetch_index, array->num - 1);
        break;
    case 2:
        std::printf("array_t: append undefined for arrays of different sizes\n");
        break;
    case 3:
        std::printf("array_t: join not defined for arrays of different sizes\n");
        break;
    case 4:
        if (array->index < 0) {
            std::printf("array_t: object size mismatch\n");
        } else {
            std::printf("array_t: nested insert, append, or free operations\n");
        }
        break;
    default:
        std::printf("array_t: unknown error\n");
        break;
    }
    std::fflush(stdout);
    error_unreachable_code();
}

void array_do_insert(array_t* array, int index, const void* element, int obj_size) {
    // One comparison covers two checks: an idle array of 4-byte elements holds -4, so an 8-byte
    // insert compares it with -8 and is rejected, as is an insert while index is a slot number.
    if (array->index != -obj_size) {
        array_abort(array, 4);
    }
    array->index = index;
    if (index < 0) {
        array_abort(array, 0);
    }
    // The result of this insertion's own growth: an earlier failure must not
    // drop a store that needs none.
    array->resize_result = 1;
    if (index >= array->capacity) {
        // INT_MAX is refused first because index + 1 would overflow.
        array->resize_result = index == INT_MAX ? ARRAY_OUT_OF_MEM : array_resize(array, index + 1);
    }
    if (array->resize_result != ARRAY_OUT_OF_MEM) {
        std::memcpy(array_slot(array, index), element, static_cast<size_t>(obj_size));
        if (index >= array->num) {
            array->num = index + 1;
        }
    }
    // Back to idle even when growth failed; resize_result then tells the caller that nothing was
    // stored.
    array->index = -obj_size;
}

// The result points into the array's own buffer, so it holds only until the next growth or
// array_free.
void* array_do_fetch(array_t* array, int index) {
    array->fetch_index = index;
    if (index >= array->num || index < 0) {
        array_abort(array, 1);
    }
    return array_slot(array, index);
}
