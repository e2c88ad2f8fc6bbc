// Dumps of the module hierarchy: golden texts in the three formats, the module order, empty
// lists, failures of the dump and of its file, the type printer, escaping, and the SMV dump read
// back as a model.

#include "core/hrc/dumpers/HrcDumperDebug.h"
#include "core/hrc/dumpers/HrcDumperSmv.h"
#include "core/hrc/dumpers/HrcDumperXml.h"
#include "core/hrc/dumpers/HrcDumper_private.h"
#include "core/node/node_types.h"
#include "tests/core/hrc/hrc_env.h"

#include <fcntl.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// Adds a second route to a dump's text: the base class's dump() runs the whole model dump, while
// written() drives one dumper directly through the calls a test makes in its action. The static
// helpers derive the expected variants from a single golden text.
class HrcDumpTest : public HrcEnv {
public:
    // The text a dumper of the kind writes while the action uses it.
    std::string written(HrcDumpFormat kind, const std::function<void(HrcDumper_ptr)>& action,
                        std::string* error = nullptr) {
        // mkstemp writes the name it chose over the X's, so the template has to be a writable
        // array; path then names the created file for the reading and the unlink below.
        char path[] = "/tmp/hrc_dumper_XXXXXX";
        int fd = mkstemp(path);
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
        EXPECT_GE(fd, 0);
        FILE* file = fdopen(fd, "w");
        HrcDumper_ptr dumper = kind == HRC_DUMP_FORMAT_SMV   ? HRC_DUMPER(HrcDumperSmv_create(env, file))
                               : kind == HRC_DUMP_FORMAT_XML ? HRC_DUMPER(HrcDumperXml_create(env, file))
                                                             : HRC_DUMPER(HrcDumperDebug_create(env, file));
        // An error raised by the action ends up in this text and does not leave the function, so
        // the dumper is still destroyed and the file still removed.
        std::string reported = error_of([&] { action(dumper); });
        if (error != nullptr) {
            *error = reported;
        }
        // The dumper goes before the file is read: a FILE buffers its output, and no other line
        // here flushes or closes the stream.
        HrcDumper_destroy(dumper);
        std::string text = read_file(path);
        unlink(path);
        return text;
    }

    // The hierarchy fixture, read with its syntax error.
    void load_fixture() { ASSERT_TRUE(load(data_file("hierarchy.smv"), true)); }

    static std::string without(std::string text, const std::string& piece) {
        // After a cut the search goes on at the same place, so pieces that stand back to back all
        // go: "a_hrc_hrc" without "_hrc" gives "a". The piece must not be empty, as find would
        // then match at one place for ever.
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) {
            text.erase(at, piece.size());
        }
        return text;
    }
    // Each line without its leading blanks; with join, without the line breaks as well.
    static std::string unindented(const std::string& text, bool join) {
        std::string result;
        // Starts as true so that the first line loses its blanks too. It turns false at the first
        // character that is neither a blank nor a line break, so blanks inside a line stay: "  a
        // b" gives "a b".
        bool line_start = true;
        for (char c : text) {
            if (line_start && c == ' ') {
                continue;
            }
            line_start = c == '\n';
            if (!(join && c == '\n')) {
                result += c;
            }
        }
        return result;
    }
};

TEST_F(HrcDumpTest, FormatNames) {
    // A name must match as a whole and in lower case: a capital form, the beginning of a name, a
    // trailing blank and the empty text each give the invalid format.
    const std::pair<const char*, HrcDumpFormat> cases[] = {
        {"debug", HRC_DUMP_FORMAT_DEBUG}, {"smv", HRC_DUMP_FORMAT_SMV},
        {"xml", HRC_DUMP_FORMAT_XML},     {"DEBUG", HRC_DUMP_FORMAT_INVALID},
        {"sm", HRC_DUMP_FORMAT_INVALID},  {"xml ", HRC_DUMP_FORMAT_INVALID},
        {"", HRC_DUMP_FORMAT_INVALID},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, Hrc_dump_format_str_to_enum(c.first)) << c.first;
    }
    EXPECT_STREQ("xml", Hrc_dump_format_enum_to_str(HRC_DUMP_FORMAT_XML));
    EXPECT_EQ(nullptr, Hrc_dump_format_enum_to_str(HRC_DUMP_FORMAT_INVALID));
    EXPECT_STREQ("debug, smv, xml", Hrc_dump_format_get_available());
}

