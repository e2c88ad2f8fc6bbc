#ifndef CORE_DAG_DAG_H
#define CORE_DAG_DAG_H

// Hash-consed vertices of a directed acyclic graph, with reference marks, garbage collection,
// statistics and an iterative depth-first traversal driven by four callbacks.
//
// A vertex reference is the address of a Dag_Vertex whose bit 0 is a complement (sign) bit: a
// reference with bit 0 set stands for the negation of the vertex. Sons are stored as references,
// so each edge carries its own sign.

#include "core/utils/list.h"
#include "quarl/st.h"

#include <cstdint>
#include <cstdio>

typedef struct Dag_Vertex_TAG Dag_Vertex;
typedef Dag_Vertex* Dag_Vertex_ptr;
typedef struct Dag_Manager_TAG Dag_Manager;
typedef Dag_Manager* Dag_Manager_ptr;
typedef struct Dag_DfsCallbacks_TAG Dag_DfsCallbacks;
typedef Dag_DfsCallbacks* Dag_DfsCallbacks_ptr;

struct Dag_Vertex_TAG {
    int symbol;            // kind of vertex, chosen by the client; never negative
    char* data;            // client datum
    Dag_Vertex_ptr* sons;  // owned array of son references, null for a leaf
    unsigned int sonCount; // entries of sons
    Dag_Manager_ptr dag;   // owning manager
    int mark;              // parents built over the vertex plus outstanding external marks
    int visitStamp;        // code of the last traversal that entered the vertex
    lsHandle unrefHandle;  // entry in the manager's unreferenced list, or null
    char* scratchRef;      // scratch fields of traversal clients
    int scratchNum;
    uint64_t serial; // creation number within the manager, a stable order of vertices
};

// Each callback receives the vertex (complement bit cleared), the client data and the
// complement bit of the reference by which the vertex was reached.
typedef int (*Dag_SetFun)(Dag_Vertex_ptr vertex, char* data, int sign);
typedef void (*Dag_VisitFun)(Dag_Vertex_ptr vertex, char* data, int sign);

struct Dag_DfsCallbacks_TAG {
    // -1 enters the vertex unconditionally, 0 enters it unless this traversal entered it
    // already, anything else skips it (at the root, 1 ends the traversal).
    Dag_SetFun Set;
    Dag_VisitFun First; // on entering, before the sons
    Dag_VisitFun Back;  // on the parent, after each son has been dealt with
    Dag_VisitFun Last;  // on leaving, after all the sons
};

// Called on a collected vertex's data or scratchRef.
typedef void (*Dag_FreeFun)(char* datum);

struct Dag_Manager_TAG {
    st_table* table; // unique table of the shared vertices
    int hashCoef[10];
    lsList unrefList; // vertices with mark 0 that no parent was built over yet; newest first
    int dfsCode;
    int created;
    int freed;
    uint64_t nextSerial;
    Dag_DfsCallbacks_ptr cleanCallbacks;
    // Vertices made by Dag_VertexInsert that are still alive: they are in no table, yet the
    // manager must release them.
    st_table* insertedVertices;
};

// Complement-bit helpers.
inline Dag_Vertex_ptr Dag_VertexGetRef(Dag_Vertex_ptr ref) {
    return (Dag_Vertex_ptr)((uintptr_t)ref & ~(uintptr_t)1);
}
inline int Dag_VertexIsSet(Dag_Vertex_ptr ref) {
    return (int)((uintptr_t)ref & 1);
}
inline Dag_Vertex_ptr Dag_VertexNot(Dag_Vertex_ptr ref) {
    return (Dag_Vertex_ptr)((uintptr_t)ref ^ 1);
}
// The reference with its complement bit flipped when sign is 1.
inline Dag_Vertex_ptr Dag_VertexNotIf(Dag_Vertex_ptr ref, int sign) {
    return (Dag_Vertex_ptr)((uintptr_t)ref ^ (uintptr_t)(sign & 1));
}

// The unique table's functions: the hash of symbol, data and the first three sons under the
// manager's coefficients, and the order of two vertices (0 when equal; a vertex without sons
// equals any vertex of the same symbol and data).
int DagVertexHash(const void* vertex, int binCount);
int DagVertexComp(const void* vertex1, const void* vertex2);

// Seeds the system generator with the process id and draws the hash coefficients (1 to 31).
Dag_Manager_ptr Dag_ManagerAlloc(void);
// Releases every vertex, then the manager; the functions (either may be null) are called on each
// collected vertex's data and scratchRef. Nothing for a null manager.
void Dag_ManagerFree(Dag_Manager_ptr dag, Dag_FreeFun freeData, Dag_FreeFun freeScratch);
// Collects every unreferenced vertex whose mark is 0, with what only it kept alive.
void Dag_ManagerGC(Dag_Manager_ptr dag, Dag_FreeFun freeData, Dag_FreeFun freeScratch);
// Callbacks that reset scratchNum and scratchRef of every vertex they reach.
Dag_DfsCallbacks_ptr Dag_ManagerGetDfsCleanFun(Dag_Manager_ptr dag);

// The shared vertex with these contents, created when absent; null for a null manager or a
// negative symbol. The sons array (from MMalloc) is handed over: freed when the vertex exists.
Dag_Vertex_ptr Dag_VertexLookup(Dag_Manager_ptr dag, int symbol, char* data, Dag_Vertex_ptr* sons,
                                unsigned int sonCount);
// A new vertex that is never shared; null for a null manager or a negative symbol.
Dag_Vertex_ptr Dag_VertexInsert(Dag_Manager_ptr dag, int symbol, char* data, Dag_Vertex_ptr* sons,
                                unsigned int sonCount);
void Dag_VertexMark(Dag_Vertex_ptr ref);
// Never below 0; returns the new mark.
int Dag_VertexUnmark(Dag_Vertex_ptr ref);

// Depth-first traversal from the reference; a vertex may have at most three sons.
void Dag_Dfs(Dag_Vertex_ptr ref, const Dag_DfsCallbacks* callbacks, char* clientData);

// Chain lengths of the unique table summed per cluster of bins, then their mean, variance,
// extremes and the numbers of entries and of shared entries.
void Dag_PrintStats(Dag_Manager_ptr dag, int clusterSize, FILE* stream);

#endif
