// The flat interface's SMT-LIB functions: printing to strings and files,
// reading formulas, single terms and named or annotated lists, their error
// values, and random terms printed and read back through them.
#include "tests/support/captured_file.h"
#include "tests/zentrov/api/flatapi_testing.h"
#include "tests/zentrov/parser/termgenerator.h"
#include "tests/zentrov/smt2/failing_commands.h"
#include "zentrov/api/capi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using flatapi_testing::make_env;
using parsertesting::TermGenerator;
using test_support::CapturedFile;

namespace {

// A string handed out by the flat interface, released on scope exit.
std::string take(char* s) {
    // A null result becomes a fixed text, so a test can expect a failed print with a plain string
    // comparison.
    if (!s) {
        return "(null)";
    }
    std::string out(s);
    // The text is copied first because the buffer is gone after this call. Strings from the
    // interface go back through zent_free.
    zent_free(s);
    return out;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Owns one environment for the length of a test. The terms are handles into it: leq is x <= y over
// Real constants and f is p and leq. As the constants are declared here, texts that mention p, x
// or y without declaring them can still be read.
struct Fixture {
    Fixture() : env(make_env({})) {
        zent_type b = zent_get_bool_type(env);
        zent_type r = zent_get_rational_type(env);
        p = zent_make_constant(env, zent_declare_function(env, "p", b));
        x = zent_make_constant(env, zent_declare_function(env, "x", r));
        y = zent_make_constant(env, zent_declare_function(env, "y", r));
        leq = zent_make_leq(env, x, y);
        f = zent_make_and(env, p, leq);
    }
    ~Fixture() { zent_destroy_env(env); }
    std::string error() const { return zent_last_error_message(env); }
    // Goes past the flat interface to the term manager behind the environment, so that the term
    // generator builds its terms where the handles of this fixture live.
    zent::TermManager* tm() const { return zent::capi::env_of(env)->get_term_manager(); }
    // Gives a Boolean term that the SMT-LIB 2 form can express but the SMT-LIB 1 form can't, for
    // the tests of failed printing.
    zent_term fp_atom() {
        zent_type fp = zent_get_fp_type(env, 8, 23);
        zent_term c = zent_make_constant(env, zent_declare_function(env, "fl", fp));
        return zent_make_fp_isnan(env, c);
    }

    zent_env env;
    zent_term p, x, y, leq, f;
};

TEST(ZentFlatSmtLib, PrintedTexts) {
    Fixture fx;
    const std::string v2 = take(zent_to_smtlib2(fx.env, fx.leq));
    EXPECT_TRUE(contains(v2, "(set-info :source |printed by Zentrov|)")) << v2;
    EXPECT_TRUE(contains(v2, "(declare-fun x () Real)")) << v2;
    EXPECT_TRUE(contains(v2, "(declare-fun y () Real)")) << v2;
    EXPECT_TRUE(contains(v2, "(assert")) << v2;
    // No logic was given, so the script must not name one.
    EXPECT_FALSE(contains(v2, "(set-logic")) << v2;

    const std::string ext = take(zent_to_smtlib2_ext(fx.env, fx.leq, "QF_LRA", 1));
    EXPECT_TRUE(contains(ext, "(set-logic QF_LRA)")) << ext;
    // A null logic with the flag set is the same as the plain function, which therefore prints
    // shared terms as definitions.
    EXPECT_EQ(v2, take(zent_to_smtlib2_ext(fx.env, fx.leq, nullptr, 1)));

    // A shared subterm: defined with the flag, let-bound without.
    zent_term sum = zent_make_plus(fx.env, fx.x, fx.y);
    // The sum x + y occurs in both halves, x + y <= x and y <= x + y, so the printer has something
    // to name.
    zent_term shared =
        zent_make_and(fx.env, zent_make_leq(fx.env, sum, fx.x), zent_make_leq(fx.env, fx.y, sum));
    EXPECT_TRUE(contains(take(zent_to_smtlib2_ext(fx.env, shared, nullptr, 1)), "(define-fun "));
    const std::string lets = take(zent_to_smtlib2_ext(fx.env, shared, "QF_LRA", 0));
    EXPECT_FALSE(contains(lets, "(define-fun ")) << lets;
    EXPECT_TRUE(contains(lets, "(let ")) << lets;

    EXPECT_EQ("x", take(zent_to_smtlib2_term(fx.env, fx.x)));
    EXPECT_EQ("(<= x y)", take(zent_to_smtlib2_term(fx.env, fx.leq)));

    const std::string v1 = take(zent_to_smtlib1(fx.env, fx.leq));
    // Position 0 demands that the text starts with the header, not merely that it contains it.
    EXPECT_EQ(0u, v1.find("(benchmark unnamed")) << v1;
    EXPECT_TRUE(contains(v1, ":source { printed by Zentrov }")) << v1;
}

TEST(ZentFlatSmtLib, ReadsBackWhatItPrints) {
    Fixture fx;
    for (zent_term t : {fx.f, fx.leq, fx.p}) {
        // Comparing handles is enough because equal terms of one environment are the same object;
        // a term merely equivalent to t would fail. The string from take() lives until the end of
        // the full expression, long enough for the reader to use its c_str().
        EXPECT_EQ(t.repr, zent_from_smtlib2(fx.env, take(zent_to_smtlib2(fx.env, t)).c_str()).repr);
        const std::string lets = take(zent_to_smtlib2_ext(fx.env, t, "QF_LRA", 0));
        EXPECT_EQ(t.repr, zent_from_smtlib2(fx.env, lets.c_str()).repr);
        EXPECT_EQ(t.repr, zent_from_smtlib1(fx.env, take(zent_to_smtlib1(fx.env, t)).c_str()).repr);
        // The text of a single term carries no declarations; its symbols are found because the
        // fixture declared them in the environment.
        EXPECT_EQ(t.repr,
                  zent_from_string(fx.env, take(zent_to_smtlib2_term(fx.env, t)).c_str()).repr);
    }
    EXPECT_EQ(fx.leq.repr, zent_from_string(fx.env, "(<= x y)").repr);
}

TEST(ZentFlatSmtLib, FilesBothWays) {
    Fixture fx;
    // Pairs each way of writing with the reader for its format. The lambdas capture nothing, which
    // lets them convert to plain function pointers.
    struct Writer {
        const char* name;
        int (*write)(Fixture&, FILE*);
        zent_term (*read)(zent_env, FILE*);
    };
    const Writer writers[] = {
        {"smtlib1", [](Fixture& f, FILE* o) { return zent_to_smtlib1_file(f.env, f.f, o); },
         zent_from_smtlib1_file},
        {"smtlib2", [](Fixture& f, FILE* o) { return zent_to_smtlib2_file(f.env, f.f, o); },
         zent_from_smtlib2_file},
        {"defines",
         [](Fixture& f, FILE* o) { return zent_to_smtlib2_ext_file(f.env, f.f, "QF_LRA", 1, o); },
         zent_from_smtlib2_file},
        {"lets",
         [](Fixture& f, FILE* o) { return zent_to_smtlib2_ext_file(f.env, f.f, nullptr, 0, o); },
         zent_from_smtlib2_file},
    };
    for (const Writer& w : writers) {
        CapturedFile file;
        ASSERT_EQ(0, w.write(fx, file.get())) << w.name;
        // Writing leaves the position at the end of the file, so without the rewind the reader
        // would find nothing. C also requires a repositioning or a flush between writing to a
        // stream and reading from it.
        std::rewind(file.get());
        EXPECT_EQ(fx.f.repr, w.read(fx.env, file.get()).repr) << w.name << "\n" << file.text();
    }
    CapturedFile same;
    ASSERT_EQ(0, zent_to_smtlib2_file(fx.env, fx.f, same.get()));
    // The file and the string version must agree character for character.
    EXPECT_EQ(take(zent_to_smtlib2(fx.env, fx.f)), same.text());
}

TEST(ZentFlatSmtLib, NamedLists) {
    Fixture fx;
    const char* names[] = {"a", "b"};
    zent_term terms[] = {fx.leq, fx.f};
    const std::string text = take(zent_named_list_to_smtlib2(fx.env, 2, names, terms));
    EXPECT_TRUE(contains(text, ":named a")) << text;
    EXPECT_TRUE(contains(text, ":named b")) << text;

    size_t n = 0;
    char** read_names = nullptr;
    zent_term* read_terms = nullptr;
    // On success the caller gets two arrays. Each name, the array of names and the array of terms
    // are released with zent_free; the terms themselves are handles and stay with the environment.
    ASSERT_EQ(0, zent_named_list_from_smtlib2(fx.env, text.c_str(), &n, &read_names, &read_terms))
        << fx.error();
    ASSERT_EQ(2u, n);
    EXPECT_STREQ("a", read_names[0]);
    EXPECT_STREQ("b", read_names[1]);
    EXPECT_EQ(fx.leq.repr, read_terms[0].repr);
    EXPECT_EQ(fx.f.repr, read_terms[1].repr);
    for (size_t i = 0; i < n; ++i) {
        zent_free(read_names[i]);
    }
    zent_free(read_names);
    zent_free(read_terms);

    // A script of its own, in script order; through a file too.
    const char* script = "(declare-fun u () Bool)(declare-fun v () Bool)"
                         "(assert (! (and u v) :named second))(assert (! u :named first))";
    CapturedFile file;
    std::fputs(script, file.get());
    std::rewind(file.get());
    ASSERT_EQ(0,
              zent_named_list_from_smtlib2_file(fx.env, file.get(), &n, &read_names, &read_terms));
    ASSERT_EQ(2u, n);
    // The names come back in the order of the assertions, so "second", asserted first, leads; they
    // are sorted neither by name nor otherwise.
    EXPECT_STREQ("second", read_names[0]);
    EXPECT_STREQ("first", read_names[1]);
    EXPECT_EQ(zent_term_arity(read_terms[0]), 2u);
    // The u inside the conjunction and the u asserted alone must be one term.
    EXPECT_EQ(read_terms[1].repr, zent_term_get_arg(read_terms[0], 0).repr);
    zent_free(read_names[0]);
    zent_free(read_names[1]);
    zent_free(read_names);
    zent_free(read_terms);

    // The empty list both ways.
    const std::string empty = take(zent_named_list_to_smtlib2(fx.env, 0, nullptr, nullptr));
    // The count still holds 2 from the previous read, so the 0 expected below shows that the
    // function wrote it. The two arrays are released as usual even when nothing was read.
    ASSERT_EQ(0, zent_named_list_from_smtlib2(fx.env, empty.c_str(), &n, &read_names, &read_terms));
    EXPECT_EQ(0u, n);
    zent_free(read_names);
    zent_free(read_terms);
}

TEST(ZentFlatSmtLib, AnnotatedLists) {
    Fixture fx;
    size_t n = 0;
    zent_term* terms = nullptr;
    char** pairs = nullptr;
    const char* script = "(declare-fun u () Bool)(assert (! u :weight 3 :origin |left side|))";
    ASSERT_EQ(0, zent_annotated_list_from_smtlib2(fx.env, script, &n, &terms, &pairs));
    // The count is of annotations, not of terms: u has two and so appears twice. The strings come
    // flat, with the key of entry i at 2 * i and its value at 2 * i + 1, four strings in all.
    ASSERT_EQ(2u, n);
    EXPECT_EQ(terms[0].repr, terms[1].repr);
    EXPECT_STREQ("weight", pairs[0]);
    EXPECT_STREQ("3", pairs[1]);
    EXPECT_STREQ("origin", pairs[2]);
    // The value keeps its bars, while the keys lose their leading colon.
    EXPECT_STREQ("|left side|", pairs[3]);
    for (size_t i = 0; i < 2 * n; ++i) {
        zent_free(pairs[i]);
    }
    zent_free(pairs);
    zent_free(terms);

    // Through a file and back: a term listed twice collects both pairs.
    zent_term list[] = {fx.leq, fx.f, fx.leq};
    // Entry i of the list takes strings 2 * i and 2 * i + 1: leq gets k=1, f gets k=2 and the
    // second leq gets tag=again.
    const char* given[] = {"k", "1", "k", "2", "tag", "again"};
    CapturedFile file;
    ASSERT_EQ(0, zent_annotated_list_to_smtlib2_file(fx.env, 3, list, given, file.get()))
        << fx.error();
    std::rewind(file.get());
    ASSERT_EQ(0, zent_annotated_list_from_smtlib2_file(fx.env, file.get(), &n, &terms, &pairs))
        << fx.error() << "\n"
        << file.text();
    // By ascending term id: leq before f; leq once, with both its pairs.
    ASSERT_EQ(3u, n) << file.text();
    const zent_term want_terms[] = {fx.leq, fx.leq, fx.f};
    std::vector<std::string> read;
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(want_terms[i].repr, terms[i].repr) << i;
        // The pair is copied into a string of its own before both parts are freed.
        read.push_back(std::string(pairs[2 * i]) + "=" + pairs[2 * i + 1]);
        zent_free(pairs[2 * i]);
        zent_free(pairs[2 * i + 1]);
    }
    EXPECT_EQ((std::vector<std::string>{"k=1", "tag=again", "k=2"}), read) << file.text();
    zent_free(pairs);
    zent_free(terms);
}

TEST(ZentFlatSmtLib, ErrorValuesAndMessages) {
    Fixture fx;
    // Reading.
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_from_string(fx.env, "(and p q)")));
    // The message belongs to the most recent failure, so it is read directly after the call it
    // describes.
    EXPECT_EQ("unknown symbol: q", fx.error());
    // A term text that closes the reader's own command leaves a stray parenthesis.
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_from_string(fx.env, "p)) (assert (not p)")));
    EXPECT_EQ("syntax error, unexpected ')', expecting '(' (line: 1)", fx.error());
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_from_smtlib2(fx.env, "(assert (and p)")));
    EXPECT_EQ("syntax error, unexpected $end, expecting ')' (line: 1)", fx.error());
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_from_smtlib1(fx.env, "(benchmark b :formula (q))")));
    EXPECT_FALSE(fx.error().empty());
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_from_smtlib2_file(fx.env, nullptr)));
    EXPECT_EQ("invalid file argument (null)", fx.error());

    size_t n = 7;
    char** names = nullptr;
    zent_term* terms = nullptr;
    EXPECT_EQ(-1,
              zent_named_list_from_smtlib2(fx.env, "(assert (! q :named a))", &n, &names, &terms));
    // The list readers report failure with -1, while the readers of one formula return the error
    // term.
    EXPECT_EQ("unknown symbol: q", fx.error());
    // The annotated reader takes the terms before the strings, the named reader the strings before
    // the terms. The variable names merely serves as the string array here.
    EXPECT_EQ(-1, zent_annotated_list_from_smtlib2(fx.env, "(assert", &n, &terms, &names));
    // A null pointer for the count is refused with the same -1.
    EXPECT_EQ(-1, zent_named_list_from_smtlib2(fx.env, "", nullptr, &names, &terms));

    // Printing: a floating-point atom has no SMT-LIB 1 form.
    zent_term nan = fx.fp_atom();
    EXPECT_EQ("(null)", take(zent_to_smtlib1(fx.env, nan)));
    EXPECT_EQ("type <FP, 8:23, > unsupported in SMT-LIB v1", fx.error());
    CapturedFile file;
    // The printers of a single formula report failure with 1, the list printers below with -1;
    // both use 0 for success.
    EXPECT_EQ(1, zent_to_smtlib1_file(fx.env, nan, file.get()));
    // What was printed before the failure stays in the file.
    EXPECT_EQ(0u, file.text().find("(benchmark unnamed")) << file.text();
    EXPECT_EQ(1, zent_to_smtlib2_file(fx.env, zent_error_term, file.get()));
    EXPECT_EQ("invalid term handle (zent_error_term)", fx.error());
    // A null file is an error of the printer too, as it is for the reader.
    EXPECT_EQ(1, zent_to_smtlib2_ext_file(fx.env, fx.f, nullptr, 1, nullptr));
    // An invalid environment gives a null string, which take() turns into the text compared here.
    EXPECT_EQ("(null)", take(zent_to_smtlib2_term(zent_error_env, fx.f)));

    zent_term list[] = {fx.f};
    const char* bad_names[] = {nullptr};
    EXPECT_EQ(-1, zent_named_list_to_smtlib2_file(fx.env, 1, bad_names, list, file.get()));
    EXPECT_EQ("invalid string argument (null)", fx.error());
    const char* pair[] = {"k", "v"};
    EXPECT_EQ(-1, zent_annotated_list_to_smtlib2_file(fx.env, 1, list, pair, nullptr));
    // The string version has no status to return and signals the missing annotations by a null
    // result.
    EXPECT_EQ("(null)", take(zent_annotated_list_to_smtlib2(fx.env, 1, list, nullptr)));
}

