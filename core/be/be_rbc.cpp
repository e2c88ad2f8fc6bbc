// BEs over reduced Boolean circuits: the manager and the formula operations.

#include "core/be/be.h"

#include "core/rbc/rbc.h"
#include "core/rbc/rbc_inline.h"

namespace {

// A BE is the circuit reference itself under another type, so both conversions are plain casts:
// they allocate nothing, and equal references stay equal BEs.
be_ptr beRbc_Rbc2Be(Be_Manager_ptr, void* spec) {
    return (be_ptr)spec;
}

void* beRbc_Be2Rbc(Be_Manager_ptr, be_ptr be) {
    return (void*)be;
}

Rbc_Manager_ptr rbc_manager(Be_Manager_ptr mgr) {
    return (Rbc_Manager_ptr)mgr->specManager;
}

// Together with be() below, this wraps each operation: operands are unwrapped through the
// manager's converters, the circuit function runs, and its result is wrapped again.
Rbc_ptr spec(Be_Manager_ptr mgr, be_ptr f) {
    return (Rbc_ptr)Be_Manager_Be2Spec(mgr, f);
}

be_ptr be(Be_Manager_ptr mgr, Rbc_ptr f) {
    return Be_Manager_Spec2Be(mgr, f);
}

} // namespace

// Installs the two casts above as converters, which is what lets the operations in this unit cast
// specManager back to a circuit manager.
Be_Manager_ptr Be_RbcManager_Create(BrannocEnv_ptr environment, int capacity) {
    return Be_Manager_Create(environment, Rbc_ManagerAlloc(environment, capacity), beRbc_Rbc2Be,
                             beRbc_Be2Rbc);
}

// The circuit manager is reached through the record, so it has to be freed before the record is.
void Be_RbcManager_Delete(Be_Manager_ptr mgr) {
    Rbc_ManagerFree(rbc_manager(mgr));
    Be_Manager_Delete(mgr);
}

void Be_RbcManager_Reserve(Be_Manager_ptr mgr, int capacity) {
    Rbc_ManagerReserve(rbc_manager(mgr), capacity);
}

void Be_RbcManager_Reset(Be_Manager_ptr mgr) {
    Rbc_ManagerReset(rbc_manager(mgr));
}

be_ptr Be_Truth(Be_Manager_ptr mgr) {
    return be(mgr, Rbc_GetOne(rbc_manager(mgr)));
}

be_ptr Be_Falsity(Be_Manager_ptr mgr) {
    return be(mgr, Rbc_GetZero(rbc_manager(mgr)));
}

// Compares references, not meaning: a formula that is valid but was not reduced to the constant is
// reported as not true. The test costs no traversal.
bool Be_IsTrue(Be_Manager_ptr mgr, be_ptr f) {
    return f == Be_Truth(mgr);
}

bool Be_IsFalse(Be_Manager_ptr mgr, be_ptr f) {
    return f == Be_Falsity(mgr);
}

bool Be_IsConstant(Be_Manager_ptr mgr, be_ptr f) {
    return Be_IsTrue(mgr, f) || Be_IsFalse(mgr, f);
}

be_ptr Be_Not(Be_Manager_ptr mgr, be_ptr f) {
    return be(mgr, Rbc_MakeNot(rbc_manager(mgr), spec(mgr, f)));
}

be_ptr Be_And(Be_Manager_ptr mgr, be_ptr left, be_ptr right) {
    return be(mgr, Rbc_MakeAnd(rbc_manager(mgr), spec(mgr, left), spec(mgr, right), 0));
}

be_ptr Be_Or(Be_Manager_ptr mgr, be_ptr left, be_ptr right) {
    return be(mgr, Rbc_MakeOr(rbc_manager(mgr), spec(mgr, left), spec(mgr, right), 0));
}

be_ptr Be_Xor(Be_Manager_ptr mgr, be_ptr left, be_ptr right) {
    return be(mgr, Rbc_MakeXor(rbc_manager(mgr), spec(mgr, left), spec(mgr, right), 0));
}