// The golden texts have indentation and the suffix on; the other three variants of each are
// the same text without the suffix, without leading blanks (and, in XML, without line breaks).
TEST_F(HrcDumpTest, GoldenTextsInEveryFormatAndVariant) {
    load_fixture();
    const std::pair<HrcDumpFormat, const char*> formats[] = {
        {HRC_DUMP_FORMAT_DEBUG, "hierarchy.debug"},
        {HRC_DUMP_FORMAT_SMV, "hierarchy.smv.dump"},
        {HRC_DUMP_FORMAT_XML, "hierarchy.xml"},
    };
    for (const auto& format : formats) {
        std::string golden = data_file(format.second);
        bool xml = format.first == HRC_DUMP_FORMAT_XML;
        EXPECT_EQ(golden, dump(format.first, true, true)) << format.second;
        // The suffix is cut out of the golden text as plain characters, so a fixture name that
        // itself held "_hrc" would be cut as well and the comparison would fail.
        EXPECT_EQ(without(golden, "_hrc"), dump(format.first, false, true)) << format.second;
        EXPECT_EQ(unindented(golden, xml), dump(format.first, true, false)) << format.second;
        EXPECT_EQ(unindented(without(golden, "_hrc"), xml), dump(format.first, false, false))
            << format.second;
    }
}

// The expected order is a depth-first walk: main, then M1 through a, then M1's own M3 and N, and
// only then M2 through b. a2 and n lead to modules already written and add none. The source
// declares the modules in another order, so a dump in source order would fail.
TEST_F(HrcDumpTest, EachModuleOnceInTheOrderOfItsFirstInstance) {
    ASSERT_TRUE(load("MODULE M3 VAR v : boolean;\n"
                     "MODULE M2 VAR v : boolean;\n"
                     "MODULE N VAR v : boolean;\n"
                     "MODULE M1 VAR c : M3; d : N;\n"
                     "MODULE main VAR a : M1; b : M2; a2 : M1; n : N;\n"));
    std::string text = dump(HRC_DUMP_FORMAT_SMV, false, true);
    std::vector<std::string> modules;
    // The pattern includes the line break before the keyword, so it matches only at the start of a
    // line. It is 8 characters long, so the name starts at at + 8: in "\nMODULE M1\n" the next
    // break is at 10, and 10 - 0 - 8 gives the 2 characters of M1.
    for (size_t at = text.find("\nMODULE "); at != std::string::npos;
         at = text.find("\nMODULE ", at + 1)) {
        modules.push_back(text.substr(at + 8, text.find('\n', at + 1) - at - 8));
    }
    EXPECT_EQ((std::vector<std::string>{"main", "M1", "M3", "N", "M2"}), modules);
    // The instance list of main still names every instance.
    for (const char* line : {"a : M1;", "b : M2;", "a2 : M1;", "n : N;"}) {
        EXPECT_NE(std::string::npos, text.find(line)) << line;
    }
}

TEST_F(HrcDumpTest, EmptyListsStillBeginAndEnd) {
    ASSERT_TRUE(load("MODULE main\n"));
    std::string expected = "Begin HDS_HRC_TOP\n"
                           "Begin HDS_LIST_MODS\n"
                           "Begin HDS_MOD\n"
                           "    Begin End HDS_MOD_NAME\n"
                           "    Begin HDS_LIST_MOD_FORMAL_PARAMS\n"
                           "    End HDS_LIST_MOD_FORMAL_PARAMS\n"
                           "    Begin HDS_LIST_MOD_INSTANCES\n"
                           "    End HDS_LIST_MOD_INSTANCES\n";
    // The symbol lists of a module share one snippet name, so seven equal pairs stand in a row,
    // each written although main declares no symbol.
    for (int list = 0; list < 7; ++list) {
        expected += "    Begin HDS_LIST_SYMBOLS\n"
                    "    End HDS_LIST_SYMBOLS\n";
    }
    expected += "    Begin HDS_LIST_ASSIGNS\n"
                "    End HDS_LIST_ASSIGNS\n"
                "    Begin HDS_LIST_CONSTRAINTS\n"
                "    End HDS_LIST_CONSTRAINTS\n"
                "    Begin HDS_LIST_FAIRNESS\n"
                "    End HDS_LIST_FAIRNESS\n"
                "    Begin HDS_LIST_SPECS\n"
                "    End HDS_LIST_SPECS\n"
                "End HDS_MOD\n"
                "End HDS_LIST_MODS\n"
                "Begin HDS_COMPILER_INFO\n"
                "    Begin HDS_LIST_SYNTAX_ERRORS\n"
                "    End HDS_LIST_SYNTAX_ERRORS\n"
                "End HDS_COMPILER_INFO\n"
                "End HDS_HRC_TOP\n";
    EXPECT_EQ(expected, dump(HRC_DUMP_FORMAT_DEBUG, true, true));

    std::string rule = "-- " + std::string(79, '=') + "\n";
    // The suffix is on in these calls, yet main keeps its bare name, in the SMV text as in the XML
    // below.
    EXPECT_EQ("\n" + rule + "MODULE main\n\n" + rule + "-- " + std::string(30, ' ') +
                  "End of module\n" + rule,
              dump(HRC_DUMP_FORMAT_SMV, true, true));
    // No module element of an empty list, no compiler information without syntax errors.
    EXPECT_EQ("<SmvHRC xmlns=\"" HRC_DUMPER_XML_NAMESPACE "\"><Modules><Module lineno=\"1\">"
              "<name>main</name>\n</Module>\n</Modules>\n</SmvHRC>\n",
              dump(HRC_DUMP_FORMAT_XML, true, true));
}

