// Building a model in stages and reporting on it.

#include "core/compile/compile_cmd.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/compile/cmp_struct.h"
#include "core/compile/compile_write.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/dd/dd.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/enc/enc_pkg.h"
#include "core/fsm/FsmBuilder.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/fsm/sexp/BoolSexpFsm.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/prop/Prop.h"
#include "core/prop/PropDb.h"
#include "core/set/set.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/list.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"
#include "core/utils/output_stream.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/tuple.h"
#include "core/utils/utils.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The model's own variables are looked up under this layer name: encoding commits the layer, the
// scalar FSM draws its variables from it, and a stage check asks the BDD encoder whether it is
// present. The uses have to agree on the string.
const char* const kModelLayer = "model";
// Compile_create_boolean_model creates this layer and hands it to the conversion from scalar to
// boolean FSM, so symbols the conversion adds stay apart from those of the model layer and can be
// removed together if it fails.
const char* const kDetermLayer = "determ";
const char* const kArtifactsClass = "Artifacts Class";

// Nothing checks the cast: T must be the type that was stored under the key. A wrong pairing
// compiles and goes wrong when the pointer is used.
template <typename T> T env_value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

OptsHandler_ptr options(BrannocEnv_ptr env) {
    return env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
}

StreamMgr_ptr streams(BrannocEnv_ptr env) {
    return env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
}

MasterPrinter_ptr wff_printer(BrannocEnv_ptr env) {
    return env_value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER);
}

NodeMgr_ptr nodes(BrannocEnv_ptr env) {
    return env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
}

// The comparison is strict, so text logged with `above` equal to 1 stays hidden at verbosity 1 and
// appears from 2 upwards. The text goes through "%s", so a percent sign in it is printed as it
// stands.
void log_verbose(BrannocEnv_ptr env, int above, const char* text) {
    if (opt_verbose_level_gt(options(env), above)) {
        Logger_log(env_value<Logger_ptr>(env, ENV_LOGGER), "%s", text);
    }
}

// A null stream makes a stage check silent while its result stays the same. Compile_print_usage
// relies on this to ask whether the model exists and then print a message of its own.
void report(FILE* err, const char* text) {
    if (err != nullptr) {
        std::fputs(text, err);
    }
}

// With cone of influence on, building may be put off until a property is known. The stage checks
// therefore treat a missing model as acceptable unless the caller passes `forced`.
bool coi(BrannocEnv_ptr env) {
    return opt_cone_of_influence(options(env));
}

// The variables of the layers of the default class, layer by layer in declaration order.
std::vector<node_ptr> default_class_vars(SymbTable_ptr table, unsigned int mask) {
    std::vector<node_ptr> vars;
    // A null class name selects the default class. A layer that has not been added to that class
    // does not show up here, which is why the boolean conversion registers its new layer there.
    array_t* names = SymbTable_get_class_layer_names(table, nullptr);
    for (int i = 0; names != nullptr && i < array_n(names); ++i) {
        SymbLayer_ptr layer = SymbTable_get_layer(table, array_fetch(const char*, names, i));
        // The class can list a name for which the table has no layer at the moment; such a name is
        // skipped and contributes no variables.
        if (layer == nullptr) {
            continue;
        }
        // The mask is a union of STT_ flags and is applied by the iterator, so the symbols
        // collected here need no further test of their kind.
        SymbLayerIter iter;
        for (SymbLayer_gen_iter(layer, &iter, mask); !SymbLayer_iter_is_end(layer, &iter);
             SymbLayer_iter_next(layer, &iter)) {
            vars.push_back(SymbLayer_iter_get_symbol(layer, &iter));
        }
    }
    return vars;
}

// The caller owns the returned list and has to destroy it. The variables in it still belong to the
// symbol table and are not released with the list.
NodeList_ptr to_list(const std::vector<node_ptr>& items) {
    NodeList_ptr list = NodeList_create();
    for (node_ptr item : items) {
        NodeList_append(list, item);
    }
    return list;
}

// Binary digits of n - 1, at least 1.
int enum_bits(int values) {
    // For 5 values the largest index is 4: it does not fit in 1 bit (4 >= 2) or in 2 bits (4 >=
    // 4), but it does in 3 (4 < 8), so the result is 3. A single value has index 0 and still
    // counts as 1 bit.
    int bits = 1;
    while (values - 1 >= (1 << bits) && bits < 31) {
        ++bits;
    }
    return bits;
}

// Bits needed to encode one variable of the type. `known` separates a type that cannot be counted,
// such as an unbounded integer or a real, from a real count: the 0 returned then is a filler that
// callers must not take as a size.
int type_bits(SymbType_ptr type, bool* known) {
    *known = true;
    if (SymbType_is_boolean(type)) {
        return 1;
    }
    if (SymbType_is_word(type)) {
        return SymbType_get_word_width(type);
    }
    if (SymbType_is_enum(type)) {
        return enum_bits(llength(SymbType_get_enum_type_values(type)));
    }
    if (SymbType_is_wordarray(type)) {
        bool element_known = false;
        int element = type_bits(SymbType_get_wordarray_subtype(type), &element_known);
        *known = element_known;
        return SymbType_get_wordarray_awidth(type) * element;
    }
    *known = false;
    return 0;
}

// Looks through the variables of the whole symbol table and not just the model layer, stopping at
// the first enumerative one. Compile_encode_variables uses the answer to decide whether the BDD
// encoding can be left out.
bool has_enum_vars(SymbTable_ptr table) {
    SymbTableIter iter;
    for (SymbTable_gen_iter(table, &iter, STT_VAR); !SymbTable_iter_is_end(table, &iter);
         SymbTable_iter_next(table, &iter)) {
        SymbType_ptr type = SymbTable_get_var_type(table, SymbTable_iter_get_symbol(table, &iter));
        if (SymbType_is_enum(type)) {
            return true;
        }
    }
    return false;
}

