#ifndef CORE_PARSER_PSL_PSL_CONV_H
#define CORE_PARSER_PSL_PSL_CONV_H

// From PSL to the core logics: replicated properties expanded, SEREs eliminated, the LTL-like
// part translated to LTL and the optional-branching part to CTL. Every failure is a fatal error
// through the error manager.

#include "core/parser/psl/psl_node.h"
#include "core/utils/handles.h"

// The core LTL or CTL formula of a property; a property outside both fragments is an error.
PslNode_ptr PslNode_convert_psl_to_core(BrannocEnv_ptr env, PslNode_ptr expr);
// Every replicated property expanded into the join of its instances. A replicator over more than
// 5000 values is an error (the join nests one level per value), here and in the translations.
PslNode_ptr PslNode_remove_forall_replicators(BrannocEnv_ptr env, PslNode_ptr expr);
// The LTL translation of a property of the LTL-like fragment without SEREs; type is
// PSL_CONV_PSL_TO_CORE or PSL_CONV_PSL_TO_PSL.
PslNode_ptr PslNode_pslltl2ltl(BrannocEnv_ptr env, PslNode_ptr expr, PslOpConversion type);
// The CTL translation of a property of the OBE fragment.
PslNode_ptr PslNode_pslobe2ctl(BrannocEnv_ptr env, PslNode_ptr expr, PslOpConversion type);
// An identifier rebuilt with its node types converted.
PslNode_ptr PslNode_convert_id(BrannocEnv_ptr env, PslNode_ptr id, PslOpConversion type);

// SERE elimination: a handled property outside the LTL-like fragment rewritten into it.
PslNode_ptr PslNode_remove_sere(BrannocEnv_ptr env, PslNode_ptr e);
// Its steps.
PslNode_ptr psl_node_sere_remove_star_count(BrannocEnv_ptr env, PslNode_ptr e);
PslNode_ptr psl_node_sere_remove_star(BrannocEnv_ptr env, PslNode_ptr e, bool toplevel,
                                      bool* modified);
PslNode_ptr psl_node_sere_remove_trailing_star(BrannocEnv_ptr env, PslNode_ptr e,
                                               bool* modified);
PslNode_ptr psl_node_sere_remove_plus(BrannocEnv_ptr env, PslNode_ptr e, bool toplevel);
PslNode_ptr psl_node_sere_remove_trailing_plus(BrannocEnv_ptr env, PslNode_ptr e);
PslNode_ptr psl_node_remove_suffix_implication(BrannocEnv_ptr env, PslNode_ptr e);
PslNode_ptr psl_node_sere_remove_ampersand(BrannocEnv_ptr env, PslNode_ptr e, bool* modified);
PslNode_ptr psl_node_sere_remove_2ampersand(BrannocEnv_ptr env, PslNode_ptr e, bool* modified);
PslNode_ptr psl_node_sere_remove_fusion(BrannocEnv_ptr env, PslNode_ptr e, bool* modified);
PslNode_ptr psl_node_sere_distrib_disj(BrannocEnv_ptr env, PslNode_ptr e, bool* modified);
PslNode_ptr psl_node_sere_remove_disj(BrannocEnv_ptr env, PslNode_ptr e);
PslNode_ptr psl_node_sere_concat_fusion2ltl(BrannocEnv_ptr env, PslNode_ptr e,
                                            PslNode_ptr phi);
// Fills every hole of e with the continuation; sets *inserted when it fills one.
PslNode_ptr psl_node_insert_inside_holes(BrannocEnv_ptr env, PslNode_ptr e, PslNode_ptr to_be_inserted,
                                         bool* inserted);

#endif
