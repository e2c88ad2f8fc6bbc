#ifndef TESTS_ADDONS_ABSTRACTION_UTILS_TWO_ENVS_H
#define TESTS_ADDONS_ABSTRACTION_UTILS_TWO_ENVS_H

// The library with a hand-declared model layer and its encodings, and a second, separate library
// environment with its own encodings that the model can be copied into.

#include "addons/src/addons/abstraction/utils/e2e.h"
#include "core/cinit/cinit.h"
#include "core/compile/cmp_struct.h"
#include "tests/core/enc/bdd/bdd_enc_env.h"

class TwoEnvs : public BddEncEnv {
protected:
    void SetUp() override {
        BddEncEnv::SetUp();
        // The compile flags are one global record: each environment keeps its own.
        cmp_struct_ptr saved = cmps;
        cmps = nullptr;
        dst = BrannocEnv_create();
        BrannocCore_init(dst, nullptr, 0);
        dst_cmps = cmps;
        cmps = saved;
        dst_st = (SymbTable_ptr)BrannocEnv_get_value(dst, ENV_SYMB_TABLE);
        dst_nodes = (NodeMgr_ptr)BrannocEnv_get_value(dst, ENV_NODE_MGR);
        dst_dd = (DDMgr_ptr)BrannocEnv_get_value(dst, ENV_DD_MGR);
    }
    void TearDown() override {
        if (dst_bdd_enc != nullptr) {
            BrannocEnv_set_value(dst, ENV_BDD_ENCODER, saved_dst_bdd);
            BrannocEnv_set_value(dst, ENV_BOOL_ENCODER, saved_dst_bool);
            BddEnc_destroy(dst_bdd_enc);
            BoolEnc_destroy(dst_bool_enc);
        }
        if (src_published) {
            BrannocEnv_set_value(env, ENV_BDD_ENCODER, saved_src_bdd);
            BrannocEnv_set_value(env, ENV_BOOL_ENCODER, saved_src_bool);
        }
        cmp_struct_ptr saved = cmps;
        cmps = dst_cmps;
        BrannocCore_quit(dst);
        BrannocEnv_destroy(dst);
        cmps = saved;
        BddEncEnv::TearDown();
    }

public:
    // Copies the table into the target and commits the model in both; both
    // environments publish their encodings.
    void mirror() {
        // Copied before the Boolean layers exist, which each encoding makes for itself.
        Set_t none = Set_MakeEmpty();
        e2e_copy_table(st, dst_st, none, none, false);
        Set_ReleaseSet(none);
        commit();
        saved_src_bool = BrannocEnv_set_or_replace_value(env, ENV_BOOL_ENCODER, bool_enc);
        saved_src_bdd = BrannocEnv_set_or_replace_value(env, ENV_BDD_ENCODER, bdd_enc);
        src_published = true;
        dst_bool_enc = BoolEnc_create(dst_st);
        dst_bdd_enc =
            BddEnc_create(dst_st, dst_bool_enc,
                          (VarsHandler_ptr)BrannocEnv_get_value(dst, ENV_DD_VARS_HANDLER), nullptr);
        saved_dst_bool = BrannocEnv_set_or_replace_value(dst, ENV_BOOL_ENCODER, dst_bool_enc);
        saved_dst_bdd = BrannocEnv_set_or_replace_value(dst, ENV_BDD_ENCODER, dst_bdd_enc);
        BaseEnc_commit_layer(BASE_ENC(dst_bool_enc), "model");
        BaseEnc_commit_layer(BASE_ENC(dst_bdd_enc), "model");
    }
    node_ptr to_dst(node_ptr n) { return e2e_port_node(env, dst, n); }
    node_ptr to_src(node_ptr n) { return e2e_port_node(dst, env, n); }

    BrannocEnv_ptr dst = nullptr;
    cmp_struct_ptr dst_cmps = nullptr;
    SymbTable_ptr dst_st = nullptr;
    NodeMgr_ptr dst_nodes = nullptr;
    DDMgr_ptr dst_dd = nullptr;
    BoolEnc_ptr dst_bool_enc = nullptr;
    BddEnc_ptr dst_bdd_enc = nullptr;
    void* saved_dst_bool = nullptr;
    void* saved_dst_bdd = nullptr;
    void* saved_src_bool = nullptr;
    void* saved_src_bdd = nullptr;
    bool src_published = false;
};

#endif
