// Clause graphs and the enumeration of their clauses.

#include "core/rbc/clg.h"

#include "core/cinit/brannoc_env.h"
#include "core/utils/error_mgr.h"
#include "quarl/mm.h"

#include <climits>

struct ClgManager_TAG {
    int count;
    int capacity;
    // Each vertex is listed once here, however many graphs share it, which lets ClgManager_destroy
    // free a DAG without walking it.
    Clg_ptr* nodes;
};

namespace {

const int first_capacity = 4096;
const int first_buffer_size = 256;

Clg_ptr new_node(ClgManager_ptr mgr, int label, int size, Clg_ptr left, Clg_ptr right) {
    if (mgr->nodes == nullptr) {
        mgr->capacity = first_capacity;
        mgr->nodes = (Clg_ptr*)MMalloc(sizeof(Clg_ptr) * (size_t)mgr->capacity);
    } else if (mgr->count + 1 >= mgr->capacity) {
        mgr->capacity *= 2;
        mgr->nodes = (Clg_ptr*)MMrealloc(mgr->nodes, sizeof(Clg_ptr) * (size_t)mgr->capacity);
    }
    Clg_ptr node = (Clg_ptr)MMalloc(sizeof(Clg_Vertex));
    node->label = label;
    node->size = size;
    node->left = left;
    node->right = right;
    mgr->nodes[mgr->count++] = node;
    return node;
}

int saturated(long long value) {
    // The callers compute in long long, which holds even INT_MAX * INT_MAX, so the clamp sees the
    // true sum or product.
    return value > INT_MAX ? INT_MAX : (int)value;
}

// The graphs still to be joined to the clause on a branch: a list shared by the branches that
// split from it, freed when the last of them is done.
struct Pending {
    Clg_ptr graph;
    Pending* next;
    int refs;
};

Pending* retain(Pending* list) {
    if (list != nullptr) {
        // A list has one count per branch holding its head, and each cell holds one count on its
        // next cell.
        list->refs++;
    }
    return list;
}

void release(Pending* list) {
    // Stops at the first cell that another branch or cell still uses; the tail behind it stays
    // alive through that cell.
    while (list != nullptr && --list->refs == 0) {
        Pending* next = list->next;
        MMfree(list);
        list = next;
    }
}

// A branch to resume later: the graph to expand, the list still to be joined, on which it holds a
// reference, and the clause length to return to.
struct Entry {
    Clg_ptr graph;
    Pending* pending;
    int length;
};

// The clause being built, with the sign of each variable it holds.
class ClauseBuffer {
public:
    ClauseBuffer() : literals_((int*)MMalloc(sizeof(int) * first_buffer_size)) {}
    ~ClauseBuffer() {
        MMfree(literals_);
        MMfree(signs_);
    }
    ClauseBuffer(const ClauseBuffer&) = delete;
    ClauseBuffer& operator=(const ClauseBuffer&) = delete;

    int length() const { return length_; }
    int* literals() { return literals_; }
    // 1 when the literal is in the clause, -1 when its negation is, 0 otherwise.
    int holds(int literal) const {
        const int v = literal < 0 ? -literal : literal;
        // A variable beyond the sign table has never been appended, so it counts as absent.
        if (v >= signCapacity_ || signs_[v] == 0) {
            return 0;
        }
        return (signs_[v] > 0) == (literal > 0) ? 1 : -1;
    }
    void append(int literal) {
        if (length_ == capacity_) {
            capacity_ *= 2;
            literals_ = (int*)MMrealloc(literals_, sizeof(int) * (size_t)capacity_);
        }
        const int v = literal < 0 ? -literal : literal;
        if (v >= signCapacity_) {
            int grown = signCapacity_ == 0 ? 1024 : signCapacity_;
            // Doubles until the variable is a valid index: for variable 5000 the table goes 1024,
            // 2048, 4096, 8192. Only the new part is zeroed, as the old signs describe the current
            // clause.
            while (grown <= v) {
                grown *= 2;
            }
            signs_ = (signed char*)MMrealloc(signs_, (size_t)grown);
            for (int i = signCapacity_; i < grown; ++i) {
                signs_[i] = 0;
            }
            signCapacity_ = grown;
        }
        signs_[v] = literal > 0 ? 1 : -1;
        literals_[length_++] = literal;
    }
    // Clearing the sign with the literal is right only because a variable is in the clause at most
    // once; Clg_Extract appends a literal only after holds returned 0.
    void truncate(int length) {
        while (length_ > length) {
            const int literal = literals_[--length_];
            signs_[literal < 0 ? -literal : literal] = 0;
        }
    }

private:
    int* literals_;
    int length_ = 0;
    int capacity_ = first_buffer_size;
    signed char* signs_ = nullptr;
    int signCapacity_ = 0;
};

void commit_clause(ClauseBuffer& clause, int type, Clg_Commit commit, void* userData) {
    if (type != CLG_CODED) {
        // The callback gets the live buffer, which the next clauses build on. It must copy what it
        // keeps and leave the literals unchanged, as truncate finds the signs to clear through
        // them.
        commit(userData, clause.literals(), clause.length());
        return;
    }
    int* coded = (int*)MMalloc(sizeof(int) * (size_t)(clause.length() + 1));
    for (int i = 0; i < clause.length(); ++i) {
        const int literal = clause.literals()[i];
        // The clause 3, -5 becomes 6, 11. This array is freed right after the callback, so it must
        // be copied as well.
        coded[i] = literal > 0 ? 2 * literal : 2 * -literal + 1;
    }
    commit(userData, coded, clause.length());
    MMfree(coded);
}

} // namespace

