/*
 * Keeps the ordered list of symbol-table layers that an encoding has taken on and tells each layer
 * when it is committed or removed. Public calls go through two function slots that a derived class
 * can replace, while the base functions do the base's share of the work. The list decides what is
 * committed; the array of names is a cache built from it on request and dropped when layers
 * change. Committed layers must stay alive until the encoding is destroyed, since they are
 * notified then.
 */
#include "core/enc/base/BaseEnc_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/utils/error_mgr.h"
#include "core/utils/node_list.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

namespace {

// Frees the array but not the strings in it. Resetting the pointer makes the next request rebuild
// the array and a repeated call harmless.
void discard_layer_names(BaseEnc_ptr self) {
    if (self->layer_names != nullptr) {
        array_free(self->layer_names);
        self->layer_names = nullptr;
    }
}

SymbLayer_ptr layer_of(const BaseEnc_ptr self, const char* layer_name) {
    return SymbTable_get_layer(self->symb_table, layer_name);
}

} // namespace

// A derived class calls this before filling the finalize, commit and remove slots with its own
// functions, because they are overwritten here. The environment is taken from the symbol table.
void base_enc_init(BaseEnc_ptr self, SymbTable_ptr symb_table) {
    env_object_init(ENV_OBJECT(self), EnvObject_get_environment(ENV_OBJECT(symb_table)));
    self->symb_table = symb_table;
    self->committed = NodeList_create();
    self->layer_names = nullptr;
    OBJECT(self)->finalize = base_enc_finalize;
    self->commit_layer = base_enc_commit_layer;
    self->remove_layer = base_enc_remove_layer;
}

void base_enc_deinit(BaseEnc_ptr self) {
    // Layers still committed are told of their release, matching the notice they got on commit.
    // The list is needed for this, so it is destroyed afterwards.
    for (ListIter_ptr iter = NodeList_get_first_iter(self->committed); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        SymbLayer_removed_from_enc(SYMB_LAYER(NodeList_get_elem_at(self->committed, iter)));
    }
    NodeList_destroy(self->committed);
    discard_layer_names(self);
    env_object_deinit(ENV_OBJECT(self));
}

void base_enc_finalize(Object_ptr object, void* arg) {
    (void)arg;
    base_enc_deinit(BASE_ENC(object));
    MMfree(object);
}

// The layer must not be committed yet, or it would be listed twice; BaseEnc_commit_layers makes
// that test before calling. An unknown name is an internal error here, whereas
// base_enc_remove_layer ignores it.
void base_enc_commit_layer(BaseEnc_ptr self, const char* layer_name) {
    SymbLayer_ptr layer = layer_of(self, layer_name);
    if (layer == nullptr) {
        auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(
            EnvObject_get_environment(ENV_OBJECT(self)), ENV_ERROR_MANAGER);
        ErrorMgr_internal_error(errors, "cannot commit layer \"%s\": the symbol table has none",
                                layer_name);
    }
    SymbLayer_committed_to_enc(layer);
    ListIter_ptr iter = NodeList_get_first_iter(self->committed);
    // Stops at the first layer that the new one must precede, so a layer with no such claim goes
    // behind those already listed. In an empty list the walk ends at once.
    while (!ListIter_is_end(iter) &&
           !SymbLayer_must_insert_before(layer,
                                         SYMB_LAYER(NodeList_get_elem_at(self->committed, iter)))) {
        iter = ListIter_get_next(iter);
    }
    NodeList_insert_before(self->committed, iter, (node_ptr)layer);
    discard_layer_names(self);
}

void base_enc_remove_layer(BaseEnc_ptr self, const char* layer_name) {
    SymbLayer_ptr layer = layer_of(self, layer_name);
    if (layer != nullptr) {
        ListIter_ptr iter = NodeList_search(self->committed, nullptr, (void*)layer);
        // Only a layer found in the list is notified, which keeps commit and removal notices
        // paired.
        if (!ListIter_is_end(iter)) {
            NodeList_remove_elem_at(self->committed, iter);
            SymbLayer_removed_from_enc(layer);
        }
    }
    discard_layer_names(self);
}

void BaseEnc_destroy(BaseEnc_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

void BaseEnc_commit_layer(BaseEnc_ptr self, const char* layer_name) {
    self->commit_layer(self, layer_name);
}

void BaseEnc_remove_layer(BaseEnc_ptr self, const char* layer_name) {
    self->remove_layer(self, layer_name);
}

int BaseEnc_commit_layers(BaseEnc_ptr self, const array_t* layer_names) {
    int count = 0;
    for (int i = 0; i < array_n(layer_names); ++i) {
        const char* name = array_fetch(const char*, (array_t*)layer_names, i);
        // Tested just before each commit, so a repeated name counts once: "a", "b", "a" returns 2
        // if neither was committed before.
        if (!BaseEnc_layer_occurs(self, name)) {
            BaseEnc_commit_layer(self, name);
            ++count;
        }
    }
    return count;
}

int BaseEnc_remove_layers(BaseEnc_ptr self, const array_t* layer_names) {
    int count = 0;
    for (int i = 0; i < array_n(layer_names); ++i) {
        const char* name = array_fetch(const char*, (array_t*)layer_names, i);
        if (BaseEnc_layer_occurs(self, name)) {
            BaseEnc_remove_layer(self, name);
            ++count;
        }
    }
    return count;
}

// A name the symbol table does not know gives false without a search of the list.
bool BaseEnc_layer_occurs(const BaseEnc_ptr self, const char* layer_name) {
    SymbLayer_ptr layer = layer_of(self, layer_name);
    return layer != nullptr && NodeList_belongs_to(self->committed, (node_ptr)layer);
}

NodeList_ptr BaseEnc_get_committed_layers(const BaseEnc_ptr self) {
    return self->committed;
}

array_t* BaseEnc_get_committed_layer_names(BaseEnc_ptr self) {
    // An encoding without layers gets an empty array, not null, and that is cached too.
    if (self->layer_names == nullptr) {
        self->layer_names = array_alloc(const char*, NodeList_get_length(self->committed));
        for (ListIter_ptr iter = NodeList_get_first_iter(self->committed); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            SymbLayer_ptr layer = SYMB_LAYER(NodeList_get_elem_at(self->committed, iter));
            array_insert_last(const char*, self->layer_names, SymbLayer_get_name(layer));
        }
    }
    return self->layer_names;
}

SymbTable_ptr BaseEnc_get_symb_table(const BaseEnc_ptr self) {
    return self->symb_table;
}

TypeChecker_ptr BaseEnc_get_type_checker(const BaseEnc_ptr self) {
    return SymbTable_get_type_checker(self->symb_table);
}
