/*
 * Starts and stops the quantifier-elimination package, selects an engine and runs a whole problem
 * file through it. Qe_go parses the file, declares its variables in a layer of their own, then
 * flattens, normalises and type-checks the formula. It next makes sure that Boolean and BDD
 * encodings hold that layer, and hands one EXISTS formula to Qe_quantifier_elimination. Encodings
 * it started and layers it committed are undone on success and on an exception alike. Qe_init has
 * to come first, since it installs the parser entry point, the node walkers and the options used
 * on this path.
 */
#include "addons/src/addons/qe/aprob/aprob_walkers.h"
#include "addons/src/addons/qe/parser/parser_aprob.h"

#include "addons/src/addons/addons_log.h"
#include "addons/src/addons/qe/qe.h"
#include "addons/src/addons/qe/qe_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_instantiation.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/enc/enc_pkg.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/node/node_walker.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/utils/entry_points.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/expr_mgr.h"

#include "core/dd/dd.h"

#include <vector>

namespace {

const char* const OPT_ENGINE = "qe.engine";
// The walkers are registered under these names and found again by them in Qe_quit.
const char* const CHECKER_NAME = "APROB Checker";
const char* const PRINTER_NAME = "APROB Printer";
const char* const NORMALIZER_NAME = "APROB Normalizer";

MasterNodeWalker_ptr type_checker(BrannocEnv_ptr env) {
    auto st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
    return MASTER_NODE_WALKER(SymbTable_get_type_checker(st));
}

void destroy_walker(NodeWalker_ptr walker) {
    // Accepts null, so the result of unregistering can be passed on directly.
    if (walker != nullptr) {
        NodeWalker_destroy(walker);
    }
}

FILE* error_stream(BrannocEnv_ptr env) {
    return StreamMgr_get_error_stream((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER));
}

bool has_quantifier(node_ptr n) {
    if (n == nullptr) {
        return false;
    }
    switch (node_get_type(n)) {
    case EXISTS:
        return true;
    // These leaves keep a string or a number where other nodes keep children, so the recursion
    // must not follow their car. A new leaf type of that sort has to be added here.
    case ATOM:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return false;
    default:
        return has_quantifier(car(n)) || has_quantifier(cdr(n));
    }
}

node_ptr flatten_variables(SymbTable_ptr st, NodeMgr_ptr nodes, node_ptr list) {
    if (list == nullptr) {
        return nullptr;
    }
    // Descends on both sides, because a variable list may nest either way: CONS (CONS (a, b), c)
    // keeps its shape and only a, b and c are flattened. A null list stays null.
    if (node_get_type(list) == CONS) {
        return NodeMgr_find_node(nodes, CONS, flatten_variables(st, nodes, car(list)),
                                 flatten_variables(st, nodes, cdr(list)));
    }
    return ENTRY_POINT(EntryPoints_flattener(), Compile_FlattenSexpExpandDefine)(st, list, nullptr);
}

// The library's flattener has no rule for EXISTS: its variable lists and bodies are flattened
// apart, the parts without a quantifier whole. Null when a part does not flatten.
node_ptr flatten_problem(SymbTable_ptr st, NodeMgr_ptr nodes, node_ptr n) {
    // A subtree without EXISTS goes to the library's flattener in one piece. Only the nodes on the
    // way down to a quantifier are rebuilt here.
    if (!has_quantifier(n)) {
        return ENTRY_POINT(EntryPoints_flattener(), Compile_FlattenSexpExpandDefine)(st, n,
                                                                                     nullptr);
    }
    if (node_get_type(n) == EXISTS) {
        node_ptr vars = flatten_variables(st, nodes, car(n));
        node_ptr body = flatten_problem(st, nodes, cdr(n));
        return body == nullptr ? nullptr : NodeMgr_find_node(nodes, EXISTS, vars, body);
    }
    node_ptr left = flatten_problem(st, nodes, car(n));
    node_ptr right = flatten_problem(st, nodes, cdr(n));
    // A null result means failure only where there was a child to flatten. A one-operand node such
    // as NOT has a null cdr, and its null right side is no error.
    if ((car(n) != nullptr && left == nullptr) || (cdr(n) != nullptr && right == nullptr)) {
        return nullptr;
    }
    return NodeMgr_find_node(nodes, node_get_type(n), left, right);
}

} // namespace

