// array_t: a growable array of fixed-size elements. Elements are read and
// written through the typed macros below.
#ifndef CORE_UTILS_ARRAY_H
#define CORE_UTILS_ARRAY_H

#define ARRAY_OUT_OF_MEM (-10000)

typedef struct array_t {
    char* data;        // capacity * obj_size bytes, zero-filled beyond the elements
    int num;           // highest written index + 1
    int capacity;      // element slots allocated
    int obj_size;      // bytes per element
    int index;         // -obj_size, or the target index while an insertion runs
    int fetch_index;   // index of the last checked fetch
    int resize_result; // 1, or ARRAY_OUT_OF_MEM after a failed growth
} array_t;

typedef int (*array_compare_fun)(const void* element1, const void* element2);
typedef void (*array_free_fun)(void* element);

array_t* array_do_alloc(int obj_size, int initial_capacity);
array_t* array_dup(const array_t* array);
void* array_do_data(const array_t* array);
int array_resize(array_t* array, int size);
void array_sort(array_t* array, array_compare_fun compare);
void array_uniq(array_t* array, array_compare_fun compare, array_free_fun free_fn);
int array_append(array_t* array1, const array_t* array2);
array_t* array_join(const array_t* array1, const array_t* array2);
void array_free(array_t* array);
// Reports a misuse (codes 0 to 4) and ends the process with status 4.
[[noreturn]] void array_abort(const array_t* array, int code);

// Stores obj_size bytes at index, growing as needed.
void array_do_insert(array_t* array, int index, const void* element, int obj_size);
// The address of element index, checked against [0, num).
void* array_do_fetch(array_t* array, int index);

// The library's release function: frees a block when the pointer is not null.
void brannoc_FREE(void* pointer);

#define array_alloc(type, initial_capacity)                                                        \
    array_do_alloc(static_cast<int>(sizeof(type)), (initial_capacity))
#define array_n(array) ((array)->num)
#define array_insert(type, array, index, datum)                                                    \
    do {                                                                                           \
        type array_datum_ = (datum);                                                               \
        array_do_insert((array), (index), &array_datum_, static_cast<int>(sizeof(type)));          \
    } while (0)
#define array_insert_last(type, array, datum)                                                      \
    do {                                                                                           \
        array_t* array_last_ = (array);                                                            \
        array_insert(type, array_last_, array_last_->num, datum);                                  \
    } while (0)
#define array_fetch(type, array, index) (*static_cast<type*>(array_do_fetch((array), (index))))
#define array_fetch_p(type, array, index) (static_cast<type*>(array_do_fetch((array), (index))))
#define array_fetch_last(type, array) array_fetch(type, array, (array)->num - 1)
#define array_data(type, array) (static_cast<type*>(array_do_data(array)))

#endif
