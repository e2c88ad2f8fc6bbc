// The compact, polarity-aware CNF conversion. A first traversal counts how often each vertex
// occurs in each polarity; a second one builds, per vertex, clause graphs stating that it is true
// and that it is false, giving a vertex its own CNF variable only where it is shared and naming
// a disjunction's operand with a fresh variable only where the product would grow; a third one
// frees the per-vertex records. The clauses are enumerated from the graph of all definitions.

#include "core/rbc/rbc_private.h"

#include "core/rbc/clg.h"
#include "core/utils/error_mgr.h"
#include "quarl/mm.h"

namespace {

// Per-vertex record, in scratchRef.
struct CnfRecord {
    int negCount;
    int posCount;
    bool pending; // not converted yet
    Clg_ptr posGraph;
    Clg_ptr negGraph;
    Clg_ptr iteGraph; // an ITE's condition, true
    int sonsDone;     // sons finished in the conversion traversal
};

struct CompactData {
    Rbc_Manager_ptr rbcm;
    ClgManager_ptr clg;
    int counter;
    Clg_ptr definitions;
    Slist_ptr vars;
    Clg_ptr curPos;
    Clg_ptr curNeg;
    int polarity;
    bool doubleCount;
};

// Marks, in scratchNum, the vertices whose sons receive both polarities counted twice (a
// marked IFF) or whose condition receives both (an ITE).
const int mark_offset = 10;

enum { ENTER = -1, SKIP = 1 };

CnfRecord* record_of(Rbc_ptr f) {
    return (CnfRecord*)f->scratchRef;
}

int size_of(Clg_ptr g) {
    return g == nullptr ? 0 : Clg_Size(g);
}

// Replaces g by a fresh literal standing for it: u -> g, or, negated, -u -> g.
void name_graph(CompactData* cd, Clg_ptr& g, bool negated) {
    const int u = Rbc_get_node_cnf(cd->rbcm, RBC_NO_VERTEX, &cd->counter);
    const int literal = negated ? -u : u;
    cd->definitions =
        Clg_Conj(cd->clg, cd->definitions, Clg_Disj(cd->clg, Clg_Lit(cd->clg, -literal), g));
    g = Clg_Lit(cd->clg, literal);
}

bool product_too_large(Clg_ptr a, Clg_ptr b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const int larger = a->size >= b->size ? a->size : b->size;
    const int smaller = a->size >= b->size ? b->size : a->size;
    return larger > 2 && smaller >= 2;
}

// Disj(a, b), naming the larger operand first (a on a tie) when the product would grow.
Clg_ptr guarded_disj(CompactData* cd, Clg_ptr& a, Clg_ptr& b) {
    if (product_too_large(a, b)) {
        name_graph(cd, a->size >= b->size ? a : b, false);
    }
    return Clg_Disj(cd->clg, a, b);
}

// Disj(a, b) for an IFF, naming the operand of the larger son when the product would grow.
Clg_ptr guarded_iff_disj(CompactData* cd, Clg_ptr& a, Clg_ptr& b, bool nameFirst, bool negated) {
    if (product_too_large(a, b)) {
        name_graph(cd, nameFirst ? a : b, negated);
    }
    return Clg_Disj(cd->clg, a, b);
}

// First traversal: polarity propagation.

int count_set(Rbc_ptr f, char* data, int sign) {
    CompactData* cd = (CompactData*)data;
    const int e = sign ? -cd->polarity : cd->polarity;
    CnfRecord* rec = record_of(f);
    int answer;
    if (rec == nullptr) {
        rec = (CnfRecord*)MMalloc(sizeof(CnfRecord));
        rec->negCount = 0;
        rec->posCount = 0;
        rec->pending = true;
        rec->posGraph = nullptr;
        rec->negGraph = nullptr;
        rec->iteGraph = nullptr;
        rec->sonsDone = 0;
        f->scratchRef = (char*)rec;
        f->scratchNum = f->symbol == RBCIFF ? 0 : e;
        answer = ENTER;
    } else {
        const bool newPositive = e >= 0 && rec->posCount == 0;
        const bool newNegative = e <= 0 && rec->negCount == 0;
        if (!newPositive && !newNegative) {
            answer = SKIP;
        } else {
            if (f->symbol != RBCIFF) {
                f->scratchNum = newPositive && newNegative ? 0 : (newPositive ? 1 : -1);
            }
            answer = ENTER;
        }
    }
    if (cd->doubleCount) {
        rec->posCount += 2;
        rec->negCount += 2;
    } else {
        if (e >= 0) {
            rec->posCount++;
        }
        if (e <= 0) {
            rec->negCount++;
        }
    }
    if (f->symbol == RBCITE || (f->symbol == RBCIFF && cd->polarity == 0)) {
        f->scratchNum -= mark_offset;
    }
    return answer;
}

// Sets the polarity the next son receives.
void count_first_back(Rbc_ptr f, char* data, int) {
    CompactData* cd = (CompactData*)data;
    int q = f->scratchNum;
    if (q >= -1) {
        cd->polarity = q;
        cd->doubleCount = false;
    } else if (f->symbol == RBCITE) {
        q += mark_offset;
        f->scratchNum = q;
        cd->polarity = 0;
        if (q == 0) {
            cd->doubleCount = true;
        }
    } else {
        cd->polarity = 0;
        cd->doubleCount = true;
    }
}

void do_nothing(Rbc_ptr, char*, int) {}

// Second traversal: conversion into clause graphs.

void set_current(CompactData* cd, Clg_ptr pos, Clg_ptr neg, int sign) {
    cd->curPos = sign ? neg : pos;
    cd->curNeg = sign ? pos : neg;
}

int convert_set(Rbc_ptr f, char* data, int sign) {
    CnfRecord* rec = record_of(f);
    if (rec->pending) {
        return ENTER;
    }
    set_current((CompactData*)data, rec->posGraph, rec->negGraph, sign);
    return SKIP;
}

void convert_back(Rbc_ptr f, char* data, int) {
    CompactData* cd = (CompactData*)data;
    CnfRecord* rec = record_of(f);
    rec->sonsDone++;
    if (f->symbol == RBCVAR) {
        return;
    }
    if (rec->sonsDone == 1) {
        rec->posGraph = cd->curPos;
        rec->negGraph = cd->curNeg;
    } else if (rec->sonsDone == 2 && f->symbol == RBCITE) {
        // The condition c is in the record, the then branch t is current.
        rec->iteGraph = rec->posGraph;
        Clg_ptr notCondition = rec->negGraph;
        Clg_ptr thenPos = cd->curPos;
        Clg_ptr thenNeg = cd->curNeg;
        Clg_ptr pos = nullptr;
        Clg_ptr neg = nullptr;
        if (rec->posCount > 0) {
            pos = guarded_disj(cd, notCondition, thenPos);
        }
        if (rec->negCount > 0) {
            neg = guarded_disj(cd, notCondition, thenNeg);
        }
        rec->posGraph = pos;
        rec->negGraph = neg;
    }
}

void convert_last(Rbc_ptr f, char* data, int sign) {
    CompactData* cd = (CompactData*)data;
    CnfRecord* rec = record_of(f);
    const int p = rec->posCount;
    const int n = rec->negCount;
    const int x =
        (p > 1 || n > 1 || f->symbol == RBCVAR) ? Rbc_get_node_cnf(cd->rbcm, f, &cd->counter) : 0;
    Clg_ptr aPos = rec->posGraph;
    Clg_ptr aNeg = rec->negGraph;
    Clg_ptr bPos = cd->curPos;
    Clg_ptr bNeg = cd->curNeg;
    Clg_ptr pos = nullptr;
    Clg_ptr neg = nullptr;
    switch (f->symbol) {
    case RBCVAR:
        Slist_push(cd->vars, (void*)(intptr_t)x);
        pos = Clg_Lit(cd->clg, x);
        neg = Clg_Lit(cd->clg, -x);
        break;
    case RBCAND:
        if (p > 0) {
            pos = Clg_Conj(cd->clg, aPos, bPos);
        }
        if (n > 0) {
            neg = guarded_disj(cd, aNeg, bNeg);
        }
        break;
    case RBCIFF: {
        // A naming made for the true graph also stands in the false one.
        const bool nameFirst = size_of(aPos) + size_of(aNeg) >= size_of(bPos) + size_of(bNeg);
        if (p > 0) {
            Clg_ptr d1 = guarded_iff_disj(cd, aNeg, bPos, nameFirst, false);
            Clg_ptr d2 = guarded_iff_disj(cd, aPos, bNeg, nameFirst, true);
            pos = Clg_Conj(cd->clg, d1, d2);
        }
        if (n > 0) {
            Clg_ptr d3 = guarded_iff_disj(cd, aPos, bPos, nameFirst, false);
            Clg_ptr d4 = guarded_iff_disj(cd, aNeg, bNeg, nameFirst, true);
            neg = Clg_Conj(cd->clg, d3, d4);
        }
        break;
    }
    case RBCITE: {
        Clg_ptr condition = rec->iteGraph;
        if (p > 0) {
            pos = Clg_Conj(cd->clg, aPos, guarded_disj(cd, condition, bPos));
        }
        if (n > 0) {
            neg = Clg_Conj(cd->clg, aNeg, guarded_disj(cd, condition, bNeg));
        }
        break;
    }
    default:
        ErrorMgr_internal_error(rbc_error_manager(cd->rbcm), "rbcCnf: unexpected node %d\n",
                                f->symbol);
    }
    if (p > 1) {
        cd->definitions =
            Clg_Conj(cd->clg, cd->definitions, Clg_Disj(cd->clg, Clg_Lit(cd->clg, -x), pos));
        pos = Clg_Lit(cd->clg, x);
    }
    if (n > 1) {
        cd->definitions =
            Clg_Conj(cd->clg, cd->definitions, Clg_Disj(cd->clg, Clg_Lit(cd->clg, x), neg));
        neg = Clg_Lit(cd->clg, -x);
    }
    rec->posGraph = pos;
    rec->negGraph = neg;
    rec->pending = false;
    set_current(cd, pos, neg, sign);
}

// Third traversal: the records go.

int free_set(Rbc_ptr, char*, int) {
    return 0;
}

void free_first(Rbc_ptr f, char*, int) {
    MMfree(f->scratchRef);
    f->scratchRef = nullptr;
    f->scratchNum = 0;
}

// Each clause is pushed reversed, ended by 0, on the front of the list.
void commit_clause(void* userData, int* literals, int count) {
    if (count == 0) {
        return;
    }
    int* clause = (int*)MMalloc(sizeof(int) * (size_t)(count + 1));
    for (int i = 0; i < count; ++i) {
        clause[i] = literals[count - 1 - i];
    }
    clause[count] = 0;
    Slist_push((Slist_ptr)userData, clause);
}

} // namespace

