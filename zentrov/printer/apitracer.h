// The interface through which an environment records the calls made on it.
#ifndef ZENTROV_PRINTER_APITRACER_H
#define ZENTROV_PRINTER_APITRACER_H

#include "zentrov/terms/datatype.h"
#include "zentrov/terms/symbol.h"
#include "zentrov/terms/term.h"

#include <utility>
#include <vector>

namespace zent {

// Receives the calls made on an environment, one hook per kind of call, so the caller need not
// know how the record is kept. Every hook returns nothing, so an implementation has no result to
// hand back. Types, symbols and terms arrive as pointers to const.
class ApiTracer {
public:
    // An assumption of a check: the atom and whether it is negated.
    using Assumption = std::pair<const Term*, bool>;

    // Virtual because an implementation may finish its output in its destructor, as CApiTracer
    // does, and deletion through this base must reach it.
    virtual ~ApiTracer() = default;

    virtual void trace_type_declaration(const DataType* type) = 0;
    virtual void trace_symbol_declaration(const Symbol* symbol) = 0;
    virtual void trace_push_backtrack_point() = 0;
    virtual void trace_pop_backtrack_point() = 0;
    virtual void trace_assert_formula(const Term* formula) = 0;
    virtual void trace_check() = 0;
    virtual void trace_check_allsat(const std::vector<const Term*>& important) = 0;
    virtual void trace_check_with_assumptions(const std::vector<Assumption>& assumptions) = 0;
    virtual void trace_reset_assertions() = 0;
    virtual void trace_new_interpolation_group() = 0;
    virtual void trace_set_interpolation_group(int group) = 0;
    virtual void trace_get_interpolant(const std::vector<int>& groups_of_a) = 0;
    virtual void trace_get_unsat_core() = 0;
    virtual void trace_get_unsat_assumptions() = 0;
    virtual void trace_get_model() = 0;
    virtual void trace_get_model_value(const Term* term) = 0;
};

} // namespace zent

#endif
