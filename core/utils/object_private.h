#ifndef CORE_UTILS_OBJECT_PRIVATE_H
#define CORE_UTILS_OBJECT_PRIVATE_H

// The init, deinit, copy_aux and finalize steps of the root classes, called by every derived
// class from its own steps.

#include "core/utils/object.h"

void object_init(Object_ptr self);
void object_deinit(Object_ptr self);
void object_copy_aux(const Object_ptr self, Object_ptr copy);
// Base finalize and copy: a class that reaches them never installed its own.
[[noreturn]] void object_finalize(Object_ptr self, void* arg);
[[noreturn]] Object_ptr object_copy(const Object_ptr self);

void env_object_init(EnvObject_ptr self, BrannocEnv_ptr env);
void env_object_deinit(EnvObject_ptr self);
void env_object_copy_aux(const EnvObject_ptr self, EnvObject_ptr copy);
void env_object_finalize(Object_ptr self, void* arg);

#endif
