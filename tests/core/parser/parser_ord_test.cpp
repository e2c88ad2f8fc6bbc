// The variable-ordering file reader.

#include "tests/core/parser/parser_env.h"
#include "tests/support/line_ends.h"

#include "core/parser/parser_ord.h"
#include "core/utils/node_list.h"

#include <vector>

namespace {

// Holds one order parser on the base fixture's environment. Its list carries over between reads
// until ParserOrd_reset, which some tests rely on and others avoid by resetting before each case.
class ParserOrdTest : public ParserEnv {
protected:
    void SetUp() override {
        ParserEnv::SetUp();
        parser = ParserOrd_create(env);
    }
    // Same order as in any nested set-up: the parser is released before the environment it was
    // created with.
    void TearDown() override {
        ParserOrd_destroy(parser);
        ParserEnv::TearDown();
    }

    std::vector<std::string> names() {
        std::vector<std::string> result;
        NodeList_ptr list = ParserOrd_get_vars_list(parser);
        for (ListIter_ptr i = NodeList_get_first_iter(list); !ListIter_is_end(i);
             i = ListIter_get_next(i)) {
            result.push_back(sexp(NodeList_get_elem_at(list, i)));
        }
        return result;
    }

    // Reads the text in non-batch mode; what the error stream received.
    std::string read(const char* text) {
        // With batch off, a parse error is reported on the error stream and the call returns, so
        // no handler is needed here. With batch on it would throw.
        unset_batch(opts);
        ParserOrd_parse_from_string(parser, text);
        return take_error();
    }

    // Counts occurrences by searching again one character past each hit.
    size_t count(const std::string& text, const std::string& word) {
        size_t found = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            ++found;
        }
        return found;
    }

    ParserOrd_ptr parser = nullptr;
};

TEST_F(ParserOrdTest, EmptyInputsChangeNothing) {
    for (const char* text : {"", "  \n\t", "-- only a comment\n", "/-- a\nblock --/\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ("", read(text));
        EXPECT_TRUE(names().empty());
    }
}

// Names start from a DOT with a Nil left side, so even a plain x has one. A number after a dot
// becomes a BIT here, while brackets give an ARRAY and may hold a negative number. A quoted name
// is one atom that keeps its quotes.
TEST_F(ParserOrdTest, NameForms) {
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"x", "(DOT Nil (ATOM x))"},
        {"x.y", "(DOT (DOT Nil (ATOM x)) (ATOM y))"},
        {"x.3", "(BIT (DOT Nil (ATOM x)) 3)"},
        {"x[3]", "(ARRAY (DOT Nil (ATOM x)) (NUMBER 3))"},
        {"x[-3]", "(ARRAY (DOT Nil (ATOM x)) (NUMBER -3))"},
        {"\"a b\"", "(DOT Nil (ATOM \"a b\"))"},
        {"a-b$#_1", "(DOT Nil (ATOM a-b$#_1))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParserOrd_reset(parser);
        EXPECT_EQ("", read(c.text));
        EXPECT_EQ((std::vector<std::string>{c.name}), names());
    }
}

TEST_F(ParserOrdTest, NamesAreSharedNodes) {
    read("m.x[2]");
    node_ptr name = NodeList_get_elem_at(ParserOrd_get_vars_list(parser),
                                         NodeList_get_first_iter(ParserOrd_get_vars_list(parser)));
    // Rebuilds m.x[2] from the inside out: m, then m.x, then the ARRAY with 2. The node manager
    // returns the existing node for equal parts, so the comparison is by pointer.
    node_ptr m = NodeMgr_find_node(nodes, DOT, nullptr, atom("m"));
    node_ptr mx = NodeMgr_find_node(nodes, DOT, m, atom("x"));
    EXPECT_EQ(NodeMgr_find_node(nodes, ARRAY, mx,
                                NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(2), nullptr)),
              name);
}

// As with identifier lists, a repeated name stays at its last place. In the first text a.b[2].3 is
// written before and after c, and the result has it after c, followed by top[-1].
TEST_F(ParserOrdTest, LaterRepetitionsKeepTheirPlace) {
    std::string report = read("a.b[2].3 c\na.b[2].3 -- again\ntop[-1]");
    EXPECT_EQ(
        (std::vector<std::string>{"(DOT Nil (ATOM c))",
                                  "(BIT (ARRAY (DOT (DOT Nil (ATOM a)) (ATOM b)) (NUMBER 2)) 3)",
                                  "(ARRAY (DOT Nil (ATOM top)) (NUMBER -1))"}),
        names());
    EXPECT_EQ(1u, count(report, "variable appears twice in order file:")) << report;
    EXPECT_NE(std::string::npos, report.find("a.b[2].3")) << report;

    ParserOrd_reset(parser);
    report = read("a b a");
    EXPECT_EQ((std::vector<std::string>{"(DOT Nil (ATOM b))", "(DOT Nil (ATOM a))"}), names());
    EXPECT_EQ(1u, count(report, "variable appears twice in order file:"));

    // A second text adds to the same list.
    report = read("c b");
    EXPECT_EQ((std::vector<std::string>{"(DOT Nil (ATOM c))", "(DOT Nil (ATOM b))",
                                        "(DOT Nil (ATOM a))"}),
              names());
    EXPECT_EQ(1u, count(report, "variable appears twice in order file:"));
}

