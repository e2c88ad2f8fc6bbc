// The CNF of BEs and the conversions between BE and CNF literals.

#include "core/be/be.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/rbc/rbc.h"
#include "core/utils/logger.h"
#include "quarl/mm.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>

namespace {

// The cast holds just for a manager whose specManager is a circuit manager, as
// Be_RbcManager_Create sets it up. The field is a void pointer, so nothing checks this at run
// time.
Rbc_Manager_ptr rbc_manager(Be_Manager_ptr mgr) {
    return (Rbc_Manager_ptr)mgr->specManager;
}

int cnf_variable(Be_Manager_ptr mgr, int index) {
    return Rbc_RbcIndex2CnfVar(rbc_manager(mgr), index);
}

// Longer clauses are checked through a set rather than pairwise.
const int short_clause = 16;

// Clause arrays come from the MM allocator and have to go back through MMfree; this gives the list
// destructor a callback of the type it takes.
void free_clause(void* clause) {
    MMfree(clause);
}

} // namespace

// The record is created empty, then the circuit manager fills its two lists in place and hands
// back the formula literal and the largest variable. The caller owns the result and releases it
// with Be_Cnf_Delete.
Be_Cnf_ptr Be_ConvertToCnf(Be_Manager_ptr mgr, be_ptr f, int polarity) {
    OptsHandler_ptr opts =
        (OptsHandler_ptr)BrannocEnv_get_value(mgr->environment, ENV_OPTS_HANDLER);
    Logger_ptr logger = (Logger_ptr)BrannocEnv_get_value(mgr->environment, ENV_LOGGER);
    if (opt_verbose_level_gt(opts, 0)) {
        Logger_log(logger, "\nConverting the BE problem into CNF problem...\n");
    }
    Be_Cnf_ptr cnf = Be_Cnf_Create(f);
    int literal = 0;
    const int maxVar = Rbc_Convert2Cnf(rbc_manager(mgr), (Rbc_ptr)Be_Manager_Be2Spec(mgr, f),
                                       polarity, cnf->clausesList, cnf->varsList, &literal);
    // Shortens clauses but never removes one, so the clause count logged below is the same as
    // before this call.
    Be_Cnf_RemoveDuplicateLiterals(cnf);
    cnf->maxVarIndex = maxVar;
    if (opt_verbose_level_gt(opts, 1)) {
        Logger_log(logger, " Conversion returned maximum variable index = %d\n", maxVar);
        Logger_log(logger, " Length of list of clauses = %lu\n",
                   (unsigned long)Be_Cnf_GetClausesNumber(cnf));
        Logger_log(logger, " Length of list of variables = %lu\n",
                   (unsigned long)Be_Cnf_GetVarsNumber(cnf));
    }
    cnf->formulaLiteral = literal;
    return cnf;
}

Be_Cnf_ptr Be_Cnf_Create(be_ptr be) {
    Be_Cnf_ptr cnf = (Be_Cnf_ptr)MMalloc(sizeof(struct Be_Cnf_TAG));
    cnf->sourceProblem = be;
    cnf->varsList = Slist_create();
    cnf->clausesList = Slist_create();
    cnf->maxVarIndex = 0;
    cnf->formulaLiteral = 0;
    return cnf;
}

// The clause arrays belong to the record and are freed with their list. The elements of varsList
// are integers stored as pointers, so that list is destroyed without touching them. The source BE
// stays with its manager.
void Be_Cnf_Delete(Be_Cnf_ptr cnf) {
    Slist_destroy_and_free_elements(cnf->clausesList, free_clause);
    Slist_destroy(cnf->varsList);
    MMfree(cnf);
}

be_ptr Be_Cnf_GetOriginalProblem(Be_Cnf_ptr cnf) {
    return cnf->sourceProblem;
}

int Be_Cnf_GetFormulaLiteral(Be_Cnf_ptr cnf) {
    return cnf->formulaLiteral;
}

void Be_Cnf_SetFormulaLiteral(Be_Cnf_ptr cnf, int literal) {
    cnf->formulaLiteral = literal;
}

Slist_ptr Be_Cnf_GetVarsList(Be_Cnf_ptr cnf) {
    return cnf->varsList;
}

Slist_ptr Be_Cnf_GetClausesList(Be_Cnf_ptr cnf) {
    return cnf->clausesList;
}

int Be_Cnf_GetMaxVarIndex(Be_Cnf_ptr cnf) {
    return cnf->maxVarIndex;
}

void Be_Cnf_SetMaxVarIndex(Be_Cnf_ptr cnf, int index) {
    cnf->maxVarIndex = index;
}

size_t Be_Cnf_GetVarsNumber(Be_Cnf_ptr cnf) {
    return Slist_get_size(cnf->varsList);
}

size_t Be_Cnf_GetClausesNumber(Be_Cnf_ptr cnf) {
    return Slist_get_size(cnf->clausesList);
}