ClgManager_ptr ClgManager_create(void) {
    ClgManager_ptr mgr = (ClgManager_ptr)MMalloc(sizeof(struct ClgManager_TAG));
    mgr->count = 0;
    mgr->capacity = 0;
    mgr->nodes = nullptr;
    return mgr;
}

void ClgManager_destroy(ClgManager_ptr mgr) {
    for (int i = 0; i < mgr->count; ++i) {
        MMfree(mgr->nodes[i]);
    }
    MMfree(mgr->nodes);
    MMfree(mgr);
}

Clg_ptr Clg_Lit(ClgManager_ptr mgr, int literal) {
    return new_node(mgr, literal, 1, nullptr, nullptr);
}

Clg_ptr Clg_Conj(ClgManager_ptr mgr, Clg_ptr a, Clg_ptr b) {
    if (a == nullptr) {
        return b;
    }
    if (b == nullptr) {
        return a;
    }
    // A conjunction has the clauses of both operands, so the sizes add up: 2 and 3 give 5.
    return new_node(mgr, CLG_CONJ, saturated((long long)a->size + b->size), a, b);
}

Clg_ptr Clg_Disj(ClgManager_ptr mgr, Clg_ptr a, Clg_ptr b) {
    if (a == nullptr) {
        return b;
    }
    if (b == nullptr) {
        return a;
    }
    // Each clause of one operand is joined with each of the other, so 2 and 3 clauses give 6. The
    // count is an upper bound, since Clg_Extract drops tautologies.
    return new_node(mgr, CLG_DISJ, saturated((long long)a->size * b->size), a, b);
}

int Clg_Size(Clg_ptr graph) {
    return graph->size;
}

// Walks depth first with an explicit stack, holding one partial clause. A conjunction splits the
// branch, a disjunction postpones one operand in the pending list, and a leaf adds its literal. A
// branch ends with a clause when nothing is pending. For 1 | (2 & 3), literal 1 is appended first,
// then the conjunction splits, giving the clauses 1, 2 and 1, 3.
void Clg_Extract(BrannocEnv_ptr env, Clg_ptr graph, int type, Clg_Commit commit, void* userData) {
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    if (type != CLG_DIMACS && type != CLG_CODED && type != CLG_NATIVE) {
        ErrorMgr_internal_error(errors, "Clg_Extract: Bad extract type\n");
    }
    if (graph == nullptr) {
        return;
    }
    ClauseBuffer clause;
    int capacity = 64;
    int depth = 0;
    Entry* stack = (Entry*)MMalloc(sizeof(Entry) * (size_t)capacity);
    stack[depth++] = Entry{graph, nullptr, 0};
    while (depth > 0) {
        Entry entry = stack[--depth];
        // Drops what the branches run since the push have added. They never cut below this length,
        // so the prefix is still the one present when the entry was pushed.
        clause.truncate(entry.length);
        Clg_ptr g = entry.graph;
        Pending* pending = entry.pending;
        for (;;) {
            // Leaves must be recognised before the labels are compared, because the literals 10
            // and 11 have the same values as CLG_CONJ and CLG_DISJ.
            if (g->left == nullptr && g->right == nullptr) {
                const int present = clause.holds(g->label);
                if (present < 0) {
                    release(pending); // a tautology
                    break;
                }
                if (present == 0) {
                    clause.append(g->label);
                }
                if (pending == nullptr) {
                    if (clause.length() > 0) {
                        commit_clause(clause, type, commit, userData);
                    }
                    break;
                }
                g = pending->graph;
                // The rest is retained before the cell is released: if this was the last use of
                // the cell, release would free the tail along with it.
                Pending* rest = retain(pending->next);
                release(pending);
                pending = rest;
            } else if (g->label == CLG_CONJ) {
                if (depth == capacity) {
                    capacity *= 2;
                    stack = (Entry*)MMrealloc(stack, sizeof(Entry) * (size_t)capacity);
                }
                // Both halves need the same pending list, so the stacked one takes its own
                // reference while the left one goes on with the current reference.
                stack[depth++] = Entry{g->right, retain(pending), clause.length()};
                g = g->left;
            } else if (g->label == CLG_DISJ) {
                // The operand with fewer clauses is expanded first, the right one on a tie, so
                // that its literals are shared by the clauses of the larger one.
                const bool rightFirst = g->right->size <= g->left->size;
                Pending* cell = (Pending*)MMalloc(sizeof(Pending));
                cell->graph = rightFirst ? g->left : g->right;
                // The branch's reference to the old list passes to the new cell, so no retain is
                // needed.
                cell->next = pending;
                cell->refs = 1;
                pending = cell;
                g = rightFirst ? g->right : g->left;
            } else {
                release(pending);
                for (int i = 0; i < depth; ++i) {
                    release(stack[i].pending);
                }
                MMfree(stack);
                ErrorMgr_internal_error(errors, "Clg_Extract: Nonsense clause graph vertex\n");
            }
        }
    }
    MMfree(stack);
}
