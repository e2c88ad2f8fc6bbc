/*
 * Keeps doubly linked lists of untyped values, together with generators that stand in the gap
 * between two items and can walk, insert and delete there. Insertions and removals go through
 * ls_link and ls_unlink, which keep the neighbour links, the list's ends and its length in step;
 * sorting relinks the existing items instead. A handle is the address of an item, so it stays
 * valid until that item is removed or its list destroyed. Values belong to the caller unless a
 * free function is passed in.
 */
#include "core/utils/list.h"

#include "quarl/mm.h"

typedef struct lsHandle_TAG {
    // The back pointer lets lsRemoveItem and lsGenHandle work from a handle alone.
    struct lsList_TAG* list;
    struct lsHandle_TAG* prev;
    struct lsHandle_TAG* next;
    lsGeneric value;
} lsItem;

typedef struct lsList_TAG {
    // Both ends are null exactly when the list is empty.
    lsItem* first;
    lsItem* last;
    // Must equal the number of linked items, because lsSort splits the chain by this count.
    int length;
} lsListRec;

// A generator stands between before and after (either null at an end).
typedef struct lsGen_TAG {
    lsListRec* list;
    // These two are cached neighbours, refreshed by operations on this generator only. While it is
    // in use, an item beside it must not be removed through a handle or another generator, and an
    // insertion made elsewhere into this gap goes unnoticed.
    lsItem* before;
    lsItem* after;
} lsGenRec;

// Either output pointer may be null. A null item stores null in both, so callers at an end of the
// list get a defined result.
static void ls_out(lsGeneric* value, lsHandle* handle, lsItem* item) {
    if (value != nullptr) {
        *value = item == nullptr ? nullptr : item->value;
    }
    if (handle != nullptr) {
        *handle = item;
    }
}

// Links a new item between prev and next (either null at an end).
static lsItem* ls_link(lsList list, lsItem* prev, lsItem* next, lsGeneric value) {
    lsItem* item = static_cast<lsItem*>(MMalloc(sizeof(lsItem)));
    item->list = list;
    item->prev = prev;
    item->next = next;
    item->value = value;
    // A null neighbour means the list's own end pointer has to change instead of a neighbour's
    // link. In an empty list both null branches run, and the item becomes first and last.
    if (prev == nullptr) {
        list->first = item;
    } else {
        prev->next = item;
    }
    if (next == nullptr) {
        list->last = item;
    } else {
        next->prev = item;
    }
    list->length++;
    return item;
}

// Frees the item but not its value, which passes to the caller. Handles to the item are dead
// afterwards.
static lsGeneric ls_unlink(lsItem* item) {
    lsList list = item->list;
    if (item->prev == nullptr) {
        list->first = item->next;
    } else {
        item->prev->next = item->next;
    }
    if (item->next == nullptr) {
        list->last = item->prev;
    } else {
        item->next->prev = item->prev;
    }
    list->length--;
    lsGeneric value = item->value;
    MMfree(item);
    return value;
}

// The copy rule of lsAppend and lsJoin.
static lsGeneric ls_copy_value(lsGeneric value, lsCopyFn copy_fn) {
    if (copy_fn == nullptr) {
        return value;
    }
    // This marker is tested before the general call and selects a copy of the inner list whose
    // values stay shared with the source.
    if (copy_fn == LS_COPY_LISTS) {
        return lsCopyNN(static_cast<lsList>(value));
    }
    return copy_fn(value);
}

lsList lsCreate(void) {
    lsList list = static_cast<lsList>(MMalloc(sizeof(lsListRec)));
    list->first = nullptr;
    list->last = nullptr;
    list->length = 0;
    return list;
}

lsList lsSingleton(lsGeneric value, lsHandle* handle) {
    lsList list = lsCreate();
    lsItem* item = ls_link(list, nullptr, nullptr, value);
    if (handle != nullptr) {
        *handle = item;
    }
    return list;
}

