// Runs an SMT-LIB 2 script on one solver environment and prints the answers
// as SMT-LIB 2 does:
//   zentrov_smt2 [FILE]        (standard input when FILE is - or not given)
//   zentrov_smt2 --help        (the usage, on standard output)
// check-sat answers sat, unsat or unknown, or unsupported when the
// assertions use a theory that has no decision procedure yet; commands of
// the language not carried out answer unsupported, any other name where a
// command must stand fails, as does a token between commands; under
// :print-success every other command answers success. push and pop open and close backtrack points
// (declarations stay global; at most a million open); reset fails; exit ends the run. The first
// command that fails answers (error "message") in place of anything else and ends the run: nothing
// after it is read or answered. Exit status 0; 1 after a failed command, or when the script can't
// be read.
#include "zentrov/api/environment.h"
#include "zentrov/parser/smtlib2parser.h"
#include "zentrov/terms/scriptnames.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char usage[] = "usage: zentrov_smt2 [FILE]\n";

using zent::DataType;
using zent::Term;
using zent::TermManager;

// The theories the solver can't decide yet, each by the terms it makes; a
// row goes when its solver lands.
struct UndecidedTheory {
    const char* name;
    bool (*makes)(const TermManager& tm, const Term* t);
};

bool is_numeral(const TermManager& tm, const Term* t) {
    return tm.is_number(t->get_symbol(), nullptr);
}

const UndecidedTheory undecided_theories[] = {
    {"non-linear arithmetic",
     [](const TermManager& tm, const Term* t) {
         const zent::Symbol* s = t->get_symbol();
         return (s == tm.get_rational_product_symbol() || s == tm.get_integer_product_symbol()) &&
                !is_numeral(tm, t->get_child(0)) && !is_numeral(tm, t->get_child(1));
     }},
};

// Finds a subterm of an undecided theory.
class UndecidedFinder {
public:
    explicit UndecidedFinder(const TermManager& tm) : tm_(tm), found_(nullptr) {}
    zent::VisitAnswer visit(const Term* t, bool preorder) {
        if (!preorder) {
            return zent::VISIT_CHILDREN;
        }
        for (const UndecidedTheory& theory : undecided_theories) {
            if (theory.makes(tm_, t)) {
                found_ = theory.name;
                return zent::STOP_VISIT;
            }
        }
        return zent::VISIT_CHILDREN;
    }
    const char* found() const { return found_; }

private:
    const TermManager& tm_;
    const char* found_;
};

// A read error is not the end of the script. The standard input reads
// through stdio, which keeps the error in its FILE.
bool read_failed(const std::istream& in) {
    return in.bad() || (&in == &std::cin && std::ferror(stdin));
}

// One top-level command of a script and the line it starts on; a refused
// input leaves its reason in error.
struct Command {
    std::string text;
    int first_line;
    std::string error;
};

// Cuts a script into commands: everything up to the parenthesis that closes
// the next top-level one. Anything else at the top level (a token, a string
// or a quoted symbol) is cut off alone, for the reader to refuse.
// Blanks and comments before a command are counted, not kept, so that no
// amount of them is held; a NUL character is refused with its line and
// column. Comments, strings and quoted symbols are read as the reader's
// scanner reads them.
class CommandSplitter {
public:
    explicit CommandSplitter(std::istream& in) : in_(in), line_(1), column_(0) {}

