#ifndef CORE_UTILS_ENTRY_POINTS_H
#define CORE_UTILS_ENTRY_POINTS_H

// Entry points of packages that sit above the runtime (or are built after it) and that the
// runtime must call: the error manager prints nodes and makes failure nodes, the streams print
// "%N", the core options react to decision-diagram, trace and SAT settings. Each providing
// package fills its record when it starts; a record is process-wide because the functions are
// the same for every environment. Calling an entry point that no package has set is a wiring
// fault and ends the process as unreachable code.

#include "core/utils/handles.h"
#include "core/utils/list.h"

#include <cstdio>

// Node package: node records, hash-consing and printing.
struct NodePkgEntryPoints {
    node_ptr (*NodeMgr_find_node)(NodeMgr_ptr mgr, int type, node_ptr left, node_ptr right);
    node_ptr (*NodeMgr_cons)(NodeMgr_ptr mgr, node_ptr car, node_ptr cdr);
    int (*node_get_type)(node_ptr n);
    int (*node_get_lineno)(node_ptr n);
    node_ptr (*car)(node_ptr n);
    node_ptr (*cdr)(node_ptr n);
    // 1 on success, 0 on failure.
    int (*print_node)(MasterPrinter_ptr printer, FILE* file, node_ptr n);
    // A new text the caller frees, or null when printing failed.
    char* (*sprint_node)(MasterPrinter_ptr printer, node_ptr n);
};

// Start-up package: tool data, data directory and preprocessors.
struct CInitEntryPoints {
    const char* (*BrannocCore_get_bug_report_message)(void);
    // A new text the caller frees.
    char* (*CInit_BrannocObtainLibrary)(void);
    const char* (*get_preprocessor_filename)(BrannocEnv_ptr env, const char* name);
    // The command that runs the preprocessor, or null for an unknown name.
    const char* (*get_preprocessor_call)(BrannocEnv_ptr env, const char* name);
};

// Compiler: identifiers.
struct CompileEntryPoints {
    // The shared ATOM of the text, interned in the environment's string manager.
    node_ptr (*sym_intern)(BrannocEnv_ptr env, const char* text);
    // Records in the process-wide model-build flags that a model has been read.
    void (*cmp_struct_set_read_model)(void);
    // The static variable order: the flat model's symbol table, the booleanisation test and the
    // clusters of variables that occur together in the model's predicates.
    SymbTable_ptr (*FlatHierarchy_get_symb_table)(FlatHierarchy_ptr hierarchy);
    bool (*Compile_is_expr_booleanizable)(SymbTable_ptr table, node_ptr expr,
                                          bool word_unbooleanizable, hash_ptr memo);
    PredicateExtractor_ptr (*PredicateExtractor_create)(SymbTable_ptr table, bool use_approx);
    void (*PredicateExtractor_compute_preds_from_hierarchy)(PredicateExtractor_ptr self,
                                                            FlatHierarchy_ptr hierarchy);
    // The variables that occur together with the variable in predicates, or null; owned by the
    // extractor.
    Set_t (*PredicateExtractor_get_var_cluster)(PredicateExtractor_ptr self, node_ptr var);
    void (*PredicateExtractor_destroy)(PredicateExtractor_ptr self);
    // Writes the flat model of the hierarchy, with the symbols of the named layers (an
    // array_t of texts), under the module header, to an open file.
    void (*Compile_WriteFlattenModel)(BrannocEnv_ptr env, FILE* out, SymbTable_ptr table,
                                      const struct array_t* layer_names, const char* header,
                                      FlatHierarchy_ptr hierarchy, bool force_flattening);
};

