#ifndef TESTS_CORE_PROP_PROP_ENV_H
#define TESTS_CORE_PROP_PROP_ENV_H

// The library with a model read, flattened (which fills the property database), committed to the
// Boolean, BDD and BE encodings kept in the environment, and the model's scalar, Boolean, BDD and
// BE machines made by the FSM builder under their environment keys, as the checkers find them.

#include "core/compile/compile_coi.h"
#include "core/enc/be/BeEnc.h"
#include "core/fsm/be/BeFsm.h"
#include "core/prop/Prop.h"
#include "core/prop/PropDb.h"
#include "core/utils/output_stream.h"
#include "tests/core/mc/mc_env.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

class PropEnv : public McEnv {
protected:
    void TearDown() override {
        release_library_model();
        McEnv::TearDown();
    }

public:
    // Loads the model with every machine and encoding in the environment.
    void load_library_model(const std::string& model) {
        release_library_model();
        drop_properties();
        if (hierarchy != nullptr) {
            model_fsm = nullptr;
            reset();
            EntryPoints_set_yylineno(0);
        }
        ASSERT_NO_FATAL_FAILURE(load_checked(model));
        BrannocEnv_set_value(env, ENV_BOOL_ENCODER, bool_enc);
        BrannocEnv_set_value(env, ENV_BDD_ENCODER, bdd_enc);
        be_enc = BeEnc_create(st, bool_enc);
        BaseEnc_commit_layer(BASE_ENC(be_enc), "model");
        BrannocEnv_set_value(env, ENV_BE_ENCODER, be_enc);
        SymbLayer_ptr det = SymbTable_create_layer(st, "det", SYMB_LAYER_POS_BOTTOM);
        BoolSexpFsm_ptr boolean = FsmBuilder_create_boolean_sexp_fsm(
            builder, hierarchy, FlatHierarchy_get_vars(hierarchy), bdd_enc, det);
        BrannocEnv_set_value(env, ENV_BOOL_FSM, boolean);
        BrannocEnv_set_value(env, ENV_BE_FSM,
                             BeFsm_create_from_sexp_fsm(be_enc, SEXP_FSM(boolean)));
    }

    // The database's properties and the environment's machines and encodings go before the
    // encodings that the test environment owns.
    void release_library_model() {
        if (BrannocEnv_has_value(env, ENV_PROP_DB)) {
            PropDb_clean(db());
        }
        if (BrannocEnv_has_value(env, ENV_BE_FSM)) {
            BeFsm_destroy((BeFsm_ptr)BrannocEnv_remove_value(env, ENV_BE_FSM));
        }
        if (BrannocEnv_has_value(env, ENV_BOOL_FSM)) {
            BoolSexpFsm_destroy((BoolSexpFsm_ptr)BrannocEnv_remove_value(env, ENV_BOOL_FSM));
        }
        if (BrannocEnv_has_value(env, ENV_BE_ENCODER)) {
            BeEnc_destroy((BeEnc_ptr)BrannocEnv_remove_value(env, ENV_BE_ENCODER));
        }
        be_enc = nullptr;
        if (BrannocEnv_has_value(env, ENV_BDD_ENCODER)) {
            BrannocEnv_remove_value(env, ENV_BDD_ENCODER);
        }
        if (BrannocEnv_has_value(env, ENV_BOOL_ENCODER)) {
            BrannocEnv_remove_value(env, ENV_BOOL_ENCODER);
        }
    }

    PropDb_ptr db() { return (PropDb_ptr)BrannocEnv_get_value(env, ENV_PROP_DB); }

    // What the printing function writes.
    std::string written(const std::function<void(OStream_ptr)>& print) {
        char* buffer = nullptr;
        size_t size = 0;
        FILE* file = open_memstream(&buffer, &size);
        OStream_ptr stream = OStream_create(file);
        print(stream);
        OStream_flush(stream);
        OStream_destroy_safe(stream);
        std::fclose(file);
        std::string text(buffer, size);
        std::free(buffer);
        return text;
    }

    // The core formula of the property flattened in its context with its DEFINEs expanded, as the
    // explicit oracles read formulas.
    node_ptr oracle_formula(Prop_ptr prop) {
        node_ptr core = Prop_get_expr_core(prop);
        if (node_get_type(core) == CONTEXT) {
            return Compile_FlattenSexpExpandDefine(st, cdr(core), car(core));
        }
        return Compile_FlattenSexpExpandDefine(st, core, nullptr);
    }

    BeEnc_ptr be_enc = nullptr;
};

#endif
