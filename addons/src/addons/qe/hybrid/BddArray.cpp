/*
 * Keeps a formula as a list of BDDs whose conjunction is the formula, so that a search can split
 * it without building one large BDD. Elements enter through the insert function, which takes a
 * reference and lowers the cached top level and index. A search reads the level, tests for a
 * contradiction and writes the cofactors into other arrays, usually taken from the stack.
 * Resetting an array only forgets its size, while clearing it also releases the references left in
 * its slots.
 */
#include "addons/src/addons/qe/hybrid/BddArray.h"

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/node.h"
#include "core/node/node_types.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/object.h"
#include "quarl/mm.h"

#include <algorithm>
#include <vector>

namespace {

// The slot, or null beyond the written ones.
bdd_ptr slot(const BddArray_ptr self, int i) {
    return i < array_n(self->elements) ? array_fetch(bdd_ptr, self->elements, i) : nullptr;
}

// Size 0 and the constant's level and index, slots kept.
void reset(BddArray_ptr self) {
    // The constant's level and index are the starting point for the minimums that insertion
    // maintains. The slots still hold their references here: a later insert releases the one it
    // overwrites, and clearing releases the rest.
    bdd_ptr one = bdd_true(self->dd);
    self->size = 0;
    self->level = bdd_readperm(self->dd, one);
    self->index = bdd_index(self->dd, one);
    bdd_free(self->dd, one);
}

// New references to the cofactors of f at its top variable.
bdd_ptr then_of(DDMgr_ptr dd, bdd_ptr f) {
    // With complement edges a negated BDD shares its node with the positive one, and the stored
    // child belongs to the positive form. If f is the complement of g and g's child is TRUE, the
    // cofactor of f is therefore FALSE.
    bdd_ptr child = bdd_then(dd, f);
    return bdd_iscomplement(dd, f) ? bdd_not(dd, child) : bdd_dup(child);
}

bdd_ptr else_of(DDMgr_ptr dd, bdd_ptr f) {
    bdd_ptr child = bdd_else(dd, f);
    return bdd_iscomplement(dd, f) ? bdd_not(dd, child) : bdd_dup(child);
}

// Splits only elements whose top variable is at the given level and copies the others. The result
// is the full cofactor only if no element has its top variable above that level, which holds for
// the array's own level. The destination must be cleared and distinct from the source, as elements
// are appended to it.
void cofactor_at_level(const BddArray_ptr self, BddArray_ptr dest, int level, bool positive) {
    DDMgr_ptr dd = self->dd;
    for (uint32_t i = 0; i < self->size; ++i) {
        bdd_ptr e = slot(self, (int)i);
        if (bdd_isleaf(e) || bdd_readperm(dd, e) != level) {
            // TRUE is neutral in a conjunction, so it is left out; the check after the loop
            // restores one if nothing remains.
            if (!bdd_is_true(dd, e)) {
                BddArray_insert(dest, e);
            }
            continue;
        }
        bdd_ptr c = positive ? then_of(dd, e) : else_of(dd, e);
        if (bdd_is_false(dd, c)) {
            // One FALSE decides the conjunction, so the destination shrinks to that single
            // element. Its other slots keep their old references until they are overwritten or
            // cleared.
            reset(dest);
            BddArray_insert(dest, c);
            bdd_free(dd, c);
            return;
        }
        if (!bdd_is_true(dd, c)) {
            BddArray_insert(dest, c);
        }
        bdd_free(dd, c);
    }
    // All elements became TRUE or there were none. Storing TRUE keeps the destination from ending
    // up empty.
    if (dest->size == 0) {
        reset(dest);
        bdd_ptr one = bdd_true(dd);
        BddArray_insert(dest, one);
        bdd_free(dd, one);
    }
}

// The value the elements at the level force on its variable; 0 for a contradiction.
int forced_value(const BddArray_ptr self, int level) {
    DDMgr_ptr dd = self->dd;
    // Starts with both values possible. With x & a and !x & b at the level of x, the first has a
    // FALSE else branch and sets 1, the second has a FALSE then branch and the clash returns 0.
    int value = 3;
    for (uint32_t i = 0; i < self->size; ++i) {
        bdd_ptr e = slot(self, (int)i);
        if (bdd_isleaf(e) || bdd_readperm(dd, e) != level) {
            continue;
        }
        bdd_ptr t = then_of(dd, e);
        bdd_ptr f = else_of(dd, e);
        bool t_false = bdd_is_false(dd, t) != 0;
        bool f_false = bdd_is_false(dd, f) != 0;
        bdd_free(dd, t);
        bdd_free(dd, f);
        // A FALSE then branch rules out true, so the variable has to be false, coded as 2.
        if (t_false && !f_false) {
            if (value != 2 && value != 3) {
                return 0;
            }
            value = 2;
        } else if (!t_false && f_false) {
            if (value == 3) {
                value = 1;
            } else if (value == 2) {
                return 0;
            }
        }
    }
    return value;
}

void print_wff(const BddArray_ptr self, BddEnc_ptr enc, FILE* stream, int i) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
    auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
    print_node(printer, stream, BddEnc_bdd_to_expr(enc, BddArray_get_element_at_index(self, i)));
}

