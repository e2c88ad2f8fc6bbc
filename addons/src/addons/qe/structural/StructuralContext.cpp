/*
 * Holds the state of one structural quantifier elimination and the stack of assertions made during
 * it. The context is built from a BDD encoder, layer names and options; its set-up step then
 * parses the pivot and creates the solver encoder, and the remaining functions hand out these
 * parts, caches and flags. Occurring variables are computed once per node and shared from a cache
 * that the context owns until it is destroyed. The elimination environment mirrors its assertion
 * list in the solver when told to, and its pushes and pops must be paired to keep the two level.
 */
#include "addons/src/addons/qe/structural/StructuralContext.h"

#include "addons/src/addons/qe/structural/structural_int.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_pkg.h"
#include "core/compile/symb_table/SymbCache.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/dd.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/opt/opt.h"
#include "core/parser/parser_ord.h"
#include "core/set/set.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/wff/expr_mgr.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Cached in place of the empty set, which is the null handle.
int empty_marker;
// find_assoc returns null for a missing key, so an empty set stored as null would look as if it
// had never been computed. The address of a private int is no set handle, so it can be told apart;
// it must not be released or read as a set.
node_ptr const EMPTY_MARK = (node_ptr)&empty_marker;

// A conjunct tree split at AND, left first.
void top_conjuncts(node_ptr node, std::vector<node_ptr>& out) {
    // A null formula adds no conjunct at all, a case StructuralContext_print_information covers
    // with a true one.
    if (node == nullptr) {
        return;
    }
    if (node_get_type(node) == AND) {
        top_conjuncts(car(node), out);
        top_conjuncts(cdr(node), out);
        return;
    }
    out.push_back(node);
}

// Everything of the context after its fields: the pivot, the SMT encoder, the pivot values.
void structural_context_set_up(StructuralContext_ptr self, const char* pivot_name,
                               const char* pivot_values);

} // namespace

struct StructuralContext_TAG {
    bool assume_time_01;
    QeStructuralOpts options;
    node_ptr pivot_var;
    char* pivot_values;
    // Maps a node to its frozen set of occurring variables, or to the marker when there are none.
    // One share of each set is held here until the context is destroyed.
    hash_ptr occurrence;
    BddEnc_ptr bdd_enc;
    // Owned, both the array and the strings in it.
    array_t* layer_names;
    ZentEnc_ptr zent_enc;
    NodeList_ptr split_vars;
    NodeList_ptr split_values;
    // The values are expressions that belong to the context and are freed with it.
    hash_ptr memo;
    int memo_hits;
    // This table and the pipeline one are freed without a visit to their values, so what is stored
    // in them has to be owned elsewhere.
    hash_ptr simplify_marks;
    hash_ptr pipeline;
    BrannocEnv_ptr env;
    // Nesting depth, not a flag, so an inner leave does not end an outer restriction.
    int restricted;
    bool leftover;
};

// Takes over layer_names: the context frees the strings and the array, even when creation throws,
// so the caller must pass an array it can give away and not touch it afterwards. The BDD encoder
// is only borrowed and has to outlive the context.
StructuralContext_ptr StructuralContext_create(BddEnc_ptr bdd_enc, array_t* layer_names,
                                               const char* pivot_name, const char* pivot_values,
                                               bool assume_time_01, QeStructuralOpts options) {
    // The parentheses zero the fields not assigned below. StructuralContext_destroy depends on
    // this when set-up fails early, since it then finds a null encoder and null pivot values.
    auto self = new StructuralContext_TAG();
    self->assume_time_01 = assume_time_01;
    self->options = options;
    self->bdd_enc = bdd_enc;
    self->env = EnvObject_get_environment((EnvObject_ptr)bdd_enc);
    self->layer_names = layer_names;
    self->occurrence = new_assoc();
    self->memo = new_assoc();
    self->memo_hits = 0;
    self->pipeline = new_assoc();
    self->simplify_marks = new_assoc();
    self->split_vars = NodeList_create();
    self->split_values = NodeList_create();

    // The tables and lists exist by now, so a failure in set-up can be undone by the ordinary
    // destroy function before the exception goes on.
    try {
        structural_context_set_up(self, pivot_name, pivot_values);
    } catch (...) {
        StructuralContext_destroy(self);
        throw;
    }
    return self;
}