std::string printed(BrannocEnv_ptr env, node_ptr n) {
    // sprint_node hands over a buffer that has to be released here. Copying it into a string first
    // lets callers measure and keep the text without tracking that memory; a null buffer turns
    // into an empty string.
    char* text = sprint_node(wff_printer(env), n);
    std::string result = text != nullptr ? text : "";
    MMfree(text);
    return result;
}

} // namespace

// Stage checks.

int Compile_check_if_flattening_was_built(BrannocEnv_ptr env, FILE* err) {
    (void)env;
    // Stage flags live in the global `cmps`, not in the environment, which is why `env` goes
    // unused. The stage checks return 0 when the stage is done and 1 when it is not, so the result
    // must not be read as a boolean "was built".
    if (cmp_struct_get_flatten_hrc(cmps)) {
        return 0;
    }
    if (cmp_struct_get_read_model(cmps)) {
        report(err,
               "The hierarchy must be flattened before. Use the \"flatten_hierarchy\" command.\n");
    } else {
        report(err, "A model must be read before. Use the \"read_model\" command.\n");
    }
    return 1;
}

// Encoding builds on flattening, so the earlier stage is tested first. The user then sees the
// first missing command instead of being sent to one that would not work yet.
int Compile_check_if_encoding_was_built(BrannocEnv_ptr env, FILE* err) {
    if (Compile_check_if_flattening_was_built(env, err) != 0) {
        return 1;
    }
    if (cmp_struct_get_encode_variables(cmps)) {
        return 0;
    }
    report(err, "The variables must be built before. Use the \"encode_variables\" command.\n");
    return 1;
}

int Compile_check_if_flat_model_was_built(BrannocEnv_ptr env, FILE* err, bool forced) {
    if (cmp_struct_get_build_flat_model(cmps)) {
        return 0;
    }
    // The cone of influence exemption comes before the flattening test here, so an unforced call
    // succeeds even if nothing has been read. In the boolean and BDD checks below, the earlier
    // stages are tested before the exemption applies.
    if (coi(env) && !forced) {
        return 0;
    }
    if (Compile_check_if_flattening_was_built(env, err) != 0) {
        return 1;
    }
    report(err, "The flat model must be built before (Use the command \"build_flat_model\")\n");
    return 1;
}

// A result of 0 does not prove that a boolean FSM exists: with cone of influence on and `forced`
// false, it means that the variables are encoded and the model may be built later. Code about to
// read ENV_BOOL_FSM needs `forced` set to true.
int Compile_check_if_bool_model_was_built(BrannocEnv_ptr env, FILE* err, bool forced) {
    if (cmp_struct_get_build_bool_model(cmps)) {
        return 0;
    }
    if (Compile_check_if_encoding_was_built(env, err) != 0) {
        return 1;
    }
    if (coi(env) && !forced) {
        return 0;
    }
    report(err, "The boolean model must be built before.\n");
    // Reached with cone of influence on only when `forced` is true, so the hint names the -f
    // option, which makes the build happen in spite of the reduction.
    if (coi(env)) {
        report(err,
               "(Use the command \"build_boolean_model -f\" as Cone Of Influence is enabled.)\n");
    } else {
        report(err, "(Use the command \"build_boolean_model\")\n");
    }
    return 1;
}

// As with the boolean check, an unforced call under cone of influence returns 0 once the variables
// are encoded, even while ENV_BDD_FSM is still empty. Pass `forced` as true before using the
// stored BDD FSM.
int Compile_check_if_model_was_built(BrannocEnv_ptr env, FILE* err, bool forced) {
    if (cmp_struct_get_build_model(cmps)) {
        return 0;
    }
    if (Compile_check_if_encoding_was_built(env, err) != 0) {
        return 1;
    }
    if (coi(env)) {
        if (!forced) {
            return 0;
        }
        report(err, "Model construction was delayed due to the use of Cone Of Influence.\n"
                    "Use the command \"build_model -f\" to force the model construction.\n");
    } else {
        report(err, "A model must be built before. Use the \"build_model\" command.\n");
    }
    return 1;
}

int Compile_check_if_model_layer_is_in_bddenc(BrannocEnv_ptr env, FILE* err) {
    if (Compile_check_if_encoding_was_built(env, err) != 0) {
        return 1;
    }
    auto enc = env_value<BaseEnc_ptr>(env, ENV_BDD_ENCODER);
    // The encoding flag alone is not enough: Compile_encode_variables sets it even when it leaves
    // the model layer out of the BDD encoder. Asking the encoder itself tells the two cases apart.
    if (enc != nullptr && BaseEnc_layer_occurs(enc, kModelLayer)) {
        return 0;
    }
    report(err, "The \"encode_variable\" must be called without the \"-n\" option to construct "
                "the BDD variables.\n");
    return 1;
}

// Construction.

int Compile_encode_variables(BrannocEnv_ptr env, const char* input_order_file,
                             bool bdd_enc_enum_only) {
    // Boolean encoding comes first: its encoder is initialised and given the model layer before
    // the BDD encoding is set up. The construction functions in this section do not run the stage
    // checks, so the caller must have flattened the hierarchy.
    Enc_init_bool_encoding(env);
    BaseEnc_commit_layer(env_value<BaseEnc_ptr>(env, ENV_BOOL_ENCODER), kModelLayer);
    Enc_init_bdd_encoding(env, input_order_file);
    auto table = env_value<SymbTable_ptr>(env, ENV_SYMB_TABLE);
    SymbLayer_ptr model = SymbTable_get_layer(table, kModelLayer);
    // With `bdd_enc_enum_only`, the BDD commit is left out only if the table has no enumerative
    // variable and the model layer declares no constants. One enumerative variable or one constant
    // is enough for the layer to be committed after all.
    bool skip = bdd_enc_enum_only && !has_enum_vars(table) &&
                (model == nullptr || SymbLayer_get_constants_num(model) == 0);
    if (!skip) {
        BaseEnc_commit_layer(env_value<BaseEnc_ptr>(env, ENV_BDD_ENCODER), kModelLayer);
    }
    // Set even when the BDD commit was skipped, because the boolean encoding exists in both cases.
    // Compile_check_if_model_layer_is_in_bddenc covers what this flag does not say.
    cmp_struct_set_encode_variables(cmps);
    return 0;
}

