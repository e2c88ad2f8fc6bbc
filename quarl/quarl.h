// Public interface of the decision-diagram package: the manager, reference
// counting, parameters and statistics, consistency checks and the BDD
// operations. Leaves are expression nodes of the model-checking library,
// handled here as opaque pointers.
#ifndef QUARL_QUARL_H
#define QUARL_QUARL_H

#include <cstdint>
#include <cstdio>

// Index of every leaf.
#define CONST_INDEX 0x7FFFFFFFu

// A decision-diagram node. A node reference is a pointer whose lowest bit is
// the complement bit (BDD edges only).
struct DdNode {
    // Names a variable, not its place in the order: quarlNodeLevel looks the level up in
    // perm[index]. DD_MAX_INDEX is 2147483646, one below CONST_INDEX, so a variable asked for
    // within that limit can't be mistaken for a leaf.
    uint32_t index;     // variable index; CONST_INDEX for a leaf
    // The count is 32 bits wide, and all ones (DD_MAXREF) is its saturated value. Operation
    // results come back without a reference of their own, so a count of 0 is also the normal state
    // of a node just built.
    uint32_t ref_count; // 0 means dead
    // Chains are sorted by then child and then by else child, both descending, which lets
    // quarlFindInChain stop at the first smaller entry. Traversals borrow the lowest bit as a
    // visited mark, so the marks must be cleared before a chain is followed again.
    DdNode* next;       // unique-table chain; free-list link while free
    union {
        // Being regular is what keeps BDDs canonical. When the then result is complemented,
        // quarlBddMakeNode complements both children and returns a complemented reference: then =
        // NOT a, else = b is stored as (a, NOT b) and handed back with its complement bit set.
        DdNode* then_child; // internal node: regular then child
        // Shares its storage with then_child, so test the index against CONST_INDEX before reading
        // either one.
        void* leaf_value;   // leaf: the expression node it stands for
    };
    // In a BDD this reference may carry the complement bit, so pass it through regular() before
    // dereferencing it. The bit is part of the node's identity: the hash and the chain order use
    // the raw pointer value.
    DdNode* else_child; // internal node: else child; leaf: null
};

// Opaque to users of this header. The record is defined in quarl_int.h, and its fields are reached
// from outside through the read and set functions below.
struct DecisionDiagramManager;
// A node of the tree of variable groups that tree sifting follows. It links to its first child and
// its next sibling; the BDD and the ZDD variables have a tree each.
struct VariableGroupTreeNode;

// Operations signal failure by a null or 0 result, and this code, kept in the manager, tells the
// reason.
enum DdErrorCode {
    ERROR_NONE = 0,
    ERROR_OUT_OF_MEMORY = 1,
    ERROR_TOO_MANY_NODES = 2,
    ERROR_MEMORY_LIMIT = 3,
    // Also the outcome of an ADD operation that met a leaf of the wrong type, once the type-error
    // callback has returned.
    ERROR_INVALID_ARGUMENT = 4,
    ERROR_INTERNAL = 5
};

// Each kind has its own list in the manager, so the same function may be registered under several
// kinds and has to be removed from each by that kind.
enum HookKind {
    HOOK_PRE_GC = 0,
    HOOK_POST_GC = 1,
    HOOK_PRE_REORDERING = 2,
    HOOK_POST_REORDERING = 3
};

// Leaf callbacks given to Quarl_Init; the last argument is the user data.
typedef void (*DdPrintLeafFn)(DecisionDiagramManager* manager, FILE* stream, void* expression,
                              void* user_data);
typedef char* (*DdSprintLeafFn)(DecisionDiagramManager* manager, void* expression, void* user_data);
// The callback may return. The operation that met the leaf then gives null with
// ERROR_INVALID_ARGUMENT, so callers still have to test the result.
typedef void (*DdTypeErrorFn)(DecisionDiagramManager* manager, FILE* stream, void* expression,
                              void* user_data);
// If this callback returns instead of ending the process, the failing operation gives its caller a
// null result.
typedef void (*DdFatalErrorFn)(DecisionDiagramManager* manager, FILE* stream, const char* message,
                               void* user_data);
// Garbage-collection and reordering hooks; 0 means failure.
typedef int (*DdHookFn)(DecisionDiagramManager* manager, const char* text, void* data);

// Manager
DecisionDiagramManager* Quarl_Init(unsigned int numVars, unsigned int numVarsZ,
                                   unsigned int numSlots, unsigned int cacheSize,
                                   unsigned long maxMemory, void* addZeroLeaf, void* addOneLeaf,
                                   void* falseLeaf, void* trueLeaf, DdPrintLeafFn printLeaf,
                                   DdSprintLeafFn sprintLeaf, DdTypeErrorFn typeError,
                                   DdFatalErrorFn fatalError, void* userData);
void Quarl_Quit(DecisionDiagramManager* manager);
// Finds or makes the one node (index, T, E), so that equal functions have equal pointers. The
// caller must have handled T == E and, for BDDs, made T regular, as quarlBddMakeNode does. T and E
// need references during the call, since making a node can start a garbage collection;
// quarlRecurStep takes them first.
DdNode* quarlUniqueInter(DecisionDiagramManager* manager, int index, DdNode* T, DdNode* E);
unsigned int Quarl_Prime(unsigned int p);
void Quarl_OutOfMem(size_t size);