namespace {

void structural_context_set_up(StructuralContext_ptr self, const char* pivot_name,
                               const char* pivot_values) {
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(self->env, ENV_NODE_MGR);
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(self->env, ENV_EXPR_MANAGER);
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(self->bdd_enc));
    if (pivot_name != nullptr) {
        // The pivot is built as a DOT node with an empty left side around the whole name. The
        // split variables come from parsing the same text below and can be several.
        self->pivot_var = NodeMgr_find_node(nodes, DOT, nullptr, sym_intern(self->env, pivot_name));
        if (pivot_values != nullptr) {
            // Copied only when there is a pivot name; values given without one are ignored and
            // read back as null.
            self->pivot_values = (char*)malloc(strlen(pivot_values) + 1);
            strcpy(self->pivot_values, pivot_values);
        }
        ParserOrd_ptr reader = ParserOrd_create(self->env);
        ParserOrd_parse_from_string(reader, pivot_name);
        NodeList_ptr read = ParserOrd_get_vars_list(reader);
        for (ListIter_ptr it = NodeList_get_first_iter(read); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            node_ptr var = reduce(st, NodeList_get_elem_at(read, it));
            // A variable named twice is kept once, at its first position.
            if (!NodeList_belongs_to(self->split_vars, var)) {
                NodeList_append(self->split_vars, var);
            }
        }
        ParserOrd_destroy(reader);
    }
    // Needs the BDD encoder and the layer names, both set before set-up starts. The result is
    // stored only on success, so a failure inside leaves the field null.
    self->zent_enc = StructuralContext_create_ZentEnc(self);
    if (self->pivot_var != nullptr && self->pivot_values != nullptr &&
        self->pivot_values[0] != '\0') {
        auto strings = (UStringMgr_ptr)BrannocEnv_get_value(self->env, ENV_STRING_MGR);
        std::string text = self->pivot_values;
        size_t start = 0;
        while (true) {
            size_t comma = text.find(',', start);
            // For the last piece comma is npos; the length is then larger than the rest of the
            // text and substr cuts it at the end. The text 1,2.5 gives two entries, pivot = 1 and
            // pivot = 2.5.
            std::string piece = text.substr(start, comma - start);
            node_ptr value = NodeMgr_find_node(
                nodes, NUMBER_REAL, (node_ptr)UStringMgr_find_string(strings, piece.c_str()),
                nullptr);
            NodeList_append(self->split_values,
                            ExprMgr_equal(exprs, self->pivot_var, value, nullptr));
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
    }
}

} // namespace

// Also runs on a context whose set-up failed, so it can count only on what
// StructuralContext_create builds before set-up. The sets and expressions are gathered first and
// released after the walk, so no table is visited while its values are being freed.
void StructuralContext_destroy(StructuralContext_ptr self) {
    std::vector<Set_t> sets;
    assoc_foreach(
        self->occurrence,
        [](void*, void* value, void* arg) -> StVisitResult {
            if ((node_ptr)value != EMPTY_MARK) {
                ((std::vector<Set_t>*)arg)->push_back((Set_t)value);
            }
            return ST_CONTINUE;
        },
        &sets);
    // Each entry holds one share of its frozen set.
    for (Set_t set : sets) {
        Set_ReleaseSet(set);
    }
    free_assoc(self->occurrence);

    std::vector<node_ptr> results;
    assoc_foreach(
        self->memo,
        [](void*, void* value, void* arg) -> StVisitResult {
            ((std::vector<node_ptr>*)arg)->push_back((node_ptr)value);
            return ST_CONTINUE;
        },
        &results);
    for (node_ptr result : results) {
        // Freeing an expression takes the context itself, so this has to come before its encoder
        // and the rest are torn down.
        Structural_expr_free(self, result);
    }
    free_assoc(self->memo);

    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(self->env, ENV_OPTS_HANDLER);
    if (opt_verbose_level_ge(opts, 1)) {
        Logger_log((Logger_ptr)BrannocEnv_get_value(self->env, ENV_LOGGER),
                   "StructuralAbstraction: memoize hits = %d\n", self->memo_hits);
    }
    for (int i = 0; i < array_n(self->layer_names); ++i) {
        brannoc_FREE((void*)array_fetch(const char*, self->layer_names, i));
    }
    array_free(self->layer_names);
    // Null when set-up failed before or during the creation of the encoder.
    if (self->zent_enc != nullptr) {
        ZentEnc_destroy(self->zent_enc);
    }
    NodeList_destroy(self->split_vars);
    NodeList_destroy(self->split_values);
    free_assoc(self->simplify_marks);
    free_assoc(self->pipeline);
    free(self->pivot_values);
    delete self;
}

