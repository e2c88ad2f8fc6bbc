#ifndef CORE_BE_BE_H
#define CORE_BE_BE_H

// Boolean expressions (BEs): the interface through which the library builds, transforms and
// converts propositional formulas without knowing their representation. A BE manager wraps a
// specific manager; the one the system uses is the circuit manager, so a BE is a circuit
// reference.
//
// Literals: a BE index is a variable's index (0, 1, ...); a BE literal is +-(index + 1); a CNF
// literal is +-(CNF variable), CNF variables numbered from 1. 0 means none in both.

#include "core/utils/handles.h"
#include "core/utils/slist.h"

#include <cstdio>

typedef struct be_TAG* be_ptr;
typedef struct Be_Manager_TAG* Be_Manager_ptr;
typedef struct Be_Cnf_TAG* Be_Cnf_ptr;

typedef be_ptr (*Be_Spec2Be_fun)(Be_Manager_ptr mgr, void* specFormula);
typedef void* (*Be_Be2Spec_fun)(Be_Manager_ptr mgr, be_ptr formula);

struct Be_Manager_TAG {
    BrannocEnv_ptr environment;
    void* specManager;
    void* data; // the client's, null at creation
    Be_Spec2Be_fun spec2be;
    Be_Be2Spec_fun be2spec;
};

// The CNF of one BE. A constant has formula literal INT_MAX: the true one no clause, the false
// one the empty clause.
struct Be_Cnf_TAG {
    be_ptr sourceProblem;
    Slist_ptr varsList;    // CNF variables of the model variables met, as pointer-sized integers
    Slist_ptr clausesList; // owned arrays of CNF literals ended by 0
    int maxVarIndex;
    int formulaLiteral;
};

// Managers.
Be_Manager_ptr Be_Manager_Create(BrannocEnv_ptr environment, void* specManager,
                                 Be_Spec2Be_fun spec2be, Be_Be2Spec_fun be2spec);
// Frees the record only.
void Be_Manager_Delete(Be_Manager_ptr mgr);
BrannocEnv_ptr Be_Manager_GetEnvironment(Be_Manager_ptr mgr);
void* Be_Manager_GetSpecManager(Be_Manager_ptr mgr);
void* Be_Manager_GetData(Be_Manager_ptr mgr);
void Be_Manager_SetData(Be_Manager_ptr mgr, void* data);
be_ptr Be_Manager_Spec2Be(Be_Manager_ptr mgr, void* specFormula);
void* Be_Manager_Be2Spec(Be_Manager_ptr mgr, be_ptr formula);

// The BE manager over a new circuit manager with the given variable capacity.
Be_Manager_ptr Be_RbcManager_Create(BrannocEnv_ptr environment, int capacity);
// Frees the circuit manager, with every BE, and the BE manager.
void Be_RbcManager_Delete(Be_Manager_ptr mgr);
void Be_RbcManager_Reserve(Be_Manager_ptr mgr, int capacity);
void Be_RbcManager_Reset(Be_Manager_ptr mgr);
void Be_Init(void);
void Be_Quit(void);

// Formulas.
be_ptr Be_Truth(Be_Manager_ptr mgr);
be_ptr Be_Falsity(Be_Manager_ptr mgr);
bool Be_IsTrue(Be_Manager_ptr mgr, be_ptr f);
bool Be_IsFalse(Be_Manager_ptr mgr, be_ptr f);
bool Be_IsConstant(Be_Manager_ptr mgr, be_ptr f);
be_ptr Be_Not(Be_Manager_ptr mgr, be_ptr f);
be_ptr Be_And(Be_Manager_ptr mgr, be_ptr left, be_ptr right);
be_ptr Be_Or(Be_Manager_ptr mgr, be_ptr left, be_ptr right);
be_ptr Be_Xor(Be_Manager_ptr mgr, be_ptr left, be_ptr right);
be_ptr Be_Implies(Be_Manager_ptr mgr, be_ptr premise, be_ptr conclusion);
be_ptr Be_Iff(Be_Manager_ptr mgr, be_ptr left, be_ptr right);
be_ptr Be_Ite(Be_Manager_ptr mgr, be_ptr condition, be_ptr thenBranch, be_ptr elseBranch);
// The variable of a BE index, created (and the table grown) when needed.
be_ptr Be_Index2Var(Be_Manager_ptr mgr, int index);
// -1 for a formula that is no variable.
int Be_Var2Index(Be_Manager_ptr mgr, be_ptr var);
// Every variable of physical index p becomes the one of log2phy[phy2log[p] + shift]; a
// constant is returned as it is.
be_ptr Be_LogicalShiftVar(Be_Manager_ptr mgr, be_ptr f, int shift, const int* log2phy,
                          const int* phy2log);