int Compile_create_flat_model(BrannocEnv_ptr env) {
    log_verbose(env, 1, "\nCreating the scalar FSM...\n");
    auto table = env_value<SymbTable_ptr>(env, ENV_SYMB_TABLE);
    // The variable set given to the builder restricts the FSM. Here it holds the variables of the
    // whole model layer, so nothing is reduced; Compile_write_coi_prop_fsm calls the same builder
    // with a cone instead.
    Set_t vars = Set_MakeEmpty();
    SymbLayer_ptr model = SymbTable_get_layer(table, kModelLayer);
    if (model != nullptr) {
        SymbLayerIter iter;
        for (SymbLayer_gen_iter(model, &iter, STT_VAR); !SymbLayer_iter_is_end(model, &iter);
             SymbLayer_iter_next(model, &iter)) {
            // Set_AddMember returns the set to use from then on, so its result has to be assigned
            // back. Dropping it could leave `vars` pointing at an outdated set.
            vars = Set_AddMember(vars, (Set_Element_t)SymbLayer_iter_get_symbol(model, &iter));
        }
    }
    SexpFsm_ptr fsm = FsmBuilder_create_scalar_sexp_fsm(
        env_value<FsmBuilder_ptr>(env, ENV_FSM_BUILDER),
        env_value<FlatHierarchy_ptr>(env, ENV_FLAT_HIERARCHY), vars);
    Set_ReleaseSet(vars);
    BrannocEnv_set_value(env, ENV_SEXP_FSM, fsm);
    log_verbose(env, 1, "Successfully created the scalar FSM\n");
    cmp_struct_set_build_flat_model(cmps);
    return 0;
}

// Needs the variables to be encoded and a scalar FSM stored under ENV_SEXP_FSM. Unlike
// Compile_build_model, it does not create a missing scalar FSM itself.
int Compile_create_boolean_model(BrannocEnv_ptr env) {
    log_verbose(env, 1, "\nCreating the boolean FSM...\n");
    auto table = env_value<SymbTable_ptr>(env, ENV_SYMB_TABLE);
    auto bdd_enc = env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER);
    DDMgr_ptr dd = BddEnc_get_dd_manager(bdd_enc);
    // Dynamic reordering is switched off during the conversion. Its method is remembered here, so
    // that the same one can be enabled again once the new layer has been committed.
    int method = 0;
    bool reordering = dd_reordering_status(dd, &method) == 1;
    if (reordering) {
        dd_autodyn_disable(dd);
    }
    SymbLayer_ptr determ = SymbTable_create_layer(table, kDetermLayer, SYMB_LAYER_POS_DEFAULT);
    // Joining the default class makes the new layer visible to code that walks that class, such as
    // Compile_write_model_flat_bool and the variable reports. The second class lists it as an
    // artifact as well.
    SymbTable_layer_add_to_class(table, kDetermLayer, nullptr);
    SymbTable_layer_add_to_class(table, kDetermLayer, kArtifactsClass);
    auto errors = env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
    BoolSexpFsm_ptr fsm = nullptr;
    ErrorMgr_new_long_jmp(errors);
    try {
        fsm = BoolSexpFsm_create_from_scalar_fsm(env_value<SexpFsm_ptr>(env, ENV_SEXP_FSM), bdd_enc,
                                                 determ);
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        // The layer may be partly filled when the conversion fails. Removing it before the error
        // is reported frees its name, so a later attempt can create the layer again.
        SymbTable_remove_layer(table, determ);
        ErrorMgr_rpterr(errors, nullptr);
    }
    BrannocEnv_set_value(env, ENV_BOOL_FSM, fsm);
    // Both encoders receive the layer only after the conversion, because its symbols are not known
    // before. The scalar-to-boolean step has filled it by now, and committing earlier would
    // present an incomplete layer.
    BaseEnc_commit_layer(env_value<BaseEnc_ptr>(env, ENV_BOOL_ENCODER), kDetermLayer);
    BaseEnc_commit_layer(BASE_ENC(bdd_enc), kDetermLayer);
    if (reordering) {
        dd_autodyn_enable(dd, method);
    }
    cmp_struct_set_build_bool_model(cmps);
    log_verbose(env, 1, "Successfully created the boolean FSM\n");
    return 0;
}

int Compile_build_model(BrannocEnv_ptr env, int partition_method) {
    OptsHandler_ptr opts = options(env);
    // A value of -1 keeps the partition method already set. Another value is written into the
    // options, so it also applies to later builds and not just to this one.
    if (partition_method != -1) {
        set_partition_method(opts, partition_method);
    }
    // The BDD FSM is derived from the scalar one. Creating it on demand lets this function run
    // straight after encoding, and a scalar FSM that is already stored is reused.
    if (BrannocEnv_get_value(env, ENV_SEXP_FSM) == nullptr) {
        Compile_create_flat_model(env);
    }
    log_verbose(env, 1, "\nCreating the BDD FSM...\n");
    auto enc = env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER);
    BddFsm_ptr fsm = FsmBuilder_create_bdd_fsm(env_value<FsmBuilder_ptr>(env, ENV_FSM_BUILDER), enc,
                                               env_value<SexpFsm_ptr>(env, ENV_SEXP_FSM),
                                               get_partition_method(opts));
    BrannocEnv_set_value(env, ENV_BDD_FSM, fsm);
    log_verbose(env, 1, "Successfully created the BDD FSM\n");
    // The trace package is reached through a hook that may not be installed. When it is, it gets
    // the new FSM and its encoder, so that it can set up executors working on them.
    auto registrar = EntryPoints_trace().Trace_register_bdd_executors;
    if (registrar != nullptr) {
        registrar(env, fsm, enc);
    }
    cmp_struct_set_build_model(cmps);
    return 0;
}

// Cones of influence.

