#ifndef CORE_RBC_RBC_H
#define CORE_RBC_RBC_H

// Reduced Boolean circuits: formulas over indexed variables as shared vertices of a DAG manager
// with complemented edges, built only through constructors that simplify as they go, so that
// structurally equal formulas are one vertex. Negation flips bit 0 of a reference.

#include "core/dag/dag.h"
#include "core/utils/handles.h"
#include "core/utils/slist.h"

#include <cstdio>

typedef Dag_Vertex Rbc_t;
typedef Rbc_t* Rbc_ptr;
typedef struct Rbc_Manager_TAG Rbc_Manager;
typedef Rbc_Manager* Rbc_Manager_ptr;

// Vertex symbols.
enum RbcSymbol { RBCTOP = 0, RBCVAR = 1, RBCAND = 2, RBCIFF = 3, RBCITE = 4 };

// CNF conversion algorithms, as numbered by the option "rbc_rbc2cnf_algorithm".
enum Rbc_2CnfAlgorithm {
    RBC_INVALID_CONVERSION = 0,
    RBC_TSEITIN_CONVERSION = 1,
    RBC_SHERIDAN_CONVERSION = 2
};

// Manager.
// Null for a negative capacity (the number of variable slots).
Rbc_Manager_ptr Rbc_ManagerAlloc(BrannocEnv_ptr environment, int capacity);
// Grows the variable table to the capacity; never shrinks.
void Rbc_ManagerReserve(Rbc_Manager_ptr rbcm, int capacity);
int Rbc_ManagerCapacity(Rbc_Manager_ptr rbcm);
// Every circuit of the manager dies with it.
void Rbc_ManagerFree(Rbc_Manager_ptr rbcm);
// Forgets the CNF variables of the vertices other than model variables.
void Rbc_ManagerReset(Rbc_Manager_ptr rbcm);
// Collects the vertices nothing refers to and no mark keeps.
void Rbc_ManagerGC(Rbc_Manager_ptr rbcm);
Dag_DfsCallbacks_ptr Rbc_ManagerGetDfsCleanFun(Rbc_Manager_ptr rbcm);
BrannocEnv_ptr Rbc_ManagerGetEnvironment(Rbc_Manager_ptr rbcm);
void Rbc_PrintStats(Rbc_Manager_ptr rbcm, int clusterSize, FILE* stream);
void Rbc_pkg_init(void);
void Rbc_pkg_quit(void);

// Constructors; sign 1 negates the result.
Rbc_ptr Rbc_GetOne(Rbc_Manager_ptr rbcm);
Rbc_ptr Rbc_GetZero(Rbc_Manager_ptr rbcm);
bool Rbc_IsConstant(Rbc_Manager_ptr rbcm, Rbc_ptr f);
// The variable of a non-negative index, created (and the table grown) on first request.
Rbc_ptr Rbc_GetIthVar(Rbc_Manager_ptr rbcm, int index);
Rbc_ptr Rbc_MakeNot(Rbc_Manager_ptr rbcm, Rbc_ptr f);
Rbc_ptr Rbc_MakeAnd(Rbc_Manager_ptr rbcm, Rbc_ptr left, Rbc_ptr right, int sign);
Rbc_ptr Rbc_MakeOr(Rbc_Manager_ptr rbcm, Rbc_ptr left, Rbc_ptr right, int sign);
Rbc_ptr Rbc_MakeIff(Rbc_Manager_ptr rbcm, Rbc_ptr left, Rbc_ptr right, int sign);
Rbc_ptr Rbc_MakeXor(Rbc_Manager_ptr rbcm, Rbc_ptr left, Rbc_ptr right, int sign);
Rbc_ptr Rbc_MakeIte(Rbc_Manager_ptr rbcm, Rbc_ptr condition, Rbc_ptr thenBranch, Rbc_ptr elseBranch,
                    int sign);

// Accessors; none applies the reference's own sign to what it returns.
// The first (last) son as stored, or f itself for a vertex without sons.
Rbc_ptr Rbc_GetLeftOpnd(Rbc_ptr f);
Rbc_ptr Rbc_GetRightOpnd(Rbc_ptr f);
// The index of a variable vertex, -1 for any other vertex.
int Rbc_GetVarIndex(Rbc_ptr f);
void Rbc_Mark(Rbc_Manager_ptr rbcm, Rbc_ptr f);
void Rbc_Unmark(Rbc_Manager_ptr rbcm, Rbc_ptr f);
bool Rbc_is_top(Rbc_ptr f);
bool Rbc_is_var(Rbc_ptr f);
bool Rbc_is_and(Rbc_ptr f);
bool Rbc_is_iff(Rbc_ptr f);
bool Rbc_is_ite(Rbc_ptr f);