// Every variable of physical index p becomes the one of log2phy[subst[phy2log[p]]]; f must not
// be a constant.
be_ptr Be_LogicalVarSubst(Be_Manager_ptr mgr, be_ptr f, const int* subst, const int* log2phy,
                          const int* phy2log);
// The formula with its definitions inlined, conjoined with them when addConjuncts is true
// (equivalent) or alone (equisatisfiable).
be_ptr Be_apply_inlining(Be_Manager_ptr mgr, be_ptr f, bool addConjuncts);
void Be_DumpDavinci(Be_Manager_ptr mgr, be_ptr f, FILE* stream);
void Be_DumpGdl(Be_Manager_ptr mgr, be_ptr f, FILE* stream);
void Be_DumpSexpr(Be_Manager_ptr mgr, be_ptr f, FILE* stream);
void Be_PrintStats(Be_Manager_ptr mgr, int clusterSize, FILE* stream);

// CNF. Polarity 1: f will only be asserted true; -1: only false; 0: both.
Be_Cnf_ptr Be_ConvertToCnf(Be_Manager_ptr mgr, be_ptr f, int polarity);
Be_Cnf_ptr Be_Cnf_Create(be_ptr be);
void Be_Cnf_Delete(Be_Cnf_ptr cnf);
be_ptr Be_Cnf_GetOriginalProblem(Be_Cnf_ptr cnf);
int Be_Cnf_GetFormulaLiteral(Be_Cnf_ptr cnf);
void Be_Cnf_SetFormulaLiteral(Be_Cnf_ptr cnf, int literal);
Slist_ptr Be_Cnf_GetVarsList(Be_Cnf_ptr cnf);
Slist_ptr Be_Cnf_GetClausesList(Be_Cnf_ptr cnf);
int Be_Cnf_GetMaxVarIndex(Be_Cnf_ptr cnf);
void Be_Cnf_SetMaxVarIndex(Be_Cnf_ptr cnf, int index);
size_t Be_Cnf_GetVarsNumber(Be_Cnf_ptr cnf);
size_t Be_Cnf_GetClausesNumber(Be_Cnf_ptr cnf);
// In every clause, each literal after its first occurrence goes.
void Be_Cnf_RemoveDuplicateLiterals(Be_Cnf_ptr cnf);
void Be_Cnf_PrintStat(Be_Cnf_ptr cnf, FILE* stream, const char* prefix);

// Literal and index conversions.
int Be_BeLiteral2BeIndex(Be_Manager_ptr mgr, int literal);
int Be_BeIndex2BeLiteral(Be_Manager_ptr mgr, int index);
bool Be_BeLiteral_IsSignPositive(Be_Manager_ptr mgr, int literal);
bool Be_CnfLiteral_IsSignPositive(Be_Manager_ptr mgr, int literal);
int Be_BeLiteral_Negate(Be_Manager_ptr mgr, int literal);
int Be_CnfLiteral_Negate(Be_Manager_ptr mgr, int literal);
// The CNF variable of a model variable, 0 when it has none yet.
int Be_BeIndex2CnfLiteral(Be_Manager_ptr mgr, int index);
int Be_BeLiteral2CnfLiteral(Be_Manager_ptr mgr, int literal);
// 0 for a CNF variable that stands for no model variable.
int Be_CnfLiteral2BeLiteral(Be_Manager_ptr mgr, int literal);
// A new list of the BE literals of a CNF model, in reverse order, without the auxiliary ones.
Slist_ptr Be_CnfModelToBeModel(Be_Manager_ptr mgr, Slist_ptr cnfModel);

#endif
