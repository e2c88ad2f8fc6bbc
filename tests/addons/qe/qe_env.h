#ifndef TESTS_ADDONS_QE_QE_ENV_H
#define TESTS_ADDONS_QE_QE_ENV_H

// The SMT encoder's library set-up with the quantifier-elimination package started: the model
// layer in the elimination language, the BDD encoding in the environment.

#include "addons/src/addons/qe/qe.h"
#include "addons/src/addons/qe/qe_utils.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/node/node_mgr.h"
#include "core/utils/error_mgr.h"
#include "tests/addons/zentrov/enc/zent_enc_env.h"

#include <functional>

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
    // Whether the call, made with a deadline that has passed, ends by the error manager's
    // interruption; the deadline is cleared afterwards.
    bool interrupted_at_passed_deadline(const std::function<void()>& call) {
        auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
        ErrorMgr_set_deadline(errors, 0.0);
        ErrorMgr_new_long_jmp(errors);
        bool stopped = false;
        try {
            call();
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError& error) {
            stopped = error.interrupted();
        }
        ErrorMgr_set_deadline(errors, -1.0);
        return stopped;
    }

    bool language_ready = false;
    void* saved_bdd_enc = nullptr;
};

#endif