void Qe_init(BrannocEnv_ptr env) {
    Addons_log_verbose(env, "Initializing the QE package...\n");
    auto dd = (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR);
    MasterNodeWalker_register_walker(type_checker(env),
                                     NODE_WALKER(CheckerAprob_create(env, CHECKER_NAME)));
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(BrannocEnv_get_value(env, ENV_WFF_PRINTER)),
                                     NODE_WALKER(PrinterAprob_create(dd, PRINTER_NAME)));
    MasterNodeWalker_register_walker(
        MASTER_NODE_WALKER(BrannocEnv_get_value(env, ENV_NODE_NORMALIZER)),
        NODE_WALKER(NormalizerAprob_create(env, NORMALIZER_NAME)));
    qe_zent_init_benchmark(env);
    qe_structural_init_entry_points();
    qe_hybrid_init_entry_points();
    // Qe_go reaches the reader through this entry point rather than by a direct call.
    EntryPoints_qe().ParserAprob_parse_from_file = ParserAprob_parse_from_file;
    qe_init_opts(Addons_get_options(env));
    qe_output_init(env);
}

// Undoes Qe_init in reverse: output index, options, benchmark, then the walkers from the
// normaliser back to the checker.
void Qe_quit(BrannocEnv_ptr env) {
    Addons_log_verbose(env, "Quitting the QE package...\n");
    qe_output_quit(env);
    qe_quit_opts(Addons_get_options(env));
    qe_zent_quit_benchmark(env);
    destroy_walker(MasterNodeWalker_unregister_walker(
        MASTER_NODE_WALKER(BrannocEnv_get_value(env, ENV_NODE_NORMALIZER)), NORMALIZER_NAME));
    destroy_walker(MasterNodeWalker_unregister_walker(
        MASTER_NODE_WALKER(BrannocEnv_get_value(env, ENV_WFF_PRINTER)), PRINTER_NAME));
    destroy_walker(MasterNodeWalker_unregister_walker(type_checker(env), CHECKER_NAME));
}

bool qe_init_opts(OptsHandler_ptr opts) {
    static const Opts_EnumRec engines[] = {{"zent", QE_ENGINE_ZENT},
                                           {"hybrid", QE_ENGINE_HYBRID},
                                           {"structural", QE_ENGINE_STRUCTURAL}};
    // The 3 is the length of the engines table and has to grow with it.
    bool ok = OptsHandler_register_enum_option(opts, OPT_ENGINE, "hybrid", engines, 3, true);
    // The call stands before "&& ok", so every engine's options are registered even after an
    // earlier failure, and the result still reports that failure.
    ok = qe_zent_init_opts(opts) && ok;
    ok = qe_hybrid_init_opts(opts) && ok;
    ok = qe_structural_init_opts(opts) && ok;
    return ok;
}

void qe_quit_opts(OptsHandler_ptr opts) {
    OptsHandler_unregister_option(opts, OPT_ENGINE);
    qe_zent_quit_opts(opts);
    qe_hybrid_quit_opts(opts);
    qe_structural_quit_opts(opts);
}

void Qe_get_opts(QeOpts* options, OptsHandler_ptr opts) {
    options->engine = OptsHandler_get_enum_option_value(opts, OPT_ENGINE);
    options->zent = Qe_Zent_get_opts(opts);
    options->hybrid = Qe_Hybrid_get_opts(opts);
    options->structural = Qe_Structural_get_opts(opts);
}

void Qe_get_default(QeOpts* options, OptsHandler_ptr opts) {
    // Fixed here and also named as the default string at registration, so the two must agree.
    options->engine = QE_ENGINE_HYBRID;
    options->zent = Qe_Zent_get_default(opts);
    options->hybrid = Qe_Hybrid_get_default();
    options->structural = Qe_Structural_get_default(opts);
}

