// The parser package's readers: framing, option "input_file", the syntax-error list, the model
// reader's listing, standard input, inputs left by library errors and the preprocessor pipeline.

#include "tests/core/parser/parser_env.h"

#include "core/utils/utils.h"
#include "tests/support/captured_file.h"

#include <cstring>
#include <dirent.h>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace {

// Feeds the parser text from strings, files and a replaced standard input, then checks the tree,
// the return value, the error stream and the global state that a read leaves behind. The base
// fixture supplies the environment, the options and the temporary directory, and take_error hands
// over the text reported so far and empties it, so the order of those calls matters. Syntax errors
// are expected as a return value of 1 while batch mode is off, and library errors as exceptions
// caught by raised. The derived fixture puts shell scripts in front of the scanner and learns from
// their log which arguments they were given.
class ParserReadersTest : public ParserEnv {
protected:
    void SetUp() override {
        ParserEnv::SetUp();
        // With batch mode off a syntax error comes back as a result of 1. The test that sets the
        // option again expects the same kind of error to be raised instead.
        unset_batch(opts);
    }

    // Runs the action with the text as the standard input, then leaves /dev/null there.
    template <class Action> void with_stdin(const std::string& text, Action action) {
        // Calls within one test reuse this file name, so a later text replaces the earlier one.
        std::string path = write_file("stdin.txt", text);
        // Reopening keeps the same FILE object, so code that reads stdin needs no other hook. A
        // failed assertion here returns from this helper alone, and the calling test goes on.
        ASSERT_NE(nullptr, std::freopen(path.c_str(), "r", stdin));
        action();
        // Reached when the action returns normally; an exception that left the action would pass
        // this line and keep the text file as the standard input.
        ASSERT_NE(nullptr, std::freopen("/dev/null", "r", stdin));
    }

    // The names in the fixture directory that start with the prefix.
    std::vector<std::string> files_starting(const char* prefix) {
        // The names come in directory order, which is unspecified, so callers should test for
        // presence or emptiness and not for a sequence.
        std::vector<std::string> names;
        DIR* directory = opendir(dir.c_str());
        for (dirent* entry = readdir(directory); entry != nullptr; entry = readdir(directory)) {
            if (std::strncmp(entry->d_name, prefix, std::strlen(prefix)) == 0) {
                names.push_back(entry->d_name);
            }
        }
        closedir(directory);
        return names;
    }

    // A library error raised by the action, with what it reported.
    std::string raised(const std::function<void()>& action) {
        bool thrown = false;
        // The handler must stand before the action runs, since a library error leaves through it
        // as a BrannocError. The cancel is the counterpart for an action that returns, and a raise
        // skips it.
        ErrorMgr_new_long_jmp(errors);
        try {
            action();
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            thrown = true;
        }
        // A non-fatal check, so an action that raised nothing fails the test but the caller still
        // gets the text to compare.
        EXPECT_TRUE(thrown);
        return take_error();
    }
};

TEST_F(ParserReadersTest, SimpleExpressionFromString) {
    set_input_file(opts, "model.smv");
    // Level 4 makes the reader echo the framed text followed by a newline of its own. The frame
    // already ends in a newline, which is why the expected text ends in two.
    set_verbose_level(opts, 4);
    node_ptr tree = nullptr;
    ASSERT_EQ(0, Parser_ReadSimpExprFromString(env, "a & b", &tree));
    // The text the grammar reads, as the verbose report shows it.
    EXPECT_EQ("SIMPWFF a & b ;\n\n", take_error());
    // Back to silence, otherwise the later reads would mix their echo with the error text.
    set_verbose_level(opts, 0);
    ASSERT_EQ(SIMPWFF, node_get_type(tree));
    node_ptr body = car(tree);
    // The node manager returns one node for equal type and children, so pointer equality proves
    // that the body is a CONTEXT node with a null context.
    EXPECT_EQ(body, NodeMgr_find_node(nodes, CONTEXT, nullptr, cdr(body)));
    EXPECT_EQ("(AND (ATOM a) (ATOM b))", sexp(cdr(body)));
    EXPECT_STREQ("model.smv", get_input_file(opts));

    // During the parse the input file is "<command-line>".
    EXPECT_EQ(1, Parser_ReadSimpExprFromString(env, "a &", &tree));
    // The variable still held the first tree, so null here shows that a failed read clears its
    // result.
    EXPECT_EQ(nullptr, tree);
    node_ptr errors_list = Parser_get_syntax_errors_list(env);
    ASSERT_NE(nullptr, errors_list);
    const char* file = nullptr;
    // Parts of the entry that are not wanted are passed as null pointers.
    Parser_get_syntax_error(car(errors_list), &file, nullptr, nullptr, nullptr);
    // The entry keeps the name that was in force during the parse, although the option has its
    // former value again by now.
    EXPECT_STREQ("<command-line>", file);
    EXPECT_STREQ("model.smv", get_input_file(opts));
}

