#include "expression_api/itp_constraint.h"

#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "core/cinit/brannoc_env.h"
#include "core/utils/error_mgr.h"
#include "expression_api/expression_builder.h"

#include <cstdio>
#include <string>
#include <vector>

namespace brannoc {

namespace {

// The asserted formulas, each on its own line, after the heading of a failed extraction.
void write_asserted_formulas(zent_env solver) {
    std::fputs(
        "Zentrov returned an error in interpolants extraction, the asserted formulas were:\n",
        stdout);
    std::fflush(stdout);
    size_t count = 0;
    zent_term* formulas = zent_get_asserted_formulas(solver, &count);
    for (size_t i = 0; formulas != nullptr && i < count; ++i) {
        if (zent_to_zent_file(stdout, formulas[i]) != 0) {
            // No writer of the solver's own format: its term text says the same.
            char* text = zent_term_repr(formulas[i]);
            std::fputs(text != nullptr ? text : "", stdout);
            zent_free(text);
        }
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    zent_free(formulas);
}

} // namespace

ItpConstraint* ItpConstraint::new_itp_constraint(Environment& env) {
    return new ItpConstraintImpl(env);
}

ItpConstraintImpl::ItpConstraintImpl(Environment& env) : ConstraintImpl(env, true) {
    get_environment().configure_zentrov_encoder_for_interpolants(get_zentrov_encoder());
}

int ItpConstraintImpl::create_itp_group() {
    return zent_create_itp_group(ZentEnc_get_environment(get_zentrov_encoder()));
}

bool ItpConstraintImpl::set_current_itp_group(Environment&, int group) {
    return zent_set_itp_group(ZentEnc_get_environment(get_zentrov_encoder()), group) == 0;
}

Expression* ItpConstraintImpl::interpolant(const std::vector<int>& groups_of_a) {
    zent_env solver = ZentEnc_get_environment(get_zentrov_encoder());
    std::vector<int> groups(groups_of_a);
    zent_term result = zent_get_interpolant(solver, groups.data(), groups.size());
    if (ZENT_ERROR_TERM(result)) {
        // An extraction the deadline stopped is the library's interruption, not a failure.
        ZentEnc_interrupt_when_out_of_time(get_zentrov_encoder());
        // The error term is never decoded: the refinement has no interpolant to go on with.
        const char* message = zent_last_error_message(solver);
        std::string reason =
            message != nullptr && message[0] != '\0' ? message : "no solver message";
        write_asserted_formulas(solver);
        auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(
            get_environment().get_brannoc_environment(), ENV_ERROR_MANAGER);
        ErrorMgr_internal_error(errors, "interpolant extraction failed: %s", reason.c_str());
    }
    node_ptr timed = ZentEnc_term_to_timed_expr(get_zentrov_encoder(), result);
    return ExpressionBuilder::get_instance().new_ScalarExpressionImpl(timed);
}

} // namespace brannoc
