// BDD operations: one wrapper per package call, and the composites built from them.

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd_private.h"
#include "core/utils/stream_mgr.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The two children of a node as functions: a complemented edge complements both.
void children_of(bdd_ptr node, bdd_ptr& then_child, bdd_ptr& else_child) {
    // Looking only at a node's stored children ignores the mark on the edge that led to it, so the
    // fields are read from the regular node and the mark is applied afterwards. For the negation
    // of x, the stored pair is then = true, else = false, and the flip turns it into then = false,
    // else = true.
    DdNode* regular = dd_regular(node);
    then_child = regular->then_child;
    else_child = regular->else_child;
    if (dd_is_complement(node)) {
        then_child = dd_complement(then_child);
        else_child = dd_complement(else_child);
    }
}

DecisionDiagramManager* mgr(DDMgr_ptr dd) {
    return dd->dd;
}

// Reports a failed pick and releases the terms written so far.
int pick_all_terms_failed(DDMgr_ptr dd, bdd_ptr* written, int count) {
    // With a count of 0 the loop never touches written, which is why callers that have stored
    // nothing can pass a null pointer. The fixed return value of 1 is what bdd_pick_all_terms
    // hands back as its failure status.
    for (int i = 0; i < count; ++i) {
        Quarl_RecursiveDeref(mgr(dd), written[i]);
    }
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(dd_environment(dd), ENV_STREAM_MANAGER);
    StreamMgr_print_error(streams, "Error from Quarl_PickAllTerms.\n");
    return 1;
}

// Whether every variable f depends on is one of vars.
bool support_within(DDMgr_ptr dd, bdd_ptr f, bdd_ptr* vars, int n) {
    // One flag per variable index known to the manager, so that membership in vars costs a single
    // lookup in the walk below.
    std::vector<bool> listed((size_t)Quarl_ReadSize(mgr(dd)), false);
    for (int i = 0; i < n; ++i) {
        unsigned int index = dd_regular(vars[i])->index;
        if (index < listed.size()) {
            listed[index] = true;
        }
    }
    // The support is a conjunction of positive variables, so following the then children visits
    // each variable once and ends at the constant. The holder releases the cube on the early
    // return as well. With f = x0 & x2 and vars = {x0, x1}, the walk passes x0 and stops with
    // false at x2.
    DdHeld support(dd, bdd_support(dd, f));
    for (DdNode* cube = support.get(); !dd_is_constant(cube); cube = dd_regular(cube)->then_child) {
        unsigned int index = dd_regular(cube)->index;
        if (index >= listed.size() || !listed[index]) {
            return false;
        }
    }
    return true;
}

} // namespace

// Even a constant is handed out with its own reference, so a caller can release the result with
// bdd_free like that of other operations.
bdd_ptr bdd_true(DDMgr_ptr dd) {
    bdd_ptr result = Quarl_ReadTrue(mgr(dd));
    Quarl_Ref(result);
    return result;
}

bdd_ptr bdd_false(DDMgr_ptr dd) {
    bdd_ptr result = Quarl_ReadLogicFalse(mgr(dd));
    Quarl_Ref(result);
    return result;
}

// Diagrams are canonical within one manager: equal functions are the same pointer, complement mark
// included, so comparing pointers decides the question without a traversal.
int bdd_is_true(DDMgr_ptr dd, bdd_ptr f) {
    return f == Quarl_ReadTrue(mgr(dd));
}

int bdd_isnot_true(DDMgr_ptr dd, bdd_ptr f) {
    return f != Quarl_ReadTrue(mgr(dd));
}

int bdd_is_false(DDMgr_ptr dd, bdd_ptr f) {
    return f == Quarl_ReadLogicFalse(mgr(dd));
}

int bdd_isnot_false(DDMgr_ptr dd, bdd_ptr f) {
    return f != Quarl_ReadLogicFalse(mgr(dd));
}

void bdd_ref(bdd_ptr f) {
    Quarl_Ref(f);
}

// Calls the plain Quarl_Deref, whereas bdd_free and DdHeld go through Quarl_RecursiveDeref. Use
// bdd_free to give up a diagram.
void bdd_deref(bdd_ptr f) {
    Quarl_Deref(f);
}

