// The SMT-LIB 2 script reader: the callbacks of the grammar and the reader
// that turns a script into one formula.
#ifndef ZENTROV_PARSER_SMTLIB2PARSER_H
#define ZENTROV_PARSER_SMTLIB2PARSER_H

#include "zentrov/parser/parserinterface.h"
#include "zentrov/parser/smtlibtermparser.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/qnumber.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zent {

// What the grammar reports, bottom-up and left to right. Texts handed over
// as char* belong to the grammar and are released after the call returns.
class SmtLib2AbstractParser {
public:
    using Attribute = std::pair<std::string, std::string>;
    using AttributeList = std::vector<Attribute>;
    using SortMap = hsh::HashMap<const DataType*, const DataType*>;

    // A sort constructor: a body over the placeholder sorts 1 .. arity.
    class ParametricDataType {
    public:
        ParametricDataType() : mgr(nullptr), body(nullptr), arity(0) {}
        ParametricDataType(TermManager* mgr, const DataType* body, std::size_t arity)
            : mgr(mgr), body(body), arity(arity) {}

        // The body with every key of map replaced by its value.
        const DataType* instantiate(const SortMap& map) const;

        TermManager* mgr;
        const DataType* body;
        std::size_t arity;
    };

    virtual ~SmtLib2AbstractParser();

    virtual void set_logic(const std::string& logic) = 0;
    virtual void declare_sort(const std::string& name, std::size_t arity) = 0;
    virtual void define_sort(const std::string& name, const std::vector<const DataType*>& params,
                             const DataType* body) = 0;
    virtual void declare_function(const std::string& name, const DataType* sort) = 0;
    virtual void define_function(const std::string& name, const DataType* sort,
                                 const Term* value) = 0;
    virtual void define_function(const std::string& name, const std::vector<const Term*>& params,
                                 const DataType* sort, const Term* body) = 0;
    virtual void push(int n) = 0;
    virtual void pop(int n) = 0;
    virtual void assert_formula(const Term* t) = 0;
    virtual void check_sat() = 0;
    virtual void get_assertions() = 0;
    virtual void get_unsat_core() = 0;
    virtual void get_proof() = 0;
    // A value true or false comes as a bool, a numeral as an int, a decimal (or the symbol none)
    // as a double, any other symbol or a string as text.
    virtual void set_option(const std::string& keyword, const std::string& value) = 0;
    virtual void set_option(const std::string& keyword, int value) = 0;
    virtual void set_option(const std::string& keyword, double value) = 0;
    virtual void set_option(const std::string& keyword, bool value) = 0;
    virtual void get_info(const std::string& keyword) = 0;
    virtual void set_info(const std::string& keyword, const std::string& value) = 0;
    virtual void get_assignment() = 0;
    virtual void get_model() = 0;
    virtual void get_value(const std::vector<char*>& texts) = 0;
    virtual void exit() = 0;
    virtual void get_interpolant(const std::vector<char*>& texts) = 0;
    virtual void check_allsat(const std::vector<const Term*>& terms) = 0;
    virtual void check_sat_assumptions(const std::vector<const Term*>& terms) = 0;
    virtual void get_unsat_assumptions() = 0;
    virtual void reset_assertions() = 0;
    virtual void generic_command(const std::string& name) = 0;
    virtual void generic_command(const std::string& name, const std::vector<char*>& texts) = 0;
    virtual void handle_error(const char* message) = 0;
    virtual void push_let_namespace() = 0;
    virtual void pop_let_namespace() = 0;
    virtual const Term* make_term(const std::string& name, const DataType* sort) = 0;
    virtual const Term* make_term(const std::string& name, const DataType* sort,
                                  const std::vector<QNumber>& indices) = 0;
    virtual const Term* make_term(const std::string& name, const DataType* sort,
                                  const std::vector<const Term*>& args) = 0;
    virtual const Term* make_term(const std::string& name, const DataType* sort,
                                  const std::vector<QNumber>& indices,
                                  const std::vector<const Term*>& args) = 0;
    virtual const Term* make_number_term(const std::string& text) = 0;
    virtual const Term* make_number_term(const std::string& text, std::size_t width,
                                         unsigned base) = 0;
    virtual const Term* make_fresh_variable(const DataType* sort) = 0;
    virtual const Term* make_forall_term(const std::vector<const Term*>& vars,
                                         const Term* body) = 0;
    virtual const Term* make_exists_term(const std::vector<const Term*>& vars,
                                         const Term* body) = 0;
    virtual void annotate_term(const Term* t, const AttributeList& attributes) = 0;
    virtual void define_let_binding(const std::string& name, const Term* t, bool is_parameter) = 0;
    virtual const DataType* make_sort(const std::string& name) = 0;
    virtual const DataType* make_sort(const std::string& name,
                                      const std::vector<unsigned>& indices) = 0;
    virtual const DataType* make_parametric_sort(const std::string& name,
                                                 const std::vector<const DataType*>& args) = 0;
    virtual const DataType* make_function_sort(const std::vector<const DataType*>& sorts) = 0;
    virtual void internal_set_parsed_terms(const std::vector<const Term*>& terms) = 0;
};