// A null list is accepted. With a null free_fn the values are left alone and only the items and
// the list record go.
void lsDestroy(lsList list, lsFreeFn free_fn) {
    if (list == nullptr) {
        return;
    }
    lsItem* item = list->first;
    while (item != nullptr) {
        // Read before the item is freed, as its links are gone afterwards.
        lsItem* next = item->next;
        if (free_fn != nullptr) {
            free_fn(item->value);
        }
        MMfree(item);
        item = next;
    }
    MMfree(list);
}

void lsDestroyNN(lsList list) {
    lsDestroy(list, nullptr);
}

void lsDestroyListList(lsList list) {
    lsDestroy(list, [](lsGeneric inner) { lsDestroyNN(static_cast<lsList>(inner)); });
}

// With a null copy_fn both lists share the values. A non-null copy_fn is called as it stands;
// LS_COPY_LISTS gets no special treatment here, unlike in lsAppend and lsJoin.
lsList lsCopy(lsList list, lsCopyFn copy_fn) {
    lsList copy = lsCreate();
    for (lsItem* item = list->first; item != nullptr; item = item->next) {
        ls_link(copy, copy->last, nullptr, copy_fn == nullptr ? item->value : copy_fn(item->value));
    }
    return copy;
}

lsList lsCopyNN(lsList list) {
    return lsCopy(list, nullptr);
}

lsList lsCopyListList(lsList list) {
    return lsCopy(
        list, [](lsGeneric inner) -> lsGeneric { return lsCopyNN(static_cast<lsList>(inner)); });
}

// Both inputs stay unchanged, since lsJoin links new items for their values.
lsList lsAppend(lsList list1, lsList list2, lsCopyFn copy_fn) {
    lsList result = lsCreate();
    lsJoin(result, list1, copy_fn);
    lsJoin(result, list2, copy_fn);
    return result;
}

lsStatus lsJoin(lsList list1, lsList list2, lsCopyFn copy_fn) {
    // Counted, so that joining a list to itself ends.
    int count = list2->length;
    // Joining a, b to itself takes the count 2 first and gives a, b, a, b; a walk until null would
    // keep meeting the items it had just appended.
    lsItem* item = list2->first;
    for (int i = 0; i < count; ++i, item = item->next) {
        ls_link(list1, list1->last, nullptr, ls_copy_value(item->value, copy_fn));
    }
    return LS_OK;
}

lsStatus lsNewBegin(lsList list, lsGeneric value, lsHandle* handle) {
    lsItem* item = ls_link(list, nullptr, list->first, value);
    if (handle != nullptr) {
        *handle = item;
    }
    return LS_OK;
}

lsStatus lsNewEnd(lsList list, lsGeneric value, lsHandle* handle) {
    lsItem* item = ls_link(list, list->last, nullptr, value);
    if (handle != nullptr) {
        *handle = item;
    }
    return LS_OK;
}

// A stored value may itself be null, so the status, not the value, tells whether the list was
// empty.
lsStatus lsFirstItem(lsList list, lsGeneric* value, lsHandle* handle) {
    ls_out(value, handle, list->first);
    return list->first == nullptr ? LS_NOMORE : LS_OK;
}

lsStatus lsLastItem(lsList list, lsGeneric* value, lsHandle* handle) {
    ls_out(value, handle, list->last);
    return list->last == nullptr ? LS_NOMORE : LS_OK;
}

int lsLength(lsList list) {
    return list->length;
}

// If value is null the removed value is dropped without being freed, so the caller needs another
// reference to release it.
lsStatus lsDelBegin(lsList list, lsGeneric* value) {
    if (list->first == nullptr) {
        if (value != nullptr) {
            *value = nullptr;
        }
        return LS_NOMORE;
    }
    lsGeneric removed = ls_unlink(list->first);
    if (value != nullptr) {
        *value = removed;
    }
    return LS_OK;
}

lsStatus lsDelEnd(lsList list, lsGeneric* value) {
    if (list->last == nullptr) {
        if (value != nullptr) {
            *value = nullptr;
        }
        return LS_NOMORE;
    }
    lsGeneric removed = ls_unlink(list->last);
    if (value != nullptr) {
        *value = removed;
    }
    return LS_OK;
}