// Symbol table, type checker and flattener, as the expression manager and the wff package ask
// them about declarations, types and constant values. The symbol-table package fills the record
// when it starts; a symbol table is an EnvObject of the environment it was made in.
struct SymbTableEntryPoints {
    bool (*SymbTable_is_symbol_constant)(SymbTable_ptr table, node_ptr name);
    bool (*SymbTable_is_symbol_frozen_var)(SymbTable_ptr table, node_ptr name);
    // The table's own resolution record, overwritten by the next resolution.
    ResolveSymbol_ptr (*SymbTable_resolve_symbol)(SymbTable_ptr table, node_ptr name,
                                                  node_ptr context);
    node_ptr (*ResolveSymbol_get_resolved_name)(ResolveSymbol_ptr resolved);
    // A SymbCategory: 0 invalid, 1 constant, 2 frozen, 3 state, 4 input variable, 5 to 11
    // expressions over state, input and next values, 13 function, 14 parameter, 16 variable
    // array (12 and 15 are never produced).
    int (*SymbTable_get_symbol_category)(SymbTable_ptr table, node_ptr name);
    TypeChecker_ptr (*SymbTable_get_type_checker)(SymbTable_ptr table);
    SymbType_ptr (*TypeChecker_get_expression_type)(TypeChecker_ptr checker, node_ptr expr,
                                                    node_ptr context);
    bool (*TypeChecker_is_expression_type_checked)(TypeChecker_ptr checker, node_ptr expr,
                                                   node_ptr context);
    bool (*SymbType_is_boolean)(SymbType_ptr type);
    bool (*SymbType_is_integer)(SymbType_ptr type);
    bool (*SymbType_is_word)(SymbType_ptr type);
    bool (*SymbType_is_unsigned_word)(SymbType_ptr type);
    bool (*SymbType_is_set)(SymbType_ptr type);
    int (*SymbType_get_word_width)(SymbType_ptr type);
    // A NUMBER, NUMBER_UNSIGNED_WORD or NUMBER_SIGNED_WORD, or null.
    node_ptr (*CompileFlatten_resolve_number)(SymbTable_ptr table, node_ptr expr, node_ptr context);
};

// Flattener and anonymizers, as the symbol table asks them for flattened definitions and
// anonymous names. The flattening package fills the record when it starts.
struct FlattenerEntryPoints {
    // The definition of a fully qualified DEFINE name, flattened (DEFINEs expanded when asked).
    node_ptr (*Flatten_GetDefinition)(SymbTable_ptr table, node_ptr name, bool expand);
    // Forgets what flattening remembers about the symbol.
    void (*Flatten_remove_symbol_info)(BrannocEnv_ptr env, node_ptr name);
    node_ptr (*Compile_FlattenSexp)(SymbTable_ptr table, node_ptr expr, node_ptr context);
    node_ptr (*Compile_FlattenSexpExpandDefine)(SymbTable_ptr table, node_ptr expr,
                                                node_ptr context);
    // The expression with every identifier replaced by its anonymous image.
    node_ptr (*NodeAnonymizerBase_map_expr)(NodeAnonymizerBase_ptr anonymizer, node_ptr expr);
};

// Model scanner: its current line number variable. Until the scanner registers it, the runtime
// keeps the line in a variable of its own.
struct ParserEntryPoints {
    int* brannoc_yylineno;
    // PSL reader: parses the words that are not null as one property; 0 and the tree on success.
    int (*Parser_read_psl_from_string)(BrannocEnv_ptr env, int argc, const char** argv,
                                       node_ptr* result);
    // Identifier-list reader, as the FSM builder reads a transition variable order. A syntax
    // error goes through the error manager; the list read is the parser's own.
    ParserIdList_ptr (*ParserIdList_create)(BrannocEnv_ptr env);
    void (*ParserIdList_parse_from_file)(ParserIdList_ptr parser, FILE* file);
    NodeList_ptr (*ParserIdList_get_id_list)(ParserIdList_ptr parser);
    void (*ParserIdList_destroy)(ParserIdList_ptr parser);
};

