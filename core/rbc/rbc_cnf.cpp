// Conversion of circuits into CNF: the entry point, the numbering of CNF variables kept in the
// manager across conversions, and the Tseitin algorithm.

#include "core/rbc/rbc_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

#include <climits>
#include <cstring>
#include <initializer_list>

namespace {

// Turns a circuit into CNF clauses, each a heap array of literals ended by 0. Rbc_Convert2Cnf
// settles constants itself, reserves the numbers of the model variables, then hands the circuit to
// the Tseitin walk or to the compact conversion. In the Tseitin walk a finished vertex leaves its
// literal in the shared TseitinData, where the parent's tseitin_back picks it up, so that
// tseitin_last can tie the parent to its sons. Numbers come from Rbc_get_node_cnf and stay in the
// manager's tables, so later conversions reuse them and the index lookups can translate them.
void push_clause(Slist_ptr clauses, std::initializer_list<int> literals) {
    int* clause = (int*)MMalloc(sizeof(int) * (literals.size() + 1));
    int n = 0;
    for (int literal : literals) {
        clause[n++] = literal;
    }
    clause[n] = 0;
    Slist_push(clauses, clause);
}

// The literals of the sons met so far, each negated, as the Tseitin walk collects them.
struct SonLiterals {
    int count;
    int negated[3];
};

struct TseitinData {
    Rbc_Manager_ptr rbcm;
    Slist_ptr clauses;
    Slist_ptr vars;
    int literal;
};

// When a shared vertex is met again, scratchNum holds the number tseitin_last stored, so the
// parent gets its literal without new clauses. On a first visit tseitin_last overwrites what is
// set here.
int tseitin_set(Rbc_ptr f, char* data, int sign) {
    TseitinData* cd = (TseitinData*)data;
    cd->literal = sign ? -f->scratchNum : f->scratchNum;
    return 0;
}

void tseitin_first(Rbc_ptr f, char*, int) {
    if (f->symbol != RBCVAR) {
        SonLiterals* sons = (SonLiterals*)MMalloc(sizeof(SonLiterals));
        sons->count = 0;
        f->scratchRef = (char*)sons;
    }
}

void tseitin_back(Rbc_ptr f, char* data, int) {
    TseitinData* cd = (TseitinData*)data;
    SonLiterals* sons = (SonLiterals*)f->scratchRef;
    if (sons->count < 3) {
        sons->negated[sons->count] = -cd->literal;
    }
    sons->count++;
}

void tseitin_last(Rbc_ptr f, char* data, int sign) {
    TseitinData* cd = (TseitinData*)data;
    // The manager's own counter is passed, so a fresh number raises maxCnfVar at once.
    const int n = Rbc_get_node_cnf(cd->rbcm, f, &cd->rbcm->maxCnfVar);
    f->scratchNum = n;
    if (f->symbol == RBCVAR) {
        Slist_push(cd->vars, (void*)(intptr_t)n);
    } else {
        SonLiterals* sons = (SonLiterals*)f->scratchRef;
        f->scratchRef = nullptr;
        // Copied out before the record is freed; the second negation restores the sons' own
        // literals.
        const int s1 = -sons->negated[0];
        const int s2 = -sons->negated[1];
        const int s3 = -sons->negated[2];
        const int count = sons->count;
        const int symbol = f->symbol;
        MMfree(sons);
        switch (symbol) {
        case RBCAND:
            // n implies each son, and both sons imply n. With n = 5 and sons 1 and -2 the clauses
            // are (-5 1), (-5 -2) and (-1 2 5).
            push_clause(cd->clauses, {-n, s1});
            push_clause(cd->clauses, {-n, s2});
            push_clause(cd->clauses, {-s1, -s2, n});
            break;
        case RBCIFF:
            // The first two clauses make the sons equal when n holds, the last two make n hold
            // when the sons are equal.
            push_clause(cd->clauses, {-n, s1, -s2});
            push_clause(cd->clauses, {-n, -s1, s2});
            push_clause(cd->clauses, {s1, s2, n});
            push_clause(cd->clauses, {-s1, -s2, n});
            break;
        case RBCITE:
            if (count != 3) {
                error_unreachable_code();
            }
            // The condition s1 selects s2, its negation s3; the first pair of clauses covers n
            // true, the second n false.
            push_clause(cd->clauses, {-n, -s1, s2});
            push_clause(cd->clauses, {-n, s1, s3});
            push_clause(cd->clauses, {n, -s1, -s2});
            push_clause(cd->clauses, {n, s1, -s3});
            break;
        default:
            ErrorMgr_internal_error(rbc_error_manager(cd->rbcm), "CnfLast: unkown RBC symbol");
        }
    }
    // The clauses define the uncomplemented vertex. The sign goes only into the literal passed
    // upwards, so f and its negation share one definition.
    cd->literal = sign ? -n : n;
}

// The largest index with a variable, 0 when there is none.
int highest_variable(Rbc_Manager_ptr rbcm) {
    // Index 0 is not scanned, so a manager holding only variable 0 also gives 0.
    for (int i = rbcm->varCapacity - 1; i > 0; --i) {
        if (rbcm->varTable[i] != nullptr) {
            return i;
        }
    }
    return 0;
}

} // namespace