node_ptr Compile_remove_assignments(BrannocEnv_ptr env, node_ptr expr) {
    auto exprs = env_value<ExprMgr_ptr>(env, ENV_EXPR_MANAGER);
    if (expr == nullptr) {
        return ExprMgr_true(exprs);
    }
    switch (node_get_type(expr)) {
    case AND:
        return ExprMgr_and(exprs, Compile_remove_assignments(env, car(expr)),
                           Compile_remove_assignments(env, cdr(expr)));
    case EQDEF:
        return ExprMgr_true(exprs);
    // Recursion goes through AND nodes and nothing else. An assignment below another operator is
    // part of a larger condition there, and removing it would change the meaning, so the whole
    // expression is kept.
    default:
        return expr;
    }
}

void Compile_write_coi_prop(BrannocEnv_ptr env, Set_t cone, Set_t props, OStream_ptr stream) {
    int method = get_prop_print_method(options(env));
    const char* verb = "has";
    // An empty set takes this branch as well, which is why membership is tested before the first
    // property is fetched. Two or more properties are numbered from 1 and introduced with "share"
    // instead of "has".
    if (Set_GiveCardinality(props) < 2) {
        OStream_printf(stream, "Propert%s", "y ");
        if (!Set_IsEmpty(props)) {
            Prop_print((Prop_ptr)Set_GetMember(props, Set_GetFirstIter(props)), stream,
                       (PropDb_PrintMethod)method);
        }
    } else {
        verb = "share";
        OStream_printf(stream, "Propert%s", "ies\n");
        int number = 1;
        for (Set_Iterator_t i = Set_GetFirstIter(props); !Set_IsEndIter(i);
             i = Set_GetNextIter(i)) {
            OStream_printf(stream, "\t%d) ", number++);
            Prop_print((Prop_ptr)Set_GetMember(props, i), stream, (PropDb_PrintMethod)method);
            OStream_printf(stream, "\n");
        }
    }
    OStream_printf(stream, "%s COI:\n", verb);
    OStream_printf(stream, "   {\n   ");
    bool first = true;
    for (Set_Iterator_t i = Set_GetFirstIter(cone); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
        // The separator is written before each variable except the first, so the list ends without
        // a trailing comma and an empty cone prints just the two braces.
        if (!first) {
            OStream_printf(stream, ",\n   ");
        }
        first = false;
        OStream_nprintf(stream, wff_printer(env), "%N", (node_ptr)Set_GetMember(cone, i));
    }
    OStream_printf(stream, "\n   }");
    OStream_printf(stream, "\n");
}

void Compile_write_coi_prop_fsm(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy, Set_t cone,
                                Set_t props, OStream_ptr stream) {
    SymbTable_ptr table = FlatHierarchy_get_symb_table(hierarchy);
    array_t* layer_names = SymbTable_get_class_layer_names(table, nullptr);
    NodeMgr_ptr nm = nodes(env);
    FsmBuilder_ptr builder = FsmBuilder_create(env);
    // The cone limits the FSM to the variables the properties depend on. Its hierarchy `h` is read
    // from this FSM, which therefore has to live until the reduced copy `n` has been filled and
    // written.
    SexpFsm_ptr fsm = FsmBuilder_create_scalar_sexp_fsm(builder, hierarchy, cone);
    FlatHierarchy_ptr h = SexpFsm_get_hierarchy(fsm);
    // Assignments are stripped from init, invar and trans because the loop below enters them
    // again, one variable at a time. Leaving them in the constraints as well would state them
    // twice in the written model.
    FlatHierarchy_ptr n = FlatHierarchy_create_from_members(
        table, Compile_remove_assignments(env, FlatHierarchy_get_init(h)),
        Compile_remove_assignments(env, FlatHierarchy_get_invar(h)),
        Compile_remove_assignments(env, FlatHierarchy_get_trans(h)), FlatHierarchy_get_input(h),
        FlatHierarchy_get_justice(h), FlatHierarchy_get_compassion(h));
    // Shared by the normal end and the early return for an unhandled property, so that both
    // release the copy, the FSM and the private builder.
    auto cleanup = [&] {
        FlatHierarchy_destroy(n);
        SexpFsm_destroy(fsm);
        FsmBuilder_destroy(builder);
    };
    for (Set_Iterator_t i = Set_GetFirstIter(cone); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
        auto var = (node_ptr)Set_GetMember(cone, i);
        FlatHierarchy_add_var(n, var);
        // A variable assigned as x is not looked up as init(x) or next(x) as well, since the
        // well-formedness checks count that mix as an error. Without a plain assignment, both keys
        // are tried, and one, both or neither may be found.
        node_ptr assign = FlatHierarchy_lookup_assign(h, var);
        if (assign != nullptr) {
            FlatHierarchy_insert_assign(n, var, assign);
            continue;
        }
        for (int kind : {SMALLINIT, NEXT}) {
            node_ptr key = NodeMgr_find_node(nm, kind, var, nullptr);
            node_ptr value = FlatHierarchy_lookup_assign(h, key);
            if (value != nullptr) {
                FlatHierarchy_insert_assign(n, key, value);
            }
        }
    }
    // The specification lists must start out empty, because the loop below extends whatever the
    // getters return. Each property is put at the head, so a list holds its properties in the
    // reverse of the set's order.
    FlatHierarchy_set_ltlspec(n, nullptr);
    FlatHierarchy_set_spec(n, nullptr);
    FlatHierarchy_set_pslspec(n, nullptr);
    FlatHierarchy_set_compute(n, nullptr);
    FlatHierarchy_set_invarspec(n, nullptr);
    for (Set_Iterator_t i = Set_GetFirstIter(props); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
        auto prop = (Prop_ptr)Set_GetMember(props, i);
        node_ptr expr = Prop_get_expr(prop);
        node_ptr name = Prop_get_name(prop);
        switch (Prop_get_type(prop)) {
        case Prop_Ctl:
            FlatHierarchy_set_spec(n, NodeMgr_cons(nm, NodeMgr_new_node(nm, SPEC, expr, name),
                                                   FlatHierarchy_get_spec(n)));
            break;
        case Prop_Ltl:
            FlatHierarchy_set_ltlspec(n, NodeMgr_cons(nm, NodeMgr_new_node(nm, LTLSPEC, expr, name),
                                                      FlatHierarchy_get_ltlspec(n)));
            break;
        case Prop_Psl:
            FlatHierarchy_set_pslspec(n, NodeMgr_cons(nm, NodeMgr_new_node(nm, PSLSPEC, expr, name),
                                                      FlatHierarchy_get_pslspec(n)));
            break;
        case Prop_Invar:
            FlatHierarchy_set_invarspec(n, NodeMgr_cons(nm,
                                                        NodeMgr_new_node(nm, INVARSPEC, expr, name),
                                                        FlatHierarchy_get_invarspec(n)));
            break;
        case Prop_Compute:
            FlatHierarchy_set_compute(n, NodeMgr_cons(nm, NodeMgr_new_node(nm, COMPUTE, expr, name),
                                                      FlatHierarchy_get_compute(n)));
            break;
        // A property kind without a list of its own cannot be expressed in the output. The
        // property is named on the error stream and the function returns before the writer is
        // called, so no partial module appears.
        default: {
            OStream_ptr err = StreamMgr_get_error_ostream(streams(env));
            OStream_printf(err, "Unhandled property \"");
            Prop_print(prop, err, (PropDb_PrintMethod)get_prop_print_method(options(env)));
            OStream_printf(err, "\"\n");
            cleanup();
            return;
        }
        }
    }
    Compile_WriteRestrictedFlattenModel(env, OStream_get_stream(stream), table, layer_names,
                                        "MODULE main", n, true);
    cleanup();
}