// Tells whether a node is a variable of one of the context's layers, bare or under next, a time or
// both. A variable of the symbol table outside these layers gives false.
bool StructuralContext_is_var(StructuralContext_ptr self, node_ptr node) {
    if (node == nullptr) {
        return false;
    }
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(self->bdd_enc));
    node_ptr var = node;
    // One NEXT and then one ATTIME are taken off, in this order, so next(x), x at a time and next
    // of a timed x all lead to x.
    if (node_get_type(var) == NEXT) {
        var = car(var);
    }
    if (var != nullptr && node_get_type(var) == ATTIME) {
        var = car(var);
    }
    if (var == nullptr) {
        return false;
    }
    for (int i = 0; i < array_n(self->layer_names); ++i) {
        SymbLayer_ptr layer =
            SymbTable_get_layer(st, array_fetch(const char*, self->layer_names, i));
        // A name whose layer is no longer in the symbol table is passed over, not treated as an
        // error.
        if (layer != nullptr && SymbLayer_is_variable_in_layer(layer, var)) {
            return true;
        }
    }
    return false;
}

// Gives the problem variables below a node as they occur, so next(x) and x are separate members.
// The result belongs to the cache: callers must not release it, and must copy it before adding to
// it. Since results are kept by node, a shared subexpression is walked once.
Set_t StructuralContext_occurring(StructuralContext_ptr self, node_ptr node) {
    if (node == nullptr) {
        return Set_MakeEmpty();
    }
    node_ptr cached = find_assoc(self->occurrence, node);
    if (cached != nullptr) {
        return cached == EMPTY_MARK ? Set_MakeEmpty() : (Set_t)cached;
    }
    Set_t result = Set_MakeEmpty();
    if (node_get_type(node) == BDD_LEAF) {
        // no variables of the problem
    } else if (node_is_terminal(node)) {
        if (StructuralContext_is_var(self, node)) {
            result = Set_MakeSingleton((Set_Element_t)node);
        }
    } else {
        // The left child's set is in the cache, so it is copied before the union changes it. For a
        // & b, {a} is copied, {b} is joined to it and {a, b} is stored for the conjunction, while
        // the children keep their own sets.
        result = Set_Copy(StructuralContext_occurring(self, car(node)));
        result = Set_Union(result, StructuralContext_occurring(self, cdr(node)));
    }
    result = Set_Freeze(result);
    insert_assoc(self->occurrence, node, Set_IsEmpty(result) ? EMPTY_MARK : (node_ptr)result);
    // For an empty set only the marker went into the table, so the share made by the freeze is
    // given back here and not in StructuralContext_destroy.
    if (Set_IsEmpty(result)) {
        Set_ReleaseSet(result);
        return Set_MakeEmpty();
    }
    return result;
}

// Lists the variables layer by layer, in the order of the layer names. The list is new and has to
// be destroyed by the caller.
NodeList_ptr StructuralContext_get_all_vars(StructuralContext_ptr self) {
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(self->bdd_enc));
    NodeList_ptr result = NodeList_create();
    for (int i = 0; i < array_n(self->layer_names); ++i) {
        SymbLayer_ptr layer =
            SymbTable_get_layer(st, array_fetch(const char*, self->layer_names, i));
        if (layer == nullptr) {
            continue;
        }
        SymbLayerIter iter;
        for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
             SymbLayer_iter_next(layer, &iter)) {
            NodeList_append(result, SymbLayer_iter_get_symbol(layer, &iter));
        }
    }
    return result;
}

