// Rewritings that keep a formula equivalent and make its quantifiers small: next moved down to
// the variables, predicate normalisation, negation normal form, substitution of what equalities
// inside a quantifier fix, and inlining of defined variables.

#include "addons/src/addons/qe/structural/structural_int.h"

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/base/BaseEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/node_types.h"
#include "core/node/printers/master_printer.h"
#include "core/set/set.h"
#include "core/sexp/SexpInliner.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"
#include "core/utils/ustring.h"
#include "core/wff/expr_mgr.h"
#include "core/wff/wff.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

BrannocEnv_ptr env_of(SymbTable_ptr st) {
    return EnvObject_get_environment((EnvObject_ptr)st);
}
ExprMgr_ptr exprs_of(BrannocEnv_ptr env) {
    return (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
}
NodeMgr_ptr nodes_of(BrannocEnv_ptr env) {
    return (NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR);
}
ErrorMgr_ptr errors_of(BrannocEnv_ptr env) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
}

// TRUE and FALSE are not in this list, so a walk that must stop at them tests them separately, as
// next_to_leaves and structural_mk_nnf do.
bool is_constant_kind(int type) {
    switch (type) {
    case NUMBER:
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

// In these nodes the right child holds the bounds and not a subformula, so the walks that ask this
// keep cdr as it is and descend into car alone.
bool is_bounded_temporal(int type) {
    return type == EBU || type == ABU || type == EBF || type == EBG || type == ABF || type == ABG;
}

// Leaves that name something the predicate normaliser may expand.
bool is_name_leaf(int type) {
    return type == ATOM || type == DOT || type == ARRAY || type == BIT || type == NEXT ||
           type == ATTIME;
}

// Owns one predicate normaliser for the length of a walk, so that it is built once and not per
// node. Copying is deleted because two copies would destroy the same pn_.
class Normaliser {
public:
    explicit Normaliser(SymbTable_ptr st)
        : pn_(PredicateNormaliser_create(st)),
          errors_((ErrorMgr_ptr)BrannocEnv_get_value(env_of(st), ENV_ERROR_MANAGER)) {}
    ~Normaliser() { PredicateNormaliser_destroy(pn_); }
    Normaliser(const Normaliser&) = delete;
    Normaliser& operator=(const Normaliser&) = delete;
    node_ptr operator()(node_ptr node) { return PredicateNormaliser_normalise_expr(pn_, node); }

    // The walks visit shared subformulas once per path: the deadline of the error manager is
    // read every 256 steps. What they built is shared nodes, so stopping leaks nothing.
    void poll_deadline() {
        // The mask lets the first check happen on step 256, then on 512, and so on; the calls
        // between cost one increment.
        if ((++steps_ & 255) == 0) {
            ErrorMgr_check_deadline(errors_);
        }
    }

private:
    PredicateNormaliser_ptr pn_;
    ErrorMgr_ptr errors_;
    unsigned steps_ = 0;
};

// Drops each NEXT it meets and carries it down as under_next, then puts it back around the
// variables: next(a & b) becomes next(a) & next(b). The nodes are rebuilt with NodeMgr_find_node,
// so the operators keep their shape and nothing is simplified on the way.
node_ptr next_to_leaves(StructuralContext_ptr ctx, Normaliser& normalise, node_ptr node,
                        bool under_next) {
    if (node == nullptr) {
        return nullptr;
    }
    normalise.poll_deadline();
    int type = node_get_type(node);
    switch (type) {
    case FAILURE:
    case FALSE:
    case TRUE:
        return node;
    case NEXT:
        return next_to_leaves(ctx, normalise, car(node), true);
    case ARRAY:
    case ATOM:
    case DOT:
    case BIT: {
        BddEnc_ptr bdd_enc = StructuralContext_get_bdd_encoder(ctx);
        SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(bdd_enc));
        node_ptr result = normalise(node);
        // The context is asked first because it may know the whole normalised node as a variable.
        // The symbol table is asked about plain symbols, hence the test that keeps a NEXT node
        // away from it.
        bool is_var = StructuralContext_is_var(ctx, result) ||
                      (node_get_type(result) != NEXT && SymbTable_is_symbol_var(st, result));
        if (is_var) {
            return under_next ? ExprMgr_next(exprs_of(env_of(st)), result, st) : result;
        }
        // An expanded definition: its own variables may stand under the next.
        if (result != node && !node_is_terminal(result)) {
            return next_to_leaves(ctx, normalise, result, under_next);
        }
        // What is left is neither a variable nor an expansion to walk, so it is returned without a
        // next even if under_next is set.
        return result;
    }
    default:
        if (is_constant_kind(type)) {
            return node;
        }
        {
            NodeMgr_ptr nodes = nodes_of(StructuralContext_get_environment(ctx));
            node_ptr right = next_to_leaves(ctx, normalise, cdr(node), under_next);
            node_ptr left = next_to_leaves(ctx, normalise, car(node), under_next);
            return NodeMgr_find_node(nodes, type, left, right);
        }
    }
}

// Works from the leaves up: names are normalised, then each operator is rebuilt through
// ExprMgr_resolve, which may simplify it given its new operands. The memo is keyed by node, so a
// shared subformula is reduced once however many parents it has.
node_ptr reduce_recur(SymbTable_ptr st, ExprMgr_ptr exprs, Normaliser& normalise,
                      std::unordered_map<node_ptr, node_ptr>& memo, node_ptr node) {
    if (node == nullptr) {
        return nullptr;
    }
    auto known = memo.find(node);
    if (known != memo.end()) {
        return known->second;
    }
    node_ptr result;
    if (node_is_terminal(node)) {
        // The normalised form is taken as it comes and is not walked again, unlike in
        // next_to_leaves.
        result = is_name_leaf(node_get_type(node)) ? normalise(node) : node;
    } else {
        int type = node_get_type(node);
        node_ptr left = reduce_recur(st, exprs, normalise, memo, car(node));
        node_ptr right = is_bounded_temporal(type)
                             ? cdr(node)
                             : reduce_recur(st, exprs, normalise, memo, cdr(node));
        result = ExprMgr_resolve(exprs, st, type, left, right);
    }
    memo[node] = result;
    return result;
}

// A formula has two images in the normal form, one per polarity, so the memo key must hold both.
// The CONS node is found and not created anew, which makes equal pairs the same pointer: a & b
// with polarity 1 and with polarity 0 give two distinct keys.
node_ptr polarity_key(NodeMgr_ptr nodes, node_ptr formula, int polarity) {
    node_ptr mark = NodeMgr_find_node(nodes, polarity != 0 ? TRUE : FALSE, nullptr, nullptr);
    return NodeMgr_find_node(nodes, CONS, formula, mark);
}

// Whether the node mentions a variable of the set.
bool mentions(StructuralContext_ptr ctx, Set_t vars, node_ptr node) {
    return Set_Intersects(StructuralContext_occurring(ctx, node), vars);
}

// A null var means that nothing has been accepted yet. from_equivalence records whether the
// equation came from IFF or a Boolean literal, or from EQUAL, so that simplify_exists can write it
// back with the matching operator.
struct VarCandidate {
    node_ptr var = nullptr;
    node_ptr value = nullptr;
    bool from_equivalence = false;
};

// A quantified variable of a finite type other than Boolean cannot take every value of an
// expression: replacing it would drop its range.
bool takes_any_value(SymbTable_ptr st, node_ptr var) {
    // The symbol table holds the type under the plain name, so a next is taken off before asking.
    node_ptr plain = node_get_type(var) == NEXT ? car(var) : var;
    if (!SymbTable_is_symbol_var(st, plain)) {
        return false;
    }
    SymbType_ptr type = SymbTable_get_var_type(st, plain);
    return SymbType_is_boolean(type) || SymbType_is_infinite_precision(type) ||
           SymbType_is_word(type);
}

// Accepts var := value if no earlier offer was accepted and the replacement keeps the meaning of
// the quantified formula. The conditions differ for quantified and free variables, because the
// equation of a free one has to survive outside the quantifier.
void offer_var(StructuralContext_ptr ctx, Set_t quantified, node_ptr var, node_ptr value,
               bool from_equivalence, VarCandidate& candidate) {
    if (candidate.var != nullptr || !StructuralContext_is_var(ctx, var)) {
        return;
    }
    // With x = x + 1 the replacement would leave x in the body, and the loop in simplify_exists,
    // which relies on a substitution removing its variable, could go on for ever.
    if (Set_IsMember(StructuralContext_occurring(ctx, value), (Set_Element_t)var)) {
        return;
    }
    bool quantified_var = Set_IsMember(quantified, (Set_Element_t)var);
    if (quantified_var) {
        if (!takes_any_value(StructuralContext_get_symb_table(ctx), var)) {
            return;
        }
    } else if (mentions(ctx, quantified, value)) {
        // simplify_exists moves the equation of a free variable out of the quantifier. A value
        // that mentions a quantified variable would leave its scope there.
        return;
    }
    candidate.var = var;
    candidate.value = value;
    candidate.from_equivalence = from_equivalence;
}

// Looks for an equation that must hold whenever the body holds, and stops at the first acceptable
// one, from left to right. It goes through AND under positive polarity and OR under negative
// polarity, since these are the places where both operands are fixed. For !(a | !b) it offers a :=
// false first, and b := true if a was refused.
void find_best_varsubst(StructuralContext_ptr ctx, Set_t quantified, node_ptr node,
                        VarCandidate& candidate, bool positive) {
    if (node == nullptr || candidate.var != nullptr) {
        return;
    }
    ExprMgr_ptr exprs = exprs_of(StructuralContext_get_environment(ctx));
    int type = node_get_type(node);
    if ((type == AND && positive) || (type == OR && !positive)) {
        find_best_varsubst(ctx, quantified, car(node), candidate, positive);
        find_best_varsubst(ctx, quantified, cdr(node), candidate, positive);
        return;
    }
    if (type == NOT) {
        find_best_varsubst(ctx, quantified, car(node), candidate, !positive);
        return;
    }
    // A negated IFF still fixes a value, as !(x <-> e) is x <-> !e, so it counts in both
    // polarities. A negated EQUAL says only what the value is not, and is skipped.
    if ((type == EQUAL && positive) || type == IFF) {
        node_ptr l = car(node);
        node_ptr r = cdr(node);
        bool equivalence = type == IFF;
        offer_var(ctx, quantified, l, positive ? r : ExprMgr_not(exprs, r), equivalence, candidate);
        // Both directions are offered; this second call does nothing if the first was accepted,
        // because offer_var never overwrites a candidate.
        offer_var(ctx, quantified, r, positive ? l : ExprMgr_not(exprs, l), equivalence, candidate);
        return;
    }
    // A variable standing alone as a conjunct is its own equation: it is true, or false under a
    // negation.
    if (StructuralContext_is_var(ctx, node)) {
        offer_var(ctx, quantified, node, positive ? ExprMgr_true(exprs) : ExprMgr_false(exprs),
                  true, candidate);
    }
}

// The mark wraps a part in which the collected replacements are to be applied. It exists between
// find_substitutable_subexprs and substitute_marked_recur, which takes it off again.
node_ptr subst_mark(NodeMgr_ptr nodes, node_ptr node) {
    return NodeMgr_find_node(nodes, SUBST_MARK, node, nullptr);
}

// The marked copy of an accepted subexpression, or null.
node_ptr consider_subexpr_substitution(StructuralContext_ptr ctx, Set_t quantified,
                                       node_ptr subexpr, node_ptr replacement, hash_ptr map) {
    // A second definition of the same subexpression is refused, and its equation is then rewritten
    // like other text: f(x) = y & f(x) = z becomes f(x) = y & y = z.
    if (find_assoc(map, subexpr) != nullptr || !mentions(ctx, quantified, subexpr) ||
        mentions(ctx, quantified, replacement)) {
        return nullptr;
    }
    insert_assoc(map, subexpr, replacement);
    if (node_is_terminal(subexpr)) {
        return subexpr;
    }
    NodeMgr_ptr nodes = nodes_of(StructuralContext_get_environment(ctx));
    node_ptr left = car(subexpr) != nullptr ? subst_mark(nodes, car(subexpr)) : nullptr;
    node_ptr right = cdr(subexpr) != nullptr ? subst_mark(nodes, cdr(subexpr)) : nullptr;
    return NodeMgr_find_node(nodes, node_get_type(subexpr), left, right);
}

// Walks the same positions as find_best_varsubst, but collects replacements for whole
// subexpressions and goes on after the first. Null means that nothing was accepted below, so the
// caller can mark the untouched node as a whole. No replacement is applied here, since the map is
// complete only when the walk of the entire body has ended.
node_ptr find_substitutable_subexprs(StructuralContext_ptr ctx, Set_t quantified, node_ptr node,
                                     hash_ptr map, bool positive) {
    if (node == nullptr) {
        return nullptr;
    }
    BrannocEnv_ptr env = StructuralContext_get_environment(ctx);
    ExprMgr_ptr exprs = exprs_of(env);
    NodeMgr_ptr nodes = nodes_of(env);
    int type = node_get_type(node);
    if ((type == AND && positive) || (type == OR && !positive)) {
        node_ptr left = find_substitutable_subexprs(ctx, quantified, car(node), map, positive);
        node_ptr right = find_substitutable_subexprs(ctx, quantified, cdr(node), map, positive);
        if (left == nullptr && right == nullptr) {
            return nullptr;
        }
        // The side without a definition is where the definitions of the other side are to be used,
        // so it is marked from its top.
        if (left == nullptr) {
            left = subst_mark(nodes, car(node));
        }
        if (right == nullptr) {
            right = subst_mark(nodes, cdr(node));
        }
        return NodeMgr_find_node(nodes, type, left, right);
    }
    if (type == NOT) {
        node_ptr inner = find_substitutable_subexprs(ctx, quantified, car(node), map, !positive);
        return inner == nullptr ? nullptr : NodeMgr_find_node(nodes, NOT, inner, nullptr);
    }
    if ((type == EQUAL && positive) || type == IFF) {
        node_ptr l = car(node);
        node_ptr r = cdr(node);
        node_ptr marked = consider_subexpr_substitution(ctx, quantified, l,
                                                        positive ? r : ExprMgr_not(exprs, r), map);
        if (marked != nullptr) {
            return NodeMgr_find_node(nodes, type, marked, subst_mark(nodes, r));
        }
        marked = consider_subexpr_substitution(ctx, quantified, r,
                                               positive ? l : ExprMgr_not(exprs, l), map);
        if (marked != nullptr) {
            return NodeMgr_find_node(nodes, type, subst_mark(nodes, l), marked);
        }
        return nullptr;
    }
    // Any other conjunct that mentions a quantified variable is itself known to be true, or false
    // when negated. In p(x) & (p(x) | q) the inner p(x) is thereby replaced, which gives p(x) &
    // (true | q).
    return consider_subexpr_substitution(
        ctx, quantified, node, positive ? ExprMgr_true(exprs) : ExprMgr_false(exprs), map);
}

// Simplifies the body first, so inner quantifiers are dealt with before this one, then repeats two
// kinds of rewriting until neither changes it. Variables go first, one per round; subexpressions
// are tried when no variable is left to replace. For a real x, exists x. x = y + 1 & x > 3 turns
// into a condition on y + 1 and needs no quantifier any more.
node_ptr simplify_exists(StructuralContext_ptr ctx, node_ptr node) {
    BrannocEnv_ptr env = StructuralContext_get_environment(ctx);
    ExprMgr_ptr exprs = exprs_of(env);
    NodeMgr_ptr nodes = nodes_of(env);
    SymbTable_ptr st = StructuralContext_get_symb_table(ctx);
    node_ptr vars = car(node);
    node_ptr body = Structural_Simplify(ctx, cdr(node));
    Set_t quantified = StructuralContext_occurring(ctx, vars);
    node_ptr kept = ExprMgr_true(exprs);
    while (StructuralContext_get_option_inline(ctx)) {
        VarCandidate candidate;
        find_best_varsubst(ctx, quantified, body, candidate, true);
        if (candidate.var != nullptr) {
            body = substitute(st, body, candidate.var, candidate.value);
            // A quantified variable may be dropped with its equation, since the quantifier can
            // pick just that value. A free variable is still visible outside, so its equation is
            // joined to kept, which ends up beside the quantifier.
            if (!Set_IsMember(quantified, (Set_Element_t)candidate.var)) {
                node_ptr fixed = candidate.from_equivalence
                                     ? ExprMgr_iff(exprs, candidate.var, candidate.value)
                                     : ExprMgr_equal(exprs, candidate.var, candidate.value, st);
                kept = ExprMgr_and(exprs, kept, fixed);
            }
            continue;
        }
        // The map is new in each round because substitution also stores its images in it, and
        // those would be stale for the next body.
        hash_ptr map = new_assoc();
        node_ptr marked = find_substitutable_subexprs(ctx, quantified, body, map, true);
        node_ptr next = marked == nullptr ? body : substitute_marked_recur(st, marked, map);
        free_assoc(map);
        // Nodes are shared, so an unchanged body comes back as the same pointer and comparing
        // pointers is enough to see that the round did nothing.
        if (next == body) {
            break;
        }
        body = next;
    }
    node_ptr result = body;
    // Once the body mentions no quantified variable the quantifier has no effect and is left out.
    if (mentions(ctx, quantified, body)) {
        result = NodeMgr_find_node(nodes, EXISTS, vars, body);
    }
    return ExprMgr_and(exprs, kept, result);
}

// Runs the inliner on a quantifier-free body and joins back the invariants and just those
// definitions that are still needed. With x and y quantified and the definitions a = x + 1, x = b
// and y = c, the walk starts from the free a, reaches x through it, and leaves y = c out.
node_ptr inline_exists(StructuralContext_ptr ctx, node_ptr node) {
    BrannocEnv_ptr env = StructuralContext_get_environment(ctx);
    ExprMgr_ptr exprs = exprs_of(env);
    NodeMgr_ptr nodes = nodes_of(env);
    SymbTable_ptr st = StructuralContext_get_symb_table(ctx);
    node_ptr vars = car(node);
    Set_t quantified = StructuralContext_occurring(ctx, vars);
    node_ptr body = cdr(node);
    if (!ExprIsQuantifierFree(body)) {
        // Definitions are not carried across the inner quantifiers.
        return NodeMgr_find_node(nodes, EXISTS, vars, structural_ll_inline_recur(ctx, body));
    }

    SexpInliner_ptr inliner =
        SexpInliner_create(st, (uint64_t)StructuralContext_get_inline_num(ctx));
    InlineRes_ptr inlined = SexpInliner_inline(inliner, body, nullptr);
    node_ptr formula = InlineRes_get_inlined_expr(inlined);
    node_ptr invariants = InlineRes_get_invariant_expr(inlined);
    Set_t equivalences = InlineRes_get_equivalences(inlined);
    std::unordered_map<node_ptr, node_ptr> defined;
    std::vector<node_ptr> stack;
    for (Set_Iterator_t it = Set_GetFirstIter(equivalences); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        node_ptr equivalence = (node_ptr)Set_GetMember(equivalences, it);
        node_ptr var = car(equivalence);
        defined[var] = ExprMgr_simplify(exprs, st, equivalence);
        // Free variables are the starting points, as their definitions constrain what is seen
        // outside the quantifier. Those of quantified variables are kept only if something kept
        // depends on them.
        if (!Set_IsMember(quantified, (Set_Element_t)var)) {
            stack.push_back(var);
        }
    }
    InlineRes_destroy(inlined);
    SexpInliner_destroy(inliner);

    node_ptr kept = ExprMgr_true(exprs);
    std::unordered_set<node_ptr> done;
    while (!stack.empty()) {
        node_ptr var = stack.back();
        stack.pop_back();
        auto found = defined.find(var);
        // A variable can be pushed more than once before it is handled, and definitions may refer
        // to each other in a circle; done covers both. Names without a definition end the search
        // here.
        if (found == defined.end() || done.count(var) != 0) {
            continue;
        }
        kept = ExprMgr_and(exprs, kept, found->second);
        done.insert(var);
        Set_t depends = Formula_GetDependenciesByType(st, found->second, nullptr, 15, true);
        for (Set_Iterator_t it = Set_GetFirstIter(depends); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            node_ptr dep = (node_ptr)Set_GetMember(depends, it);
            if (done.count(dep) == 0) {
                stack.push_back(dep);
            }
        }
        // The dependency set is made anew for each definition and has to be released in the same
        // round.
        Set_ReleaseSet(depends);
    }
    node_ptr rest = ExprMgr_and(exprs, invariants, kept);
    return NodeMgr_find_node(nodes, EXISTS, vars, ExprMgr_and(exprs, formula, rest));
}

} // namespace