// Built as !premise | conclusion, so a circuit has no separate kind of vertex for implication: a
// false premise gives true whatever the conclusion is.
be_ptr Be_Implies(Be_Manager_ptr mgr, be_ptr premise, be_ptr conclusion) {
    return Be_Or(mgr, Be_Not(mgr, premise), conclusion);
}

be_ptr Be_Iff(Be_Manager_ptr mgr, be_ptr left, be_ptr right) {
    return be(mgr, Rbc_MakeIff(rbc_manager(mgr), spec(mgr, left), spec(mgr, right), 0));
}

be_ptr Be_Ite(Be_Manager_ptr mgr, be_ptr condition, be_ptr thenBranch, be_ptr elseBranch) {
    return be(mgr, Rbc_MakeIte(rbc_manager(mgr), spec(mgr, condition), spec(mgr, thenBranch),
                               spec(mgr, elseBranch), 0));
}

be_ptr Be_Index2Var(Be_Manager_ptr mgr, int index) {
    return be(mgr, Rbc_GetIthVar(rbc_manager(mgr), index));
}

int Be_Var2Index(Be_Manager_ptr mgr, be_ptr var) {
    return Rbc_GetVarIndex(spec(mgr, var));
}

// With shift 2 and phy2log[5] = 1, the variable of physical index 5 becomes the one of log2phy[3].
// Both tables must cover every index reached this way, the shifted ones included. A constant has
// no variables and skips the circuit walk.
be_ptr Be_LogicalShiftVar(Be_Manager_ptr mgr, be_ptr f, int shift, const int* log2phy,
                          const int* phy2log) {
    if (Be_IsConstant(mgr, f)) {
        return f;
    }
    return be(mgr, Rbc_LogicalShift(rbc_manager(mgr), spec(mgr, f), shift, log2phy, phy2log));
}

// With phy2log[5] = 1 and subst[1] = 4, physical index 5 becomes log2phy[4]. Unlike the shift
// above, constants are not filtered out here, so the caller has to do it.
be_ptr Be_LogicalVarSubst(Be_Manager_ptr mgr, be_ptr f, const int* subst, const int* log2phy,
                          const int* phy2log) {
    return be(mgr, Rbc_LogicalSubst(rbc_manager(mgr), spec(mgr, f), subst, log2phy, phy2log));
}

// A constant has no definitions to inline and comes back unchanged. Otherwise the chosen reference
// is read out before the result record is destroyed, since the record cannot be asked afterwards.
be_ptr Be_apply_inlining(Be_Manager_ptr mgr, be_ptr f, bool addConjuncts) {
    if (Be_IsConstant(mgr, f)) {
        return f;
    }
    InlineResult_ptr result = RbcInline_apply_inlining(rbc_manager(mgr), spec(mgr, f));
    Rbc_ptr inlined = addConjuncts ? InlineResult_get_inlined_f_and_c(result)
                                   : InlineResult_get_inlined_f(result);
    InlineResult_destroy(result);
    return be(mgr, inlined);
}

void Be_DumpDavinci(Be_Manager_ptr mgr, be_ptr f, FILE* stream) {
    Rbc_OutputDaVinci(rbc_manager(mgr), spec(mgr, f), stream);
}

void Be_DumpGdl(Be_Manager_ptr mgr, be_ptr f, FILE* stream) {
    Rbc_OutputGdl(rbc_manager(mgr), spec(mgr, f), stream);
}

void Be_DumpSexpr(Be_Manager_ptr mgr, be_ptr f, FILE* stream) {
    Rbc_OutputSexpr(rbc_manager(mgr), spec(mgr, f), stream);
}

void Be_PrintStats(Be_Manager_ptr mgr, int clusterSize, FILE* stream) {
    Rbc_PrintStats(rbc_manager(mgr), clusterSize, stream);
}
