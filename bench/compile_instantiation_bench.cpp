// Timings of model construction: a generated model of N module instances (default 1000) with
// word arithmetic is read, instantiated into a flat model, and its constraints and assignments
// booleanised over the Boolean encoding of the model's variables.
//   compile_instantiation_bench [instances [bdd]]
#include "bench/bench_timing.h"
#include "core/cinit/brannoc_env.h"
#include "core/cinit/cinit.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_booleanize.h"
#include "core/compile/compile_instantiation.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/enc_pkg.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"
#include "core/set/set.h"
#include "core/utils/error_mgr.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using bench::Clock;
using bench::peak_rss_kib;
using bench::seconds_since;

// A chain of cells, each adding its predecessor's word to its own.
std::string model(int instances) {
    std::string text = "MODULE cell(prev, k)\n"
                       "VAR w : unsigned word[8]; s : signed word[6]; on : boolean;\n"
                       "DEFINE sum := w + prev * 0ud8_3;\n"
                       "ASSIGN init(w) := 0ud8_0;\n"
                       "  next(w) := on ? sum - (w >> 1) : w;\n"
                       "  next(s) := s + extend(swconst(k, 2), 4);\n"
                       "INVAR (w & 0ud8_15) != 0ud8_15 | s < 0sd6_7\n"
                       "TRANS next(on) = (sum[0:0] = 0ud1_1)\n"
                       "MODULE main\n"
                       "VAR seed : unsigned word[8];\n";
    for (int i = 0; i < instances; ++i) {
        std::string prev = i == 0 ? "seed" : "c" + std::to_string(i - 1) + ".w";
        text +=
            "  c" + std::to_string(i) + " : cell(" + prev + ", " + std::to_string(i % 2) + ");\n";
    }
    return text;
}

// The conjuncts of a constraint chain AND(AND(nil, c1), c2) ..., booleanised one by one; the
// number of conjuncts.
size_t booleanise_chain(BddEnc_ptr enc, node_ptr chain) {
    size_t count = 0;
    while (chain != nullptr && node_get_type(chain) == AND) {
        if (cdr(chain) != nullptr) {
            Compile_detexpr2bexpr(enc, cdr(chain));
            ++count;
        }
        chain = car(chain);
    }
    if (chain != nullptr) {
        Compile_detexpr2bexpr(enc, chain);
        ++count;
    }
    return count;
}

} // namespace

int main(int argc, char** argv) {
    int instances = argc > 1 ? std::atoi(argv[1]) : 1000;
    bool with_bdd = argc > 2 && std::string(argv[2]) == "bdd";
    std::string text = model(instances);
    char path[] = "/tmp/compile_instantiation_bench_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, text.data(), text.size()) != (ssize_t)text.size()) {
        std::fprintf(stderr, "cannot write the model\n");
        return 1;
    }
    close(fd);

    BrannocCore_init_data();
    BrannocEnv_ptr env = BrannocEnv_create();
    BrannocCore_init(env, nullptr, 0);

    Clock::time_point start = Clock::now();
    int parsed = Parser_ReadSMVFromFile(env, path);
    unlink(path);
    double parse_s = seconds_since(start);
    if (parsed != 0) {
        std::fprintf(stderr, "the model does not parse\n");
        return 1;
    }

    start = Clock::now();
    if (CompileFlatten_flatten_smv(env, false, false) != 0) {
        std::fprintf(stderr, "the model does not flatten\n");
        return 1;
    }
    double flatten_s = seconds_since(start);
    FlatHierarchy_ptr h = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
    SymbTable_ptr st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);

    start = Clock::now();
    // The static order heuristics need the predicate extractor, which is not there yet.
    OptsHandler_set_option_value((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER),
                                 OPT_BDD_STATIC_ORDER_HEURISTICS, "none");
    Enc_init_bool_encoding(env);
    BaseEnc_commit_layer((BaseEnc_ptr)BrannocEnv_get_value(env, ENV_BOOL_ENCODER), "model");
    Enc_init_bdd_encoding(env, "");
    BddEnc_ptr enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
    // Words and Booleans are booleanised over their bits alone: the layer is given to the BDD
    // encoding only when asked (second argument "bdd"), which costs far more than the rest.
    if (with_bdd) {
        BaseEnc_commit_layer((BaseEnc_ptr)enc, "model");
    }
    double encode_s = seconds_since(start);

    start = Clock::now();
    size_t conjuncts = booleanise_chain(enc, FlatHierarchy_get_init(h)) +
                       booleanise_chain(enc, FlatHierarchy_get_invar(h)) +
                       booleanise_chain(enc, FlatHierarchy_get_trans(h));
    // Each assignment as the constraint it stands for.
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
    size_t assigned = 0;
    Set_t vars = FlatHierarchy_get_vars(h);
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        node_ptr var = (node_ptr)Set_GetMember(vars, it);
        node_ptr keys[2] = {NodeMgr_find_node(nodes, SMALLINIT, var, nullptr),
                            NodeMgr_find_node(nodes, NEXT, var, nullptr)};
        for (node_ptr key : keys) {
            node_ptr rhs = FlatHierarchy_lookup_assign(h, key);
            if (rhs == nullptr) {
                continue;
            }
            node_ptr lhs = node_get_type(key) == NEXT ? key : var;
            Compile_detexpr2bexpr(enc, NodeMgr_find_node(nodes, EQUAL, lhs, rhs));
            ++assigned;
        }
    }
    double booleanise_s = seconds_since(start);

    std::printf("instances %d, symbols %d, model text %zu bytes\n", instances,
                SymbTable_get_symbols_num(st), text.size());
    std::printf("%-40s %9.1f ms\n", "parse", parse_s * 1e3);
    std::printf("%-40s %9.1f ms\n", "instantiate and check (flatten_smv)", flatten_s * 1e3);
    std::printf("%-40s %9.1f ms\n",
                with_bdd ? "Boolean and BDD encodings of the layer"
                         : "Boolean encoding of the layer",
                encode_s * 1e3);
    std::printf("%-40s %9.1f ms  (%zu constraints, %zu assignments)\n",
                "booleanise INIT, INVAR, TRANS, ASSIGN", booleanise_s * 1e3, conjuncts, assigned);
    std::printf("peak RSS %ld KiB\n", peak_rss_kib());

    BrannocCore_quit(env);
    BrannocEnv_destroy(env);
    return 0;
}