// Copies no nodes: the same pointer comes back with one more reference, and each such reference
// needs its own bdd_free.
bdd_ptr bdd_dup(bdd_ptr f) {
    Quarl_Ref(f);
    return f;
}

void bdd_free(DDMgr_ptr dd, bdd_ptr f) {
    if (f == nullptr) {
        dd_report(dd, "bdd_free: dd_node = NULL");
    }
    Quarl_RecursiveDeref(mgr(dd), f);
}

bdd_ptr bdd_not(DDMgr_ptr dd, bdd_ptr f) {
    // Negation builds no node, it only changes the mark on the pointer. A null f is passed on as
    // null instead of being complemented, so the missing operand reaches dd_referenced together
    // with its message.
    return dd_referenced(dd, f != nullptr ? dd_complement(f) : nullptr, "bdd_not: result == NULL");
}

bdd_ptr bdd_and(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g) {
    return dd_referenced(dd, Quarl_bddAnd(mgr(dd), f, g), "bdd_and: result = NULL");
}

bdd_ptr bdd_or(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g) {
    return dd_referenced(dd, Quarl_bddOr(mgr(dd), f, g), "bdd_or: result = NULL");
}

bdd_ptr bdd_xor(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g) {
    return dd_referenced(dd, Quarl_bddXor(mgr(dd), f, g), "bdd_xor: result = NULL");
}

bdd_ptr bdd_iff(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g) {
    // Equivalence is the negation of exclusive or: for f = g = 1 the xor is 0 and its complement
    // 1. The xor stays held until the complement has been referenced, because both pointers lead
    // to the same node.
    DdHeld x(dd, dd_referenced(dd, Quarl_bddXor(mgr(dd), f, g), "bdd_iff: bdd_xor(a,b) = NULL"));
    return dd_referenced(dd, dd_complement(x.get()), "bdd_iff: result = NULL");
}

bdd_ptr bdd_imply(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g) {
    // Rewrites the implication as (not f) or g, with the negation held across the Quarl_bddOr call
    // and released on return.
    DdHeld not_f(dd, dd_referenced(dd, f != nullptr ? dd_complement(f) : nullptr,
                                   "bdd_imply: not(a) = NULL"));
    return dd_referenced(dd, Quarl_bddOr(mgr(dd), not_f.get(), g), "bdd_imply: result = NULL");
}

bdd_ptr bdd_ite(DDMgr_ptr dd, bdd_ptr i, bdd_ptr t, bdd_ptr e) {
    return dd_referenced(dd, Quarl_bddIte(mgr(dd), i, t, e), "bdd_ite: result = NULL");
}

bdd_ptr bdd_build(DDMgr_ptr dd, int index, bdd_ptr t, bdd_ptr e) {
    // A node whose children are equal tests nothing, and a reduced diagram must not contain one,
    // so the child itself is the answer.
    if (t == e) {
        return bdd_dup(t);
    }
    // The then child of a node is regular: a complemented one makes the complement's node.
    bool flip = dd_is_complement(t);
    bdd_ptr then_child = flip ? dd_complement(t) : t;
    bdd_ptr else_child = flip ? dd_complement(e) : e;
    // A reordering that runs inside the call interrupts it: only then is the call repeated.
    for (;;) {
        // The counter is read before each attempt. A null result with an unchanged counter means
        // the call failed for another reason than a reordering, and repeating it would not help.
        int reorderings = Quarl_ReadReorderings(mgr(dd));
        DdNode* node = quarlUniqueInter(mgr(dd), index, then_child, else_child);
        if (node != nullptr) {
            bdd_ptr result = flip ? dd_complement(node) : node;
            Quarl_Ref(result);
            return result;
        }
        if (Quarl_ReadReorderings(mgr(dd)) == reorderings) {
            dd_report(dd, "bdd_build: result = NULL");
        }
    }
}

void bdd_and_accumulate(DDMgr_ptr dd, bdd_ptr* a, bdd_ptr f) {
    // The new conjunction is referenced before the old *a is released, since the two can share
    // nodes or even be the same node. On return the caller's pointer owns the new diagram, and f
    // keeps its own reference.
    bdd_ptr result =
        dd_referenced(dd, Quarl_bddAnd(mgr(dd), *a, f), "bdd_and_accumulate: result = NULL");
    Quarl_RecursiveDeref(mgr(dd), *a);
    *a = result;
}