// Writes one model for the union of the cones, where Compile_write_properties_coi writes one per
// group. Prop_NoType accepts every kind of property. If none matches, both sets stay empty and the
// model is written without variables or properties.
void Compile_write_global_coi_fsm(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy, PropType type,
                                  OStream_ptr stream) {
    auto db = env_value<PropDb_ptr>(env, ENV_PROP_DB);
    SymbTable_ptr table = FlatHierarchy_get_symb_table(hierarchy);
    Set_t cone = Set_MakeEmpty();
    Set_t props = Set_MakeEmpty();
    for (int i = 0; i < PropDb_get_size(db); ++i) {
        Prop_ptr prop = PropDb_get_prop_at_index(db, i);
        if (type != Prop_NoType && Prop_get_type(prop) != type) {
            continue;
        }
        Set_t own = Prop_compute_cone(prop, hierarchy, table);
        // The union is kept in `cone`, and the property's own cone is released right after it has
        // been merged. Variables shared by several properties appear once, since these are sets.
        cone = Set_Union(cone, own);
        Set_ReleaseSet(own);
        props = Set_AddMember(props, (Set_Element_t)prop);
    }
    Compile_write_coi_prop_fsm(env, hierarchy, cone, props, stream);
    Set_ReleaseSet(props);
    Set_ReleaseSet(cone);
}

int Compile_write_properties_coi(BrannocEnv_ptr env, FlatHierarchy_ptr hierarchy, PropType type,
                                 bool only_list, const char* prefix) {
    auto db = env_value<PropDb_ptr>(env, ENV_PROP_DB);
    // Properties with the same cone arrive as one pair of cone and property set. The list and
    // everything in it are consumed here, so the loop has to release both sets and the pair
    // itself.
    lsList groups = PropDb_get_coi_grouped_properties(db, hierarchy);
    int written = 0;
    int result = 0;
    lsGeneric item;
    while (lsDelBegin(groups, &item) == LS_OK) {
        auto group = (Pair_ptr)item;
        auto cone = (Set_t)Pair_get_first(group);
        auto all = (Set_t)Pair_get_second(group);
        // Filtering happens after grouping, so a group may end up empty. Such a group writes
        // nothing and uses up no file number: if the second of three groups is empty, the files
        // end in .0 and .1.
        Set_t props = Set_MakeEmpty();
        for (Set_Iterator_t i = Set_GetFirstIter(all); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
            auto prop = (Prop_ptr)Set_GetMember(all, i);
            if (type == Prop_NoType || Prop_get_type(prop) == type) {
                props = Set_AddMember(props, (Set_Element_t)prop);
            }
        }
        // After a file fails to open, the loop keeps running but writes no more. The remaining
        // groups still have to be taken off the list and released, because lsDestroy is given no
        // function to free them.
        if (result == 0 && !Set_IsEmpty(props)) {
            OStream_ptr stream = StreamMgr_get_output_ostream(streams(env));
            FILE* file = nullptr;
            if (prefix != nullptr) {
                std::string name = std::string(prefix) + "." + std::to_string(written);
                file = Utils_open_for_writing(name.c_str(), "w");
                if (file == nullptr) {
                    StreamMgr_print_error(streams(env), "Cannot open file '%s' for writing\n",
                                          name.c_str());
                    result = 1;
                } else {
                    stream = OStream_create(file);
                }
            }
            if (result == 0) {
                if (only_list) {
                    Compile_write_coi_prop(env, cone, props, stream);
                } else {
                    Compile_write_coi_prop_fsm(env, hierarchy, cone, props, stream);
                }
                OStream_flush(stream);
                // The stream is destroyed only if it was created here for a file. Without a prefix
                // it is the shared output stream, which other code goes on using.
                if (file != nullptr) {
                    OStream_destroy(stream);
                }
                ++written;
            }
        }
        Set_ReleaseSet(props);
        Set_ReleaseSet(all);
        Set_ReleaseSet(cone);
        Pair_destroy(group);
    }
    lsDestroy(groups, nullptr);
    return result;
}

// Reports.