// Reference counting
void Quarl_Ref(DdNode* node);
// Gets no manager, so it can't keep the tables' dead counts up to date or release children through
// them. It suits giving up a temporary reference to a result that is about to be returned; use the
// functions below to drop a diagram.
void Quarl_Deref(DdNode* node);
// The release function for ADDs: quarlAddStep passes it to quarlRecurStep, which uses it to drop
// partial results when a later step fails.
void Quarl_RecursiveDeref(DecisionDiagramManager* manager, DdNode* node);
// The counterpart for BDDs, passed by quarlBddStep. It takes references with the complement bit
// set, because the then and else results may be complemented.
void Quarl_IterDerefBdd(DecisionDiagramManager* manager, DdNode* node);
// Works with the manager's death row, where a node waits before its reference is really dropped. A
// node can wait there more than once, which is why quarlTimesInDeathRow counts occurrences; checks
// of reference counts have to allow for those entries.
void Quarl_DelayedDerefBdd(DecisionDiagramManager* manager, DdNode* node);
// ZDD nodes need their own function because their keys and dead nodes are counted apart from those
// of BDDs and ADDs.
void Quarl_RecursiveDerefZdd(DecisionDiagramManager* manager, DdNode* node);
int Quarl_CheckZeroRef(DecisionDiagramManager* manager);

// Leaves and variables
DdNode* Quarl_ReadOne(DecisionDiagramManager* manager);
DdNode* Quarl_ReadZero(DecisionDiagramManager* manager);
// TRUE and FALSE are leaves of their own, held by the manager beside the ADD one and zero leaves.
// Nodes are compared by pointer, so a test against the wrong pair fails without any error.
DdNode* Quarl_ReadTrue(DecisionDiagramManager* manager);
DdNode* Quarl_ReadFalse(DecisionDiagramManager* manager);
DdNode* Quarl_ReadLogicFalse(DecisionDiagramManager* manager);
DdNode* Quarl_ReadLogicZero(DecisionDiagramManager* manager);
DdNode* Quarl_ReadZddTrue(DecisionDiagramManager* manager, int i);
DdNode* Quarl_ReadPlusInfinity(DecisionDiagramManager* manager);
DdNode* Quarl_ReadMinusInfinity(DecisionDiagramManager* manager);
DdNode* Quarl_ReadBackground(DecisionDiagramManager* manager);
void Quarl_SetBackground(DecisionDiagramManager* manager, DdNode* leaf);
// Leaves live in a unique table of their own. Quarl_Init receives no equality callback, so an
// expression is known by its address: two equal expressions at different addresses give two
// leaves, and diagrams that differ only in them don't share nodes.
DdNode* Quarl_addConst(DecisionDiagramManager* manager, void* expression);
unsigned int Quarl_NodeReadIndex(DdNode* node);
DdNode* Quarl_ReadVars(DecisionDiagramManager* manager, int i);
// Takes an index, not a level. The index keeps naming the same variable while reordering moves it
// to other levels.
DdNode* Quarl_bddIthVar(DecisionDiagramManager* manager, int i);
DdNode* Quarl_bddNewVar(DecisionDiagramManager* manager);
// The level is the variable's place at the time of the call; a later reordering may move it, so
// keep the index of the new variable rather than its level.
DdNode* Quarl_bddNewVarAtLevel(DecisionDiagramManager* manager, int level);
DdNode* Quarl_addIthVar(DecisionDiagramManager* manager, int i);
DdNode* Quarl_addNewVarAtLevel(DecisionDiagramManager* manager, int level);

// Reordering switches
void Quarl_AutodynEnable(DecisionDiagramManager* manager, int method);
void Quarl_AutodynDisable(DecisionDiagramManager* manager);
int Quarl_ReorderingStatus(DecisionDiagramManager* manager, int* method);
// The ZDD switch and method are stored apart from the BDD ones, so enabling automatic reordering
// on one side leaves the other as it was.
void Quarl_AutodynEnableZdd(DecisionDiagramManager* manager, int method);
void Quarl_AutodynDisableZdd(DecisionDiagramManager* manager);
int Quarl_ReorderingStatusZdd(DecisionDiagramManager* manager, int* method);
// Realignment makes the ZDD order follow the BDD order, with the same number M of ZDD variables
// for every BDD variable; 4 BDD and 8 ZDD variables give M = 2.
void Quarl_zddRealignEnable(DecisionDiagramManager* manager);
void Quarl_zddRealignDisable(DecisionDiagramManager* manager);
int Quarl_zddRealignmentEnabled(DecisionDiagramManager* manager);
// The opposite direction: the BDD order follows the ZDD order.
void Quarl_bddRealignEnable(DecisionDiagramManager* manager);
void Quarl_bddRealignDisable(DecisionDiagramManager* manager);
int Quarl_bddRealignmentEnabled(DecisionDiagramManager* manager);
// Method 0 stands for the manager's automatic method and 1 for none; 2 and 3 are random exchange,
// 8 to 10 permute windows of 2 to 4 levels, and 11 to 13 repeat those until nothing improves.
// Every method runs between quarlReorderPrepare and quarlReorderFinish, which flush the caches,
// collect garbage and build the interaction matrix.
int Quarl_ReduceHeap(DecisionDiagramManager* manager, int method, int minsize);
int Quarl_zddReduceHeap(DecisionDiagramManager* manager, int method, int minsize);
// order[level] is the variable index wanted at that level.
int Quarl_ShuffleHeap(DecisionDiagramManager* manager, int* order);
// Writes the symmetry groups that symmetric sifting left in levels lower .. upper.
void Quarl_SymmProfile(DecisionDiagramManager* manager, int lower, int upper);
// A group is a ring through group_next: a lone level points to itself, and a group of levels 3, 4
// and 5 is linked 3 to 4, 4 to 5 and 5 back to 3. A link that doesn't lead downward therefore
// marks the bottom of a group.
void Quarl_zddSymmProfile(DecisionDiagramManager* manager, int lower, int upper);
// A group of count ZDD variables from index low; flags as in the group tree.
VariableGroupTreeNode* Quarl_MakeZddTreeNode(DecisionDiagramManager* manager, unsigned int low,
                                             unsigned int size, unsigned int type);
