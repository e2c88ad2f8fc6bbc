#ifndef TESTS_ADDONS_ZENTROV_ENC_ZENT_TRACE_ENV_H
#define TESTS_ADDONS_ZENTROV_ENC_ZENT_TRACE_ENV_H

// The trace fixture's library (a model read, flattened and encoded, with its trace manager) and
// SMT encoders over the model's layer, with the SMT add-on's options registered.

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "addons/src/addons/zentrov/zentrov.h"
#include "tests/core/trace/eval/define_oracle.h"

#include <vector>

class ZentTraceEnv : public DefineOracleEnv {
protected:
    void SetUp() override {
        DefineOracleEnv::SetUp();
        Zentrov_init_opt(env);
    }
    void TearDown() override {
        // The trace manager's evaluator goes before the encoders it may use.
        TracePkg_init(env);
        for (ZentEnc_ptr enc : encoders) {
            ZentEnc_destroy(enc);
        }
        DefineOracleEnv::TearDown();
    }

public:
    // An encoder with the model's layer committed; the fixture destroys it.
    ZentEnc_ptr encoder() {
        ZentEnc_ptr enc = ZentEnc_create_ext(bdd_enc, false, true, nullptr);
        BaseEnc_commit_layer(BASE_ENC(enc), "model");
        encoders.push_back(enc);
        return enc;
    }

    std::vector<ZentEnc_ptr> encoders;
};

#endif