node_ptr StructuralContext_next_to_leaves(StructuralContext_ptr ctx, node_ptr node,
                                          bool under_next) {
    Normaliser normalise(BaseEnc_get_symb_table(BASE_ENC(StructuralContext_get_bdd_encoder(ctx))));
    return next_to_leaves(ctx, normalise, node, under_next);
}

node_ptr reduce(SymbTable_ptr st, node_ptr node) {
    Normaliser normalise(st);
    std::unordered_map<node_ptr, node_ptr> memo;
    return reduce_recur(st, exprs_of(env_of(st)), normalise, memo, node);
}

// The memo belongs to the environment and outlives the call, so a formula converted once is looked
// up the next time.
node_ptr structuralWff2Nnf(BrannocEnv_ptr env, node_ptr formula) {
    return structural_mk_nnf(BrannocEnv_get_handled_hash_ptr(env, STRUCTURAL_NNF_HASH),
                             nodes_of(env), formula, 1);
}

// A non-zero polarity asks for the normal form of the formula, zero for that of its negation.
// Thanks to the memo a node is converted at most twice, once per polarity, which matters for IFF
// and XOR, where both operands are needed in both. Null in the memo means not yet converted, as
// stored results are not null.
node_ptr structural_mk_nnf(hash_ptr memo, NodeMgr_ptr nodes, node_ptr formula, int polarity) {
    if (formula == nullptr) {
        return nullptr;
    }
    node_ptr key = polarity_key(nodes, formula, polarity);
    node_ptr known = find_assoc(memo, key);
    if (known != nullptr) {
        return known;
    }
    BrannocEnv_ptr env = EnvObject_get_environment((EnvObject_ptr)nodes);
    bool positive = polarity != 0;
    auto nnf = [&](node_ptr f, bool pos) { return structural_mk_nnf(memo, nodes, f, pos ? 1 : 0); };
    auto negate = [&](node_ptr f) { return Wff_make_not(nodes, f); };
    node_ptr a = car(formula);
    node_ptr b = cdr(formula);
    int type = node_get_type(formula);
    node_ptr result = nullptr;
    switch (type) {
    case ATTIME:
    case NEXT:
    // The negation stops in front of these nodes, and what is inside is converted as positive: the
    // negation of exists x. !(a | b) becomes !(exists x. !a & !b). For EXISTS the body is the
    // right child and the variable list on the left is kept; for the other two the operand is the
    // left child.
    case EXISTS: {
        node_ptr inner = NodeMgr_find_node(nodes, type, type == EXISTS ? a : nnf(a, true),
                                           type == EXISTS ? nnf(b, true) : b);
        result = positive ? inner : negate(inner);
        break;
    }
    case ARRAY:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case SETIN:
    case DOT:
    case BIT:
        // Predicates and names are the literals of the normal form. Their operands are not walked,
        // so a negation just stands in front.
        result = positive ? formula : negate(formula);
        break;
    case FALSE:
        result = positive ? formula : Wff_make_truth(nodes);
        break;
    case TRUE:
        result = positive ? formula : Wff_make_falsity(nodes);
        break;
    case CASE:
    case IFTHENELSE:
        // The expansion yields ordinary AND, OR and NOT nodes, which then go through this function
        // with the polarity unchanged.
        result = structural_mk_nnf(memo, nodes, structural_expand_case_aux(env, formula), polarity);
        break;
    case NOT:
        result = nnf(a, !positive);
        break;
    case AND:
        result = positive ? Wff_make_and(nodes, nnf(a, true), nnf(b, true))
                          : Wff_make_or(nodes, nnf(a, false), nnf(b, false));
        break;
    case OR:
        result = positive ? Wff_make_or(nodes, nnf(a, true), nnf(b, true))
                          : Wff_make_and(nodes, nnf(a, false), nnf(b, false));
        break;
    case IMPLIES:
        result = positive ? Wff_make_or(nodes, nnf(a, false), nnf(b, true))
                          : Wff_make_and(nodes, nnf(a, true), nnf(b, false));
        break;
    case IFF:
    case XNOR:
    case XOR: {
        // Negating XOR gives an equivalence and negating IFF or XNOR gives a difference, so one
        // flag covers the six cases. For a negated XOR it is (false == false), thus true, and the
        // result is (!a | b) & (a | !b).
        bool equivalence = (type != XOR) == positive;
        result = equivalence ? Wff_make_and(nodes, Wff_make_or(nodes, nnf(a, false), nnf(b, true)),
                                            Wff_make_or(nodes, nnf(a, true), nnf(b, false)))
                             : Wff_make_or(nodes, Wff_make_and(nodes, nnf(a, true), nnf(b, false)),
                                           Wff_make_and(nodes, nnf(a, false), nnf(b, true)));
        break;
    }
    case MOD:
        ErrorMgr_internal_error(errors_of(env), "structural_mk_nnf: unexpected mod operator\n");
    default:
        // Names are accepted as DOT, ARRAY or BIT nodes; a bare ATOM or a number is reported as an
        // error here.
        if (type == ATOM || is_constant_kind(type)) {
            ErrorMgr_internal_error(errors_of(env), "structural_mk_nnf: unexpected leaf %d\n",
                                    type);
        }
        ErrorMgr_internal_error(errors_of(env), "structural_mk_nnf: unexpected TOKEN %d\n", type);
    }
    insert_assoc(memo, key, result);
    return result;
}

