#ifndef BENCH_SMV_BENCH_MODELS_H
#define BENCH_SMV_BENCH_MODELS_H

// What the benchmarks of the BDD machines share: generated model texts (counters, queues, token
// rings, chains of counters), and a fresh library environment with a model text read, flattened and
// committed to the Boolean and BDD encodings.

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

inline std::string numbered(const char* prefix, int i) {
    return prefix + std::to_string(i);
}

// An n-bit counter that counts up when the input says so; fair when the top bit is set
// infinitely often.
inline std::string counter(int n) {
    std::string text = "MODULE main\nVAR\n";
    for (int i = 0; i < n; ++i) {
        text += "  " + numbered("b", i) + " : boolean;\n";
    }
    text += "IVAR inc : boolean;\nASSIGN\n";
    std::string carry = "inc";
    for (int i = 0; i < n; ++i) {
        text += "  init(" + numbered("b", i) + ") := FALSE;\n";
        text +=
            "  next(" + numbered("b", i) + ") := " + numbered("b", i) + " xor (" + carry + ");\n";
        carry += " & " + numbered("b", i);
    }
    text += "JUSTICE " + numbered("b", n - 1) + "\n";
    return text;
}

// A queue of N cells holding 0 (empty), 1 or 2: an item enters at the first empty cell, the
// front leaves and the rest move up. Fair when it empties infinitely often.
inline std::string queue(int n) {
    std::string text = "MODULE main\nVAR\n";
    for (int i = 0; i < n; ++i) {
        text += "  " + numbered("c", i) + " : 0..2;\n";
    }
    text += "IVAR op : {put, get, idle}; item : 1..2;\nASSIGN\n";
    for (int i = 0; i < n; ++i) {
        std::string cell = numbered("c", i);
        std::string after = i + 1 < n ? numbered("c", i + 1) : "0";
        std::string first_empty = cell + " = 0";
        if (i > 0) {
            first_empty += " & " + numbered("c", i - 1) + " != 0";
        }
        text += "  init(" + cell + ") := 0;\n";
        text += "  next(" + cell + ") := case op = get : " + after + "; op = put & " + first_empty +
                " : item; TRUE : " + cell + "; esac;\n";
    }
    text += "JUSTICE c0 = 0\n";
    return text;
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

// K counters modulo 3 in a chain: an input picks a counter, and counter i steps only while
// counter i-1 is 0. One invariant (true).
inline std::string counter_chain(int k) {
    std::string text = "MODULE main\nVAR\n";
    for (int i = 0; i < k; ++i) {
        text += "  " + numbered("c", i) + " : 0..2;\n";
    }
    text += "IVAR sel : 0.." + std::to_string(k - 1) + ";\nASSIGN\n";
    for (int i = 0; i < k; ++i) {
        std::string c = numbered("c", i);
        std::string guard = "sel = " + std::to_string(i);
        if (i > 0) {
            guard += " & " + numbered("c", i - 1) + " = 0";
        }
        text += "  init(" + c + ") := 0;\n";
        text += "  next(" + c + ") := case " + guard + " : (" + c + " + 1) mod 3; TRUE : " + c +
                "; esac;\n";
    }
    text += "INVARSPEC c0 < 3\n";
    return text;
}

// N cells around a ring, the first `tokens` of them holding a token: an input picks a cell,
// whose token moves on when the next cell is free. Three invariants (true): some cell holds a
// token, not every cell does, and no tokens + 1 consecutive cells from the first do.
inline std::string token_ring_tokens(int n, int tokens) {
    std::string text = "MODULE main\nVAR\n";
    for (int i = 0; i < n; ++i) {
        text += "  " + numbered("t", i) + " : boolean;\n";
    }
    text += "IVAR sel : 0.." + std::to_string(n - 1) + ";\nASSIGN\n";
    for (int i = 0; i < n; ++i) {
        std::string t = numbered("t", i);
        std::string before = numbered("t", (i + n - 1) % n);
        std::string after = numbered("t", (i + 1) % n);
        text += "  init(" + t + ") := " + (i < tokens ? "TRUE" : "FALSE") + ";\n";
        text += "  next(" + t + ") := case sel = " + std::to_string(i) + " & " + t + " & !" +
                after + " : FALSE; sel = " + std::to_string((i + n - 1) % n) + " & " + before +
                " & !" + t + " : TRUE; TRUE : " + t + "; esac;\n";
    }
    std::string some = "t0";
    std::string all = "t0";
    for (int i = 1; i < n; ++i) {
        some += " | " + numbered("t", i);
        all += " & " + numbered("t", i);
    }
    std::string block = "t0";
    for (int i = 1; i <= tokens && i < n; ++i) {
        block += " & " + numbered("t", i);
    }
    text += "INVARSPEC " + some + "\nINVARSPEC !(" + all + ")\nINVARSPEC !(" + block + ")\n";
    return text;
}

// The chain of K counters modulo 3 written with a module per counter (two bits: zero, then lo,
// then hi) and a CTL property: two invariants (the first true, the second false) and AG EF of
// every counter at zero (true).
inline std::string counter_chain_modules(int k) {
    std::string text = "MODULE cell(enabled, sel, me)\n"
                       "VAR lo : boolean; hi : boolean;\n"
                       "ASSIGN\n"
                       "  init(lo) := FALSE; init(hi) := FALSE;\n"
                       "  next(lo) := case sel = me & enabled : !lo & !hi; TRUE : lo; esac;\n"
                       "  next(hi) := case sel = me & enabled : lo & !hi; TRUE : hi; esac;\n"
                       "DEFINE zero := !lo & !hi; two := !lo & hi;\n"
                       "MODULE main\n"
                       "IVAR sel : 0.." +
                       std::to_string(k - 1) + ";\nVAR\n";
    for (int i = 0; i < k; ++i) {
        std::string enabled = i == 0 ? "TRUE" : numbered("c", i - 1) + ".zero";
        text +=
            "  " + numbered("c", i) + " : cell(" + enabled + ", sel, " + std::to_string(i) + ");\n";
    }
    std::string legal;
    std::string two;
    std::string zero;
    for (int i = 0; i < k; ++i) {
        std::string c = numbered("c", i);
        std::string glue = i == 0 ? "" : " & ";
        legal += glue + "!(" + c + ".lo & " + c + ".hi)";
        two += glue + c + ".two";
        zero += glue + c + ".zero";
    }
    text += "INVARSPEC " + legal + "\nINVARSPEC !(" + two + ")\nSPEC AG (EF (" + zero + "))\n";
    return text;
}

// N Boolean variables, all FALSE at first and free after; the invariant !v0 fails after one step.
inline std::string wide_counterexample(int n) {
    std::string text = "MODULE main\nVAR\n";
    for (int i = 0; i < n; ++i) {
        text += "  " + numbered("v", i) + " : boolean;\n";
    }
    text += "ASSIGN\n";
    for (int i = 0; i < n; ++i) {
        text += "  init(" + numbered("v", i) + ") := FALSE;\n";
    }
    text += "INVARSPEC !v0\n";
    return text;
}

// N instances of N modules, each a bit starting at the parameter and flipping; a CTL property
// that holds everywhere.
inline std::string module_instances(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += "MODULE " + numbered("m", i) +
                "(a) VAR v : boolean; ASSIGN init(v) := a; next(v) := !v;\n";
    }
    text += "MODULE main\nVAR x : boolean;\n";
    for (int i = 0; i < n; ++i) {
        text += "  " + numbered("i", i) + " : " + numbered("m", i) + "(x);\n";
    }
    text += "SPEC AG (x | !x)\n";
    return text;
}