    // False at the end of the input with nothing but blanks left, and for a
    // refused input (command.error set).
    bool next(Command& command) {
        command.text.clear();
        command.error.clear();
        command.first_line = line_;
        int depth = 0;
        bool content = false;
        for (int c; (c = get(command)) != EOF;) {
            if (!content && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';')) {
                for (int d; c == ';' && (d = in_.peek()) != EOF && d != '\r' && d != '\n';) {
                    if (get(command) == EOF) {
                        return false;
                    }
                }
                command.first_line = line_;
                continue;
            }
            take(command, c);
            switch (c) {
            case ';':
                for (int d; (d = in_.peek()) != EOF && d != '\r' && d != '\n';) {
                    const int e = get(command);
                    if (e == EOF) {
                        return false;
                    }
                    take(command, e);
                }
                break;
            case '"':
                skip_delimited(command, '"');
                content = true;
                break;
            case '|':
                skip_delimited(command, '|');
                content = true;
                break;
            case '(':
                ++depth;
                content = true;
                break;
            case ')':
                content = true;
                if (--depth <= 0) {
                    return true;
                }
                break;
            default:
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                    content = true;
                }
                break;
            }
            if (depth == 0 && content) {
                // The rest of a stray token, enough of it for its kind.
                for (int d; c != '"' && c != '|' && command.text.size() < max_stray_bytes &&
                            (d = in_.peek()) != EOF && !ends_stray_token(d);) {
                    const int e = get(command);
                    if (e == EOF) {
                        return false;
                    }
                    take(command, e);
                }
                return command.error.empty();
            }
        }
        return content && command.error.empty();
    }

private:
    static constexpr std::size_t max_stray_bytes = 4096;
    static bool ends_stray_token(int c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(' || c == ')' ||
               c == ';' || c == '"' || c == '|';
    }
    // The next character, or EOF at the end of the input and for a NUL,
    // which sets command.error.
    int get(Command& command) {
        const int c = in_.get();
        if (c == '\0') {
            command.error = "line " + std::to_string(line_) + ", column " +
                            std::to_string(column_ + 1) + ": NUL character in the input";
            return EOF;
        }
        // A line ends with CR, LF or CRLF.
        if (c == '\r' || (c == '\n' && !after_cr_)) {
            ++line_;
            column_ = 0;
        } else if (c != '\n' && c != EOF) {
            ++column_;
        }
        after_cr_ = c == '\r';
        return c;
    }
    void take(Command& command, int c) { command.text.push_back(static_cast<char>(c)); }
    // Up to the closing delimiter; a backslash keeps the next delimiter in.
    void skip_delimited(Command& command, int delimiter) {
        for (int c; (c = get(command)) != EOF;) {
            take(command, c);
            if (c == '\\' && in_.peek() == delimiter) {
                const int d = get(command);
                if (d == EOF) {
                    return;
                }
                take(command, d);
            } else if (c == delimiter) {
                return;
            }
        }
    }

    std::istream& in_;
    int line_;
    int column_;
    bool after_cr_ = false;
};

class ScriptRunner : public zent::SmtLib2Parser {
public:
    ScriptRunner(zent::Environment& env, std::ostream& out)
        : SmtLib2Parser(env.get_term_manager(), false), env_(env), out_(out), print_success_(false),
          exit_seen_(false) {}

    // False when a command failed; its error line is then the last answer.
    // Stops before a command cut short by a read error.
    bool run(std::istream& in) {
        CommandSplitter splitter(in);
        Command command;
        while (!exit_seen_ && splitter.next(command) && !read_failed(in)) {
            std::istringstream text(command.text);
            try {
                ScriptScanner open(*this, text, command.first_line);
                while (!exit_seen_ && !script_done()) {
                    parse_command();
                }
            } catch (const zent::Exception& e) {
                error(e.get_msg());
                return false;
            } catch (const std::bad_alloc&) {
                error("out of memory");
                return false;
            }
        }
        if (!command.error.empty()) {
            error(command.error);
            return false;
        }
        return true;
    }

