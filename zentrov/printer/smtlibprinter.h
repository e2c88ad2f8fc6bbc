// Term printers in SMT-LIB 1 benchmark and SMT-LIB 2 script form.
#ifndef ZENTROV_PRINTER_SMTLIBPRINTER_H
#define ZENTROV_PRINTER_SMTLIBPRINTER_H

#include "zentrov/printer/termprinter.h"
#include "zentrov/utils/qnumber.h"

#include <string>
#include <utility>
#include <vector>

namespace zent {

class SmtLibTermPrinter : public TermPrinter {
public:
    SmtLibTermPrinter(bool smtlib1, TermManager* term_manager,
                      const Configuration::Printer* settings, const std::string& logic,
                      const std::string& status);
    ~SmtLibTermPrinter() override;

    void print_type_declaration(std::ostream& out, const DataType* type) override;
    void print_symbol_declaration(std::ostream& out, const Symbol* symbol) override;
    void print_single_term(std::ostream& out, const Term* term, bool newlines) override;
    void get_define_label(const Term* term, std::string& label) override;
    void print_term_and_children(std::ostream& out, const Term* term,
                                 const std::vector<std::string>& args) override;
    void print_define_section_start(std::ostream& out) override;
    void print_define_start(std::ostream& out, const std::string& label, const Term* term) override;
    void print_define_end(std::ostream& out, const Term* term) override;
    void print_start(std::ostream& out) override;
    void print_end(std::ostream& out) override;
    void print_formula_term(std::ostream& out, const std::string& text, const Term* term) override;
    // The term alone; only subterms that occur more than once are bound.
    virtual void print_atom(std::ostream& out, const Term* term);

    // Texts of symbols and sorts; both throw TermPrinter::error for what
    // has no SMT-LIB form.
    std::string to_smtlib(const Symbol* symbol);
    std::string to_smtlib(const DataType* type);
    // A user-chosen name as an SMT-LIB symbol.
    std::string to_smtlib(const std::string& name);
    // Leaves the absolute value in number.
    std::string to_smtlib(QNumber& number);
    // The low width bits of a non-negative number.
    static std::string to_smtlib_bin(const QNumber& number, unsigned long width);
    static std::string to_smtlib_hex(const QNumber& number, unsigned long width);
    bool is_interpreted(const Symbol* symbol) const;

    // Writes t, taking the texts of arguments found in the cache.
    void do_print_atom(const Term* t, std::ostream& out, TextCache& cache);

protected:
    bool smtlib1;
    std::string logic;
    std::string status;
    int open_lets;
    hsh::HashMap<const Symbol*, std::string> symbol_names;
    hsh::HashMap<unsigned long, std::string> tag_names;
    hsh::HashMap<const DataType*, std::string> sort_names;
    int next_sort_index;
    bool single_term;
    bool newlines;

private:
    void fill_name_tables();
    std::string bv_numeral(const QNumber& value, unsigned long width) const;
    std::string fp_numeral(const QNumber& bits, unsigned long e, unsigned long m) const;
    // Rule 7 of the symbol texts: indexed operators by tag.
    std::string indexed_symbol(const Symbol* symbol);
    [[noreturn]] void unprintable(const Symbol* symbol) const;

protected:
    // The define label of a term: a prefix, "def_" and the id, with "_"
    // appended while a declared symbol has that name.
    std::string make_label(const Term* term) const;
};

class SmtLib1TermPrinter : public SmtLibTermPrinter {
public:
    SmtLib1TermPrinter(TermManager* term_manager, const Configuration::Printer* settings,
                       const std::string& logic, const std::string& status);
    ~SmtLib1TermPrinter() override;
};

class SmtLib2TermPrinter : public SmtLibTermPrinter {
public:
    using Annotations = hsh::HashMap<const Term*, std::vector<std::pair<std::string, std::string>>>;

    // annotations may be null and is not owned.
    SmtLib2TermPrinter(TermManager* term_manager, const Configuration::Printer* settings,
                       const std::string& logic, const std::string& status, bool use_defines,
                       const Annotations* annotations);
    ~SmtLib2TermPrinter() override;

    void get_define_label(const Term* term, std::string& label) override;
    void print_term_and_children(std::ostream& out, const Term* term,
                                 const std::vector<std::string>& args) override;
    void print_define_section_start(std::ostream& out) override;
    void print_define_start(std::ostream& out, const std::string& label, const Term* term) override;
    void print_define_end(std::ostream& out, const Term* term) override;
    void print_end(std::ostream& out) override;
    void print_formula_term(std::ostream& out, const std::string& text, const Term* term) override;

    // The terms as one script in which every term is defined under its
    // label, ending with (assert true).
    void print_terms(std::ostream& out, const std::vector<const Term*>& terms);
    // One assertion of an API trace; in define mode the subterms defined by
    // earlier calls are referred to by their labels.
    void apitracer_print_term(std::ostream& out, const Term* term, const std::string& annotation);

protected:
    bool define_mode() const { return use_defines && (!single_term || trace_mode); }

    bool use_defines;
    bool trace_mode;
    std::string annotation;
    TextCache trace_cache;
    const Annotations* annotations;
};

} // namespace zent

#endif