// Traversals.
void Rbc_Dfs_exported(Rbc_ptr f, Dag_DfsCallbacks_ptr callbacks, char* clientData,
                      Rbc_Manager_ptr rbcm);
// Resets the scratch fields of every vertex reachable from f.
void Rbc_Dfs_clean_exported(Rbc_ptr f, Rbc_Manager_ptr rbcm);
// A new list of the variable vertices f depends on, each once, in reverse order of completion
// of the traversal; a clean traversal runs first when reset is true.
Slist_ptr RbcUtils_get_dependencies(Rbc_Manager_ptr rbcm, Rbc_ptr f, bool reset);

// CNF conversion. Clauses are MMalloc'ed arrays of CNF literals ended by 0, pushed on the front
// of the clause list; the variables list receives the CNF variables (as pointer-sized integers)
// of the model variables met. CNF variables keep their number across conversions.
// Returns the largest CNF variable in use (0 for a constant); literal is INT_MAX for a constant.
int Rbc_Convert2Cnf(Rbc_Manager_ptr rbcm, Rbc_ptr f, int polarity, Slist_ptr clauses,
                    Slist_ptr vars, int* literal);
// The Tseitin conversion; returns the largest CNF variable allocated.
int Rbc_Convert2CnfSimple(Rbc_Manager_ptr rbcm, Rbc_ptr f, Slist_ptr clauses, Slist_ptr vars,
                          int* literal);
// The polarity-aware compact conversion (1: f will only be asserted, -1: only denied, 0: both).
int Rbc_Convert2CnfCompact(Rbc_Manager_ptr rbcm, Rbc_ptr f, int polarity, Slist_ptr clauses,
                           Slist_ptr vars, int* literal);
// The CNF variable of a vertex, allocated from *counter when it has none. RBC_NO_VERTEX gives a
// fresh variable that stands for no vertex.
int Rbc_get_node_cnf(Rbc_Manager_ptr rbcm, Rbc_ptr vertex, int* counter);
#define RBC_NO_VERTEX ((Rbc_ptr)(uintptr_t)4)
// The model-variable index of a CNF variable, -1 when it stands for no variable.
int Rbc_CnfVar2RbcIndex(Rbc_Manager_ptr rbcm, int cnfVar);
// The CNF variable of a model variable, 0 when it has none; the variable is created if missing.
int Rbc_RbcIndex2CnfVar(Rbc_Manager_ptr rbcm, int index);
int Rbc_CnfConversionAlgorithmFromStr(const char* name);
const char* Rbc_CnfConversionAlgorithm2Str(int algorithm);
const char* Rbc_CnfGetValidRbc2CnfAlgorithms(void);

// Rebuilding with variables renamed, shifted or replaced; the input is unchanged. INT_MAX in a
// renaming array marks an index that must not be met. Only Rbc_SubstRbc accepts a constant.
Rbc_ptr Rbc_Subst(Rbc_Manager_ptr rbcm, Rbc_ptr f, const int* subst);
Rbc_ptr Rbc_LogicalSubst(Rbc_Manager_ptr rbcm, Rbc_ptr f, const int* subst, const int* log2phy,
                         const int* phy2log);
Rbc_ptr Rbc_Shift(Rbc_Manager_ptr rbcm, Rbc_ptr f, int shift);
Rbc_ptr Rbc_LogicalShift(Rbc_Manager_ptr rbcm, Rbc_ptr f, int shift, const int* log2phy,
                         const int* phy2log);
Rbc_ptr Rbc_SubstRbc(Rbc_Manager_ptr rbcm, Rbc_ptr f, Rbc_ptr const* substRbc);
Rbc_ptr Rbc_LogicalSubstRbc(Rbc_Manager_ptr rbcm, Rbc_ptr f, Rbc_ptr const* substRbc,
                            const int* phy2log);

// Writers.
void Rbc_OutputDaVinci(Rbc_Manager_ptr rbcm, Rbc_ptr f, FILE* stream);
void Rbc_OutputSexpr(Rbc_Manager_ptr rbcm, Rbc_ptr f, FILE* stream);
void Rbc_OutputGdl(Rbc_Manager_ptr rbcm, Rbc_ptr f, FILE* stream);

#endif
