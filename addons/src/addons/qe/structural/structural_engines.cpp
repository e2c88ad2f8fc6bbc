// The regular and the low-level structural elimination engines, with what they share:
// expressions carrying BDD leaves, reduced conjunction and disjunction, top-level operands,
// independent clusters of conjuncts and the abstraction of one small problem by a core engine.

#include "addons/src/addons/qe/structural/structural_int.h"

#include "addons/src/addons/qe/zent/qe_zent.h"
#include "addons/src/addons/zentrov/models/zent_models.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/dd/dd.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/opt/opt.h"
#include "core/set/set.h"
#include "core/utils/assoc.h"
#include "core/utils/entry_points.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/wff/expr_mgr.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Environment services of a context.
struct Services {
    // Members are initialised in the order of their declarations. env must stay first, since
    // several services are looked up in it, and bdd_enc must stay before dd, which is read from
    // it.
    explicit Services(StructuralContext_ptr ctx)
        : env(StructuralContext_get_environment(ctx)),
          exprs((ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER)),
          nodes((NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR)),
          opts((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER)),
          streams((StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER)),
          printer((MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER)),
          bdd_enc(StructuralContext_get_bdd_encoder(ctx)), dd(BddEnc_get_dd_manager(bdd_enc)),
          st(StructuralContext_get_symb_table(ctx)) {}
    BrannocEnv_ptr env;
    ExprMgr_ptr exprs;
    NodeMgr_ptr nodes;
    OptsHandler_ptr opts;
    StreamMgr_ptr streams;
    MasterPrinter_ptr printer;
    BddEnc_ptr bdd_enc;
    DDMgr_ptr dd;
    SymbTable_ptr st;
};

// Cuts the directories off the path, so that addons/x.cpp is traced as x.cpp. A path without a
// slash is used whole.
const char* source_name() {
    const char* slash = std::strrchr(__FILE__, '/');
    return slash != nullptr ? slash + 1 : __FILE__;
}

void trace(const Services& s, const char* function, int line, const char* message) {
    StreamMgr_print_output(s.streams, "%s/%s/%d: %s", source_name(), function, line, message);
}

void trace_node(const Services& s, const char* function, int line, const char* message,
                node_ptr node) {
    trace(s, function, line, message);
    StreamMgr_nprint_output(s.streams, s.printer, "%N\n", node);
}

// The car of such a node is a BDD pointer and not an expression, so a walk has to test for this
// kind before it goes down.
bool is_bdd_leaf(node_ptr node) {
    return node != nullptr && node_get_type(node) == BDD_LEAF;
}

bdd_ptr leaf_bdd(node_ptr leaf) {
    return (bdd_ptr)car(leaf);
}

// For these operators the walks follow just the left child. The right one is neither searched nor
// rewritten, but carried over as it is.
bool is_bounded_temporal(int type) {
    return type == EBU || type == ABU || type == EBF || type == EBG || type == ABF || type == ABG;
}

// Remembers the answer per node, so that shared subexpressions are walked once. The leaf test
// comes before the descent because the children of a leaf are not expressions.
bool has_leaves(node_ptr node, std::unordered_map<node_ptr, bool>& memo) {
    if (node == nullptr || node_is_terminal(node)) {
        return false;
    }
    if (is_bdd_leaf(node)) {
        return true;
    }
    auto known = memo.find(node);
    if (known != memo.end()) {
        return known->second;
    }
    bool result = has_leaves(car(node), memo) ||
                  (!is_bounded_temporal(node_get_type(node)) && has_leaves(cdr(node), memo));
    memo[node] = result;
    return result;
}

// Applies the action to the BDD of every leaf occurrence of the expression tree.
void for_each_leaf_occurrence(node_ptr node, const std::function<void(bdd_ptr)>& action,
                              std::unordered_map<node_ptr, bool>& memo) {
    // Subtrees without leaves are cut off here. A leaf below two parents is visited twice, which
    // the reference counts rely on: in (l & a) | (l & b) the leaf l owns two references, one per
    // occurrence.
    if (!has_leaves(node, memo)) {
        return;
    }
    if (is_bdd_leaf(node)) {
        action(leaf_bdd(node));
        return;
    }
    for_each_leaf_occurrence(car(node), action, memo);
    if (!is_bounded_temporal(node_get_type(node))) {
        for_each_leaf_occurrence(cdr(node), action, memo);
    }
}

// A result may be a plain constant or a BDD leaf holding the constant, so both forms are tested.
bool is_false_result(const Services& s, node_ptr e) {
    return ExprMgr_is_false(s.exprs, e) || (is_bdd_leaf(e) && bdd_is_false(s.dd, leaf_bdd(e)));
}

bool is_true_result(const Services& s, node_ptr e) {
    return ExprMgr_is_true(s.exprs, e) || (is_bdd_leaf(e) && bdd_is_true(s.dd, leaf_bdd(e)));
}

// The negation of a result, fresh; the argument stays the caller's.
node_ptr negate(StructuralContext_ptr ctx, node_ptr e) {
    Services s(ctx);
    // A plain expression owns no references and can be negated symbolically. One with leaves is
    // turned into a single BDD, whose negation becomes a new leaf; the intermediate BDD is freed,
    // and the leaf takes over the reference of the negated one.
    if (_no_bdd_nodes(e)) {
        return ExprMgr_not(s.exprs, e);
    }
    bdd_ptr b = _expr_to_bdd(ctx, e);
    bdd_ptr n = bdd_not(s.dd, b);
    bdd_free(s.dd, b);
    return Structural_bdd_leaf(ctx, n);
}

// The formula as the solver and the core engines take it: BDD leaves as expressions.
node_ptr plain(StructuralContext_ptr ctx, node_ptr e) {
    // Without leaves the same node comes back. With leaves the expression is rebuilt and the
    // argument keeps its references, so the caller still has to free the argument.
    return _no_bdd_nodes(e) ? e : _expr_remove_bdd_leaves(ctx, e);
}

void assert_plain(StructuralContext_ptr ctx, StructuralElimEnv_ptr env, node_ptr e) {
    StructuralElimEnv_assert(env, plain(ctx, e));
}

bool uses_solver(StructuralContext_ptr ctx) {
    // Just the model enumeration works on assertions in the encoder. The hybrid core and the
    // existential elimination take one conjoined formula instead.
    return !StructuralContext_get_option_hybrid(ctx) &&
           !StructuralContext_get_option_zent_exist_elim(ctx);
}

// An elimination environment released however its scope ends.
class ElimEnv {
public:
    // The encoder belongs to the context and is shared by nested environments. Assertions made in
    // it can therefore outlive this object, which is why callers use push and pop or record
    // leftovers.
    explicit ElimEnv(StructuralContext_ptr ctx)
        : env_(StructuralElimEnv_create(StructuralContext_get_zent_encoder(ctx),
                                        uses_solver(ctx))) {}
    ~ElimEnv() { StructuralElimEnv_destroy(env_); }
    // A copy would destroy the same environment a second time.
    ElimEnv(const ElimEnv&) = delete;
    ElimEnv& operator=(const ElimEnv&) = delete;
    StructuralElimEnv_ptr get() const { return env_; }

private:
    StructuralElimEnv_ptr env_;
};

// A set released however its scope ends.
class OwnedSet {
public:
    // Takes over the caller's reference; sets owned by the context's cache must be copied before
    // they are put in here.
    explicit OwnedSet(Set_t set) : set_(set) {}
    ~OwnedSet() { Set_ReleaseSet(set_); }
    OwnedSet(const OwnedSet&) = delete;
    OwnedSet& operator=(const OwnedSet&) = delete;
    Set_t get() const { return set_; }

private:
    Set_t set_;
};

Set_t difference(StructuralContext_ptr ctx, node_ptr node, Set_t quantified) {
    // The cached set is frozen and belongs to the context, so a copy is reduced. The caller has to
    // release the result. For a | q with q quantified it holds a.
    return Set_Difference(Set_Copy(StructuralContext_occurring(ctx, node)), quantified);
}

// Copies the elements out, so that the caller can destroy the list and go on with the nodes.
std::vector<node_ptr> list_elements(NodeList_ptr list) {
    std::vector<node_ptr> result;
    for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        result.push_back(NodeList_get_elem_at(list, it));
    }
    return result;
}