    void set_logic(const std::string& logic) override {
        SmtLib2Parser::set_logic(logic);
        succeed();
    }
    void declare_sort(const std::string& name, std::size_t arity) override {
        SmtLib2Parser::declare_sort(name, arity);
        succeed();
    }
    void define_sort(const std::string& name, const std::vector<const DataType*>& params,
                     const DataType* body) override {
        SmtLib2Parser::define_sort(name, params, body);
        succeed();
    }
    void declare_function(const std::string& name, const DataType* sort) override {
        env_.declare_function(zent::script_symbol_name(name), sort);
        succeed();
    }
    void define_function(const std::string& name, const DataType* sort,
                         const Term* value) override {
        SmtLib2Parser::define_function(name, sort, value);
        if (!annotating_) {
            succeed();
        }
    }
    // A :named term is bound through define_function; it is no command.
    void annotate_term(const Term* t, const AttributeList& attributes) override {
        annotating_ = true;
        try {
            SmtLib2Parser::annotate_term(t, attributes);
        } catch (...) {
            annotating_ = false;
            throw;
        }
        annotating_ = false;
    }
    void define_function(const std::string& name, const std::vector<const Term*>& params,
                         const DataType* sort, const Term* body) override {
        SmtLib2Parser::define_function(name, params, sort, body);
        succeed();
    }
    void push(int n) override {
        if (static_cast<std::size_t>(n) > max_levels - levels_) {
            raise(zent::Exception("more than " + std::to_string(max_levels) + " backtrack points"));
        }
        for (int i = 0; i < n; ++i) {
            env_.push_backtrack_point();
            ++levels_;
        }
        succeed();
    }
    void pop(int n) override {
        if (static_cast<std::size_t>(n) > levels_) {
            raise(zent::Exception("not enough backtrack points to pop"));
        }
        for (int i = 0; i < n; ++i) {
            env_.pop_backtrack_point();
            --levels_;
        }
        succeed();
    }
    void assert_formula(const Term* t) override {
        env_.assert_formula(t);
        succeed();
    }
    void check_sat() override {
        std::vector<const Term*> formulas;
        env_.get_asserted_formulas(&formulas);
        if (undecided(formulas)) {
            answer("unsupported");
            return;
        }
        answer(result_text(env_.check()));
    }
    void check_sat_assumptions(const std::vector<const Term*>& terms) override {
        std::vector<const Term*> formulas;
        env_.get_asserted_formulas(&formulas);
        formulas.insert(formulas.end(), terms.begin(), terms.end());
        if (undecided(formulas)) {
            answer("unsupported");
            return;
        }
        TermManager* tm = env_.get_term_manager();
        std::vector<zent::TheoryLit> lits;
        for (const Term* t : terms) {
            const bool negated = t->get_symbol() == tm->get_not_symbol();
            lits.emplace_back(negated ? t->get_child(0) : t, negated);
        }
        answer(result_text(env_.check_with_assumptions(lits)));
    }
    void reset_assertions() override {
        env_.reset_assertions();
        levels_ = 0;
        succeed();
    }
    void set_option(const std::string& keyword, bool value) override {
        if (keyword == ":print-success") {
            print_success_ = value;
            succeed();
            return;
        }
        answer("unsupported");
    }
    void set_option(const std::string& keyword, int) override { not_boolean(keyword); }
    void set_option(const std::string& keyword, const std::string&) override {
        not_boolean(keyword);
    }
    void set_option(const std::string& keyword, double) override { not_boolean(keyword); }
    void set_info(const std::string&, const std::string&) override { succeed(); }
    void exit() override {
        SmtLib2Parser::exit();
        exit_seen_ = true;
        succeed();
    }