void bdd_or_accumulate(DDMgr_ptr dd, bdd_ptr* a, bdd_ptr f) {
    bdd_ptr result =
        dd_referenced(dd, Quarl_bddOr(mgr(dd), *a, f), "bdd_or_accumulate: result = NULL");
    Quarl_RecursiveDeref(mgr(dd), *a);
    *a = result;
}

// The cube is the conjunction of the variables to quantify. For f = x & y and cube = x the result
// is y, while bdd_forall with the same arguments gives false.
bdd_ptr bdd_forsome(DDMgr_ptr dd, bdd_ptr f, bdd_ptr cube) {
    return dd_referenced(dd, Quarl_bddExistAbstract(mgr(dd), f, cube),
                         "bdd_forsome: result = NULL");
}

bdd_ptr bdd_forall(DDMgr_ptr dd, bdd_ptr f, bdd_ptr cube) {
    return dd_referenced(dd, Quarl_bddUnivAbstract(mgr(dd), f, cube), "bdd_forall: result = NULL");
}

// Gives the same function as bdd_and followed by bdd_forsome on the cube, but in one package call,
// without the full conjunction as a separate result.
bdd_ptr bdd_and_abstract(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g, bdd_ptr cube) {
    return dd_referenced(dd, Quarl_bddAndAbstract(mgr(dd), f, g, cube),
                         "bdd_and_abstract: result = NULL");
}

bdd_ptr bdd_permute(DDMgr_ptr dd, bdd_ptr f, int* permutation) {
    return dd_referenced(dd, Quarl_bddPermute(mgr(dd), f, permutation),
                         "bdd_permute: result = NULL");
}

bdd_ptr bdd_swap_variables(DDMgr_ptr dd, bdd_ptr f, bdd_ptr* x, bdd_ptr* y, int n) {
    return dd_referenced(dd, Quarl_bddSwapVariables(mgr(dd), f, x, y, n),
                         "bdd_swap_variables: result == NULL");
}

bdd_ptr bdd_compose(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g, int v) {
    return dd_referenced(dd, Quarl_bddCompose(mgr(dd), f, g, v), "bdd_compose: result == NULL");
}

bdd_ptr bdd_simplify_assuming(DDMgr_ptr dd, bdd_ptr f, bdd_ptr care) {
    return dd_referenced(dd, Quarl_bddRestrict(mgr(dd), f, care),
                         "bdd_simplify_assuming: result = NULL");
}

// Makes the same Quarl_bddRestrict call as bdd_simplify_assuming, and only the failure message
// differs. bdd_cofactor uses Quarl_bddConstrain instead, so its result can be a different diagram.
bdd_ptr bdd_minimize(DDMgr_ptr dd, bdd_ptr f, bdd_ptr care) {
    return dd_referenced(dd, Quarl_bddRestrict(mgr(dd), f, care), "bdd_minimize: result = NULL");
}

bdd_ptr bdd_cofactor(DDMgr_ptr dd, bdd_ptr f, bdd_ptr c) {
    return dd_referenced(dd, Quarl_bddConstrain(mgr(dd), f, c), "bdd_cofactor: result = NULL");
}

// Entailment is the order on functions: f lies below g when the assignments that satisfy f also
// satisfy g. bdd_leq makes the identical call.
int bdd_entailed(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g) {
    return Quarl_bddLeq(mgr(dd), f, g);
}

int bdd_leq(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g) {
    return Quarl_bddLeq(mgr(dd), f, g);
}

int bdd_intersected(DDMgr_ptr dd, bdd_ptr f, bdd_ptr g) {
    // A false operand meets nothing, so the answer is known without the comparison.
    if (bdd_is_false(dd, f) || bdd_is_false(dd, g)) {
        return 0;
    }
    // Two functions are disjoint exactly when f implies not g, so the negated test reports a
    // common assignment without building f & g. For f = x and g = x | y, f does not imply not g,
    // and the result is 1.
    return !Quarl_bddLeq(mgr(dd), f, dd_complement(g));
}

bdd_ptr bdd_then(DDMgr_ptr dd, bdd_ptr f) {
    if (dd_is_constant(f)) {
        dd_report(dd, "bdd_then: called on a constant bdd.");
    }
    // Returns the stored child as it is: the complement mark of f is not applied to it, unlike in
    // children_of, and no reference is added. For the negation of x this gives true, and the
    // caller has to combine it with bdd_iscomplement. bdd_else behaves the same way.
    return dd_regular(f)->then_child;
}

