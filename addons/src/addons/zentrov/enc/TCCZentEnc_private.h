#ifndef ADDONS_SRC_ADDONS_ZENTROV_ENC_TCCZENTENC_PRIVATE_H
#define ADDONS_SRC_ADDONS_ZENTROV_ENC_TCCZENTENC_PRIVATE_H

#include "addons/src/addons/zentrov/enc/TCCZentEnc.h"
#include "addons/src/addons/zentrov/enc/ZentEnc_private.h"

typedef struct TCCZentEnc_TAG {
    ZentEnc __parent__;

    zent_tcc_env tcc; // owned
} TCCZentEnc;

typedef zent_tcc_env (*TCCZentEncCheckerMaker)(zent_env env);

// Initialises the encoder part and the checker that make gives; when make gives none, the
// encoder part is deinitialised again and a library error is raised.
void tcc_zent_enc_init(TCCZentEnc_ptr self, BddEnc_ptr bdd_enc, bool flag,
                       TCCZentEncCheckerMaker make);
void tcc_zent_enc_deinit(TCCZentEnc_ptr self);
// TCCZentEnc_create with another maker of the checker.
TCCZentEnc_ptr tcc_zent_enc_create_with(BddEnc_ptr bdd_enc, bool flag, TCCZentEncCheckerMaker make);

#endif