// The cluster with the fewest occurring variables, the first among equals; removed.
node_ptr take_next_cluster(StructuralContext_ptr ctx, std::vector<node_ptr>& clusters) {
    // The vector must not be empty, since an element is taken in any case. Both loops that call
    // this test for that first.
    size_t best = 0;
    int best_size = -1;
    for (size_t i = 0; i < clusters.size(); ++i) {
        int size = Set_GiveCardinality(StructuralContext_occurring(ctx, clusters[i]));
        if (best_size < 0 || size < best_size) {
            best = i;
            best_size = size;
        }
    }
    node_ptr result = clusters[best];
    clusters.erase(clusters.begin() + (long)best);
    return result;
}

std::vector<node_ptr> in_cluster_order(StructuralContext_ptr ctx, std::vector<node_ptr> clusters) {
    // Works on a copy, so the caller's vector keeps its order. Clusters with 3, 1 and 3 variables
    // come out as the second, the first and the third.
    std::vector<node_ptr> result;
    while (!clusters.empty()) {
        result.push_back(take_next_cluster(ctx, clusters));
    }
    return result;
}

// One line per cluster: quantified variables as "x" or ".", then the others as the count of
// clusters that share them ("0" advanced once per cluster, at most ":") or ".".
void print_cluster_matrix(StructuralContext_ptr ctx, Set_t quantified, node_ptr free_part,
                          const std::vector<node_ptr>& clusters) {
    Services s(ctx);
    NodeList_ptr all = StructuralContext_get_all_vars(ctx);
    std::vector<node_ptr> vars = list_elements(all);
    NodeList_destroy(all);
    // The free part makes the first row and is counted like a cluster in the marks for shared
    // variables.
    std::vector<node_ptr> rows{free_part};
    for (node_ptr c : in_cluster_order(ctx, clusters)) {
        rows.push_back(c);
    }
    for (node_ptr row : rows) {
        Set_t occurring = StructuralContext_occurring(ctx, row);
        std::string line;
        for (node_ptr v : vars) {
            if (Set_IsMember(quantified, (Set_Element_t)v)) {
                line += Set_IsMember(occurring, (Set_Element_t)v) ? 'x' : '.';
            }
        }
        line += ' ';
        for (node_ptr v : vars) {
            if (Set_IsMember(quantified, (Set_Element_t)v)) {
                continue;
            }
            if (!Set_IsMember(occurring, (Set_Element_t)v)) {
                line += '.';
                continue;
            }
            // A variable found in two rows is marked 2. The colon follows 9 in ASCII, so it stands
            // for ten rows or more.
            char mark = '0';
            for (node_ptr other : rows) {
                if (Set_IsMember(StructuralContext_occurring(ctx, other), (Set_Element_t)v) &&
                    mark < ':') {
                    ++mark;
                }
            }
            line += mark;
        }
        StreamMgr_print_output(s.streams, "%s  ", line.c_str());
        StreamMgr_nprint_output(s.streams, s.printer, "%N\n", row);
    }
}

// Flattens the formula into conjuncts and pushes negations down on the way, with positive telling
// whether an even number of negations has been passed. For !(a | !b) the OR is split under
// negation, giving !a and b. A negated AND is no conjunction and stays one negated conjunct.
void accumulate_conjs(const Services& s, node_ptr node, bool positive, std::vector<node_ptr>& out,
                      std::unordered_set<node_ptr>& seen) {
    if (node == nullptr) {
        return;
    }
    int type = node_get_type(node);
    if ((type == AND && positive) || (type == OR && !positive)) {
        accumulate_conjs(s, car(node), positive, out, seen);
        accumulate_conjs(s, cdr(node), positive, out, seen);
        return;
    }
    if (type == NOT) {
        accumulate_conjs(s, car(node), !positive, out, seen);
        return;
    }
    node_ptr conjunct = positive ? node : ExprMgr_not(s.exprs, node);
    // Duplicates are recognised after the negation is applied, so !a and a negated occurrence of a
    // can count as one. The first occurrence decides the position.
    if (seen.insert(conjunct).second) {
        out.push_back(conjunct);
    }
}

std::vector<node_ptr> top_level_operands(StructuralContext_ptr ctx, node_ptr node, int op) {
    NodeList_ptr list = NodeList_create();
    hash_ptr seen = new_assoc();
    _ExtractTopLevelOperators(ctx, node, op, list, seen);
    free_assoc(seen);
    std::vector<node_ptr> result = list_elements(list);
    NodeList_destroy(list);
    // The extraction puts each new operand at the front, so reversing restores the order from left
    // to right.
    std::reverse(result.begin(), result.end());
    return result;
}

node_ptr disjunction(const Services& s, const std::vector<node_ptr>& disjuncts) {
    // Starting from false makes an empty vector yield false, the neutral value of OR.
    node_ptr result = ExprMgr_false(s.exprs);
    for (node_ptr d : disjuncts) {
        result = ExprMgr_or(s.exprs, result, d);
    }
    return result;
}

node_ptr conjunction(const Services& s, const std::vector<node_ptr>& conjuncts) {
    // Starting from true makes an empty vector yield true, so a missing set of conjuncts restricts
    // nothing.
    node_ptr result = ExprMgr_true(s.exprs);
    for (node_ptr c : conjuncts) {
        result = ExprMgr_and(s.exprs, result, c);
    }
    return result;
}

// The quantified variables of the cluster in node-identity order, each put at the front.
node_ptr variable_list(const Services& s, StructuralContext_ptr ctx, Set_t quantified,
                       node_ptr cluster) {
    std::vector<node_ptr> vars;
    Set_t occurring = StructuralContext_occurring(ctx, cluster);
    for (Set_Iterator_t it = Set_GetFirstIter(occurring); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr v = (node_ptr)Set_GetMember(occurring, it);
        if (Set_IsMember(quantified, (Set_Element_t)v)) {
            vars.push_back(v);
        }
    }
    // A fixed order makes the list depend on the variables alone and not on the iteration order of
    // the set. Equal problems then get the same node, which the memo uses as its key.
    std::sort(vars.begin(), vars.end());
    node_ptr list = nullptr;
    for (node_ptr v : vars) {
        list = NodeMgr_find_node(s.nodes, CONS, v, list);
    }
    return list;
}

// The next assignment of the pivot: a listed value, then models of the solver until there is
// none. Without the solver, the values not listed make one last assignment.
class PivotValues {
public:
    PivotValues(StructuralContext_ptr ctx, StructuralElimEnv_ptr env)
        : ctx_(ctx), env_(env), s_(ctx) {
        const char* values = StructuralContext_get_pivot_values(ctx);
        text_ = values != nullptr ? values : "";
    }
    node_ptr next() {
        node_ptr pivot = StructuralContext_get_pivot_var(ctx_);
        // Takes one listed value per call. With "1,2" the first call cuts out "1" and moves the
        // cursor to 2; the second finds no further comma, takes "2" and sets the cursor to npos,
        // which ends the listed values.
        if (!text_.empty() && cursor_ != std::string::npos) {
            size_t comma = text_.find(',', cursor_);
            std::string piece = text_.substr(cursor_, comma - cursor_);
            cursor_ = comma == std::string::npos ? comma : comma + 1;
            auto strings = (UStringMgr_ptr)BrannocEnv_get_value(s_.env, ENV_STRING_MGR);
            node_ptr value = NodeMgr_find_node(
                s_.nodes, NUMBER_REAL, (node_ptr)UStringMgr_find_string(strings, piece.c_str()),
                nullptr);
            node_ptr assignment = ExprMgr_equal(s_.exprs, pivot, value, s_.st);
            seen_.push_back(assignment);
            return assignment;
        }
        if (StructuralElimEnv_use_zentrov(env_)) {
            ZentEnc_ptr enc = StructuralElimEnv_get_zent_encoder(env_);
            // Results other than 1 end the enumeration. For it to make progress, the caller has to
            // block what it found before it asks for the next assignment.
            if (ZentEnc_solve(enc) != 1) {
                return nullptr;
            }
            NodeList_ptr vars = NodeList_create_from_element(pivot);
            node_ptr assignment = _Zent_get_assign(enc, vars);
            NodeList_destroy(vars);
            return assignment;
        }
        if (rest_done_) {
            return nullptr;
        }
        // The flag makes this assignment come once. After p = 1 and p = 2 it is !(p = 1) & !(p =
        // 2); with no listed values it is true and leaves the pivot open.
        rest_done_ = true;
        node_ptr rest = ExprMgr_true(s_.exprs);
        for (node_ptr a : seen_) {
            rest = ExprMgr_and(s_.exprs, rest, ExprMgr_not(s_.exprs, a));
        }
        return rest;
    }

private:
    StructuralContext_ptr ctx_;
    StructuralElimEnv_ptr env_;
    Services s_;
    std::string text_;
    size_t cursor_ = 0;
    std::vector<node_ptr> seen_;
    bool rest_done_ = false;
};

