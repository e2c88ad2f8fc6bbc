#ifndef ADDONS_SRC_ADDONS_ZENTROV_ENC_TCCZENTENC_H
#define ADDONS_SRC_ADDONS_ZENTROV_ENC_TCCZENTENC_H

// An SMT encoder that also owns an incremental constraint checker over its solver environment:
// atoms are assumed true or false one at a time and checked for consistency without a full
// search. Words are always encoded through their bits.

#include "addons/src/addons/zentrov/enc/ZentEnc.h"

typedef struct TCCZentEnc_TAG* TCCZentEnc_ptr;
#define TCC_ZENT_ENC(x) ((TCCZentEnc_ptr)(x))

// A checker that cannot be created is a library error. The flag is handed to the checker's
// creation, which does not read it.
TCCZentEnc_ptr TCCZentEnc_create(BddEnc_ptr bdd_enc, bool flag);
void TCCZentEnc_destroy(TCCZentEnc_ptr self);

zent_tcc_env TCCZentEnc_get_tcc_environment(const TCCZentEnc_ptr self);
zent_env TCCZentEnc_get_zent_environment(const TCCZentEnc_ptr self);
// As ZentEnc_expr_to_term: same variables and memo as the encoder.
zent_term TCCZentEnc_expr_to_term(TCCZentEnc_ptr self, node_ptr expr);

#endif