    // Commands not carried out.
    void get_assertions() override { answer("unsupported"); }
    void get_unsat_core() override { answer("unsupported"); }
    void get_proof() override { answer("unsupported"); }
    void get_info(const std::string&) override { answer("unsupported"); }
    void get_assignment() override { answer("unsupported"); }
    void get_model() override { answer("unsupported"); }
    void get_value(const std::vector<char*>&) override { answer("unsupported"); }
    void get_interpolant(const std::vector<char*>&) override { answer("unsupported"); }
    void check_allsat(const std::vector<const Term*>&) override { answer("unsupported"); }
    void get_unsat_assumptions() override { answer("unsupported"); }
    void generic_command(const std::string& name) override { not_carried_out(name); }
    void generic_command(const std::string& name, const std::vector<char*>&) override {
        not_carried_out(name);
    }

private:
    // A command of the language that the grammar has no rule for answers unsupported; any other
    // name, a term's function symbol standing where a command must, is refused.
    void not_carried_out(const std::string& name) {
        // A reset not carried out would leave later answers to the state before it.
        if (name == "reset") {
            raise(zent::Exception("reset is not supported"));
        }
        static const char* const commands[] = {
            "check-sat-assuming", "declare-const",          "declare-datatype", "declare-datatypes",
            "define-const",       "define-fun-rec",         "define-funs-rec",  "echo",
            "get-option",         "declare-sort-parameter",
        };
        for (const char* command : commands) {
            if (name == command) {
                answer("unsupported");
                return;
            }
        }
        raise(zent::Exception("syntax error, unknown command " + name));
    }
    bool undecided(const std::vector<const Term*>& formulas) {
        UndecidedFinder finder(*env_.get_term_manager());
        zent::TermVisitor<UndecidedFinder> walk(&finder, true);
        for (const Term* f : formulas) {
            walk.visit(f, true);
            if (finder.found()) {
                return true;
            }
        }
        return false;
    }
    // An option this driver carries out takes true or false; others are not carried out.
    void not_boolean(const std::string& keyword) {
        if (keyword == ":print-success") {
            raise(zent::Exception("the value of :print-success is true or false"));
        }
        answer("unsupported");
    }
    static const char* result_text(int result) {
        return result == 1 ? "sat" : result == 0 ? "unsat" : "unknown";
    }
    void answer(const char* text) { out_ << text << std::endl; }
    void succeed() {
        if (print_success_) {
            answer("success");
        }
    }
    // A string literal doubles its quotes.
    void error(const std::string& message) {
        std::string quoted;
        for (char c : message) {
            quoted += c;
            if (c == '"') {
                quoted += '"';
            }
        }
        out_ << "(error \"" << quoted << "\")" << std::endl;
    }

    // The open backtrack points, at most max_levels.
    static constexpr std::size_t max_levels = 1000000;

    zent::Environment& env_;
    std::ostream& out_;
    bool print_success_;
    bool exit_seen_;
    std::size_t levels_ = 0;
    bool annotating_ = false;
};

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::cout << usage
                      << "Answers the SMT-LIB 2 script in FILE, or on the standard input when FILE "
                         "is - or not given.\n";
            return 0;
        }
    }
    if (argc > 2) {
        std::cerr << usage;
        return 1;
    }
    const std::string path = argc == 2 ? argv[1] : "-";
    if (path.size() > 1 && path[0] == '-') {
        std::cerr << "zentrov_smt2: unknown option " << path << "\n" << usage;
        return 1;
    }
    const bool from_file = path != "-";
    std::ifstream file;
    if (from_file) {
        file.open(path, std::ios::binary);
        if (!file) {
            std::cerr << "zentrov_smt2: can't open " << path << std::endl;
            return 1;
        }
    }
    try {
        zent::Configuration config;
        zent::Environment env(&config);
        ScriptRunner runner(env, std::cout);
        std::istream& in = from_file ? static_cast<std::istream&>(file) : std::cin;
        const bool answered = runner.run(in);
        if (read_failed(in)) {
            std::cerr << "zentrov_smt2: can't read "
                      << (from_file ? path : std::string("the standard input")) << std::endl;
            return 1;
        }
        if (!answered) {
            return 1;
        }
    } catch (const zent::Exception& e) {
        std::cerr << "zentrov_smt2: " << e.get_msg() << std::endl;
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "zentrov_smt2: out of memory" << std::endl;
        return 1;
    }
    return 0;
}