// The matrix of the linear transformations that linear sifting kept, by
// variable index; it exists from the first linear sifting on.
int Quarl_ReadLinear(DecisionDiagramManager* manager, int x, int y);
// Needed to interpret diagrams after linear sifting: a kept transformation replaces the variable
// at level x by x XNOR y, so a node's index no longer has to stand for the plain input variable.
int Quarl_PrintLinear(DecisionDiagramManager* manager);
// Groups count variables from index low; flags as in the group tree.
VariableGroupTreeNode* Quarl_MakeTreeNode(DecisionDiagramManager* manager, unsigned int low,
                                          unsigned int size, unsigned int type);

// Parameters and statistics
unsigned int Quarl_ReadCacheSlots(DecisionDiagramManager* manager);
double Quarl_ReadCacheUsedSlots(DecisionDiagramManager* manager);
// The event counters are doubles, so they don't wrap at 32 bits; they count exactly up to 2^53.
double Quarl_ReadCacheLookUps(DecisionDiagramManager* manager);
double Quarl_ReadCacheHits(DecisionDiagramManager* manager);
double Quarl_ReadRecursiveCalls(DecisionDiagramManager* manager);
double Quarl_ReadNodesFreed(DecisionDiagramManager* manager);
double Quarl_ReadNodesDropped(DecisionDiagramManager* manager);
double Quarl_ReadUniqueLookUps(DecisionDiagramManager* manager);
double Quarl_ReadUniqueLinks(DecisionDiagramManager* manager);
double Quarl_ReadSwapSteps(DecisionDiagramManager* manager);
unsigned int Quarl_ReadMinHit(DecisionDiagramManager* manager);
void Quarl_SetMinHit(DecisionDiagramManager* manager, unsigned int percent);
unsigned int Quarl_ReadLooseUpTo(DecisionDiagramManager* manager);
void Quarl_SetLooseUpTo(DecisionDiagramManager* manager, unsigned int n);
unsigned int Quarl_ReadMaxCache(DecisionDiagramManager* manager);
unsigned int Quarl_ReadMaxCacheHard(DecisionDiagramManager* manager);
void Quarl_SetMaxCacheHard(DecisionDiagramManager* manager, unsigned int n);
int Quarl_ReadSize(DecisionDiagramManager* manager);
// BDD and ZDD variables are numbered separately, so an index that is valid on one side may be out
// of range on the other.
int Quarl_ReadZddSize(DecisionDiagramManager* manager);
unsigned int Quarl_ReadSlots(DecisionDiagramManager* manager);
unsigned int Quarl_ReadKeys(DecisionDiagramManager* manager);
// Dead nodes stay in their chains until a garbage collection and can be brought back by
// quarlReclaim when a lookup finds them again. The key counts therefore include them.
unsigned int Quarl_ReadDead(DecisionDiagramManager* manager);
unsigned int Quarl_ReadMinDead(DecisionDiagramManager* manager);
double Quarl_ReadUsedSlots(DecisionDiagramManager* manager);
double Quarl_ExpectedUsedSlots(DecisionDiagramManager* manager);
int Quarl_ReadReorderings(DecisionDiagramManager* manager);
long Quarl_ReadReorderingTime(DecisionDiagramManager* manager);
int Quarl_ReadGarbageCollections(DecisionDiagramManager* manager);
long Quarl_ReadGarbageCollectionTime(DecisionDiagramManager* manager);
int Quarl_ReadSiftMaxVar(DecisionDiagramManager* manager);
void Quarl_SetSiftMaxVar(DecisionDiagramManager* manager, int n);
int Quarl_ReadSiftMaxSwap(DecisionDiagramManager* manager);
// Compared with the swap counter of the running reordering. Those counters are process-wide, one
// for the BDD and one for the ZDD side, not kept per manager.
void Quarl_SetSiftMaxSwap(DecisionDiagramManager* manager, int n);
double Quarl_ReadMaxGrowth(DecisionDiagramManager* manager);
// A factor on diagram size, not a node count. With a growth of 1.2 and a smallest size of 1000
// seen so far, a walk of the kind quarlExchangePair makes ends once the size passes 1200.
void Quarl_SetMaxGrowth(DecisionDiagramManager* manager, double growth);
double Quarl_ReadMaxGrowthAlternate(DecisionDiagramManager* manager);
void Quarl_SetMaxGrowthAlternate(DecisionDiagramManager* manager, double growth);
int Quarl_ReadReorderingCycle(DecisionDiagramManager* manager);
void Quarl_SetReorderingCycle(DecisionDiagramManager* manager, int cycle);
uintptr_t Quarl_ReadEpsilon(DecisionDiagramManager* manager);
// A pointer-sized value, because leaves are expressions and not numbers; don't pass a
// floating-point tolerance.
void Quarl_SetEpsilon(DecisionDiagramManager* manager, uintptr_t epsilon);
int Quarl_ReadGroupcheck(DecisionDiagramManager* manager);
void Quarl_SetGroupcheck(DecisionDiagramManager* manager, int groupcheck);
int Quarl_GarbageCollectionEnabled(DecisionDiagramManager* manager);
void Quarl_EnableGarbageCollection(DecisionDiagramManager* manager);
void Quarl_DisableGarbageCollection(DecisionDiagramManager* manager);
int Quarl_DeadAreCounted(DecisionDiagramManager* manager);
void Quarl_TurnOnCountDead(DecisionDiagramManager* manager);
void Quarl_TurnOffCountDead(DecisionDiagramManager* manager);
int Quarl_ReadRecomb(DecisionDiagramManager* manager);
void Quarl_SetRecomb(DecisionDiagramManager* manager, int recomb);
int Quarl_ReadSymmviolation(DecisionDiagramManager* manager);
void Quarl_SetSymmviolation(DecisionDiagramManager* manager, int symmviolation);
int Quarl_ReadArcviolation(DecisionDiagramManager* manager);
void Quarl_SetArcviolation(DecisionDiagramManager* manager, int arcviolation);
int Quarl_ReadPopulationSize(DecisionDiagramManager* manager);
// During a run the genetic algorithm keeps its population in process-wide variables (namespace
// quarl_ga), so two managers must not run it at the same time.
void Quarl_SetPopulationSize(DecisionDiagramManager* manager, int populationSize);
int Quarl_ReadNumberXovers(DecisionDiagramManager* manager);
void Quarl_SetNumberXovers(DecisionDiagramManager* manager, int numberXovers);
unsigned long Quarl_ReadMemoryInUse(DecisionDiagramManager* manager);
long Quarl_ReadPeakNodeCount(DecisionDiagramManager* manager);
int Quarl_ReadPeakLiveNodeCount(DecisionDiagramManager* manager);
long Quarl_ReadNodeCount(DecisionDiagramManager* manager);
long Quarl_zddReadNodeCount(DecisionDiagramManager* manager);
DdErrorCode Quarl_ReadErrorCode(DecisionDiagramManager* manager);
void Quarl_ClearErrorCode(DecisionDiagramManager* manager);
FILE* Quarl_ReadStdout(DecisionDiagramManager* manager);
void Quarl_SetStdout(DecisionDiagramManager* manager, FILE* stream);
FILE* Quarl_ReadStderr(DecisionDiagramManager* manager);
void Quarl_SetStderr(DecisionDiagramManager* manager, FILE* stream);
unsigned int Quarl_ReadNextReordering(DecisionDiagramManager* manager);
void Quarl_SetNextReordering(DecisionDiagramManager* manager, unsigned int next);
unsigned int Quarl_ReadMaxLive(DecisionDiagramManager* manager);
void Quarl_SetMaxLive(DecisionDiagramManager* manager, unsigned int maxLive);
unsigned long Quarl_ReadMaxMemory(DecisionDiagramManager* manager);
void Quarl_SetMaxMemory(DecisionDiagramManager* manager, unsigned long maxMemory);
// Maps an index to its level, and Quarl_ReadInvPerm maps back. For the order x2, x0, x1 from the
// top, perm is {1, 2, 0} and inv_perm is {2, 0, 1}. Both arrays have to change together at every
// swap.
int Quarl_ReadPerm(DecisionDiagramManager* manager, int i);
int Quarl_ReadInvPerm(DecisionDiagramManager* manager, int level);
int Quarl_ReadPermZdd(DecisionDiagramManager* manager, int i);
int Quarl_ReadInvPermZdd(DecisionDiagramManager* manager, int level);
VariableGroupTreeNode* Quarl_ReadTree(DecisionDiagramManager* manager);
// Tree sifting reorders the children of a group before the group itself and skips a group of one
// variable that has no children, so such a group has no effect of its own.
void Quarl_SetTree(DecisionDiagramManager* manager, VariableGroupTreeNode* tree);
void Quarl_FreeTree(DecisionDiagramManager* manager);
VariableGroupTreeNode* Quarl_ReadZddTree(DecisionDiagramManager* manager);
void Quarl_SetZddTree(DecisionDiagramManager* manager, VariableGroupTreeNode* tree);
void Quarl_FreeZddTree(DecisionDiagramManager* manager);
int Quarl_PrintInfo(DecisionDiagramManager* manager, FILE* stream);