bool StructuralContext_get_option_hybrid(StructuralContext_ptr self) {
    return self->options.core_engine == QE_STRUCTURAL_CORE_HYBRID;
}
// The comparison depends on the order of the engine constants: those up to and including
// QE_ZENT_LW count, so a new constant has to be placed on the right side of it.
bool StructuralContext_get_option_zent_exist_elim(StructuralContext_ptr self) {
    return self->options.core_engine == QE_STRUCTURAL_CORE_ZENT &&
           self->options.zent_opts.engine <= QE_ZENT_LW;
}
bool StructuralContext_get_option_assume_time_01(StructuralContext_ptr self) {
    return self->assume_time_01;
}
bool StructuralContext_get_option_inline(StructuralContext_ptr self) {
    return self->options.inlining_enabled;
}
bool StructuralContext_get_option_analyze_conjuncts(StructuralContext_ptr self) {
    return self->options.analyze_conjuncts_enabled;
}
bool StructuralContext_get_option_preassert_conjuncts(StructuralContext_ptr self) {
    return self->options.preassert_conjuncts_enabled;
}
bool StructuralContext_get_option_incremental(StructuralContext_ptr self) {
    return self->options.incrementality_enabled;
}
bool StructuralContext_get_option_assert_conjuncts(StructuralContext_ptr self) {
    return self->options.assert_conjuncts_enabled;
}
bool StructuralContext_get_option_variable_sampling(StructuralContext_ptr self) {
    return self->options.varsampling_enabled;
}
bool StructuralContext_get_option_dnf(StructuralContext_ptr self) {
    return self->options.dnf_enabled;
}
bool StructuralContext_get_option_generate_bdds(StructuralContext_ptr self) {
    return self->options.genbdds_enabled;
}
bool StructuralContext_get_option_dagostino(StructuralContext_ptr self) {
    return self->options.dagostino_enabled;
}
QeHybridOpts StructuralContext_get_hybrid_cfg(StructuralContext_ptr self) {
    return self->options.hybrid;
}
QeZentOpts StructuralContext_get_zent_cfg(StructuralContext_ptr self) {
    return self->options.zent_opts;
}
int StructuralContext_get_inline_num(StructuralContext_ptr self) {
    return self->options.inlining_value;
}

BddEnc_ptr StructuralContext_get_bdd_encoder(StructuralContext_ptr self) {
    return self->bdd_enc;
}
ZentEnc_ptr StructuralContext_get_zent_encoder(StructuralContext_ptr self) {
    return self->zent_enc;
}
// Goes through the solver encoder, so it must not be called before set-up has stored one.
// Functions in this file that need the table read it from the BDD encoder instead.
SymbTable_ptr StructuralContext_get_symb_table(StructuralContext_ptr self) {
    return BaseEnc_get_symb_table(BASE_ENC(self->zent_enc));
}
BrannocEnv_ptr StructuralContext_get_environment(StructuralContext_ptr self) {
    return self->env;
}
node_ptr StructuralContext_get_pivot_var(StructuralContext_ptr self) {
    return self->pivot_var;
}
const char* StructuralContext_get_pivot_values(StructuralContext_ptr self) {
    return self->pivot_values;
}
NodeList_ptr StructuralContext_get_split_vars(StructuralContext_ptr self) {
    return self->split_vars;
}
NodeList_ptr StructuralContext_get_split_vars_values(StructuralContext_ptr self) {
    return self->split_values;
}
hash_ptr StructuralContext_get_memoization_hash(StructuralContext_ptr self) {
    return self->memo;
}
hash_ptr StructuralContext_get_simplify_hash(StructuralContext_ptr self) {
    return self->simplify_marks;
}
hash_ptr StructuralContext_get_pipeline_hash(StructuralContext_ptr self) {
    return self->pipeline;
}
void StructuralContext_increment_memoization_hits(StructuralContext_ptr self) {
    ++self->memo_hits;
}
// Has to be matched by one StructuralContext_leave_restricted on every path out. Two enters and
// one leave give a depth of 1, which is still restricted.
void StructuralContext_enter_restricted(StructuralContext_ptr self) {
    ++self->restricted;
}
void StructuralContext_leave_restricted(StructuralContext_ptr self) {
    --self->restricted;
}
bool StructuralContext_is_restricted(StructuralContext_ptr self) {
    return self->restricted > 0;
}
// Reading clears the flag, so one set is reported to one caller: after a set, the first take
// returns true and the next one false.
bool StructuralContext_take_leftover_assertions(StructuralContext_ptr self) {
    bool leftover = self->leftover;
    self->leftover = false;
    return leftover;
}
void StructuralContext_set_leftover_assertions(StructuralContext_ptr self) {
    self->leftover = true;
}
int StructuralContext_get_memoization_hits(StructuralContext_ptr self) {
    return self->memo_hits;
}

