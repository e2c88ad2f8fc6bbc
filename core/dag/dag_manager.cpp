// The vertex manager: unique table, unreferenced list, marks and collection.

#include "core/dag/dag.h"

#include "quarl/mm.h"

#include <unistd.h>

#include <cstdlib>

namespace {

const int table_bins = 65537;
const int table_density = 20;
const double table_growth = 1.5;

int clean_set(Dag_Vertex_ptr, char*, int) {
    return 0;
}

void clean_first(Dag_Vertex_ptr vertex, char*, int) {
    vertex->scratchNum = 0;
    vertex->scratchRef = nullptr;
}

void do_nothing(Dag_Vertex_ptr, char*, int) {}

Dag_Vertex_ptr new_vertex(Dag_Manager_ptr dag, int symbol, char* data, Dag_Vertex_ptr* sons,
                          unsigned int sonCount) {
    Dag_Vertex_ptr v = (Dag_Vertex_ptr)MMalloc(sizeof(Dag_Vertex));
    v->symbol = symbol;
    v->data = data;
    v->sons = sons;
    v->sonCount = sonCount;
    v->dag = dag;
    v->mark = 0;
    v->visitStamp = 0;
    v->unrefHandle = nullptr;
    v->scratchRef = nullptr;
    v->scratchNum = 0;
    return v;
}

void leave_unref_list(Dag_Vertex_ptr v) {
    if (v->unrefHandle != nullptr) {
        lsGeneric item;
        lsRemoveItem(v->unrefHandle, &item);
        v->unrefHandle = nullptr;
    }
}

// The sons gain a parent; the vertex is born unreferenced.
void init_vertex(Dag_Manager_ptr dag, Dag_Vertex_ptr v) {
    for (unsigned int i = 0; i < v->sonCount; ++i) {
        Dag_Vertex_ptr son = Dag_VertexGetRef(v->sons[i]);
        if (son->mark++ == 0) {
            leave_unref_list(son);
        }
    }
    v->mark = 0;
    lsNewBegin(dag->unrefList, (lsGeneric)v, &v->unrefHandle);
    v->dag = dag;
    v->visitStamp = 0;
    v->serial = dag->nextSerial++;
    dag->created++;
}

// Only the vertex itself leaves the unique table, not an equal vertex that was inserted apart.
void leave_table(Dag_Manager_ptr dag, Dag_Vertex_ptr v) {
    void* found = nullptr;
    if (st_lookup(dag->table, v, &found) && found == v) {
        void* key = v;
        st_delete(dag->table, &key, nullptr);
    }
    void* key = v;
    st_delete(dag->insertedVertices, &key, nullptr);
}

struct CollectFrame {
    Dag_Vertex_ptr vertex;
    unsigned int nextSon;
};

void begin_collection(Dag_Manager_ptr dag, Dag_Vertex_ptr v, Dag_FreeFun freeData,
                      Dag_FreeFun freeScratch) {
    leave_table(dag, v);
    if (freeData != nullptr) {
        freeData(v->data);
    }
    if (freeScratch != nullptr) {
        freeScratch(v->scratchRef);
    }
}

void end_collection(Dag_Manager_ptr dag, Dag_Vertex_ptr v) {
    MMfree(v->sons);
    leave_unref_list(v);
    dag->freed++;
    MMfree(v);
}

// Collects the vertex and, depth first, every son whose last parent it was. The pending vertices
// are kept on the heap: chains of circuits are far deeper than the machine stack.
void collect(Dag_Manager_ptr dag, Dag_Vertex_ptr root, Dag_FreeFun freeData,
             Dag_FreeFun freeScratch) {
    int capacity = 64;
    int depth = 0;
    CollectFrame* frames = (CollectFrame*)MMalloc(sizeof(CollectFrame) * capacity);
    begin_collection(dag, root, freeData, freeScratch);
    frames[depth++] = CollectFrame{root, 0};
    while (depth > 0) {
        CollectFrame& top = frames[depth - 1];
        if (top.nextSon == top.vertex->sonCount) {
            end_collection(dag, top.vertex);
            --depth;
            continue;
        }
        Dag_Vertex_ptr son = Dag_VertexGetRef(top.vertex->sons[top.nextSon++]);
        // A son whose mark is already 0 lost its parents to unmarking: it may still be a son
        // elsewhere, so it is left alone.
        if (son->mark > 0 && --son->mark == 0) {
            begin_collection(dag, son, freeData, freeScratch);
            if (depth == capacity) {
                capacity *= 2;
                frames = (CollectFrame*)MMrealloc(frames, sizeof(CollectFrame) * capacity);
            }
            frames[depth++] = CollectFrame{son, 0};
        }
    }
    MMfree(frames);
}

struct Sweep {
    Dag_Manager_ptr dag;
    Dag_FreeFun freeData;
    Dag_FreeFun freeScratch;
};

// Frees a vertex of a table that is itself about to go: the entry is not read again.
StVisitResult release_vertex(void* key, void*, void* arg) {
    const Sweep* sweep = (const Sweep*)arg;
    Dag_Vertex_ptr v = (Dag_Vertex_ptr)key;
    if (sweep->freeData != nullptr) {
        sweep->freeData(v->data);
    }
    if (sweep->freeScratch != nullptr) {
        sweep->freeScratch(v->scratchRef);
    }
    MMfree(v->sons);
    sweep->dag->freed++;
    MMfree(v);
    return ST_CONTINUE;
}

} // namespace