// Keeps the state of a script and makes of its assertions one formula.
// Commands that need a solver (check-sat, push, ...) are ignored or
// refused here; a subclass that carries them out overrides their callbacks
// and reads the script command by command (ScriptScanner, parse_command).
class SmtLib2Parser : public SmtLib2AbstractParser, public ParserInterface {
public:
    struct NamedTerm {
        std::string name;
        const Term* term;
    };

    // collect_named: record every new :named term for parse_named.
    SmtLib2Parser(TermManager* mgr, bool collect_named);
    ~SmtLib2Parser() override;
    SmtLib2Parser(const SmtLib2Parser&) = delete;
    SmtLib2Parser& operator=(const SmtLib2Parser&) = delete;

    // The conjunction of the assertions (true for none).
    const Term* parse(std::istream& in) override;
    // Every name recorded by this reader so far, in naming order.
    const std::vector<NamedTerm>& parse_named(std::istream& in);
    // The assertions of the script, in order.
    const std::vector<const Term*>& parse_list(std::istream& in);
    std::string get_logic() const override;
    int get_status() const override;

    // Null when t has no annotation; valid while the reader lives.
    const AttributeList* get_annotations(const Term* t) const;
    // Every annotated term, by ascending id.
    void get_annotated_terms(std::vector<const Term*>& out) const;

    // Throws a zent::Exception of e's text with the current line.
    [[noreturn]] void raise(const Exception& e) const;
    void ignored(const char* command);
    [[noreturn]] void unsupported(const char* command) const;