// Decision-diagram manager and BDD encodings.
struct DdEncEntryPoints {
    void (*dd_autodyn_enable)(DDMgr_ptr mgr, int method);
    void (*dd_autodyn_disable)(DDMgr_ptr mgr);
    int (*StringConvertToDynOrderType)(const char* name);
    const char* (*DynOrderTypeConvertToString)(int method);
    const char* (*Enc_vars_ord_to_string)(int order);
    void (*print_spec)(OStream_ptr stream, Prop_ptr prop, int print_method);
    // What booleanisation asks of an encoding.
    void (*add_free)(DDMgr_ptr mgr, add_ptr add);
    SymbTable_ptr (*BaseEnc_get_symb_table)(BaseEnc_ptr enc);
    TypeChecker_ptr (*BaseEnc_get_type_checker)(BaseEnc_ptr enc);
    BoolEnc_ptr (*BoolEncClient_get_bool_enc)(BoolEncClient_ptr enc);
    node_ptr (*BoolEnc_get_var_encoding)(BoolEnc_ptr enc, node_ptr var);
    // A referenced ADD of the expression in the context.
    add_ptr (*BddEnc_expr_to_add)(BddEnc_ptr enc, node_ptr expr, node_ptr context);
    // The expression of the ADD; a leaf holding several values becomes a choice over fresh
    // Boolean variables declared in the layer, or their UNION without a layer.
    node_ptr (*BddEnc_add_to_expr)(BddEnc_ptr enc, add_ptr add, SymbLayer_ptr det_layer);
    // The global BDD encoding; once it returns it owns the order groups.
    BddEnc_ptr (*BddEnc_create)(SymbTable_ptr table, BoolEnc_ptr bool_enc,
                                VarsHandler_ptr vars_handler, OrdGroups_ptr groups);
    void (*BddEnc_destroy)(BddEnc_ptr enc);
    void (*BddEnc_clean_evaluation_cache)(BddEnc_ptr enc);
};

// SAT solvers and bounded model checking.
struct SatBmcEntryPoints {
    const char* (*Sat_NormalizeSatSolverName)(const char* name);
    void (*Sat_PrintAvailableSolvers)(FILE* file);
    void (*Bmc_Utils_ConvertLoopFromInteger)(int loop, char* buffer, int size);
    // The invariant engines the BDD invariant check hands over to. The property is a Boolean
    // expression; a trace built for the caller goes to *trace. Induction answers 0 (holds), 2
    // (the step fails) or 3 (no SAT solver); Een-Sorensson 0 (holds), 1 (violated), 2 (undecided
    // within max_k) or 3 (no SAT solver).
    int (*Bmc_induction_algorithm)(BrannocEnv_ptr env, BeFsm_ptr be_fsm, node_ptr property,
                                   Trace_ptr* trace, NodeList_ptr symbols);
    int (*Bmc_een_sorensson_algorithm_without_dump)(BrannocEnv_ptr env, BeFsm_ptr be_fsm,
                                                    BoolSexpFsm_ptr bool_fsm, node_ptr property,
                                                    int max_k, bool use_extra_step,
                                                    Trace_ptr* trace);
    // The tool's batch run in BMC mode: the set-up of bounded model checking (0 on success), and
    // the check of one LTL, LTL-like PSL or invariant property with the length of option
    // "bmc_length" and the loop of "bmc_loopback".
    int (*Bmc_batch_setup)(BrannocEnv_ptr env);
    void (*Bmc_batch_check_property)(BrannocEnv_ptr env, Prop_ptr prop);
};

