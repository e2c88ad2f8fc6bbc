#ifndef CORE_DD_DD_PRIVATE_H
#define CORE_DD_DD_PRIVATE_H

// The manager's record and the helpers its operation families share.

#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/utils/object.h"

#include <cstdint>

typedef struct DDMgr_TAG {
    EnvObject __parent__;
    DecisionDiagramManager* dd; // owned
} DDMgr;

BrannocEnv_ptr dd_environment(const DDMgr_ptr self);
ErrorMgr_ptr dd_error_manager(const DDMgr_ptr self);
OptsHandler_ptr dd_options(const DDMgr_ptr self);
Logger_ptr dd_logger(const DDMgr_ptr self);

// Reports the message through the error manager (ErrorMgr_rpterr); does not return.
[[noreturn]] void dd_report(DDMgr_ptr self, const char* message);
// The referenced result, or the report of the message when the package gave null.
DdNode* dd_referenced(DDMgr_ptr self, DdNode* result, const char* message);

inline DdNode* dd_regular(DdNode* f) {
    return (DdNode*)((uintptr_t)f & ~(uintptr_t)1);
}
inline DdNode* dd_complement(DdNode* f) {
    return (DdNode*)((uintptr_t)f ^ (uintptr_t)1);
}
inline bool dd_is_complement(DdNode* f) {
    return ((uintptr_t)f & (uintptr_t)1) != 0;
}
inline bool dd_is_constant(DdNode* f) {
    return dd_regular(f)->index == CONST_INDEX;
}

// Switches automatic reordering off and restores the former status on every way out.
class DdReorderingPause {
public:
    explicit DdReorderingPause(DDMgr_ptr dd);
    ~DdReorderingPause() { resume(); }
    DdReorderingPause(const DdReorderingPause&) = delete;
    DdReorderingPause& operator=(const DdReorderingPause&) = delete;
    // Restores the former status now; later calls do nothing.
    void resume();

private:
    DDMgr_ptr dd_;
    int was_on_;
    int method_;
};

#endif