// Flattens nested ANDs from left to right, so (a & b) & c gives a, b, c. A null expression adds
// nothing.
void collect_conjuncts(node_ptr expr, std::vector<node_ptr>& out) {
    if (expr == nullptr) {
        return;
    }
    if (node_get_type(expr) == AND) {
        collect_conjuncts(car(expr), out);
        collect_conjuncts(cdr(expr), out);
        return;
    }
    out.push_back(expr);
}

} // namespace

BddArray_ptr BddArray_create(DDMgr_ptr dd, int slots) {
    auto self = (BddArray_ptr)MMalloc(sizeof(BddArray));
    self->dd = dd;
    self->elements = array_alloc(bdd_ptr, slots > 0 ? slots : 1);
    reset(self);
    return self;
}

// TRUE conjuncts are dropped, so (a & TRUE) & b reserves three slots and fills two. A null
// expression, or one with only TRUE conjuncts, gives the single element TRUE.
BddArray_ptr BddArray_create_from_expr(BddEnc_ptr enc, node_ptr expr) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    std::vector<node_ptr> conjuncts;
    collect_conjuncts(expr, conjuncts);
    BddArray_ptr self = BddArray_create(dd, (int)conjuncts.size());
    for (node_ptr c : conjuncts) {
        bdd_ptr b = BddEnc_expr_to_bdd(enc, c, nullptr);
        if (!bdd_is_true(dd, b)) {
            BddArray_insert(self, b);
        }
        // The array took its own reference on insertion, so the one from the conversion is
        // released here.
        bdd_free(dd, b);
    }
    if (self->size == 0) {
        bdd_ptr one = bdd_true(dd);
        BddArray_insert(self, one);
        bdd_free(dd, one);
    }
    return self;
}

void BddArray_destroy(BddArray_ptr self) {
    BddArray_clear(self);
    array_free(self->elements);
    MMfree(self);
}

void BddArray_clear(BddArray_ptr self) {
    // Runs over all slots, not just up to the size, because a reset can leave references beyond
    // it. Slots are filled from 0 without gaps, so the first null ends the used part.
    for (int i = 0; i < array_n(self->elements); ++i) {
        bdd_ptr e = array_fetch(bdd_ptr, self->elements, i);
        if (e == nullptr) {
            break;
        }
        bdd_free(self->dd, e);
        array_insert(bdd_ptr, self->elements, i, nullptr);
    }
    reset(self);
}

// Appends at the current size. After a reset that slot may still hold an earlier BDD, whose
// reference has to be released before it is overwritten.
void BddArray_insert(BddArray_ptr self, bdd_ptr bdd) {
    self->level = std::min(self->level, (int32_t)bdd_readperm(self->dd, bdd));
    self->index = std::min(self->index, (int32_t)bdd_index(self->dd, bdd));
    bdd_ptr stale = slot(self, (int)self->size);
    if (stale != nullptr) {
        bdd_free(self->dd, stale);
    }
    array_insert(bdd_ptr, self->elements, (int)self->size, bdd_dup(bdd));
    ++self->size;
}

uint32_t BddArray_get_size(const BddArray_ptr self) {
    return self->size;
}

DDMgr_ptr BddArray_get_dd(const BddArray_ptr self) {
    return self->dd;
}

int BddArray_level(const BddArray_ptr self) {
    return self->level;
}

int BddArray_index(const BddArray_ptr self) {
    return self->index;
}

// Does not check against the size: the caller must pass an index below it, since later slots may
// hold leftovers from before a reset.
bdd_ptr BddArray_get_element_at_index(const BddArray_ptr self, int index) {
    return array_fetch(bdd_ptr, self->elements, index);
}