// Turns a chain of branches into a disjunction in which each later branch also requires the
// earlier conditions to fail. The branches a : p and b : q followed by FAILURE give (a & p) | (!a
// & ((b & q) | (!b & true))). The values are not expanded here; structural_mk_nnf meets any nested
// case in them later.
node_ptr structural_expand_case_aux(BrannocEnv_ptr env, node_ptr expr) {
    NodeMgr_ptr nodes = nodes_of(env);
    ErrorMgr_ptr errors = errors_of(env);
    int type = node_get_type(expr);
    if (type == FAILURE) {
        switch (ErrorMgr_failure_get_kind(errors, expr)) {
        case 1:
            ErrorMgr_warning_case_not_exhaustive(errors, expr);
            break;
        case 0:
            ErrorMgr_warning_possible_div_by_zero(errors, expr);
            break;
        case 2:
            ErrorMgr_warning_possible_array_out_of_bounds(errors, expr);
            break;
        default:
            ErrorMgr_report_failure_node(errors, expr);
        }
        // After the warning the missing branch counts as true, so it puts no constraint on the
        // formula.
        return Wff_make_truth(nodes);
    }
    if (type != CASE && type != IFTHENELSE) {
        return expr;
    }
    node_ptr condition = car(car(expr));
    node_ptr value = cdr(car(expr));
    node_ptr rest = cdr(expr);
    // A true condition ends the chain, so a FAILURE behind a default branch is never reached and
    // gives no warning.
    if (node_get_type(condition) == TRUE) {
        return value;
    }
    if (node_get_type(condition) == FALSE) {
        return rest;
    }
    return Wff_make_or(
        nodes, Wff_make_and(nodes, condition, value),
        Wff_make_and(nodes, Wff_make_not(nodes, condition), structural_expand_case_aux(env, rest)));
}

