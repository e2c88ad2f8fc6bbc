#ifndef TESTS_ADDONS_ABSTRACTION_ABSTRACTION_ENV_H
#define TESTS_ADDONS_ABSTRACTION_ABSTRACTION_ENV_H

// The whole library with its add-ons started (so with the abstraction manager), a model read
// from text and built in stages, the output and error streams captured, and a stand-in
// abstraction engine that a test fills in.

#include "addons/src/addons/abstraction/AbstractionMgr.h"
#include "addons/src/addons/abstraction/abstraction.h"
#include "addons/src/addons/abstraction/utils/abstraction_utils.h"
#include "addons/src/addons/addons.h"
#include "core/compile/cmp_struct.h"
#include "core/compile/compile_cmd.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/compile_instantiation.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/parser/parser.h"
#include "core/utils/entry_points.h"
#include "tests/core/compile/compile_env.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

class AbstractionEnv : public CompileEnv {
protected:
    void SetUp() override {
        CompileEnv::SetUp();
        StreamMgr_set_output_stream(streams, output_file.release());
        unset_batch(opts);
        set_option("bdd_static_order_heuristics", "none");
        Addons_Init(env);
        char pattern[] = "/tmp/abstraction_test_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
        saved_engines = EntryPoints_abstraction();
    }
    void TearDown() override {
        EntryPoints_abstraction() = saved_engines;
        Addons_Quit(env);
        CompileFlatten_quit_flattener(env);
        CompileEnv::TearDown();
        std::filesystem::remove_all(dir);
    }

public:
    AbstractionMgr_ptr mgr() { return (AbstractionMgr_ptr)BrannocEnv_get_value(env, ABSTRACTION_MGR); }
    BrannocEnv_ptr abs_env() { return AbstractionMgr_get_abstract_environment(mgr()); }
    SymbTable_ptr abs_st() { return (SymbTable_ptr)BrannocEnv_get_value(abs_env(), ENV_SYMB_TABLE); }

    // Read, flattened, encoded and built (flat, Boolean and BDD model).
    // Without finite, up to the scalar machine only: a model with integers has no Boolean one.
    void build(const std::string& model, bool finite = true) {
        std::string path = dir + "/model.smv";
        std::ofstream(path) << model;
        ASSERT_EQ(0, Parser_read_model(env, path.c_str()));
        ASSERT_EQ(0, CompileFlatten_flatten_smv(env, true, false));
        ASSERT_EQ(0, Compile_encode_variables(env, nullptr, false));
        ASSERT_EQ(0, Compile_create_flat_model(env));
        if (finite) {
            ASSERT_EQ(0, Compile_create_boolean_model(env));
            ASSERT_EQ(0, Compile_build_model(env, -1));
        }
    }
    std::string take_output() { return take_text(StreamMgr_get_output_stream(streams)); }
    // The expression as a shared node of the concrete environment.
    node_ptr expr(const char* text) {
        node_ptr parsed = nullptr;
        EXPECT_EQ(0, Parser_ReadSimpExprFromString(env, text, &parsed)) << text;
        auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER);
        return MasterNormalizer_normalize_node(normalizer,
                                               Compile_FlattenSexp(st, car(parsed), nullptr));
    }
    // Runs the call under an error handler; true when it raised the library's error.
    template <typename F> bool raises(F call) {
        ErrorMgr_new_long_jmp(errors());
        try {
            call();
            ErrorMgr_cancel_long_jmp(errors());
        } catch (const BrannocError&) {
            return true;
        }
        return false;
    }
    ErrorMgr_ptr errors() { return (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER); }

    test_support::CapturedFile output_file;
    std::string dir;
    AbstractionEntryPoints saved_engines{};
};

#endif