int Rbc_Convert2CnfCompact(Rbc_Manager_ptr rbcm, Rbc_ptr f, int polarity, Slist_ptr clauses,
                           Slist_ptr vars, int* literal) {
    CompactData cd;
    cd.rbcm = rbcm;
    cd.clg = ClgManager_create();
    cd.counter = rbcm->maxCnfVar;
    cd.definitions = nullptr;
    cd.vars = vars;
    cd.curPos = nullptr;
    cd.curNeg = nullptr;
    cd.polarity = polarity;
    cd.doubleCount = false;

    Dag_DfsCallbacks counting = {count_set, count_first_back, count_first_back, do_nothing};
    Dag_Dfs(f, &counting, (char*)&cd);

    cd.polarity = 1;
    Dag_DfsCallbacks converting = {convert_set, do_nothing, convert_back, convert_last};
    Dag_Dfs(f, &converting, (char*)&cd);

    const int c = Rbc_get_node_cnf(rbcm, RBC_NO_VERTEX, &cd.counter);
    if (polarity >= 0) {
        cd.definitions =
            Clg_Conj(cd.clg, cd.definitions, Clg_Disj(cd.clg, Clg_Lit(cd.clg, -c), cd.curPos));
    }
    if (polarity <= 0) {
        cd.definitions =
            Clg_Conj(cd.clg, cd.definitions, Clg_Disj(cd.clg, Clg_Lit(cd.clg, c), cd.curNeg));
    }
    *literal = c;
    Clg_Extract(rbcm->environment, cd.definitions, CLG_NATIVE, commit_clause, clauses);
    ClgManager_destroy(cd.clg);

    Dag_DfsCallbacks freeing = {free_set, free_first, do_nothing, do_nothing};
    Dag_Dfs(f, &freeing, nullptr);

    rbcm->maxCnfVar = cd.counter;
    return rbcm->maxCnfVar;
}
