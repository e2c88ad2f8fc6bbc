/*
 * Turns a flattened model into machines: expression-level ones, scalar or boolean, and from a
 * scalar one a BDD machine. The expression machines are made from a stripped copy of the hierarchy
 * that still carries the constraint index. The BDD path checks that the model is finite, conjoins
 * the transition parts in a chosen variable order, splits that conjunction into clusters and
 * encodes fairness, INIT, INVAR and input around them. Diagrams are reference counted: a DdHeld
 * releases its reference at scope end unless take() hands it on, while diagrams kept in plain
 * vectors are freed by hand.
 */
#include "core/fsm/FsmBuilder.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_util.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/node.h"
#include "core/opt/opt.h"
#include "core/trans/bdd/ClusterOptions.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/object_private.h"
#include "core/utils/parser_line.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

// Only simplifier_hash carries data, and only within one FsmBuilder_clusterize_expr call, which
// clears it at both ends. Building a BDD machine reads the environment but none of these tables.
typedef struct FsmBuilder_TAG {
    EnvObject __parent__;
    hash_ptr simplifier_hash; // scratch: the subexpressions met while dropping repetitions
    // Machines by key; nothing is ever entered, so every request builds anew.
    hash_ptr bdd_fsms;
    hash_ptr scalar_fsms;
    hash_ptr boolean_fsms;
} FsmBuilder;

