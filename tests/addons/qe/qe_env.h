#ifndef TESTS_ADDONS_QE_QE_ENV_H
#define TESTS_ADDONS_QE_QE_ENV_H

// The SMT encoder's library set-up with the quantifier-elimination package started: the model
// layer in the elimination language, the BDD encoding in the environment.

#include "addons/src/addons/qe/qe.h"
#include "addons/src/addons/qe/qe_utils.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node_mgr.h"
#include "tests/addons/zentrov/enc/zent_enc_env.h"

class QeEnv : public ZentEncEnv {
protected:
    void SetUp() override {
        ZentEncEnv::SetUp();
        Qe_init(env);
    }
    void TearDown() override {
        if (language_ready) {
            SymbTable_layer_remove_from_class(st, "model", QE_LAYERS_CLASS);
            BrannocEnv_set_value(env, ENV_BDD_ENCODER, saved_bdd_enc);
        }
        Qe_quit(env);
        ZentEncEnv::TearDown();
    }

public:
    // Commits the declared model and makes it the elimination language.
    void ready() {
        commit();
        if (!SymbTable_layer_class_exists(st, QE_LAYERS_CLASS)) {
            SymbTable_create_layer_class(st, QE_LAYERS_CLASS);
        }
        SymbTable_layer_add_to_class(st, "model", QE_LAYERS_CLASS);
        saved_bdd_enc = BrannocEnv_set_or_replace_value(env, ENV_BDD_ENCODER, bdd_enc);
        language_ready = true;
    }
    Set_t set_of(std::initializer_list<const char*> names) {
        Set_t set = Set_MakeEmpty();
        for (const char* name : names) {
            set = Set_AddMember(set, (Set_Element_t)qname(name));
        }
        return set;
    }
    std::vector<std::string> names_of(Set_t set) {
        std::vector<std::string> result;
        for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            result.push_back(shown((node_ptr)Set_GetMember(set, it)));
        }
        return result;
    }
    node_ptr exists(node_ptr vars, node_ptr body) { return find(EXISTS, vars, body); }

    bool language_ready = false;
    void* saved_bdd_enc = nullptr;
};

#endif
