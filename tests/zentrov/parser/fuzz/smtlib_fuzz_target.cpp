/*
 * Turns one input into one run of a reader. The entry point picks the reader from the first byte
 * and passes the remaining bytes as text to read, which hands them either to the DIMACS helper or
 * to an SMT-LIB parser over a TermManager of its own. A zent::Exception ends the run normally,
 * whereas the abort in the literal check cannot be caught and stops the process.
 */
#include "tests/zentrov/parser/fuzz/smtlib_fuzz_target.h"

#include "zentrov/parser/dimacsreader.h"
#include "zentrov/parser/smtlib1parser.h"
#include "zentrov/parser/smtlib2parser.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/exception.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum Reader { SCRIPT, NAMED, ANNOTATED, ONE_TERM, BENCHMARK, DIMACS, READER_COUNT };

// The literals of a problem name its variables in their dense numbers.
void read_dimacs(std::string text) {
    // The unique_ptr closes the stream even when the reader throws. It reads straight from text's
    // buffer, so text has to outlive it.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(fmemopen(&text[0], text.size(), "r"),
                                                       std::fclose);
    if (!in) {
        return;
    }
    const zent::DimacsCnf cnf = zent::read_dimacs(in.get(), "the input");
    for (int lit : cnf.literals) {
        // With 3 variables the literals -3 to 3 pass, and 0 passes too.
        if (lit < -cnf.variables.count() || lit > cnf.variables.count()) {
            std::abort();
        }
    }
}

void read(Reader reader, const std::string& text) {
    if (reader == DIMACS) {
        read_dimacs(text);
        return;
    }
    zent::TermManager tm;
    // Constants that the texts of the corpus use without declaring them.
    tm.make_symbol("x", tm.get_integer_type());
    tm.make_symbol("p", tm.get_bool_type());
    tm.make_symbol("b", tm.get_bv_type(8));
    // For ONE_TERM the text x becomes (.internal-parse-terms (x)), so the ordinary script parser
    // can read a bare term.
    std::istringstream in(reader == ONE_TERM ? "(.internal-parse-terms (" + text + "))" : text);
    switch (reader) {
    case BENCHMARK: {
        zent::SmtLib1Parser parser(&tm);
        parser.parse(in);
        break;
    }
    case NAMED: {
        zent::SmtLib2Parser parser(&tm, true);
        parser.parse_named(in);
        break;
    }
    case ANNOTATED: {
        zent::SmtLib2Parser parser(&tm, true);
        parser.parse(in);
        std::vector<const zent::Term*> terms;
        parser.get_annotated_terms(terms);
        for (const zent::Term* t : terms) {
            parser.get_annotations(t);
        }
        break;
    }
    // SCRIPT and ONE_TERM share this branch, since they differ only in the text built above.
    default: {
        zent::SmtLib2Parser parser(&tm, false);
        parser.parse(in);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The digits 0 to 5 name the readers in order.
    Reader reader = static_cast<Reader>((data[0] + 256u - '0') % READER_COUNT);
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        read(reader, text);
    } catch (const zent::Exception& e) {
        // The error message of a malformed input.
        (void)e.get_msg();
    }
    return 0;
}
