#ifndef CORE_ENC_BASE_BASEENC_PRIVATE_H
#define CORE_ENC_BASE_BASEENC_PRIVATE_H

// The base encoding's record and the steps that derived classes call from theirs.

#include "core/enc/base/BaseEnc.h"
#include "core/utils/object.h"

typedef void (*BaseEnc_layer_fun)(BaseEnc_ptr self, const char* layer_name);

typedef struct BaseEnc_TAG {
    EnvObject __parent__;

    SymbTable_ptr symb_table; // not owned
    NodeList_ptr committed;   // SymbLayer_ptr, in insertion-policy order
    array_t* layer_names;     // built on demand, or null
    BaseEnc_layer_fun commit_layer;
    BaseEnc_layer_fun remove_layer;
} BaseEnc;

void base_enc_init(BaseEnc_ptr self, SymbTable_ptr symb_table);
void base_enc_deinit(BaseEnc_ptr self);
void base_enc_finalize(Object_ptr object, void* arg);
void base_enc_commit_layer(BaseEnc_ptr self, const char* layer_name);
void base_enc_remove_layer(BaseEnc_ptr self, const char* layer_name);

#endif