node_ptr pivot_eliminate(StructuralContext_ptr ctx, StructuralElimEnv_ptr env, node_ptr cluster,
                         Set_t quantified) {
    Services s(ctx);
    node_ptr pivot = StructuralContext_get_pivot_var(ctx);
    // Taking the pivot out of the set can break the cluster up. With p, q and r quantified, (p |
    // q) & (p | r) hangs together through p alone, and without p it gives one cluster for q and
    // one for r.
    OwnedSet inner(Set_RemoveMember(Set_Copy(quantified), (Set_Element_t)pivot));
    NodeList_ptr list = NodeList_create();
    Structural_Add_indep_conjs(ctx, inner.get(), list, cluster);
    std::vector<node_ptr> parts = list_elements(list);
    NodeList_destroy(list);
    std::vector<node_ptr> clusters(parts.begin() + 1, parts.end());
    if (opt_verbose_level_ge(s.opts, 1)) {
        trace_node(s, "pivot_eliminate", __LINE__, "pivot var ", pivot);
        StreamMgr_print_output(s.streams, "%d pivot clusters\n", (int)clusters.size());
    }
    if (opt_verbose_level_ge(s.opts, 2)) {
        print_cluster_matrix(ctx, inner.get(), parts.front(), clusters);
    }
    // The clusters do not depend on the assignment, so their order is worked out once for the
    // whole loop.
    std::vector<node_ptr> ordered = in_cluster_order(ctx, clusters);
    node_ptr result = ExprMgr_false(s.exprs);
    // This outer level collects the blocking formulas of the loop. The second push inside the loop
    // holds a single assignment, so that the next one does not meet it.
    StructuralElimEnv_push(env);
    PivotValues values(ctx, env);
    for (node_ptr assignment = values.next(); assignment != nullptr; assignment = values.next()) {
        if (opt_verbose_level_ge(s.opts, 1)) {
            trace_node(s, "pivot_eliminate", __LINE__, "pivot assignment ", assignment);
        }
        StructuralElimEnv_push(env);
        StructuralElimEnv_assert(env, assignment);
        node_ptr cubes = ExprMgr_true(s.exprs);
        for (node_ptr c : ordered) {
            OwnedSet important(difference(ctx, c, inner.get()));
            if (Set_IsEmpty(important.get())) {
                continue;
            }
            node_ptr r = compute_abstraction(ctx, env, important.get(), inner.get());
            // The reduced operations return an expression with references of its own, so both
            // operands are freed after each step and the new value replaces the old one.
            node_ptr conj = reduced_ll_and(ctx, cubes, r);
            Structural_expr_free(ctx, cubes);
            Structural_expr_free(ctx, r);
            cubes = conj;
        }
        if (opt_verbose_level_ge(s.opts, 2)) {
            trace_node(s, "pivot_eliminate", __LINE__, "sampled cubes ", plain(ctx, cubes));
        }
        node_ptr disj = reduced_ll_or(ctx, result, cubes);
        Structural_expr_free(ctx, result);
        result = disj;
        // The assignment has to go before the blocking formula is asserted. In the other order the
        // pop would remove the blocking formula too, and the solver could return the same
        // assignment again.
        StructuralElimEnv_pop(env);
        node_ptr blocked = negate(ctx, cubes);
        assert_plain(ctx, env, blocked);
        Structural_expr_free(ctx, blocked);
        Structural_expr_free(ctx, cubes);
    }
    StructuralElimEnv_pop(env);
    return result;
}

node_ptr memo_hit(StructuralContext_ptr ctx, node_ptr key) {
    node_ptr known = find_assoc(StructuralContext_get_memoization_hash(ctx), key);
    if (known == nullptr) {
        return nullptr;
    }
    // The memo keeps its own references and the caller frees the result like a computed one, hence
    // the duplicate.
    StructuralContext_increment_memoization_hits(ctx);
    return Structural_expr_dup(ctx, known);
}

// The memo keeps the result and the caller gets a duplicate; a result restricted by blocking
// assertions in the solver is only the caller's.
node_ptr memoise(StructuralContext_ptr ctx, node_ptr key, node_ptr result) {
    // Blocking assertions reach the result just through the shared solver. The other cores read
    // the conjunction gathered in their own environment, so their results can be kept even inside
    // a restricted stretch.
    if (StructuralContext_is_restricted(ctx) && uses_solver(ctx)) {
        return result;
    }
    insert_assoc(StructuralContext_get_memoization_hash(ctx), key, result);
    return Structural_expr_dup(ctx, result);
}

// A body still holding quantifiers loses them first, innermost first.
node_ptr quantifier_free_body(StructuralContext_ptr ctx, node_ptr body,
                              const std::function<node_ptr(node_ptr)>& eliminate) {
    if (ExprIsQuantifierFree(body)) {
        return body;
    }
    // The result may carry BDD leaves, while the body goes on to the solver or a core engine. The
    // plain form is therefore made first, and the references are released after it.
    node_ptr inner = eliminate(body);
    node_ptr result = plain(ctx, inner);
    Structural_expr_free(ctx, inner);
    return result;
}

