#ifndef CORE_ENC_BOOL_BOOLENC_PRIVATE_H
#define CORE_ENC_BOOL_BOOLENC_PRIVATE_H

#include "core/enc/base/BaseEnc_private.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/utils/oa_hash.h"

typedef struct BoolEnc_TAG {
    BaseEnc __parent__;

    hash_ptr encodings; // variable -> encoding; bits -> the Boolean marker
    hash_ptr masks;     // enumeration -> mask
    // variable with a tree encoding -> its bits in walk order, with the tree they were read from
    OAHash_ptr tree_bits;
} BoolEnc;

// The encoding of Boolean variables and bits: the shared BOOLEAN node, shared by every Boolean
// encoding of the environment.
node_ptr bool_enc_boolean_marker(const BoolEnc_ptr self);

#endif
