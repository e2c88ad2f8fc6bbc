// The decision-diagram manager of an environment: the package manager with expression leaves and
// the callbacks through which the package prints leaves and reports leaf problems.

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd_private.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object_private.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

namespace {

const unsigned int UNIQUE_SLOTS = 256;
const unsigned int CACHE_SLOTS = 262144;

// The user data of each callback is the environment that DDMgr_create gives to Quarl_Init as its
// last argument.
BrannocEnv_ptr callback_environment(void* user_data) {
    return (BrannocEnv_ptr)user_data;
}

MasterPrinter_ptr wff_printer(BrannocEnv_ptr env) {
    return (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
}

ErrorMgr_ptr error_manager(BrannocEnv_ptr env) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
}

void print_leaf(DecisionDiagramManager*, FILE* stream, void* leaf, void* user_data) {
    print_node(wff_printer(callback_environment(user_data)), stream, NODE_PTR(leaf));
}

char* sprint_leaf(DecisionDiagramManager*, void* leaf, void* user_data) {
    return sprint_node(wff_printer(callback_environment(user_data)), NODE_PTR(leaf));
}

void report_type_error(DecisionDiagramManager*, FILE* stream, void* leaf, void* user_data) {
    BrannocEnv_ptr env = callback_environment(user_data);
    ErrorMgr_ptr errors = error_manager(env);
    ErrorMgr_start_parsing_err(errors);
    std::fprintf(stream, "\ntype error: value = ");
    print_node(wff_printer(env), stream, NODE_PTR(leaf));
    std::fprintf(stream, "\nExpected a boolean expression\n");
    ErrorMgr_finish_parsing_err(errors);
}

void report_fatal_error(DecisionDiagramManager*, FILE* stream, const char* message,
                        void* user_data) {
    ErrorMgr_ptr errors = error_manager(callback_environment(user_data));
    ErrorMgr_start_parsing_err(errors);
    std::fprintf(stream, "\nFatal error: %s\n", message);
    ErrorMgr_finish_parsing_err(errors);
}

void dd_mgr_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = (DDMgr_ptr)object;
    // The package manager goes first, while self can still be read for its pointer; the memory of
    // self goes last.
    Quarl_Quit(self->dd);
    env_object_deinit(ENV_OBJECT(self));
    MMfree(self);
}

} // namespace

DDMgr_ptr DDMgr_create(BrannocEnv_ptr env) {
    auto self = (DDMgr_ptr)MMalloc(sizeof(DDMgr));
    env_object_init(ENV_OBJECT(self), env);
    // DDMgr_destroy reaches dd_mgr_finalize through this pointer, by way of Object_destroy.
    OBJECT(self)->finalize = dd_mgr_finalize;
    auto exprs = (ExprMgr_ptr)BrannocEnv_get_value(env, ENV_EXPR_MANAGER);
    // The constants of the package are expression nodes, with the numbers 0 and 1 kept apart from
    // false and true.
    self->dd = Quarl_Init(0, 0, UNIQUE_SLOTS, CACHE_SLOTS, 0, ExprMgr_number(exprs, 0),
                          ExprMgr_number(exprs, 1), ExprMgr_false(exprs), ExprMgr_true(exprs),
                          print_leaf, sprint_leaf, report_type_error, report_fatal_error, env);
    if (self->dd == nullptr) {
        // The object is taken apart by hand, because dd_mgr_finalize would hand the null manager
        // to Quarl_Quit. The error manager is then fetched from env, as self is already freed.
        env_object_deinit(ENV_OBJECT(self));
        MMfree(self);
        ErrorMgr_rpterr(error_manager(env), "init_dd_package: Unable to initialize the manager.");
    }
    return self;
}

void DDMgr_destroy(DDMgr_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

DecisionDiagramManager* DDMgr_get_dd_manager(const DDMgr_ptr self) {
    return self->dd;
}

BrannocEnv_ptr dd_environment(const DDMgr_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

ErrorMgr_ptr dd_error_manager(const DDMgr_ptr self) {
    return error_manager(dd_environment(self));
}

OptsHandler_ptr dd_options(const DDMgr_ptr self) {
    return (OptsHandler_ptr)BrannocEnv_get_value(dd_environment(self), ENV_OPTS_HANDLER);
}

Logger_ptr dd_logger(const DDMgr_ptr self) {
    return (Logger_ptr)BrannocEnv_get_value(dd_environment(self), ENV_LOGGER);
}

void dd_report(DDMgr_ptr self, const char* message) {
    // The message goes through "%s" so that a percent sign in it is printed as it stands.
    ErrorMgr_rpterr(dd_error_manager(self), "%s", message);
}

// Turns a result of the package into one that the caller holds a reference to and has to give
// back. A null result is reported with the message.
DdNode* dd_referenced(DDMgr_ptr self, DdNode* result, const char* message) {
    if (result == nullptr) {
        dd_report(self, message);
    }
    Quarl_Ref(result);
    return result;
}

// Pauses can nest: an inner one finds reordering already off, records that, and so does not switch
// it on again while the outer one still needs it off.
DdReorderingPause::DdReorderingPause(DDMgr_ptr dd) : dd_(dd), method_(0) {
    was_on_ = Quarl_ReorderingStatus(dd->dd, &method_);
    if (was_on_) {
        Quarl_AutodynDisable(dd->dd);
    }
}

// Restores the method that was active before. Clearing was_on_ makes a second call do nothing.
void DdReorderingPause::resume() {
    if (was_on_) {
        Quarl_AutodynEnable(dd_->dd, method_);
        was_on_ = 0;
    }
}