// Rebuilds the formula from the leaves up and hands quantifiers to simplify_exists, which calls
// back here for their bodies.
node_ptr Structural_Simplify(StructuralContext_ptr ctx, node_ptr formula) {
    if (formula == nullptr || node_is_terminal(formula)) {
        return formula;
    }
    int type = node_get_type(formula);
    if (type == EXISTS) {
        return simplify_exists(ctx, formula);
    }
    BrannocEnv_ptr env = StructuralContext_get_environment(ctx);
    SymbTable_ptr st = StructuralContext_get_symb_table(ctx);
    node_ptr left = Structural_Simplify(ctx, car(formula));
    node_ptr right =
        is_bounded_temporal(type) ? cdr(formula) : Structural_Simplify(ctx, cdr(formula));
    return ExprMgr_resolve(exprs_of(env), st, type, left, right);
}

node_ptr structural_ll_inline_recur(StructuralContext_ptr ctx, node_ptr formula) {
    if (formula == nullptr) {
        return nullptr;
    }
    int type = node_get_type(formula);
    if (type == EXISTS) {
        return inline_exists(ctx, formula);
    }
    if (type == OR) {
        BrannocEnv_ptr env = StructuralContext_get_environment(ctx);
        // The disjuncts are inlined apart from each other, because an equality in one says nothing
        // about the variables of the other.
        return ExprMgr_or(exprs_of(env), structural_ll_inline_recur(ctx, car(formula)),
                          structural_ll_inline_recur(ctx, cdr(formula)));
    }
    // This test has to come before the plain AND below: the conjunction goes to the inliner as a
    // whole, so that an equality in one conjunct can be used in the others. Splitting it first
    // would lose that.
    if (type == AND && ExprIsQuantifierFree(formula)) {
        SexpInliner_ptr inliner = SexpInliner_create(
            StructuralContext_get_symb_table(ctx), (uint64_t)StructuralContext_get_inline_num(ctx));
        InlineRes_ptr inlined = SexpInliner_inline(inliner, formula, nullptr);
        node_ptr result = InlineRes_get_result(inlined);
        InlineRes_destroy(inlined);
        SexpInliner_destroy(inliner);
        return result;
    }
    if (type == AND) {
        BrannocEnv_ptr env = StructuralContext_get_environment(ctx);
        return ExprMgr_and(exprs_of(env), structural_ll_inline_recur(ctx, car(formula)),
                           structural_ll_inline_recur(ctx, cdr(formula)));
    }
    return formula;
}