namespace {

BrannocEnv_ptr environment(const FsmBuilder_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

// The cast is unchecked, so T has to be the type that was stored under the key.
template <typename T> T env_value(const FsmBuilder_ptr self, const char* key) {
    return (T)BrannocEnv_get_value(environment(self), key);
}

OptsHandler_ptr options(const FsmBuilder_ptr self) {
    return env_value<OptsHandler_ptr>(self, ENV_OPTS_HANDLER);
}

bool verbose_gt(const FsmBuilder_ptr self, int level) {
    return opt_verbose_level_gt(options(self), level);
}

void fsm_builder_finalize(Object_ptr object, void* arg) {
    (void)arg;
    FsmBuilder_ptr self = FSM_BUILDER(object);
    // The tables go first, then the base part, and the memory of the object last, since each
    // earlier step still reads through self.
    free_assoc(self->simplifier_hash);
    free_assoc(self->bdd_fsms);
    free_assoc(self->scalar_fsms);
    free_assoc(self->boolean_fsms);
    env_object_deinit(ENV_OBJECT(self));
    MMfree(self);
}

// Visitor for the source's index: the key is the variable expression, and the cdr of its cell
// holds the constraints to put back. Entries without constraints are skipped, and ST_CONTINUE
// keeps both the walk going and the entry in place.
enum StVisitResult restore_constraints(void* key, void* cell, void* copy) {
    node_ptr constraints = cdr((node_ptr)cell);
    if (constraints != nullptr) {
        FlatHierarchy_add_constrains((FlatHierarchy_ptr)copy, (node_ptr)key, constraints);
    }
    return ST_CONTINUE;
}

// A copy of the hierarchy without INIT, INVAR, TRANS and input but with the source's constraint
// index, from which the machine rebuilds its constraints. Clearing the members marks the copy's
// index out of date and a later lookup would rebuild it from the cleared members, so the index is
// computed at once and the source's constraints are put back into it.
FlatHierarchy_ptr copy_without_members(FlatHierarchy_ptr hierarchy) {
    // The source's own index has to be current before it is read further down, so the caller's
    // hierarchy gets its index computed here as a side effect.
    FlatHierarchy_calculate_vars_constrains(hierarchy);
    FlatHierarchy_ptr copy = FlatHierarchy_copy(hierarchy);
    FlatHierarchy_set_init(copy, nullptr);
    FlatHierarchy_set_invar(copy, nullptr);
    FlatHierarchy_set_trans(copy, nullptr);
    FlatHierarchy_set_input(copy, nullptr);
    FlatHierarchy_calculate_vars_constrains(copy);
    assoc_foreach(FlatHierarchy_get_var_expr_associations(hierarchy), restore_constraints, copy);
    // Constraints that mention no variable are kept per kind, outside the associations walked
    // above, and need their own transfer.
    for (int kind : {INIT, INVAR, TRANS}) {
        node_ptr constraints = FlatHierarchy_lookup_constant_constrains(hierarchy, kind);
        if (constraints != nullptr) {
            FlatHierarchy_add_constant_constrains(copy, constraints, kind);
        }
    }
    return copy;
}

// Repeated subexpressions become TRUE: only the first occurrence of each survives.
node_ptr drop_repeated(FsmBuilder_ptr self, ExprMgr_ptr exprs, node_ptr expr) {
    // A nil expression counts as TRUE too. For (a AND b) AND (a AND c) the left side is kept
    // whole, then the second a is found in the table and the right side is rebuilt from TRUE and
    // c.
    if (expr == nullptr || find_assoc(self->simplifier_hash, expr) != nullptr) {
        return ExprMgr_true(exprs);
    }
    node_ptr result = expr;
    if (node_get_type(expr) == AND) {
        // The left side is simplified in a statement of its own: as two arguments of one call the
        // order would be unspecified, and with it which occurrence survives.
        node_ptr left = drop_repeated(self, exprs, car(expr));
        result = ExprMgr_and(exprs, left, drop_repeated(self, exprs, cdr(expr)));
    }
    // The original expression is recorded, not the simplified one, because later lookups are made
    // with originals. Whole AND nodes are recorded as well, so a repeated conjunction is dropped
    // in one step.
    insert_assoc(self->simplifier_hash, expr, expr);
    return result;
}

// Splits a conjunction into clusters, one per distinct conjunct diagram.
class Clusterizer {
public:
    // Initialisation follows the order of the member declarations, so dd_ has to stay declared
    // before list_, which is created from it.
    Clusterizer(FsmBuilder_ptr builder, BddEnc_ptr enc)
        : builder_(builder), enc_(enc), dd_(BddEnc_get_dd_manager(enc)),
          list_(ClusterList_create(dd_)), used_(new_assoc()) {}
    ~Clusterizer() {
        // Each key's reference is released before the table itself goes. The list is destroyed
        // only when take() was not reached, as when encoding a conjunct throws.
        clear_assoc_and_free_entries_arg(used_, release_entry, dd_);
        free_assoc(used_);
        if (list_ != nullptr) {
            ClusterList_destroy(list_);
        }
    }
    Clusterizer(const Clusterizer&) = delete;
    Clusterizer& operator=(const Clusterizer&) = delete;

    // Walks the AND tree left to right, so clusters appear in the order of the conjuncts.
    // outermost is true only for the whole expression; it ensures that a trivially true expression
    // still yields one cluster. A nil expression adds nothing, even at the outermost level.
    void cluster(node_ptr expr, bool outermost) {
        if (expr == nullptr) {
            return;
        }
        ParserLineScope line(node_get_lineno(expr));
        if (node_get_type(expr) == AND) {
            cluster(car(expr), false);
            cluster(cdr(expr), false);
            // Reached with an empty list when the conjuncts were all TRUE, as in TRUE AND TRUE.
            // Doing this for inner ANDs as well would put a needless TRUE cluster in front of x in
            // (TRUE AND TRUE) AND x.
            if (outermost && ClusterList_length(list_) == 0) {
                DdHeld yes(dd_, bdd_true(dd_));
                append(yes.get());
                if (verbose_gt(builder_, 2)) {
                    Logger_log(logger(), "FsmBuilder: created cluster for expression: True\n");
                }
            }
            return;
        }
        DdHeld relation(dd_, BddEnc_expr_to_bdd(enc_, expr, nullptr));
        // Equal functions share one diagram, so comparing pointers also catches conjuncts written
        // differently, such as x = y and y = x.
        if (find_assoc(used_, (node_ptr)relation.get()) != nullptr) {
            return;
        }
        // A TRUE conjunct restricts nothing and is left out unless it is the entire expression.
        // FALSE does get a cluster.
        if (!bdd_is_true(dd_, relation.get()) || outermost) {
            append(relation.get());
            if (verbose_gt(builder_, 3)) {
                Logger_log(logger(), "FsmBuilder: created cluster for expression");
                if (verbose_gt(builder_, 5)) {
                    Logger_nlog(logger(), env_value<MasterPrinter_ptr>(builder_, ENV_WFF_PRINTER),
                                ": %N", expr);
                }
                Logger_log(logger(), "\n");
            }
        }
        // The reference moves from the holder into the table. It keeps the diagram alive, so its
        // address can't be reused by another diagram and mistaken for a repetition.
        bdd_ptr kept = relation.take();
        insert_assoc(used_, (node_ptr)kept, (node_ptr)kept);
    }

    // The list made, now the caller's.
    ClusterList_ptr take() {
        ClusterList_ptr list = list_;
        // Clearing the member keeps the destructor from destroying a list that now belongs to the
        // caller.
        list_ = nullptr;
        return list;
    }

private:
    static enum StVisitResult release_entry(void* key, void* value, void* dd) {
        (void)value;
        // Key and value are the same pointer with a single reference, so only the key is freed.
        // ST_DELETE then removes the entry, which no longer owns anything.
        bdd_free((DDMgr_ptr)dd, (bdd_ptr)key);
        return ST_DELETE;
    }

    Logger_ptr logger() const { return env_value<Logger_ptr>(builder_, ENV_LOGGER); }

    // The caller still holds its own reference to the relation afterwards; none is given up here.
    void append(bdd_ptr relation) {
        Cluster_ptr cluster = Cluster_create(dd_);
        Cluster_set_trans(cluster, dd_, relation);
        ClusterList_append_cluster(list_, cluster);
    }

    FsmBuilder_ptr builder_;
    BddEnc_ptr enc_;
    DDMgr_ptr dd_;
    ClusterList_ptr list_;
    hash_ptr used_; // the conjunct diagrams met, each holding one reference
};

// A diagram has finitely many variables, so unbounded types and uninterpreted functions can't be
// encoded. The check has to run before any expression is turned into a diagram.
void check_finite(FsmBuilder_ptr self, SymbTable_ptr table, const Set_t vars) {
    auto errors = env_value<ErrorMgr_ptr>(self, ENV_ERROR_MANAGER);
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        if (SymbType_is_infinite_precision(
                SymbTable_get_var_type(table, Set_GetMember(vars, it)))) {
            ErrorMgr_rpterr(errors,
                            "Impossible to build a BDD FSM with infinite precision variables");
        }
    }
    if (SymbTable_get_functions_num(table) > 0) {
        ErrorMgr_rpterr(errors, "Impossible to build a BDD FSM with uninterpreted functions");
    }
}

// The identifiers of the transition order file, read by the identifier-list reader.
NodeList_ptr read_order_file(FsmBuilder_ptr self, const char* file_name) {
    auto errors = env_value<ErrorMgr_ptr>(self, ENV_ERROR_MANAGER);
    FILE* file = std::fopen(file_name, "r");
    if (file == nullptr) {
        StreamMgr_print_error(env_value<StreamMgr_ptr>(self, ENV_STREAM_MANAGER),
                              "While opening the specified trans ordering file:\n");
        ErrorMgr_error_file_not_found(errors, file_name);
    }
    ParserEntryPoints& reader = EntryPoints_parser();
    ParserIdList_ptr parser = ENTRY_POINT(reader, ParserIdList_create)(environment(self));
    NodeList_ptr order = nullptr;
    ErrorMgr_new_long_jmp(errors);
    try {
        ENTRY_POINT(reader, ParserIdList_parse_from_file)(parser, file);
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        // On a parse error the stream and the parser are released first, since
        // ErrorMgr_brannoc_exit is the way out of this function and the cleanup below is not
        // reached.
        std::fclose(file);
        ENTRY_POINT(reader, ParserIdList_destroy)(parser);
        ErrorMgr_brannoc_exit(errors, 1);
    }
    // The list is copied because the parser it comes from is destroyed next. The copy belongs to
    // the caller.
    order = NodeList_copy(ENTRY_POINT(reader, ParserIdList_get_id_list)(parser));
    ENTRY_POINT(reader, ParserIdList_destroy)(parser);
    std::fclose(file);
    return order;
}

// The order in which the variables' transition parts follow TRANS.
NodeList_ptr trans_order(FsmBuilder_ptr self, BddEnc_ptr enc) {
    // An order file named in the options takes precedence over the encoder's ordering. Whichever
    // list is returned, the caller destroys it.
    OptsHandler_ptr opts = options(self);
    auto logger = env_value<Logger_ptr>(self, ENV_LOGGER);
    if (opt_trans_order_file(opts)) {
        const char* file_name = get_trans_order_file(opts);
        if (verbose_gt(self, 1)) {
            Logger_log(logger, "Reading the trans variable ordering from file '%s'\n", file_name);
        }
        return read_order_file(self, file_name);
    }
    if (verbose_gt(self, 1)) {
        Logger_log(logger, "Reading the trans variable ordering from the BDD encoder\n");
    }
    return BddEnc_get_var_ordering(enc, false);
}

// For every diagram variable, the index of its next-state variable when it is one of the state
// variables of the cube, else -1.
std::vector<int> next_indices(BddEnc_ptr enc, bdd_ptr state_vars_cube) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    // Sized by the manager's variable count, so any diagram index can be looked up directly. With
    // state variables at 0 and 2 whose next-state variables are at 1 and 3, the result is 1, -1,
    // 3, -1.
    std::vector<int> result(dd_get_size(dd), -1);
    // A cube is a chain of positive variables: each then-branch is the rest of the cube, and TRUE
    // ends it. The caller's reference to the cube keeps the whole chain alive during the walk.
    for (bdd_ptr cube = state_vars_cube; !bdd_is_true(dd, cube); cube = bdd_then(dd, cube)) {
        int index = bdd_index(dd, cube);
        DdHeld current(dd, bdd_new_var_with_index(dd, index));
        DdHeld next(dd, BddEnc_state_var_to_next_state_var(enc, current.get()));
        result[index] = bdd_index(dd, next.get());
    }
    return result;
}

