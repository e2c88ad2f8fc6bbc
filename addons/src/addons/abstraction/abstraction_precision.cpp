// The precision of the abstraction (the manager's predicates and mirrors): from the model's PRED
// and MIRROR declarations, printed, and saved to and loaded from precision files.

#include "addons/src/addons/abstraction/AbstractionMgr.h"
#include "addons/src/addons/abstraction/abstraction.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/compile/compile_check.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_types.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/node/printers/master_printer.h"
#include "core/parser/parser.h"
#include "core/utils/error_mgr.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Looks the services up once per public call and borrows them; nothing is freed here. The
// ABSTRACTION_MGR entry is stored by Abstraction_init, which therefore has to have run.
struct Services {
    explicit Services(BrannocEnv_ptr e)
        : env(e), st((SymbTable_ptr)BrannocEnv_get_value(e, ENV_SYMB_TABLE)),
          streams((StreamMgr_ptr)BrannocEnv_get_value(e, ENV_STREAM_MANAGER)),
          errors((ErrorMgr_ptr)BrannocEnv_get_value(e, ENV_ERROR_MANAGER)),
          printer((MasterPrinter_ptr)BrannocEnv_get_value(e, ENV_WFF_PRINTER)),
          mgr((AbstractionMgr_ptr)BrannocEnv_get_value(e, ABSTRACTION_MGR)) {}
    BrannocEnv_ptr env;
    SymbTable_ptr st;
    StreamMgr_ptr streams;
    ErrorMgr_ptr errors;
    MasterPrinter_ptr printer;
    AbstractionMgr_ptr mgr;

    node_ptr normalise(node_ptr expr) const {
        auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(env, ENV_NODE_NORMALIZER);
        return MasterNormalizer_normalize_node(normalizer, expr);
    }
};

// The elements of a list built by prepending, in declaration order.
std::vector<node_ptr> in_order(node_ptr list) {
    std::vector<node_ptr> result;
    // Each element goes in front of the earlier ones, which reverses the list: c, b, a becomes a,
    // b, c. Positions in the result are the indexes that compute_predicates and compute_mirrors
    // accept. A null list gives an empty vector.
    for (node_ptr l = list; l != nullptr; l = cdr(l)) {
        result.insert(result.begin(), car(l));
    }
    return result;
}

// Brings a predicate into a common form in three steps: flattening with defines expanded, node
// normalisation, then the predicate normaliser. add_predicate relies on this form to spot
// duplicates.
node_ptr canonical_predicate(const Services& s, node_ptr expr) {
    node_ptr flat = s.normalise(Compile_FlattenSexpExpandDefine(s.st, expr, nullptr));
    PredicateNormaliser_ptr normaliser = PredicateNormaliser_create(s.st);
    node_ptr result = PredicateNormaliser_normalise_expr(normaliser, flat);
    PredicateNormaliser_destroy(normaliser);
    return result;
}

// A predicate already held is skipped without an error, so loading the same file twice adds
// nothing new. Expects predicate_passes to have accepted expr.
void add_predicate(const Services& s, node_ptr expr) {
    node_ptr pred = canonical_predicate(s, expr);
    if (!AbstractionMgr_has_predicate(s.mgr, pred)) {
        AbstractionMgr_add_predicate(s.mgr, pred);
    }
}

// A Boolean expression without next(); an error raised by the checks fails it silently.
bool predicate_passes(const Services& s, node_ptr expr) {
    SymbType_ptr type = nullptr;
    ErrorMgr_new_long_jmp(s.errors);
    try {
        Compile_check_next(s.st, expr, nullptr, false);
        type = TypeChecker_get_expression_type(SymbTable_get_type_checker(s.st), expr, nullptr);
        ErrorMgr_cancel_long_jmp(s.errors);
    } catch (const BrannocError&) {
        return false;
    }
    if (SymbType_is_boolean(type)) {
        return true;
    }
    // An error type fails without a message from here; a valid type that is not Boolean, such as
    // an integer sum, is reported with the expression.
    if (!SymbType_is_error(type)) {
        StreamMgr_nprint_error(s.streams, s.printer, "Error: found non boolean predicate\n%N\n",
                               expr);
    }
    return false;
}

// Uses the flattening without define expansion, unlike canonical_predicate, so mirror_passes
// judges the name as given.
node_ptr mirror_variable(const Services& s, node_ptr var) {
    return s.normalise(Compile_FlattenSexp(s.st, var, nullptr));
}