TEST_F(ParserOrdTest, ErrorsLeaveTheListAsItWas) {
    read("kept");
    const struct {
        const char* text;
        const char* report;
    } cases[] = {
        {"a b 3 c", "\nfile stdin: line 1: at token \"3\": syntax error\n"},
        {"a\nb[2\nc", "\nfile stdin: line 3: at token \"c\": syntax error\n"},
        {"a\n\nb[", "\nfile stdin: line 3: at token \"\": syntax error\n"},
        {"a ? b", "\nfile stdin: line 1: at token \"?\": illegal character\n"},
        {"a \"b", "\nfile stdin: line 1: at token \"\"\": illegal character\n"},
        {"a / b", "\nfile stdin: line 1: at token \"/\": illegal character\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.report, read(c.text));
        EXPECT_EQ((std::vector<std::string>{"(DOT Nil (ATOM kept))"}), names());
    }
    // Messages take their file name from the input-order option, even for text read from a string;
    // until it is set they say stdin.
    set_input_order_file(opts, "vars.ord");
    EXPECT_EQ("\nfile vars.ord: line 1: at token \"3\": syntax error\n", read("3"));
}

// The two texts cover both kinds of failure, a syntax error at the end of the text and an illegal
// character. Each must throw in batch mode, still print its message and leave the list empty.
TEST_F(ParserOrdTest, BatchErrorsLeaveThroughTheHandler) {
    set_batch(opts);
    for (const char* text : {"a [", "a ~"}) {
        SCOPED_TRACE(text);
        bool thrown = false;
        ErrorMgr_new_long_jmp(errors);
        try {
            ParserOrd_parse_from_string(parser, text);
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown);
        EXPECT_NE("", take_error());
        EXPECT_TRUE(names().empty());
    }
    // The reader is whole again afterwards.
    ParserOrd_parse_from_string(parser, "x");
    // This last read ran with batch still on and no handler, so it has to succeed; the list shows
    // that nothing of the failed texts was left behind.
    EXPECT_EQ((std::vector<std::string>{"(DOT Nil (ATOM x))"}), names());
}

TEST_F(ParserOrdTest, LongFilesAreRead) {
    std::string text;
    for (int i = 0; i < 30000; ++i) {
        text += "v" + std::to_string(i) + (i % 7 == 0 ? ".1\n" : "\n");
    }
    std::string path = write_file("long.ord", text);
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(nullptr, file);
    unset_batch(opts);
    ParserOrd_parse_from_file(parser, file);
    std::fclose(file);
    EXPECT_EQ("", take_error());
    NodeList_ptr list = ParserOrd_get_vars_list(parser);
    // No name repeats, so each of the 30000 lines must give one entry; the first is v0.1, since 0
    // % 7 is 0.
    EXPECT_EQ(30000, NodeList_get_length(list));
    EXPECT_EQ("(BIT (DOT Nil (ATOM v0)) 1)",
              sexp(NodeList_get_elem_at(list, NodeList_get_first_iter(list))));
}

TEST_F(ParserOrdTest, LinesCountFromOneInEveryRead) {
    unset_batch(opts);
    std::string path = write_file("vars.ord", "a\n\nb[\n");
    for (int i = 0; i < 2; ++i) {
        FILE* file = std::fopen(path.c_str(), "r");
        ParserOrd_parse_from_file(parser, file);
        std::fclose(file);
        EXPECT_EQ("\nfile stdin: line 4: at token \"\": syntax error\n", take_error());
    }
}

// CR, LF and CRLF each end a line and a comment, in a text and in a file.
TEST_F(ParserOrdTest, EveryLineEndEndsALine) {
    unset_batch(opts);
    for (const test_support::LineEnds& style : test_support::line_end_forms()) {
        SCOPED_TRACE(style.name);
        ParserOrd_reset(parser);
        EXPECT_EQ("", read(test_support::with_line_ends("a -- b\nc", style).c_str()));
        EXPECT_EQ((std::vector<std::string>{"(DOT Nil (ATOM a))", "(DOT Nil (ATOM c))"}), names());
        const std::string bad =
            test_support::with_line_ends("a -- b\n\"q\nr\" /-- c\nd --/\ne[", style);
        EXPECT_EQ("\nfile stdin: line 5: at token \"\": syntax error\n", read(bad.c_str()));
        FILE* file = std::fopen(write_file("vars.ord", bad).c_str(), "r");
        ParserOrd_parse_from_file(parser, file);
        std::fclose(file);
        EXPECT_EQ("\nfile stdin: line 5: at token \"\": syntax error\n", take_error());
    }
}

TEST_F(ParserOrdTest, WithoutAStreamTheLibraryInputIsRead) {
    std::string path = write_file("vars.ord", "p q");
    FILE* file = std::fopen(path.c_str(), "r");
    StreamMgr_set_input_stream(streams, file);
    ParserOrd_parse_from_file(parser, nullptr);
    // The environment gets stdin back before the file is closed, so it never holds a closed
    // stream.
    StreamMgr_set_input_stream(streams, stdin);
    std::fclose(file);
    EXPECT_EQ((std::vector<std::string>{"(DOT Nil (ATOM p))", "(DOT Nil (ATOM q))"}), names());
}

} // namespace
