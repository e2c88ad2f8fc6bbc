// Writes a term as one self-contained document: header, sort and symbol
// declarations, definitions of subterms under labels, the formula and a
// trailer. Subclasses supply the concrete syntax of each piece.
#ifndef ZENTROV_PRINTER_TERMPRINTER_H
#define ZENTROV_PRINTER_TERMPRINTER_H

#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"

#include <iosfwd>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace zent {

class TermPrinter {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // Symbols by ascending id. Sorts: simple ones by id, before every
    // compound one; compound ones by number of components, then component
    // by component with this same order.
    struct sym_ty_lt {
        bool operator()(const Symbol* a, const Symbol* b) const;
        bool operator()(const DataType* a, const DataType* b) const;
    };

    using SymbolSet = std::set<const Symbol*, sym_ty_lt>;
    using TypeSet = std::set<const DataType*, sym_ty_lt>;
    // A term to its define label or its complete inline text.
    using TextCache = hsh::HashMap<const Term*, std::string>;

    // Neither is owned; settings may be null (the subclasses' defaults).
    TermPrinter(TermManager* term_manager, const Configuration::Printer* settings);
    virtual ~TermPrinter();

    TermPrinter(const TermPrinter&) = delete;
    TermPrinter& operator=(const TermPrinter&) = delete;

    virtual void print_type_declaration(std::ostream& out, const DataType* type) = 0;
    virtual void print_symbol_declaration(std::ostream& out, const Symbol* symbol) = 0;
    virtual void print_single_term(std::ostream& out, const Term* term, bool newlines) = 0;
    virtual void get_define_label(const Term* term, std::string& label) = 0;
    virtual void print_term_and_children(std::ostream& out, const Term* term,
                                         const std::vector<std::string>& args) = 0;
    virtual void print_define_section_start(std::ostream& out);
    virtual void print_define_section_end(std::ostream& out);
    virtual void print_define_start(std::ostream& out, const std::string& label,
                                    const Term* term) = 0;
    virtual void print_define_end(std::ostream& out, const Term* term) = 0;
    virtual void print_start(std::ostream& out);
    virtual void print_end(std::ostream& out);
    virtual void print_formula_term(std::ostream& out, const std::string& text,
                                    const Term* term) = 0;

    void print_formula(std::ostream& out, const Term* formula);
    void print_term(std::ostream& out, const Term* term, bool newlines);

    // Adds the symbol of every distinct subterm and its output sort;
    // repeated calls accumulate.
    static void collect_symbols_and_types(const Term* term, SymbolSet& symbols, TypeSet& types);

    // Writes to out the definitions that term still needs and returns the
    // text that stands for it; cache entries of earlier calls are reused.
    std::string do_print_term(std::ostream& out, const Term* term, TextCache& cache);

protected:
    class VisitorCallback;

    // The header, the declarations of what the terms use and the start of
    // the definitions.
    void print_preamble(std::ostream& out, const std::vector<const Term*>& terms);

    TermManager* term_manager;
    const Configuration::Printer* settings;

private:
    // Lent to the walks of do_print_term, which leave every mark clear.
    std::vector<bool> visit_marks;
};

} // namespace zent

#endif