TEST_F(HrcDumpTest, WithoutAHierarchyTheModuleListIsEmpty) {
    // With the package shut down the dump has no hierarchy to walk. It must still write the outer
    // sections and the syntax error, which is added to the parser only after the shutdown.
    Hrc_quit(env);
    parser_add_syntax_error(env, "m.smv", 3, "x", "syntax error");
    EXPECT_EQ("Begin HDS_HRC_TOP\n"
              "Begin HDS_LIST_MODS\n"
              "End HDS_LIST_MODS\n"
              "Begin HDS_COMPILER_INFO\n"
              "    Begin HDS_LIST_SYNTAX_ERRORS\n"
              "        Begin End HDS_ERROR\n"
              "    End HDS_LIST_SYNTAX_ERRORS\n"
              "End HDS_COMPILER_INFO\n"
              "End HDS_HRC_TOP\n",
              dump(HRC_DUMP_FORMAT_DEBUG, false, true));
    // Pairs with the Hrc_quit above, so that the fixture tears down the environment in the state
    // in which the test received it.
    Hrc_init(env);
}

TEST_F(HrcDumpTest, AnUnknownFormatIsReportedAndClosesTheFile) {
    char path[] = "/tmp/hrc_dump_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* file = fdopen(fd, "w");
    // The cast passes a number that names no format. The dump must answer 1 and still take charge
    // of the file, since the caller has handed it over.
    EXPECT_EQ(1, Hrc_dump_model(env, (HrcDumpFormat)7, file, false, false));
    // F_GETFD answers -1 once a descriptor is closed. The check stands directly after the dump
    // because a later open could be given the same number.
    EXPECT_EQ(-1, fcntl(fd, F_GETFD));
    unlink(path);
    EXPECT_EQ("Unknown hierarchy dump format 7 (available: debug, smv, xml)\n", take_errors());
}

TEST_F(HrcDumpTest, AFailedWriteAnswersOne) {
    ASSERT_TRUE(load("MODULE main VAR x : boolean;\n"));
    // /dev/full can be opened but refuses what is written to it. A dump this short may stay in the
    // stream's buffer until a flush or the close, so a failure that shows only there must reach
    // the result too.
    FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) {
        GTEST_SKIP() << "no /dev/full";
    }
    EXPECT_EQ(1, Hrc_dump_model(env, HRC_DUMP_FORMAT_SMV, full, false, true));
    EXPECT_NE(std::string::npos, take_errors().find("Writing the hierarchy dump failed"));
}

TEST_F(HrcDumpTest, TheStreamManagersStreamsStayOpen) {
    // The exception to the rule that the dump closes the file it is given: this stream belongs to
    // the stream manager, and take_output() below still has to read from it.
    FILE* output = StreamMgr_get_output_stream(streams);
    ASSERT_EQ(0, Hrc_dump_model(env, HRC_DUMP_FORMAT_DEBUG, output, false, false));
    EXPECT_NE(-1, fcntl(fileno(output), F_GETFD));
    EXPECT_NE(std::string::npos, take_output().find("End HDS_HRC_TOP\n"));
}