bdd_ptr bdd_else(DDMgr_ptr dd, bdd_ptr f) {
    if (dd_is_constant(f)) {
        dd_report(dd, "bdd_else: called on a constant bdd.");
    }
    return dd_regular(f)->else_child;
}

int bdd_iscomplement(DDMgr_ptr, bdd_ptr f) {
    return dd_is_complement(f) ? 1 : 0;
}

int bdd_isleaf(bdd_ptr f) {
    return dd_is_constant(f) ? 1 : 0;
}

int bdd_index(DDMgr_ptr, bdd_ptr f) {
    return (int)Quarl_NodeReadIndex(f);
}

// Goes from the node's variable index to its level in the current order. A reordering can change
// the level while the index stays, so levels should not be kept across one.
int bdd_readperm(DDMgr_ptr dd, bdd_ptr f) {
    return Quarl_ReadPerm(mgr(dd), (int)Quarl_NodeReadIndex(f));
}

int bdd_size(DDMgr_ptr, bdd_ptr f) {
    return Quarl_DagSize(f);
}

// n is the number of variables counted over, so it scales the result: the function x alone has 4
// minterms over n = 3 and 8 over n = 4.
double bdd_count_minterm(DDMgr_ptr dd, bdd_ptr f, int n) {
    return std::floor(Quarl_CountMinterm(mgr(dd), f, n));
}

bdd_ptr bdd_support(DDMgr_ptr dd, bdd_ptr f) {
    return dd_referenced(dd, Quarl_Support(mgr(dd), f), "bdd_support: result = NULL");
}

bdd_ptr bdd_new_var_with_index(DDMgr_ptr dd, int index) {
    return dd_referenced(dd, Quarl_bddIthVar(mgr(dd), index),
                         "bdd_new_var_with_index: result = NULL");
}

bdd_ptr bdd_pick_one_minterm(DDMgr_ptr dd, bdd_ptr f, bdd_ptr* vars, int n) {
    // False has no minterm to pick, so it is answered here with a referenced false and the package
    // call is never made for it.
    if (bdd_is_false(dd, f)) {
        return bdd_false(dd);
    }
    return dd_referenced(dd, Quarl_bddPickOneMintermNR(mgr(dd), f, vars, n),
                         "bdd_pick_one_minterm: result = NULL");
}

bdd_ptr bdd_pick_one_minterm_rand(DDMgr_ptr dd, bdd_ptr f, bdd_ptr* vars, int n) {
    if (bdd_is_false(dd, f)) {
        return bdd_false(dd);
    }
    return dd_referenced(dd, Quarl_bddPickOneMinterm(mgr(dd), f, vars, n),
                         "bdd_pick_one_minterm_rand: result = NULL");
}

int bdd_pick_all_terms(DDMgr_ptr dd, bdd_ptr f, bdd_ptr* vars, int n, bdd_ptr* result, int size) {
    // When f is true it has no variable to start from, so the job is split on vars[0], which
    // requires n > 0. With n = 0 the ordinary path is taken.
    bool whole = bdd_is_true(dd, f) && n > 0;
    // The minterms of f over vars, and where they go: one block, or two halves of 2^(n-1).
    double terms = whole ? std::ldexp(1.0, n - 1) : Quarl_CountMinterm(mgr(dd), f, n);
    double room = whole ? (double)(size / 2) : (double)size;
    // The capacity is checked before a term is written, since result is the caller's array. The
    // support check comes last because it builds a diagram, and it matters because a count over n
    // variables says nothing exact when f depends on others.
    if (size < 0 || terms > room || !support_within(dd, f, vars, n)) {
        return pick_all_terms_failed(dd, nullptr, 0);
    }
    if (!whole) {
        return Quarl_PickAllTerms(mgr(dd), f, vars, n, result) != 0
                   ? pick_all_terms_failed(dd, nullptr, 0)
                   : 0;
    }
    // The terms with vars[0] true go to the first half and those with it false start at size / 2.
    // For n = 3 and size = 8, four terms fill slots 0 to 3 and four fill 4 to 7. With size = 10
    // the second half starts at slot 5, leaving slot 4 unwritten.
    if (Quarl_PickAllTerms(mgr(dd), vars[0], vars, n, result) != 0) {
        return pick_all_terms_failed(dd, nullptr, 0);
    }
    if (Quarl_PickAllTerms(mgr(dd), dd_complement(vars[0]), vars, n, result + size / 2) != 0) {
        // The first half already holds referenced terms at this point, so they must be released
        // along with the failure. The cast fits, because terms was checked against size / 2.
        return pick_all_terms_failed(dd, result, (int)terms);
    }
    return 0;
}