// Properties and traces, and the property operations that the BDD checks of properties use.
// Statuses are 0 none, 1 unchecked, 2 true, 3 false, 4 number.
struct PropTraceEntryPoints {
    void (*Prop_print_db)(Prop_ptr prop, OStream_ptr stream, int format);
    bool (*TracePkg_set_default_trace_plugin)(TraceMgr_ptr mgr, int plugin);
    // 101 none, 102 CTL, 103 LTL, 104 PSL, 105 invariant, 106 quantitative, 107 COMPID.
    int (*Prop_get_type)(Prop_ptr prop);
    node_ptr (*Prop_get_expr)(Prop_ptr prop);
    // The formula in core form, possibly in a CONTEXT node.
    node_ptr (*Prop_get_expr_core)(Prop_ptr prop);
    // "NoType", "CTL", "LTL", "PSL", "Invar" or "Quantitative".
    const char* (*Prop_get_type_as_string)(Prop_ptr prop);
    // The property in a print format (0 formula, 1 truncated, 2 index, 3 name).
    void (*Prop_print)(Prop_ptr prop, OStream_ptr stream, int method);
    // The property's machines, null when not set; owned by the property.
    SexpFsm_ptr (*Prop_get_scalar_sexp_fsm)(Prop_ptr prop);
    BoolSexpFsm_ptr (*Prop_get_bool_sexp_fsm)(Prop_ptr prop);
    BddFsm_ptr (*Prop_get_bdd_fsm)(Prop_ptr prop);
    BeFsm_ptr (*Prop_get_be_fsm)(Prop_ptr prop);
    // The machine to check the property on, built when needed (after the cone of influence when
    // that option is on); owned by the property.
    BddFsm_ptr (*Prop_compute_ground_bdd_fsm)(BrannocEnv_ptr env, Prop_ptr prop);
    BeFsm_ptr (*Prop_compute_ground_be_fsm)(BrannocEnv_ptr env, Prop_ptr prop);
    // The verdict: the trace number is the trace manager's index plus one, 0 for none.
    int (*Prop_get_status)(Prop_ptr prop);
    void (*Prop_set_status)(Prop_ptr prop, int status);
    int (*Prop_get_trace)(Prop_ptr prop);
    void (*Prop_set_trace)(Prop_ptr prop, int trace);
    void (*Prop_set_number)(Prop_ptr prop, int number);
    void (*Prop_set_number_infinite)(Prop_ptr prop);
    void (*Prop_set_number_undefined)(Prop_ptr prop);
    // A new unchecked property of the formula and kind, and its destruction.
    Prop_ptr (*Prop_create_partial)(BrannocEnv_ptr env, node_ptr formula, int kind);
    void (*Prop_destroy)(Prop_ptr prop);
    // Whether the invariant's value depends on inputs or next values (then it is checked on the
    // transitions).
    bool (*Prop_invariant_reads_transitions)(Prop_ptr prop, BddEnc_ptr enc);
    // Runs the check of the property's kind when it is unchecked.
    void (*Prop_verify)(Prop_ptr prop);
    bool (*Prop_is_psl_ltl)(Prop_ptr prop);
    // 0 when of that kind, else 1 after a message.
    int (*Prop_check_type)(Prop_ptr prop, int kind);
    // The rewriter of a property (machine mask: 1 scalar, 2 Boolean, 4 BDD, 8 BE) and the
    // property to check, which is the given one unless it needs rewriting (then a new property
    // over monitor variables).
    Prop_Rewriter_ptr (*Prop_Rewriter_create)(BrannocEnv_ptr env, Prop_ptr prop, int method,
                                              int flag, int fsm_mask, BddEnc_ptr enc);
    Prop_ptr (*Prop_Rewriter_rewrite)(Prop_Rewriter_ptr rewriter);
    // Copies status and trace number of the rewritten property to the given one.
    void (*Prop_Rewriter_update_original_property)(Prop_Rewriter_ptr rewriter);
    Prop_ptr (*Prop_Rewriter_get_original_property)(Prop_Rewriter_ptr rewriter);
    void (*Prop_Rewriter_destroy)(Prop_Rewriter_ptr rewriter);
    // A new list of the database's properties of the kind, in checking order.
    lsList (*PropDb_prepare_prop_list)(PropDb_ptr db, int kind);
    // Null past the end.
    Prop_ptr (*PropDb_get_prop_at_index)(PropDb_ptr db, int index);
    // Verifies every property of the kind in index order, or in the database's cone order.
    void (*PropDb_verify_all_type)(PropDb_ptr db, int kind);
    void (*PropDb_ordered_verify_all_type)(PropDb_ptr db, FlatHierarchy_ptr hierarchy, int kind);
};

// The SMT add-on's reader of the solver's own formula text. Handles are passed as the solver
// handles' representations: (environment, text) -> term, null when the parse fails.
struct ZentReaderEntryPoints {
    void* (*zent_from_zent_string)(void* env, const char* text);
};