int DagVertexHash(const void* key, int binCount) {
    const Dag_Vertex* v = (const Dag_Vertex*)key;
    int64_t terms[10];
    int count = 0;
    terms[count++] = (int64_t)(v->symbol >> 16);
    terms[count++] = (int64_t)(v->symbol & 0xffff);
    int64_t data = (int64_t)(intptr_t)v->data;
    terms[count++] = data >> 32;
    terms[count++] = data & 0xffffffff;
    unsigned int hashed = v->sons == nullptr ? 0 : (v->sonCount < 3 ? v->sonCount : 3);
    for (unsigned int k = 0; k < hashed; ++k) {
        int64_t son = (int64_t)(intptr_t)v->sons[k];
        terms[count++] = son >> 32;
        terms[count++] = son & 0xffffffff;
    }
    uint64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += (uint64_t)(int64_t)v->dag->hashCoef[i] * (uint64_t)terms[i];
    }
    return (int)(sum % (uint64_t)binCount);
}

int DagVertexComp(const void* key1, const void* key2) {
    const Dag_Vertex* a = (const Dag_Vertex*)key1;
    const Dag_Vertex* b = (const Dag_Vertex*)key2;
    if (a->symbol != b->symbol) {
        return a->symbol < b->symbol ? -1 : 1;
    }
    if (a->data != b->data) {
        return (uintptr_t)a->data < (uintptr_t)b->data ? -1 : 1;
    }
    if (a->sons == nullptr || b->sons == nullptr) {
        return 0;
    }
    if (a->sonCount != b->sonCount) {
        return 1;
    }
    for (unsigned int i = 0; i < a->sonCount; ++i) {
        if (a->sons[i] != b->sons[i]) {
            return (uintptr_t)a->sons[i] < (uintptr_t)b->sons[i] ? -1 : 1;
        }
    }
    return 0;
}

Dag_Manager_ptr Dag_ManagerAlloc(void) {
    Dag_Manager_ptr dag = (Dag_Manager_ptr)MMalloc(sizeof(Dag_Manager));
    dag->table = st_init_table_with_params(DagVertexComp, DagVertexHash, table_bins, table_density,
                                           0, table_growth);
    // No coefficient is 0: a term that counted for nothing would put every vertex over one son
    // in the same bin, and building a chain over a shared son would take quadratic time.
    srandom((unsigned int)getpid());
    for (int& coef : dag->hashCoef) {
        coef = 1 + (int)(random() % 31);
    }
    dag->unrefList = lsCreate();
    dag->dfsCode = 0;
    dag->created = 0;
    dag->nextSerial = 0;
    dag->freed = 0;
    dag->cleanCallbacks = (Dag_DfsCallbacks_ptr)MMalloc(sizeof(Dag_DfsCallbacks));
    dag->cleanCallbacks->Set = clean_set;
    dag->cleanCallbacks->First = clean_first;
    dag->cleanCallbacks->Back = do_nothing;
    dag->cleanCallbacks->Last = do_nothing;
    dag->insertedVertices = st_init_table(st_ptrcmp, st_ptrhash);
    return dag;
}

