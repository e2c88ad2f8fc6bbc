#ifndef CORE_RBC_CLG_H
#define CORE_RBC_CLG_H

// Clause graphs: DAGs of literals, conjunctions and disjunctions that stand for sets of clauses
// without building them, as the compact CNF conversion produces them. A graph's clauses are
// enumerated at the end by Clg_Extract.

#include "core/utils/handles.h"

typedef struct Clg_Vertex_TAG Clg_Vertex;
typedef Clg_Vertex* Clg_ptr;
typedef struct ClgManager_TAG* ClgManager_ptr;

// Labels of the inner vertices; a vertex without children is a leaf whose label is a literal.
enum { CLG_CONJ = 10, CLG_DISJ = 11 };

// Extraction types: literals as they are (20, 22) or coded as 2v for v and 2v + 1 for -v (21).
enum { CLG_DIMACS = 20, CLG_CODED = 21, CLG_NATIVE = 22 };

struct Clg_Vertex_TAG {
    int label;
    int size; // clauses the vertex stands for (saturated at INT_MAX)
    Clg_ptr left;
    Clg_ptr right;
};

// Called once per clause with its literals.
typedef void (*Clg_Commit)(void* userData, int* literals, int count);

// The manager owns every vertex made through it.
ClgManager_ptr ClgManager_create(void);
void ClgManager_destroy(ClgManager_ptr mgr);

Clg_ptr Clg_Lit(ClgManager_ptr mgr, int literal);
// A null operand gives the other one unchanged.
Clg_ptr Clg_Conj(ClgManager_ptr mgr, Clg_ptr a, Clg_ptr b);
Clg_ptr Clg_Disj(ClgManager_ptr mgr, Clg_ptr a, Clg_ptr b);
int Clg_Size(Clg_ptr graph);

// Enumerates the clauses of the graph, the left operands' clauses first, without repeated
// literals and without tautologies. Errors go through the environment's error manager.
void Clg_Extract(BrannocEnv_ptr env, Clg_ptr graph, int type, Clg_Commit commit, void* userData);

#endif