bdd_ptr Qe_allsmt(BrannocEnv_ptr env, Set_t important, node_ptr formula, QeOpts options) {
    QeEntryPoints& qe = EntryPoints_qe();
    switch (options.engine) {
    case QE_ENGINE_HYBRID:
        // The entry points take the engine options by address. They point into this function's own
        // copy, which lives only until the call returns.
        return ENTRY_POINT(qe, Qe_Hybrid_allsmt)(&options.hybrid, env, important, formula);
    case QE_ENGINE_ZENT:
        return Qe_Zent_allsmt(options.zent, env, important, formula);
    case QE_ENGINE_STRUCTURAL:
        return ENTRY_POINT(qe, Qe_Structural_allsmt)(&options.structural, env, important, formula);
    default:
        error_unreachable_code();
    }
}

node_ptr Qe_quantifier_elimination(BrannocEnv_ptr env, node_ptr formula, QeOpts options) {
    QeEntryPoints& qe = EntryPoints_qe();
    switch (options.engine) {
    case QE_ENGINE_HYBRID: {
        auto bdd_enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
        auto dd = (DDMgr_ptr)BrannocEnv_get_value(env, ENV_DD_MGR);
        Set_t free_vars = qe_get_free_variables(env, formula);
        // The engine is told what to keep, not what to eliminate. For EXISTS (x, p & x > 0) with
        // Boolean p and integer x, the set is {p}, and only the body, cdr (formula), is passed on.
        Set_t important = qe_get_boolean_variables(env, free_vars);
        Set_ReleaseSet(free_vars);
        bdd_ptr b =
            ENTRY_POINT(qe, Qe_Hybrid_allsmt)(&options.hybrid, env, important, cdr(formula));
        Set_ReleaseSet(important);
        node_ptr result = BddEnc_bdd_to_expr(bdd_enc, b);
        // The BDD is owned here and is released once the expression has been built from it.
        bdd_free(dd, b);
        return result;
    }
    case QE_ENGINE_ZENT:
        return Qe_Zent_quantifier_elimination(options.zent, env, formula);
    case QE_ENGINE_STRUCTURAL:
        return ENTRY_POINT(qe, Qe_Structural_quantifier_elimination)(&options.structural, env,
                                                                     formula);
    default:
        error_unreachable_code();
    }
}