TEST_F(ParserReadersTest, FramedReaders) {
    node_ptr tree = nullptr;
    // Each reader puts its own keyword before the text, and the keyword shows as the root of the
    // tree: NEXTWFF here and COMPID below, which carries no CONTEXT node.
    ASSERT_EQ(0, Parser_ReadNextExprFromString(env, "next(a) = b", &tree));
    EXPECT_EQ("(NEXTWFF (CONTEXT Nil (EQUAL (NEXT ((ATOM a))) (ATOM b))))", sexp(tree));
    ASSERT_EQ(0, Parser_ReadIdentifierExprFromString(env, "m.x[2]", &tree));
    EXPECT_EQ("(COMPID (ARRAY (DOT (ATOM m) (ATOM x)) (NUMBER 2)))", sexp(tree));
    ASSERT_EQ(0, Parser_ReadTypeFromString(env, "boolean", &tree));
    EXPECT_EQ(ITYPE, node_get_type(tree));
    // An identifier followed by an operator is refused as a whole; the reader does not settle for
    // the leading "a".
    EXPECT_EQ(1, Parser_ReadIdentifierExprFromString(env, "a + b", &tree));
    EXPECT_EQ(nullptr, tree);
}

TEST_F(ParserReadersTest, CommandWordsAfterTheFirst) {
    set_verbose_level(opts, 4);
    // The first word stands for the command name and is skipped. With a count of 1 the text is
    // just head and tail, "SIMPWFF x" and " ;", plus the newline of the echo.
    const char* one[] = {"ignored"};
    node_ptr tree = nullptr;
    ASSERT_EQ(0, Parser_ReadCmdFromString(env, 1, one, "SIMPWFF x", " ;", &tree));
    EXPECT_EQ("SIMPWFF x ;\n", take_error());
    // Each word after the first is followed by a space, so "CTLWFF ", "a ", "& ", "b " and ";\n"
    // join to "CTLWFF a & b ;\n".
    const char* words[] = {"ignored", "a", "&", "b"};
    ASSERT_EQ(0, Parser_ReadCmdFromString(env, 4, words, "CTLWFF ", ";\n", &tree));
    EXPECT_EQ("CTLWFF a & b ;\n\n", take_error());
    set_verbose_level(opts, 0);
    EXPECT_EQ("(CTLWFF (CONTEXT Nil (AND (ATOM a) (ATOM b))))", sexp(tree));
}

TEST_F(ParserReadersTest, SyntaxErrorListKeepsTheOrderOfOccurrence) {
    // In lax mode the parser recovers from syntax errors and still delivers a model, which lets
    // one read collect several of them.
    OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, true);
    // Errors within three tokens of the last one are not reported, so these are further apart.
    ASSERT_NE(nullptr,
              model("MODULE main\nINIT & a\nVAR x : boolean; y : ;\nTRANS next(x) = | b\n"));
    node_ptr first = Parser_get_syntax_errors_list(env);
    node_ptr second = Parser_get_syntax_errors_list(env);
    // Asking twice must give the same head: the getter neither empties the list nor rearranges its
    // cells.
    EXPECT_EQ(first, second);
    std::vector<int> lines;
    for (node_ptr cell = first; cell != nullptr; cell = cdr(cell)) {
        int line = 0;
        Parser_get_syntax_error(car(cell), nullptr, &line, nullptr, nullptr);
        lines.push_back(line);
    }
    EXPECT_EQ((std::vector<int>{2, 3, 4}), lines);

    // A new parse starts with an empty list, so a clean model leaves none of the earlier entries.
    ASSERT_NE(nullptr, model("MODULE main"));
    EXPECT_EQ(nullptr, Parser_get_syntax_errors_list(env));

    ASSERT_NE(nullptr, model("MODULE main INIT & a"));
    ASSERT_NE(nullptr, Parser_get_syntax_errors_list(env));
    Parser_Quit(env);
    EXPECT_EQ(nullptr, Parser_get_syntax_errors_list(env));
}

