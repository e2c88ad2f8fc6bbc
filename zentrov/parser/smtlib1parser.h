// The SMT-LIB 1.2 benchmark reader: the operations its grammar calls and
// the formula of a benchmark.
#ifndef ZENTROV_PARSER_SMTLIB1PARSER_H
#define ZENTROV_PARSER_SMTLIB1PARSER_H

#include "zentrov/parser/parserinterface.h"
#include "zentrov/parser/smtlibtermparser.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/qnumber.h"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace zent {

// Every error it raises during a read carries the line; errors of the term
// builder are raised again with it.
class SmtLib1Parser : public ParserInterface {
public:
    explicit SmtLib1Parser(TermManager* mgr);
    ~SmtLib1Parser() override;
    SmtLib1Parser(const SmtLib1Parser&) = delete;
    SmtLib1Parser& operator=(const SmtLib1Parser&) = delete;

    // The formula and-ed with every assumption in order (true for none).
    const Term* parse(std::istream& in) override;
    std::string get_logic() const override;
    int get_status() const override;

    // Back to the state of a new benchmark.
    void reset();
    [[noreturn]] void raise_error(const std::string& message) const;

    void handle_logic(const std::string& text);
    void handle_status(const std::string& text);
    void handle_extrasort(const std::string& name);
    void handle_declaration(const std::string& name, const DataType* sort);
    void handle_formula(const Term* t);
    void handle_assumption(const Term* t);
    void handle_attribute(const std::string& name, const std::string& value);
    void handle_error(const std::string& message);

    const DataType* make_bool_sort();
    const DataType* make_sort(const std::string& name);
    const DataType* make_sort(const std::string& name, std::size_t width);
    const DataType* make_sort(const std::string& name, std::size_t width1, std::size_t width2);
    // Arguments followed by the result; one sort is returned unchanged.
    const DataType* make_sort(const std::vector<const DataType*>& sorts);

    const Term* make_term(const std::string& name);
    const Term* make_term(const std::string& name, const std::vector<const Term*>& args);
    const Term* make_term(const std::string& name, const QNumber& i,
                          const std::vector<const Term*>& args);
    const Term* make_term(const std::string& name, const QNumber& i, const QNumber& j,
                          const std::vector<const Term*>& args);
    const Term* make_number_term(const std::string& text);
    const Term* make_number_term(const std::string& text, std::size_t width, unsigned base);

    // The scopes of let and flet.
    void push_define_namespace();
    void pop_define_namespace();
    void define_symbol(const std::string& name, const Term* t);

private:
    const Term* build(const std::string& name, const std::vector<const Term*>& args);

    TermManager* mgr;
    hsh::HashMap<std::string, const DataType*> sorts;
    std::unique_ptr<SmtLibTermParser> term_parser;
    std::vector<const Term*> assumptions;
    const Term* formula;
    std::string logic;
    int status;
    std::vector<QNumber> index_scratch;
    std::vector<const Term*> arg_scratch;
    void* scanner;
};

} // namespace zent

#endif
