// Rebuilding circuits with their variables renamed, shifted or replaced by circuits. All six
// share one traversal: each vertex is rebuilt once from its rebuilt sons, the result memoised in
// scratchRef.

#include "core/rbc/rbc_private.h"

#include "core/utils/error_mgr.h"
#include "quarl/mm.h"

#include <climits>

namespace {

// The order must match last_names, which is indexed by these values. The logical kinds read their
// substitution by logical index and go through phy2log to reach it.
enum RebuildKind { SUBST, LOGICAL_SUBST, SHIFT, LOGICAL_SHIFT, SUBST_RBC, LOGICAL_SUBST_RBC };

const char* const last_names[] = {"SubstLast",        "LogicalSubstLast", "ShiftLast",
                                  "LogicalShiftLast", "SubstRbcLast",     "LogicalSubstRbcLast"};

// The arguments of one rebuilding and its running state. Only the arrays that the kind uses are
// set. The result field carries each finished circuit from a son to its parent, and at the end
// from the root to the caller.
struct RebuildData {
    Rbc_Manager_ptr rbcm;
    RebuildKind kind;
    const int* subst;
    const int* log2phy;
    const int* phy2log;
    Rbc_ptr const* substRbc;
    int shift;
    Rbc_ptr result;
};

// The results of a vertex's sons, in scratchRef while it is rebuilt.
struct SonResults {
    // Three entries are enough for RBCITE, the widest operator; the others use the first two.
    Rbc_ptr sons[3];
};

// INT_MAX in a substitution array marks a variable without a replacement. Meeting one is an error,
// raised only if the circuit really contains that variable.
int checked_index(RebuildData* cd, int index) {
    if (index == INT_MAX) {
        ErrorMgr_internal_error(rbc_error_manager(cd->rbcm),
                                "%s: Tried to substitute an invalid index", last_names[cd->kind]);
    }
    return index;
}

// Gives the replacement of the variable with physical index p. The arrays are read without a
// bounds check, so the caller's arrays must cover each variable of the circuit.
Rbc_ptr map_variable(RebuildData* cd, int p) {
    switch (cd->kind) {
    case SUBST:
        return Rbc_GetIthVar(cd->rbcm, checked_index(cd, cd->subst[p]));
    case LOGICAL_SUBST:
        // Physical to logical, substituted, then back: with p = 3, phy2log[3] = 1, subst[1] = 2
        // and log2phy[2] = 5, variable 3 becomes variable 5.
        return Rbc_GetIthVar(cd->rbcm, cd->log2phy[checked_index(cd, cd->subst[cd->phy2log[p]])]);
    case SHIFT:
        return Rbc_GetIthVar(cd->rbcm, p + cd->shift);
    case LOGICAL_SHIFT:
        // The shift counts in logical positions, so the physical distance depends on the two
        // tables. The shifted position must lie within log2phy.
        return Rbc_GetIthVar(cd->rbcm, cd->log2phy[cd->phy2log[p] + cd->shift]);
    case SUBST_RBC:
        return cd->substRbc[p];
    case LOGICAL_SUBST_RBC:
        return cd->substRbc[cd->phy2log[p]];
    }
    return nullptr;
}

// For a vertex already rebuilt this fetches the memo, with the sign of the edge now followed. On a
// first visit the value means nothing yet and rebuild_last replaces it.
int rebuild_set(Rbc_ptr f, char* data, int sign) {
    RebuildData* cd = (RebuildData*)data;
    cd->result = rbc_not_if((Rbc_ptr)f->scratchRef, sign);
    return 0;
}

// Until the vertex is finished, scratchRef holds its array of sons and scratchNum the number
// filled in. Variables have no sons and need no array.
void rebuild_first(Rbc_ptr f, char*, int) {
    if (f->symbol != RBCVAR) {
        f->scratchRef = (char*)MMalloc(sizeof(SonResults));
        f->scratchNum = 0;
    }
}

// Runs after each son, when the result field holds that son's rebuilt circuit with the sign of its
// edge already applied.
void rebuild_back(Rbc_ptr f, char* data, int) {
    RebuildData* cd = (RebuildData*)data;
    if (f->scratchNum < 3) {
        ((SonResults*)f->scratchRef)->sons[f->scratchNum] = cd->result;
    }
    f->scratchNum++;
}

void rebuild_last(Rbc_ptr f, char* data, int sign) {
    RebuildData* cd = (RebuildData*)data;
    Rbc_ptr result;
    if (f->symbol == RBCVAR) {
        result = map_variable(cd, (int)(intptr_t)f->data);
    } else {
        SonResults* sons = (SonResults*)f->scratchRef;
        const int symbol = f->symbol;
        // The array is detached and freed before a new vertex is built. If building raises an
        // error, the release traversal finds no array here and cannot free it a second time.
        f->scratchRef = nullptr;
        Rbc_ptr s[3] = {sons->sons[0], sons->sons[1], sons->sons[2]};
        MMfree(sons);
        switch (symbol) {
        case RBCAND:
            // Built without a sign, because the memo has to serve plain and complemented edges
            // alike; the sign of the present edge is applied at the end.
            result = Rbc_MakeAnd(cd->rbcm, s[0], s[1], 0);
            break;
        case RBCIFF:
            result = Rbc_MakeIff(cd->rbcm, s[0], s[1], 0);
            break;
        case RBCITE:
            result = Rbc_MakeIte(cd->rbcm, s[0], s[1], s[2], 0);
            break;
        default:
            ErrorMgr_internal_error(rbc_error_manager(cd->rbcm), "%s: unknown RBC symbol",
                                    last_names[cd->kind]);
        }
    }
    f->scratchRef = (char*)result;
    f->scratchNum = -1; // done: scratchRef is the memo
    cd->result = rbc_not_if(result, sign);
}

// After an error: the son arrays of the vertices left half rebuilt go.
int release_set(Rbc_ptr, char*, int) {
    return 0;
}

// A count of zero or more means scratchRef owns a son array. A finished vertex has -1 there and a
// circuit reference in scratchRef, which must not be freed.
void release_first(Rbc_ptr f, char*, int) {
    if (f->symbol != RBCVAR && f->scratchNum >= 0) {
        MMfree(f->scratchRef);
    }
    f->scratchRef = nullptr;
    f->scratchNum = 0;
}

void do_nothing(Rbc_ptr, char*, int) {}

// Cleaning comes first because rebuild_set and release_first trust the scratch fields. After a
// success the memos stay in the vertices, so the next traversal that uses scratchRef has to clean
// them as well.
Rbc_ptr rebuild(RebuildData& cd, Rbc_ptr f) {
    Rbc_Dfs_clean_exported(f, cd.rbcm);
    Dag_DfsCallbacks callbacks = {rebuild_set, rebuild_first, rebuild_back, rebuild_last};
    try {
        Dag_Dfs(f, &callbacks, (char*)&cd);
    } catch (const BrannocError&) {
        Dag_DfsCallbacks release = {release_set, release_first, do_nothing, do_nothing};
        Dag_Dfs(f, &release, nullptr);
        // The error still goes to the caller; only the temporary arrays are dealt with here.
        throw;
    }
    return cd.result;
}

RebuildData make_data(Rbc_Manager_ptr rbcm, RebuildKind kind) {
    RebuildData cd;
    cd.rbcm = rbcm;
    cd.kind = kind;
    cd.subst = nullptr;
    cd.log2phy = nullptr;
    cd.phy2log = nullptr;
    cd.substRbc = nullptr;
    cd.shift = 0;
    cd.result = nullptr;
    return cd;
}

} // namespace

