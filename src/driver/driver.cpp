/*
 * Takes a model from its path to checked data and turns failures of the analysis into messages.
 * build_front_end fills a FrontEnd in stages, each working on results of earlier ones, and stops
 * at the first stage that yields nothing. refuse_floats_where_unheld and build_every_transition
 * read that FrontEnd afterwards and may throw; run_reporting_errors is where such exceptions
 * become a message and a false result. install_out_of_memory_hook feeds the same path, since it
 * makes failed library allocations arrive as OutOfMemory. A passed time limit travels through all
 * of this as an exception, never as a false result.
 */
#include "src/driver/driver.h"

#include "core/cinit/brannoc_env.h"
#include "core/utils/error_mgr.h"
#include "core/utils/utils.h"
#include "expression_api/environment.h"
#include "quarl/mm.h"
#include "src/bip_type_system/scope.h"
#include "src/bip_type_system/type_checker.h"
#include "src/frontend/ast.h"
#include "src/frontend/ast_translation_unit.h"
#include "src/frontend/ast_visitor.h"
#include "src/frontend/parse_driver.h"
#include "src/symexec/model_error.h"
#include "src/symexec/transition.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/logger.h"
#include "src/utils/stat.h"
#include "src/utils/sw_options.h"
#include "src/utils/time_limit.h"
#include "zentrov/utils/exception.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gmp.h>
#include <iostream>
#include <sstream>
#include <sys/stat.h>

using vostrel::Logger;