TEST(ZentFlatSmtLib, WriteErrorOfTheCallersFileIsAFailure) {
    Fixture fx;
    // On Linux this device accepts being opened and fails every write for lack of space. Output
    // this short may sit in the stream's buffer until a flush, so the printer must look for errors
    // after flushing to report this one.
    FILE* full = std::fopen("/dev/full", "w");
    if (!full) {
        GTEST_SKIP() << "no /dev/full";
    }
    EXPECT_EQ(1, zent_to_smtlib2_file(fx.env, fx.f, full));
    EXPECT_EQ("can't write to the output file", fx.error());
    const char* names[] = {"a"};
    // The address of the single term serves as an array of length 1.
    EXPECT_EQ(-1, zent_named_list_to_smtlib2_file(fx.env, 1, names, &fx.f, full));
    std::fclose(full);
}

// The whole-script readers, from a text and from a file.
enum class ScriptResult { FORMULA, NAMED, ANNOTATED };

// One row per reader function. The result kind and the source together select the call in
// read_script(); the name only labels failures, so a new row must agree with the function that its
// other two fields select.
struct ScriptReader {
    const char* name;
    ScriptResult result;
    bool from_file;
};

const ScriptReader script_readers[] = {
    {"zent_from_smtlib2", ScriptResult::FORMULA, false},
    {"zent_from_smtlib2_file", ScriptResult::FORMULA, true},
    {"zent_named_list_from_smtlib2", ScriptResult::NAMED, false},
    {"zent_named_list_from_smtlib2_file", ScriptResult::NAMED, true},
    {"zent_annotated_list_from_smtlib2", ScriptResult::ANNOTATED, false},
    {"zent_annotated_list_from_smtlib2_file", ScriptResult::ANNOTATED, true},
};

