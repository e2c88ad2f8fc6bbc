// Commands, terms and annotations of the SMT-LIB 2 script reader; sorts are
// in smtlib2parser_sorts.cpp.
#include "zentrov/parser/smtlib2parser.h"

#include "zentrov/terms/scriptnames.h"

#include "zentrov/parser/grammarsupport.h"
#include "zentrov/parser/smtlibscanners.h"

#include <algorithm>
#include <istream>
#include <new>

namespace zent {

SmtLib2AbstractParser::~SmtLib2AbstractParser() = default;

SmtLib2Parser::SmtLib2Parser(TermManager* mgr, bool collect_named)
    : mgr(mgr), term_parser(new SmtLibTermParser(mgr, false)), collect_named(collect_named),
      exit_requested(false), logic_open(true), open_namespaces(0), scanner(nullptr),
      stream(nullptr), line_base(0) {
    // Only these four names are known from the start; no scanner is open yet, so an error raised
    // now would carry no line.
    sorts["Bool"] = mgr->get_bool_type();
    sorts["Int"] = mgr->get_integer_type();
    sorts["Real"] = mgr->get_rational_type();
    sorts["RoundingMode"] = mgr->get_fprounding_type();
}

SmtLib2Parser::~SmtLib2Parser() = default;

// ---- Reading ------------------------------------------------------------------

SmtLib2Parser::ScriptScanner::ScriptScanner(SmtLib2Parser& reader, std::istream& in, int first_line)
    : reader(reader) {
    void* scanner = nullptr;
    // The reader's fields are written only after the init succeeded, so a failure here leaves them
    // untouched.
    if (zent_smtlib2_parser_lex_init(&scanner) != 0) {
        throw std::bad_alloc();
    }
    zent_smtlib2_parser_set_extra(&in, scanner);
    reader.line_base = first_line - 1;
    reader.scanner = scanner;
    reader.stream = &in;
    // An exit seen in an earlier stream must not end this one before its first command.
    reader.exit_requested = false;
}

SmtLib2Parser::ScriptScanner::~ScriptScanner() {
    zent_smtlib2_parser_lex_destroy(reader.scanner);
    reader.scanner = nullptr;
    reader.stream = nullptr;
}

// Needs an open ScriptScanner, since stream is null without one. The exit flag is tested first, so
// after exit the state of the stream no longer matters.
bool SmtLib2Parser::script_done() const {
    // A stream that failed without reaching its end has nothing more either.
    return exit_requested || !stream->good();
}

int SmtLib2Parser::parse_command() {
    // Simple sorts of the previous command are there to stay. Emptying the list first makes sure
    // that a failure below drops only the sorts of the command that failed.
    new_simple_sorts.clear();
    // Remembers the nesting at entry so that the handler closes just what this command opened:
    // entered at 0 and failing inside two nested lets, it pops twice. Otherwise the names of those
    // lets would stay visible to a caller that goes on with the next command.
    std::size_t depth = open_namespaces;
    try {
        return zent_smtlib2_parser_parse(scanner, this);
    } catch (...) {
        // The let namespaces of the failed command are closed again, and the
        // parameter sorts of a failed define-sort are dropped.
        while (open_namespaces > depth) {
            pop_let_namespace();
        }
        drop_new_simple_sorts();
        // Rethrows the original exception with its type and text unchanged.
        throw;
    }
}

const std::vector<const Term*>& SmtLib2Parser::parse_list(std::istream& in) {
    // Only the assertions start afresh; named terms and annotations from earlier scripts are kept.
    assertions.clear();
    ScriptScanner open(*this, in);
    while (!script_done()) {
        parse_command();
    }
    // The reference is to the member, so its content changes with the next read; a caller that
    // needs the list longer must copy it.
    return assertions;
}

const Term* SmtLib2Parser::parse(std::istream& in) {
    const std::vector<const Term*>& list = parse_list(in);
    // A single assertion is returned as it is, not wrapped in a conjunction with true. For two
    // assertions a and b the loop builds and(and(true, a), b).
    if (list.size() == 1) {
        return list[0];
    }
    const Term* result = mgr->make_true();
    for (const Term* t : list) {
        result = mgr->make_and(result, t);
    }
    return result;
}

const std::vector<SmtLib2Parser::NamedTerm>& SmtLib2Parser::parse_named(std::istream& in) {
    parse_list(in);
    return named_terms;
}

std::string SmtLib2Parser::get_logic() const {
    return logic;
}

// The answer is fixed, because set_info drops what the script says about itself, an expected
// status included.
int SmtLib2Parser::get_status() const {
    return STATUS_UNKNOWN;
}

// ---- Errors -------------------------------------------------------------------

void SmtLib2Parser::raise(const Exception& e) const {
    std::ostringstream text;
    text << e.what();
    if (scanner) {
        text << " (line: " << line_base + zent_smtlib2_parser_get_lineno(scanner) << ")";
    }
    throw Exception(text.str());
}

// Accepts a command without effect, so that a script written for a solver can still be read for
// its assertions. In contrast, unsupported() ends the read with an error.
void SmtLib2Parser::ignored(const char*) {}

void SmtLib2Parser::unsupported(const char* command) const {
    raise(ParserInterface::error(std::string("unsupported command: ") + command));
}

void SmtLib2Parser::handle_error(const char* message) {
    raise(ParserInterface::error(message));
}

// ---- Commands -----------------------------------------------------------------

void SmtLib2Parser::set_logic(const std::string& text) {
    // The first set-logic closes the gate behind itself, so a second one is an error and cannot
    // change the logic.
    if (!logic_open) {
        raise(ParserInterface::error("set-logic is invalid at this point"));
    }
    logic_open = false;
    logic = text;
}

void SmtLib2Parser::declare_function(const std::string& name, const DataType* sort) {
    mgr->make_symbol(script_symbol_name(name), sort);
}

// A definition makes no symbol in mgr: the name is bound to the value itself, which is where
// annotate_term finds it when it checks whether a name is taken.
void SmtLib2Parser::define_function(const std::string& name, const DataType*, const Term* value) {
    term_parser->define_binding(name, value);
}

void SmtLib2Parser::define_function(const std::string& name, const std::vector<const Term*>& params,
                                    const DataType* sort, const Term* body) {
    // A definition without parameters is a plain binding and takes the same route as a constant;
    // otherwise the parameters are stored along with the body.
    if (params.empty()) {
        define_function(name, sort, body);
        return;
    }
    term_parser->define_binding(name, params, body);
}

void SmtLib2Parser::push(int) {
    // Refused rather than ignored: the assertions are one flat list without levels, so skipping
    // push and pop would give a formula the script does not mean.
    unsupported("push");
}

void SmtLib2Parser::pop(int) {
    unsupported("pop");
}

void SmtLib2Parser::assert_formula(const Term* t) {
    assertions.push_back(t);
}

void SmtLib2Parser::check_sat() {
    ignored("check-sat");
}

void SmtLib2Parser::get_assertions() {
    ignored("get-assertions");
}

void SmtLib2Parser::get_unsat_core() {
    ignored("get-unsat-core");
}

void SmtLib2Parser::get_proof() {
    ignored("get-proof");
}

void SmtLib2Parser::set_option(const std::string&, const std::string&) {
    ignored("set-option");
}

void SmtLib2Parser::set_option(const std::string&, int) {
    ignored("set-option");
}

void SmtLib2Parser::set_option(const std::string&, double) {
    ignored("set-option");
}

void SmtLib2Parser::set_option(const std::string&, bool) {
    ignored("set-option");
}

void SmtLib2Parser::get_info(const std::string&) {
    ignored("get-info");
}

void SmtLib2Parser::set_info(const std::string&, const std::string&) {
    ignored("set-info");
}

void SmtLib2Parser::get_assignment() {
    ignored("get-assignment");
}

void SmtLib2Parser::get_model() {
    ignored("get-model");
}

void SmtLib2Parser::get_value(const std::vector<char*>&) {
    ignored("get-value");
}

void SmtLib2Parser::exit() {
    // Only sets a flag. The current command is completed, then script_done() stops the loop in
    // parse_list, and the rest of the script is not read.
    exit_requested = true;
}

void SmtLib2Parser::get_interpolant(const std::vector<char*>&) {
    ignored("get-interpolant");
}

void SmtLib2Parser::check_allsat(const std::vector<const Term*>&) {
    ignored("check-allsat");
}

void SmtLib2Parser::check_sat_assumptions(const std::vector<const Term*>&) {
    // The assumptions belong to that one check and do not enter the assertion list.
    ignored("check-sat-assumptions");
}

void SmtLib2Parser::get_unsat_assumptions() {
    ignored("get-unsat-assumptions");
}

void SmtLib2Parser::reset_assertions() {
    ignored("reset-assertions");
}

void SmtLib2Parser::generic_command(const std::string& name) {
    unsupported(name.c_str());
}

void SmtLib2Parser::generic_command(const std::string& name, const std::vector<char*>&) {
    unsupported(name.c_str());
}

void SmtLib2Parser::internal_set_parsed_terms(const std::vector<const Term*>& terms) {
    // Replaces the list instead of appending: assertions made before are gone from the result, and
    // later ones are added after these terms.
    assertions = terms;
}

// ---- Terms --------------------------------------------------------------------

void SmtLib2Parser::push_let_namespace() {
    term_parser->push_let_namespace();
    // Counted after the builder has opened the scope, so a throw there leaves the count right for
    // the cleanup in parse_command. Scopes opened directly on term_parser would escape that
    // cleanup.
    ++open_namespaces;
}

void SmtLib2Parser::pop_let_namespace() {
    term_parser->pop_let_namespace();
    --open_namespaces;
}

const Term* SmtLib2Parser::make_term(const std::string& name, const DataType* sort) {
    // Both scratch vectors are shared by the overloads and must be empty here; the last overload
    // then does the work for all four.
    index_scratch.clear();
    arg_scratch.clear();
    return make_term(name, sort, index_scratch, arg_scratch);
}

const Term* SmtLib2Parser::make_term(const std::string& name, const DataType* sort,
                                     const std::vector<QNumber>& indices) {
    arg_scratch.clear();
    return make_term(name, sort, indices, arg_scratch);
}

const Term* SmtLib2Parser::make_term(const std::string& name, const DataType* sort,
                                     const std::vector<const Term*>& args) {
    index_scratch.clear();
    return make_term(name, sort, index_scratch, args);
}

const Term* SmtLib2Parser::make_term(const std::string& name, const DataType* sort,
                                     const std::vector<QNumber>& indices,
                                     const std::vector<const Term*>& args) {
    return term_parser->make_term(name, sort, indices, args);
}

const Term* SmtLib2Parser::make_number_term(const std::string& text) {
    return term_parser->make_number_term(text, 10);
}

const Term* SmtLib2Parser::make_number_term(const std::string& text, std::size_t width,
                                            unsigned base) {
    return term_parser->make_number_term(text, width, base);
}

const Term* SmtLib2Parser::make_fresh_variable(const DataType* sort) {
    return term_parser->make_fresh_variable(sort);
}

const Term* SmtLib2Parser::make_forall_term(const std::vector<const Term*>&, const Term*) {
    // Does not return, hence no value: a script with a quantifier ends in an error at this point.
    unsupported("forall");
}

const Term* SmtLib2Parser::make_exists_term(const std::vector<const Term*>&, const Term*) {
    unsupported("exists");
}

void SmtLib2Parser::define_let_binding(const std::string& name, const Term* t, bool is_parameter) {
    term_parser->define_let_binding(name, t, is_parameter);
}

// ---- Annotations --------------------------------------------------------------

void SmtLib2Parser::annotate_term(const Term* t, const AttributeList& attributes) {
    for (const Attribute& attribute : attributes) {
        // Other attributes have no meaning here and are just stored below.
        if (attribute.first != ":named") {
            continue;
        }
        // The value is the symbol as written: |a b| names the symbol a b.
        const std::string name = grammar::symbol_name(attribute.second);
        const Term* bound = term_parser->get_binding(name);
        if (!bound) {
            // The name is free, so it becomes a binding for t, and later uses of the name in the
            // script stand for the term.
            define_function(name, t->get_symbol()->get_output_type(), t);
            if (collect_named) {
                named_terms.push_back(NamedTerm{name, t});
            }
        } else if (bound != t) {
            // Giving the same term the same name again is accepted and not recorded twice; only a
            // different term is an error. The throw comes before the attributes are stored, so a
            // refused call adds no annotation.
            raise(ParserInterface::error("name `" + name + "' already used"));
        }
    }
    AttributeList& list = annotations[t];
    // Appends, because the same term may be annotated at several places: :a from one and :b from
    // another end up in one list, in reading order.
    list.insert(list.end(), attributes.begin(), attributes.end());
}

const SmtLib2Parser::AttributeList* SmtLib2Parser::get_annotations(const Term* t) const {
    auto found = annotations.find(t);
    return found == annotations.end() ? nullptr : &found->second;
}

void SmtLib2Parser::get_annotated_terms(std::vector<const Term*>& out) const {
    out.clear();
    out.reserve(annotations.size());
    for (const auto& entry : annotations) {
        out.push_back(entry.first);
    }
    // The map is keyed by pointer and its order can differ between runs; sorting by id makes the
    // result repeatable.
    std::sort(out.begin(), out.end(),
              [](const Term* a, const Term* b) { return a->get_id() < b->get_id(); });
}

} // namespace zent