static lsGen ls_new_gen(lsList list, lsItem* before, lsItem* after) {
    lsGen gen = static_cast<lsGen>(MMalloc(sizeof(lsGenRec)));
    gen->list = list;
    gen->before = before;
    gen->after = after;
    return gen;
}

lsGen lsStart(lsList list) {
    return ls_new_gen(list, nullptr, list->first);
}

lsGen lsEnd(lsList list) {
    return ls_new_gen(list, list->last, nullptr);
}

// LS_BEFORE wins when both bits are set. With neither bit the result is null and *value is not
// written. After LS_BEFORE, lsNext returns the handle's own item; after LS_AFTER, lsPrev does.
lsGen lsGenHandle(lsHandle handle, lsGeneric* value, int option) {
    if (option & LS_BEFORE) {
        ls_out(value, nullptr, handle);
        return ls_new_gen(handle->list, handle->prev, handle);
    }
    if (option & LS_AFTER) {
        ls_out(value, nullptr, handle);
        return ls_new_gen(handle->list, handle, handle->next);
    }
    return nullptr;
}

lsStatus lsNext(lsGen gen, lsGeneric* value, lsHandle* handle) {
    lsItem* item = gen->after;
    ls_out(value, handle, item);
    // At the end the generator does not move, so lsPrev can still walk back. In a, b, a first
    // lsNext returns a and stops between the two; lsPrev would then return a again.
    if (item == nullptr) {
        return LS_NOMORE;
    }
    gen->before = item;
    gen->after = item->next;
    return LS_OK;
}

lsStatus lsPrev(lsGen gen, lsGeneric* value, lsHandle* handle) {
    lsItem* item = gen->before;
    ls_out(value, handle, item);
    if (item == nullptr) {
        return LS_NOMORE;
    }
    gen->after = item;
    gen->before = item->prev;
    return LS_OK;
}

// The new item lands behind a forward walk, so lsNext will not return it but lsPrev will.
// Inserting x and then y leaves them in the order x, y.
lsStatus lsInBefore(lsGen gen, lsGeneric value, lsHandle* handle) {
    gen->before = ls_link(gen->list, gen->before, gen->after, value);
    if (handle != nullptr) {
        *handle = gen->before;
    }
    return LS_OK;
}

// The new item is the next one lsNext returns. Inserting x and then y leaves y in front of x.
lsStatus lsInAfter(lsGen gen, lsGeneric value, lsHandle* handle) {
    gen->after = ls_link(gen->list, gen->before, gen->after, value);
    if (handle != nullptr) {
        *handle = gen->after;
    }
    return LS_OK;
}

lsStatus lsDelBefore(lsGen gen, lsGeneric* value) {
    lsItem* item = gen->before;
    if (item == nullptr) {
        ls_out(value, nullptr, nullptr);
        return LS_BADPARAM;
    }
    // The generator steps back before ls_unlink frees the item it reads from. After an lsNext,
    // this deletes the item just returned.
    gen->before = item->prev;
    lsGeneric removed = ls_unlink(item);
    if (value != nullptr) {
        *value = removed;
    }
    return LS_OK;
}

lsStatus lsDelAfter(lsGen gen, lsGeneric* value) {
    lsItem* item = gen->after;
    if (item == nullptr) {
        ls_out(value, nullptr, nullptr);
        return LS_BADPARAM;
    }
    gen->after = item->next;
    lsGeneric removed = ls_unlink(item);
    if (value != nullptr) {
        *value = removed;
    }
    return LS_OK;
}

// Releases the generator alone; the list is untouched.
lsStatus lsFinish(lsGen gen) {
    MMfree(gen);
    return LS_OK;
}

