/*
 * Renders a term graph bottom-up, giving each term reached a text built from the texts of its
 * arguments. The text cache carries these results up the walk: a labelled term is represented by
 * its label while its definition goes straight to the stream, and an unlabelled one is stored
 * inline. Definitions therefore follow those of the arguments they mention. print_formula collects
 * symbols and sorts first, because their declarations precede the definitions, and writes the
 * formula's own piece last, once its text is known.
 */
#include "zentrov/printer/termprinter.h"

#include "zentrov/terms/termvisitor.h"

#include <ostream>

namespace zent {

// Defines or renders every term once all its arguments have a text.
class TermPrinter::VisitorCallback {
public:
    VisitorCallback(TermPrinter* printer, std::ostream& out, TextCache& cache)
        : printer(printer), out(out), cache(cache) {}

    VisitAnswer visit(const Term* t, bool previsit) {
        bool known = cache.find(t) != cache.end();
        if (previsit) {
            // Printed by an earlier walk over the same cache.
            return known ? SKIP_CHILDREN : VISIT_CHILDREN;
        }
        if (known) {
            return VISIT_CHILDREN;
        }
        args.clear();
        for (std::uint64_t i = 0; i < t->get_arity(); ++i) {
            auto found = cache.find(t->get_child(i));
            // An argument without a text still takes a slot, so args[i] stays the text of child i.
            args.push_back(found != cache.end() ? found->second : std::string());
        }
        std::string label;
        printer->get_define_label(t, label);
        if (!label.empty()) {
            // Recorded first: a definition that fails half-way still names
            // the term for later walks over this cache.
            cache[t] = label;
            printer->print_define_start(out, label, t);
            printer->print_term_and_children(out, t, args);
            printer->print_define_end(out, t);
        } else {
            buffer.str(std::string());
            // str replaces the characters but not the stream state, so an error flag left by an
            // earlier term has to be cleared separately.
            buffer.clear();
            printer->print_term_and_children(buffer, t, args);
            cache[t] = buffer.str();
        }
        return VISIT_CHILDREN;
    }

    TermPrinter* printer;
    std::ostream& out;
    TextCache& cache;
    std::vector<std::string> args;
    std::ostringstream buffer;
};

namespace {

class CollectCallback {
public:
    CollectCallback(TermPrinter::SymbolSet& symbols, TermPrinter::TypeSet& types)
        : symbols(symbols), types(types) {}

    VisitAnswer visit(const Term* t, bool previsit) {
        if (previsit) {
            const Symbol* s = t->get_symbol();
            symbols.insert(s);
            types.insert(s->get_output_type());
        }
        return VISIT_CHILDREN;
    }

    TermPrinter::SymbolSet& symbols;
    TermPrinter::TypeSet& types;
};

} // namespace

bool TermPrinter::sym_ty_lt::operator()(const Symbol* a, const Symbol* b) const {
    return a->get_id() < b->get_id();
}

bool TermPrinter::sym_ty_lt::operator()(const DataType* a, const DataType* b) const {
    // Id 0 marks a compound sort. The compounds (3, 7) and (3, 9), written by their components'
    // ids, tie on the first component and 7 < 9 decides. Two compounds that match throughout are
    // equivalent here and share one set entry.
    bool a_simple = a->get_id() != 0;
    bool b_simple = b->get_id() != 0;
    if (a_simple || b_simple) {
        if (a_simple && b_simple) {
            return a->get_id() < b->get_id();
        }
        return a_simple;
    }
    std::uint64_t na = a->get_num_components();
    std::uint64_t nb = b->get_num_components();
    if (na != nb) {
        return na < nb;
    }
    for (std::uint64_t i = 0; i < na; ++i) {
        const DataType* ca = a->get_component(i);
        const DataType* cb = b->get_component(i);
        if ((*this)(ca, cb)) {
            return true;
        }
        // Neither direction being less means the components are equivalent, and only then may the
        // next pair decide.
        if ((*this)(cb, ca)) {
            return false;
        }
    }
    return false;
}

TermPrinter::TermPrinter(TermManager* term_manager, const Configuration::Printer* settings)
    : term_manager(term_manager), settings(settings) {}

TermPrinter::~TermPrinter() = default;

void TermPrinter::print_define_section_start(std::ostream&) {}

void TermPrinter::print_define_section_end(std::ostream&) {}

void TermPrinter::print_start(std::ostream&) {}

void TermPrinter::print_end(std::ostream&) {}

void TermPrinter::print_preamble(std::ostream& out, const std::vector<const Term*>& terms) {
    SymbolSet symbols;
    TypeSet types;
    for (const Term* t : terms) {
        collect_symbols_and_types(t, symbols, types);
    }
    print_start(out);
    for (const DataType* t : types) {
        print_type_declaration(out, t);
    }
    for (const Symbol* s : symbols) {
        print_symbol_declaration(out, s);
    }
    print_define_section_start(out);
}

void TermPrinter::print_formula(std::ostream& out, const Term* formula) {
    print_preamble(out, {formula});
    TextCache cache;
    // Definitions reach the stream during this call, so it has to sit between the start and the
    // end of the define section.
    std::string text = do_print_term(out, formula, cache);
    print_define_section_end(out);
    print_formula_term(out, text, formula);
    print_end(out);
}

void TermPrinter::print_term(std::ostream& out, const Term* term, bool newlines) {
    print_single_term(out, term, newlines);
}

void TermPrinter::collect_symbols_and_types(const Term* term, SymbolSet& symbols, TypeSet& types) {
    CollectCallback callback(symbols, types);
    TermVisitor<CollectCallback> visitor(&callback, true);
    visitor.visit(term, true);
}

std::string TermPrinter::do_print_term(std::ostream& out, const Term* term, TextCache& cache) {
    VisitorCallback callback(this, out, cache);
    // The marks belong to the printer, so a print hook must not start another do_print_term on the
    // same printer while this walk runs.
    TermVisitor<VisitorCallback> visitor(&callback, true, &visit_marks);
    visitor.visit(term, true);
    return cache[term];
}

} // namespace zent
