#ifndef CORE_ENC_BASE_BOOLENCCLIENT_H
#define CORE_ENC_BASE_BOOLENCCLIENT_H

// The base of the encodings that work on the bits of a Boolean encoding.

#include "core/enc/base/BaseEnc.h"
#include "core/utils/handles.h"

#define BOOL_ENC_CLIENT(x) ((BoolEncClient_ptr)(x))

void BoolEncClient_destroy(BoolEncClient_ptr self);
BoolEnc_ptr BoolEncClient_get_bool_enc(const BoolEncClient_ptr self);

#endif