// Returns the highest CNF number in use, or 0 for a constant, where literal stays INT_MAX and
// names no variable. True adds no clause, false adds the empty one. Only the compact conversion
// takes polarity; the Tseitin clauses define both directions.
int Rbc_Convert2Cnf(Rbc_Manager_ptr rbcm, Rbc_ptr f, int polarity, Slist_ptr clauses,
                    Slist_ptr vars, int* literal) {
    *literal = INT_MAX;
    if (f == rbcm->one) {
        return 0;
    }
    if (f == rbcm->zero) {
        int* empty = (int*)MMalloc(sizeof(int));
        empty[0] = 0;
        Slist_push(clauses, empty);
        return 0;
    }
    // Until a CNF variable has been allocated beyond them, the model variables are numbered by
    // their own index.
    if (rbcm->maxModelVar == rbcm->maxCnfVar) {
        // With a highest index of 7 both limits become 7 and the first fresh number is 8. Once a
        // fresh number is taken the limits differ, and a variable made later with index 9 gets the
        // next free number instead of 9.
        const int highest = highest_variable(rbcm);
        if (highest > rbcm->maxModelVar) {
            rbcm->maxModelVar = highest;
            rbcm->maxCnfVar = highest;
        }
    }
    // Both conversions keep their state in the scratch fields, and the compact one takes a
    // non-null scratchRef for its own record.
    Rbc_Dfs_clean_exported(f, rbcm);
    switch (get_rbc2cnf_algorithm(rbc_options(rbcm))) {
    case RBC_TSEITIN_CONVERSION:
        return Rbc_Convert2CnfSimple(rbcm, f, clauses, vars, literal);
    case RBC_SHERIDAN_CONVERSION:
        return Rbc_Convert2CnfCompact(rbcm, f, polarity, clauses, vars, literal);
    default:
        StreamMgr_print_error(
            (StreamMgr_ptr)BrannocEnv_get_value(rbcm->environment, ENV_STREAM_MANAGER),
            "%s: No RBC2CNF conversion algorithm has been enabled.\n", "Rbc_Convert2Cnf");
        error_unreachable_code();
    }
}

int Rbc_Convert2CnfSimple(Rbc_Manager_ptr rbcm, Rbc_ptr f, Slist_ptr clauses, Slist_ptr vars,
                          int* literal) {
    TseitinData cd = {rbcm, clauses, vars, 0};
    Dag_DfsCallbacks callbacks = {tseitin_set, tseitin_first, tseitin_back, tseitin_last};
    Dag_Dfs(f, &callbacks, (char*)&cd);
    *literal = cd.literal;
    return rbcm->maxCnfVar;
}

// The key is the vertex without its sign, so a circuit and its negation get the same number.
int Rbc_get_node_cnf(Rbc_Manager_ptr rbcm, Rbc_ptr vertex, int* counter) {
    node_ptr key = (node_ptr)Dag_VertexGetRef(vertex);
    node_ptr found = find_assoc(rbcm->varToCnf, key);
    if (found == nullptr) {
        found = find_assoc(rbcm->nodeToCnf, key);
    }
    if (found != nullptr) {
        return rbc_key_int(found);
    }
    // Nothing is stored under this key in the forward tables, so each such request gives a new
    // number.
    if (vertex == RBC_NO_VERTEX) {
        const int fresh = ++*counter;
        insert_assoc(rbcm->cnfToNode, rbc_int_key(fresh), (node_ptr)RBC_NO_VERTEX);
        return fresh;
    }
    const int index = Rbc_GetVarIndex(vertex);
    // Index 0 takes a fresh number, since 0 ends a clause; -1, for a vertex that is no variable,
    // falls through too.
    if (index > 0 && index <= rbcm->maxModelVar) {
        insert_assoc(rbcm->varToCnf, key, rbc_int_key(index));
        insert_assoc(rbcm->cnfToVar, rbc_int_key(index), key);
        return index;
    }
    const int fresh = ++*counter;
    insert_assoc(rbcm->nodeToCnf, key, rbc_int_key(fresh));
    insert_assoc(rbcm->cnfToNode, rbc_int_key(fresh), key);
    return fresh;
}

// Variables numbered after the reservation are found in cnfToNode, so both tables are searched.
// Gates, nameless fresh numbers and unknown numbers give -1.
int Rbc_CnfVar2RbcIndex(Rbc_Manager_ptr rbcm, int cnfVar) {
    node_ptr found = find_assoc(rbcm->cnfToVar, rbc_int_key(cnfVar));
    if (found == nullptr) {
        found = find_assoc(rbcm->cnfToNode, rbc_int_key(cnfVar));
    }
    if (found == nullptr || found == (node_ptr)RBC_NO_VERTEX) {
        return -1;
    }
    return Rbc_GetVarIndex((Rbc_ptr)found);
}

// Gives 0 for a variable no conversion has numbered. Asking creates the variable if the index has
// none yet.
int Rbc_RbcIndex2CnfVar(Rbc_Manager_ptr rbcm, int index) {
    node_ptr key = (node_ptr)Rbc_GetIthVar(rbcm, index);
    node_ptr found = find_assoc(rbcm->varToCnf, key);
    if (found == nullptr) {
        found = find_assoc(rbcm->nodeToCnf, key);
    }
    return found == nullptr ? 0 : rbc_key_int(found);
}

int Rbc_CnfConversionAlgorithmFromStr(const char* name) {
    if (std::strcmp(name, "tseitin") == 0) {
        return RBC_TSEITIN_CONVERSION;
    }
    if (std::strcmp(name, "sheridan") == 0) {
        return RBC_SHERIDAN_CONVERSION;
    }
    return RBC_INVALID_CONVERSION;
}

const char* Rbc_CnfConversionAlgorithm2Str(int algorithm) {
    switch (algorithm) {
    case RBC_TSEITIN_CONVERSION:
        return "tseitin";
    case RBC_SHERIDAN_CONVERSION:
        return "sheridan";
    default:
        return "invalid";
    }
}

const char* Rbc_CnfGetValidRbc2CnfAlgorithms(void) {
    return "tseitin, sheridan";
}
