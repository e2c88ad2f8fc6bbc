/*
 * Puts two deadlines and one error handler in place for a scope, and undoes them when the scope
 * ends.
 */
#include "src/analysis/search_deadline.h"

#include "core/cinit/brannoc_env.h"
#include "core/utils/error_mgr.h"
#include "expression_api/environment.h"
#include "expression_api/manager.h"
#include "src/utils/time_limit.h"

namespace tarnwick {

namespace {

// Start 10 with limit 5 gives 15; limit 0 gives 10, a deadline already due; limit -1 gives -1,
// meaning none.
double deadline_of(double start, double time_limit) {
    return time_limit >= 0.0 ? start + time_limit : -1.0;
}

} // namespace

SearchDeadline::SearchDeadline(double start, double time_limit)
    : checker_before_(vostrel::set_deadline(deadline_of(start, time_limit))) {
    brannoc::EnvironmentImpl* environment = brannoc::Manager::environment();
    // With errors_ left null, the destructor restores the checker's deadline alone.
    if (environment == nullptr) {
        return;
    }
    errors_ = static_cast<ErrorMgr_ptr>(
        BrannocEnv_get_value(environment->get_brannoc_environment(), ENV_ERROR_MANAGER));
    library_before_ = ErrorMgr_get_deadline(errors_);
    ErrorMgr_set_deadline(errors_, deadline_of(start, time_limit));
    ErrorMgr_new_long_jmp(errors_);
    handler_open_ = true;
}

SearchDeadline::~SearchDeadline() {
    if (errors_ != nullptr) {
        // After caught() the handler is already gone, and another cancel would hit an outer one.
        if (handler_open_) {
            ErrorMgr_cancel_long_jmp(errors_);
        }
        ErrorMgr_set_deadline(errors_, library_before_);
    }
    vostrel::set_deadline(checker_before_);
}

void SearchDeadline::caught(const BrannocError& error) {
    // Cleared first, because the report below leaves this function by a throw.
    handler_open_ = false;
    if (!error.interrupted()) {
        // A null format passes the error on without a message of its own.
        ErrorMgr_rpterr(errors_, nullptr);
    }
}

} // namespace tarnwick
