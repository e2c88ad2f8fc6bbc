// SMT-LIB files through the SMT encoder: formulas read into its environment and decoded,
// expressions translated and written.

#include "addons/src/addons/zentrov/enc/ZentEnc_private.h"

#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "core/cinit/brannoc_env.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"

#include <vector>

namespace {

// A failed write leaves the solver's message on the error stream; the caller gets the code.
int report_write(ZentEnc_ptr self, int result) {
    if (result != 0) {
        auto streams =
            (StreamMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_STREAM_MANAGER);
        zent_print_last_error(StreamMgr_get_error_stream(streams), self->env);
    }
    return result;
}

} // namespace

// Decoding ends in ZentEnc_term_to_untimed_expr, so a variable in the formula is only accepted if
// the encoder can map it back to a declared variable and time; decode_variable stops with an
// internal error on one that it cannot map.
node_ptr ZentEnc_read_smt_formula(ZentEnc_ptr self, FILE* file, bool smtlib2) {
    zent_term term =
        smtlib2 ? zent_from_smtlib2_file(self->env, file) : zent_from_smtlib1_file(self->env, file);
    if (ZENT_ERROR_TERM(term)) {
        // The solver may have no message to give, so a fixed text stands in for a null one.
        const char* message = zent_last_error_message(self->env);
        ErrorMgr_rpterr(
            (ErrorMgr_ptr)BrannocEnv_get_value(zent_enc_lib_env(self), ENV_ERROR_MANAGER),
            "ZentEnc_read_smt_formula: %s", message != nullptr ? message : "unreadable formula");
    }
    return ZentEnc_term_to_untimed_expr(self, term);
}

int ZentEnc_write_smt_formula(ZentEnc_ptr self, node_ptr expr, const char* name, FILE* file) {
    zent_term term = ZentEnc_expr_to_term(self, expr);
    // The name becomes an SMT-LIB comment line ahead of the formula; a null name leaves that
    // comment blank. ZentEnc_dump_expr writes the same form without this line.
    fprintf(file, ";; %s\n", name != nullptr ? name : "");
    return report_write(self, zent_to_smtlib1_file(self->env, term, file));
}

// The solver is told to read terms.size() names, so names needs one entry per expression, with
// names[i] labelling exprs[i].
int ZentEnc_write_smt_formulas(ZentEnc_ptr self, int count, const node_ptr* exprs,
                               const char* const* names, FILE* file) {
    std::vector<zent_term> terms;
    // A negative count is clamped before the conversion to size_t, where -1 would become a huge
    // reservation. The loop then runs zero times and an empty list is written.
    terms.reserve(count > 0 ? (size_t)count : 0);
    for (int i = 0; i < count; ++i) {
        terms.push_back(ZentEnc_expr_to_term(self, exprs[i]));
    }
    return report_write(
        self, zent_named_list_to_smtlib2_file(self->env, terms.size(), names, terms.data(), file));
}

int ZentEnc_dump_expr(ZentEnc_ptr self, node_ptr expr, FILE* file) {
    zent_term term = ZentEnc_expr_to_term(self, expr);
    return report_write(self, zent_to_smtlib1_file(self->env, term, file));
}