// A file names the bit k of a scalar variable v as "v.k", as bits are printed.
node_ptr file_mirror_variable(const Services& s, node_ptr var) {
    // For v.2 the left side v is resolved first, and if it is a non-Boolean variable the result is
    // its bit 2. If v is Boolean or no variable, the whole dotted name is resolved as an ordinary
    // one.
    if (node_get_type(var) == DOT && cdr(var) != nullptr && node_get_type(cdr(var)) == NUMBER) {
        node_ptr scalar = mirror_variable(s, car(var));
        if (SymbTable_is_symbol_var(s.st, scalar) && !SymbTable_is_symbol_bool_var(s.st, scalar)) {
            auto bool_enc = (BoolEnc_ptr)BrannocEnv_get_value(s.env, ENV_BOOL_ENCODER);
            return BoolEnc_make_var_bit(bool_enc, scalar, node_get_int(cdr(var)));
        }
    }
    return mirror_variable(s, var);
}

// A variable of finite domain; otherwise the message.
bool mirror_passes(const Services& s, node_ptr var) {
    if (!SymbTable_is_symbol_var(s.st, var)) {
        StreamMgr_nprint_error(s.streams, s.printer, "Error: mirror %N is not a variable\n", var);
        return false;
    }
    if (SymbType_is_infinite_precision(SymbTable_get_var_type(s.st, var))) {
        StreamMgr_nprint_error(
            s.streams, s.printer,
            "Error: mirror %N has infinite precision domain, which is not supported yet\n", var);
        return false;
    }
    return true;
}

// Mirrors are held as Boolean variables, so a scalar is replaced by its encoding bits: one encoded
// with 3 bits adds up to 3 mirrors, fewer if some are already held. The variable must have passed
// mirror_passes, since an infinite domain has no such bits.
void add_mirror_bits(const Services& s, node_ptr var) {
    if (SymbTable_is_symbol_bool_var(s.st, var)) {
        if (!AbstractionMgr_has_mirror(s.mgr, var)) {
            AbstractionMgr_add_mirror(s.mgr, var);
        }
        return;
    }
    auto bool_enc = (BoolEnc_ptr)BrannocEnv_get_value(s.env, ENV_BOOL_ENCODER);
    NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, var);
    for (ListIter_ptr it = NodeList_get_first_iter(bits); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr bit = NodeList_get_elem_at(bits, it);
        if (!AbstractionMgr_has_mirror(s.mgr, bit)) {
            AbstractionMgr_add_mirror(s.mgr, bit);
        }
    }
    NodeList_destroy(bits);
}

// Adds all predicates or just the one at index. The first that fails stops the run with 1, and
// those added before it stay in the manager.
int compute_predicates(const Services& s, FlatHierarchy_ptr hierarchy, bool all, int index) {
    std::vector<node_ptr> preds = in_order(FlatHierarchy_get_preds(hierarchy));
    if (preds.empty() && index >= 0) {
        StreamMgr_print_error(s.streams, "Invalid predicate index.\n");
        return 1;
    }
    for (size_t i = 0; i < preds.size(); ++i) {
        if (all || (int)i == index) {
            node_ptr expr = cdr(car(preds[i]));
            if (!predicate_passes(s, expr)) {
                return 1;
            }
            add_predicate(s, expr);
        }
    }
    // The cast matters: compared with an unsigned size, -1 would become a huge number and a
    // successful run over all predicates would be reported as an invalid index. With 3 predicates,
    // index 3 matches nothing in the loop and is caught here.
    if (index >= (int)preds.size()) {
        StreamMgr_print_error(s.streams, "Invalid predicate index.\n");
        return 1;
    }
    return 0;
}

int compute_mirrors(const Services& s, FlatHierarchy_ptr hierarchy, bool all, int index) {
    std::vector<node_ptr> mirrors = in_order(FlatHierarchy_get_mirrors(hierarchy));
    // A model without mirrors is accepted when all are wanted, and is an error when an index was
    // given.
    if (mirrors.empty()) {
        if (index >= 0) {
            StreamMgr_print_error(s.streams, "Invalid mirror index.\n");
            return 1;
        }
        return 0;
    }
    for (size_t i = 0; i < mirrors.size(); ++i) {
        if (all || (int)i == index) {
            node_ptr var = mirror_variable(s, car(mirrors[i]));
            if (!mirror_passes(s, var)) {
                return 1;
            }
            add_mirror_bits(s, var);
        }
    }
    if (index >= (int)mirrors.size()) {
        StreamMgr_print_error(s.streams, "Invalid mirror index.\n");
        return 1;
    }
    return 0;
}

// The chain stops at the first step that fails, and print_node counts as successful only when it
// returns 1.
bool write_line(FILE* file, MasterPrinter_ptr printer, const char* head, node_ptr node) {
    return std::fputs(head, file) >= 0 && print_node(printer, file, node) == 1 &&
           std::fputs(";\n", file) >= 0;
}

} // namespace

