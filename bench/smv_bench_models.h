#ifndef BENCH_SMV_BENCH_MODELS_H
#define BENCH_SMV_BENCH_MODELS_H

// What the benchmarks of the BDD machines share: generated model texts, and a fresh library
// environment with a model text read, flattened and committed to the Boolean and BDD encodings.

#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/compile_instantiation.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/enc_pkg.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace bench {

inline std::string numbered(const char* prefix, int i) {
    return prefix + std::to_string(i);
}

// N components passing a token around a ring; a component with the token may enter its critical
// section, and leaves it by passing the token on. One component moves per step. Fair when every
// component is critical infinitely often.
inline std::string token_ring(int n) {
    std::string text = "MODULE main\nVAR\n";
    for (int i = 0; i < n; ++i) {
        text += "  " + numbered("s", i) + " : {idle, trying, critical};\n";
        text += "  " + numbered("t", i) + " : boolean;\n";
    }
    text += "IVAR turn : 0.." + std::to_string(n - 1) + ";\nASSIGN\n";
    for (int i = 0; i < n; ++i) {
        std::string s = numbered("s", i);
        std::string t = numbered("t", i);
        std::string previous = numbered("t", (i + n - 1) % n);
        std::string previous_state = numbered("s", (i + n - 1) % n);
        std::string mine = "turn = " + std::to_string(i);
        std::string before = "turn = " + std::to_string((i + n - 1) % n);
        text += "  init(" + s + ") := idle;\n";
        text += "  init(" + t + ") := " + (i == 0 ? "TRUE" : "FALSE") + ";\n";
        text += "  next(" + s + ") := case " + mine + " & " + s + " = idle : trying; " + mine +
                " & " + s + " = trying & " + t + " : critical; " + mine + " & " + s +
                " = critical : idle; TRUE : " + s + "; esac;\n";
        text += "  next(" + t + ") := case " + mine + " & " + s + " = critical : FALSE; " + before +
                " & " + previous_state + " = critical & " + previous + " : TRUE; TRUE : " + t +
                "; esac;\n";
    }
    for (int i = 0; i < n; ++i) {
        text += "JUSTICE " + numbered("s", i) + " = critical\n";
    }
    return text;
}

// Writes the text to a new temporary file; its name, or "" when it cannot be written.
inline std::string temporary_file(const char* stem, const std::string& text) {
    std::string name = std::string("/tmp/") + stem + "_XXXXXX";
    int fd = mkstemp(&name[0]);
    if (fd < 0) {
        return "";
    }
    bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    close(fd);
    if (!written) {
        unlink(name.c_str());
        return "";
    }
    return name;
}

// A new environment with the model read, flattened and committed to the encodings, the BDD
// variables in the order of the order text (one variable per line; "" for the encoding's own);
// null, after a message, when the model does not read. The caller quits and destroys it.
inline BrannocEnv_ptr load_smv_model(const std::string& text, const std::string& order) {
    std::string model_file = temporary_file("smv_bench_model", text);
    std::string order_file = order.empty() ? "" : temporary_file("smv_bench_order", order);
    if (model_file.empty() || (!order.empty() && order_file.empty())) {
        std::fprintf(stderr, "cannot write the model\n");
        if (!model_file.empty()) {
            unlink(model_file.c_str());
        }
        return nullptr;
    }
    BrannocEnv_ptr env = BrannocEnv_create();
    BrannocCore_init(env, nullptr, 0);
    int parsed = Parser_ReadSMVFromFile(env, model_file.c_str());
    unlink(model_file.c_str());
    if (parsed != 0 || CompileFlatten_flatten_smv(env, false, false) != 0) {
        std::fprintf(stderr, "the model does not read\n");
        if (!order_file.empty()) {
            unlink(order_file.c_str());
        }
        BrannocCore_quit(env);
        BrannocEnv_destroy(env);
        return nullptr;
    }
    // The static order heuristics need the predicate extractor, which is not there yet.
    OptsHandler_set_option_value((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER),
                                 OPT_BDD_STATIC_ORDER_HEURISTICS, "none");
    Enc_init_bool_encoding(env);
    BaseEnc_commit_layer((BaseEnc_ptr)BrannocEnv_get_value(env, ENV_BOOL_ENCODER), "model");
    Enc_init_bdd_encoding(env, order_file.c_str());
    if (!order_file.empty()) {
        unlink(order_file.c_str());
    }
    BaseEnc_commit_layer((BaseEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER), "model");
    return env;
}

} // namespace bench

#endif