bdd_ptr bdd_cube_diff(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
    return dd_referenced(dd, Quarl_bddCubeDiff(mgr(dd), a, b), "bdd_cube_diff: result = NULL");
}

bdd_ptr bdd_cube_union(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
    // Cubes are conjunctions, so joining their variable sets is a conjunction too: x & y with y &
    // z gives x & y & z.
    return dd_referenced(dd, Quarl_bddAnd(mgr(dd), a, b), "bdd_cube_union: result = NULL");
}

bdd_ptr bdd_cube_intersection(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
    const char* message = "bdd_cube_intersection: result = NULL";
    // Intersection comes from two differences: first what is only in a, then a without that. For a
    // = x & y and b = y & z, only_a is x and the result is y.
    DdHeld only_a(dd, dd_referenced(dd, Quarl_bddCubeDiff(mgr(dd), a, b), message));
    return dd_referenced(dd, Quarl_bddCubeDiff(mgr(dd), a, only_a.get()), message);
}

int bdd_get_lowest_index(DDMgr_ptr dd, bdd_ptr f) {
    return Quarl_BddGetLowestVar(mgr(dd), f);
}

bdd_ptr bdd_get_one_sparse_sat(DDMgr_ptr dd, bdd_ptr f) {
    // The walk below reads the children of the node it stands on, so it must not start on a
    // constant. True is its own empty cube, and false has no satisfying assignment.
    if (bdd_is_true(dd, f) || bdd_is_false(dd, f)) {
        return bdd_dup(f);
    }
    // The literals are recorded in the order of the walk, and the build relies on that order still
    // being the manager's, hence the pause over both phases.
    DdReorderingPause pause(dd);
    // The literals of the path from the top; the cube is built from its lowest variable up, so
    // that each conjunction adds one node.
    std::vector<std::pair<int, bool>> literals;
    bdd_ptr node = f;
    for (;;) {
        DdNode* regular = dd_regular(node);
        bdd_ptr then_child;
        bdd_ptr else_child;
        children_of(node, then_child, else_child);
        int index = (int)regular->index;
        // Stopping as soon as a child is true keeps the cube short, since the variables below need
        // no value: for x | y with x on top, the cube is just x.
        if (bdd_is_true(dd, then_child)) {
            literals.emplace_back(index, true);
            break;
        }
        if (bdd_is_true(dd, else_child)) {
            literals.emplace_back(index, false);
            break;
        }
        // Neither child is true here and the two differ, so at most one is false. Taking the other
        // keeps the node non-constant and the walk ends in one of the breaks above. For not x & y,
        // the then child is false, so x is recorded as negative and the walk goes on to y.
        bool positive = !bdd_is_false(dd, then_child);
        literals.emplace_back(index, positive);
        node = positive ? then_child : else_child;
    }
    DdHeld cube(dd, bdd_true(dd));
    for (auto literal = literals.rbegin(); literal != literals.rend(); ++literal) {
        DdHeld var(dd, bdd_new_var_with_index(dd, literal->first));
        DdHeld chosen(dd, literal->second ? bdd_dup(var.get()) : bdd_not(dd, var.get()));
        // The conjunction is computed from the old cube before reset releases it, so the operand
        // stays alive during the call.
        cube.reset(bdd_and(dd, chosen.get(), cube.get()));
    }
    return cube.take();
}

