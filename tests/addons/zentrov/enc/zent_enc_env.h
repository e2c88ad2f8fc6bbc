#ifndef TESTS_ADDONS_ZENTROV_ENC_ZENT_ENC_ENV_H
#define TESTS_ADDONS_ZENTROV_ENC_ZENT_ENC_ENV_H

// The library with a model layer, its Boolean and BDD encodings and SMT encoders over them, with
// the SMT add-on's options registered by its package.

#include "addons/src/addons/zentrov/bmc/zent_bmc_utils.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "addons/src/addons/zentrov/enc/ZentEnc_private.h"
#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "addons/src/addons/zentrov/zentrov.h"
#include "core/opt/opts_handler.h"
#include "tests/core/enc/bdd/bdd_enc_env.h"

#include <string>
#include <vector>

class ZentEncEnv : public BddEncEnv {
protected:
    void SetUp() override {
        BddEncEnv::SetUp();
        Zentrov_init_opt(env);
    }
    void TearDown() override {
        for (auto it = encoders.rbegin(); it != encoders.rend(); ++it) {
            ZentEnc_destroy(*it);
        }
        encoders.clear();
        BddEncEnv::TearDown();
    }

public:
    // An encoder over the BDD encoding with the model layer committed (after the encodings).
    ZentEnc_ptr encoder(const char* const (*pairs)[2] = nullptr, bool commit_model = true) {
        if (bdd_enc == nullptr) {
            commit();
        }
        ZentEnc_ptr enc = ZentEnc_create_ext(bdd_enc, false, true, pairs);
        encoders.push_back(enc);
        if (commit_model) {
            BaseEnc_commit_layer(BASE_ENC(enc), "model");
        }
        return enc;
    }
    void destroy(ZentEnc_ptr enc) {
        for (auto it = encoders.begin(); it != encoders.end(); ++it) {
            if (*it == enc) {
                encoders.erase(it);
                break;
            }
        }
        ZentEnc_destroy(enc);
    }
    std::string term_name(ZentEnc_ptr enc, zent_term t) {
        char* name = zent_term_get_name(ZentEnc_get_environment(enc), t);
        std::string result = name != nullptr ? name : "";
        free(name);
        return result;
    }
    std::string term_text(zent_term t) {
        char* text = zent_term_repr(t);
        std::string result = text != nullptr ? text : "";
        zent_free(text);
        return result;
    }
    // Satisfiability of the expression on a fresh backtrack point.
    int solve_under(ZentEnc_ptr enc, node_ptr expr) {
        ZentEnc_push_backtrack_point(enc);
        ZentEnc_assert_expr(enc, expr);
        int result = ZentEnc_solve(enc);
        ZentEnc_pop_backtrack_point(enc);
        return result;
    }

    std::vector<ZentEnc_ptr> encoders;
};

#endif