// Builds an encoder with the context's layers committed and a freshly reset solver. The caller
// owns it and destroys it with ZentEnc_destroy; the one made in set-up is destroyed with the
// context.
ZentEnc_ptr StructuralContext_create_ZentEnc(StructuralContext_ptr self) {
    ZentEnc_ptr enc = ZentEnc_create(self->bdd_enc, true);
    try {
        // Its enumerations are the long part of an elimination: they end at the deadline.
        ZentEnc_stop_at_deadline(enc);
        StructuralContext_reset_ZentEnc(self, enc);
        BaseEnc_commit_layers(BASE_ENC(enc), self->layer_names);
        // Repeated after the commit, so that whatever the commit did to the solver environment is
        // reset before the encoder is handed out.
        StructuralContext_reset_ZentEnc(self, enc);
    } catch (...) {
        // Nobody else holds the encoder yet, so it has to be destroyed here or it would leak.
        ZentEnc_destroy(enc);
        throw;
    }
    return enc;
}

void StructuralContext_reset_ZentEnc(StructuralContext_ptr self, ZentEnc_ptr enc) {
    (void)self;
    zent_env solver = ZentEnc_get_environment(enc);
    // The reset comes first and the theory is added after it; in the other order the reset would
    // act on the theory just added.
    zent_reset_env(solver);
    zent_add_theory(solver, 4);
}

// Prints a short summary of the formula, one cluster for each top-level conjunct. Every conjunct
// is turned into a BDD for this, which can be costly on large formulas.
void StructuralContext_print_information(StructuralContext_ptr self, node_ptr formula) {
    ClusterEntryPoints& clusters = EntryPoints_cluster();
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(self->env, ENV_EXPR_MANAGER);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(self->env, ENV_STREAM_MANAGER);
    DDMgr_ptr dd = BddEnc_get_dd_manager(self->bdd_enc);
    std::vector<node_ptr> conjuncts;
    top_conjuncts(formula, conjuncts);
    std::vector<node_ptr> kept;
    for (node_ptr conjunct : conjuncts) {
        // True conjuncts would only add empty clusters: a & TRUE & b is reported as two. If
        // nothing is left, a single true keeps the list from being empty.
        if (!ExprMgr_is_true(exprs, conjunct)) {
            kept.push_back(conjunct);
        }
    }
    if (kept.empty()) {
        kept.push_back(ExprMgr_true(exprs));
    }
    ClusterList_ptr list = ENTRY_POINT(clusters, ClusterList_create)(dd);
    for (node_ptr conjunct : kept) {
        Cluster_ptr cluster = ENTRY_POINT(clusters, Cluster_create)(dd);
        bdd_ptr trans = BddEnc_expr_to_bdd(self->bdd_enc, conjunct, nullptr);
        ENTRY_POINT(clusters, Cluster_set_trans)(cluster, dd, trans);
        // Gives back the reference that the conversion returned to this function, once the cluster
        // has been given the BDD.
        bdd_free(dd, trans);
        ENTRY_POINT(clusters, ClusterList_append_cluster)(list, cluster);
    }
    ENTRY_POINT(clusters, ClusterList_print_short_info)(list, StreamMgr_get_output_stream(streams));
    ENTRY_POINT(clusters, ClusterList_destroy)(list);
}

