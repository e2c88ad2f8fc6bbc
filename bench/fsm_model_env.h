/*
 * Turns SMV text into an encoded model in one constructor: the text goes through a temporary file
 * to the parser, is flattened, then encoded first as Booleans and then as BDDs. The results stay
 * in the library environment, and the object keeps pointers to the ones a benchmark needs to build
 * machines. A caller tests ok before using them, and the destructor shuts the environment down.
 */
#ifndef BENCH_FSM_MODEL_ENV_H
#define BENCH_FSM_MODEL_ENV_H

// A fresh library environment with a model read from text, flattened and committed to the
// global Boolean and BDD encodings, for the machines' benchmarks.

#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_instantiation.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/enc_pkg.h"
#include "core/fsm/FsmBuilder.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace bench {

class ModelEnv {
public:
    explicit ModelEnv(const std::string& text) {
        env = BrannocEnv_create();
        BrannocCore_init(env, nullptr, 0);
        opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
        char path[] = "/tmp/fsm_model_env_XXXXXX";
        int fd = mkstemp(path);
        // A failed mkstemp skips the write, and a short write counts as a failure too.
        if (fd < 0 || write(fd, text.data(), text.size()) != (ssize_t)text.size()) {
            std::fprintf(stderr, "cannot write the model\n");
            return;
        }
        close(fd);
        int parsed = Parser_ReadSMVFromFile(env, path);
        // The file goes before the result is tested, so a model that fails to parse leaves nothing
        // in /tmp.
        unlink(path);
        if (parsed != 0 || CompileFlatten_flatten_smv(env, false, false) != 0) {
            std::fprintf(stderr, "the model does not read\n");
            return;
        }
        hierarchy = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
        // The static order heuristics need the predicate extractor, which is not there yet.
        OptsHandler_set_option_value(opts, OPT_BDD_STATIC_ORDER_HEURISTICS, "none");
        Enc_init_bool_encoding(env);
        BaseEnc_commit_layer((BaseEnc_ptr)BrannocEnv_get_value(env, ENV_BOOL_ENCODER), "model");
        Enc_init_bdd_encoding(env, "");
        enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
        BaseEnc_commit_layer((BaseEnc_ptr)enc, "model");
        builder = (FsmBuilder_ptr)BrannocEnv_get_value(env, ENV_FSM_BUILDER);
        // Set last, so the early returns leave it false and the pointers not yet fetched null.
        ok = true;
    }
    ~ModelEnv() {
        BrannocCore_quit(env);
        BrannocEnv_destroy(env);
    }
    // A copy would quit and destroy the same environment a second time.
    ModelEnv(const ModelEnv&) = delete;
    ModelEnv& operator=(const ModelEnv&) = delete;

    bool ok = false;
    BrannocEnv_ptr env = nullptr;
    OptsHandler_ptr opts = nullptr;
    FlatHierarchy_ptr hierarchy = nullptr;
    BddEnc_ptr enc = nullptr;
    FsmBuilder_ptr builder = nullptr;
};

} // namespace bench

#endif