// Fills the file and rewinds it, so that a reader starts at the first character. The returned
// stream is the one held by the CapturedFile, which the caller has to keep alive while reading.
FILE* file_holding(const std::string& text, CapturedFile& file) {
    std::fputs(text.c_str(), file.get());
    std::rewind(file.get());
    return file.get();
}

// Turns a term or a failure into text, so that tests can compare results of all readers alike. The
// message is wrapped as an error reply because error_message() takes that form. Call it directly
// after the read, before another failure replaces the message.
std::string read_result(zent_env env, zent_term t) {
    if (ZENT_ERROR_TERM(t)) {
        return "error: " + smt2_testing::error_message(
                               "(error \"" + std::string(zent_last_error_message(env)) + "\")");
    }
    return take(zent_to_smtlib2_term(env, t));
}

std::string list_result(zent_env env, int status, size_t n, char** strings, zent_term* terms,
                        size_t strings_per_term) {
    // After a failure the arrays are neither read nor released; only the message counts.
    if (status != 0) {
        return read_result(env, zent_error_term);
    }
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < strings_per_term; ++k) {
            // With two strings per term, the value of entry 1 is at index 3. Each entry becomes
            // its strings, the term and a semicolon, such as "second (not p0); " from the named
            // reader.
            text += std::string(strings[strings_per_term * i + k]) + " ";
            zent_free(strings[strings_per_term * i + k]);
        }
        text += take(zent_to_smtlib2_term(env, terms[i])) + "; ";
    }
    zent_free(strings);
    zent_free(terms);
    return text;
}