// The relation next(v) = v of every state variable of the machine, referenced.
std::vector<bdd_ptr> stay_relations(FsmBuilder_ptr self, BddEnc_ptr enc,
                                    const SexpFsm_ptr sexp_fsm) {
    auto exprs = env_value<ExprMgr_ptr>(self, ENV_EXPR_MANAGER);
    SymbTable_ptr table = SexpFsm_get_symb_table(sexp_fsm);
    std::vector<bdd_ptr> result;
    Set_t vars = SexpFsm_get_vars(sexp_fsm);
    try {
        for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr var = Set_GetMember(vars, it);
            // Other variables are passed over, so the result can be shorter than the variable set,
            // or empty.
            if (SymbTable_is_symbol_state_var(table, var)) {
                node_ptr stays = ExprMgr_equal(exprs, ExprMgr_next(exprs, var, table), var, table);
                result.push_back(BddEnc_expr_to_bdd(enc, stays, nullptr));
            }
        }
    } catch (...) {
        // The caller never receives the vector when an encoding fails, so the relations made so
        // far are released here before the error goes on.
        for (bdd_ptr stay : result) {
            bdd_free(BddEnc_get_dd_manager(enc), stay);
        }
        throw;
    }
    return result;
}

// The conjunction of the conjuncts from first to last, halves first: conjuncts over different
// variables then cost their total size at each of the log n levels, where a conjunction from the
// left rebuilds the growing prefix at every step.
bdd_ptr conjoin_halves(DDMgr_ptr dd, const std::vector<bdd_ptr>& conjuncts, size_t first,
                       size_t last) {
    // The range includes first and excludes last, and must not be empty: an empty one would never
    // reach this case. The duplicate gives the caller a reference to free, just as the result of
    // bdd_and does.
    if (first + 1 == last) {
        return bdd_dup(conjuncts[first]);
    }
    // Five conjuncts split into 0-1 and 2-4, and the latter into 2 and 3-4.
    size_t middle = first + (last - first) / 2;
    DdHeld left(dd, conjoin_halves(dd, conjuncts, first, middle));
    // FALSE decides the conjunction, so the right half is not computed at all.
    if (bdd_is_false(dd, left.get())) {
        return left.take();
    }
    DdHeld right(dd, conjoin_halves(dd, conjuncts, middle, last));
    return bdd_and(dd, left.get(), right.get());
}