void BddArray_then_at_level(const BddArray_ptr self, BddArray_ptr dest, int level) {
    cofactor_at_level(self, dest, level, true);
}

void BddArray_else_at_level(const BddArray_ptr self, BddArray_ptr dest, int level) {
    cofactor_at_level(self, dest, level, false);
}

// A result of 0 does not prove the conjunction satisfiable. The elements x & a and x & !a agree on
// x and pass, although together they are FALSE.
int BddArray_any_zero(const BddArray_ptr self) {
    for (uint32_t i = 0; i < self->size; ++i) {
        if (bdd_is_false(self->dd, slot(self, (int)i))) {
            return 1;
        }
    }
    return forced_value(self, self->level) == 0 ? 1 : 0;
}

// An empty array counts as TRUE, in line with an empty conjunction.
int BddArray_all_one(const BddArray_ptr self) {
    for (uint32_t i = 0; i < self->size; ++i) {
        if (!bdd_is_true(self->dd, slot(self, (int)i))) {
            return 0;
        }
    }
    return 1;
}

// Looks only at elements whose top variable is the given one; a constraint on it deeper in another
// element is not seen.
int BddArray_get_value(const BddArray_ptr self, bdd_ptr var) {
    return forced_value(self, bdd_readperm(self->dd, var));
}

// Conjoins all elements, stopping at the first FALSE one. An empty array gives TRUE.
bdd_ptr BddArray_get_monolithicbdd(const BddArray_ptr self) {
    bdd_ptr result = bdd_true(self->dd);
    for (uint32_t i = 0; i < self->size; ++i) {
        bdd_ptr e = slot(self, (int)i);
        if (bdd_is_false(self->dd, e)) {
            bdd_free(self->dd, result);
            return bdd_false(self->dd);
        }
        bdd_and_accumulate(self->dd, &result, e);
    }
    return result;
}

bdd_ptr BddArray_get_supportbdd(const BddArray_ptr self) {
    bdd_ptr result = bdd_true(self->dd);
    for (uint32_t i = 0; i < self->size; ++i) {
        bdd_ptr e = slot(self, (int)i);
        if (bdd_is_false(self->dd, e)) {
            bdd_free(self->dd, result);
            return bdd_false(self->dd);
        }
        if (bdd_is_true(self->dd, e)) {
            continue;
        }
        bdd_ptr support = bdd_support(self->dd, e);
        // Each support is a cube of positive variables, so conjoining the cubes yields the union
        // of the variables. An array with a FALSE element gives FALSE instead of a cube.
        bdd_and_accumulate(self->dd, &result, support);
        bdd_free(self->dd, support);
    }
    return result;
}

// Larger elements are copied as they are, and smaller ones are gathered until their conjunction
// exceeds the threshold or the input ends. With threshold 10 and sizes 4, 20 and 5, the second is
// inserted at once and the conjunction of the other two follows it, so the order can change. A
// group may exceed the threshold, since it is closed only after growing past it.
BddArray_ptr BddArray_apply_threshold(const BddArray_ptr self, int threshold) {
    DDMgr_ptr dd = self->dd;
    BddArray_ptr result = BddArray_create(dd, 1);
    bdd_ptr acc = nullptr;
    for (uint32_t i = 0; i < self->size; ++i) {
        if (acc == nullptr) {
            acc = bdd_true(dd);
        }
        bdd_ptr e = slot(self, (int)i);
        if (bdd_size(dd, e) > threshold) {
            BddArray_insert(result, e);
        } else {
            bdd_and_accumulate(dd, &acc, e);
        }
        bool last = i + 1 == self->size;
        if (last || bdd_size(dd, acc) > threshold) {
            // A group that is still TRUE is not stored, so an input made of TRUE elements alone
            // gives an array of size 0.
            if (!bdd_is_true(dd, acc)) {
                BddArray_insert(result, acc);
            }
            bdd_free(dd, acc);
            acc = nullptr;
        }
    }
    return result;
}

void BddArray_sort_by_level(BddArray_ptr self) {
    DDMgr_ptr dd = self->dd;
    std::vector<bdd_ptr> elements;
    for (uint32_t i = 0; i < self->size; ++i) {
        elements.push_back(slot(self, (int)i));
    }
    // Elements of equal level keep their relative order. Only the positions of the pointers
    // change, so the references, the cached level and the cached index stay correct.
    std::stable_sort(elements.begin(), elements.end(), [dd](bdd_ptr a, bdd_ptr b) {
        return bdd_readperm(dd, a) > bdd_readperm(dd, b);
    });
    for (uint32_t i = 0; i < self->size; ++i) {
        array_insert(bdd_ptr, self->elements, (int)i, elements[i]);
    }
}