// Eliminates one EXISTS node in the regular engine. With conjunct analysis, EXISTS (q r) over (a |
// q) & (b | r) & c has the free part c and two clusters, which are projected one after the other
// and conjoined with c. Without it, the body is projected as a whole.
node_ptr eliminate_problem(StructuralContext_ptr ctx, node_ptr node) {
    Services s(ctx);
    // Keyed by the whole quantifier: two quantifiers over one body may bind other variables.
    node_ptr known = find_assoc(StructuralContext_get_memoization_hash(ctx), node);
    if (known != nullptr) {
        if (opt_verbose_level_ge(s.opts, 2)) {
            trace_node(s, "eliminate_problem", __LINE__, "cache hit:", cdr(node));
        } else if (opt_verbose_level_ge(s.opts, 1)) {
            trace(s, "eliminate_problem", __LINE__, "cache hit\n");
        }
        StructuralContext_increment_memoization_hits(ctx);
        return Structural_expr_dup(ctx, known);
    }
    node_ptr body =
        quantifier_free_body(ctx, cdr(node), [ctx](node_ptr b) { return eliminate_recur(ctx, b); });
    // Belongs to the cache of the context, as the sets of the other nodes do, and is not released
    // here.
    Set_t quantified = StructuralContext_occurring(ctx, car(node));
    ElimEnv scope(ctx);
    StructuralElimEnv_ptr env = scope.get();
    // Each problem starts from an empty solver: an earlier one leaves its last assertions.
    if (StructuralContext_take_leftover_assertions(ctx)) {
        StructuralElimEnv_reset(env);
    }
    node_ptr result;
    if (StructuralContext_get_option_analyze_conjuncts(ctx)) {
        NodeList_ptr list = NodeList_create();
        Structural_Add_indep_conjs(ctx, quantified, list, body);
        std::vector<node_ptr> parts = list_elements(list);
        NodeList_destroy(list);
        // The splitting puts the free part first in each case, even when it is just true, so
        // front() is valid and the clusters start at index 1.
        node_ptr free_part = parts.front();
        std::vector<node_ptr> clusters(parts.begin() + 1, parts.end());
        if (opt_verbose_level_ge(s.opts, 1)) {
            trace(s, "eliminate_problem", __LINE__, "");
            StreamMgr_print_output(s.streams, "partial problem, %d clusters\n",
                                   (int)clusters.size());
        }
        if (opt_verbose_level_ge(s.opts, 2)) {
            print_cluster_matrix(ctx, quantified, free_part, clusters);
        }
        bool preassert = StructuralContext_get_option_preassert_conjuncts(ctx);
        bool incremental = StructuralContext_get_option_incremental(ctx);
        // The accumulated value is replaced and freed in each round, so it starts with references
        // of its own.
        node_ptr accumulated = Structural_expr_dup(ctx, free_part);
        // Preasserting puts the whole body into the environment once, so each cluster is projected
        // in the presence of the others. Incremental mode starts from the free part and adds to it
        // on new levels. With neither, the accumulated result is asserted afresh for each cluster.
        if (preassert) {
            assert_plain(ctx, env, body);
        } else if (incremental) {
            assert_plain(ctx, env, free_part);
        }
        node_ptr pivot = StructuralContext_get_pivot_var(ctx);
        while (!clusters.empty()) {
            node_ptr cluster = take_next_cluster(ctx, clusters);
            OwnedSet important(difference(ctx, cluster, quantified));
            if (!preassert) {
                if (incremental) {
                    StructuralElimEnv_push(env);
                } else {
                    assert_plain(ctx, env, accumulated);
                }
            }
            assert_plain(ctx, env, cluster);
            node_ptr r;
            // Sampling the pivot needs a cluster in which the pivot occurs and which has variables
            // to keep; other clusters are projected directly.
            if (pivot != nullptr && !Set_IsEmpty(important.get()) &&
                Set_IsMember(StructuralContext_occurring(ctx, cluster), (Set_Element_t)pivot)) {
                r = pivot_eliminate(ctx, env, cluster, quantified);
            } else {
                r = compute_abstraction(ctx, env, important.get(), quantified);
            }
            // Prepares the next cluster and is skipped after the last. Incremental mode adds the
            // new result on a level of its own, so that later clusters are projected under it; the
            // plain mode empties the environment, since the next round asserts the accumulated
            // result again.
            if (!preassert && !clusters.empty()) {
                if (incremental) {
                    StructuralElimEnv_push(env);
                    assert_plain(ctx, env, r);
                } else {
                    StructuralElimEnv_reset(env);
                }
            }
            // A later projection may have been computed under the earlier results, so it holds
            // together with them. Conjoining it with the accumulated value keeps that condition in
            // the final result.
            node_ptr conj = reduced_ll_and(ctx, accumulated, r);
            Structural_expr_free(ctx, accumulated);
            Structural_expr_free(ctx, r);
            accumulated = conj;
        }
        if (opt_verbose_level_ge(s.opts, 2)) {
            StreamMgr_print_output(s.streams, "\n");
        }
        result = accumulated;
    } else {
        assert_plain(ctx, env, body);
        OwnedSet important(difference(ctx, body, quantified));
        result = compute_abstraction(ctx, env, important.get(), quantified);
    }
    // The levels and assertions of this problem are left in the shared encoder. The flag makes the
    // next problem reset it before asserting anything.
    if (StructuralElimEnv_use_zentrov(env)) {
        StructuralContext_set_leftover_assertions(ctx);
    }
    return memoise(ctx, node, result);
}

// Rewrites a formula into the form the low-level elimination works on. Moving next to the leaves
// comes first, because the walks treat a NEXT node as a leaf. The last step calls back into this
// function for the operands of connectives.
node_ptr ll_pipeline(StructuralContext_ptr ctx, SymbTable_ptr st, node_ptr node) {
    if (node == nullptr) {
        return nullptr;
    }
    hash_ptr done = StructuralContext_get_pipeline_hash(ctx);
    node_ptr known = find_assoc(done, node);
    if (known != nullptr) {
        return known;
    }
    Services s(ctx);
    node_ptr f = StructuralContext_next_to_leaves(ctx, node, false);
    f = reduce(st, f);
    f = structuralWff2Nnf(s.env, f);
    if (StructuralContext_get_option_inline(ctx)) {
        f = structural_ll_inline_recur(ctx, f);
    }
    f = Structural_Simplify(ctx, f);
    f = structuralLLSimplifyrecur(ctx, st, f);
    insert_assoc(done, node, f);
    // Mapping the outcome to itself makes a second run on a finished formula return at once, which
    // also stops the mutual recursion with the simplification.
    insert_assoc(done, f, f);
    return f;
}

// The disjuncts of an OR body that mention no quantified variable moved out of the quantifier;
// the node itself when there are none.
node_ptr split_disjuncts(StructuralContext_ptr ctx, node_ptr node, Set_t quantified) {
    Services s(ctx);
    std::vector<node_ptr> sharing;
    std::vector<node_ptr> others;
    for (node_ptr d : top_level_operands(ctx, cdr(node), OR)) {
        (Set_Intersects(StructuralContext_occurring(ctx, d), quantified) ? sharing : others)
            .push_back(d);
    }
    // Returning the same node tells the caller, which compares identities, that nothing was
    // changed.
    if (others.empty()) {
        return node;
    }
    node_ptr outside = disjunction(s, others);
    // With EXISTS (x) over a | (x & b) | c, the disjuncts a and c go outside and x & b stays
    // bound. If no disjunct mentions a bound variable, the quantifier disappears altogether.
    if (sharing.empty()) {
        return outside;
    }
    return ExprMgr_or(s.exprs, outside,
                      NodeMgr_find_node(s.nodes, EXISTS, car(node), disjunction(s, sharing)));
}

// An OR body counts too: distribution then has a single choice and turns EXISTS (x) over p | q
// into EXISTS (x) p | EXISTS (x) q.
bool is_conj_disj(StructuralContext_ptr ctx, node_ptr body) {
    int type = node_get_type(body);
    if (type == OR) {
        return true;
    }
    if (type != AND) {
        return false;
    }
    for (node_ptr c : top_level_operands(ctx, body, AND)) {
        if (node_get_type(c) == OR) {
            return true;
        }
    }
    return false;
}

// Beyond this many combinations a conjunction is not distributed.
const size_t MAX_DNF_COMBINATIONS = 4096;

// A quantified conjunction with disjunctive conjuncts distributed into a disjunction of
// quantified combinations; the node itself when that would make too many combinations.
node_ptr distribute(StructuralContext_ptr ctx, node_ptr node, Set_t quantified) {
    Services s(ctx);
    std::vector<node_ptr> plain_conjuncts;
    std::vector<std::vector<node_ptr>> choices;
    size_t count = 1;
    // For d & (a | b) & (c | x), d becomes the common part and the two choices give 2 * 2 = 4
    // combinations, each of them starting with d.
    for (node_ptr c : top_level_operands(ctx, cdr(node), AND)) {
        if (node_get_type(c) == OR) {
            choices.push_back(top_level_operands(ctx, c, OR));
            count *= choices.back().size();
            // Testing after each factor ends the work before any combination is built. Three
            // conjuncts with 16 disjuncts each make exactly 4096 and are accepted; one more with
            // two disjuncts makes 8192 and leaves the node as it is.
            if (count > MAX_DNF_COMBINATIONS) {
                return node;
            }
        } else {
            plain_conjuncts.push_back(c);
        }
    }
    node_ptr common = conjunction(s, plain_conjuncts);
    std::vector<node_ptr> combinations{common};
    for (const std::vector<node_ptr>& disjuncts : choices) {
        std::vector<node_ptr> next;
        for (node_ptr partial : combinations) {
            for (node_ptr d : disjuncts) {
                next.push_back(ExprMgr_and(s.exprs, partial, d));
            }
        }
        combinations = next;
    }
    std::vector<node_ptr> outside;
    std::vector<node_ptr> inside;
    for (node_ptr combination : combinations) {
        // A combination without bound variables needs no quantifier. With x bound, d & a & c goes
        // outside and d & a & x stays quantified.
        if (Set_Intersects(StructuralContext_occurring(ctx, combination), quantified)) {
            inside.push_back(NodeMgr_find_node(s.nodes, EXISTS, car(node), combination));
        } else {
            outside.push_back(combination);
        }
    }
    return ExprMgr_or(s.exprs, disjunction(s, outside), disjunction(s, inside));
}