// What the reader gives for a script, as text, or the error value and its
// message (without a line suffix).
std::string read_script(zent_env env, const ScriptReader& reader, const std::string& script) {
    // Declared outside the branch so that the file stays open until the read below is done. A null
    // f means that the script is read from the text.
    CapturedFile file;
    FILE* f = reader.from_file ? file_holding(script, file) : nullptr;
    const char* text = script.c_str();
    size_t n = 0;
    char** strings = nullptr;
    zent_term* terms = nullptr;
    switch (reader.result) {
    case ScriptResult::FORMULA:
        return read_result(env, f ? zent_from_smtlib2_file(env, f) : zent_from_smtlib2(env, text));
    case ScriptResult::NAMED: {
        const int status = f ? zent_named_list_from_smtlib2_file(env, f, &n, &strings, &terms)
                             : zent_named_list_from_smtlib2(env, text, &n, &strings, &terms);
        return list_result(env, status, n, strings, terms, 1);
    }
    case ScriptResult::ANNOTATED: {
        // The annotated functions take terms before strings, the reverse of the named ones above.
        const int status = f ? zent_annotated_list_from_smtlib2_file(env, f, &n, &terms, &strings)
                             : zent_annotated_list_from_smtlib2(env, text, &n, &terms, &strings);
        return list_result(env, status, n, strings, terms, 2);
    }
    }
    return "";
}