// Hooks
int Quarl_AddHook(DecisionDiagramManager* manager, DdHookFn fn, int kind);
int Quarl_RemoveHook(DecisionDiagramManager* manager, DdHookFn fn, int kind);
int Quarl_IsInHook(DecisionDiagramManager* manager, DdHookFn fn, int kind);
// Has the signature of DdHookFn, so it can be registered with Quarl_AddHook like a user's own
// hook.
int Quarl_StdPreReordHook(DecisionDiagramManager* manager, const char* text, void* data);
int Quarl_StdPostReordHook(DecisionDiagramManager* manager, const char* text, void* data);
int Quarl_EnableReorderingReporting(DecisionDiagramManager* manager);
int Quarl_DisableReorderingReporting(DecisionDiagramManager* manager);
int Quarl_ReorderingReporting(DecisionDiagramManager* manager);

// Per-variable flags used by reordering
int Quarl_bddBindVar(DecisionDiagramManager* manager, int index);
// The flags from here on are stored in the variable's subtable, and subtables are indexed by
// level. The index given must be translated through perm, and a reordering has to carry the flags
// along with the variable.
int Quarl_bddUnbindVar(DecisionDiagramManager* manager, int index);
int Quarl_bddVarIsBound(DecisionDiagramManager* manager, int index);
// Primary input, present state and next state share the one field var_type of the subtable.
int Quarl_bddSetPiVar(DecisionDiagramManager* manager, int index);
int Quarl_bddSetPsVar(DecisionDiagramManager* manager, int index);
int Quarl_bddSetNsVar(DecisionDiagramManager* manager, int index);
int Quarl_bddIsPiVar(DecisionDiagramManager* manager, int index);
int Quarl_bddIsPsVar(DecisionDiagramManager* manager, int index);
int Quarl_bddIsNsVar(DecisionDiagramManager* manager, int index);
int Quarl_bddSetPairIndex(DecisionDiagramManager* manager, int index, int pairIndex);
int Quarl_bddReadPairIndex(DecisionDiagramManager* manager, int index);
// The requests to group, to group hard and to ungroup share one field, var_to_be_grouped, so they
// are not independent flags.
int Quarl_bddSetVarToBeGrouped(DecisionDiagramManager* manager, int index);
int Quarl_bddSetVarHardGroup(DecisionDiagramManager* manager, int index);
int Quarl_bddResetVarToBeGrouped(DecisionDiagramManager* manager, int index);
int Quarl_bddIsVarToBeGrouped(DecisionDiagramManager* manager, int index);
int Quarl_bddSetVarToBeUngrouped(DecisionDiagramManager* manager, int index);
int Quarl_bddIsVarToBeUngrouped(DecisionDiagramManager* manager, int index);
int Quarl_bddIsVarHardGroup(DecisionDiagramManager* manager, int index);