// A quantified conjunction split into one quantifier per independent cluster.
node_ptr quantify_clusters(StructuralContext_ptr ctx, node_ptr node, Set_t quantified) {
    Services s(ctx);
    NodeList_ptr list = NodeList_create();
    Structural_Add_indep_conjs(ctx, quantified, list, cdr(node));
    std::vector<node_ptr> parts = list_elements(list);
    NodeList_destroy(list);
    // The clusters share no bound variable, so the quantifier may be moved onto each of them. The
    // free part mentions none and stays outside.
    node_ptr result = parts.front();
    std::vector<node_ptr> clusters(parts.begin() + 1, parts.end());
    // The later ordering by size keeps the first among equals, so this sort settles ties by node
    // identity.
    std::sort(clusters.begin(), clusters.end());
    for (node_ptr c : in_cluster_order(ctx, clusters)) {
        // Each quantifier binds just the variables that occur in its own cluster, which also makes
        // its node reusable as a memo key.
        node_ptr vars = variable_list(s, ctx, quantified, c);
        result = ExprMgr_and(s.exprs, result, NodeMgr_find_node(s.nodes, EXISTS, vars, c));
    }
    return result;
}

// Splits the quantified problem on values of a split variable.
node_ptr sample_variables(StructuralContext_ptr ctx, SymbTable_ptr st, StructuralElimEnv_ptr env,
                          node_ptr node) {
    Services s(ctx);
    node_ptr vars = car(node);
    node_ptr body = cdr(node);
    // The body and the blocking formulas live on this level and leave the solver together at the
    // end.
    StructuralElimEnv_push(env);
    assert_plain(ctx, env, body);
    // From here on the solver excludes what earlier samples have found, so results computed inside
    // the loop may be incomplete on their own and must stay out of the memo.
    StructuralContext_enter_restricted(ctx);
    node_ptr result = ExprMgr_false(s.exprs);
    std::vector<node_ptr> samples;
    auto add_sample = [&](node_ptr assignment) {
        samples.push_back(assignment);
        // The assignment is conjoined with the body under the unchanged variable list, and the new
        // problem goes through the rewriting before it is eliminated.
        node_ptr problem =
            NodeMgr_find_node(s.nodes, EXISTS, vars, ExprMgr_and(s.exprs, body, assignment));
        node_ptr r = Structural_LL_QuantElimRecur(ctx, st, ll_pipeline(ctx, st, problem));
        node_ptr disj = reduced_ll_or(ctx, result, r);
        Structural_expr_free(ctx, result);
        result = disj;
        // Once the disjunction is true, further samples cannot add to it, so nothing needs
        // blocking and the returned value ends the sampling. Otherwise the new part is negated and
        // asserted, which steers later models away from what is already covered.
        if (!is_true_result(s, result)) {
            node_ptr blocked = negate(ctx, r);
            assert_plain(ctx, env, blocked);
            Structural_expr_free(ctx, blocked);
        }
        Structural_expr_free(ctx, r);
        return is_true_result(s, result);
    };
    bool done = false;
    // The given equalities are tried before the solver is asked. Each of them leaves its blocking
    // formula behind, so the models that follow lie outside these results.
    for (node_ptr equality : list_elements(StructuralContext_get_split_vars_values(ctx))) {
        if ((done = add_sample(equality))) {
            break;
        }
    }
    if (!done) {
        if (StructuralElimEnv_use_zentrov(env)) {
            ZentEnc_ptr enc = StructuralElimEnv_get_zent_encoder(env);
            while (!done && ZentEnc_solve(enc) == 1) {
                done = add_sample(_Zent_get_assign(enc, StructuralContext_get_split_vars(ctx)));
            }
        } else {
            // Without the solver, the values not sampled make one last problem.
            node_ptr rest = ExprMgr_true(s.exprs);
            // After the samples v = 0 and v = 1 this gives !(v = 0) & !(v = 1). Without samples it
            // stays true, and the whole body is solved in one go.
            for (node_ptr a : samples) {
                rest = ExprMgr_and(s.exprs, rest, ExprMgr_not(s.exprs, a));
            }
            add_sample(rest);
        }
    }
    StructuralContext_leave_restricted(ctx);
    StructuralElimEnv_pop(env);
    return result;
}

// Adds the variables bound by the quantifiers inside the node.
Set_t bound_variables(StructuralContext_ptr ctx, node_ptr node, Set_t set) {
    // An explicit stack with a set of visited nodes walks shared subexpressions once and needs no
    // deep recursion.
    std::vector<node_ptr> stack{node};
    std::unordered_set<node_ptr> seen;
    while (!stack.empty()) {
        node_ptr n = stack.back();
        stack.pop_back();
        if (n == nullptr || node_is_terminal(n) || !seen.insert(n).second) {
            continue;
        }
        int type = node_get_type(n);
        if (type == BDD_LEAF) {
            continue;
        }
        if (type == EXISTS) {
            // The union takes the set passed in and gives back the one to use, so the caller has
            // to go on with the returned set. The walk continues in the body, because inner
            // quantifiers bind variables as well.
            set = Set_Union(set, StructuralContext_occurring(ctx, car(n)));
            stack.push_back(cdr(n));
            continue;
        }
        stack.push_back(car(n));
        if (!is_bounded_temporal(type)) {
            stack.push_back(cdr(n));
        }
    }
    return set;
}