// An AND tree's conjuncts are evaluated one by one (each cached as usual) and conjoined in halves,
// with no value for the tree's inner nodes; evaluation stops at a FALSE conjunct.
bdd_ptr expr_to_bdd(BddEnc_ptr enc, node_ptr expr) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    // An absent expression constrains nothing, hence TRUE.
    if (expr == nullptr) {
        return bdd_true(dd);
    }
    if (node_get_type(expr) != AND) {
        return BddEnc_expr_to_bdd(enc, expr, nullptr);
    }
    std::vector<bdd_ptr> conjuncts;
    // An explicit stack replaces recursion, so a long AND chain can't exhaust the call stack. The
    // cdr is pushed before the car, which is therefore popped first: (a AND b) AND c is evaluated
    // as a, b, c.
    std::vector<node_ptr> pending{expr};
    while (!pending.empty()) {
        node_ptr e = pending.back();
        pending.pop_back();
        if (node_get_type(e) == AND) {
            pending.push_back(cdr(e));
            pending.push_back(car(e));
            continue;
        }
        conjuncts.push_back(BddEnc_expr_to_bdd(enc, e, nullptr));
        // The FALSE conjunct is already in the vector, so the conjunction below still comes out
        // FALSE and its reference is freed with the others.
        if (bdd_is_false(dd, conjuncts.back())) {
            break;
        }
    }
    bdd_ptr result = conjoin_halves(dd, conjuncts, 0, conjuncts.size());
    for (bdd_ptr conjunct : conjuncts) {
        bdd_free(dd, conjunct);
    }
    return result;
}

} // namespace

