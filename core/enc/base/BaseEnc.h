#ifndef CORE_ENC_BASE_BASEENC_H
#define CORE_ENC_BASE_BASEENC_H

// The base of every encoding: an encoding is built over a symbol table and encodes exactly the
// layers of that table that were committed to it. A derived class commits and removes layers
// through its own slots, each calling its parent's version first.

#include "core/utils/array.h"
#include "core/utils/handles.h"

#define BASE_ENC(x) ((BaseEnc_ptr)(x))

void BaseEnc_destroy(BaseEnc_ptr self);

// Commits (removes) the named layer through the slot of the actual class.
void BaseEnc_commit_layer(BaseEnc_ptr self, const char* layer_name);
void BaseEnc_remove_layer(BaseEnc_ptr self, const char* layer_name);
// Commits every named layer (an array of char*) not yet committed, in array order; returns how
// many were committed.
int BaseEnc_commit_layers(BaseEnc_ptr self, const array_t* layer_names);
// Removes every named layer that is committed; returns how many.
int BaseEnc_remove_layers(BaseEnc_ptr self, const array_t* layer_names);
bool BaseEnc_layer_occurs(const BaseEnc_ptr self, const char* layer_name);

// The committed layers, in insertion-policy order; owned by the encoding.
NodeList_ptr BaseEnc_get_committed_layers(const BaseEnc_ptr self);
// The names of the committed layers (char*) in list order; owned by the encoding and valid until
// the next commit, removal or destruction.
array_t* BaseEnc_get_committed_layer_names(BaseEnc_ptr self);
SymbTable_ptr BaseEnc_get_symb_table(const BaseEnc_ptr self);
TypeChecker_ptr BaseEnc_get_type_checker(const BaseEnc_ptr self);

#endif