    void set_logic(const std::string& logic) override;
    void declare_sort(const std::string& name, std::size_t arity) override;
    void define_sort(const std::string& name, const std::vector<const DataType*>& params,
                     const DataType* body) override;
    void declare_function(const std::string& name, const DataType* sort) override;
    void define_function(const std::string& name, const DataType* sort, const Term* value) override;
    void define_function(const std::string& name, const std::vector<const Term*>& params,
                         const DataType* sort, const Term* body) override;
    void push(int n) override;
    void pop(int n) override;
    void assert_formula(const Term* t) override;
    void check_sat() override;
    void get_assertions() override;
    void get_unsat_core() override;
    void get_proof() override;
    void set_option(const std::string& keyword, const std::string& value) override;
    void set_option(const std::string& keyword, int value) override;
    void set_option(const std::string& keyword, double value) override;
    void set_option(const std::string& keyword, bool value) override;
    void get_info(const std::string& keyword) override;
    void set_info(const std::string& keyword, const std::string& value) override;
    void get_assignment() override;
    void get_model() override;
    void get_value(const std::vector<char*>& texts) override;
    void exit() override;
    void get_interpolant(const std::vector<char*>& texts) override;
    void check_allsat(const std::vector<const Term*>& terms) override;
    void check_sat_assumptions(const std::vector<const Term*>& terms) override;
    void get_unsat_assumptions() override;
    void reset_assertions() override;
    void generic_command(const std::string& name) override;
    void generic_command(const std::string& name, const std::vector<char*>& texts) override;
    void handle_error(const char* message) override;
    void push_let_namespace() override;
    void pop_let_namespace() override;
    const Term* make_term(const std::string& name, const DataType* sort) override;
    const Term* make_term(const std::string& name, const DataType* sort,
                          const std::vector<QNumber>& indices) override;
    const Term* make_term(const std::string& name, const DataType* sort,
                          const std::vector<const Term*>& args) override;
    const Term* make_term(const std::string& name, const DataType* sort,
                          const std::vector<QNumber>& indices,
                          const std::vector<const Term*>& args) override;
    const Term* make_number_term(const std::string& text) override;
    const Term* make_number_term(const std::string& text, std::size_t width,
                                 unsigned base) override;
    const Term* make_fresh_variable(const DataType* sort) override;
    const Term* make_forall_term(const std::vector<const Term*>& vars, const Term* body) override;
    const Term* make_exists_term(const std::vector<const Term*>& vars, const Term* body) override;
    void annotate_term(const Term* t, const AttributeList& attributes) override;
    void define_let_binding(const std::string& name, const Term* t, bool is_parameter) override;
    const DataType* make_sort(const std::string& name) override;
    const DataType* make_sort(const std::string& name,
                              const std::vector<unsigned>& indices) override;
    const DataType* make_parametric_sort(const std::string& name,
                                         const std::vector<const DataType*>& args) override;
    const DataType* make_function_sort(const std::vector<const DataType*>& sorts) override;
    void internal_set_parsed_terms(const std::vector<const Term*>& terms) override;

protected:
    // The scanner of one script read from a stream, for its lifetime.
    class ScriptScanner {
    public:
        // first_line: the line number of the stream's first line, for a
        // script read in parts.
        ScriptScanner(SmtLib2Parser& reader, std::istream& in, int first_line = 1);
        ~ScriptScanner();
        ScriptScanner(const ScriptScanner&) = delete;
        ScriptScanner& operator=(const ScriptScanner&) = delete;

    private:
        SmtLib2Parser& reader;
    };

    // Reads at most one command of the open script and makes its callbacks:
    // 0 when a command was read, 1 when the input ended. Errors, a token
    // outside a command among them, propagate as exceptions.
    int parse_command();
    // Whether the script is over: exit seen, or the stream at its end.
    bool script_done() const;

    TermManager* mgr;
    std::unique_ptr<SmtLibTermParser> term_parser;

private:
    // The placeholder sort of parameter i (from 1).
    const DataType* placeholder_sort(std::size_t i, bool lookup_only);
    // Frees the simple sorts that declarations of the current command made.
    void drop_new_simple_sorts();

    hsh::HashMap<std::string, const DataType*> sorts;
    bool collect_named;
    bool exit_requested;
    bool logic_open;
    // Let namespaces opened through the callbacks and not yet closed.
    std::size_t open_namespaces;
    std::string logic;
    std::vector<const Term*> assertions;
    std::vector<NamedTerm> named_terms;
    hsh::HashMap<std::string, ParametricDataType> parametric_sorts;
    hsh::HashMap<const Term*, AttributeList> annotations;
    std::vector<QNumber> index_scratch;
    std::vector<const Term*> arg_scratch;
    std::ostringstream name_stream;
    void* scanner;
    std::istream* stream;
    // Lines of the script before the stream of the open scanner.
    int line_base;
    // Simple sorts that declare-sort created during the current command: the
    // parameters of a define-sort that it may drop again.
    std::vector<const DataType*> new_simple_sorts;
};

} // namespace zent

#endif