// A script with a failing command anywhere reads as the error of that
// command in every reader, never as the formula of the commands before it;
// without the command the same script reads in full.
TEST(ZentFlatSmtLib, FailingCommandFailsTheWholeScript) {
    Fixture fx;
    // The scripts use i0 and p0 without declaring them, so they must exist in the environment
    // beforehand.
    zent_declare_function(fx.env, "i0", zent_get_integer_type(fx.env));
    zent_declare_function(fx.env, "p0", zent_get_bool_type(fx.env));
    // The failing command stands between two good assertions. A reader that stopped there and kept
    // the first, or skipped it and went on, would return a formula and be caught. An empty string
    // gives the script without a fault.
    auto script = [](const std::string& failing) {
        return "(set-logic QF_LIA)(define-fun a1 () Bool p0)\n"
               "(assert (! (> i0 0) :named first))\n" +
               failing + "\n(assert (! (not p0) :named second))\n";
    };
    for (const ScriptReader& reader : script_readers) {
        // The run without a fault comes first: it shows that a later error is due to the inserted
        // command. Finding (not p0), which comes from the last assertion, shows that the script
        // was read to its end.
        const std::string whole = read_script(fx.env, reader, script(""));
        EXPECT_EQ(std::string::npos, whole.find("error")) << reader.name << ": " << whole;
        EXPECT_NE(std::string::npos, whole.find("(not p0)")) << reader.name << ": " << whole;
        for (const smt2_testing::FailingCommand& c : smt2_testing::failing_commands) {
            // The reader refuses every pop, as it refuses push.
            const std::string message =
                std::string(c.command) == "(pop 1)" ? "unsupported command: pop" : c.message;
            EXPECT_EQ("error: " + message, read_script(fx.env, reader, script(c.command)))
                << reader.name << ", " << c.kind;
        }
    }
    // An SMT-LIB 1 benchmark fails as a whole too.
    const char* benchmark = "(benchmark b :logic QF_LRA :assumption (<= x y) :formula (and p q))";
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_from_smtlib1(fx.env, benchmark)));
    EXPECT_EQ("unknown symbol: q (line: 1)", fx.error());
    CapturedFile file;
    // The same text goes through the file reader and must end in the same message, line number
    // included.
    EXPECT_TRUE(ZENT_ERROR_TERM(zent_from_smtlib1_file(fx.env, file_holding(benchmark, file))));
    EXPECT_EQ("unknown symbol: q (line: 1)", fx.error());
}