// One variable over N symbolic values, free after its first; the invariant fails.
inline std::string wide_enumeration(int n) {
    std::string text = "MODULE main\nVAR e : {";
    for (int i = 0; i < n; ++i) {
        text += (i == 0 ? "" : ", ") + numbered("v", i);
    }
    text += "};\nASSIGN init(e) := v0;\nINVARSPEC e != " + numbered("v", n - 1) + "\n";
    return text;
}

// A counter over 0..N that wraps around; the invariant fails after N-1 steps.
inline std::string wide_range_counter(int n) {
    std::string top = std::to_string(n);
    return "MODULE main\nVAR x : 0.." + top + ";\nASSIGN init(x) := 0;\nnext(x) := x < " + top +
           " ? x + 1 : 0;\nINVARSPEC x != " + std::to_string(n - 1) + "\n";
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

// The environment of a model loaded by load_smv_model, with the objects the benchmarks use; quit
// and destroyed with the object.
class ModelEnv {
public:
    explicit ModelEnv(const std::string& text, const std::string& order = "")
        : env(load_smv_model(text, order)) {
        if (env == nullptr) {
            return;
        }
        opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
        hierarchy = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
        enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
        builder = (FsmBuilder_ptr)BrannocEnv_get_value(env, ENV_FSM_BUILDER);
        ok = true;
    }
    ~ModelEnv() {
        if (env != nullptr) {
            BrannocCore_quit(env);
            BrannocEnv_destroy(env);
        }
    }
    ModelEnv(const ModelEnv&) = delete;
    ModelEnv& operator=(const ModelEnv&) = delete;

    BrannocEnv_ptr env = nullptr;
    bool ok = false;
    OptsHandler_ptr opts = nullptr;
    FlatHierarchy_ptr hierarchy = nullptr;
    BddEnc_ptr enc = nullptr;
    FsmBuilder_ptr builder = nullptr;
};

} // namespace bench

#endif
