/*
 * Sets up the link from an encoding to its Boolean encoding and undoes it through the finalizer
 * that Object_destroy runs.
 */
#include "core/enc/base/BoolEncClient_private.h"

#include "quarl/mm.h"

namespace {

void bool_enc_client_finalize(Object_ptr object, void* arg) {
    (void)arg;
    bool_enc_client_deinit(BOOL_ENC_CLIENT(object));
    MMfree(object);
}

} // namespace

void bool_enc_client_init(BoolEncClient_ptr self, SymbTable_ptr symb_table, BoolEnc_ptr bool_enc) {
    base_enc_init(BASE_ENC(self), symb_table);
    self->bool_enc = bool_enc;
    // Derived records must put in their own finalizer after this call, or their fields are never
    // released.
    OBJECT(self)->finalize = bool_enc_client_finalize;
}

void bool_enc_client_deinit(BoolEncClient_ptr self) {
    base_enc_deinit(BASE_ENC(self));
}

void BoolEncClient_destroy(BoolEncClient_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

BoolEnc_ptr BoolEncClient_get_bool_enc(const BoolEncClient_ptr self) {
    return self->bool_enc;
}
