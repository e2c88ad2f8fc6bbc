// The identifier-list file reader.

#include "tests/core/parser/parser_env.h"
#include "tests/support/line_ends.h"

#include "core/parser/parser_id_list.h"
#include "core/utils/node_list.h"

#include <vector>

namespace {

// Holds one identifier-list parser on top of the base fixture's environment. The parser's list
// grows from read to read, so a test that wants each text on its own calls ParserIdList_reset
// first.
class ParserIdListTest : public ParserEnv {
protected:
    void SetUp() override {
        ParserEnv::SetUp();
        parser = ParserIdList_create(env);
    }
    // The parser goes first, because the base TearDown destroys the environment it was created
    // with.
    void TearDown() override {
        ParserIdList_destroy(parser);
        ParserEnv::TearDown();
    }

    // Prints the nodes in list order as s-expressions, so tests can compare structure and order as
    // plain strings.
    std::vector<std::string> ids() {
        std::vector<std::string> result;
        NodeList_ptr list = ParserIdList_get_id_list(parser);
        for (ListIter_ptr i = NodeList_get_first_iter(list); !ListIter_is_end(i);
             i = ListIter_get_next(i)) {
            result.push_back(sexp(NodeList_get_elem_at(list, i)));
        }
        return result;
    }

    // Reads the text under a handler: whether an error left the read, and what the error
    // stream received.
    std::pair<bool, std::string> read(const std::string& text) {
        // The handler is cancelled only when the parse returns normally; a thrown error skips that
        // line and sets the flag. Taking the error text also empties the stream, so each result
        // holds just its own read's messages.
        bool failed = false;
        ErrorMgr_new_long_jmp(errors);
        try {
            ParserIdList_parse_from_string(parser, text.c_str());
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            failed = true;
        }
        return {failed, take_error()};
    }

    ParserIdList_ptr parser = nullptr;
};

// Form feed and carriage return count as blanks here, while the vertical tab is an illegal
// character in the error test below.
TEST_F(ParserIdListTest, EmptyInputsLeaveTheListUnchanged) {
    for (const char* text : {"", "  \n\t\f\r", "-- a comment\n", "/-- a\nblock --/"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(std::make_pair(false, std::string()), read(text));
        EXPECT_TRUE(ids().empty());
    }
}

// Selectors nest to the left, so the last one written is the outermost node. A number after a dot
// stays a DOT with a NUMBER child, and a dash inside a name is part of the atom.
TEST_F(ParserIdListTest, IdentifierForms) {
    const struct {
        const char* text;
        const char* id;
    } cases[] = {
        {"a", "(ATOM a)"},
        {"a.b", "(DOT (ATOM a) (ATOM b))"},
        {"a.3", "(DOT (ATOM a) (NUMBER 3))"},
        {"a[3]", "(ARRAY (ATOM a) (NUMBER 3))"},
        {"a[3].b.4", "(DOT (DOT (ARRAY (ATOM a) (NUMBER 3)) (ATOM b)) (NUMBER 4))"},
        {"x-y", "(ATOM x-y)"},
        {"_a$#-1", "(ATOM _a$#-1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParserIdList_reset(parser);
        EXPECT_EQ(std::make_pair(false, std::string()), read(c.text));
        EXPECT_EQ((std::vector<std::string>{c.id}), ids());
    }
}

// Compares node pointers, not printed text. The reset empties the list, yet the second read must
// yield the very same node, so callers may compare identifiers by address.
TEST_F(ParserIdListTest, EqualIdentifiersAreOneSharedNode) {
    ASSERT_FALSE(read("a.b").first);
    node_ptr first =
        NodeList_get_elem_at(ParserIdList_get_id_list(parser),
                             NodeList_get_first_iter(ParserIdList_get_id_list(parser)));
    ParserIdList_reset(parser);
    ASSERT_FALSE(read("a.b").first);
    EXPECT_EQ(first,
              NodeList_get_elem_at(ParserIdList_get_id_list(parser),
                                   NodeList_get_first_iter(ParserIdList_get_id_list(parser))));
}

// The expected lists are what comes of taking the names from last to first and putting each at the
// front unless it is already held. "a b a" gives a, then b before it, then a warning for the first
// a: (b, a). "c b" then warns about b and puts c in front: (c, b, a).
TEST_F(ParserIdListTest, RepetitionsKeepTheLastPlaceWithOneWarningEach) {
    auto count = [](const std::string& text, const std::string& word) {
        size_t found = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            ++found;
        }
        return found;
    };
    auto result = read("a b a");
    EXPECT_FALSE(result.first);
    EXPECT_EQ((std::vector<std::string>{"(ATOM b)", "(ATOM a)"}), ids());
    EXPECT_EQ(1u, count(result.second, "ID appears twice in id list file :a\n")) << result.second;
    // The shorter phrase matches a warning about whatever name, so this shows that a's warning was
    // the only one.
    EXPECT_EQ(1u, count(result.second, "ID appears twice")) << result.second;
    // A second text adds to the same list, warning about what it holds already.
    result = read("c\nb");
    EXPECT_FALSE(result.first);
    EXPECT_EQ((std::vector<std::string>{"(ATOM c)", "(ATOM b)", "(ATOM a)"}), ids());
    EXPECT_EQ(1u, count(result.second, "ID appears twice in id list file :b\n")) << result.second;
}

// A failed text adds nothing, not even the names before the error: the a of "a\n\nb." is absent
// from the list. An empty token in the message means that the input ended too early, and a number
// too large for the reader is an error, not a wrapped value. Unlike the order reader, this one
// takes no negative index.
TEST_F(ParserIdListTest, ErrorsReportTheLineAndTokenAndEndTheRead) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"a[-1]", "\nIn id list file line 1: at token \"-\": illegal character\n"},
        {"a\n\nb.", "\nIn id list file line 3: at token \"\": syntax error\n"},
        {"a[2", "\nIn id list file line 1: at token \"\": syntax error\n"},
        {"\"a\"", "\nIn id list file line 1: at token \"\"\": illegal character\n"},
        {"a\x0b", "\nIn id list file line 1: at token \"\x0b\": illegal character\n"},
        {"a.99999999999", "\nIn id list file line 1: at token \"99999999999\": number out of "
                          "range\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ParserIdList_reset(parser);
        EXPECT_EQ(std::make_pair(true, std::string(c.message)), read(c.text));
        EXPECT_TRUE(ids().empty());
    }
    // The line counts from 1 again in the next text.
    EXPECT_EQ(std::make_pair(true, std::string("\nIn id list file line 1: at token \"/\": "
                                               "illegal character\n")),
              read("/"));
}