// Consistency checks
int Quarl_DebugCheck(DecisionDiagramManager* manager);
// Keys are counted per subtable and again as a total in the manager. Code that adds or frees nodes
// must update both counts.
int Quarl_CheckKeys(DecisionDiagramManager* manager);

// BDD operations; results are not referenced, null means failure
DdNode* Quarl_bddIte(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* h);
// Reference the result before the next operation, since a garbage collection may reclaim it. An
// automatic reordering can interrupt the recursion; QUARL_RETRY then starts it again from the top,
// so f and g need references of their own for the whole call.
DdNode* Quarl_bddAnd(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* Quarl_bddAndLimit(DecisionDiagramManager* manager, DdNode* f, DdNode* g,
                          unsigned int limit);
// Complementing a BDD only flips a pointer bit, so OR needs no recursion of its own: f OR g is NOT
// (NOT f AND NOT g), and NAND and NOR follow from AND in the same way.
DdNode* Quarl_bddOr(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* Quarl_bddNand(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* Quarl_bddNor(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* Quarl_bddXor(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
// The complement of XOR, which costs one bit flip on the result.
DdNode* Quarl_bddXnor(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
// Reads as implication: f is at most g when g holds wherever f does. The answer is a plain int, so
// there is no result to reference.
int Quarl_bddLeq(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
// The cube must be positive: a chain of regular nodes whose else children are zero, as
// quarlBddIsPositiveCube tests. For variables 1 and 3 in that order it is the node of 1 with the
// node of 3 as then child and zero as else child.
DdNode* Quarl_bddExistAbstract(DecisionDiagramManager* manager, DdNode* f, DdNode* cube);
// Follows from existential abstraction by complementing twice: for all x, f equals NOT (exists x,
// NOT f).
DdNode* Quarl_bddUnivAbstract(DecisionDiagramManager* manager, DdNode* f, DdNode* cube);
// Conjunction and quantification run in one recursion, so the whole of f AND g, often far larger
// than the result, is never built.
DdNode* Quarl_bddAndAbstract(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* cube);
DdNode* Quarl_bddAndAbstractLimit(DecisionDiagramManager* manager, DdNode* f, DdNode* g,
                                  DdNode* cube, unsigned int limit);
// x is a variable index. The result is the XOR of f with x = 1 and f with x = 0, true where x
// decides the value: for f = x AND y it is y.
DdNode* Quarl_bddBooleanDiff(DecisionDiagramManager* manager, DdNode* f, int x);
// Both operands must be cubes. A zero operand is not a cube and goes to the fatal-error callback.
DdNode* Quarl_bddCubeDiff(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
int Quarl_BddGetLowestVar(DecisionDiagramManager* manager, DdNode* f);

// ADDs over expression leaves. A leaf operator maps two leaf expressions
// (and the user data) to an expression, or null for failure; it must give the
// same expression for the same leaves whatever the user data.
typedef void* (*DdLeafOpFn)(void* first, void* second, void* user_data);
// The user data comes first here but last in DdLeafOpFn. Both parameters are void pointers, so the
// compiler accepts swapped arguments without a word.
typedef void (*DdLeafVisitorFn)(void* user_data, void* expression);
// Nonzero for a FAILURE expression.
typedef int (*DdLeafIsFailureFn)(void* expression);

// Leaf expression of the places where a partial ADD has no value. No
// expression node has this address; it is only ever compared.
extern void* const Quarl_UndefinedValue;

// The FAILURE test of ADD leaves, process-wide; none means no leaf is FAILURE.
void Quarl_SetFailureTest(DdLeafIsFailureFn isFailure);

// Two-operand entries of the computed table are keyed by the operator's address and the operands,
// with no room for userData. An operator whose result depended on it would be given answers
// computed for other data.
DdNode* Quarl_addApply(DecisionDiagramManager* manager, DdLeafOpFn op, DdNode* f, DdNode* g,
                       void* userData);
DdNode* Quarl_addAbstract(DecisionDiagramManager* manager, DdLeafOpFn op, DdNode* f, DdNode* cube,
                          void* userData);
DdNode* Quarl_addAnd(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
// Apart from TRUE and FALSE, a leaf may be FAILURE, as told by the test set with
// Quarl_SetFailureTest. quarlAddIsOtherLeaf picks out the remaining leaves, which have no truth
// value.
DdNode* Quarl_addOr(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* Quarl_addXor(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
// ADD references have no complement bit, so negation has to build new nodes down to the leaves,
// unlike the bit flip that is enough for a BDD.
DdNode* Quarl_addNot(DecisionDiagramManager* manager, DdNode* f);
void Quarl_addAccumulateAnd(DecisionDiagramManager* manager, DdNode** acc, DdNode* g);
DdNode* Quarl_addIfThen(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* Quarl_addElse(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* Quarl_addIfThenElse(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* Quarl_addIte(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* h);
// Shares quarlCubeDiffRecur with the BDD version, but its cubes end in the TRUE leaf and have the
// FALSE leaf as else children.
DdNode* Quarl_addCubeDiff(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
void Quarl_addWalkLeaves(DecisionDiagramManager* manager, DdLeafVisitorFn fn, DdNode* f,
                         void* userData);
// f must be a leaf: in an internal node the same storage holds the then child.
void* Quarl_add_value(DdNode* f);

// BDD and ADD conversions
DdNode* Quarl_BddToAdd(DecisionDiagramManager* manager, DdNode* f);
// A BDD shares its nodes with its complement; an ADD can't. The complement mark is pushed into
// both cofactors on the way down, as quarlGetBranches does, so one BDD node may become two ADD
// nodes.
DdNode* Quarl_BddTo01Add(DecisionDiagramManager* manager, DdNode* f);
DdNode* Quarl_addBddBooleanMap(DecisionDiagramManager* manager, DdNode* f);

// Composition, permutation and generalised cofactors
DdNode* Quarl_bddCompose(DecisionDiagramManager* manager, DdNode* f, DdNode* g, int v);
// Variable v is replaced by g, that is, where g holds the value is f with v = 1 and elsewhere f
// with v = 0. Since g may contain variables above v, the parts are joined by if-then-else and not
// simply by a node at v.
DdNode* Quarl_addCompose(DecisionDiagramManager* manager, DdNode* f, DdNode* g, int v);
// All variables are replaced at once. With {y, x} as the vector for (x, y), f(x, y) becomes f(y,
// x); two single compositions, x by y and then y by x, would give f(x, x). No length is passed, so
// the vector needs an entry for every variable.
DdNode* Quarl_bddVectorCompose(DecisionDiagramManager* manager, DdNode* f, DdNode** vector);
// The entry at i is the index that replaces variable i, so {1, 0} exchanges the first two
// variables. As no length is passed, the array must cover all variables.
DdNode* Quarl_bddPermute(DecisionDiagramManager* manager, DdNode* f, const int* permutation);
DdNode* Quarl_addPermute(DecisionDiagramManager* manager, DdNode* f, const int* permutation);
// x[i] and y[i] form the pairs to exchange, so both arrays need n entries.
DdNode* Quarl_bddSwapVariables(DecisionDiagramManager* manager, DdNode* f, DdNode** x, DdNode** y,
                               int n);
DdNode* Quarl_addSwapVariables(DecisionDiagramManager* manager, DdNode* f, DdNode** x, DdNode** y,
                               int n);
DdNode* Quarl_bddAdjPermuteX(DecisionDiagramManager* manager, DdNode* f, DdNode** x, int n);
// The map stays in the manager for later calls of Quarl_bddVarMap. A cached result keyed by f
// alone can't tell two maps apart, so entries made under one map don't hold under the next.
int Quarl_SetVarMap(DecisionDiagramManager* manager, DdNode** x, DdNode** y, int n);
DdNode* Quarl_bddVarMap(DecisionDiagramManager* manager, DdNode* f);
// The result agrees with f wherever c holds and is free elsewhere. For f = x AND y and c = x it is
// y: at x = 0 the care set is empty, so the other branch is taken for both.
DdNode* Quarl_bddConstrain(DecisionDiagramManager* manager, DdNode* f, DdNode* c);
DdNode* Quarl_bddRestrict(DecisionDiagramManager* manager, DdNode* f, DdNode* c);
DdNode* Quarl_addRestrict(DecisionDiagramManager* manager, DdNode* f, DdNode* c);
DdNode** Quarl_bddConstrainDecomp(DecisionDiagramManager* manager, DdNode* f);
// Looks for a small function between l and u, which requires that l implies u.
DdNode* Quarl_bddSqueeze(DecisionDiagramManager* manager, DdNode* l, DdNode* u);

// Essential variables, literal sets and cubes
struct DdTlcInfo {
    int* vars;          // two variable indices per clause
    // Packed into 64-bit words, so one word covers 32 clauses; 40 clauses need 80 bits and thus
    // two words.
    uint64_t* phases;   // two phase bits per clause
    unsigned int count; // number of clauses
};
// Essential literals are those that f implies; the result is their cube. For f = x AND (y OR z) it
// is x alone.
DdNode* Quarl_FindEssential(DecisionDiagramManager* manager, DdNode* f);
int Quarl_bddIsVarEssential(DecisionDiagramManager* manager, DdNode* f, int id, int phase);
// Keeps the literals that occur in both cubes with the same phase: x, NOT y, z and x, y, z give x,
// z.
DdNode* Quarl_bddLiteralSetIntersection(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* Quarl_LargestCube(DecisionDiagramManager* manager, DdNode* f, int* length);
// The cube must imply f. Literals are dropped as long as what is left still implies f.
DdNode* Quarl_bddMakePrime(DecisionDiagramManager* manager, DdNode* cube, DdNode* f);
DdNode* Quarl_Decreasing(DecisionDiagramManager* manager, DdNode* f, int i);
int Quarl_ReadIthClause(DdTlcInfo* tlc, int i, int* var1, int* var2, int* phase1, int* phase2);
void Quarl_tlcInfoFree(DdTlcInfo* tlc);

// Counting, supports, cubes and minterms
struct CubeGenerator;
int Quarl_DagSize(DdNode* f);
// nvars sets the size of the input space: f = x has 4 minterms over 3 variables. The double is
// exact up to 2^53 and can overflow for about a thousand variables or more.
double Quarl_CountMinterm(DecisionDiagramManager* manager, DdNode* f, int nvars);
double Quarl_Density(DecisionDiagramManager* manager, DdNode* f, int nvars);
DdNode* Quarl_Support(DecisionDiagramManager* manager, DdNode* f);
DdNode* Quarl_VectorSupport(DecisionDiagramManager* manager, DdNode** F, int n);
// The three cubes split the variables of both operands: for f = x AND y and g = y AND z, common is
// y, onlyF is x and onlyG is z.
int Quarl_ClassifySupport(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode** common,
                          DdNode** onlyF, DdNode** onlyG);
int Quarl_PrintMinterm(DecisionDiagramManager* manager, DdNode* f);
char* Quarl_PrintMintermString(DecisionDiagramManager* manager, DdNode* f, int* flag);
// Dumps of n diagrams: a DOT digraph, a BLIF model or its ".names" sections, a daVinci term
// list, DDcal equations, factored forms. Input names are indexed by variable index, output names
// by position; either array may be null. 1 on success, 0 on failure.
int Quarl_DumpDot(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                  const char** onames, FILE* fp);
int Quarl_DumpDaVinci(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                      const char** onames, FILE* fp);
int Quarl_DumpBlif(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                   const char** onames, const char* mname, FILE* fp);
// Takes no model name, since it writes only the ".names" sections and leaves the frame of the
// model to the caller.
int Quarl_DumpBlifBody(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                       const char** onames, FILE* fp);
int Quarl_DumpDDcal(DecisionDiagramManager* manager, int n, DdNode** f, const char** inames,
                    const char** onames, FILE* fp);
int Quarl_DumpFactoredForm(DecisionDiagramManager* manager, int n, DdNode** f,
                           const char** inames, const char** onames, FILE* fp);
CubeGenerator* Quarl_FirstCube(DecisionDiagramManager* manager, DdNode* f, int** cube,
                               void** value);
// The order of calls is first, then test with Quarl_IsGenEmpty, then next, and Quarl_GenFree at
// the end. Keep f referenced while the generator is in use, because it walks the nodes of the
// diagram between calls.
int Quarl_NextCube(CubeGenerator* gen, int** cube, void** value);
CubeGenerator* Quarl_FirstNode(DecisionDiagramManager* manager, DdNode* f, DdNode** node);
int Quarl_NextNode(CubeGenerator* gen, DdNode** node);
int Quarl_IsGenEmpty(CubeGenerator* gen);
int Quarl_GenFree(CubeGenerator* gen);
// No length is passed: the caller's buffer needs one character for every variable of the manager.
int Quarl_bddPickOneCube(DecisionDiagramManager* manager, DdNode* f, char* string);
int Quarl_bddPickOneCubeNR(DecisionDiagramManager* manager, DdNode* f, char* string);
DdNode* Quarl_bddPickOneMinterm(DecisionDiagramManager* manager, DdNode* f, DdNode** vars, int n);
DdNode* Quarl_bddPickOneMintermNR(DecisionDiagramManager* manager, DdNode* f, DdNode** vars, int n);
// No capacity is passed, so the caller must make result large enough for all the minterms of f
// over the n variables.
int Quarl_PickAllTerms(DecisionDiagramManager* manager, DdNode* f, DdNode** vars, int n,
                       DdNode** result);
// The array holds variable indices, not levels, so a cube can be described without knowing the
// current order.
DdNode* Quarl_IndicesToCube(DecisionDiagramManager* manager, const int* array, int n);
long Quarl_Random(void);
// No manager is involved, so the generator is shared by the whole process, and random reordering
// in one manager can shift the sequence another one sees.
void Quarl_Srandom(long seed);
double Quarl_AverageDistance(DecisionDiagramManager* manager);
void Quarl_PrintVersion(FILE* stream);

// Not provided by this package: each ends the process.
DdNode* Quarl_bddXorExistAbstract(DecisionDiagramManager* manager, DdNode* f, DdNode* g,
                                  DdNode* cube);
// The functions of this section never reach their return: quarlNotProvided is marked noreturn.
// Testing the result for null is no protection, so the call itself has to be avoided.
int Quarl_bddVarIsDependent(DecisionDiagramManager* manager, DdNode* f, DdNode* var);
DdNode* Quarl_bddIteConstant(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* h);
DdNode* Quarl_bddIntersect(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* Quarl_addCmpl(DecisionDiagramManager* manager, DdNode* f);
DdNode* Quarl_addIteConstant(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* h);
DdNode* Quarl_addEvalConst(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
int Quarl_addLeq(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
// A threshold needs an order on leaf values, and the leaf callbacks given to Quarl_Init define
// none.
DdNode* Quarl_addBddThreshold(DecisionDiagramManager* manager, DdNode* f, void* value);
DdNode* Quarl_addBddStrictThreshold(DecisionDiagramManager* manager, DdNode* f, void* value);
DdNode* Quarl_addBddInterval(DecisionDiagramManager* manager, DdNode* f, void* lower, void* upper);
DdNode* Quarl_addBddIthBit(DecisionDiagramManager* manager, DdNode* f, int bit);
DdNode* Quarl_addBddPattern(DecisionDiagramManager* manager, DdNode* f);
DdNode* Quarl_bddTransfer(DecisionDiagramManager* source, DecisionDiagramManager* destination,
                          DdNode* f);
DdNode* Quarl_bddNPAnd(DecisionDiagramManager* manager, DdNode* f, DdNode* c);
DdNode* Quarl_addConstrain(DecisionDiagramManager* manager, DdNode* f, DdNode* c);
DdNode** Quarl_bddCharToVect(DecisionDiagramManager* manager, DdNode* f);
DdNode* Quarl_bddLICompaction(DecisionDiagramManager* manager, DdNode* f, DdNode* c);
DdNode* Quarl_bddMinimize(DecisionDiagramManager* manager, DdNode* f, DdNode* c);
DdNode* Quarl_SubsetCompress(DecisionDiagramManager* manager, DdNode* f, int nvars, int threshold);
DdNode* Quarl_SupersetCompress(DecisionDiagramManager* manager, DdNode* f, int nvars,
                               int threshold);
DdNode* Quarl_Cofactor(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
// The one function here with a DdTlcInfo as its result. As it ends the process, a record for
// Quarl_ReadIthClause has to be filled in by the caller.
DdTlcInfo* Quarl_FindTwoLiteralClauses(DecisionDiagramManager* manager, DdNode* f);
int Quarl_PrintTwoLiteralClauses(DecisionDiagramManager* manager, DdNode* f, char** names,
                                 FILE* stream);
DdNode* Quarl_Eval(DecisionDiagramManager* manager, DdNode* f, int* inputs);
DdNode* Quarl_ShortestPath(DecisionDiagramManager* manager, DdNode* f, int* weight, int* support,
                           int* length);
int Quarl_ShortestLength(DecisionDiagramManager* manager, DdNode* f, int* weight);
DdNode* Quarl_Increasing(DecisionDiagramManager* manager, DdNode* f, int i);
int Quarl_EquivDC(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* d);
int Quarl_bddLeqUnless(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* d);
int Quarl_bddPrintCover(DecisionDiagramManager* manager, DdNode* l, DdNode* u);
int Quarl_PrintDebug(DecisionDiagramManager* manager, DdNode* f, int n, int pr);
double Quarl_EstimateCofactor(DecisionDiagramManager* manager, DdNode* f, int i, int phase);
int Quarl_EstimateCofactorSimple(DdNode* node, int i);
int Quarl_SharingSize(DdNode** nodeArray, int n);
double Quarl_CountPath(DdNode* f);
double Quarl_CountPathsToNonZero(DdNode* f);
// For the variables of f use Quarl_Support, which gives them as a cube.
int* Quarl_SupportIndex(DecisionDiagramManager* manager, DdNode* f);
int Quarl_SupportSize(DecisionDiagramManager* manager, DdNode* f);
int* Quarl_VectorSupportIndex(DecisionDiagramManager* manager, DdNode** F, int n);
int Quarl_VectorSupportSize(DecisionDiagramManager* manager, DdNode** F, int n);
int Quarl_CountLeaves(DdNode* f);
DdNode** Quarl_bddPickArbitraryMinterms(DecisionDiagramManager* manager, DdNode* f, DdNode** vars,
                                        int n, int k);
DdNode* Quarl_SubsetWithMaskVars(DecisionDiagramManager* manager, DdNode* f, DdNode** vars,
                                 int nvars, DdNode** maskVars, int mvars);
// Cube generators come from Quarl_FirstCube and Quarl_FirstNode instead.
CubeGenerator* Quarl_FirstPrime(DecisionDiagramManager* manager, DdNode* l, DdNode* u, int** cube);
int Quarl_NextPrime(CubeGenerator* gen, int** cube);
// For a cube of positive literals, Quarl_IndicesToCube does the work from variable indices.
DdNode* Quarl_bddComputeCube(DecisionDiagramManager* manager, DdNode** vars, int* phase, int n);
DdNode* Quarl_addComputeCube(DecisionDiagramManager* manager, DdNode** vars, int* phase, int n);
DdNode* Quarl_CubeArrayToBdd(DecisionDiagramManager* manager, int* array);
int Quarl_BddToCubeArray(DecisionDiagramManager* manager, DdNode* cube, int* array);

#endif