namespace {

// A path that cannot be examined, such as a missing file, counts as no directory, so the caller's
// attempt to open it reports the failure. stat follows symbolic links: a link to a directory is a
// directory here.
bool is_directory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

// The scope is taken out of the checker because the checker ends with this function. The error
// count alone decides the result: with one error or more, the scope that was built is destroyed
// and null is returned.
std::unique_ptr<tarnwick::Scope> type_check(const tarnwick::ASTTranslationUnit& unit) {
    tarnwick::TypeChecker checker;
    unit.accept(checker);
    std::unique_ptr<tarnwick::Scope> scope = checker.take_scope();
    if (checker.error_count() != 0) {
        return nullptr;
    }
    return scope;
}

// The text is first rendered in memory and then written in one call, so a single comparison of
// sizes tells whether all of it was accepted. The callback runs before this function returns and
// is not kept, which lets callers capture locals by reference.
bool write_dump_file(const std::string& file, const std::function<void(std::ostream&)>& write) {
    std::FILE* out = Utils_open_for_writing(file.c_str(), "w");
    if (out == nullptr) {
        std::cerr << "Main: Warning: file " << file << " could not be opened for writing; "
                  << "its dump is left out." << std::endl;
        return false;
    }
    std::ostringstream text;
    write(text);
    const std::string contents = text.str();
    const bool written = std::fwrite(contents.data(), 1, contents.size(), out) == contents.size();
    // errno is saved before the file is closed, because fclose may change it. The close happens
    // even after a failed write, to release the stream, and its own error counts only if none was
    // recorded before.
    int error = written ? 0 : errno;
    // A full device may take the buffered text and refuse it only when the file is closed.
    if (std::fclose(out) != 0 && error == 0) {
        error = errno;
    }
    // Both conditions are needed: a short write may leave errno at 0, in which case the message
    // uses the text of EIO, and a complete write may still fail at the close.
    if (!written || error != 0) {
        std::cerr << "Main: Warning: file " << file << " could not be written ("
                  << std::strerror(error != 0 ? error : EIO) << "); its dump is incomplete."
                  << std::endl;
        return false;
    }
    return true;
}

bool dump_cfa_dot(const std::string& file, const std::vector<const tarnwick::CFA*>& automata) {
    return write_dump_file(
        file, [&automata](std::ostream& out) { tarnwick::write_cfa_dot(out, automata); });
}

void print_version(std::ostream& out) {
    out << "Tarnwick 1.0\n"
        << "Please write to tarnwick-support@example.org for additional questions.\n";
}

void print_usage(std::ostream& out, const std::string& program) {
    out << "Usage: " << program << " [options] <input file>\n"
        << "Option --help for help\n";
}

void print_help(std::ostream& out, const std::string& program, const vostrel::Options& options) {
    out << "Usage: " << program << " [options] MODEL.bip\n" << options;
}

// The extension stays: "models/a.bip" gives "a.bip", so a dump named from it becomes "a.bip.dot".
// A path without a separator comes back unchanged, and one that ends in a separator gives an empty
// string.
std::string file_stem_of(const std::string& path) {
    const std::string::size_type separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Defined here and not in the header, where the syntax tree and scope classes are only declared:
// unique_ptr needs the complete types to destroy its objects.
FrontEnd::FrontEnd() = default;

// Left to themselves, the members would go in reverse order of declaration, the automata after the
// interference relation and the interaction model. Calling clear() releases the automata first.
FrontEnd::~FrontEnd() {
    clear();
}

// May be called early to free memory; the destructor's second call then finds only null pointers
// and an empty vector.
void FrontEnd::clear() {
    cfas.clear();
    interference_relation.reset();
    interaction_model.reset();
    scope.reset();
    translation_unit.reset();
}

bool build_front_end(const std::string& path, const std::string& stem, bool dump_cfa,
                     FrontEnd& front_end) {
    // A directory opens as a stream on this platform but cannot be read.
    if (is_directory(path)) {
        Logger::log << "Main: File " << path << " could not be opened: it is a directory."
                    << Logger::end;
        return false;
    }
    std::ifstream stream(path);
    if (!stream.good()) {
        Logger::log << "Main: File " << path << " could not be opened." << Logger::end;
        return false;
    }

    tarnwick::ParseContext context;
    tarnwick::Driver driver(context);
    Logger::log << "Main: Parse input file " << path << "." << Logger::end;
    if (!driver.parse_stream(stream, path)) {
        Logger::log << "Main: Parse error. " << Logger::end;
        return false;
    }

    // The tree moves out of the parse context, which ends with this call, into the caller's
    // FrontEnd, where the later steps read it.
    front_end.translation_unit = std::move(context.unit);
    // Blanks and comments alone parse: such a model holds nothing to check.
    if (front_end.translation_unit->package_name() == nullptr) {
        std::cerr << "Main: Model error: " << path
                  << ": the model is empty: the file holds no package." << std::endl;
        return false;
    }
    // A passed deadline leaves as an exception, so the caller can tell a time-out from a model
    // that was refused, which returns false.
    vostrel::check_deadline();
    Logger::log << "Main: Type check AST." << Logger::end;
    front_end.scope = type_check(*front_end.translation_unit);
    if (!front_end.scope) {
        Logger::log << "Main: Type errors." << Logger::end;
        return false;
    }

    vostrel::check_deadline();
    Logger::log << "Main: Build CFA." << Logger::end;
    front_end.cfas = build_cfa(*front_end.translation_unit, *front_end.scope);
    if (front_end.cfas.empty()) {
        Logger::log << "Main: building CFA error." << Logger::end;
        return false;
    }

    vostrel::check_deadline();
    Logger::log << "Main: Extract interaction." << Logger::end;
    front_end.interaction_model = tarnwick::extract_interactions(*front_end.translation_unit);
    if (!front_end.interaction_model) {
        Logger::log << "Main: building interference model error." << Logger::end;
        return false;
    }

    vostrel::check_deadline();
    Logger::log << "Main: Build BIP interaction interference relation." << Logger::end;
    front_end.interference_relation = tarnwick::build_interference(*front_end.interaction_model);
    if (!front_end.interference_relation) {
        Logger::log << "Main: building interference relation error." << Logger::end;
        return false;
    }

    vostrel::check_deadline();
    if (dump_cfa) {
        const std::string file = stem + ".dot";
        Logger::log << "Main: Dump CFA into file " << file << "." << Logger::end;
        // The result is ignored on purpose of the flow below: a drawing that could not be written
        // has already given its warning, and the front end still counts as built.
        dump_cfa_dot(file, tarnwick::cfa_dump_order(*front_end.interaction_model, front_end.cfas));
    }
    return true;
}

// Needs a FrontEnd whose interaction model is set, as after a successful build_front_end. The
// connectors' automata come first, then the components'; interactions without an automaton are
// skipped.
void build_every_transition(tarnwick::TransitionBuilder& builder, const FrontEnd& front_end) {
    std::vector<const tarnwick::CFA*> automata;
    for (const auto& interaction : front_end.interaction_model->interactions()) {
        if (interaction != nullptr && interaction->cfa() != nullptr) {
            automata.push_back(interaction->cfa());
        }
    }
    for (const auto& cfa : front_end.cfas) {
        automata.push_back(cfa.get());
    }
    for (const tarnwick::CFA* cfa : automata) {
        for (const tarnwick::CFANode* node : cfa->nodes()) {
            for (const tarnwick::CFAEdge* edge : node->out_edges()) {
                // Polled for each edge, so a large model cannot run far past the limit in this
                // loop.
                vostrel::check_deadline();
                // The temporary unique_ptr owns the returned transition and frees it at the end of
                // the statement; the call is made for its effect on the builder and for the error
                // it may raise.
                std::unique_ptr<tarnwick::Transition>(builder.build_transition(*edge));
            }
        }
    }
}

namespace {

// The first float data declaration of an atom type or float literal of a syntax tree, with its
// text. A port type's float parameter holds no value of its own.
class FloatFinder : public tarnwick::ASTVisitor {
public:
    FloatFinder() : ASTVisitor(true, false, false, false, false, true, true) {}

    // 2 skips the children of a port definition, so its float parameters are never reached; 1
    // walks into every other definition.
    int visit(const tarnwick::ASTDefinition* node) override {
        return dynamic_cast<const tarnwick::ASTPortDefinition*>(node) != nullptr ? 2 : 1;
    }
    int visit(const tarnwick::ASTExpression* node) override {
        const auto* literal = dynamic_cast<const tarnwick::ASTLiteralExpression*>(node);
        if (literal == nullptr ||
            literal->literal_type() != tarnwick::ASTLiteralExpression::LIT_FLOAT) {
            return 1;
        }
        return found(*node, literal->value());
    }
    // Only a float declaration whose variable is a plain name is a find: a float named x gives the
    // text "float x". Other declarations return 1, so the walk continues into them.
    int visit(const tarnwick::ASTDeclaration* node) override {
        const auto* data = dynamic_cast<const tarnwick::ASTDataDeclaration*>(node);
        const auto* name = data != nullptr
                               ? dynamic_cast<const tarnwick::ASTIdExpression*>(data->variable())
                               : nullptr;
        if (name == nullptr || data->data_type() != tarnwick::ASTDataDeclaration::TYPE_FLOAT) {
            return 1;
        }
        return found(*node, "float " + name->name()->name());
    }

    const tarnwick::ASTNode* first = nullptr;
    std::string text;

private:
    // Overwrites without looking at an earlier find. The 0 it returns ends the walk, which is what
    // keeps the first float in place.
    int found(const tarnwick::ASTNode& node, const std::string& what) {
        first = &node;
        text = what;
        return 0;
    }
};

} // namespace

// Engines 2 and 3 are refused only together with inlining: engine 2 without it returns before the
// tree is walked. Called inside the work of run_reporting_errors, the ModelError ends up as a
// message with the model's name.
void refuse_floats_where_unheld(const FrontEnd& front_end, const vostrel::Options& options) {
    const std::int32_t engine = options.get_int_option("abstraction_type");
    const bool structural = engine == 2 || engine == 3;
    if (!structural || !options.get_bool_option("structural_analysis_inlining")) {
        return;
    }
    FloatFinder finder;
    front_end.translation_unit->accept(finder);
    if (finder.first != nullptr) {
        throw tarnwick::ModelError(finder.text, finder.first->first_line(),
                                   "the structural engines with --structural_analysis_inlining "
                                   "compute with integer constants only");
    }
}

void print_stat_block(std::ostream& out, const std::string& title, const std::string& rule,
                      const std::vector<const vostrel::Stat*>& records) {
    out << title << std::endl << rule << std::endl;
    for (const vostrel::Stat* record : records) {
        out << *record;
    }
    out << "\n\n" << std::flush;
}

void report_out_of_memory(const std::bad_alloc& failure) {
    const std::string rule(50, '#');
    // Flushed first, so that results already printed come before the report when both streams
    // share a terminal.
    std::cout << std::flush;
    std::cerr << "\n" << rule << "\n### Out of memory";
    if (const auto* sized = dynamic_cast<const OutOfMemory*>(&failure)) {
        std::cerr << " allocating " << sized->bytes() << " bytes";
    }
    std::cerr << "\n" << rule << std::endl;
}

namespace {

[[noreturn]] void throw_out_of_memory(std::size_t bytes) {
    throw OutOfMemory(bytes);
}

// GMP cannot be left by an exception from its allocation: it ends the run with the programs'
// error status instead of aborting.
[[noreturn]] void end_out_of_memory(std::size_t bytes) {
    report_out_of_memory(OutOfMemory(bytes));
    std::exit(255);
}

void* gmp_allocate(std::size_t bytes) {
    void* block = std::malloc(bytes);
    if (block == nullptr) {
        end_out_of_memory(bytes);
    }
    return block;
}

// The old size GMP passes is not needed, since realloc knows its own block. Allocation, resizing
// and freeing all use the C heap and must be replaced together, as a block from one is handed to
// the others.
void* gmp_reallocate(void* block, std::size_t, std::size_t bytes) {
    void* moved = std::realloc(block, bytes);
    if (moved == nullptr) {
        end_out_of_memory(bytes);
    }
    return moved;
}

void gmp_free(void* block, std::size_t) {
    std::free(block);
}

} // namespace

void install_out_of_memory_hook() {
    MMoutOfMemory = throw_out_of_memory;
    mp_set_memory_functions(gmp_allocate, gmp_reallocate, gmp_free);
}

// True only when the work returns normally. The clause for std::bad_alloc also receives
// OutOfMemory, its subclass. A handler opened here must be off the manager's stack again on
// leaving, because later errors would otherwise jump into a finished call.
bool run_reporting_errors(brannoc::Environment* environment, const std::string& model,
                          const std::function<void()>& work) {
    ErrorMgr_ptr errors = nullptr;
    // Without an environment `errors` stays null: no handler is opened, cancel does nothing, and
    // exceptions are reported all the same.
    if (environment != nullptr) {
        errors = static_cast<ErrorMgr_ptr>(BrannocEnv_get_value(
            brannoc::EnvironmentImpl::get(*environment).get_brannoc_environment(),
            ENV_ERROR_MANAGER));
        ErrorMgr_new_long_jmp(errors);
    }
    // The library's throw has already taken its handler off the stack; the other errors leave it.
    const auto cancel = [errors] {
        if (errors != nullptr) {
            ErrorMgr_cancel_long_jmp(errors);
        }
    };
    try {
        work();
        cancel();
        return true;
    } catch (const BrannocError& error) {
        // An interruption arrives as a library error. Thrown from inside this clause,
        // TimeLimitReached is not caught by the clause for it below but leaves the function
        // directly.
        if (error.interrupted()) {
            throw vostrel::TimeLimitReached();
        }
        std::cerr << "Main: Library error: the analysis was stopped." << std::endl;
    } catch (const tarnwick::ModelError& error) {
        cancel();
        std::cerr << "Main: Model error: " << error.message_in(model) << std::endl;
    } catch (const zent::Exception& error) {
        cancel();
        std::cerr << "Main: Solver error: " << error.what() << std::endl;
    } catch (const std::bad_alloc& failure) {
        cancel();
        report_out_of_memory(failure);
    } catch (const vostrel::TimeLimitReached&) {
        cancel();
        throw;
    }
    return false;
}

void keep_until_exit(const void* object) {
    // Never freed itself, so that nothing it holds is freed when the process ends.
    static auto* kept = new std::vector<const void*>();
    kept->push_back(object);
}