FsmBuilder_ptr FsmBuilder_create(BrannocEnv_ptr env) {
    auto self = (FsmBuilder_ptr)MMalloc(sizeof(FsmBuilder));
    env_object_init(ENV_OBJECT(self), env);
    // Installed after the base initialisation, so that destroying the object runs this class's
    // cleanup.
    OBJECT(self)->finalize = fsm_builder_finalize;
    self->simplifier_hash = new_assoc();
    self->bdd_fsms = new_assoc();
    self->scalar_fsms = new_assoc();
    self->boolean_fsms = new_assoc();
    return self;
}

void FsmBuilder_destroy(FsmBuilder_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

SexpFsm_ptr FsmBuilder_create_scalar_sexp_fsm(FsmBuilder_ptr self, FlatHierarchy_ptr hierarchy,
                                              const Set_t vars) {
    (void)self;
    // The machine is built from a copy, so the caller's hierarchy keeps its INIT, INVAR, TRANS and
    // input. The copy serves only for the creation call and is destroyed whether that succeeds or
    // throws.
    FlatHierarchy_ptr copy = copy_without_members(hierarchy);
    SexpFsm_ptr fsm = nullptr;
    try {
        fsm = SexpFsm_create(copy, vars);
    } catch (...) {
        FlatHierarchy_destroy(copy);
        throw;
    }
    FlatHierarchy_destroy(copy);
    return fsm;
}

BoolSexpFsm_ptr FsmBuilder_create_boolean_sexp_fsm(FsmBuilder_ptr self, FlatHierarchy_ptr hierarchy,
                                                   const Set_t vars, BddEnc_ptr enc,
                                                   SymbLayer_ptr det_layer) {
    (void)self;
    // Same handling of the copy as for the scalar machine; the encoding and det_layer are simply
    // passed on.
    FlatHierarchy_ptr copy = copy_without_members(hierarchy);
    BoolSexpFsm_ptr fsm = nullptr;
    try {
        fsm = BoolSexpFsm_create(copy, vars, enc, det_layer);
    } catch (...) {
        FlatHierarchy_destroy(copy);
        throw;
    }
    FlatHierarchy_destroy(copy);
    return fsm;
}

// A factor is made without the warnings of empty sets.
static BddFsm_ptr bdd_fsm_of_vars(FsmBuilder_ptr self, const SexpFsm_ptr sexp_fsm,
                                  TransType trans_type, BddEnc_ptr enc, bdd_ptr state_vars_cube,
                                  bdd_ptr input_vars_cube, bdd_ptr next_state_vars_cube,
                                  bool factor) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    SymbTable_ptr table = SexpFsm_get_symb_table(sexp_fsm);
    auto exprs = env_value<ExprMgr_ptr>(self, ENV_EXPR_MANAGER);
    check_finite(self, table, SexpFsm_get_vars(sexp_fsm));

    NodeList_ptr order = trans_order(self, enc);
    NodeList_ptr vars = SexpFsm_get_vars_list(sexp_fsm);
    // Both lists serve only to compute the sorted set and are released as soon as it exists.
    Set_t sorted = Compile_make_sorted_vars_list_from_order(table, vars, order);
    NodeList_destroy(vars);
    NodeList_destroy(order);
    // TRANS comes first and each variable's part is conjoined on the right. For the order v2, v1
    // the tree is (TRANS AND part of v2) AND part of v1, and the clusterizer's left-to-right walk
    // gives the clusters that same order.
    node_ptr relation = SexpFsm_get_trans(sexp_fsm);
    for (Set_Iterator_t it = Set_GetFirstIter(sorted); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        relation = ExprMgr_and_nil(exprs, relation,
                                   SexpFsm_get_var_trans(sexp_fsm, Set_GetMember(sorted, it)));
    }
    Set_ReleaseSet(sorted);

    // Stays alive to the end of the function, holding a reference to each distinct conjunct
    // diagram; the cluster list itself is taken out at once.
    Clusterizer clusterizer(self, enc);
    clusterizer.cluster(relation, true);
    ClusterList_ptr clusters = clusterizer.take();
    ClusterOptions_ptr cluster_options = ClusterOptions_create(options(self));
    BddTrans_ptr trans = BddTrans_create(dd, clusters, state_vars_cube, input_vars_cube,
                                         next_state_vars_cube, trans_type, cluster_options);
    ClusterOptions_destroy(cluster_options);
    std::vector<int> next_index = next_indices(enc, state_vars_cube);
    std::vector<bdd_ptr> stays;
    try {
        stays = stay_relations(self, enc, sexp_fsm);
    } catch (...) {
        // Neither the transition relation nor the cluster list has been handed to a machine yet,
        // so both are released here.
        BddTrans_destroy(trans);
        ClusterList_destroy(clusters);
        throw;
    }
    // The split still reads the original clusters, the stay relations and the index table, so the
    // clusters and stays are freed only after it.
    BddTrans_split_by_inputs(trans, clusters, state_vars_cube, input_vars_cube, stays.data(),
                             (int)stays.size(), next_index.data(), (int)next_index.size());
    for (bdd_ptr stay : stays) {
        bdd_free(dd, stay);
    }
    ClusterList_destroy(clusters);

    // An error in the expressions below leaves nothing made here behind.
    JusticeList_ptr justice = nullptr;
    CompassionList_ptr compassion = nullptr;
    // Filled inside the try block but needed after it. The pointers start empty because a DdHeld
    // is built around an existing diagram.
    std::unique_ptr<DdHeld> init, invar, input;
    try {
        justice = JusticeList_create(dd);
        for (node_ptr list = SexpFsm_get_justice(sexp_fsm); list != nullptr; list = cdr(list)) {
            DdHeld p(dd, BddEnc_expr_to_bdd(enc, car(list), nullptr));
            JusticeList_append_p(justice, p.get());
        }
        compassion = CompassionList_create(dd);
        for (node_ptr list = SexpFsm_get_compassion(sexp_fsm); list != nullptr; list = cdr(list)) {
            // Each element is a pair: its car is p and its cdr is q.
            DdHeld p(dd, BddEnc_expr_to_bdd(enc, car(car(list)), nullptr));
            DdHeld q(dd, BddEnc_expr_to_bdd(enc, cdr(car(list)), nullptr));
            CompassionList_append_p_q(compassion, p.get(), q.get());
        }
        init.reset(new DdHeld(dd, expr_to_bdd(enc, SexpFsm_get_init(sexp_fsm))));
        invar.reset(new DdHeld(dd, expr_to_bdd(enc, SexpFsm_get_invar(sexp_fsm))));
        input.reset(new DdHeld(dd, expr_to_bdd(enc, SexpFsm_get_input(sexp_fsm))));
    } catch (...) {
        // The null tests tell how far the block got: an error in a justice expression arrives here
        // before any compassion list exists.
        if (compassion != nullptr) {
            FairnessList_destroy(FAIRNESS_LIST(compassion));
        }
        if (justice != nullptr) {
            FairnessList_destroy(FAIRNESS_LIST(justice));
        }
        BddTrans_destroy(trans);
        throw;
    }
    // The transition relation and both fairness lists are passed on to the machine and not
    // destroyed here, while the local references to init, invar and input are released on return.
    return (factor ? BddFsm_create_factor : BddFsm_create)(
        enc, init->get(), invar->get(), input->get(), trans, justice, compassion);
}