// The map is asked before the node is taken apart, so a key can be a whole subexpression as well
// as a leaf. An image is returned without being walked, so x -> x + 1 replaces each x once and
// does not loop. After the call the map holds images that depend on its first entries and must not
// serve for another replacement.
node_ptr substitute_recur(SymbTable_ptr st, node_ptr node, hash_ptr map) {
    if (node == nullptr) {
        return nullptr;
    }
    node_ptr image = find_assoc(map, node);
    if (image != nullptr) {
        return image;
    }
    if (node_is_terminal(node)) {
        return node;
    }
    BrannocEnv_ptr env = env_of(st);
    ExprMgr_ptr exprs = exprs_of(env);
    int type = node_get_type(node);
    node_ptr left = substitute_recur(st, car(node), map);
    node_ptr right = is_bounded_temporal(type) ? cdr(node) : substitute_recur(st, cdr(node), map);
    node_ptr result = ExprMgr_resolve(exprs, st, type, left, right);
    // The type is read from the result because ExprMgr_resolve may have returned a node of another
    // kind than the one asked for.
    int result_type = node_get_type(result);
    bool comparison = result_type == EQDEF || result_type == EQUAL || result_type == NOTEQUAL ||
                      result_type == LT || result_type == GT || result_type == LE ||
                      result_type == GE;
    // Substitution can leave two constants facing each other, as in 3 < 5. The encoder, if the
    // environment has one, normalises such a comparison.
    if (comparison && car(result) != nullptr && cdr(result) != nullptr &&
        is_constant_kind(node_get_type(car(result))) &&
        is_constant_kind(node_get_type(cdr(result)))) {
        auto global = (ZentEnc_ptr)BrannocEnv_get_value(env, ENV_ZENT_ENCODER);
        if (global != nullptr) {
            result = ZentEnc_normalize_expr(global, result);
        }
    }
    insert_assoc(map, node, result);
    return result;
}

