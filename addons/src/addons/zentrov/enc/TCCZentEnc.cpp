/*
 * Joins an ordinary encoder with an incremental checker made over the same solver environment. The
 * encoder part is initialised first because the checker is created from its environment, and
 * teardown runs the other way round. Conversion of expressions goes straight to the encoder part,
 * so both see the same terms.
 */
#include "addons/src/addons/zentrov/enc/TCCZentEnc_private.h"

#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "core/cinit/brannoc_env.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

#include <cstring>

namespace {

void tcc_zent_enc_finalize(Object_ptr object, void* arg) {
    (void)arg;
    tcc_zent_enc_deinit(TCC_ZENT_ENC(object));
    MMfree(object);
}

} // namespace

TCCZentEnc_ptr TCCZentEnc_create(BddEnc_ptr bdd_enc, bool flag) {
    return tcc_zent_enc_create_with(bdd_enc, flag, zent_create_tcc_env);
}

TCCZentEnc_ptr tcc_zent_enc_create_with(BddEnc_ptr bdd_enc, bool flag,
                                        TCCZentEncCheckerMaker make) {
    auto self = (TCCZentEnc_ptr)MMalloc(sizeof(TCCZentEnc));
    memset((void*)self, 0, sizeof(TCCZentEnc));
    try {
        tcc_zent_enc_init(self, bdd_enc, flag, make);
    } catch (...) {
        // Nobody else holds this memory yet, so it is released here before the error travels on.
        MMfree(self);
        throw;
    }
    return self;
}

void TCCZentEnc_destroy(TCCZentEnc_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

void tcc_zent_enc_init(TCCZentEnc_ptr self, BddEnc_ptr bdd_enc, bool flag,
                       TCCZentEncCheckerMaker make) {
    (void)flag;
    ZentEnc_ptr enc = ZENT_ENC(self);
    zent_enc_init(enc, bdd_enc, false, true, nullptr);
    self->tcc = make(ZentEnc_get_environment(enc));
    if (self->tcc == nullptr) {
        ZentEnc_fail_when_out_of_memory();
        // The library environment is reached through the encoder part, so it must be fetched
        // before that part is torn down.
        BrannocEnv_ptr env = zent_enc_lib_env(enc);
        zent_enc_deinit(enc);
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                "cannot create the incremental constraint checker");
    }
    // Overrides the option read by zent_enc_init. It has to happen before a layer is committed,
    // because the flag decides which variables are declared.
    ZentEnc_set_native_word_support(enc, false);
    zent_tcc_add_theory(self->tcc, 4);
    // Replaces the finaliser set by zent_enc_init, which would leave the checker alive.
    OBJECT(self)->finalize = tcc_zent_enc_finalize;
}

void tcc_zent_enc_deinit(TCCZentEnc_ptr self) {
    zent_destroy_tcc_env(self->tcc);
    self->tcc = nullptr;
    zent_enc_deinit(ZENT_ENC(self));
}

zent_tcc_env TCCZentEnc_get_tcc_environment(const TCCZentEnc_ptr self) {
    return self->tcc;
}

zent_env TCCZentEnc_get_zent_environment(const TCCZentEnc_ptr self) {
    return ZentEnc_get_environment(ZENT_ENC(self));
}

zent_term TCCZentEnc_expr_to_term(TCCZentEnc_ptr self, node_ptr expr) {
    return ZentEnc_expr_to_term(ZENT_ENC(self), expr);
}