// Hierarchy package: the tree of module instances that flattening mirrors, one node per
// instance. The hierarchy package fills the record when it starts. Items are the unflattened
// nodes as written: expressions, property nodes, CONS(name, body) for DEFINEs and array
// DEFINEs, CONS(name, type expression) for variables and functions, ASSIGN(variable,
// expression) for assignments, a CONS list for constants.
struct HrcEntryPoints {
    HrcNode_ptr (*HrcNode_create)(BrannocEnv_ptr env);
    void (*HrcNode_set_symbol_table)(HrcNode_ptr self, SymbTable_ptr table);
    void (*HrcNode_set_name)(HrcNode_ptr self, node_ptr module_name);
    void (*HrcNode_set_lineno)(HrcNode_ptr self, int line);
    void (*HrcNode_set_instance_name)(HrcNode_ptr self, node_ptr instance_name);
    void (*HrcNode_set_parent)(HrcNode_ptr self, HrcNode_ptr parent);
    void (*HrcNode_add_child_hrc_node)(HrcNode_ptr self, HrcNode_ptr child);
    HrcNode_ptr (*HrcNode_get_parent)(HrcNode_ptr self);
    bool (*HrcNode_is_root)(HrcNode_ptr self);
    // The mark of an unusable tree is the value -1.
    void (*HrcNode_set_undef)(HrcNode_ptr self, void* undef);
    void* (*HrcNode_get_undef)(HrcNode_ptr self);
    void (*HrcNode_destroy_recur)(HrcNode_ptr self);
    // Lists of (parameter . NULL) cells.
    void (*HrcNode_replace_formal_parameters)(HrcNode_ptr self, node_ptr formals);
    void (*HrcNode_replace_actual_parameters)(HrcNode_ptr self, node_ptr actuals);
    void (*HrcNode_add_trans_expr)(HrcNode_ptr self, node_ptr expr);
    void (*HrcNode_add_init_expr)(HrcNode_ptr self, node_ptr expr);
    void (*HrcNode_add_invar_expr)(HrcNode_ptr self, node_ptr expr);
    void (*HrcNode_add_justice_expr)(HrcNode_ptr self, node_ptr expr);
    // CONS(p, q).
    void (*HrcNode_add_compassion_expr)(HrcNode_ptr self, node_ptr expr);
    void (*HrcNode_add_ctl_property_expr)(HrcNode_ptr self, node_ptr prop);
    void (*HrcNode_add_ltl_property_expr)(HrcNode_ptr self, node_ptr prop);
    void (*HrcNode_add_psl_property_expr)(HrcNode_ptr self, node_ptr prop);
    void (*HrcNode_add_invar_property_expr)(HrcNode_ptr self, node_ptr prop);
    void (*HrcNode_add_compute_property_expr)(HrcNode_ptr self, node_ptr prop);
    void (*HrcNode_add_define)(HrcNode_ptr self, node_ptr define);
    void (*HrcNode_add_array_define)(HrcNode_ptr self, node_ptr define);
    void (*HrcNode_add_constants)(HrcNode_ptr self, node_ptr constants);
    void (*HrcNode_add_state_variable)(HrcNode_ptr self, node_ptr var);
    void (*HrcNode_add_frozen_variable)(HrcNode_ptr self, node_ptr var);
    void (*HrcNode_add_input_variable)(HrcNode_ptr self, node_ptr var);
    void (*HrcNode_add_frozen_function)(HrcNode_ptr self, node_ptr fun);
    void (*HrcNode_add_next_assign_expr)(HrcNode_ptr self, node_ptr assign);
    void (*HrcNode_add_init_assign_expr)(HrcNode_ptr self, node_ptr assign);
    void (*HrcNode_add_invar_assign_expr)(HrcNode_ptr self, node_ptr assign);
    // Whether one more assignment of the kind (SMALLINIT, NEXT, INVAR) may be declared.
    bool (*HrcNode_can_declare_assign)(HrcNode_ptr self, node_ptr variable, int kind);
};