// Over the encoding's state, input and next-state variables.
static BddFsm_ptr bdd_fsm_of_encoding(FsmBuilder_ptr self, BddEnc_ptr enc,
                                      const SexpFsm_ptr sexp_fsm, TransType trans_type,
                                      bool factor) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    // The three cubes are held until the machine is built and released on return, also when the
    // build throws.
    DdHeld state(dd, BddEnc_get_state_vars_cube(enc));
    DdHeld input(dd, BddEnc_get_input_vars_cube(enc));
    DdHeld next(dd, BddEnc_get_next_state_vars_cube(enc));
    return bdd_fsm_of_vars(self, sexp_fsm, trans_type, enc, state.get(), input.get(), next.get(),
                           factor);
}

BddFsm_ptr FsmBuilder_create_bdd_fsm(FsmBuilder_ptr self, BddEnc_ptr enc,
                                     const SexpFsm_ptr sexp_fsm, TransType trans_type) {
    return bdd_fsm_of_encoding(self, enc, sexp_fsm, trans_type, false);
}

BddFsm_ptr FsmBuilder_create_bdd_fsm_factor(FsmBuilder_ptr self, BddEnc_ptr enc,
                                            const SexpFsm_ptr sexp_fsm, TransType trans_type) {
    return bdd_fsm_of_encoding(self, enc, sexp_fsm, trans_type, true);
}

