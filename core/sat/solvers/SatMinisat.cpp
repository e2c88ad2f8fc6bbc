// The MiniSat back end of the SAT interface.

#include "core/sat/solvers/SatMinisat_private.h"

#include "core/utils/fatal_reports.h"
#include "quarl/mm.h"

#include <climits>
#include <cstdlib>

namespace {

// Starting capacity in ints. It must stay above zero, because sat_minisat_add grows the buffer
// from the current size.
const int first_buffer_size = 10;

// The cast from a base handle holds because the base record is the first member of SatMinisat. The
// slots may only be called on solvers set up by sat_minisat_init.
SatMinisat_ptr minisat_of(const void* self) {
    return (SatMinisat_ptr)self;
}

// Packs the integer into the pointer itself, so map keys and values need no allocation and nothing
// has to be freed per entry.
node_ptr int_key(int value) {
    return (node_ptr)(intptr_t)value;
}

bool is_permanent(SatSolverGroup group) {
    return group == SAT_SOLVER_PERMANENT_GROUP;
}

Olist_ptr existing_groups(SatMinisat_ptr self) {
    return SAT_SOLVER(self)->existingGroups;
}

Olist_ptr unsatisfiable_groups(SatMinisat_ptr self) {
    return SAT_SOLVER(self)->unsatisfiableGroups;
}

// The solver literal of a CNF literal; an unseen CNF variable gets a new solver variable.
int cnf_to_minisat(SatMinisat_ptr self, int literal) {
    const int cnfVar = std::abs(literal);
    // Solver variables are numbered from 1, so 0 can only mean that the CNF variable has no entry
    // yet.
    int m = (int)(intptr_t)find_assoc(self->cnfToMinisat, int_key(cnfVar));
    if (m == 0) {
        m = MiniSat_New_Variable(self->minisat);
        // Both maps are filled together; without the reverse entry the variable would look like a
        // group variable and drop out of models and conflicts. If a group already took variable 1,
        // CNF literal -12 creates variable 2 and returns -2.
        insert_assoc(self->cnfToMinisat, int_key(cnfVar), int_key(m));
        insert_assoc(self->minisatToCnf, int_key(m), int_key(cnfVar));
    }
    return literal > 0 ? m : -m;
}

// The CNF literal of a solver literal, 0 for a group variable.
int minisat_to_cnf(SatMinisat_ptr self, int literal) {
    // A missing entry reads as 0 and stays 0 when negated, so callers can test the result against
    // 0 whatever the sign.
    const int cnfVar = (int)(intptr_t)find_assoc(self->minisatToCnf, int_key(std::abs(literal)));
    return literal > 0 ? cnfVar : -cnfVar;
}

// A one-literal clause fixes that literal for the rest of the solver's life; both ways of ending a
// group rely on this.
void add_unit(SatMinisat_ptr self, int literal) {
    MiniSat_Add_Clause(self->minisat, &literal, 1);
}

// Null means "not built yet" and makes sat_minisat_get_conflicts ask MiniSat again. Each solve
// path has to come through here first, or the conflict of an earlier solve would be returned.
// Lists handed out before become invalid.
void forget_conflicts(SatMinisat_ptr self) {
    if (self->minisatConflicts != nullptr) {
        Slist_destroy(self->minisatConflicts);
        self->minisatConflicts = nullptr;
    }
}

// An answer found without solving: the solver's own conflict is that of an earlier solve, and
// no assumption is to blame.
SatSolverResult unsatisfiable_without_solving(SatMinisat_ptr self) {
    forget_conflicts(self);
    // Empty rather than null: sat_minisat_get_conflicts returns an existing list as it is and so
    // does not read MiniSat's older conflict.
    self->minisatConflicts = Slist_create();
    return SAT_SOLVER_UNSATISFIABLE_PROBLEM;
}

void sat_minisat_add(const SatSolver_ptr solver, const Be_Cnf_ptr cnf, SatSolverGroup group) {
    SatMinisat_ptr self = minisat_of(solver);
    for (Siter it = Slist_first(Be_Cnf_GetClausesList(cnf)); !Siter_is_end(it);
         it = Siter_next(it)) {
        const int* clause = (const int*)Siter_element(it);
        int length = 0;
        // Clauses end with a 0, which is no valid literal.
        while (clause[length] != 0) {
            ++length;
        }
        // Grows while fewer than five spare ints remain, which leaves room for the group literal
        // appended below. With 10 ints, a clause of 5 literals fits as is; one of 6 needs at least
        // 11, so the size becomes 2 * 10 + 1 = 21.
        if (length >= self->clauseBufferSize - 4) {
            int size = self->clauseBufferSize;
            while (size < length + 5) {
                size = 2 * size + 1;
            }
            self->clauseBuffer = (int*)MMrealloc(self->clauseBuffer, sizeof(int) * (size_t)size);
            self->clauseBufferSize = size;
        }
        for (int i = 0; i < length; ++i) {
            self->clauseBuffer[i] = cnf_to_minisat(self, clause[i]);
        }
        if (!is_permanent(group)) {
            // With the group variable in the clause, the solver can satisfy it by making that
            // variable true, so the clause binds only while the group's negated variable is
            // assumed.
            self->clauseBuffer[length++] = (int)group;
        }
        MiniSat_Add_Clause(self->minisat, self->clauseBuffer, length);
    }
}

// Multiplying by the polarity flips the formula's literal when it is -1: literal 5 forced false in
// group 3 becomes the clause (-m | 3), where m is the solver variable of CNF variable 5. The
// clauses defining the formula are not added here; that is the work of sat_minisat_add.
void sat_minisat_set_polarity(const SatSolver_ptr solver, const Be_Cnf_ptr cnf, int polarity,
                              SatSolverGroup group) {
    SatMinisat_ptr self = minisat_of(solver);
    int clause[2];
    clause[0] = cnf_to_minisat(self, polarity * Be_Cnf_GetFormulaLiteral(cnf));
    int length = 1;
    if (!is_permanent(group)) {
        clause[length++] = (int)group;
    }
    MiniSat_Add_Clause(self->minisat, clause, length);
}

void sat_minisat_set_preferred_variables(const SatSolver_ptr solver, Slist_ptr cnfVars) {
    SatMinisat_ptr self = minisat_of(solver);
    for (Siter it = Slist_first(cnfVars); !Siter_is_end(it); it = Siter_next(it)) {
        const int m = (int)(intptr_t)find_assoc(self->cnfToMinisat,
                                                int_key((int)(intptr_t)Siter_element(it)));
        // A CNF variable the solver has not met is passed over, not created. The solver layer's
        // variables start at 1, hence the shift to a zero-based index.
        if (m != 0) {
            MiniSat_Set_Preferred_Variable(self->minisat, m - 1);
        }
    }
}

void sat_minisat_clear_preferred_variables(const SatSolver_ptr solver) {
    MiniSat_Clear_Preferred_Variables(minisat_of(solver)->minisat);
}

// MiniSat_Solve_Assume lifts any budget and answers just 1 or 0, so the timeout and memout results
// never come from here.
SatSolverResult solve_under(SatMinisat_ptr self, const int* assumptions, int n) {
    return MiniSat_Solve_Assume(self->minisat, n, assumptions) == 1
               ? SAT_SOLVER_SATISFIABLE_PROBLEM
               : SAT_SOLVER_UNSATISFIABLE_PROBLEM;
}

// Activates the listed groups by assuming their variables false. The list -1, 4, 7 gives the
// assumptions -4, -7. Groups left out stay unconstrained, since their variables are free to become
// true, and an empty list solves the permanent clauses alone.
SatSolverResult sat_minisat_solve_groups(const SatIncSolver_ptr solver, const Olist_ptr groups) {
    SatMinisat_ptr self = minisat_of(solver);
    forget_conflicts(self);
    // Permanent clauses take part in every solve, so this mark decides the answer even if the list
    // does not name the permanent group.
    if (Olist_contains(unsatisfiable_groups(self), (void*)SAT_SOLVER_PERMANENT_GROUP)) {
        return unsatisfiable_without_solving(self);
    }
    // The extra element keeps the request above zero bytes for an empty list.
    int* assumptions = (int*)MMalloc(sizeof(int) * (size_t)(Olist_get_size(groups) + 1));
    int n = 0;
    for (Oiter it = Olist_first(groups); !Oiter_is_end(it); it = Oiter_next(it)) {
        const SatSolverGroup group = (SatSolverGroup)Oiter_element(it);
        // A forced false constant may exist only as this mark and not as a clause, so MiniSat
        // cannot be relied on to find it.
        if (Olist_contains(unsatisfiable_groups(self), (void*)group)) {
            MMfree(assumptions);
            return unsatisfiable_without_solving(self);
        }
        if (!is_permanent(group)) {
            assumptions[n++] = -(int)group;
        }
    }
    const SatSolverResult result = solve_under(self, assumptions, n);
    MMfree(assumptions);
    return result;
}

SatSolverResult sat_minisat_solve_all_groups(const SatSolver_ptr solver) {
    return sat_minisat_solve_groups(SAT_INC_SOLVER(solver), existing_groups(minisat_of(solver)));
}

// Works on a temporary list, leaving the existing groups untouched. Naming the permanent group
// among those to skip does not switch its clauses off, as they carry no group variable.
SatSolverResult sat_minisat_solve_without_groups(const SatIncSolver_ptr solver,
                                                 const Olist_ptr groups) {
    SatMinisat_ptr self = minisat_of(solver);
    Olist_ptr kept = Olist_create();
    for (Oiter it = Olist_first(existing_groups(self)); !Oiter_is_end(it); it = Oiter_next(it)) {
        if (!Olist_contains(groups, Oiter_element(it))) {
            Olist_append(kept, Oiter_element(it));
        }
    }
    const SatSolverResult result = sat_minisat_solve_groups(solver, kept);
    Olist_destroy(kept);
    return result;
}

// Only the permanent clauses constrain the answer: no group is activated.
SatSolverResult sat_minisat_solve_all_groups_assume(const SatSolver_ptr solver,
                                                    Slist_ptr assumptions) {
    SatMinisat_ptr self = minisat_of(solver);
    forget_conflicts(self);
    if (Olist_contains(unsatisfiable_groups(self), (void*)SAT_SOLVER_PERMANENT_GROUP)) {
        return unsatisfiable_without_solving(self);
    }
    const int count = assumptions == nullptr ? 0 : (int)Slist_get_size(assumptions);
    int* literals = (int*)MMalloc(sizeof(int) * (size_t)(count + 1));
    int n = 0;
    if (assumptions != nullptr) {
        for (Siter it = Slist_first(assumptions); !Siter_is_end(it); it = Siter_next(it)) {
            // An assumption over an unseen CNF variable creates a solver variable for it, so it
            // also shows up in later models.
            literals[n++] = cnf_to_minisat(self, (int)(intptr_t)Siter_element(it));
        }
    }
    const SatSolverResult result = solve_under(self, literals, n);
    MMfree(literals);
    return result;
}

// Pushed on the front: the list starts with the highest solver variable.
Slist_ptr sat_minisat_make_model(const SatSolver_ptr solver) {
    SatMinisat_ptr self = minisat_of(solver);
    Slist_ptr model = Slist_create();
    const int vars = MiniSat_Nof_Variables(self->minisat);
    for (int v = 1; v <= vars; ++v) {
        // Group variables share the numbering with CNF variables but have no reverse entry. If
        // variable 1 is CNF 4 and true, 2 is a group, and 3 is CNF 9 and false, the list reads -9,
        // 4.
        const int cnfVar = minisat_to_cnf(self, v);
        if (cnfVar == 0) {
            continue;
        }
        switch (MiniSat_Get_Value(self->minisat, v)) {
        case 1:
            Slist_push(model, (void*)(intptr_t)cnfVar);
            break;
        case 0:
            Slist_push(model, (void*)(intptr_t)-cnfVar);
            break;
        // The variable has no value in MiniSat's last model, for example because it was created
        // after that solve.
        case -1:
            break;
        default:
            error_unreachable_code();
        }
    }
    return model;
}

int sat_minisat_get_cnf_var(const SatSolver_ptr solver, int var) {
    return minisat_to_cnf(minisat_of(solver), var);
}

// Activation literals of groups stand for no CNF literal and are left out.
Slist_ptr sat_minisat_get_conflicts(const SatSolver_ptr solver) {
    SatMinisat_ptr self = minisat_of(solver);
    if (self->minisatConflicts != nullptr) {
        return self->minisatConflicts;
    }
    const int n = MiniSat_Get_Nof_Conflict_Lits(self->minisat);
    int* literals = (int*)MMalloc(sizeof(int) * (size_t)(n + 1));
    // The literals arrive with the signs they were assumed with, so translating them gives back
    // the caller's own assumptions.
    MiniSat_Get_Conflict_Lits(self->minisat, literals);
    self->minisatConflicts = Slist_create();
    for (int i = 0; i < n; ++i) {
        const int literal = minisat_to_cnf(self, literals[i]);
        if (literal != 0) {
            Slist_push(self->minisatConflicts, (void*)(intptr_t)literal);
        }
    }
    MMfree(literals);
    return self->minisatConflicts;
}

void sat_minisat_set_random_mode(SatSolver_ptr solver, double seed) {
    SatMinisat_ptr self = minisat_of(solver);
    // Seeding alone would not randomize the phases; the mode has to change too. Going back to
    // saved phases keeps the phases stored so far.
    if (seed != 0.0) { // a NaN counts as a seed
        MiniSat_Set_Random_Seed(self->minisat, seed);
        MiniSat_Set_Polarity_Mode(self->minisat, SAT_POLARITY_RANDOM);
    } else {
        MiniSat_Set_Polarity_Mode(self->minisat, SAT_POLARITY_SAVED);
    }
}

// The two fixed-phase modes overwrite the stored phase of every existing variable and also apply
// to variables created later.
void sat_minisat_set_polarity_mode(SatSolver_ptr solver, int mode) {
    MiniSat_Set_Polarity_Mode(minisat_of(solver)->minisat, mode);
}

int sat_minisat_get_polarity_mode(const SatSolver_ptr solver) {
    return MiniSat_Get_Polarity_Mode(minisat_of(solver)->minisat);
}

// The handle is a fresh solver variable, hence positive and distinct from the permanent group's
// -1. It is entered in neither map, which is what keeps it out of models and conflicts.
SatSolverGroup sat_minisat_create_group(const SatIncSolver_ptr solver) {
    SatMinisat_ptr self = minisat_of(solver);
    const SatSolverGroup group = MiniSat_New_Variable(self->minisat);
    Olist_append(existing_groups(self), (void*)group);
    return group;
}

// The unit makes the group variable true for good, which satisfies all clauses of the group. The
// handle must not be solved again, as assuming its negation would contradict the unit. The
// permanent group may not be passed: it has no variable of its own.
void sat_minisat_destroy_group(const SatIncSolver_ptr solver, SatSolverGroup group) {
    SatMinisat_ptr self = minisat_of(solver);
    Olist_remove(existing_groups(self), (void*)group);
    Olist_remove(unsatisfiable_groups(self), (void*)group);
    add_unit(self, (int)group);
}

void sat_minisat_move_to_permanent_and_destroy_group(const SatIncSolver_ptr solver,
                                                     SatSolverGroup group) {
    SatMinisat_ptr self = minisat_of(solver);
    Olist_ptr unsatisfiable = unsatisfiable_groups(self);
    // The mark must move before the group is removed from the list below, otherwise the false
    // constant it stands for would be lost with the group.
    if (Olist_contains(unsatisfiable, (void*)group) &&
        !Olist_contains(unsatisfiable, (void*)SAT_SOLVER_PERMANENT_GROUP)) {
        Olist_prepend(unsatisfiable, (void*)SAT_SOLVER_PERMANENT_GROUP);
    }
    Olist_remove(existing_groups(self), (void*)group);
    Olist_remove(unsatisfiable, (void*)group);
    // The group variable is now false for good, so each clause (c | g) reduces to c and holds in
    // every later solve.
    add_unit(self, -(int)group);
    MiniSat_simplifyDB(self->minisat);
}

// Runs the teardown before releasing the record, since the teardown still reads its fields.
void sat_minisat_finalize(Object_ptr object, void*) {
    SatMinisat_ptr self = SAT_MINISAT(object);
    sat_minisat_deinit(self);
    MMfree(self);
}

} // namespace