node_ptr substitute(SymbTable_ptr st, node_ptr node, node_ptr from, node_ptr to) {
    hash_ptr map = new_assoc();
    insert_assoc(map, from, to);
    node_ptr result = substitute_recur(st, node, map);
    free_assoc(map);
    return result;
}

// Outside the marks nothing is replaced and nodes are just rebuilt; below a mark the map applies
// to everything and the mark itself disappears.
node_ptr substitute_marked_recur(SymbTable_ptr st, node_ptr node, hash_ptr map) {
    if (node == nullptr) {
        return nullptr;
    }
    int type = node_get_type(node);
    if (type == SUBST_MARK) {
        return substitute_recur(st, car(node), map);
    }
    if (node_is_terminal(node)) {
        return node;
    }
    node_ptr left = substitute_marked_recur(st, car(node), map);
    node_ptr right =
        is_bounded_temporal(type) ? cdr(node) : substitute_marked_recur(st, cdr(node), map);
    return ExprMgr_resolve(exprs_of(env_of(st)), st, type, left, right);
}

bool node_is_const(SymbTable_ptr st, node_ptr node) {
    return SymbTable_is_symbol_constant(st, node);
}

bool node_is_boolean(SymbTable_ptr st, node_ptr node) {
    SymbType_ptr type =
        TypeChecker_get_expression_type(SymbTable_get_type_checker(st), node, nullptr);
    // An expression for which the checker gives no type counts as not Boolean.
    return type != nullptr && SymbType_is_boolean(type);
}