int Compile_get_bits(const SymbTable_ptr table, const NodeList_ptr vars) {
    int bits = 0;
    for (ListIter_ptr i = NodeList_get_first_iter(vars); !ListIter_is_end(i);
         i = ListIter_get_next(i)) {
        SymbType_ptr type = SymbTable_get_var_type(table, NodeList_get_elem_at(vars, i));
        bool known = false;
        int count = type_bits(type, &known);
        if (!known) {
            BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(table));
            FILE* err = StreamMgr_get_error_stream(streams(env));
            std::fprintf(err, "**WARNING** Unknown variable type in bit counting: ");
            SymbType_print(type, wff_printer(env), err);
            std::fprintf(err, ".\n");
            continue;
        }
        bits += count;
    }
    return bits;
}

// Turns a type into a node that identifies it. Compile_print_summary compares these nodes by
// pointer, so equal types must give the same node; hence find_node throughout. Word arrays and
// other kinds not listed are reported as an error.
node_ptr Compile_get_var_type(BrannocEnv_ptr env, SymbType_ptr type) {
    NodeMgr_ptr nm = nodes(env);
    if (SymbType_is_boolean(type)) {
        return NodeMgr_find_node(nm, BOOLEAN, nullptr, nullptr);
    }
    if (SymbType_is_enum(type)) {
        // Two variables can have equal value lists built separately. Normalising the list first
        // brings both to the same node, so that they are counted as one type in the summary.
        auto normalizer = env_value<MasterNormalizer_ptr>(env, ENV_NODE_NORMALIZER);
        return NodeMgr_find_node(
            nm, SCALAR,
            MasterNormalizer_normalize_node(normalizer, SymbType_get_enum_type_values(type)),
            nullptr);
    }
    if (SymbType_is_integer(type)) {
        return NodeMgr_find_node(nm, INT, nullptr, nullptr);
    }
    if (SymbType_is_real(type)) {
        return NodeMgr_find_node(nm, REAL, nullptr, nullptr);
    }
    if (SymbType_is_word(type)) {
        return NodeMgr_find_node(nm, SymbType_is_signed_word(type) ? SIGNED_WORD : UNSIGNED_WORD,
                                 NODE_FROM_INT(SymbType_get_word_width(type)), nullptr);
    }
    ErrorMgr_rpterr(env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER), "Unsupported type found.");
    return nullptr;
}

// Prints a type node made by Compile_get_var_type, followed by a newline. `limit` bounds the text
// of an enumeration's values, without the braces, and 0 means no bound. Other types ignore it.
void Compile_print_type(BrannocEnv_ptr env, OStream_ptr stream, node_ptr type, int limit) {
    switch (node_get_type(type)) {
    case BOOLEAN:
        OStream_printf(stream, "boolean\n");
        return;
    case INT:
        OStream_printf(stream, "integer\n");
        return;
    case REAL:
        OStream_printf(stream, "real\n");
        return;
    case UNSIGNED_WORD:
        OStream_printf(stream, "unsigned word[%d]\n", NODE_TO_INT(car(type)));
        return;
    case SIGNED_WORD:
        OStream_printf(stream, "signed word[%d]\n", NODE_TO_INT(car(type)));
        return;
    case SCALAR:
        break;
    default:
        ErrorMgr_rpterr(env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER), "Unsupported type found.");
        return;
    }
    std::vector<std::string> texts;
    for (node_ptr l = car(type); l != nullptr; l = cdr(l)) {
        texts.push_back(printed(env, car(l)));
    }
    size_t count = texts.size();
    size_t visible = count;
    // With limit 71 and ten values of 10 characters, each takes 12 with its separator, and the
    // sixth brings the length to 72. Values are then dropped until at most 71 - 19 = 52 remain: 60
    // is too long, 48 fits. Four values are printed, followed by "(other 6 values)".
    if (limit != 0) {
        long length = 0;
        for (size_t i = 0; i < count; ++i) {
            length += (long)texts[i].size() + (i + 1 < count ? 2 : 0);
            if (length > limit) {
                size_t taken = i + 1;
                while (taken > 0 && length > limit - 19) {
                    --taken;
                    length -= (long)texts[taken].size() + 2;
                }
                visible = taken;
                break;
            }
        }
    }
    OStream_printf(stream, "{");
    for (size_t i = 0; i < visible; ++i) {
        OStream_printf(stream, "%s", texts[i].c_str());
        // Compares with the full count and not with the visible one, so a shortened list has a
        // comma after its last shown value, ahead of the "(other ...)" note.
        if (i + 1 != count) {
            OStream_printf(stream, ", ");
        }
    }
    if (visible < count) {
        OStream_printf(stream, "(other %d values)", (int)(count - visible));
    }
    OStream_printf(stream, "}\n");
}

void Compile_print_summary(BrannocEnv_ptr env, OStream_ptr stream, SymbTable_ptr table,
                           NodeList_ptr vars, const char* title, bool limited) {
    OStream_printf(stream, "Number of %s: %d\n", title, NodeList_get_length(vars));
    // The map is keyed by pointer, and its order would depend on memory addresses. This vector
    // keeps the types in the order they are first met, which ties the output to the variable
    // order.
    std::vector<node_ptr> order;
    std::map<node_ptr, int> counts;
    for (ListIter_ptr i = NodeList_get_first_iter(vars); !ListIter_is_end(i);
         i = ListIter_get_next(i)) {
        node_ptr type =
            Compile_get_var_type(env, SymbTable_get_var_type(table, NodeList_get_elem_at(vars, i)));
        if (counts[type]++ == 0) {
            order.push_back(type);
        }
    }
    for (node_ptr type : order) {
        OStream_printf(stream, " %4d: ", counts[type]);
        Compile_print_type(env, stream, type, limited ? 71 : 0);
    }
}

