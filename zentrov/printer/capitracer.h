// Records the calls made on an environment as a C program over the flat API.
#ifndef ZENTROV_PRINTER_CAPITRACER_H
#define ZENTROV_PRINTER_CAPITRACER_H

#include "zentrov/printer/apitracer.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/configurationsetter.h"
#include "zentrov/utils/hashmap.h"

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zent {

// The program's beginning is written by the constructor, one group of statements per traced
// call, and the end of main by the destructor. Every subterm, type and declared symbol gets
// one C variable for the life of the tracer.
class CApiTracer : public ApiTracer {
public:
    // Writes each option as a zent_set_option call, leaving out the tracing options.
    class TraceConfigPrinter : public ConfigurationSetter::ConfigEntryPrinter {
    public:
        void print(std::ostream& out, const std::string& key, bool value) const override;
        void print(std::ostream& out, const std::string& key, int value) const override;
        void print(std::ostream& out, const std::string& key, unsigned int value) const override;
        void print(std::ostream& out, const std::string& key, double value) const override;
        void print(std::ostream& out, const std::string& key,
                   const std::string& value) const override;

    private:
        std::string indent = "    ";
    };

    // config may be null; neither it, the manager nor the stream is owned.
    CApiTracer(const Configuration* config, TermManager* term_manager, std::ostream& out,
               bool dump_config);
    ~CApiTracer() override;

    CApiTracer(const CApiTracer&) = delete;
    CApiTracer& operator=(const CApiTracer&) = delete;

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

    // A C string literal of the text.
    static std::string c_string(const std::string& text);

private:
    void print_header(const Configuration* config);
    void print_footer();
    // Writes the statements that build term and its subterms not built yet.
    void do_print_formula(const Term* term);
    // The variable of the type, queueing the statements of it and its components.
    std::string do_get_type(const DataType* type);
    // The flat-API call text (complete or open) that builds a term with the symbol.
    std::string do_get_str(const Symbol* symbol);
    // Queues the declaration of a symbol met while building terms.
    void queue_declaration(const Symbol* symbol);
    void flush_type_statements();

    // A term statement, the symbol whose declaration it needs first (or null) and the
    // statements that must come right before it.
    struct TermStatement {
        const Term* term;
        const Symbol* declared;
        std::string text;
    };

    TermManager* term_manager;
    std::ostream& out;
    std::vector<const Term*> work_stack;
    std::vector<TermStatement> pending_terms;
    std::vector<std::pair<const Symbol*, std::string>> pending_declarations;
    hsh::HashSet<const Symbol*> declared_symbols;
    hsh::HashMap<const DataType*, std::string> type_variables;
    int next_type_number;
    std::vector<std::string> pending_types;
    hsh::HashSet<const Term*> defined_terms;
    std::ostringstream text;
};

} // namespace zent

#endif