// A file that can't be read (here a directory) is a failure, not an empty
// script.
TEST(ZentFlatSmtLib, ReadErrorOfTheCallersFileIsAFailure) {
    Fixture fx;
    // The functions fail in different ways, by the error term or by -1. Each lambda reduces that
    // to one bool so that the loop can treat them alike.
    struct Read {
        const char* name;
        bool (*fails)(zent_env env, FILE* file);
    };
    const Read reads[] = {
        {"zent_from_smtlib2_file",
         [](zent_env env, FILE* f) { return ZENT_ERROR_TERM(zent_from_smtlib2_file(env, f)); }},
        {"zent_from_smtlib1_file",
         [](zent_env env, FILE* f) { return ZENT_ERROR_TERM(zent_from_smtlib1_file(env, f)); }},
        {"zent_named_list_from_smtlib2_file",
         [](zent_env env, FILE* f) {
             size_t n = 0;
             char** names = nullptr;
             zent_term* terms = nullptr;
             return zent_named_list_from_smtlib2_file(env, f, &n, &names, &terms) == -1;
         }},
        {"zent_annotated_list_from_smtlib2_file",
         [](zent_env env, FILE* f) {
             size_t n = 0;
             char** pairs = nullptr;
             zent_term* terms = nullptr;
             return zent_annotated_list_from_smtlib2_file(env, f, &n, &terms, &pairs) == -1;
         }},
    };
    for (const Read& read : reads) {
        // On Linux a directory can be opened for reading, and the error comes only with the first
        // read. A reader that took a failed read for the end of input would see an empty script
        // and report success. Each function gets a newly opened stream, so no error flag carries
        // over from the one before.
        FILE* directory = std::fopen(TARNWICK_TEST_DATA, "r");
        ASSERT_NE(nullptr, directory);
        EXPECT_TRUE(read.fails(fx.env, directory)) << read.name;
        EXPECT_EQ("can't read the input file", fx.error()) << read.name;
        std::fclose(directory);
    }
    FILE* directory = std::fopen(TARNWICK_TEST_DATA, "r");
    ASSERT_NE(nullptr, directory);
    // The configuration parser must report the unreadable file as well. Its error value is then
    // passed to the destroy function, which has to accept it.
    zent_config config = zent_parse_config_file(directory);
    EXPECT_TRUE(ZENT_ERROR_CONFIG(config));
    zent_destroy_config(config);
    std::fclose(directory);
}

