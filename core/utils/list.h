// The generic list: a doubly linked list of untyped values with generators
// that stand between two items and handles that name one item.
#ifndef CORE_UTILS_LIST_H
#define CORE_UTILS_LIST_H

typedef void* lsGeneric;
typedef int lsStatus;
typedef struct lsList_TAG* lsList;
typedef struct lsGen_TAG* lsGen;
// An item; its pointer is the item's handle.
typedef struct lsHandle_TAG* lsHandle;

// Status codes.
#define LS_OK 0
#define LS_NOMORE (-1)   // the list is empty or the generator is at that end
#define LS_BADSTATE (-2) // a walk's callback answered a value it does not know
#define LS_BADPARAM (-3) // there is no item at the place named

// Answers of lsForeach and lsBackeach callbacks (LS_OK goes on).
#define LS_STOP 3
#define LS_DELETE 4

// Options of lsGenHandle.
#define LS_BEFORE 1
#define LS_AFTER 2

typedef void (*lsFreeFn)(lsGeneric value);
typedef lsGeneric (*lsCopyFn)(lsGeneric value);
typedef lsStatus (*lsWalkFn)(lsGeneric value, void* arg);
// Positive when the first value sorts after the second; 0 when equal.
typedef int (*lsCompareFn)(lsGeneric value1, lsGeneric value2);

// The copy function of lsAppend that copies each value as a list (lsCopyNN).
#define LS_COPY_LISTS ((lsCopyFn)(-1))

lsList lsCreate(void);
lsList lsSingleton(lsGeneric value, lsHandle* handle);
void lsDestroy(lsList list, lsFreeFn free_fn);
void lsDestroyNN(lsList list);
void lsDestroyListList(lsList list);

lsList lsCopy(lsList list, lsCopyFn copy_fn);
lsList lsCopyNN(lsList list);
lsList lsCopyListList(lsList list);
lsList lsAppend(lsList list1, lsList list2, lsCopyFn copy_fn);
lsStatus lsJoin(lsList list1, lsList list2, lsCopyFn copy_fn);

lsStatus lsNewBegin(lsList list, lsGeneric value, lsHandle* handle);
lsStatus lsNewEnd(lsList list, lsGeneric value, lsHandle* handle);
lsStatus lsFirstItem(lsList list, lsGeneric* value, lsHandle* handle);
lsStatus lsLastItem(lsList list, lsGeneric* value, lsHandle* handle);
int lsLength(lsList list);
lsStatus lsDelBegin(lsList list, lsGeneric* value);
lsStatus lsDelEnd(lsList list, lsGeneric* value);

lsGen lsStart(lsList list);
lsGen lsEnd(lsList list);
lsGen lsGenHandle(lsHandle handle, lsGeneric* value, int option);
lsStatus lsNext(lsGen gen, lsGeneric* value, lsHandle* handle);
lsStatus lsPrev(lsGen gen, lsGeneric* value, lsHandle* handle);
lsStatus lsInBefore(lsGen gen, lsGeneric value, lsHandle* handle);
lsStatus lsInAfter(lsGen gen, lsGeneric value, lsHandle* handle);
lsStatus lsDelBefore(lsGen gen, lsGeneric* value);
lsStatus lsDelAfter(lsGen gen, lsGeneric* value);
lsStatus lsFinish(lsGen gen);

lsStatus lsForeach(lsList list, lsWalkFn callback, void* arg);
lsStatus lsBackeach(lsList list, lsWalkFn callback, void* arg);

lsList lsQueryHandle(lsHandle handle);
lsGeneric lsFetchHandle(lsHandle handle);
lsStatus lsRemoveItem(lsHandle handle, lsGeneric* value);

lsStatus lsSort(lsList list, lsCompareFn compare);
lsStatus lsUniq(lsList list, lsCompareFn compare, lsFreeFn free_fn);

#endif
