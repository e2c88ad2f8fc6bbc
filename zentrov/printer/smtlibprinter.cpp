// The document hooks of the SMT-LIB 1 and 2 printers.
#include "zentrov/printer/smtlibprinter.h"

#include "zentrov/utils/varsetter.h"

#include <ostream>

namespace zent {

// The smtlib1 flag is fixed here and picks the dialect in the hooks below. With single_term false,
// the hooks produce a complete benchmark or script, and print_single_term changes that for one
// call.
SmtLibTermPrinter::SmtLibTermPrinter(bool smtlib1, TermManager* term_manager,
                                     const Configuration::Printer* settings,
                                     const std::string& logic, const std::string& status)
    : TermPrinter(term_manager, settings), smtlib1(smtlib1), logic(logic), status(status),
      open_lets(0), next_sort_index(0), single_term(false), newlines(true) {
    fill_name_tables();
}

SmtLibTermPrinter::~SmtLibTermPrinter() = default;

// Resetting open_lets first gives print_end a count that belongs to this output alone. An empty
// logic or status drops its line instead of leaving an attribute without a value.
void SmtLibTermPrinter::print_start(std::ostream& out) {
    open_lets = 0;
    if (single_term) {
        return;
    }
    if (smtlib1) {
        // This parenthesis stays open across all declarations and the formula; print_end closes
        // it. The SMT-LIB 2 branch has no such wrapper, since a script is a sequence of separate
        // commands.
        out << "(benchmark unnamed\n";
        if (!status.empty()) {
            out << ":status " << status << "\n";
        }
        if (!logic.empty()) {
            out << ":logic " << logic << "\n";
        }
        out << ":source { printed by Zentrov }\n";
    } else {
        if (!logic.empty()) {
            out << "(set-logic " << logic << ")\n";
        }
        if (!status.empty()) {
            out << "(set-info :status " << status << ")\n";
        }
        out << "(set-info :source |printed by Zentrov|)\n";
    }
}

// Meant to run once per type and before any declaration that mentions it: each call that gets past
// the filter takes a fresh index, so two user types become U0 and U1.
void SmtLibTermPrinter::print_type_declaration(std::ostream& out, const DataType* type) {
    TermManager* tm = term_manager;
    // Built-in sorts must not be declared. The null arguments ask only whether the type is an
    // array, bit-vector or floating-point type, not for its parameters.
    if (single_term || type == tm->get_bool_type() || type == tm->get_rational_type() ||
        type == tm->get_integer_type() || tm->is_array_type(type, nullptr, nullptr) ||
        tm->is_bv_type(type, nullptr) || tm->is_fprounding_type(type) ||
        tm->is_fp_type(type, nullptr, nullptr)) {
        return;
    }
    std::string name = "U" + std::to_string(next_sort_index++);
    if (smtlib1) {
        out << ":extrasorts (" << name << ")\n";
    } else {
        out << "(declare-sort " << name << " 0)\n";
    }
    // Keeps the generated name, as the number in it cannot be worked out again from the type.
    sort_names[type] = name;
}

void SmtLibTermPrinter::print_symbol_declaration(std::ostream& out, const Symbol* symbol) {
    if (single_term || is_interpreted(symbol)) {
        return;
    }
    TermManager* tm = term_manager;
    const DataType* type = symbol->get_type();
    if (smtlib1) {
        // SMT-LIB 1 declares predicates and functions in separate sections, so the output type
        // decides. A plain Boolean p has no argument sorts and becomes :extrapreds ((p)).
        bool predicate = symbol->get_output_type() == tm->get_bool_type();
        out << (predicate ? ":extrapreds ((" : ":extrafuns ((") << to_smtlib(symbol);
        if (type != tm->get_bool_type()) {
            out << " " << to_smtlib(type);
        }
        out << "))\n";
        return;
    }
    std::vector<const DataType*> args;
    // Set only when is_function_type succeeds, so it may be read in that branch alone. A constant
    // takes the other branch and gets an empty argument list, as in (declare-fun c () Int).
    const DataType* result;
    out << "(declare-fun " << to_smtlib(symbol);
    if (tm->is_function_type(type, &args, &result)) {
        out << " (";
        for (std::size_t i = 0; i < args.size(); ++i) {
            out << (i ? " " : "") << to_smtlib(args[i]);
        }
        out << ") " << to_smtlib(result);
    } else {
        out << " () " << to_smtlib(type);
    }
    out << ")\n";
}

// The parameter hides the member of the same name, hence this->newlines. Both setters must stay
// alive until print_formula returns, because the hooks consult these members while the term is
// written.
void SmtLibTermPrinter::print_single_term(std::ostream& out, const Term* term, bool newlines) {
    VarSetter<bool> single(single_term, true, false);
    VarSetter<bool> breaks(this->newlines, newlines, true);
    print_formula(out, term);
}

// For id 12 the label is .def_12 in SMT-LIB 2, and $def_12 for a formula or ?def_12 for a term in
// SMT-LIB 1, whose syntax keeps the two kinds of variable apart.
std::string SmtLibTermPrinter::make_label(const Term* term) const {
    std::string label;
    if (smtlib1) {
        bool formula = term->get_symbol()->get_output_type() == term_manager->get_bool_type();
        label = formula ? "$" : "?";
    } else {
        label = ".";
    }
    label += "def_" + std::to_string(term->get_id());
    const Signature* signature = term_manager->get_signature();
    // A declared symbol with the same name would be captured by the binding. If .def_12 is taken,
    // .def_12_ is tried next, and so on until the signature has no match.
    while (signature->get_symbol(label.c_str())) {
        label += "_";
    }
    return label;
}

// Terms without arguments get an empty label; the others are named by make_label.
void SmtLibTermPrinter::get_define_label(const Term* term, std::string& label) {
    label = term->get_arity() == 0 ? std::string() : make_label(term);
}

void SmtLibTermPrinter::print_term_and_children(std::ostream& out, const Term* term,
                                                const std::vector<std::string>& args) {
    const Symbol* symbol = term->get_symbol();
    std::uint64_t arity = term->get_arity();
    bool congruence = term_manager->get_tag(symbol) == SymbolTag::INT_MOD_CONGR;
    if (arity > 0) {
        out << "(";
    }
    out << to_smtlib(symbol);
    // A congruence is written over the difference of its arguments: with S as the symbol text,
    // arguments a and b give (S (- a b)). The extra parenthesis is closed after the loop.
    if (congruence) {
        out << " (-";
    }
    const DataType* real = term_manager->get_rational_type();
    const DataType* integer = term_manager->get_integer_type();
    for (std::uint64_t i = 0; i < arity; ++i) {
        // The declared sorts of a function sort follow its marker component.
        if (!smtlib1 && symbol->get_type()->get_component(i + 1) == real &&
            term->get_child(i)->get_symbol()->get_output_type() == integer) {
            out << " (to_real " << args[i] << ")";
        } else {
            out << " " << args[i];
        }
    }
    if (congruence) {
        out << ")";
    }
    if (arity > 0) {
        out << ")";
    }
}

void SmtLibTermPrinter::print_define_section_start(std::ostream& out) {
    if (single_term) {
        return;
    }
    out << (smtlib1 ? "\n:formula\n" : "(assert\n");
}

void SmtLibTermPrinter::print_define_start(std::ostream& out, const std::string& label,
                                           const Term* term) {
    bool formula = term->get_symbol()->get_output_type() == term_manager->get_bool_type();
    // SMT-LIB 1 binds formulas with flet and terms with let. SMT-LIB 2 has one let with a list of
    // bindings, which needs one more parenthesis.
    out << "(" << (smtlib1 && formula ? "flet" : "let") << " ";
    if (!smtlib1) {
        out << "(";
    }
    out << "(" << label << " ";
    ++open_lets;
}

void SmtLibTermPrinter::print_define_end(std::ostream& out, const Term*) {
    // Closes the binding but not the let, whose scope must reach over everything that follows.
    // That last parenthesis is the one counted in open_lets.
    out << (smtlib1 ? ")" : "))") << (newlines ? "\n" : " ");
}

void SmtLibTermPrinter::print_formula_term(std::ostream& out, const std::string& text,
                                           const Term*) {
    if (newlines) {
        out << (smtlib1 ? "\n" : "") << text << "\n";
    } else {
        out << text;
    }
}

void SmtLibTermPrinter::print_end(std::ostream& out) {
    // One parenthesis per open let: after three print_define_start calls this writes ")))". They
    // must come before the end of the enclosing assertion or benchmark.
    out << std::string(open_lets, ')');
    if (!single_term) {
        out << (smtlib1 ? "\n)\n" : ")\n");
    }
    open_lets = 0;
}

SmtLib1TermPrinter::SmtLib1TermPrinter(TermManager* term_manager,
                                       const Configuration::Printer* settings,
                                       const std::string& logic, const std::string& status)
    : SmtLibTermPrinter(true, term_manager, settings, logic, status) {}

SmtLib1TermPrinter::~SmtLib1TermPrinter() = default;

// The annotations map is read again for each label and term, so it must outlive the printing.
SmtLib2TermPrinter::SmtLib2TermPrinter(TermManager* term_manager,
                                       const Configuration::Printer* settings,
                                       const std::string& logic, const std::string& status,
                                       bool use_defines, const Annotations* annotations)
    : SmtLibTermPrinter(false, term_manager, settings, logic, status), use_defines(use_defines),
      trace_mode(false), annotations(annotations) {}

SmtLib2TermPrinter::~SmtLib2TermPrinter() = default;

void SmtLib2TermPrinter::get_define_label(const Term* term, std::string& label) {
    // An annotated constant gets a label too, unlike in the base class.
    bool annotated = annotations && annotations->find(term) != annotations->end();
    label = term->get_arity() > 0 || annotated ? make_label(term) : std::string();
}

void SmtLib2TermPrinter::print_term_and_children(std::ostream& out, const Term* term,
                                                 const std::vector<std::string>& args) {
    if (!annotations) {
        SmtLibTermPrinter::print_term_and_children(out, term, args);
        return;
    }
    auto found = annotations->find(term);
    if (found == annotations->end()) {
        SmtLibTermPrinter::print_term_and_children(out, term, args);
        return;
    }
    // Attributes wrap the finished term, as in (! (f a) :key value). The qualified call is needed,
    // since an unqualified one would come back to this override.
    out << "(! ";
    SmtLibTermPrinter::print_term_and_children(out, term, args);
    for (const auto& attribute : found->second) {
        out << " :" << attribute.first << " " << attribute.second;
    }
    out << ")";
}

void SmtLib2TermPrinter::print_define_section_start(std::ostream& out) {
    // With use_defines no assertion may open yet, because define-fun is a top-level command;
    // print_formula_term opens it after the definitions. A single term outside trace mode gets no
    // assertion at all.
    if (use_defines || (single_term && !trace_mode)) {
        return;
    }
    out << (annotation.empty() ? "(assert " : "(assert (! ");
}

void SmtLib2TermPrinter::print_define_start(std::ostream& out, const std::string& label,
                                            const Term* term) {
    if (!define_mode()) {
        SmtLibTermPrinter::print_define_start(out, label, term);
        return;
    }
    // Each definition is a complete command, such as (define-fun .def_4 () Int ...), so open_lets
    // is left alone and print_end has no lets to close in this mode.
    out << "(define-fun " << label << " () " << to_smtlib(term->get_symbol()->get_output_type())
        << " ";
}

void SmtLib2TermPrinter::print_define_end(std::ostream& out, const Term* term) {
    if (!define_mode()) {
        SmtLibTermPrinter::print_define_end(out, term);
        return;
    }
    out << ")\n";
}

void SmtLib2TermPrinter::print_formula_term(std::ostream& out, const std::string& text,
                                            const Term*) {
    if (define_mode()) {
        out << (annotation.empty() ? "(assert " : "(assert (! ");
    }
    out << text;
}

void SmtLib2TermPrinter::print_end(std::ostream& out) {
    out << std::string(open_lets, ')');
    // This condition must match the cases where print_define_section_start or print_formula_term
    // opened an assertion, or the parentheses will not balance. The annotation goes after the
    // closed lets so that it applies to the whole formula, and its parenthesis ends the "(!"
    // opened earlier.
    if (!single_term || trace_mode) {
        if (!annotation.empty()) {
            out << " " << annotation << ")";
        }
        out << ")";
    }
    out << "\n";
    open_lets = 0;
}

} // namespace zent