// Each clause is compacted in place: kept never exceeds i, so a write cannot overtake the literal
// being read. For example {3, -5, 3, 0} becomes {3, -5, 0}. A literal and its negation are
// different integers, so both stay; an empty clause stays empty.
void Be_Cnf_RemoveDuplicateLiterals(Be_Cnf_ptr cnf) {
    std::unordered_set<int> seen;
    for (Siter it = Slist_first(cnf->clausesList); !Siter_is_end(it); it = Siter_next(it)) {
        int* clause = (int*)Siter_element(it);
        int length = 0;
        while (clause[length] != 0) {
            ++length;
        }
        int kept = 0;
        // At most 16 * 15 / 2 = 120 comparisons, with no hashing and no allocation.
        if (length <= short_clause) {
            for (int i = 0; i < length; ++i) {
                bool repeated = false;
                for (int j = 0; j < kept && !repeated; ++j) {
                    repeated = clause[j] == clause[i];
                }
                if (!repeated) {
                    clause[kept++] = clause[i];
                }
            }
        } else {
            // The set is shared by all long clauses. Without clearing it, a literal seen in an
            // earlier clause would be dropped from this one.
            seen.clear();
            for (int i = 0; i < length; ++i) {
                if (seen.insert(clause[i]).second) {
                    clause[kept++] = clause[i];
                }
            }
        }
        // The terminator moves to the new end; the array keeps its allocated size.
        clause[kept] = 0;
    }
}

void Be_Cnf_PrintStat(Be_Cnf_ptr cnf, FILE* stream, const char* prefix) {
    int literals = 0;
    int longest = 0;
    for (Siter it = Slist_first(cnf->clausesList); !Siter_is_end(it); it = Siter_next(it)) {
        const int* clause = (const int*)Siter_element(it);
        int length = 0;
        while (clause[length] != 0) {
            ++length;
        }
        literals += length;
        if (length > longest) {
            longest = length;
        }
    }
    const int clauses = (int)Be_Cnf_GetClausesNumber(cnf);
    // No clause: the average is 0, not a quotient of zeros.
    const float average = clauses == 0 ? 0.0f : (float)literals / (float)clauses;
    std::fprintf(stream,
                 "%s Clause number: %i\n%s Var number: %i\n%s Max var index: %i\n"
                 "%s Average clause size: %.2f\n%s Max clause size: %i\n",
                 prefix, clauses, prefix, (int)Be_Cnf_GetVarsNumber(cnf), prefix, cnf->maxVarIndex,
                 prefix, (double)average, prefix, longest);
}

// Drops the sign: 4 and -4 both give index 3. Literal 0, which means none, would give -1.
int Be_BeLiteral2BeIndex(Be_Manager_ptr, int literal) {
    return std::abs(literal) - 1;
}

// The offset of one gives index 0 a literal that can carry a sign. The result is the positive
// literal; negate it for the other phase.
int Be_BeIndex2BeLiteral(Be_Manager_ptr, int index) {
    return index + 1;
}

bool Be_BeLiteral_IsSignPositive(Be_Manager_ptr, int literal) {
    return literal > 0;
}

bool Be_CnfLiteral_IsSignPositive(Be_Manager_ptr, int literal) {
    return literal > 0;
}

int Be_BeLiteral_Negate(Be_Manager_ptr, int literal) {
    return -literal;
}

int Be_CnfLiteral_Negate(Be_Manager_ptr, int literal) {
    return -literal;
}

int Be_BeIndex2CnfLiteral(Be_Manager_ptr mgr, int index) {
    return cnf_variable(mgr, index);
}

// The sign is carried over to the CNF variable. A model variable without a CNF variable gives 0
// for either sign, so callers have to test for 0 before using the result in a clause.
int Be_BeLiteral2CnfLiteral(Be_Manager_ptr mgr, int literal) {
    const int variable = cnf_variable(mgr, Be_BeLiteral2BeIndex(mgr, literal));
    return literal > 0 ? variable : -variable;
}

// The lookup takes a variable, hence the absolute value; the sign is put back afterwards. If CNF
// variable 7 stands for index 2, then -7 becomes -3.
int Be_CnfLiteral2BeLiteral(Be_Manager_ptr mgr, int literal) {
    const int index = Rbc_CnfVar2RbcIndex(rbc_manager(mgr), std::abs(literal));
    if (index < 0) {
        return 0;
    }
    return literal > 0 ? index + 1 : -(index + 1);
}

// Pushing at the front is what reverses the order. The literals travel as pointer-sized integers,
// and a 0 from the conversion marks an auxiliary variable to leave out. The caller owns the new
// list; cnfModel is not changed.
Slist_ptr Be_CnfModelToBeModel(Be_Manager_ptr mgr, Slist_ptr cnfModel) {
    Slist_ptr model = Slist_create();
    for (Siter it = Slist_first(cnfModel); !Siter_is_end(it); it = Siter_next(it)) {
        const int literal = Be_CnfLiteral2BeLiteral(mgr, (int)(intptr_t)Siter_element(it));
        if (literal != 0) {
            Slist_push(model, (void*)(intptr_t)literal);
        }
    }
    return model;
}