bool node_is_real(SymbTable_ptr st, node_ptr node) {
    SymbType_ptr type =
        TypeChecker_get_expression_type(SymbTable_get_type_checker(st), node, nullptr);
    return type != nullptr && SymbType_get_tag(type) == SYMB_TYPE_REAL;
}

// Decides by the kind of the node alone. A plain NUMBER is not included, nor is a negative
// constant, which is a UMINUS node around a positive one.
bool node_is_real_constant(node_ptr node) {
    int type = node_get_type(node);
    return type == NUMBER_FRAC || type == NUMBER_REAL || type == NUMBER_EXP;
}

zent_term real_constant_node_to_term(BrannocEnv_ptr env, zent_env solver, node_ptr node) {
    int type = node_get_type(node);
    std::string text;
    if (type == NUMBER_FRAC) {
        const char* frac = UStringMgr_get_string_text((string_ptr)car(node));
        // The text of a fraction starts with a two-character prefix that the solver is not given:
        // f'3/4 is passed on as 3/4.
        text = strlen(frac) > 2 ? frac + 2 : frac;
    } else if (type == NUMBER_REAL || type == NUMBER_EXP) {
        auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
        char* printed = sprint_node(printer, node);
        text = printed != nullptr ? printed : "";
        free(printed);
    } else {
        ErrorMgr_rpterr(errors_of(env), "Unknown real constant found, this is a bug!");
    }
    return zent_make_number(solver, text.c_str());
}