// The marks are lengths of the assertion list, one per open push, so they never decrease from
// bottom to top. The encoder is borrowed and is not destroyed with the environment.
struct StructuralElimEnv_TAG {
    NodeList_ptr assertions;
    std::vector<int> marks;
    ZentEnc_ptr enc;
    // When false, assertions and backtrack points are kept in the list and marks alone, and the
    // solver does not see them.
    bool use_solver;
};

StructuralElimEnv_ptr StructuralElimEnv_create(ZentEnc_ptr enc, bool use_solver) {
    auto self = new StructuralElimEnv_TAG();
    self->assertions = NodeList_create();
    self->enc = enc;
    self->use_solver = use_solver;
    return self;
}

void StructuralElimEnv_destroy(StructuralElimEnv_ptr self) {
    NodeList_destroy(self->assertions);
    delete self;
}

// Appending at the end matters: StructuralElimEnv_pop removes from the end until the marked length
// is reached.
void StructuralElimEnv_assert(StructuralElimEnv_ptr self, node_ptr formula) {
    NodeList_append(self->assertions, formula);
    if (self->use_solver) {
        ZentEnc_assert_expr(self->enc, formula);
    }
}

void StructuralElimEnv_push(StructuralElimEnv_ptr self) {
    self->marks.push_back(NodeList_get_length(self->assertions));
    if (self->use_solver) {
        ZentEnc_push_backtrack_point(self->enc);
    }
}

// Undoes the assertions made since the matching push. There must be an open push, as the mark is
// read without a check.
void StructuralElimEnv_pop(StructuralElimEnv_ptr self) {
    int mark = self->marks.back();
    self->marks.pop_back();
    // The last element is found by walking from the front each time, so a pop costs list length
    // times removed elements. With a mark of 2 and four assertions, the fourth goes, then the
    // third. The walk finds an element because the length is above a mark of at least 0.
    while (NodeList_get_length(self->assertions) > mark) {
        ListIter_ptr last = NodeList_get_first_iter(self->assertions);
        for (ListIter_ptr it = last; !ListIter_is_end(it); it = ListIter_get_next(it)) {
            last = it;
        }
        NodeList_remove_elem_at(self->assertions, last);
    }
    if (self->use_solver) {
        ZentEnc_pop_backtrack_point(self->enc);
    }
}

// Closes all open pushes as well, so a pop belonging to an earlier push must not follow. The
// encoder's assertions are reset whatever use_solver says, which affects anyone else using the
// same encoder.
void StructuralElimEnv_reset(StructuralElimEnv_ptr self) {
    NodeList_destroy(self->assertions);
    self->assertions = NodeList_create();
    self->marks.clear();
    ZentEnc_reset_assertions(self->enc);
}

node_ptr StructuralElimEnv_get_asserted_conjunction(StructuralElimEnv_ptr self) {
    BrannocEnv_ptr env = EnvObject_get_environment((EnvObject_ptr)ZentEnc_get_bdd_enc(self->enc));
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    std::vector<node_ptr> formulas;
    for (ListIter_ptr it = NodeList_get_first_iter(self->assertions); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        formulas.push_back(NodeList_get_elem_at(self->assertions, it));
    }
    // Starts from true, which is also the result without assertions, and adds from the last to the
    // first. For f, g, h the calls build ((true & h) & g) & f.
    node_ptr result = ExprMgr_true(exprs);
    for (auto it = formulas.rbegin(); it != formulas.rend(); ++it) {
        result = ExprMgr_and(exprs, result, *it);
    }
    return result;
}

// This is the live list, not a copy: it changes with later asserts and pops, and a reset destroys
// it, so the pointer must be fetched again afterwards.
NodeList_ptr StructuralElimEnv_get_assertions(StructuralElimEnv_ptr self) {
    return self->assertions;
}
ZentEnc_ptr StructuralElimEnv_get_zent_encoder(StructuralElimEnv_ptr self) {
    return self->enc;
}
BddEnc_ptr StructuralElimEnv_get_bdd_enc(StructuralElimEnv_ptr self) {
    return ZentEnc_get_bdd_enc(self->enc);
}
bool StructuralElimEnv_use_zentrov(StructuralElimEnv_ptr self) {
    return self->use_solver;
}