// The array maps the index of a variable to the index of its replacement. Replacements happen all
// at once: with subst[1] = 2 and subst[2] = 1 the two variables are swapped.
Rbc_ptr Rbc_Subst(Rbc_Manager_ptr rbcm, Rbc_ptr f, const int* subst) {
    RebuildData cd = make_data(rbcm, SUBST);
    cd.subst = subst;
    return rebuild(cd, f);
}

Rbc_ptr Rbc_LogicalSubst(Rbc_Manager_ptr rbcm, Rbc_ptr f, const int* subst, const int* log2phy,
                         const int* phy2log) {
    RebuildData cd = make_data(rbcm, LOGICAL_SUBST);
    cd.subst = subst;
    cd.log2phy = log2phy;
    cd.phy2log = phy2log;
    return rebuild(cd, f);
}

// Adds the shift to each variable's index, so X3 becomes X13 with a shift of 10.
Rbc_ptr Rbc_Shift(Rbc_Manager_ptr rbcm, Rbc_ptr f, int shift) {
    RebuildData cd = make_data(rbcm, SHIFT);
    cd.shift = shift;
    return rebuild(cd, f);
}

Rbc_ptr Rbc_LogicalShift(Rbc_Manager_ptr rbcm, Rbc_ptr f, int shift, const int* log2phy,
                         const int* phy2log) {
    RebuildData cd = make_data(rbcm, LOGICAL_SHIFT);
    cd.shift = shift;
    cd.log2phy = log2phy;
    cd.phy2log = phy2log;
    return rebuild(cd, f);
}

// The constant has to leave here, since rebuild_last has no case for RBCTOP and would report an
// unknown symbol.
Rbc_ptr Rbc_SubstRbc(Rbc_Manager_ptr rbcm, Rbc_ptr f, Rbc_ptr const* substRbc) {
    if (Rbc_IsConstant(rbcm, f)) {
        return f;
    }
    RebuildData cd = make_data(rbcm, SUBST_RBC);
    cd.substRbc = substRbc;
    return rebuild(cd, f);
}

// The replacements are indexed by logical position: variable p becomes substRbc[phy2log[p]].
Rbc_ptr Rbc_LogicalSubstRbc(Rbc_Manager_ptr rbcm, Rbc_ptr f, Rbc_ptr const* substRbc,
                            const int* phy2log) {
    RebuildData cd = make_data(rbcm, LOGICAL_SUBST_RBC);
    cd.substRbc = substRbc;
    cd.phy2log = phy2log;
    return rebuild(cd, f);
}
