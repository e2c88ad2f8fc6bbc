// Sets of variable assignments: recording, flattening into each other, substitution.

#include "core/rbc/rbc_inline_private.h"

#include "core/rbc/rbc_private.h"
#include "quarl/mm.h"

namespace {

// Takes over deps, which destroy_entry frees. The formulas are only pointed to; flat stays null
// until ConjSet_flattenize fills it in.
ConjSetEntry* new_entry(Rbc_ptr expr, Rbc_ptr flat, Slist_ptr deps) {
    ConjSetEntry* entry = (ConjSetEntry*)MMalloc(sizeof(ConjSetEntry));
    entry->expr = expr;
    entry->flat = flat;
    entry->deps = deps;
    return entry;
}

ConjSetEntry* copy_entry(const ConjSetEntry* entry) {
    // The dependency list is duplicated because each entry frees its own; the formulas are shared.
    return new_entry(entry->expr, entry->flat, Slist_copy(entry->deps));
}

void destroy_entry(ConjSetEntry* entry) {
    Slist_destroy(entry->deps);
    MMfree(entry);
}

// Gives null for a variable without an assignment.
ConjSetEntry* entry_of(ConjSet_ptr self, Rbc_ptr var) {
    return (ConjSetEntry*)find_assoc(self->assignments, (node_ptr)var);
}

// Keeps the entry whose formula depends on fewer variables, the new one on a tie.
void add_entry(ConjSet_ptr self, Rbc_ptr var, ConjSetEntry* entry) {
    ConjSetEntry* old = entry_of(self, var);
    if (old == nullptr) {
        insert_assoc(self->assignments, (node_ptr)var, (node_ptr)entry);
        NodeList_append(self->vars, (node_ptr)var);
    } else if (Slist_get_size(entry->deps) <= Slist_get_size(old->deps)) {
        insert_assoc(self->assignments, (node_ptr)var, (node_ptr)entry);
        destroy_entry(old);
    } else {
        destroy_entry(entry);
    }
}

// The identity for the variables created since the array was made.
void cover_all_variables(ConjSet_ptr self) {
    Rbc_Manager_ptr rbcm = self->manager;
    const int capacity = Rbc_ManagerCapacity(rbcm);
    // Slots already present are left alone, as they may hold flattened formulas.
    if (capacity <= self->substSize) {
        return;
    }
    self->substArray = (Rbc_ptr*)MMrealloc(self->substArray, sizeof(Rbc_ptr) * (size_t)capacity);
    for (int i = self->substSize; i < capacity; ++i) {
        self->substArray[i] = Rbc_GetIthVar(rbcm, i);
    }
    self->substSize = capacity;
}

// A variable whose flattening has begun; nextDep remembers which dependency to look at when the
// frame is on top again.
struct FlattenFrame {
    Rbc_ptr var;
    ConjSetEntry* entry;
    Siter nextDep;
};

} // namespace

ConjSet_ptr ConjSet_create(Rbc_Manager_ptr rbcm) {
    ConjSet_ptr self = (ConjSet_ptr)MMalloc(sizeof(struct ConjSet_TAG));
    self->manager = rbcm;
    self->assignments = rbc_new_vertex_assoc();
    self->vars = NodeList_create();
    self->substArray = nullptr;
    self->substSize = 0;
    return self;
}

