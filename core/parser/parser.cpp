// The parser package's start-up and its readers: each sets the grammar's environment and mode,
// installs an input, runs the SMV grammar and removes the input again, also when a library error
// leaves the parse.

#include "core/parser/parser.h"
#include "core/parser/parser_id_list.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parse_stacks.h"
#include "core/parser/parser_private.h"
#include "core/parser/psl/psl_parser.h"
#include "core/parser/smv_parser.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <algorithm>
#include <cstring>
#include <string>

BrannocEnv_ptr __psl_parser_env__ = nullptr;
node_ptr psl_parsed_tree = nullptr;
node_ptr psl_property_name = nullptr;
// Each count holds a pointer to its scanner's own line variable, so a reader that sets
// brannoc_yylineno or psl_yylineno moves the count too, while after_cr has to be cleared
// separately.
ParserLines parser_smv_lines = {&brannoc_yylineno, false};
ParserLines parser_psl_lines = {&psl_yylineno, false};

namespace {

// The buffer made for a stream input, deleted when that input is closed.
YY_BUFFER_STATE brannoc_yy_current_buffer = nullptr;

// The PSL scanner's buffer for the stream of a model file, made at the first "PSLSPEC" and
// deleted with the model's input.
YY_BUFFER_STATE psl_stream_buffer = nullptr;

// Bytes one scanner had read from the shared stream but not scanned when it handed the stream
// over; the other scanner reads them first.
std::string handed_over[2];

OptsHandler_ptr options(BrannocEnv_ptr env) {
    return (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
}

ErrorMgr_ptr error_manager(BrannocEnv_ptr env) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
}

StreamMgr_ptr streams(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

Logger_ptr logger(BrannocEnv_ptr env) {
    return (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
}

// A new input starts after no CR.
void start_line_counts(void) {
    parser_smv_lines.after_cr = false;
    parser_psl_lines.after_cr = false;
}

// The tree is cleared first because readers copy parsed_tree out even after a rejected parse, and
// would otherwise return the previous one. Bytes still handed over from an earlier parse are
// dropped, or they would be scanned ahead of the new input. The line number is left alone, so a
// caller may open its input before or after this call.
void start_parse(BrannocEnv_ptr env, int mode) {
    __brannoc_parser_env__ = env;
    __psl_parser_env__ = env;
    parsed_tree = nullptr;
    parser_free_parsed_syntax_errors(env);
    parser_clear_handed_over();
    start_line_counts();
    parse_mode_flag = mode;
}

void start_psl_parse(BrannocEnv_ptr env) {
    __brannoc_parser_env__ = env;
    __psl_parser_env__ = env;
    psl_parsed_tree = nullptr;
    parser_free_parsed_syntax_errors(env);
    parser_clear_handed_over();
    start_line_counts();
    psl_property_name = nullptr;
}

// Sets option "input_file" for the time of a parse and puts the old value back.
class InputFileScope {
public:
    // A null saved_ records that the option had no value, and the destructor then resets it
    // instead of setting it. With the option at "a.smv", a command parse sees "<command-line>" and
    // the option reads "a.smv" again afterwards.
    InputFileScope(OptsHandler_ptr opts, const char* during) : opts_(opts) {
        const char* current = get_input_file(opts);
        saved_ = current != nullptr ? util_strsav(current) : nullptr;
        set_input_file(opts, during);
    }
    ~InputFileScope() {
        if (saved_ != nullptr) {
            set_input_file(opts_, saved_);
            MMfree(saved_);
        } else {
            reset_input_file(opts_);
        }
    }
    InputFileScope(const InputFileScope&) = delete;
    InputFileScope& operator=(const InputFileScope&) = delete;

private:
    OptsHandler_ptr opts_;
    char* saved_;
};

// A file or the standard input as the scanners' input until the scope ends.
class StreamInput {
public:
    // When the open raises an error the object is never constructed, so the destructor does not
    // run; nothing has been installed by then.
    StreamInput(BrannocEnv_ptr env, const char* filename) { Parser_OpenInput(env, filename); }
    ~StreamInput() { Parser_CloseInput(); }
    StreamInput(const StreamInput&) = delete;
    StreamInput& operator=(const StreamInput&) = delete;
};

// A text scanned in place until the scope ends; the buffer goes before its text.
class StringInput {
public:
    // The scanner accepts a buffer in place only if its last two bytes are NUL, and the size
    // passed must include them: a text of 3 bytes gives size_ 5 with NULs at 3 and 4. The scanner
    // writes into the buffer while scanning, hence the private copy.
    explicit StringInput(const std::string& text) : size_(text.size() + 2) {
        text_ = (char*)MMalloc(size_);
        std::memcpy(text_, text.data(), text.size());
        text_[size_ - 2] = '\0';
        text_[size_ - 1] = '\0';
        buffer_ = brannoc_yy_scan_buffer(text_, size_);
    }
    // Deleting a scan buffer made in place does not free the bytes under it, so the text is freed
    // here as well.
    ~StringInput() {
        if (buffer_ != nullptr) {
            brannoc_yy_delete_buffer(buffer_);
        }
        MMfree(text_);
    }
    StringInput(const StringInput&) = delete;
    StringInput& operator=(const StringInput&) = delete;

private:
    size_t size_;
    char* text_;
    YY_BUFFER_STATE buffer_;
};

// Frees the parse stacks that a parse left by a library error had grown.
class ParseStacks {
public:
    ParseStacks() = default;
    ~ParseStacks() { parser_release_stacks(); }
    ParseStacks(const ParseStacks&) = delete;
    ParseStacks& operator=(const ParseStacks&) = delete;
};

// The stacks object is destroyed on a return as well as on an exception. After an ordinary parse
// that has freed its own blocks, the release finds nothing to do.
int parse(void) {
    ParseStacks stacks;
    return brannoc_yyparse();
}

// Destruction runs in reverse order: the stream is closed first, then option "input_file" gets its
// old value back. If the file cannot be opened, parsed_tree is already null and the option is
// still restored.
int read_file(BrannocEnv_ptr env, const char* filename, int mode) {
    start_parse(env, mode);
    InputFileScope input_file(options(env), filename != nullptr ? filename : "<stdin>");
    StreamInput input(env, filename);
    return parse();
}

int read_framed_text(BrannocEnv_ptr env, const char* head, const char* text, node_ptr* result) {
    *result = nullptr;
    // The first word is a placeholder, since Parser_ReadCmdFromString starts at index 1. With head
    // "SIMPWFF " and text "a & b" the grammar reads "SIMPWFF a & b ;" and a line end.
    const char* argv[2] = {nullptr, text};
    return Parser_ReadCmdFromString(env, 2, argv, head, ";\n", result);
}

// The piped value must be the one that chose how the input was opened, because the two ways of
// opening need different closers.
void close_model_input(BrannocEnv_ptr env, bool piped, bool check_stage) {
    if (piped) {
        parser_close_input_pp(env, check_stage);
    } else {
        Parser_CloseInput();
    }
}

} // namespace

void Parser_Init(BrannocEnv_ptr env) {
    parser_free_parsed_syntax_errors(env);
    OptsHandler_register_bool_option(options(env), OPT_PARSER_IS_LAX, false, true);
    // The table gets the counter's address, not its value, so code that reads it through the entry
    // point sees the current line.
    EntryPoints_parser().brannoc_yylineno = &brannoc_yylineno;
    EntryPoints_parser().Parser_read_psl_from_string = Parser_read_psl_from_string;
    parser_id_list_register_entry_points();
    // No input is being read until a reader opens one.
    brannoc_yylineno = 0;
}

void Parser_Quit(BrannocEnv_ptr env) {
    parser_free_parsed_syntax_errors(env);
}

// Both scanners share one FILE, but only the model scanner gets a buffer now; the PSL one is made
// on demand. An earlier input must have been removed first, because its buffer pointer is
// overwritten here. Closing the stream is not part of removal: Parser_CloseInput does that.
void parser_install_stream(FILE* stream) {
    brannoc_yyin = stream;
    psl_yyin = stream;
    brannoc_yy_current_buffer = brannoc_yy_create_buffer(stream, PARSER_STREAM_BUFFER_SIZE);
    brannoc_yy_switch_to_buffer(brannoc_yy_current_buffer);
    brannoc_yyrestart(stream);
}

// Each pointer is cleared after its buffer is deleted, so a second call does nothing. The PSL
// buffer exists only if the parse switched to the PSL scanner at least once.
void parser_remove_stream(void) {
    if (brannoc_yy_current_buffer != nullptr) {
        brannoc_yy_delete_buffer(brannoc_yy_current_buffer);
        brannoc_yy_current_buffer = nullptr;
    }
    if (psl_stream_buffer != nullptr) {
        psl_yy_delete_buffer(psl_stream_buffer);
        psl_stream_buffer = nullptr;
    }
}

void Parser_OpenInput(BrannocEnv_ptr env, const char* filename) {
    FILE* stream = stdin;
    if (filename != nullptr) {
        stream = std::fopen(filename, "r");
        if (stream == nullptr) {
            // The code below relies on this call not returning; otherwise a null stream would be
            // installed.
            ErrorMgr_rpterr(error_manager(env), "cannot open input file %s", filename);
        }
        brannoc_yylineno = 1;
    } else {
        brannoc_yylineno = 0;
    }
    parser_install_stream(stream);
}

// The buffers go before the stream they read from. Standard input is left open so that it can be
// read again, and a repeated call finds a null stream and closes nothing.
void Parser_CloseInput(void) {
    parser_remove_stream();
    if (brannoc_yyin != nullptr && brannoc_yyin != stdin) {
        std::fclose(brannoc_yyin);
    }
    // A closed stream is never read again through a stale pointer.
    brannoc_yyin = nullptr;
    psl_yyin = nullptr;
}

// The input is opened before the error handler is set up, so a failed open goes straight to the
// caller's handler. From then on the input is closed exactly once, either in the catch block or
// after it.
int Parser_ReadSMVFromFile(BrannocEnv_ptr env, const char* filename) {
    ErrorMgr_ptr errors = error_manager(env);
    bool piped = parser_has_preprocessors(env);
    if (piped) {
        parser_open_input_pp(env, filename);
    } else {
        Parser_OpenInput(env, filename);
    }
    start_parse(env, SMV_PARSE_MODEL);
    int status = 1;
    ErrorMgr_new_long_jmp(errors);
    try {
        status = brannoc_yyparse();
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        // Stacks and input must be released before the error is reported, because ErrorMgr_rpterr
        // leaves the function. The false argument marks a parse that did not finish.
        parser_release_stacks();
        close_model_input(env, piped, false);
        ErrorMgr_rpterr(errors, "Parser error");
    }
    if (status == 0) {
        // An accepted model puts the line back to 0, the value for no input being read. A rejected
        // one leaves it where the parse stopped.
        brannoc_yylineno = 0;
    }
    close_model_input(env, piped, status == 0);
    return status == 0 ? 0 : 1;
}

// A given name replaces option "input_file" for good, unlike the scoped change the other readers
// make. If the option has no value either, null is passed on and the standard input is read, while
// the log shows an empty name.
int Parser_read_model(BrannocEnv_ptr env, const char* filename) {
    OptsHandler_ptr opts = options(env);
    if (filename != nullptr) {
        set_input_file(opts, filename);
    }
    const char* input_file = get_input_file(opts);
    std::string name = input_file != nullptr ? input_file : "";
    if (opt_verbose_level_gt(opts, 0)) {
        Logger_log(logger(env), "Parsing file \"%s\" ..... ", name.c_str());
    }
    if (Parser_ReadSMVFromFile(env, input_file != nullptr ? name.c_str() : nullptr) != 0) {
        ErrorMgr_brannoc_exit(error_manager(env), 1);
    }
    // This point is reached only with status 0. Errors recorded during a parse that still ended
    // with 0 are printed here and do not change the result.
    node_ptr errors = Parser_get_syntax_errors_list(env);
    if (errors != nullptr) {
        StreamMgr_print_error(streams(env), "\n");
        StreamMgr_flush_streams(streams(env));
        FILE* error_file = StreamMgr_get_error_stream(streams(env));
        for (node_ptr cell = errors; cell != nullptr; cell = cdr(cell)) {
            Parser_print_syntax_error(car(cell), error_file);
        }
    }
    if (opt_verbose_level_gt(opts, 0)) {
        Logger_log(logger(env), "done.\n");
        std::fflush(StreamMgr_get_error_stream(streams(env)));
    }
    ENTRY_POINT(EntryPoints_compile(), cmp_struct_set_read_model)();
    return 0;
}

// The first word is skipped as the command's own name: with words "cmd", "a", "b", head "H " and
// tail ";" the text is "H a b ;". The result receives parsed_tree whatever the status, so callers
// must test the status and not the tree.
int Parser_ReadCmdFromString(BrannocEnv_ptr env, int argc, const char** argv, const char* head,
                             const char* tail, node_ptr* result) {
    std::string text = head;
    for (int i = 1; i < argc; ++i) {
        text += argv[i];
        text += ' ';
    }
    text += tail;
    if (opt_verbose_level_gt(options(env), 3)) {
        StreamMgr_print_error(streams(env), "%s\n", text.c_str());
    }
    InputFileScope input_file(options(env), "<command-line>");
    start_parse(env, SMV_PARSE_COMMAND);
    int status;
    {
        // The inner block ends the scan buffer right after the parse, while the option is still
        // "<command-line>".
        StringInput input(text);
        status = parse();
    }
    *result = parsed_tree;
    return status != 0 ? 1 : 0;
}

int Parser_ReadSimpExprFromString(BrannocEnv_ptr env, const char* text, node_ptr* result) {
    return read_framed_text(env, "SIMPWFF ", text, result);
}

int Parser_ReadNextExprFromString(BrannocEnv_ptr env, const char* text, node_ptr* result) {
    return read_framed_text(env, "NEXTWFF ", text, result);
}

int Parser_ReadTypeFromString(BrannocEnv_ptr env, const char* text, node_ptr* result) {
    return read_framed_text(env, "ITYPE ", text, result);
}

int Parser_ReadIdentifierExprFromString(BrannocEnv_ptr env, const char* text, node_ptr* result) {
    return read_framed_text(env, "COMPID ", text, result);
}

// A library error leaves before the result is stored, so the caller's place then keeps its old
// value.
int Parser_ReadCmdFromFile(BrannocEnv_ptr env, const char* filename, node_ptr* result) {
    int status = read_file(env, filename, SMV_PARSE_COMMAND);
    *result = parsed_tree;
    return status;
}

int Parser_ReadNextExprFromFile(BrannocEnv_ptr env, const char* filename, node_ptr* result) {
    return Parser_ReadCmdFromFile(env, filename, result);
}

int Parser_ReadLtlExprFromFile(BrannocEnv_ptr env, const char* filename) {
    return read_file(env, filename, SMV_PARSE_EXPRESSION);
}

// New bytes go behind those still pending, which keeps the order of the stream.
void parser_hand_over(ParserScanner to, const std::string& bytes) {
    handed_over[to] += bytes;
}

// At most max_size bytes are copied and removed, and a negative size counts as 0. With "abcde"
// pending and room for 3, successive calls give "abc", "de" and then a count of 0.
int parser_take_handed_over(ParserScanner scanner, char* buffer, int max_size) {
    std::string& pending = handed_over[scanner];
    const int count = (int)std::min(pending.size(), (size_t)std::max(max_size, 0));
    std::memcpy(buffer, pending.data(), (size_t)count);
    pending.erase(0, (size_t)count);
    return count;
}

void parser_clear_handed_over(void) {
    handed_over[PARSER_SCANNER_SMV].clear();
    handed_over[PARSER_SCANNER_PSL].clear();
}

void Parser_switch_to_psl(void) {
    // What the model scanner read beyond "PSLSPEC" belongs to the property.
    parser_hand_over(PARSER_SCANNER_PSL, smv_scanner_unread());
    // The PSL count is relative: it starts at 1 and Parser_switch_to_smv adds only what it gained.
    // Copying after_cr keeps a CRLF split by the hand-over from counting twice.
    psl_yylineno = 1;
    parser_psl_lines.after_cr = parser_smv_lines.after_cr;
    if (psl_stream_buffer == nullptr) {
        psl_stream_buffer = psl_yy_create_buffer(psl_yyin, PARSER_STREAM_BUFFER_SIZE);
    }
    psl_yy_switch_to_buffer(psl_stream_buffer);
    // The buffer is reused for later properties, so the restart empties it of what the previous
    // one left; those bytes were already handed back to the model scanner.
    psl_yyrestart(psl_yyin);
}

// The guard turns away a property read from its own file, where the two streams differ, and one
// read from a string, where the PSL scanner reads no stream.
void Parser_switch_to_smv(void) {
    // Only a property read from a model file gives its stream back.
    if (brannoc_yyin == nullptr || psl_yyin != brannoc_yyin || !psl_scanner_reads_stream()) {
        return;
    }
    parser_hand_over(PARSER_SCANNER_SMV, psl_scanner_unread());
    if (psl_yylineno > 1) {
        brannoc_yylineno += psl_yylineno - 1;
    }
    parser_smv_lines.after_cr = parser_psl_lines.after_cr;
    // The restart discards the model scanner's old buffer content, which went to the PSL scanner
    // at the switch and would otherwise be scanned again.
    brannoc_yyrestart(brannoc_yyin);
}

// Unlike Parser_ReadCmdFromString, this starts at the first word and skips null ones: null, "a",
// "b" becomes "a b ;".
int Parser_read_psl_from_string(BrannocEnv_ptr env, int argc, const char** argv, node_ptr* result) {
    *result = nullptr;
    std::string text;
    for (int i = 0; i < argc; ++i) {
        if (argv[i] != nullptr) {
            text += argv[i];
            text += ' ';
        }
    }
    text += ';';
    start_psl_parse(env);
    // Lines count from the text's first line.
    const int saved_line = brannoc_yylineno;
    brannoc_yylineno = 1;
    psl_yylineno = 1;
    // Declared before the buffer objects, so it is destroyed after them, also when an error leaves
    // the parse.
    struct Restore {
        int line;
        ~Restore() {
            brannoc_yylineno = line;
            parser_release_stacks();
        }
    } restore{saved_line};
    // The scanner works inside this string and needs the two trailing NULs. The string must
    // outlive the scan buffer, which holds because delete_buffer is declared later and so
    // destroyed earlier.
    std::string buffer = text;
    buffer.push_back('\0');
    buffer.push_back('\0');
    YY_BUFFER_STATE scan = psl_yy_scan_buffer(buffer.data(), buffer.size());
    struct DeleteBuffer {
        YY_BUFFER_STATE buffer;
        ~DeleteBuffer() { psl_yy_delete_buffer(buffer); }
    } delete_buffer{scan};
    // A property recovered from a syntax error is not the one written.
    const int status = psl_yyparse() != 0 || psl_yynerrs != 0 ? 1 : 0;
    *result = status == 0 ? psl_parsed_tree : nullptr;
    return status;
}

// A missing file raises its error outside the try block and reaches the caller, whereas errors
// during the parse are caught here and become status 1.
int Parser_read_psl_from_file(BrannocEnv_ptr env, const char* filename, node_ptr* result) {
    start_psl_parse(env);
    ErrorMgr_ptr errors = error_manager(env);
    FILE* stream = std::fopen(filename, "r");
    if (stream == nullptr) {
        ErrorMgr_rpterr(errors, "cannot open input file %s", filename);
    }
    FILE* saved_in = psl_yyin;
    psl_yyin = stream;
    brannoc_yylineno = 1;
    psl_yylineno = 1;
    InputFileScope input_file(options(env), filename);
    YY_BUFFER_STATE buffer = psl_yy_create_buffer(stream, PARSER_STREAM_BUFFER_SIZE);
    psl_yy_switch_to_buffer(buffer);
    psl_yyrestart(stream);
    int status = 1;
    ErrorMgr_new_long_jmp(errors);
    try {
        status = psl_yyparse() != 0 || psl_yynerrs != 0 ? 1 : 0;
        if (status == 0) {
            // The property must be all the file holds, but for white space.
            std::string left = psl_scanner_unread();
            const auto is_blank = [](char c) {
                return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
            };
            while (!left.empty() && is_blank(left.front())) {
                left.erase(0, 1);
            }
            // The scanner may have read ahead, so its unread bytes are checked before the stream.
            // If they were all blank, the stream is read up to its first non-blank character or
            // its end.
            while (left.empty()) {
                const int c = std::getc(stream);
                if (c == EOF) {
                    break;
                }
                if (!is_blank((char)c)) {
                    left.push_back((char)c);
                }
            }
            // More text is gathered only to fill the message, up to 49 characters. If "x y"
            // follows the property after blank lines, left becomes "x" and then "x y". The cut
            // below is needed because the scanner's own unread bytes can already be longer.
            while (!left.empty() && left.size() < 49) {
                const int c = std::getc(stream);
                if (c == EOF) {
                    break;
                }
                left.push_back((char)c);
            }
            if (!left.empty()) {
                brannoc_yylineno = psl_yylineno;
                if (left.size() > 49) {
                    left.resize(49);
                }
                // Raised inside the try block, so it ends in the catch below with status 1 and
                // leaves the caller's result untouched.
                ErrorMgr_rpterr(errors, "unexpected text left after parsing done : \"%s\".",
                                left.c_str());
            }
        }
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        parser_release_stacks();
        status = 1;
    }
    psl_yy_delete_buffer(buffer);
    std::fclose(stream);
    psl_yyin = saved_in;
    if (status == 0) {
        *result = psl_parsed_tree;
    }
    return status;
}
