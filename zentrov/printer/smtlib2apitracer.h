// Records the calls made on an environment as an SMT-LIB 2 script.
#ifndef ZENTROV_PRINTER_SMTLIB2APITRACER_H
#define ZENTROV_PRINTER_SMTLIB2APITRACER_H

#include "zentrov/printer/apitracer.h"
#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/printer/termprinter.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/configurationsetter.h"
#include "zentrov/utils/hashmap.h"

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zent {

// Every command is flushed at once. With global declarations every subterm
// is defined once for the life of the tracer as ".<id>"; with scoped ones
// the declarations made inside a scope are forgotten when it is popped and
// every assertion binds its subterms locally.
class SmtLib2ApiTracer : public ApiTracer {
public:
    // Writes each option as (set-option :config "key=value"), leaving out
    // the tracing options themselves.
    class TraceConfigPrinter : public ConfigurationSetter::ConfigEntryPrinter {
    public:
        void print(std::ostream& out, const std::string& key, bool value) const override;
        void print(std::ostream& out, const std::string& key, int value) const override;
        void print(std::ostream& out, const std::string& key, unsigned int value) const override;
        void print(std::ostream& out, const std::string& key, double value) const override;
        void print(std::ostream& out, const std::string& key,
                   const std::string& value) const override;
    };

    // config may be null (default number formats, no option dump); neither
    // it, the manager nor the stream is owned. Writes the header.
    SmtLib2ApiTracer(const Configuration* config, TermManager* term_manager, std::ostream& out,
                     bool global_decls, bool dump_config);
    ~SmtLib2ApiTracer() override;

    SmtLib2ApiTracer(const SmtLib2ApiTracer&) = delete;
    SmtLib2ApiTracer& operator=(const SmtLib2ApiTracer&) = delete;

    void trace_type_declaration(const DataType* type) override;
    void trace_symbol_declaration(const Symbol* symbol) override;
    void trace_push_backtrack_point() override;
    void trace_pop_backtrack_point() override;
    void trace_assert_formula(const Term* formula) override;
    void trace_check() override;
    void trace_check_allsat(const std::vector<const Term*>& important) override;
    void trace_check_with_assumptions(const std::vector<Assumption>& assumptions) override;
    void trace_reset_assertions() override;
    void trace_new_interpolation_group() override;
    void trace_set_interpolation_group(int group) override;
    void trace_get_interpolant(const std::vector<int>& groups_of_a) override;
    void trace_get_unsat_core() override;
    void trace_get_unsat_assumptions() override;
    void trace_get_model() override;
    void trace_get_model_value(const Term* term) override;

    // The symbols and types of term that still need a declaration.
    void find_symbols_and_types_to_declare(const Term* term, TermPrinter::SymbolSet& symbols,
                                           TermPrinter::TypeSet& types);
    // Writes the definitions that term still lacks.
    void do_print_formula(const Term* term);
    void do_print_config(const Configuration& config);

private:
    // ".<id>" with global declarations, else the term written out.
    void print_reference(const Term* term);

    TermManager* term_manager;
    std::ostream& out;
    // The number formats of the configuration, kept so that the printer
    // does not depend on the caller's record.
    Configuration::Printer printer_settings;
    SmtLib2TermPrinter printer;
    TermPrinter::SymbolSet declared_symbols;
    std::vector<const Symbol*> symbol_stack;
    TermPrinter::TypeSet declared_types;
    std::vector<const DataType*> type_stack;
    TermPrinter::SymbolSet symbols_to_declare;
    TermPrinter::TypeSet types_to_declare;
    int current_group;
    bool global_decls;
    hsh::HashSet<const Term*> defined_terms;
    std::vector<const Term*> work_stack;
    std::ostringstream definition;
    std::vector<std::pair<const Term*, std::string>> pending_definitions;
    // With global declarations: the terms of earlier assertions, whose
    // symbols and types are all declared, so that later walks skip them;
    // and the terms of the current walk.
    hsh::HashSet<const Term*> covered_terms;
    std::vector<const Term*> walked_terms;
    // Lent to the walks, which leave every mark clear.
    std::vector<bool> visit_marks;
};

} // namespace zent

#endif