void Compile_show_vars(BrannocEnv_ptr env, bool total_only, bool defs_only, bool no_stats,
                       bool state, bool frozen, bool input, OStream_ptr stream, bool verbose) {
    auto table = env_value<SymbTable_ptr>(env, ENV_SYMB_TABLE);
    unsigned int mask =
        (state ? STT_STATE_VAR : 0) | (frozen ? STT_FROZEN_VAR : 0) | (input ? STT_INPUT_VAR : 0);
    // `total_only` wins over `defs_only` if both are set, and either one replaces the full report.
    // `total_only` summarises the kinds chosen by the three flags together, as one group.
    if (total_only) {
        NodeList_ptr list = to_list(default_class_vars(table, mask));
        Compile_print_summary(env, stream, table, list, "all selected variables", !verbose);
        NodeList_destroy(list);
        return;
    }
    if (defs_only) {
        TypeChecker_ptr checker = SymbTable_get_type_checker(table);
        OStream_inc_indent_size(stream);
        SymbTableIter iter;
        for (SymbTable_gen_iter(table, &iter, STT_DEFINE); !SymbTable_iter_is_end(table, &iter);
             SymbTable_iter_next(table, &iter)) {
            node_ptr define = SymbTable_iter_get_symbol(table, &iter);
            OStream_nprintf(stream, wff_printer(env), "%N : ", define);
            // SymbType_print writes to the FILE beneath the stream and bypasses the stream itself.
            // Flushing first makes sure the name comes out before its type.
            OStream_flush(stream);
            SymbType_print(TypeChecker_get_expression_type(checker, define, nullptr),
                           wff_printer(env), OStream_get_stream(stream));
            OStream_printf(stream, "\n");
        }
        OStream_dec_indent_size(stream);
        return;
    }
    std::vector<node_ptr> selected = default_class_vars(table, mask);
    if (!no_stats) {
        // These three summaries ignore the state, frozen and input flags and cover each kind in
        // full. The flags affect just the listing and the bit totals further down, so the figures
        // can differ when a kind is left out.
        NodeList_ptr inputs = to_list(default_class_vars(table, STT_INPUT_VAR));
        NodeList_ptr states = to_list(default_class_vars(table, STT_STATE_VAR));
        NodeList_ptr frozens = to_list(default_class_vars(table, STT_FROZEN_VAR));
        Compile_print_summary(env, stream, table, inputs, "Input Variables", !verbose);
        Compile_print_summary(env, stream, table, states, "State Variables", !verbose);
        Compile_print_summary(env, stream, table, frozens, "Frozen Variables", !verbose);
        NodeList_destroy(inputs);
        NodeList_destroy(states);
        NodeList_destroy(frozens);
    }
    NodeList_ptr fbits = NodeList_create();
    NodeList_ptr ibits = NodeList_create();
    NodeList_ptr sbits = NodeList_create();
    OStream_inc_indent_size(stream);
    for (node_ptr var : selected) {
        std::string name = printed(env, var);
        OStream_printf(stream, "%s : ", name.c_str());
        // A long name leaves less room for the type: a name of 20 characters leaves 57. From 77
        // characters on the result is 0 or negative, and 0 would mean "no bound" to
        // Compile_print_type, so 1 is passed instead, which cuts an enumeration down to its count.
        int limit = verbose ? 0 : 77 - (int)name.size();
        Compile_print_type(env, stream,
                           Compile_get_var_type(env, SymbTable_get_var_type(table, var)),
                           limit > 0 || verbose ? limit : 1);
        OStream_printf(stream, "\n");
        // Sorts the variable into one of three lists so that the bits can be totalled by kind.
        // State variables are what is left after the frozen and input tests.
        if (SymbTable_is_symbol_frozen_var(table, var)) {
            NodeList_append(fbits, var);
        } else if (SymbTable_is_symbol_input_var(table, var)) {
            NodeList_append(ibits, var);
        } else {
            NodeList_append(sbits, var);
        }
    }
    OStream_dec_indent_size(stream);
    if (!no_stats) {
        int f = Compile_get_bits(table, fbits);
        int i = Compile_get_bits(table, ibits);
        int s = Compile_get_bits(table, sbits);
        OStream_printf(stream, "Number of bits: %d (%d frozen, %d input, %d state)\n", f + i + s, f,
                       i, s);
    }
    NodeList_destroy(fbits);
    NodeList_destroy(ibits);
    NodeList_destroy(sbits);
}

void Compile_print_predicates(BrannocEnv_ptr env) {
    auto table = env_value<SymbTable_ptr>(env, ENV_SYMB_TABLE);
    auto hierarchy = env_value<FlatHierarchy_ptr>(env, ENV_FLAT_HIERARCHY);
    NodeMgr_ptr nm = nodes(env);
    PredicateNormaliser_ptr normaliser = PredicateNormaliser_create(table);
    // One set collects the predicates from all sources, so a predicate found both in a constraint
    // and in an assignment is printed once. It is passed by address because adding members can
    // replace the set.
    Set_t preds = Set_MakeEmpty();
    for (node_ptr part :
         {FlatHierarchy_get_init(hierarchy), FlatHierarchy_get_invar(hierarchy),
          FlatHierarchy_get_trans(hierarchy), FlatHierarchy_get_input(hierarchy),
          FlatHierarchy_get_justice(hierarchy), FlatHierarchy_get_compassion(hierarchy)}) {
        PredicateNormaliser_get_predicates_only(
            normaliser, &preds, PredicateNormaliser_normalise_expr(normaliser, part));
    }
    for (node_ptr var : default_class_vars(table, STT_VAR)) {
        // Assignments are stored apart from the constraints, under x, init(x) or next(x). Each one
        // found is turned into an equation of key and value, so that its predicates are gathered
        // in the same way as those of a constraint.
        node_ptr keys[] = {var, NodeMgr_find_node(nm, SMALLINIT, var, nullptr),
                           NodeMgr_find_node(nm, NEXT, var, nullptr)};
        for (node_ptr key : keys) {
            node_ptr assign = FlatHierarchy_lookup_assign(hierarchy, key);
            if (assign == nullptr) {
                continue;
            }
            node_ptr eq = NodeMgr_find_node(nm, EQDEF, key, assign);
            PredicateNormaliser_get_predicates_only(
                normaliser, &preds, PredicateNormaliser_normalise_expr(normaliser, eq));
        }
    }
    StreamMgr_ptr s = streams(env);
    StreamMgr_print_output(s, "\nFSM consists of the following Predicates:\n");
    for (Set_Iterator_t i = Set_GetFirstIter(preds); !Set_IsEndIter(i); i = Set_GetNextIter(i)) {
        StreamMgr_nprint_output(s, wff_printer(env), "%N", (node_ptr)Set_GetMember(preds, i));
        StreamMgr_print_output(s, "\n\n");
    }
    Set_ReleaseSet(preds);
    PredicateNormaliser_destroy(normaliser);
}