// Traces and the trace manager, as the SMT add-on fills traces from solver models and registers
// them. The trace package fills the record when it starts.
struct TraceEntryPoints {
    // A new trace over the symbols (copied), with one empty first step.
    Trace_ptr (*Trace_create)(SymbTable_ptr table, const char* description, TraceType type,
                              NodeList_ptr symbols, bool is_volatile);
    void (*Trace_destroy)(Trace_ptr trace);
    // The trace's own list of symbols.
    NodeList_ptr (*Trace_get_symbols)(Trace_ptr trace);
    TraceIter (*Trace_first_iter)(Trace_ptr trace);
    // Appends an empty step and returns it.
    TraceIter (*Trace_append_step)(Trace_ptr trace);
    bool (*Trace_step_put_value)(Trace_ptr trace, TraceIter step, node_ptr symbol, node_ptr value);
    // The index the manager gives the trace.
    int (*TraceMgr_register_trace)(TraceMgr_ptr mgr, Trace_ptr trace);
    bool (*TraceMgr_is_layer_registered)(TraceMgr_ptr mgr, const char* layer_name);
    int (*TraceMgr_get_default_plugin)(TraceMgr_ptr mgr);
    // Prints a registered trace with a plugin (the default for a negative number) and options
    // (the manager's own for null); the plugin's result, 1 when the plugin or trace is unknown,
    // -1 when printing failed.
    int (*TraceMgr_execute_plugin)(TraceMgr_ptr mgr, TraceOpt_ptr opt, int plugin, int trace);
    // Merges the first step of *other into the last step of the trace, appends the other steps,
    // destroys *other and clears the handle; returns the trace.
    Trace_ptr (*Trace_concat)(Trace_ptr trace, Trace_ptr* other);
    TraceIter (*Trace_last_iter)(Trace_ptr trace);
    // The number the manager gave the trace.
    int (*Trace_get_id)(Trace_ptr trace);
    // The trace's own lists of its state and frozen variables and of its input variables.
    NodeList_ptr (*Trace_get_sf_vars)(Trace_ptr trace);
    NodeList_ptr (*Trace_get_i_vars)(Trace_ptr trace);
    // A referenced BDD of the step's values of the symbols of the filter (6: state and frozen
    // variables).
    bdd_ptr (*TraceUtils_fetch_as_bdd)(Trace_ptr trace, TraceIter step, unsigned int filter,
                                       BddEnc_ptr enc);
    // The FSM's variables followed by its defines; owned by the FSM.
    NodeList_ptr (*SexpFsm_get_symbols_list)(SexpFsm_ptr fsm);
    // Registers the BDD complete and partial trace executors of the machine under "bdd" with
    // the environment's trace manager. Unset until the simulation package provides them.
    void (*Trace_register_bdd_executors)(BrannocEnv_ptr env, BddFsm_ptr fsm, BddEnc_ptr enc);
};

// Quantifier-elimination engines and the abstraction-problem reader, built after the package
// that dispatches to them. Option records are passed by address; the structural record is the
// add-on's QeStructuralOpts, the hybrid one its QeHybridOpts. Each filling package sets its
// fields when it starts.
struct QeEntryPoints {
    // A referenced BDD of the projection of the formula on the important variables.
    bdd_ptr (*Qe_Structural_allsmt)(const void* options, BrannocEnv_ptr env, Set_t important,
                                    node_ptr formula);
    node_ptr (*Qe_Structural_quantifier_elimination)(const void* options, BrannocEnv_ptr env,
                                                     node_ptr formula);
    bdd_ptr (*Qe_Hybrid_allsmt)(const void* options, BrannocEnv_ptr env, Set_t important,
                                node_ptr formula);
    // Reads an abstraction-problem file (standard input when null); 0 on success.
    int (*ParserAprob_parse_from_file)(BrannocEnv_ptr env, node_ptr* problem, FILE* file);
};

