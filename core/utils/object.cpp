#include "core/utils/object.h"

#include "core/utils/fatal_reports.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

void Object_destroy(Object_ptr self, void* arg) {
    self->finalize(self, arg);
}

Object_ptr Object_copy(const Object_ptr self) {
    return self->copy(self);
}

void object_init(Object_ptr self) {
    self->finalize = object_finalize;
    self->copy = object_copy;
}

void object_deinit(Object_ptr self) {
    self->finalize = nullptr;
    self->copy = nullptr;
}

void object_copy_aux(const Object_ptr self, Object_ptr copy) {
    copy->finalize = self->finalize;
    copy->copy = self->copy;
}

void object_finalize(Object_ptr self, void* arg) {
    (void)arg;
    object_deinit(self);
    error_unreachable_code();
}

Object_ptr object_copy(const Object_ptr self) {
    (void)self;
    error_unreachable_code();
}

EnvObject_ptr EnvObject_create(BrannocEnv_ptr env) {
    EnvObject_ptr self = (EnvObject_ptr)MMalloc(sizeof(EnvObject));
    env_object_init(self, env);
    return self;
}

void EnvObject_destroy(EnvObject_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

BrannocEnv_ptr EnvObject_get_environment(const EnvObject_ptr self) {
    return self->environment;
}

void env_object_init(EnvObject_ptr self, BrannocEnv_ptr env) {
    object_init(OBJECT(self));
    self->environment = env;
    OBJECT(self)->finalize = env_object_finalize;
}

void env_object_deinit(EnvObject_ptr self) {
    object_deinit(OBJECT(self));
}

void env_object_copy_aux(const EnvObject_ptr self, EnvObject_ptr copy) {
    object_copy_aux(OBJECT(self), OBJECT(copy));
    copy->environment = self->environment;
}

void env_object_finalize(Object_ptr self, void* arg) {
    (void)arg;
    env_object_deinit(ENV_OBJECT(self));
    MMfree(self);
}
