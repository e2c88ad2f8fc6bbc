#ifndef CORE_UTILS_OBJECT_H
#define CORE_UTILS_OBJECT_H

// Roots of every library class. A class is a record whose first member is its base's record;
// "virtual" operations are function-pointer members that a derived class overrides in its init
// after calling its base's init.

#include "core/utils/handles.h"

typedef struct Object_TAG* Object_ptr;
typedef struct EnvObject_TAG* EnvObject_ptr;

typedef void (*Object_finalize_fun)(Object_ptr self, void* arg);
typedef Object_ptr (*Object_copy_fun)(const Object_ptr self);

typedef struct Object_TAG {
    Object_finalize_fun finalize;
    Object_copy_fun copy;
} Object;

typedef struct EnvObject_TAG {
    Object __parent__;
    BrannocEnv_ptr environment; // not owned
} EnvObject;

#define OBJECT(x) ((Object_ptr)(x))
#define ENV_OBJECT(x) ((EnvObject_ptr)(x))

// Calls the instance's finalize with the extra argument; the instance is gone afterwards.
void Object_destroy(Object_ptr self, void* arg);
Object_ptr Object_copy(const Object_ptr self);

EnvObject_ptr EnvObject_create(BrannocEnv_ptr env);
void EnvObject_destroy(EnvObject_ptr self);
BrannocEnv_ptr EnvObject_get_environment(const EnvObject_ptr self);

#endif