// The abstraction engines, which the abstraction package's dispatch reaches; the engines' package
// fills the record. Each takes the concrete and the abstract environment, the predicates map
// (concrete predicate to abstract variable), the list of mirrored concrete variables and bits,
// and points to its own part of the abstraction options.
struct AbstractionEntryPoints {
    // A new abstract BDD FSM.
    BddFsm_ptr (*Abstraction_Zent_bddfsm_from_sexpfsm)(BrannocEnv_ptr concrete,
                                                       BrannocEnv_ptr abstract,
                                                       struct BiMap_TAG* predicates,
                                                       NodeList_ptr mirrors, SexpFsm_ptr fsm,
                                                       const void* options);
    BddFsm_ptr (*Abstraction_Hybrid_bddfsm_from_sexpfsm)(BrannocEnv_ptr concrete,
                                                         BrannocEnv_ptr abstract,
                                                         struct BiMap_TAG* predicates,
                                                         NodeList_ptr mirrors, SexpFsm_ptr fsm,
                                                         const void* options);
    BddFsm_ptr (*Abstraction_Structural_bddfsm_from_sexpfsm)(BrannocEnv_ptr concrete,
                                                             BrannocEnv_ptr abstract,
                                                             struct BiMap_TAG* predicates,
                                                             NodeList_ptr mirrors, SexpFsm_ptr fsm,
                                                             const void* options);
    BddFsm_ptr (*Abstraction_Bdd_bddfsm_from_bddfsm)(BrannocEnv_ptr concrete,
                                                     BrannocEnv_ptr abstract,
                                                     struct BiMap_TAG* predicates,
                                                     NodeList_ptr mirrors, BddFsm_ptr fsm);
    // An abstract expression.
    node_ptr (*Abstraction_Zent_expr_from_expr)(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                                                struct BiMap_TAG* predicates, NodeList_ptr mirrors,
                                                node_ptr expr, const void* options);
    // A referenced abstract BDD owned by the caller, or null.
    bdd_ptr (*Abstraction_Bdd_bdd_from_clusterlist)(BrannocEnv_ptr concrete,
                                                    BrannocEnv_ptr abstract,
                                                    struct BiMap_TAG* predicates,
                                                    NodeList_ptr mirrors, ClusterList_ptr clusters);
    bdd_ptr (*Abstraction_Hybrid_bdd_from_expr)(BrannocEnv_ptr concrete, BrannocEnv_ptr abstract,
                                                struct BiMap_TAG* predicates, NodeList_ptr mirrors,
                                                node_ptr expr, const void* options);
};

// The SMT add-on's model stages, evaluator and trace executors, built after its package.
struct ZentrovEntryPoints {
    // Runs the model stages of the go command that have not run yet; 0 on success.
    int (*Zentrov_build_model)(BrannocEnv_ptr env);
    // Registers the SMT evaluator over the global SMT encoder with the trace manager.
    void (*Zentrov_register_evaluator)(BrannocEnv_ptr env);
    // Registers the SMT complete and partial trace executors with the trace manager.
    void (*Zentrov_register_executors)(BrannocEnv_ptr env);
};

// Clusters of a partitioned transition relation, as the structural quantifier elimination shows
// the conjuncts of a formula. The cluster package fills the record when it starts.
struct ClusterEntryPoints {
    ClusterList_ptr (*ClusterList_create)(DDMgr_ptr dd);
    Cluster_ptr (*Cluster_create)(DDMgr_ptr dd);
    // Keeps a new reference to the relation.
    void (*Cluster_set_trans)(Cluster_ptr cluster, DDMgr_ptr dd, bdd_ptr trans);
    // The list takes the cluster over.
    void (*ClusterList_append_cluster)(ClusterList_ptr list, Cluster_ptr cluster);
    void (*ClusterList_print_short_info)(ClusterList_ptr list, FILE* file);
    void (*ClusterList_destroy)(ClusterList_ptr list);
};

NodePkgEntryPoints& EntryPoints_node_pkg();
CInitEntryPoints& EntryPoints_cinit();
CompileEntryPoints& EntryPoints_compile();
SymbTableEntryPoints& EntryPoints_symb_table();
FlattenerEntryPoints& EntryPoints_flattener();
ParserEntryPoints& EntryPoints_parser();
DdEncEntryPoints& EntryPoints_dd_enc();
SatBmcEntryPoints& EntryPoints_sat_bmc();
PropTraceEntryPoints& EntryPoints_prop_trace();
ZentReaderEntryPoints& EntryPoints_zent_reader();
HrcEntryPoints& EntryPoints_hrc();
TraceEntryPoints& EntryPoints_trace();
QeEntryPoints& EntryPoints_qe();
AbstractionEntryPoints& EntryPoints_abstraction();
ZentrovEntryPoints& EntryPoints_zentrov();
ClusterEntryPoints& EntryPoints_cluster();

// The scanner's current line.
int EntryPoints_get_yylineno(void);
void EntryPoints_set_yylineno(int line);

// Writes "entry point NAME is not registered" and ends the process as unreachable code.
[[noreturn]] void EntryPoints_report_missing(const char* name, const char* file, int line,
                                             const char* function);

// The entry point, or the missing-entry-point report when it is not set.
#define ENTRY_POINT(record, field)                                                                 \
    ((record).field != nullptr                                                                     \
         ? (record).field                                                                          \
         : (EntryPoints_report_missing(#field, __FILE__, __LINE__, __func__), (record).field))

#endif