void bdd_cube_values(DDMgr_ptr dd, bdd_ptr cube, signed char* values, int size) {
    bdd_ptr node = cube;
    while (!dd_is_constant(node)) {
        DdNode* regular = dd_regular(node);
        bdd_ptr then_child;
        bdd_ptr else_child;
        children_of(node, then_child, else_child);
        // In a cube one of the two children is false at each node. A false else child means the
        // variable must be 1, otherwise it must be 0.
        bool positive = bdd_is_false(dd, else_child);
        // Only variables that occur in the cube are written, so the caller has to preset the
        // array. For x0 & not x2 with size 3, values[0] becomes 1, values[2] becomes 0 and
        // values[1] keeps its content. Indices at or beyond size are skipped, but the walk
        // continues through them.
        if ((int)regular->index < size) {
            values[regular->index] = positive ? 1 : 0;
        }
        node = positive ? then_child : else_child;
    }
}

bdd_ptr bdd_make_prime(DDMgr_ptr dd, bdd_ptr cube, bdd_ptr f) {
    return dd_referenced(dd, Quarl_bddMakePrime(mgr(dd), cube, f), "bdd_make_prime: result = NULL");
}

bdd_ptr bdd_largest_cube(DDMgr_ptr dd, bdd_ptr f, int* length) {
    return dd_referenced(dd, Quarl_LargestCube(mgr(dd), f, length),
                         "bdd_largest_cube: result = NULL");
}

// Gathers primes until together they cover f, which need not be the full set: for (x & y) | (not x
// & z) it can return those two and leave out y & z. A false f gives an empty array. The caller
// owns the array and one reference per entry.
array_t* bdd_compute_primes(DDMgr_ptr dd, bdd_ptr f) {
    array_t* primes = array_alloc(bdd_ptr, 0);
    try {
        DdHeld rest(dd, bdd_dup(f));
        while (!bdd_is_false(dd, rest.get())) {
            int length;
            DdHeld cube(dd, bdd_largest_cube(dd, rest.get(), &length));
            // The cube comes from what is still uncovered, but it is widened against the whole of
            // f, so primes may overlap earlier ones and stay as large as possible.
            bdd_ptr prime = bdd_make_prime(dd, cube.get(), f);
            array_insert_last(bdd_ptr, primes, prime);
            DdHeld not_prime(dd, bdd_not(dd, prime));
            // The prime contains the cube just taken from rest, so removing it strictly shrinks
            // rest and the loop ends.
            rest.reset(bdd_and(dd, rest.get(), not_prime.get()));
        }
    } catch (...) {
        // The holders release their own diagrams during unwinding, but the array has no
        // destructor, so its entries and then the array itself are released by hand before the
        // exception goes on.
        for (int i = 0; i < array_n(primes); ++i) {
            bdd_free(dd, array_fetch(bdd_ptr, primes, i));
        }
        array_free(primes);
        throw;
    }
    return primes;
}

bdd_ptr bdd_compute_essentials(DDMgr_ptr dd, bdd_ptr f) {
    return dd_referenced(dd, Quarl_FindEssential(mgr(dd), f),
                         "bdd_compute_essentials: result = NULL");
}

bdd_ptr bdd_between(DDMgr_ptr dd, bdd_ptr f_min, bdd_ptr f_max) {
    DdHeld care(dd, bdd_imply(dd, f_min, f_max));
    DdHeld small(dd, bdd_minimize(dd, f_min, care.get()));
    care.reset(nullptr);
    if (bdd_size(dd, small.get()) < bdd_size(dd, f_max)) {
        return small.take();
    }
    return bdd_dup(f_max);
}

int bdd_ref_count(DDMgr_ptr dd, bdd_ptr f) {
    if (dd_regular(f) == nullptr) {
        dd_report(dd, "Could not make node regular, while getting ref-count.");
    }
    // The count sits in the regular node, so a function and its negation report the same number.
    return (int)dd_regular(f)->ref_count;
}

int calculate_bdd_value(DDMgr_ptr, bdd_ptr f, int* values) {
    bool complemented = dd_is_complement(f);
    DdNode* node = dd_regular(f);
    // Evaluates f by following one path, with values indexed by variable index and not by level.
    // The leaf stands for true, and complement marks met on the way are collected as a parity. For
    // the negation of x with x = 1, the parity starts at odd, the then child adds nothing, and the
    // result is 0.
    while (node->index != CONST_INDEX) {
        DdNode* child = values[node->index] != 0 ? node->then_child : node->else_child;
        complemented ^= dd_is_complement(child);
        node = dd_regular(child);
    }
    return complemented ? 0 : 1;
}
