/*
 * Gives an environment object a type tag and installs the hooks by which the object system
 * finalizes and copies it. The public destroy and copy functions go through those hooks, so a
 * derived object that has replaced them is handled as its own type. Derived types call the
 * lower-case functions on the parent part of their own record.
 */
#include "core/trans/GenericTrans_private.h"

#include "core/utils/object_private.h"
#include "quarl/mm.h"

namespace {

void generic_trans_finalize(Object_ptr object, void* arg) {
    (void)arg;
    generic_trans_deinit(GENERIC_TRANS(object));
    MMfree(object);
}

Object_ptr generic_trans_copy(const Object_ptr object) {
    auto copy = (GenericTrans_ptr)MMalloc(sizeof(GenericTrans));
    generic_trans_copy_aux(GENERIC_TRANS(object), copy);
    return OBJECT(copy);
}

} // namespace

GenericTrans_ptr GenericTrans_create(BrannocEnv_ptr env, TransType type) {
    auto self = (GenericTrans_ptr)MMalloc(sizeof(GenericTrans));
    generic_trans_init(self, env, type);
    return self;
}

void GenericTrans_destroy(GenericTrans_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

GenericTrans_ptr GenericTrans_copy(const GenericTrans_ptr self) {
    return GENERIC_TRANS(Object_copy(OBJECT(self)));
}

TransType GenericTrans_get_type(const GenericTrans_ptr self) {
    return self->type;
}

// A derived initializer must set its own hooks after this call, because the ones installed here
// free and copy a plain GenericTrans.
void generic_trans_init(GenericTrans_ptr self, BrannocEnv_ptr env, TransType type) {
    env_object_init(ENV_OBJECT(self), env);
    self->type = type;
    OBJECT(self)->finalize = generic_trans_finalize;
    OBJECT(self)->copy = generic_trans_copy;
}

void generic_trans_deinit(GenericTrans_ptr self) {
    env_object_deinit(ENV_OBJECT(self));
}

void generic_trans_copy_aux(const GenericTrans_ptr self, GenericTrans_ptr copy) {
    env_object_copy_aux(ENV_OBJECT(self), ENV_OBJECT(copy));
    copy->type = self->type;
}