static lsStatus ls_walk(lsList list, lsWalkFn callback, void* arg, bool forward) {
    lsGen gen = forward ? lsStart(list) : lsEnd(list);
    lsGeneric value = nullptr;
    lsStatus result = LS_OK;
    while ((forward ? lsNext(gen, &value, nullptr) : lsPrev(gen, &value, nullptr)) == LS_OK) {
        lsStatus answer = callback(value, arg);
        if (answer == LS_OK) {
            continue;
        }
        // A forward step leaves the visited item before the generator and a backward step leaves
        // it after, hence the two delete calls. The removed value is not freed here, so a callback
        // that answers LS_DELETE must release it if needed.
        if (answer == LS_DELETE) {
            lsGeneric removed = nullptr;
            if (forward) {
                lsDelBefore(gen, &removed);
            } else {
                lsDelAfter(gen, &removed);
            }
            continue;
        }
        // An answer other than LS_OK, LS_DELETE or LS_STOP also ends the walk, and is reported as
        // LS_BADSTATE.
        result = answer == LS_STOP ? LS_STOP : LS_BADSTATE;
        break;
    }
    lsFinish(gen);
    return result;
}

lsStatus lsForeach(lsList list, lsWalkFn callback, void* arg) {
    return ls_walk(list, callback, arg, true);
}

lsStatus lsBackeach(lsList list, lsWalkFn callback, void* arg) {
    return ls_walk(list, callback, arg, false);
}

lsList lsQueryHandle(lsHandle handle) {
    return handle == nullptr ? nullptr : handle->list;
}

lsGeneric lsFetchHandle(lsHandle handle) {
    return handle->value;
}

lsStatus lsRemoveItem(lsHandle handle, lsGeneric* value) {
    lsGeneric removed = ls_unlink(handle);
    if (value != nullptr) {
        *value = removed;
    }
    return LS_OK;
}

// Stable merge sort of a null-terminated chain of n items (next links only).
static lsItem* ls_sort_chain(lsItem* chain, int n, lsCompareFn compare) {
    // The count n must match the chain's length; an empty chain comes in as null with n = 0 and
    // goes back as null.
    if (n < 2) {
        return chain;
    }
    int left_count = n / 2;
    lsItem* split = chain;
    // Stops on the last item of the left half: for n = 5 the left half has 2 items, the loop steps
    // once, and 3 items remain on the right.
    for (int i = 1; i < left_count; ++i) {
        split = split->next;
    }
    lsItem* right = split->next;
    // Cutting here terminates the left half, which the merge below needs to find its end.
    split->next = nullptr;
    lsItem* left = ls_sort_chain(chain, left_count, compare);
    right = ls_sort_chain(right, n - left_count, compare);
    lsItem* head = nullptr;
    lsItem** tail = &head;
    while (left != nullptr && right != nullptr) {
        // Only a strictly greater left value lets the right one go first, so equal values keep
        // their order.
        if (compare(left->value, right->value) > 0) {
            *tail = right;
            right = right->next;
        } else {
            *tail = left;
            left = left->next;
        }
        tail = &(*tail)->next;
    }
    *tail = left != nullptr ? left : right;
    return head;
}

lsStatus lsSort(lsList list, lsCompareFn compare) {
    list->first = ls_sort_chain(list->first, list->length, compare);
    // The chain sort maintains next links only, so the prev links and the last pointer are rebuilt
    // here. Items are moved and not copied, so handles still refer to the same values.
    lsItem* prev = nullptr;
    for (lsItem* item = list->first; item != nullptr; item = item->next) {
        item->prev = prev;
        prev = item;
    }
    list->last = prev;
    return LS_OK;
}

// Compares neighbours only, so equal values must be adjacent, as after lsSort with the same
// comparison. For example 1, 1, 2, 1 becomes 1, 2, 1. The first item of each equal run stays.
lsStatus lsUniq(lsList list, lsCompareFn compare, lsFreeFn free_fn) {
    if (list->length < 2) {
        return LS_OK;
    }
    lsItem* kept = list->first;
    lsItem* item = kept->next;
    while (item != nullptr) {
        // Saved first because ls_unlink may free the item below.
        lsItem* next = item->next;
        if (compare(item->value, kept->value) == 0) {
            lsGeneric value = ls_unlink(item);
            if (free_fn != nullptr) {
                free_fn(value);
            }
        } else {
            kept = item;
        }
        item = next;
    }
    return LS_OK;
}