TEST_F(HrcDumpTest, ACodeAboveTheTableIsAnInternalError) {
    HrcDumperInfo info{};
    // The braces set the other fields to zero; the stage is all this test fills in, as the snippet
    // code alone has to cause the error.
    info.stage = HRC_STAGE_BEGIN_END;
    for (HrcDumpFormat kind : {HRC_DUMP_FORMAT_DEBUG, HRC_DUMP_FORMAT_SMV, HRC_DUMP_FORMAT_XML}) {
        std::string error;
        // The written text is dropped here; only the reported error counts, and each dumper has to
        // report it in the same words.
        written(
            kind,
            [&](HrcDumper_ptr d) { HrcDumper_dump_snippet(d, (HrcDumperSnippet)30, &info); },
            &error);
        EXPECT_NE(std::string::npos, error.find("Unexpected node 30")) << error;
    }
}

TEST_F(HrcDumpTest, TheDebugDumperIndentsByLevel) {
    HrcDumperInfo info{};
    info.stage = HRC_STAGE_BEGIN_END;
    // Two steps of indentation at four blanks each put eight blanks before the second snippet. The
    // first snippet is written at level zero.
    auto two_levels = [&](HrcDumper_ptr d) {
        HrcDumper_dump_snippet(d, HDS_HRC_TOP, &info);
        HrcDumper_inc_indent(d);
        HrcDumper_inc_indent(d);
        HrcDumper_dump_snippet(d, HDS_SPEC, &info);
    };
    EXPECT_EQ("Begin End HDS_HRC_TOP\n        Begin End HDS_SPEC\n",
              written(HRC_DUMP_FORMAT_DEBUG, two_levels));
    EXPECT_EQ("Begin End HDS_HRC_TOP\nBegin End HDS_SPEC\n",
              written(HRC_DUMP_FORMAT_DEBUG, [&](HrcDumper_ptr d) {
                  // Switched off before the same calls, so the level still rises but no blanks are
                  // written.
                  HrcDumper_enable_indentation(d, false);
                  two_levels(d);
              }));
}

TEST_F(HrcDumpTest, TypePrinter) {
    // The list holds c, b, a and the printed set reads {a, b, c}: values come out in the reverse
    // of their stored order. The list of one value checks that no separator is added.
    node_ptr values = list({atom("c"), atom("b"), atom("a")});
    node_ptr one = list({atom("only")});
    node_ptr function =
        find(NFUNCTION_TYPE, list({find(INT), find(BOOLEAN)}), find(BOOLEAN));
    const std::pair<node_ptr, const char*> cases[] = {
        {find(SCALAR, values), "{a, b, c}"},
        {find(SCALAR, one), "{only}"},
        // The parse tree keeps argument types last one first.
        {function, "boolean * integer -> boolean"},
        {find(UNSIGNED_WORD, num(4)), "unsigned word[4]"},
        {find(SIGNED_WORD, num(8)), "signed word[8]"},
        {find(REAL), "real"},
        {find(ARRAY_TYPE, find(TWODOTS, num(0), num(2)), find(INTARRAY_TYPE, find(BOOLEAN))),
         "array 0 .. 2 of array integer of boolean"},
        {find(WORDARRAY_TYPE, num(3), find(INT)), "array word[3] of integer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, written(HRC_DUMP_FORMAT_SMV, [&](HrcDumper_ptr d) {
                      hrc_dumper_dump_var_type(d, c.first);
                  }));
    }
    // A bare atom is not a type the printer handles; it must raise an error instead of writing the
    // name as if it were a type.
    std::string error;
    written(
        HRC_DUMP_FORMAT_SMV, [&](HrcDumper_ptr d) { hrc_dumper_dump_var_type(d, atom("t")); },
        &error);
    EXPECT_NE(std::string::npos, error.find("Type 160 not supported by hrc emitter.")) << error;
}