// CR, LF and CRLF each end a line and a comment.
TEST_F(ParserIdListTest, EveryLineEndEndsALine) {
    for (const test_support::LineEnds& style : test_support::line_end_forms()) {
        SCOPED_TRACE(style.name);
        ParserIdList_reset(parser);
        // The line comment hides b and the block comment hides d and e, which leaves a, c and f.
        // If a style's line end failed to close the line comment, c would vanish as well.
        EXPECT_EQ(std::make_pair(false, std::string()),
                  read(test_support::with_line_ends("a -- b\nc /-- d\ne --/ f", style)));
        EXPECT_EQ((std::vector<std::string>{"(ATOM a)", "(ATOM c)", "(ATOM f)"}), ids());
        ParserIdList_reset(parser);
        EXPECT_EQ(std::make_pair(true, std::string("\nIn id list file line 4: at token \"\": "
                                                   "syntax error\n")),
                  read(test_support::with_line_ends("a -- b\n/-- c\nd --/\nb.", style)));
    }
}

// The names are all distinct, so no repetition warning may appear and the count must be exactly
// 20000. The first is v0.x[2], as 0 % 3 is 0; the last is plain, as 19999 % 3 is 1.
TEST_F(ParserIdListTest, LongFilesAreReadWhole) {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        text += "v" + std::to_string(i) + (i % 3 == 0 ? ".x[2]\n" : "\n");
    }
    std::string path = write_file("ids.txt", text);
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(nullptr, file);
    ParserIdList_parse_from_file(parser, file);
    // The caller opened the file and closes it; the identifiers are read from the list afterwards.
    std::fclose(file);
    std::vector<std::string> read_ids = ids();
    ASSERT_EQ(20000u, read_ids.size());
    EXPECT_EQ("(ARRAY (DOT (ATOM v0) (ATOM x)) (NUMBER 2))", read_ids.front());
    EXPECT_EQ("(ATOM v19999)", read_ids.back());
    EXPECT_EQ("", take_error());
}

// Goes through the function table instead of the direct names, with a second parser beside the
// fixture's. That one has to be destroyed here, while the environment still exists, since TearDown
// knows only its own.
TEST_F(ParserIdListTest, EntryPointsReachTheReader) {
    ParserEntryPoints& entries = EntryPoints_parser();
    ASSERT_NE(nullptr, entries.ParserIdList_create);
    ParserIdList_ptr other = entries.ParserIdList_create(env);
    std::string path = write_file("t.txt", "p.q r");
    FILE* file = std::fopen(path.c_str(), "r");
    ASSERT_NE(nullptr, file);
    entries.ParserIdList_parse_from_file(other, file);
    std::fclose(file);
    EXPECT_EQ(2, NodeList_get_length(entries.ParserIdList_get_id_list(other)));
    entries.ParserIdList_destroy(other);
}

} // namespace