ConjSet_ptr ConjSet_copy(ConjSet_ptr self) {
    ConjSet_ptr copy = ConjSet_create(self->manager);
    for (ListIter_ptr it = NodeList_get_first_iter(self->vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        Rbc_ptr var = (Rbc_ptr)NodeList_get_elem_at(self->vars, it);
        // The source has one entry per variable, so the copies go in directly, without the
        // comparison made by add_entry.
        insert_assoc(copy->assignments, (node_ptr)var, (node_ptr)copy_entry(entry_of(self, var)));
        NodeList_append(copy->vars, (node_ptr)var);
    }
    if (self->substArray != nullptr) {
        // The copy gets its own array, so flattening either set leaves the other unchanged.
        copy->substArray = (Rbc_ptr*)MMalloc(sizeof(Rbc_ptr) * (size_t)self->substSize);
        for (int i = 0; i < self->substSize; ++i) {
            copy->substArray[i] = self->substArray[i];
        }
        copy->substSize = self->substSize;
    }
    return copy;
}

void ConjSet_destroy(ConjSet_ptr self) {
    for (ListIter_ptr it = NodeList_get_first_iter(self->vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        // The entries are reached through vars, so each key of the table must be listed there
        // exactly once.
        destroy_entry(entry_of(self, (Rbc_ptr)NodeList_get_elem_at(self->vars, it)));
    }
    free_assoc(self->assignments);
    NodeList_destroy(self->vars);
    MMfree(self->substArray);
    MMfree(self);
}

void ConjSet_add_var_assign(ConjSet_ptr self, Rbc_ptr var, Rbc_ptr expr) {
    add_entry(self, var,
              new_entry(expr, nullptr, RbcUtils_get_dependencies(self->manager, expr, false)));
}

// Copies the entries, so other keeps its own and can be destroyed independently. Where both sets
// assign a variable, add_entry decides.
void ConjSet_inherit_from(ConjSet_ptr self, ConjSet_ptr other) {
    for (ListIter_ptr it = NodeList_get_first_iter(other->vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        Rbc_ptr var = (Rbc_ptr)NodeList_get_elem_at(other->vars, it);
        add_entry(self, var, copy_entry(entry_of(other, var)));
    }
}

// Rewrites each assignment so that the variables it uses are themselves replaced. With b := a and
// c := b & d, b is finished first and c becomes a & d. Assignments added later have no effect on
// ConjSet_substitute until this runs again.
void ConjSet_flattenize(ConjSet_ptr self) {
    Rbc_Manager_ptr rbcm = self->manager;
    // Starts again from the identity, so that results of an earlier flattening are not substituted
    // into the new ones.
    MMfree(self->substArray);
    self->substArray = nullptr;
    self->substSize = 0;
    cover_all_variables(self);
    // The dependencies of a variable are flattened before it; the pending variables are kept on
    // the heap, as chains of equivalences are far deeper than the machine stack.
    hash_ptr visited = rbc_new_vertex_assoc();
    int capacity = 64;
    int depth = 0;
    FlattenFrame* frames = (FlattenFrame*)MMalloc(sizeof(FlattenFrame) * (size_t)capacity);
    auto visit = [&](Rbc_ptr var) {
        // Marked on entry, not on completion, which is what ends cycles. With x := y and y := x,
        // starting at x, y finds x already marked and its slot still the identity. So y becomes x,
        // and then x becomes x.
        insert_assoc(visited, (node_ptr)var, (node_ptr)var);
        ConjSetEntry* entry = entry_of(self, var);
        if (entry == nullptr) {
            return; // unassigned: keeps itself
        }
        if (depth == capacity) {
            capacity *= 2;
            frames = (FlattenFrame*)MMrealloc(frames, sizeof(FlattenFrame) * (size_t)capacity);
        }
        frames[depth++] = FlattenFrame{var, entry, Slist_first(entry->deps)};
    };
    for (ListIter_ptr it = NodeList_get_first_iter(self->vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        Rbc_ptr var = (Rbc_ptr)NodeList_get_elem_at(self->vars, it);
        if (find_assoc(visited, (node_ptr)var) != nullptr) {
            continue;
        }
        visit(var);
        while (depth > 0) {
            FlattenFrame& top = frames[depth - 1];
            if (!Siter_is_end(top.nextDep)) {
                Rbc_ptr dep = (Rbc_ptr)Siter_element(top.nextDep);
                // The iterator is advanced before visit is called, because visit may move the
                // frames and leave top dangling; top is not used again in this round.
                top.nextDep = Siter_next(top.nextDep);
                if (find_assoc(visited, (node_ptr)dep) == nullptr) {
                    visit(dep);
                }
                continue;
            }
            ConjSetEntry* entry = top.entry;
            entry->flat = Slist_is_empty(entry->deps)
                              ? entry->expr
                              : Rbc_SubstRbc(rbcm, entry->expr, self->substArray);
            // Stored only once finished, so that the frames below, which wait for this variable,
            // substitute its flat form.
            self->substArray[Rbc_GetVarIndex(top.var)] = entry->flat;
            --depth;
        }
    }
    MMfree(frames);
    free_assoc(visited);
}

Rbc_ptr ConjSet_substitute(ConjSet_ptr self, Rbc_ptr f) {
    // Before the first ConjSet_flattenize there is no array, and the formula comes back unchanged.
    if (self->substArray == nullptr) {
        return f;
    }
    // The formula may use variables created after the flattening; they need slots, which map them
    // to themselves.
    cover_all_variables(self);
    return Rbc_SubstRbc(self->manager, f, self->substArray);
}

// Adds var <-> formula for each assignment, using the flat form where there is one. Starting from
// the constant one gives just the equivalences, as InlineResult_get_c does.
Rbc_ptr ConjSet_conjoin(ConjSet_ptr self, Rbc_ptr f) {
    Rbc_Manager_ptr rbcm = self->manager;
    for (ListIter_ptr it = NodeList_get_first_iter(self->vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        Rbc_ptr var = (Rbc_ptr)NodeList_get_elem_at(self->vars, it);
        ConjSetEntry* entry = entry_of(self, var);
        Rbc_ptr e = entry->flat != nullptr ? entry->flat : entry->expr;
        f = Rbc_MakeAnd(rbcm, f, Rbc_MakeIff(rbcm, var, e, 0), 0);
    }
    return f;
}

void ConjSet_print(ConjSet_ptr self, FILE* stream) {
    Rbc_Manager_ptr rbcm = self->manager;
    std::fputs("ConjSet:\n", stream);
    for (ListIter_ptr it = NodeList_get_first_iter(self->vars); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        Rbc_ptr var = (Rbc_ptr)NodeList_get_elem_at(self->vars, it);
        ConjSetEntry* entry = entry_of(self, var);
        Rbc_OutputSexpr(rbcm, var, stream);
        std::fputs(" := ", stream);
        Rbc_OutputSexpr(rbcm, entry->expr, stream);
        std::fputc('\n', stream);
        if (entry->flat != nullptr) {
            std::fputs("(flat) := ", stream);
            Rbc_OutputSexpr(rbcm, entry->flat, stream);
            std::fputc('\n', stream);
        }
    }
}