// Either part can be left out: a null FSM skips the BDD figures, and the predicates depend on
// `print_preds` alone. They go to the environment's output stream, not to `out`.
int Compile_print_fsm_stats(BrannocEnv_ptr env, BddFsm_ptr fsm, FILE* out, bool print_preds) {
    if (fsm != nullptr) {
        OStream_ptr stream = OStream_create(out);
        BddFsm_print_info(fsm, stream);
        OStream_destroy_safe(stream);
    }
    if (print_preds) {
        Compile_print_predicates(env);
    }
    return 0;
}

int Compile_print_usage(BrannocEnv_ptr env, OStream_ptr stream) {
    std::string line(70, '#');
    OStream_printf(stream, "%s\n", line.c_str());
    // The CPU statistics are written directly to the underlying FILE, so the header line is
    // flushed first to keep it above them.
    OStream_flush(stream);
    util_print_cpu_stats(OStream_get_stream(stream));
    OStream_printf(stream, "%s\n", line.c_str());
    OStream_printf(stream, "BDD statistics\n");
    OStream_printf(stream, "--------------------\n");
    OStream_printf(stream, "BDD nodes allocated: %d\n",
                   get_dd_nodes_allocated(env_value<DDMgr_ptr>(env, ENV_DD_MGR)));
    OStream_printf(stream, "--------------------\n");
    StreamMgr_ptr s = streams(env);
    // Must come before the model check. Under cone of influence, an unforced check returns 0 even
    // if no BDD FSM is stored, and the last branch would then hand a null FSM to
    // BddFsm_print_info.
    if (coi(env)) {
        StreamMgr_print_error(s, "WARNING: Model Statistics is not currently available\n");
        StreamMgr_print_error(s, "if cone of influence reduction has been enabled.\n");
    } else if (Compile_check_if_model_was_built(env, nullptr, false) != 0) {
        StreamMgr_print_error(
            s, "The BddFsm has not been built. Use the command \"go\" to build it.\n");
    } else {
        BddFsm_print_info(env_value<BddFsm_ptr>(env, ENV_BDD_FSM), stream);
    }
    return 0;
}

// `out` is where the model goes; `output_file` serves only the log message, with null shown as
// "stdout". Needs the boolean FSM to be stored under ENV_BOOL_FSM. Returns 0 on success and 1 if
// an error is raised while writing.
int Compile_write_model_flat_bool(BrannocEnv_ptr env, const char* output_file, FILE* out) {
    OptsHandler_ptr opts = options(env);
    if (opt_verbose_level_gt(opts, 0)) {
        Logger_log(env_value<Logger_ptr>(env, ENV_LOGGER),
                   "Writing boolean model into file \"%s\"..",
                   output_file != nullptr ? output_file : "stdout");
    }
    auto errors = env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
    auto bdd_enc = env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER);
    auto bool_enc = env_value<BoolEnc_ptr>(env, ENV_BOOL_ENCODER);
    int result = 0;
    NodeList_ptr layers = NodeList_create();
    ErrorMgr_new_long_jmp(errors);
    try {
        SymbTable_ptr table = BaseEnc_get_symb_table(BASE_ENC(bool_enc));
        array_t* names = SymbTable_get_class_layer_names(table, nullptr);
        for (int i = 0; names != nullptr && i < array_n(names); ++i) {
            const char* name = array_fetch(const char*, names, i);
            if (BaseEnc_layer_occurs(BASE_ENC(bool_enc), name)) {
                NodeList_append(layers, (node_ptr)SymbTable_get_layer(table, name));
            }
            // A scalar layer can have a companion that holds the boolean variables encoding its
            // values. Both are written. The companion may also be listed in the class by itself,
            // so the membership test keeps it from being added twice.
            const char* bool_name = BoolEnc_scalar_layer_to_bool_layer(bool_enc, name);
            SymbLayer_ptr bool_layer = SymbTable_get_layer(table, bool_name);
            if (bool_layer != nullptr && BaseEnc_layer_occurs(BASE_ENC(bool_enc), bool_name) &&
                !NodeList_belongs_to(layers, (node_ptr)bool_layer)) {
                NodeList_append(layers, (node_ptr)bool_layer);
            }
        }
        Compile_WriteBoolModel(env, out, bdd_enc, layers, "MODULE main",
                               env_value<BoolSexpFsm_ptr>(env, ENV_BOOL_FSM), true);
        const char* order_file = get_output_order_file(opts);
        // The ordering is dumped only if reordering has changed it, a file is configured and the
        // model is not going to the standard output stream. The count is reset after the message
        // has used it, so the next write does not dump again without a new reordering.
        if (BddEnc_get_reordering_count(bdd_enc) > 0 && order_file != nullptr &&
            out != StreamMgr_get_output_stream(streams(env))) {
            BddEnc_write_var_ordering(bdd_enc, order_file, opt_write_order_dumps_bits(opts));
            StreamMgr_print_error(streams(env),
                                  "%d reordering(s) occurred. Dumped variable ordering to '%s'\n",
                                  BddEnc_get_reordering_count(bdd_enc), order_file);
            BddEnc_reset_reordering_count(bdd_enc);
        }
        if (opt_verbose_level_gt(opts, 0)) {
            Logger_log(env_value<Logger_ptr>(env, ENV_LOGGER), ".. done.\n");
        }
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        result = 1;
    }
    // Reached after success and after a caught error alike, so the list is released and the output
    // flushed in both cases. The layers themselves stay with the symbol table.
    NodeList_destroy(layers);
    std::fflush(out);
    return result;
}