bool splits_on_variables(StructuralContext_ptr ctx, node_ptr node, Set_t quantified) {
    if (!StructuralContext_get_option_variable_sampling(ctx)) {
        return false;
    }
    Set_t in_body = StructuralContext_occurring(ctx, cdr(node));
    for (node_ptr v : list_elements(StructuralContext_get_split_vars(ctx))) {
        // A split variable must be bound by this quantifier and also occur in its body, as
        // sampling it would otherwise not divide the problem.
        if (Set_IsMember(quantified, (Set_Element_t)v) && Set_IsMember(in_body, (Set_Element_t)v)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Names the kinds at which the walks stop instead of following car and cdr. NEXT, DOT and BIT
// belong to them, so a next over a larger formula would hide what is below it; the engines first
// move next to the leaves. Null is not terminal and needs its own test before the children are
// read.
bool node_is_terminal(node_ptr node) {
    if (node == nullptr) {
        return false;
    }
    switch (node_get_type(node)) {
    case ATTIME:
    case FAILURE:
    case ARRAY:
    case BDD:
    case FALSE:
    case TRUE:
    case ATOM:
    case NUMBER:
    case NEXT:
    case DOT:
    case BIT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
        return true;
    default:
        return false;
    }
}

namespace {
// Whether a node of the kind occurs below the node, walking the DAG once.
bool occurs_kind(node_ptr node, int kind) {
    std::vector<node_ptr> stack{node};
    std::unordered_set<node_ptr> seen;
    while (!stack.empty()) {
        node_ptr n = stack.back();
        stack.pop_back();
        if (n == nullptr || node_is_terminal(n) || !seen.insert(n).second) {
            continue;
        }
        int type = node_get_type(n);
        // The kind is compared before leaves are skipped, so a search for BDD_LEAF itself
        // succeeds.
        if (type == kind) {
            return true;
        }
        if (type == BDD_LEAF) {
            continue;
        }
        stack.push_back(car(n));
        if (!is_bounded_temporal(type)) {
            stack.push_back(cdr(n));
        }
    }
    return false;
}
} // namespace

bool ExprIsQuantifierFree(node_ptr node) {
    // A null or terminal node counts as free of quantifiers.
    return !occurs_kind(node, EXISTS);
}

bool _no_bdd_nodes(node_ptr expr) {
    return !occurs_kind(expr, BDD_LEAF);
}

// Takes over the caller's reference to the BDD without adding one. The reference then belongs to
// this one occurrence of the leaf and is given back by Structural_expr_free.
node_ptr Structural_bdd_leaf(StructuralContext_ptr ctx, bdd_ptr bdd) {
    Services s(ctx);
    return NodeMgr_find_node(s.nodes, BDD_LEAF, (node_ptr)bdd, nullptr);
}

// Copies no nodes: the same expression comes back with one more reference for each leaf
// occurrence. Each duplicate must be matched by one Structural_expr_free, while plain expressions
// cost nothing either way.
node_ptr Structural_expr_dup(StructuralContext_ptr ctx, node_ptr expr) {
    (void)ctx;
    std::unordered_map<node_ptr, bool> memo;
    for_each_leaf_occurrence(
        expr, [](bdd_ptr b) { bdd_ref(b); }, memo);
    return expr;
}

void Structural_expr_free(StructuralContext_ptr ctx, node_ptr expr) {
    // Releases the BDD references and not the nodes. An expression without leaves is left as it
    // is, so callers can free results without testing for leaves first.
    DDMgr_ptr dd = BddEnc_get_dd_manager(StructuralContext_get_bdd_encoder(ctx));
    std::unordered_map<node_ptr, bool> memo;
    for_each_leaf_occurrence(
        expr, [dd](bdd_ptr b) { bdd_free(dd, b); }, memo);
}

bdd_ptr _expr_to_bdd(StructuralContext_ptr ctx, node_ptr expr) {
    Services s(ctx);
    // The largest parts without leaves are converted in one step by the encoder, so the code below
    // handles just the nodes on the way to a leaf.
    if (_no_bdd_nodes(expr)) {
        return BddEnc_expr_to_bdd(s.bdd_enc, expr, nullptr);
    }
    int type = node_get_type(expr);
    if (type == BDD_LEAF) {
        // The argument keeps its reference and the caller gets another, so the result can be freed
        // in the same way on each path.
        return bdd_dup(leaf_bdd(expr));
    }
    // Just AND and OR are combined as BDDs here; another connective above a leaf is reported as a
    // fatal error.
    if (type != AND && type != OR) {
        error_unreachable_code();
    }
    bdd_ptr left = _expr_to_bdd(ctx, car(expr));
    bdd_ptr right = _expr_to_bdd(ctx, cdr(expr));
    bdd_ptr result = type == AND ? bdd_and(s.dd, left, right) : bdd_or(s.dd, left, right);
    bdd_free(s.dd, left);
    bdd_free(s.dd, right);
    return result;
}

// Replaces each leaf by the expression of its BDD and rebuilds the nodes above it. The memo
// handles a shared node once. The references of the argument are not touched and remain the
// caller's to release.
node_ptr _expr_remove_bdd_leaves(StructuralContext_ptr ctx, node_ptr expr) {
    Services s(ctx);
    std::unordered_map<node_ptr, node_ptr> memo;
    std::function<node_ptr(node_ptr)> walk = [&](node_ptr n) -> node_ptr {
        if (n == nullptr || node_is_terminal(n)) {
            return n;
        }
        auto known = memo.find(n);
        if (known != memo.end()) {
            return known->second;
        }
        int type = node_get_type(n);
        node_ptr result;
        if (type == BDD_LEAF) {
            result = BddEnc_bdd_to_expr(s.bdd_enc, leaf_bdd(n));
        } else {
            node_ptr left = walk(car(n));
            node_ptr right = is_bounded_temporal(type) ? cdr(n) : walk(cdr(n));
            result = NodeMgr_find_node(s.nodes, type, left, right);
        }
        memo[n] = result;
        return result;
    };
    return walk(expr);
}

namespace {

// The reduced conjunction (conj) or disjunction of a and b: the neutral constant gives way to the
// other operand, the absorbing one wins, and complementary operands give the absorbing constant.
node_ptr reduced_ll_op(StructuralContext_ptr ctx, node_ptr a, node_ptr b, bool conj) {
    Services s(ctx);
    auto is_neutral = [&](node_ptr n) {
        return conj ? ExprMgr_is_true(s.exprs, n) : ExprMgr_is_false(s.exprs, n);
    };
    auto is_absorbing = [&](node_ptr n) {
        return conj ? ExprMgr_is_false(s.exprs, n) : ExprMgr_is_true(s.exprs, n);
    };
    auto leaf_is_neutral = [&](node_ptr n) {
        return conj ? bdd_is_true(s.dd, leaf_bdd(n)) : bdd_is_false(s.dd, leaf_bdd(n));
    };
    auto leaf_is_absorbing = [&](node_ptr n) {
        return conj ? bdd_is_false(s.dd, leaf_bdd(n)) : bdd_is_true(s.dd, leaf_bdd(n));
    };
    node_ptr absorbing = conj ? ExprMgr_false(s.exprs) : ExprMgr_true(s.exprs);

    // Both operators are idempotent, so a & a and a | a give a. Here as in the other cases the
    // result gets its own references and the caller still owns both operands.
    if (a == b) {
        return Structural_expr_dup(ctx, a);
    }
    // A null operand is treated as the neutral one. For AND, true & b gives b; for OR, false | b
    // gives b.
    if (a == nullptr || is_neutral(a)) {
        return Structural_expr_dup(ctx, b);
    }
    if (b == nullptr || is_neutral(b) || is_absorbing(a)) {
        return Structural_expr_dup(ctx, a);
    }
    // This is a plain constant without leaves, so no references have to be duplicated.
    if (is_absorbing(b)) {
        return b;
    }
    // With a and !a, AND gives false and OR gives true. The operand must be Boolean, as a truth
    // constant could not stand for a value of another type, and it must be free of leaves, which
    // are compared as BDDs further down.
    if (ExprMgr_not(s.exprs, b) == a && _no_bdd_nodes(a) && node_is_boolean(s.st, a)) {
        return absorbing;
    }
    if (is_bdd_leaf(a)) {
        if (leaf_is_absorbing(a)) {
            return Structural_expr_dup(ctx, a);
        }
        if (leaf_is_neutral(a)) {
            return Structural_expr_dup(ctx, b);
        }
    }
    if (is_bdd_leaf(b)) {
        if (leaf_is_absorbing(b)) {
            return Structural_expr_dup(ctx, b);
        }
        if (leaf_is_neutral(b)) {
            return Structural_expr_dup(ctx, a);
        }
        if (is_bdd_leaf(a)) {
            // BDDs are canonical within one manager, so comparing pointers decides whether one is
            // the complement of the other. The temporary negation is freed before either outcome.
            bdd_ptr complement = bdd_not(s.dd, leaf_bdd(b));
            bool complementary = complement == leaf_bdd(a);
            bdd_free(s.dd, complement);
            if (complementary) {
                return absorbing;
            }
        }
    }
    // The new node contains both operands as occurrences of their own, so each is duplicated and
    // the caller can free the originals.
    return NodeMgr_find_node(s.nodes, conj ? AND : OR, Structural_expr_dup(ctx, a),
                             Structural_expr_dup(ctx, b));
}

} // namespace

node_ptr reduced_ll_and(StructuralContext_ptr ctx, node_ptr a, node_ptr b) {
    return reduced_ll_op(ctx, a, b, true);
}

node_ptr reduced_ll_or(StructuralContext_ptr ctx, node_ptr a, node_ptr b) {
    return reduced_ll_op(ctx, a, b, false);
}

void _ExtractTopLevelOperators(StructuralContext_ptr ctx, node_ptr node, int op, NodeList_ptr list,
                               hash_ptr seen) {
    if (node == nullptr) {
        return;
    }
    // Nested nodes of the same operator are flattened and duplicates dropped. Since new operands
    // are put at the front, (a | b) | (a | c) gives the list c, b, a.
    if (node_get_type(node) == op) {
        _ExtractTopLevelOperators(ctx, car(node), op, list, seen);
        _ExtractTopLevelOperators(ctx, cdr(node), op, list, seen);
        return;
    }
    if (find_assoc(seen, node) == nullptr) {
        insert_assoc(seen, node, node);
        NodeList_prepend(list, node);
    }
}

// Puts the quantifier-free disjuncts together as the first element and appends the quantified ones
// in their order. For a | EXISTS (x) p | b the list is a | b, then EXISTS (x) p.
NodeList_ptr ExtractTopLevelDisjuncts(StructuralContext_ptr ctx, node_ptr node) {
    Services s(ctx);
    std::vector<node_ptr> free_disjuncts;
    std::vector<node_ptr> others;
    for (node_ptr d : top_level_operands(ctx, node, OR)) {
        (ExprIsQuantifierFree(d) ? free_disjuncts : others).push_back(d);
    }
    NodeList_ptr result = NodeList_create();
    // Appended even when there is nothing to collect, in which case it is false. Callers rely on
    // the first element being there and free of quantifiers.
    NodeList_append(result, disjunction(s, free_disjuncts));
    for (node_ptr d : others) {
        NodeList_append(result, d);
    }
    return result;
}

// Groups the conjuncts so that no quantified variable occurs in two groups. The list receives the
// conjuncts without quantified variables first, as one formula, and then one formula per group.
void Structural_Add_indep_conjs(StructuralContext_ptr ctx, Set_t quantified, NodeList_ptr list,
                                node_ptr formula) {
    Services s(ctx);
    std::vector<node_ptr> conjuncts;
    std::unordered_set<node_ptr> seen;
    accumulate_conjs(s, formula, true, conjuncts, seen);
    node_ptr free_part = ExprMgr_true(s.exprs);
    std::vector<node_ptr> clusters;
    // Goes from the last conjunct to the first and merges each into the nearest earlier one that
    // shares a quantified variable. With q and r quantified in a | q, q | r, r | b, the third
    // joins the second and the merged pair then joins the first, leaving one cluster. Index i is
    // read after the merges into it, which is what links chains.
    for (size_t i = conjuncts.size(); i-- > 0;) {
        node_ptr conjunct = conjuncts[i];
        OwnedSet mine(
            Set_Intersection(Set_Copy(StructuralContext_occurring(ctx, conjunct)), quantified));
        if (Set_IsEmpty(mine.get())) {
            free_part = ExprMgr_and(s.exprs, free_part, conjunct);
            continue;
        }
        bool joined = false;
        for (size_t j = i; j-- > 0;) {
            if (Set_Intersects(StructuralContext_occurring(ctx, conjuncts[j]), mine.get())) {
                conjuncts[j] = ExprMgr_and(s.exprs, conjuncts[j], conjunct);
                joined = true;
                break;
            }
        }
        // No earlier conjunct shares a variable with it, and the later ones that did are already
        // merged in, so the cluster is complete.
        if (!joined) {
            clusters.push_back(conjunct);
        }
    }
    // Goes in even when it is just true, because callers read the first element as the free part.
    NodeList_append(list, free_part);
    for (node_ptr c : clusters) {
        NodeList_append(list, c);
    }
}

// Projects what has been asserted in the environment onto the important variables, using the core
// that the options select. The formula must be asserted before the call. The caller owns the
// result, which may be a BDD leaf when BDD generation is on.
node_ptr compute_abstraction(StructuralContext_ptr ctx, StructuralElimEnv_ptr env, Set_t important,
                             Set_t quantified) {
    Services s(ctx);
    bool genbdds = StructuralContext_get_option_generate_bdds(ctx);
    bool untimed = StructuralContext_get_option_assume_time_01(ctx);
    ZentEnc_ptr enc = StructuralElimEnv_get_zent_encoder(env);
    if (StructuralContext_get_option_hybrid(ctx)) {
        node_ptr conj = plain(ctx, StructuralElimEnv_get_asserted_conjunction(env));
        QeHybridOpts options = StructuralContext_get_hybrid_cfg(ctx);
        // This core is given Boolean variables, so the important set is first translated; the new
        // set is released on leaving the block.
        OwnedSet bits(qe_get_boolean_variables(s.env, important));
        bdd_ptr projection =
            ENTRY_POINT(EntryPoints_qe(), Qe_Hybrid_allsmt)(&options, s.env, bits.get(), conj);
        // A leaf takes over the reference of the projection. On the other path the expression is
        // made first and the BDD freed after it.
        if (genbdds) {
            return Structural_bdd_leaf(ctx, projection);
        }
        node_ptr result = BddEnc_bdd_to_expr(s.bdd_enc, projection);
        bdd_free(s.dd, projection);
        return result;
    }
    if (StructuralContext_get_option_zent_exist_elim(ctx)) {
        node_ptr conj = plain(ctx, StructuralElimEnv_get_asserted_conjunction(env));
        QeZentOpts options = StructuralContext_get_zent_cfg(ctx);
        // Here the variables to remove are passed, whereas the other cores are told which ones to
        // keep.
        return untimed ? Qe_Zent_untimed_exist_elim(enc, conj, quantified, options)
                       : Qe_Zent_timed_exist_elim(enc, conj, quantified, options);
    }
    // This path passes no formula: the solver enumerates under the assertions already in the
    // encoder, including blocking formulas and results from outer levels.
    node_ptr cubes =
        untimed ? Qe_Zent_untimed_allsmt(enc, important) : Qe_Zent_timed_allsmt(enc, important);
    if (genbdds) {
        return Structural_bdd_leaf(ctx, BddEnc_expr_to_bdd(s.bdd_enc, cubes, nullptr));
    }
    return cubes;
}

// Normalises the formula and then eliminates from the inside out. Next must be moved to the leaves
// before the other steps, since the later walks stop at NEXT. The result may hold BDD leaves and
// has to be freed with Structural_expr_free.
node_ptr Structural_EliminateQuantifiers(StructuralContext_ptr ctx, SymbTable_ptr st,
                                         node_ptr formula) {
    Services s(ctx);
    bool show = opt_verbose_level_ge(s.opts, 2);
    node_ptr f = StructuralContext_next_to_leaves(ctx, formula, false);
    f = reduce(st, f);
    if (show) {
        trace_node(s, "Structural_EliminateQuantifiers", __LINE__, "Reduced problem: ", f);
    }
    f = Structural_Simplify(ctx, f);
    if (show) {
        trace_node(s, "Structural_EliminateQuantifiers", __LINE__, "Simplified problem: ", f);
    }
    f = structuralWff2Nnf(s.env, f);
    if (show) {
        trace_node(s, "Structural_EliminateQuantifiers", __LINE__, "NNF problem: ", f);
    }
    return eliminate_recur(ctx, f);
}

// Rebuilds the formula from eliminated operands. An EXISTS node goes to the problem solver, which
// first removes the quantifiers nested in its body. The caller owns the result.
node_ptr eliminate_recur(StructuralContext_ptr ctx, node_ptr node) {
    if (node == nullptr || node_is_terminal(node)) {
        return node;
    }
    int type = node_get_type(node);
    if (type == EXISTS) {
        return eliminate_problem(ctx, node);
    }
    Services s(ctx);
    node_ptr left = eliminate_recur(ctx, car(node));
    if (type == NOT) {
        node_ptr result = negate(ctx, left);
        Structural_expr_free(ctx, left);
        return result;
    }
    node_ptr right = is_bounded_temporal(type) ? cdr(node) : eliminate_recur(ctx, cdr(node));
    node_ptr result;
    if (type == AND) {
        result = reduced_ll_and(ctx, left, right);
    } else if (type == OR) {
        result = reduced_ll_or(ctx, left, right);
    } else {
        bool leaves = !_no_bdd_nodes(left) || !_no_bdd_nodes(right);
        // The resolved expression contains the operands, whose references are released just below,
        // so it first gets its own. With BDD leaves in an operand, the symbol table is not passed
        // on.
        result = Structural_expr_dup(
            ctx, ExprMgr_resolve(s.exprs, leaves ? nullptr : s.st, type, left, right));
    }
    Structural_expr_free(ctx, left);
    if (!is_bounded_temporal(type)) {
        Structural_expr_free(ctx, right);
    }
    return result;
}

// Rewrites the whole formula first, so that the elimination starts with quantifiers already split
// as far as the options allow.
node_ptr Structural_LowLevel_QuantElim(StructuralContext_ptr ctx, SymbTable_ptr st,
                                       node_ptr formula) {
    return Structural_LL_QuantElimRecur(ctx, st, ll_pipeline(ctx, st, formula));
}

// Splits quantified problems into smaller ones without eliminating anything. Nodes that are dealt
// with are marked in a table of the context, so a node reached again, also from a later call,
// comes back at once.
node_ptr structuralLLSimplifyrecur(StructuralContext_ptr ctx, SymbTable_ptr st, node_ptr node) {
    hash_ptr marks = StructuralContext_get_simplify_hash(ctx);
    auto marked = [marks](node_ptr n) { return find_assoc(marks, n) != nullptr; };
    auto mark = [marks](node_ptr n) { insert_assoc(marks, n, n); };
    if (node == nullptr || marked(node) || node_is_terminal(node) || ExprIsQuantifierFree(node)) {
        return node;
    }
    Services s(ctx);
    // Repeats until a step leaves the node unchanged or reaches a marked or quantifier-free one.
    // With conjunct analysis, EXISTS (x y) over (a | x) & (b | y) becomes a conjunction of two
    // quantifiers; its operands then go through the pipeline, where EXISTS (x) over a | x becomes
    // a | EXISTS (x) x.
    while (!marked(node) && !ExprIsQuantifierFree(node)) {
        node_ptr next = node;
        if (node_get_type(node) == EXISTS) {
            Set_t quantified = StructuralContext_occurring(ctx, car(node));
            node_ptr body = cdr(node);
            if (node_get_type(body) == OR) {
                // Each later step is tried just when those before it gave the same node back.
                // Disjuncts free of the bound variables leave first, so distribution has less to
                // copy.
                next = split_disjuncts(ctx, node, quantified);
            }
            if (next == node && StructuralContext_get_option_dnf(ctx) && is_conj_disj(ctx, body)) {
                next = distribute(ctx, node, quantified);
            }
            if (next == node && StructuralContext_get_option_analyze_conjuncts(ctx) &&
                node_get_type(body) == AND && ExprIsQuantifierFree(body)) {
                next = quantify_clusters(ctx, node, quantified);
                // A single cluster can give back the same quantifier. The mark keeps the node from
                // being split again when it turns up inside a later formula.
                mark(node);
            }
        } else {
            int type = node_get_type(node);
            // The operands take the full pipeline, so quantifiers uncovered by a split are
            // normalised and split in turn. A missing right operand is null and comes back as
            // null.
            node_ptr left = ll_pipeline(ctx, st, car(node));
            node_ptr right =
                is_bounded_temporal(type) ? cdr(node) : ll_pipeline(ctx, st, cdr(node));
            next = ExprMgr_resolve(s.exprs, st, type, left, right);
            mark(node);
        }
        if (next == node) {
            break;
        }
        node = next;
    }
    mark(node);
    return node;
}

// Eliminates the quantifiers of a rewritten formula from the inside out, using the shared solver
// to skip what other disjuncts already cover. The caller owns the result. Each call has its own
// environment on the common encoder and leaves the levels it pushed.
node_ptr Structural_LL_QuantElimRecur(StructuralContext_ptr ctx, SymbTable_ptr st, node_ptr node) {
    if (node == nullptr) {
        return nullptr;
    }
    // The lookup comes before the environment is created, so a repeated subproblem costs no solver
    // work. A stored result is complete even if the solver is restricted at the moment.
    node_ptr known = memo_hit(ctx, node);
    if (known != nullptr) {
        return known;
    }
    Services s(ctx);
    ElimEnv scope(ctx);
    StructuralElimEnv_ptr env = scope.get();
    node_ptr result;
    int type = node_get_type(node);
    if (ExprIsQuantifierFree(node)) {
        result = node;
    } else if (type == OR) {
        NodeList_ptr list = ExtractTopLevelDisjuncts(ctx, node);
        std::vector<node_ptr> disjuncts = list_elements(list);
        NodeList_destroy(list);
        // A blocking formula must not speak of variables that a later disjunct binds.
        Set_t bound = Set_MakeEmpty();
        // Starts at 1 because the first disjunct holds the quantifier-free part and binds nothing.
        for (size_t i = 1; i < disjuncts.size(); ++i) {
            bound = bound_variables(ctx, disjuncts[i], bound);
        }
        OwnedSet bound_scope(bound);
        // In x | EXISTS (x) (x & a), blocking !x would also hit the bound x, make x & a
        // unsatisfiable and lose the disjunct a. Such a formula is therefore not asserted.
        auto may_block = [&](node_ptr e) {
            return !Set_Intersects(StructuralContext_occurring(ctx, e), bound);
        };
        result = disjuncts.front();
        bool dagostino = StructuralContext_get_option_dagostino(ctx) && may_block(result);
        if (dagostino) {
            // What the free part covers need not be found again, so its negation is asserted for
            // the later disjuncts. Their results may then lack the covered part, which the final
            // disjunction supplies; on their own they are incomplete, hence the restricted
            // stretch.
            StructuralElimEnv_push(env);
            StructuralElimEnv_assert(env, ExprMgr_not(s.exprs, result));
            StructuralContext_enter_restricted(ctx);
        }
        for (size_t i = 1; i < disjuncts.size(); ++i) {
            node_ptr r = Structural_LL_QuantElimRecur(ctx, st, disjuncts[i]);
            // After the last disjunct there is nothing left to steer, so no negation is built.
            if (dagostino && i + 1 < disjuncts.size()) {
                node_ptr blocked = negate(ctx, r);
                // Leaving a blocking formula out costs repeated work and not correctness, since
                // the solver then just finds models that the result already covers.
                if (may_block(plain(ctx, blocked))) {
                    assert_plain(ctx, env, blocked);
                }
                Structural_expr_free(ctx, blocked);
            }
            node_ptr disj = reduced_ll_or(ctx, result, r);
            Structural_expr_free(ctx, result);
            Structural_expr_free(ctx, r);
            result = disj;
        }
        if (dagostino) {
            StructuralContext_leave_restricted(ctx);
            StructuralElimEnv_pop(env);
        }
    } else if (type == EXISTS) {
        Set_t quantified = StructuralContext_occurring(ctx, car(node));
        // Sampling divides the problem and returns here with smaller ones. Without it, inner
        // quantifiers are eliminated first and the body is projected in one step.
        if (splits_on_variables(ctx, node, quantified)) {
            result = sample_variables(ctx, st, env, node);
        } else {
            node_ptr body = quantifier_free_body(ctx, cdr(node), [ctx, st](node_ptr b) {
                return Structural_LL_QuantElimRecur(ctx, st, b);
            });
            OwnedSet important(difference(ctx, body, quantified));
            // The level confines the body to this projection. Assertions of outer levels stay
            // active meanwhile, so a blocking formula of an enclosing disjunction has its effect
            // here.
            StructuralElimEnv_push(env);
            StructuralElimEnv_assert(env, body);
            result = compute_abstraction(ctx, env, important.get(), quantified);
            StructuralElimEnv_pop(env);
        }
    } else if (type == NOT) {
        node_ptr inner = Structural_LL_QuantElimRecur(ctx, st, car(node));
        result = negate(ctx, inner);
        Structural_expr_free(ctx, inner);
    } else if (type == AND) {
        node_ptr left = Structural_LL_QuantElimRecur(ctx, st, car(node));
        // A false left operand settles the conjunction, so the right one is not eliminated. The
        // references of left pass to the result and are not freed here.
        if (is_false_result(s, left)) {
            result = left;
        } else {
            bool bracket = StructuralContext_get_option_assert_conjuncts(ctx);
            if (bracket) {
                StructuralElimEnv_push(env);
            }
            node_ptr right = Structural_LL_QuantElimRecur(ctx, st, cdr(node));
            if (bracket) {
                StructuralElimEnv_pop(env);
            }
            result = reduced_ll_and(ctx, left, right);
            Structural_expr_free(ctx, left);
            Structural_expr_free(ctx, right);
        }
    } else {
        // Other connectives over quantified operands: their eliminated operands rebuilt.
        node_ptr left = Structural_LL_QuantElimRecur(ctx, st, car(node));
        node_ptr right = is_bounded_temporal(type)
                             ? cdr(node)
                             : Structural_LL_QuantElimRecur(ctx, st, cdr(node));
        // The operands are made plain before they are resolved with the symbol table, so the
        // rebuilt formula carries no BDD references and both operand results can be released
        // afterwards.
        node_ptr l = plain(ctx, left);
        node_ptr r = is_bounded_temporal(type) ? right : plain(ctx, right);
        result = ExprMgr_resolve(s.exprs, st, type, l, r);
        Structural_expr_free(ctx, left);
        if (!is_bounded_temporal(type)) {
            Structural_expr_free(ctx, right);
        }
    }
    // The branches meet here with a result they own. Storing it may pass that ownership to the
    // memo, in which case the caller receives a duplicate.
    return memoise(ctx, node, result);
}