// The cubes stay the caller's: they are used during the build and not freed here.
BddFsm_ptr FsmBuilder_create_bdd_fsm_of_vars(FsmBuilder_ptr self, const SexpFsm_ptr sexp_fsm,
                                             TransType trans_type, BddEnc_ptr enc,
                                             bdd_ptr state_vars_cube, bdd_ptr input_vars_cube,
                                             bdd_ptr next_state_vars_cube) {
    return bdd_fsm_of_vars(self, sexp_fsm, trans_type, enc, state_vars_cube, input_vars_cube,
                           next_state_vars_cube, false);
}

ClusterList_ptr FsmBuilder_clusterize_expr(FsmBuilder_ptr self, BddEnc_ptr enc, node_ptr expr) {
    auto exprs = env_value<ExprMgr_ptr>(self, ENV_EXPR_MANAGER);
    // Entries left by a call that ended in an error would turn fresh conjuncts into TRUE, so the
    // table is emptied before use as well as after. Without clearing, a second call with the same
    // expression would yield just TRUE.
    clear_assoc(self->simplifier_hash);
    node_ptr kept = drop_repeated(self, exprs, expr);
    clear_assoc(self->simplifier_hash);
    Clusterizer clusterizer(self, enc);
    // A nil expression has become TRUE by now and so gives one TRUE cluster, while a AND a gives a
    // single cluster for a.
    clusterizer.cluster(kept, true);
    return clusterizer.take();
}