TEST_F(ParserReadersTest, PrintedSyntaxErrors) {
    parser_add_syntax_error(env, "m.smv", 3, "x", "syntax error");
    parser_add_syntax_error(env, nullptr, 5, nullptr, "no token");
    parser_add_syntax_error(env, nullptr, 0, ";", "at the start");
    node_ptr list = Parser_get_syntax_errors_list(env);
    test_support::CapturedFile out;
    for (node_ptr cell = list; cell != nullptr; cell = cdr(cell)) {
        Parser_print_syntax_error(car(cell), out.get());
    }
    EXPECT_EQ("file m.smv: line 3: at token \"x\": syntax error\n"
              "file stdin: line 5: : no token\n"
              "file stdin: line 0: at token \";\": at the start\n",
              out.text());
    // The variables start with other values, so that the nulls read back prove the getter wrote
    // them. It returns the stored null and not the word "stdin" that printing puts in its place.
    const char* file = "unset";
    int line = -1;
    const char* token = "unset";
    const char* message = nullptr;
    Parser_get_syntax_error(car(cdr(list)), &file, &line, &token, &message);
    EXPECT_EQ(nullptr, file);
    EXPECT_EQ(5, line);
    EXPECT_EQ(nullptr, token);
    EXPECT_STREQ("no token", message);
}

TEST_F(ParserReadersTest, ReadModelListsTheErrorsAndRecordsTheRead) {
    OptsHandler_set_bool_option_value(opts, OPT_PARSER_IS_LAX, true);
    std::string path = write_file("m.smv", "MODULE main\nINIT & a\nTRANS next(a) = | b\n");
    // The result is 0 despite two errors, because lax mode accepts the model; the errors are
    // listed afterwards with a single blank line before the first.
    EXPECT_EQ(0, Parser_read_model(env, path.c_str()));
    EXPECT_EQ("\nfile " + path + ": line 2: at token \"&\": syntax error\nfile " + path +
                  ": line 3: at token \"|\": syntax error\n",
              take_error());
    // Unlike the string readers, which restore the option, this one leaves it naming the model
    // just read.
    EXPECT_EQ(path, get_input_file(opts));
    EXPECT_EQ(1, parser_test::read_model_calls);
    // The global line counter is back at 0, so a later message does not carry a line of this
    // model.
    EXPECT_EQ(0, brannoc_yylineno);

    // Without a name, option "input_file" names the model.
    std::string clean = write_file("clean.smv", "MODULE main VAR x : boolean;");
    // The counter of accepted models goes from 1 to 2 only if the null name really led to this
    // file.
    set_input_file(opts, clean.c_str());
    EXPECT_EQ(0, Parser_read_model(env, nullptr));
    EXPECT_EQ("", take_error());
    EXPECT_EQ(2, parser_test::read_model_calls);
}

TEST_F(ParserReadersTest, ReadModelEndsOnARejectedModel) {
    std::string path = write_file("bad.smv", "MODULE main INIT &");
    EXPECT_EQ("\nfile " + path + ": line 1: at token \"&\": syntax error\n",
              raised([&] { Parser_read_model(env, path.c_str()); }));
    // Without lax mode the syntax error is printed and then raised, before the read is counted.
    EXPECT_EQ(0, parser_test::read_model_calls);
}

