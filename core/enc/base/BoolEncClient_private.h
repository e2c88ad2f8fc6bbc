/*
 * Declares the record that derived encodings embed, with their init and deinit steps.
 */
#ifndef CORE_ENC_BASE_BOOLENCCLIENT_PRIVATE_H
#define CORE_ENC_BASE_BOOLENCCLIENT_PRIVATE_H

#include "core/enc/base/BaseEnc_private.h"
#include "core/enc/base/BoolEncClient.h"

typedef struct BoolEncClient_TAG {
    // Must stay the first field: the object casts reuse the same address.
    BaseEnc __parent__;

    BoolEnc_ptr bool_enc; // not owned
} BoolEncClient;

void bool_enc_client_init(BoolEncClient_ptr self, SymbTable_ptr symb_table, BoolEnc_ptr bool_enc);
void bool_enc_client_deinit(BoolEncClient_ptr self);

#endif
