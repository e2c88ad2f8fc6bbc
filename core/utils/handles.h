/*
 * Gives pointer names to structs that are declared but not defined here, so headers can pass the
 * pointers around while code that reads the fields needs the defining header. For example,
 * ErrorMgr_TAG is completed in core/utils/error_mgr_private.h.
 */
#ifndef CORE_UTILS_HANDLES_H
#define CORE_UTILS_HANDLES_H

// Opaque handles of library types that the runtime passes around without needing their
// definitions. Each type is defined by its own package as `struct X_TAG`.

typedef struct BrannocEnv_TAG* BrannocEnv_ptr;
typedef struct node_TAG* node_ptr;
typedef struct NodeMgr_TAG* NodeMgr_ptr;
typedef struct MasterPrinter_TAG* MasterPrinter_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct OStream_TAG* OStream_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;
typedef struct Logger_TAG* Logger_ptr;
typedef struct UStringMgr_TAG* UStringMgr_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;
// A const in front of such a name, as in "const ErrorMgr_ptr self", makes the pointer constant and
// not the record it points to.
typedef struct ErrorMgr_TAG* ErrorMgr_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct PropDb_TAG* PropDb_ptr;
typedef struct Prop_Rewriter_TAG* Prop_Rewriter_ptr;
typedef struct DDMgr_TAG* DDMgr_ptr;
typedef struct TraceMgr_TAG* TraceMgr_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct SymbLayer_TAG* SymbLayer_ptr;
typedef struct SymbType_TAG* SymbType_ptr;
typedef struct TypeChecker_TAG* TypeChecker_ptr;
typedef struct ResolveSymbol_TAG* ResolveSymbol_ptr;
typedef struct NodeAnonymizerBase_TAG* NodeAnonymizerBase_ptr;
// add_ptr and bdd_ptr are the same type to the compiler, so mixing them up raises no type error.
typedef struct DdNode* add_ptr;
typedef struct DdNode* bdd_ptr;
typedef struct BaseEnc_TAG* BaseEnc_ptr;
typedef struct BoolEncClient_TAG* BoolEncClient_ptr;
typedef struct BoolEnc_TAG* BoolEnc_ptr;
typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct VarsHandler_TAG* VarsHandler_ptr;
typedef struct OrdGroups_TAG* OrdGroups_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;
typedef struct PredicateExtractor_TAG* PredicateExtractor_ptr;
typedef struct st_table* hash_ptr;
typedef struct Set_TAG* Set_t;
typedef struct Trace_TAG* Trace_ptr;
typedef struct TraceStep_TAG* TraceIter;
typedef struct TraceOpt_TAG* TraceOpt_ptr;
// The fixed underlying type is what allows an enum to be declared before its definition, which
// must name int as well.
enum TraceType : int;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct BddFsm_TAG* BddFsm_ptr;
typedef struct Cluster_TAG* Cluster_ptr;
typedef struct ClusterList_TAG* ClusterList_ptr;
typedef struct ParserIdList_TAG* ParserIdList_ptr;
typedef struct BeEnc_TAG* BeEnc_ptr;
typedef struct BeFsm_TAG* BeFsm_ptr;
typedef struct BoolSexpFsm_TAG* BoolSexpFsm_ptr;

#endif