TEST_F(ParserReadersTest, ModelsFromStandardInputStartAtLineZero) {
    with_stdin("MODULE main\nINIT &\n", [&] {
        EXPECT_EQ(1, Parser_ReadSMVFromFile(env, nullptr));
        EXPECT_EQ("\nfile stdin: line 1: at token \"&\": syntax error\n", take_error());
        const char* file = "unset";
        Parser_get_syntax_error(car(Parser_get_syntax_errors_list(env)), &file, nullptr, nullptr,
                                nullptr);
        EXPECT_EQ(nullptr, file);
    });
    // On the first line the number is 0 and the message leaves the line part out, unlike
    // Parser_print_syntax_error, which prints it.
    with_stdin("MODULE main INIT &", [&] {
        EXPECT_EQ(1, Parser_ReadSMVFromFile(env, nullptr));
        EXPECT_EQ("\nfile stdin: at token \"&\": syntax error\n", take_error());
    });
    with_stdin("INIT a ;", [&] {
        node_ptr tree = nullptr;
        EXPECT_EQ(0, Parser_ReadCmdFromFile(env, nullptr, &tree));
        EXPECT_EQ("(INIT (ATOM a) Nil)", sexp(tree));
        EXPECT_EQ(nullptr, get_input_file(opts));
    });
    // The expression reader names its source "<stdin>" in the message, where the model reader
    // above reports plain "stdin".
    with_stdin("INIT &", [&] {
        node_ptr tree = nullptr;
        EXPECT_EQ(1, Parser_ReadNextExprFromFile(env, nullptr, &tree));
        EXPECT_EQ("\nfile <stdin>: at token \"&\": syntax error\n", take_error());
    });
}

// Tokens far longer than a refill of the scanner, read from a file, come whole.
TEST_F(ParserReadersTest, LongTokensFromAFileAreReadWhole) {
    // At 300000 characters a token has to survive repeated refills while it is being collected.
    // One is a plain name and one is quoted, and the quotes stay part of the atom.
    const std::string name(300000, 'v');
    const std::string quoted = "\"" + std::string(300000, 'q') + "\"";
    std::string path = write_file("long", "INIT " + name + " & " + quoted + " ;");
    node_ptr tree = nullptr;
    EXPECT_EQ(0, Parser_ReadCmdFromFile(env, path.c_str(), &tree));
    EXPECT_EQ("(INIT (AND (ATOM " + name + ") (ATOM " + quoted + ")) Nil)", sexp(tree));
    EXPECT_EQ("", take_error());
}

TEST_F(ParserReadersTest, MissingFiles) {
    std::string missing = dir + "/missing.smv";
    // The message says "stdin" because this reader does not put the name into option "input_file",
    // which is unset here.
    EXPECT_EQ("\nfile stdin: line 1: cannot open input file " + missing + "\n",
              raised([&] { Parser_ReadSMVFromFile(env, missing.c_str()); }));
    set_input_file(opts, "kept");
    // The message carries the current global line, so it is fixed here to make the expected text
    // independent of earlier reads.
    brannoc_yylineno = 1;
    // The expression reader has already switched the option to the missing file when the open
    // fails, and the check below shows that the raise puts "kept" back.
    EXPECT_EQ("\nfile " + missing + ": line 1: cannot open input file " + missing + "\n",
              raised([&] { Parser_ReadLtlExprFromFile(env, missing.c_str()); }));
    EXPECT_STREQ("kept", get_input_file(opts));
}

TEST_F(ParserReadersTest, ErrorsLeavingAParseCloseItsInput) {
    // In batch mode a syntax error is raised, so control leaves the middle of the parse and the
    // cleanup has to happen on that path.
    set_batch(opts);
    set_input_file(opts, "kept");
    // A batch syntax error after the stacks have grown, from a command file.
    std::string deep = write_file("deep", "INIT " + std::string(3000, '(') + "a +;");
    node_ptr tree = nullptr;
    EXPECT_NE("", raised([&] { Parser_ReadCmdFromFile(env, deep.c_str(), &tree); }));
    // The input stream, the scanner buffer and the option are global; a leftover in one of them
    // would leak into the next read.
    EXPECT_EQ(nullptr, brannoc_yyin);
    EXPECT_EQ(nullptr, smv_scanner_current_buffer());
    EXPECT_STREQ("kept", get_input_file(opts));

    // A lexical error in a model file is passed on as "Parser error".
    std::string bad = write_file("bad.smv", "MODULE main INIT " + std::string(500, '(') + "$");
    std::string report = raised([&] { Parser_ReadSMVFromFile(env, bad.c_str()); });
    EXPECT_NE(std::string::npos, report.find("illegal character : \"$\"\n")) << report;
    EXPECT_NE(std::string::npos, report.find(": Parser error\n")) << report;
    EXPECT_EQ(nullptr, brannoc_yyin);

    // The same from a framed string, whose text is freed.
    report = raised([&] { Parser_ReadSimpExprFromString(env, "a = $", &tree); });
    EXPECT_EQ(nullptr, smv_scanner_current_buffer());
    EXPECT_STREQ("kept", get_input_file(opts));
    // A normal read after the failures shows that the scanner and the parser stacks start afresh.
    ASSERT_EQ(0, Parser_ReadSimpExprFromString(env, "c", &tree));
    EXPECT_EQ("(ATOM c)", sexp(cdr(car(tree))));
}