void sat_minisat_init(SatMinisat_ptr self, BrannocEnv_ptr env, const char* name) {
    // The base setup has to come first: it fills the slots with stubs, which would otherwise
    // overwrite the functions assigned below. The interpolation slots are not assigned here.
    sat_inc_solver_init(SAT_INC_SOLVER(self), env, name);
    OBJECT(self)->finalize = sat_minisat_finalize;
    SatSolver_ptr solver = SAT_SOLVER(self);
    solver->add = sat_minisat_add;
    solver->set_polarity = sat_minisat_set_polarity;
    solver->set_preferred_variables = sat_minisat_set_preferred_variables;
    solver->clear_preferred_variables = sat_minisat_clear_preferred_variables;
    solver->solve_all_groups = sat_minisat_solve_all_groups;
    solver->solve_all_groups_assume = sat_minisat_solve_all_groups_assume;
    solver->make_model = sat_minisat_make_model;
    solver->get_cnf_var = sat_minisat_get_cnf_var;
    solver->get_conflicts = sat_minisat_get_conflicts;
    solver->set_random_mode = sat_minisat_set_random_mode;
    solver->set_polarity_mode = sat_minisat_set_polarity_mode;
    solver->get_polarity_mode = sat_minisat_get_polarity_mode;
    SatIncSolver_ptr incremental = SAT_INC_SOLVER(self);
    incremental->create_group = sat_minisat_create_group;
    incremental->destroy_group = sat_minisat_destroy_group;
    incremental->move_to_permanent_and_destroy_group =
        sat_minisat_move_to_permanent_and_destroy_group;
    incremental->solve_groups = sat_minisat_solve_groups;
    incremental->solve_without_groups = sat_minisat_solve_without_groups;
    self->minisat = MiniSat_Create();
    self->cnfToMinisat = new_assoc();
    self->minisatToCnf = new_assoc();
    self->minisatConflicts = nullptr;
    self->clauseBufferSize = first_buffer_size;
    self->clauseBuffer = (int*)MMalloc(sizeof(int) * (size_t)self->clauseBufferSize);
}

// Releases this layer's own parts first and the base record's last, the reverse of
// sat_minisat_init. The record itself stays allocated; sat_minisat_finalize frees it.
void sat_minisat_deinit(SatMinisat_ptr self) {
    MMfree(self->clauseBuffer);
    free_assoc(self->cnfToMinisat);
    free_assoc(self->minisatToCnf);
    MiniSat_Delete(self->minisat);
    forget_conflicts(self);
    sat_inc_solver_deinit(SAT_INC_SOLVER(self));
}

SatMinisat_ptr SatMinisat_create(BrannocEnv_ptr env, const char* name, bool) {
    SatMinisat_ptr self = (SatMinisat_ptr)MMalloc(sizeof(SatMinisat));
    sat_minisat_init(self, env, name);
    return self;
}

void SatMinisat_destroy(SatMinisat_ptr self) {
    SatSolver_destroy(SAT_SOLVER(self));
}