node_ptr Qe_go(BrannocEnv_ptr env, FILE* file, QeOpts options) {
    FILE* err = error_stream(env);
    node_ptr problem = nullptr;
    if (ENTRY_POINT(EntryPoints_qe(), ParserAprob_parse_from_file)(env, &problem, file) != 0) {
        fprintf(err, "Cannot parse file.\n");
        return nullptr;
    }
    auto st = (SymbTable_ptr)BrannocEnv_get_value(env, ENV_SYMB_TABLE);
    SymbLayer_ptr layer = SymbTable_create_layer(st, QE_LAYER_NAME, SYMB_LAYER_POS_DEFAULT);
    SymbTable_layer_add_to_class(st, QE_LAYER_NAME, QE_LAYERS_CLASS);
    for (node_ptr sections = car(problem); sections != nullptr; sections = cdr(sections)) {
        // A section is a VAR node whose car is its declaration list, hence the double car. Each
        // declaration holds the variable in car and the type in cdr.
        for (node_ptr decls = car(car(sections)); decls != nullptr; decls = cdr(decls)) {
            node_ptr decl = car(decls);
            SymbType_ptr type =
                Compile_InstantiateType(st, layer, car(decl), cdr(decl), nullptr, true);
            Compile_DeclareVariable(st, layer, car(decl), type, nullptr,
                                    COMPILE_STATE_VARS_MODE - 5);
        }
    }
    // What remains is CONS (preds, CONS (mirrors, formula)). The reader accepts predicates and
    // mirrors, but a problem that has either is refused here.
    node_ptr rest = cdr(problem);
    if (car(rest) != nullptr) {
        fprintf(err, "Cannot declare predicates.\n");
        return nullptr;
    }
    if (car(cdr(rest)) != nullptr) {
        fprintf(err, "Cannot declare mirrors.\n");
        return nullptr;
    }
    node_ptr formula = flatten_problem(
        st, (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR), cdr(cdr(rest)));
    if (formula == nullptr) {
        fprintf(err, "Invalid formula.\n");
        return nullptr;
    }
    // Normalising follows flattening, and the type check comes last so that it judges the very
    // formula the engines will get.
    formula = MasterNormalizer_normalize_node(
        (MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER), formula);
    if (!TypeChecker_is_expression_wellformed(SymbTable_get_type_checker(st), formula, nullptr)) {
        fprintf(err, "Invalid formula.\n");
        return nullptr;
    }
    // The engines take one EXISTS: a formula without one has nothing to eliminate; only the
    // structural engine takes quantifiers inside the body.
    if (node_get_type(formula) != EXISTS) {
        // For example, p & q becomes EXISTS (null, p & q), with an empty variable list.
        formula = NodeMgr_find_node((NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR), EXISTS,
                                    nullptr, formula);
    }
    // Only the body is searched, because the outermost EXISTS is the one to eliminate.
    if (options.engine != QE_ENGINE_STRUCTURAL && has_quantifier(cdr(formula))) {
        fprintf(err, "Invalid formula.\n");
        return nullptr;
    }
    // Every engine encodes over the environment's BDD encoding: the encodings Qe_go starts are
    // stopped again; those it finds get "qe_layer" only for the elimination.
    bool start_bool = !BrannocEnv_has_value(env, ENV_BOOL_ENCODER);
    // Both flags are taken before anything is started. Read later, they could no longer tell the
    // caller's encodings from those started here.
    bool start_bdd = !BrannocEnv_has_value(env, ENV_BDD_ENCODER);
    // The BDD encoding goes first because it is a client of the Boolean one. The presence tests
    // let this run after a start that failed halfway, when one or both encoders are absent.
    auto stop = [&] {
        if (start_bdd && BrannocEnv_has_value(env, ENV_BDD_ENCODER)) {
            ENTRY_POINT(EntryPoints_dd_enc(), BddEnc_destroy)(
                (BddEnc_ptr)BrannocEnv_remove_value(env, ENV_BDD_ENCODER));
        }
        if (start_bool && BrannocEnv_has_value(env, ENV_BOOL_ENCODER)) {
            BoolEnc_destroy((BoolEnc_ptr)BrannocEnv_remove_value(env, ENV_BOOL_ENCODER));
        }
    };
    if (start_bdd) {
        OptsHandler_ptr opts = Addons_get_options(env);
        set_bdd_static_order_heuristics(opts, 0);
        if (start_bool) {
            Enc_init_bool_encoding(env);
        }
        try {
            Enc_init_bdd_encoding(env, get_input_order_file(opts));
        } catch (...) {
            // No layer has been committed at this point, so stopping the encodings is the whole
            // clean-up.
            stop();
            throw;
        }
    }
    auto bdd_enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
    // The Boolean encoding is the one the BDD encoding really uses, asked from it as its client.
    // It comes first so that it has the layer before the BDD encoding does.
    BaseEnc_ptr encoders[] = {BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd_enc))),
                              BASE_ENC(bdd_enc)};
    // Records just the encodings that received the layer in this call. One that already had it is
    // left as found, and removal runs in reverse order, BDD encoding before Boolean.
    std::vector<BaseEnc_ptr> committed;
    auto finish = [&] {
        for (auto it = committed.rbegin(); it != committed.rend(); ++it) {
            BaseEnc_remove_layer(*it, QE_LAYER_NAME);
        }
        stop();
    };
    try {
        for (BaseEnc_ptr encoder : encoders) {
            if (encoder != nullptr && !BaseEnc_layer_occurs(encoder, QE_LAYER_NAME)) {
                BaseEnc_commit_layer(encoder, QE_LAYER_NAME);
                committed.push_back(encoder);
            }
        }
        node_ptr result = Qe_quantifier_elimination(env, formula, options);
        // The result is an expression, not a BDD, so it does not depend on the BDD encoding that
        // may be destroyed here.
        finish();
        return result;
    } catch (...) {
        finish();
        throw;
    }
}