// Goes by the printed form of the term. The sign becomes a UMINUS node and a missing denominator
// is filled in, so 5 gives f'5/1 and -3/4 gives UMINUS over f'3/4.
node_ptr real_constant_term_to_node(BrannocEnv_ptr env, zent_term term) {
    char* repr = zent_term_repr(term);
    std::string text = repr != nullptr ? repr : "";
    // The text has been copied, so the solver's buffer can go back through the solver's own
    // release function.
    zent_free(repr);
    bool negative = !text.empty() && text[0] == '-';
    std::string body = negative ? text.substr(1) : text;
    std::string frac = "f'" + body + (body.find('/') == std::string::npos ? "/1" : "");
    auto strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
    NodeMgr_ptr nodes = nodes_of(env);
    node_ptr constant = NodeMgr_find_node(
        nodes, NUMBER_FRAC, (node_ptr)UStringMgr_find_string(strings, frac.c_str()), nullptr);
    return negative ? NodeMgr_find_node(nodes, UMINUS, constant, nullptr) : constant;
}

// A term that is neither constant is reported as an error, as there is no node to stand for an
// undecided value.
node_ptr boolean_constant_term_to_node(BrannocEnv_ptr env, zent_env solver, zent_term term) {
    ExprMgr_ptr exprs = exprs_of(env);
    if (zent_term_is_false(solver, term)) {
        return ExprMgr_false(exprs);
    }
    if (zent_term_is_true(solver, term)) {
        return ExprMgr_true(exprs);
    }
    ErrorMgr_rpterr(errors_of(env),
                    "boolean_constant_term_to_node() called with a not boolean-constant term");
}