// Oracle: random terms of every shared sort, printed and read back through
// the flat functions, are the very same terms.
TEST(ZentFlatSmtLib, RandomTermsRoundTrip) {
    Fixture fx;
    // The fixed seed gives the generator the same starting point in each run, so a failure can be
    // repeated. It builds in the fixture's term manager, without which the comparison of pointers
    // below would mean nothing.
    TermGenerator gen(*fx.tm(), 4711u);
    for (int i = 0; i < 80; ++i) {
        const zent::Term* t = gen.make(gen.any_sort(), 4);
        zent_term h = zent::capi::mk(t);
        // Only a Boolean term can stand in an assertion, so terms of other sorts skip the script
        // form and are tested through the single-term text alone.
        if (t->get_symbol()->get_output_type() == fx.tm()->get_bool_type()) {
            // Both ways of naming shared subterms are tried, let bindings for 0 and definitions
            // for 1.
            for (int defines : {0, 1}) {
                const std::string text = take(zent_to_smtlib2_ext(fx.env, h, nullptr, defines));
                // The handle holds the address of the term, so this asks for the very same object
                // back, not just an equal-looking one.
                ASSERT_EQ(t, zent_from_smtlib2(fx.env, text.c_str()).repr) << text << fx.error();
            }
        }
        const std::string term_text = take(zent_to_smtlib2_term(fx.env, h));
        // The text has no declarations, so this works only in the environment that already knows
        // the generator's symbols.
        ASSERT_EQ(t, zent_from_string(fx.env, term_text.c_str()).repr) << term_text << fx.error();
    }
}

} // namespace