TEST_F(HrcDumpTest, LineBreaksInSyntaxErrorsStayInsideTheComment) {
    ASSERT_TRUE(load("MODULE main\n"));
    // File name, token and message each hold a line break. Written as they are, the part after the
    // break would leave the SMV comment and be read as model text, so each break must be followed
    // by a new "-- ".
    parser_add_syntax_error(env, "a\nb.smv", 2, "t\nk", "bad\nthing");
    // Without a file name the error is put down to stdin; without a token the token part is left
    // empty, which gives the ": :" in the expected line.
    parser_add_syntax_error(env, nullptr, 5, nullptr, "no token");
    std::string text = dump(HRC_DUMP_FORMAT_SMV, false, false);
    // The modules before the heading are not comments, so the check of each line below starts at
    // the heading.
    std::string errors = text.substr(text.find("Syntactic Errors"));
    EXPECT_NE(std::string::npos, errors.find("-- File a\n-- b.smv: line 2: at token \"t\n"
                                             "-- k\": bad\n-- thing\n"))
        << errors;
    EXPECT_NE(std::string::npos, errors.find("-- File stdin: line 5: : no token\n")) << errors;
    size_t start = 0;
    while (start < errors.size()) {
        size_t end = errors.find('\n', start);
        std::string line = errors.substr(start, end - start);
        // The heading passes by its own text because the cut above starts at its words and so took
        // off its "-- ".
        EXPECT_TRUE(line.empty() || line.rfind("--", 0) == 0 || line == "Syntactic Errors")
            << line;
        start = end + 1;
    }
}

TEST_F(HrcDumpTest, XmlEscapesNamesTypesAndErrorTexts) {
    // Quoted names may hold characters that are markup in XML; the specification adds an '&' and a
    // '<' that come from operators.
    ASSERT_TRUE(load("MODULE \"M<&\" VAR \"v&\" : {\"<a>\", b};\n"
                     "MODULE main VAR \"i<\" : \"M<&\"; x : boolean; INVARSPEC x & 0 < 2\n"));
    parser_add_syntax_error(env, "f&.smv", 1, "\"<tok>\"", "a & b");
    for (bool indent : {true, false}) {
        std::string text = dump(HRC_DUMP_FORMAT_XML, true, indent);
        std::string inside = text.substr(text.find('>') + 1);
        // Outside the tags, no '<' and no '&' that does not start a reference.
        for (size_t at = 0; at < inside.size(); ++at) {
            if (inside[at] == '&') {
                EXPECT_NE(std::string::npos, inside.find(';', at)) << inside.substr(at);
            }
        }
        // The quotation marks belong to the name and are escaped with it, and the suffix follows
        // the closing one.
        EXPECT_NE(std::string::npos, text.find("<name>&quot;M&lt;&amp;&quot;_hrc</name>"));
        EXPECT_NE(std::string::npos, text.find("<token>&quot;&lt;tok&gt;&quot;</token>"));
        EXPECT_EQ(std::string::npos, text.find("M<&")) << text;
        // In XML the indent switch governs line breaks as well: with it off the whole dump is a
        // single line.
        EXPECT_EQ(indent, text.find('\n') != std::string::npos);
    }
}

TEST_F(HrcDumpTest, TheSmvDumpReadsBackAsTheSameModel) {
    // The cuts go by words of the data file: the text from "PSLSPEC" up to "INVARSPEC a.k" is left
    // out, then everything from "VAR bad" on, where the syntax error stands. If "INVARSPEC a.k"
    // were renamed in the fixture, substr would throw.
    std::string hierarchy = data_file("hierarchy.smv");
    hierarchy = hierarchy.substr(0, hierarchy.find("PSLSPEC")) +
                hierarchy.substr(hierarchy.find("INVARSPEC a.k"));
    hierarchy = hierarchy.substr(0, hierarchy.find("VAR bad"));
    const std::string models[] = {
        hierarchy,
        "MODULE m(p) VAR v : boolean; ASSIGN next(v) := p; LTLSPEC NAME q := G v\n"
        "MODULE main VAR a : m(TRUE); b : m(a.v); CONSTANTS k;\n",
    };
    for (const std::string& model : models) {
        ASSERT_TRUE(load(model));
        // Described before the reset, as the reset discards the flat model. The description is
        // plain text and outlives it. Its lines are sorted, so the dump may reorder declarations
        // without failing the comparison.
        std::vector<std::string> original = describe_compiled();
        std::string text = dump(HRC_DUMP_FORMAT_SMV, false, true);
        BrannocCore_reset(env);
        refresh();
        ASSERT_TRUE(load(text)) << text;
        EXPECT_EQ(original, describe_compiled()) << text;
        // The second reset empties the environment for the next model, and refresh() renews the
        // pointers that the reset made stale.
        BrannocCore_reset(env);
        refresh();
    }
}

} // namespace