// Preprocessors are scripts named by the path options; each records its argument in a log.
class PreprocessorTest : public ParserReadersTest {
protected:
    void SetUp() override {
        ParserReadersTest::SetUp();
        log = dir + "/calls.log";
        OptsHandler_set_option_value(opts, OPT_OPEN_PATH, dir.c_str());
        // A command run through a shell would create its files here.
        ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
        // Relative temporary names also land in the fixture directory this way, where
        // files_starting can find leftovers.
        ASSERT_EQ(0, chdir(dir.c_str()));
    }

    void TearDown() override {
        // The old directory comes back before the base class tears down, so that its cleanup does
        // not run from inside the fixture directory.
        EXPECT_EQ(0, chdir(cwd));
        ParserReadersTest::TearDown();
    }

    std::string script(const std::string& name, const std::string& body) {
        // The log grows by one line per call and in call order, so an argument must not contain a
        // newline.
        std::string path = write_file(name, "#!/bin/sh\necho \"$1\" >> '" + log + "'\n" + body);
        // The script is started as a program, which needs the execute permission.
        chmod(path.c_str(), 0755);
        return path;
    }

    void use(const std::string& cpp, const std::string& m4, const char* list) {
        set_pp_cpp_path(opts, cpp.c_str());
        // An empty name leaves the m4 path as it was, for tests whose list holds one stage.
        if (!m4.empty()) {
            set_pp_m4_path(opts, m4.c_str());
        }
        ASSERT_TRUE(set_pp_list(opts, list, env));
        ASSERT_STREQ(list, get_pp_list(opts));
    }

    std::vector<std::string> calls() {
        std::vector<std::string> lines;
        FILE* file = std::fopen(log.c_str(), "r");
        // No log means that no preprocessor ran, and the result is empty.
        if (file == nullptr) {
            return lines;
        }
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
            std::string line = buffer;
            if (!line.empty() && line.back() == '\n') {
                line.pop_back();
            }
            lines.push_back(line);
        }
        std::fclose(file);
        return lines;
    }

    std::string log;
    char cwd[4096] = "";
};

// The "--" keeps a path from being taken as an option, while a lone "-" still means standard
// input. With exec the exit status of the script is that of cat.
const char* const copy_input = "exec cat -- \"$1\"\n";

TEST_F(PreprocessorTest, OneStageReadsTheModelDirectly) {
    use(script("copy.sh", copy_input), "", "cpp");
    // Quotes, a semicolon and a command substitution in one name: a shell that saw it would split
    // it or create the file "pwned". The log must show it as one unchanged argument.
    std::string path = write_file("a b'c\";d$(touch pwned).smv", "MODULE main VAR x : boolean;");
    ASSERT_EQ(0, Parser_ReadSMVFromFile(env, path.c_str())) << take_error();
    EXPECT_EQ("(CONS (MODULE (MODTYPE (ATOM main) Nil) (CONS (VAR (CONS (COLON (ATOM x) (BOOLEAN)) "
              "Nil)) Nil)) Nil)",
              sexp(parsed_tree));
    EXPECT_EQ((std::vector<std::string>{path}), calls());
    EXPECT_TRUE(Utils_file_exists(path.c_str()));
    EXPECT_TRUE(files_starting("pwned").empty());
    // A single stage is read straight from its output, so no temporary file may appear.
    EXPECT_TRUE(files_starting("Brannoc").empty());
}