void BddArray_gen_iter(const BddArray_ptr self, int32_t* iter) {
    (void)self;
    *iter = 0;
}

bool BddArray_iter_is_end(const BddArray_ptr self, int32_t iter) {
    return iter < 0 || (uint32_t)iter >= self->size;
}

void BddArray_iter_next(int32_t* iter) {
    ++*iter;
}

bdd_ptr BddArray_iter_get_element(const BddArray_ptr self, int32_t iter) {
    return BddArray_get_element_at_index(self, iter);
}

bool BddArray_iter_is_last(const BddArray_ptr self, int32_t iter) {
    // Widened to 64 bits so that adding 1 to the largest iterator cannot overflow.
    return (int64_t)self->size == (int64_t)iter + 1;
}

bool BddArray_iter_is_first(const BddArray_ptr self, int32_t iter) {
    return self->size != 0 && iter == 0;
}

void BddArray_print_minterms(const BddArray_ptr self, FILE* stream) {
    for (uint32_t i = 0; i < self->size; ++i) {
        fprintf(stream, "BDD at index %d : ", (int)i);
        fprintf(stream, "\n");
        // dd_printminterm is not given this stream, so the heading is flushed before it writes.
        fflush(stream);
        dd_printminterm(self->dd, BddArray_get_element_at_index(self, (int)i));
        fprintf(stream, "\n");
    }
}

void BddArray_print_minterm_at_index(const BddArray_ptr self, FILE* stream, int index) {
    fprintf(stream, "BDD at index %d : ", index);
    fflush(stream);
    dd_printminterm(self->dd, BddArray_get_element_at_index(self, index));
    fprintf(stream, "\n");
}

void BddArray_print_sizes(const BddArray_ptr self, FILE* stream) {
    fprintf(stream, "[[ (%2d) : ", (int)self->size);
    for (uint32_t i = 0; i < self->size; ++i) {
        fprintf(stream, "%3d;", bdd_size(self->dd, slot(self, (int)i)));
    }
    fprintf(stream, "]]\n");
}

void BddArray_print_wffs(const BddArray_ptr self, BddEnc_ptr enc, FILE* stream) {
    for (uint32_t i = 0; i < self->size; ++i) {
        fprintf(stream, "BDD at index %d : ", (int)i);
        fprintf(stream, "\n");
        print_wff(self, enc, stream, (int)i);
        fprintf(stream, "\n");
    }
}

void BddArray_print_wff_at_index(const BddArray_ptr self, BddEnc_ptr enc, FILE* stream, int index) {
    fprintf(stream, "BDD at index %d : ", index);
    print_wff(self, enc, stream, index);
    fprintf(stream, "\n");
}

// Allocates every array up front. Array 0 is the top from the start, so n arrays allow n - 1
// pushes.
BddArrayStack_ptr BddArrayStack_create(DDMgr_ptr dd, int arrays, int slots) {
    auto self = (BddArrayStack_ptr)MMalloc(sizeof(BddArrayStack));
    self->arrays = array_alloc(BddArray_ptr, arrays > 0 ? arrays : 1);
    for (int i = 0; i < arrays; ++i) {
        array_insert_last(BddArray_ptr, self->arrays, BddArray_create(dd, slots));
    }
    self->top = 0;
    return self;
}

void BddArrayStack_destroy(BddArrayStack_ptr self) {
    for (int i = 0; i < array_n(self->arrays); ++i) {
        BddArray_destroy(array_fetch(BddArray_ptr, self->arrays, i));
    }
    array_free(self->arrays);
    MMfree(self);
}

// Only moves the position: the new top can still hold elements from an earlier use, and the caller
// has to clear it before filling it.
void BddArrayStack_push(BddArrayStack_ptr self) {
    ++self->top;
}

BddArray_ptr BddArrayStack_top(const BddArrayStack_ptr self) {
    return array_fetch(BddArray_ptr, self->arrays, self->top);
}

// The returned array still belongs to the stack and must not be destroyed by the caller. Popping
// at position 0 leaves no valid top until the next push.
BddArray_ptr BddArrayStack_pop(BddArrayStack_ptr self) {
    BddArray_ptr top = BddArrayStack_top(self);
    --self->top;
    return top;
}