// A negative index means that kind was not asked for: with all false, pred_index 0 and
// mirror_index -1, only the first predicate is added. Predicates go first, and if they fail the
// mirrors are not touched. Returns 0 on success and 1 on failure.
int Abstraction_compute_precision(BrannocEnv_ptr env, bool all, int pred_index,
                                  int mirror_index) {
    Services s(env);
    auto hierarchy = (FlatHierarchy_ptr)BrannocEnv_get_value(env, ENV_FLAT_HIERARCHY);
    if (all || pred_index >= 0) {
        if (compute_predicates(s, hierarchy, all, pred_index) != 0) {
            return 1;
        }
    }
    if (mirror_index < 0 && !all) {
        return 0;
    }
    return compute_mirrors(s, hierarchy, all, mirror_index);
}

int Abstraction_print_precision(BrannocEnv_ptr env) {
    Services s(env);
    BrannocEnv_ptr abs = AbstractionMgr_get_abstract_environment(s.mgr);
    auto abs_printer = (MasterPrinter_ptr)BrannocEnv_get_value(abs, ENV_WFF_PRINTER);
    StreamMgr_print_output(s.streams, "Predicates:\n");
    NodeList_ptr preds = abstractionmgr_get_predicates(s.mgr);
    if (NodeList_get_length(preds) == 0) {
        StreamMgr_print_output(s.streams, "  ---\n");
    }
    for (ListIter_ptr it = NodeList_get_first_iter(preds); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr pred = NodeList_get_elem_at(preds, it);
        // The variable belongs to the abstract environment, so that environment's printer makes
        // the name, while the predicate goes through the concrete one. The string is owned here
        // and freed after printing.
        char* name = sprint_node(abs_printer, AbstractionMgr_get_abstract_variable(s.mgr, pred));
        StreamMgr_nprint_output(s.streams, s.printer, "  %s <=> %N\n", name, pred);
        MMfree(name);
    }
    StreamMgr_print_output(s.streams, "Mirrors:\n");
    NodeList_ptr mirrors = abstractionmgr_get_mirrors(s.mgr);
    if (NodeList_get_length(mirrors) == 0) {
        StreamMgr_print_output(s.streams, "  ---\n");
    }
    for (ListIter_ptr it = NodeList_get_first_iter(mirrors); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        StreamMgr_nprint_output(s.streams, s.printer, "  %N \n", NodeList_get_elem_at(mirrors, it));
    }
    return 0;
}

int write_precision_to_file(BrannocEnv_ptr env, const char* file_name) {
    Services s(env);
    // A planted link is not followed.
    int fd = open(file_name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        return 1;
    }
    // On success the stream takes over the descriptor and fclose closes both; only when this fails
    // must fd be closed directly.
    FILE* file = fdopen(fd, "w");
    if (file == nullptr) {
        close(fd);
        return 1;
    }
    bool ok = std::fputs("PREDICATES\n", file) >= 0;
    NodeList_ptr preds = abstractionmgr_get_predicates(s.mgr);
    for (ListIter_ptr it = NodeList_get_first_iter(preds); ok && !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        ok = write_line(file, s.printer, "PRED ", NodeList_get_elem_at(preds, it));
    }
    // Mirrors are held as bits, so a scalar appears as one line per bit, which
    // file_mirror_variable resolves again on loading.
    NodeList_ptr mirrors = abstractionmgr_get_mirrors(s.mgr);
    for (ListIter_ptr it = NodeList_get_first_iter(mirrors); ok && !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        ok = write_line(file, s.printer, "MIRROR ", NodeList_get_elem_at(mirrors, it));
    }
    // Buffered data may fail only when flushed, so the flush is part of the result. The close
    // below runs whatever ok is, to release the stream.
    ok = ok && std::fflush(file) == 0 && std::ferror(file) == 0;
    bool closed = std::fclose(file) == 0;
    return ok && closed ? 0 : 1;
}

// Returns 0 on success, 1 if the file cannot be parsed or an element is rejected, and 2 if it
// parses as something other than a precision list. Elements accepted before a rejected one stay in
// the manager.
int read_precision_from_file(BrannocEnv_ptr env, const char* file_name) {
    Services s(env);
    node_ptr command = nullptr;
    if (Parser_ReadCmdFromFile(env, file_name, &command) != 0 || command == nullptr) {
        return 1;
    }
    if (node_get_type(command) != PREDS_LIST) {
        return 2;
    }
    for (node_ptr element : in_order(car(command))) {
        if (node_get_type(element) == PRED) {
            node_ptr expr = cdr(car(element));
            if (!predicate_passes(s, expr)) {
                return 1;
            }
            add_predicate(s, expr);
        } else {
            node_ptr var = file_mirror_variable(s, car(element));
            if (!mirror_passes(s, var)) {
                return 1;
            }
            add_mirror_bits(s, var);
        }
    }
    return 0;
}