TEST_F(PreprocessorTest, TwoStagesPassThroughATemporaryFile) {
    use(script("first.sh", copy_input), script("second.sh", copy_input), "cpp m4");
    // The byte 0xff equals EOF when held as a signed char, so it shows that neither the stages nor
    // the scanner take it for the end of input.
    std::string text = "MODULE main\nVAR \"x\xff\" : boolean;\n";
    std::string path = write_file("in $(touch pwned);.smv", text);
    ASSERT_EQ(0, Parser_ReadSMVFromFile(env, path.c_str())) << take_error();
    // From the module list: the first module, its body, the VAR section, its declaration list, and
    // the first declaration.
    node_ptr decl = car(car(car(cdr(car(parsed_tree)))));
    EXPECT_STREQ("\"x\xff\"", UStringMgr_get_string_text((string_ptr)car(car(decl))));
    std::vector<std::string> seen = calls();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(path, seen[0]);
    // Searching backwards from position 0 can match only there, so this is a test for the prefix.
    // The second stage must be given the temporary file and not the model.
    EXPECT_EQ(0u, seen[1].rfind(dir + "/Brannoc", 0)) << seen[1];
    EXPECT_FALSE(Utils_file_exists(seen[1].c_str()));
    EXPECT_TRUE(Utils_file_exists(path.c_str()));
    EXPECT_TRUE(files_starting("pwned").empty());
    EXPECT_TRUE(files_starting("Brannoc").empty());
}

TEST_F(PreprocessorTest, StandardInputIsReadAsDash) {
    use(script("first.sh", copy_input), script("second.sh", copy_input), "cpp m4");
    with_stdin("MODULE main",
               [&] { EXPECT_EQ(0, Parser_ReadSMVFromFile(env, nullptr)) << take_error(); });
    std::vector<std::string> seen = calls();
    ASSERT_EQ(2u, seen.size());
    // The first script reads the redirected standard input that it inherits. The temporary name
    // has no directory part in this case.
    EXPECT_EQ("-", seen[0]);
    EXPECT_EQ(0u, seen[1].rfind("Brannoc", 0)) << seen[1];
    EXPECT_TRUE(files_starting("Brannoc").empty());
}

TEST_F(PreprocessorTest, LineMarkersOfTheOutputAreFollowed) {
    use(script("marks.sh", "echo '# 20 \"orig.smv\"'\nexec cat -- \"$1\"\n"), "", "cpp");
    std::string path = write_file("m.smv", "MODULE main\nINIT &\n");
    EXPECT_EQ(1, Parser_ReadSMVFromFile(env, path.c_str()));
    EXPECT_EQ("\nfile stdin: line 21: at token \"&\": syntax error\n", take_error());
}

TEST_F(PreprocessorTest, FailingStagesAreErrors) {
    // The script writes the whole text and then exits with 3, so the status alone must decide. The
    // temporary file has to go on this path too.
    use(script("fails.sh", "cat -- \"$1\"\nexit 3\n"), script("copy.sh", copy_input), "cpp m4");
    std::string path = write_file("m.smv", "MODULE main");
    std::string report = raised([&] { Parser_ReadSMVFromFile(env, path.c_str()); });
    EXPECT_NE(std::string::npos, report.find("error executing command \"")) << report;
    EXPECT_TRUE(files_starting("Brannoc").empty());

    // A last stage that fails after writing a whole model fails the read as well.
    use(script("copy.sh", copy_input), script("fails.sh", "cat -- \"$1\"\nexit 3\n"), "cpp m4");
    report = raised([&] { Parser_ReadSMVFromFile(env, path.c_str()); });
    EXPECT_NE(std::string::npos, report.find("error executing command \"")) << report;
    EXPECT_TRUE(files_starting("Brannoc").empty());
    EXPECT_TRUE(Utils_file_exists(path.c_str()));
}

TEST_F(PreprocessorTest, ProgramsThatCannotStart) {
    use(script("copy.sh", copy_input), "", "cpp");
    // The permission is removed after the options are set, so the failure comes when the program
    // is started and not when it is configured.
    chmod((dir + "/copy.sh").c_str(), 0644);
    std::string path = write_file("m.smv", "MODULE main");
    EXPECT_EQ("\nfile stdin: line 1: error executing command \"" + dir + "/copy.sh " + path +
                  "\"\n",
              raised([&] { Parser_ReadSMVFromFile(env, path.c_str()); }));
}

} // namespace