void Dag_ManagerFree(Dag_Manager_ptr dag, Dag_FreeFun freeData, Dag_FreeFun freeScratch) {
    if (dag == nullptr) {
        return;
    }
    // Every vertex is in the unique table or among the inserted ones, also those that marks
    // kept alive after their parents went: one sweep releases them all, each once, without the
    // collection's bookkeeping, as the tables go too.
    Sweep sweep = {dag, freeData, freeScratch};
    st_foreach(dag->table, release_vertex, &sweep);
    st_foreach(dag->insertedVertices, release_vertex, &sweep);
    st_free_table(dag->table);
    st_free_table(dag->insertedVertices);
    lsDestroy(dag->unrefList, nullptr);
    MMfree(dag->cleanCallbacks);
    MMfree(dag);
}

void Dag_ManagerGC(Dag_Manager_ptr dag, Dag_FreeFun freeData, Dag_FreeFun freeScratch) {
    if (dag == nullptr) {
        return;
    }
    // A vertex of the list with mark 0 is never reached by the cascade of another, so the
    // ones found now are all still there when their turn comes.
    lsList dead = lsCreate();
    lsGen gen = lsStart(dag->unrefList);
    lsGeneric item;
    while (lsNext(gen, &item, nullptr) == LS_OK) {
        if (((Dag_Vertex_ptr)item)->mark == 0) {
            lsNewEnd(dead, item, nullptr);
        }
    }
    lsFinish(gen);
    while (lsDelBegin(dead, &item) == LS_OK) {
        collect(dag, (Dag_Vertex_ptr)item, freeData, freeScratch);
    }
    lsDestroy(dead, nullptr);
}

Dag_DfsCallbacks_ptr Dag_ManagerGetDfsCleanFun(Dag_Manager_ptr dag) {
    return dag->cleanCallbacks;
}

Dag_Vertex_ptr Dag_VertexLookup(Dag_Manager_ptr dag, int symbol, char* data, Dag_Vertex_ptr* sons,
                                unsigned int sonCount) {
    if (dag == nullptr || symbol < 0) {
        return nullptr;
    }
    Dag_Vertex probe;
    probe.symbol = symbol;
    probe.data = data;
    probe.sons = sons;
    probe.sonCount = sonCount;
    probe.dag = dag;
    void* found = nullptr;
    if (st_lookup(dag->table, &probe, &found)) {
        MMfree(sons);
        return (Dag_Vertex_ptr)found;
    }
    Dag_Vertex_ptr v = new_vertex(dag, symbol, data, sons, sonCount);
    init_vertex(dag, v);
    st_add_direct(dag->table, v, v);
    return v;
}

Dag_Vertex_ptr Dag_VertexInsert(Dag_Manager_ptr dag, int symbol, char* data, Dag_Vertex_ptr* sons,
                                unsigned int sonCount) {
    if (dag == nullptr || symbol < 0) {
        return nullptr;
    }
    Dag_Vertex_ptr v = new_vertex(dag, symbol, data, sons, sonCount);
    init_vertex(dag, v);
    st_add_direct(dag->insertedVertices, v, v);
    return v;
}

void Dag_VertexMark(Dag_Vertex_ptr ref) {
    Dag_VertexGetRef(ref)->mark++;
}

int Dag_VertexUnmark(Dag_Vertex_ptr ref) {
    Dag_Vertex_ptr v = Dag_VertexGetRef(ref);
    if (v->mark > 0) {
        v->mark--;
    }
    return v->mark;
}
