#ifndef CORE_SAT_SOLVERS_MINISAT_IFC_H
#define CORE_SAT_SOLVERS_MINISAT_IFC_H

// A thin layer over the MiniSat simplifying solver that speaks signed 1-based integer literals:
// solver variable v is the library's variable v - 1, a literal is +v or -v. Every variable is
// frozen, so simplification never eliminates one.

typedef struct MiniSat_TAG* MiniSat_ptr;

// Decides false first (polarity mode 1).
MiniSat_ptr MiniSat_Create(void);
void MiniSat_Delete(MiniSat_ptr solver);
int MiniSat_Nof_Variables(MiniSat_ptr solver);
int MiniSat_Nof_Clauses(MiniSat_ptr solver);
// The new variable's number.
int MiniSat_New_Variable(MiniSat_ptr solver);
// False once the clause set is known unsatisfiable. n may be 0 (the empty clause).
bool MiniSat_Add_Clause(MiniSat_ptr solver, const int* literals, int n);
// Simplifies, then solves under the assumptions: 1 satisfiable, 0 unsatisfiable.
int MiniSat_Solve_Assume(MiniSat_ptr solver, int n, const int* assumptions);
int MiniSat_Solve(MiniSat_ptr solver);
bool MiniSat_simplifyDB(MiniSat_ptr solver);
// 1 when the last model makes v true, 0 when false, -1 for a variable the model does not hold.
int MiniSat_Get_Value(MiniSat_ptr solver, int v);
// The assumptions of the last solve that together made it unsatisfiable, as they were passed.
int MiniSat_Get_Nof_Conflict_Lits(MiniSat_ptr solver);
void MiniSat_Get_Conflict_Lits(MiniSat_ptr solver, int* out);
// 0 true first, 1 false first, 2 each variable's saved phase, 3 random. Setting 0 or 1 gives
// every variable, and each new one, that first phase; the phase each variable last had is
// saved in every mode but 3.
void MiniSat_Set_Polarity_Mode(MiniSat_ptr solver, int mode);
int MiniSat_Get_Polarity_Mode(MiniSat_ptr solver);
void MiniSat_Set_Random_Seed(MiniSat_ptr solver, double seed);
// Accepted and ignored: the solver has no preferred decision variables.
void MiniSat_Set_Preferred_Variable(MiniSat_ptr solver, int variable);
void MiniSat_Clear_Preferred_Variables(MiniSat_ptr solver);

#endif
