// The environment's API-call trace as its options make it, the calls it
// records, and the SMT-LIB dump of the assertion stack.
#include "tests/zentrov/api/flatapi_testing.h"
#include "zentrov/api/capi.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using flatapi_testing::make_env;
using flatapi_testing::Options;

namespace {

// A private directory for the files of one test, removed with its files.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the X characters in place, so the name has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/zent_apitrace_XXXXXX";
        const char* made = mkdtemp(name);
        // An ASSERT can't be used here, because it returns from the function and a constructor
        // doesn't allow that.
        EXPECT_NE(made, nullptr);
        dir = made ? made : "";
    }
    ~TempDir() {
        // The files go first, since rmdir removes only an empty directory. A registered file that
        // was never created just makes unlink fail, which is ignored.
        for (const std::string& f : files) {
            unlink(f.c_str());
        }
        rmdir(dir.c_str());
    }
    // Only builds the path and registers it for removal; creating the file is left to the code
    // under test. That lets a test ask afterwards whether the file was made.
    std::string file(const std::string& name) {
        files.push_back(dir + "/" + name);
        return files.back();
    }

    std::string dir;
    std::vector<std::string> files;
};

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A file that can't be opened gives an empty string, the same as an empty file, so callers that
// must tell the two apart use exists as well.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The trace without its date line, which is checked by its prefix.
std::string without_date(const std::string& trace) {
    std::istringstream in(trace);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        // rfind with start position 0 can match only at the beginning of the line, which makes
        // this a prefix test.
        if (line.rfind(";; generated on ", 0) == 0) {
            continue;
        }
        out += line + "\n";
    }
    return out;
}

// The trace names a term by this number, as .N in mode 1 and .def_N in mode 3, so expected texts
// are put together from it and don't depend on the numbering.
std::string id(zent_term t) {
    return std::to_string(zent_term_id(t));
}

// An environment tracing to a file, with Boolean constants a and b.
struct Traced {
    // The TempDir must be declared before the Traced that uses it: destruction runs in reverse, so
    // the environment is gone before its trace file and directory are removed.
    Traced(TempDir& dir, const std::string& kind, Options more = {})
        : path(dir.file("trace.smt2")) {
        Options options = {{"debug.api_call_trace", kind},
                           {"debug.api_call_trace_filename", path},
                           {"debug.api_call_trace_dump_config", "false"}};
        // The extra options come last, so that a test can override one set above, as OptionDump
        // does with the config dump.
        options.insert(options.end(), more.begin(), more.end());
        env = make_env(options);
        // This local is the Boolean type and hides the member b, hence this->b below.
        zent_type b = zent_get_bool_type(env);
        a = zent_make_constant(env, zent_declare_function(env, "a", b));
        this->b = zent_make_constant(env, zent_declare_function(env, "b", b));
        ab = zent_make_and(env, a, this->b);
    }
    ~Traced() { close(); }
    // Clearing repr makes a second call do nothing, so a test may close early and still let the
    // destructor run.
    void close() {
        if (env.repr) {
            zent_destroy_env(env);
            env.repr = nullptr;
        }
    }
    // The trace so far: every command is flushed when written.
    std::string text() const { return read_file(path); }

    std::string path;
    zent_env env;
    zent_term a, b, ab;
};

TEST(ZentApiTrace, DocumentedCallsInBothModes) {
    TempDir dir;
    {
        // In mode 1 each term gets its own define-fun when it is made, and later commands refer to
        // it by name. The constants a and b are therefore both declared and defined before the
        // conjunction.
        Traced t(dir, "1");
        ASSERT_EQ(0, zent_assert_formula(t.env, t.ab));
        ASSERT_EQ(0, zent_push_backtrack_point(t.env));
        ASSERT_EQ(ZENT_SAT, zent_solve(t.env));
        ASSERT_EQ(0, zent_pop_backtrack_point(t.env));
        const std::string text = t.text();
        EXPECT_EQ(0u, text.find(";; Zentrov API call trace\n;; generated on ")) << text;
        EXPECT_EQ(";; Zentrov API call trace\n"
                  "(set-option :global-decls true)\n"
                  "(declare-fun a () Bool)\n"
                  "(declare-fun b () Bool)\n"
                  "(define-fun ." +
                      id(t.a) + " () Bool a)\n(define-fun ." + id(t.b) +
                      " () Bool b)\n(define-fun ." + id(t.ab) + " () Bool (and ." + id(t.a) + " ." +
                      id(t.b) + "))\n(assert ." + id(t.ab) + ")\n(push 1)\n(check-sat)\n(pop 1)\n",
                  without_date(text));
    }
    {
        // In mode 3 the terms are written out where they are used: the conjunction is bound by a
        // let inside the assert, the constants appear by name, and neither define-fun nor the
        // global-decls option is written.
        Traced t(dir, "3");
        ASSERT_EQ(0, zent_assert_formula(t.env, t.ab));
        ASSERT_EQ(0, zent_push_backtrack_point(t.env));
        ASSERT_EQ(ZENT_SAT, zent_solve(t.env));
        ASSERT_EQ(0, zent_pop_backtrack_point(t.env));
        EXPECT_EQ(";; Zentrov API call trace\n"
                  "(declare-fun a () Bool)\n"
                  "(declare-fun b () Bool)\n"
                  "(assert (let ((.def_" +
                      id(t.ab) + " (and a b)))\n.def_" + id(t.ab) +
                      "))\n(push 1)\n(check-sat)\n(pop 1)\n",
                  without_date(t.text()));
    }
}

// Every traced entry point of the flat interface reaches the trace.
TEST(ZentApiTrace, QueriesAndResets) {
    TempDir dir;
    Traced t(dir, "1", {{"model_generation", "true"}});
    const std::string a = "." + id(t.a);
    ASSERT_EQ(0, zent_assert_formula(t.env, t.ab));
    // The asserted conjunction needs a to be true, so assuming not a makes the check unsatisfiable
    // and gives the next query a failed assumption to return.
    zent_term assumptions[] = {zent_make_not(t.env, t.a)};
    ASSERT_EQ(ZENT_UNSAT, zent_solve_with_assumptions(t.env, assumptions, 1));
    size_t n = 0;
    zent_free(zent_get_unsat_assumptions(t.env, &n));
    ASSERT_EQ(ZENT_SAT, zent_solve(t.env));
    EXPECT_FALSE(ZENT_ERROR_TERM(zent_get_model_value(t.env, t.a)));
    zent_model_iterator it = zent_create_model_iterator(t.env);
    zent_destroy_model_iterator(it);
    ASSERT_EQ(0, zent_reset_env(t.env));
    // The reset left no backtrack point, so the call fails, but it is still traced: (pop 1) ends
    // the expected text.
    EXPECT_EQ(-1, zent_pop_backtrack_point(t.env));
    zent_term c =
        zent_make_constant(t.env, zent_declare_function(t.env, "a", zent_get_bool_type(t.env)));
    // Declaring a again after the reset gives the old term back, and the trace gets no further
    // line for it.
    EXPECT_EQ(c.repr, t.a.repr);

    const std::string text = without_date(t.text());
    const std::string tail = "(assert ." + id(t.ab) + ")\n" + "(check-sat-assumptions ((not " + a +
                             ") ))\n" +
                             "(get-unsat-assumptions)\n"
                             "(check-sat)\n"
                             "(get-value (" +
                             a +
                             "))\n"
                             "(get-model)\n"
                             "(reset-assertions)\n"
                             "(pop 1)\n";
    // The sizes are unsigned, so a text shorter than the tail would make the subtraction below
    // wrap round and substr throw.
    ASSERT_GE(text.size(), tail.size()) << text;
    EXPECT_EQ(tail, text.substr(text.size() - tail.size())) << text;
}

// A nonzero result asks the solver to stop, so the first check in the next test ends as unknown.
int stop_always(void*) {
    return 1;
}

// A check stopped by the termination test is taken up again by rebuilding
// the components; the trace shows no reset, so that a replay keeps the
// assertions.
TEST(ZentApiTrace, InterruptedCheckWritesNoReset) {
    TempDir dir;
    Traced t(dir, "1");
    ASSERT_EQ(0, zent_assert_formula(t.env, t.ab));
    ASSERT_EQ(0, zent_set_termination_test(t.env, stop_always, nullptr));
    EXPECT_EQ(ZENT_UNKNOWN, zent_solve(t.env));
    // Without clearing the termination test the second check would be stopped as well.
    ASSERT_EQ(0, zent_set_termination_test(t.env, nullptr, nullptr));
    EXPECT_EQ(ZENT_SAT, zent_solve(t.env));
    const std::string text = t.text();
    EXPECT_EQ(std::string::npos, text.find("(reset-assertions)")) << text;
    EXPECT_NE(std::string::npos, text.find("(check-sat)\n(check-sat)\n")) << text;
}

TEST(ZentApiTrace, OptionValuesAndFiles) {
    struct Case {
        const char* kind;
        bool file_made;
        bool traced;
    };
    const Case cases[] = {{"0", false, false},
                          {"1", true, true},
                          {"2", true, true},
                          {"3", true, true}};
    for (const Case& c : cases) {
        TempDir dir;
        Traced t(dir, c.kind);
        ASSERT_EQ(0, zent_assert_formula(t.env, t.ab));
        // The environment is destroyed before the file is inspected. For kind 0 there is no file,
        // and text() then gives the empty string that counts as not traced.
        t.close();
        EXPECT_EQ(c.file_made, exists(t.path)) << c.kind;
        EXPECT_EQ(c.traced, !t.text().empty()) << c.kind;
    }

    // A value outside the option's range, set in the record itself: the
    // file is opened, nothing is traced.
    {
        TempDir dir;
        zent::Configuration config;
        config.debug.api_call_trace = 7;
        config.debug.api_call_trace_filename = dir.file("other.smt2");
        {
            // The inner block ends the environment before the file is examined, so anything
            // written on destruction would be seen too.
            zent::Environment e(&config);
            e.push_backtrack_point();
        }
        EXPECT_TRUE(exists(config.debug.api_call_trace_filename));
        EXPECT_EQ("", read_file(config.debug.api_call_trace_filename));
    }

    // A file that can't be opened: no tracer, the environment works.
    TempDir dir;
    zent_env env = make_env({{"debug.api_call_trace", "1"},
                             {"debug.api_call_trace_filename", dir.dir + "/no/such/dir"}});
    zent_type b = zent_get_bool_type(env);
    zent_term p = zent_make_constant(env, zent_declare_function(env, "p", b));
    EXPECT_EQ(0, zent_assert_formula(env, p));
    EXPECT_EQ(ZENT_SAT, zent_solve(env));
    zent_destroy_env(env);
}

TEST(ZentApiTrace, OptionDump) {
    TempDir dir;
    Traced t(dir, "1",
             {{"debug.api_call_trace_dump_config", "true"}, {"debug.log_sections", "a\"b"}});
    const std::string text = t.text();
    EXPECT_NE(std::string::npos, text.find("(set-option :config \"model_generation=false\")\n"))
        << text;
    // The options that control the trace itself are left out of the dump, even though they are set
    // here.
    EXPECT_EQ(std::string::npos, text.find("debug.api_call_trace")) << text;
}

TEST(ZentAssertionStackDump, ScriptOfTheConjunction) {
    TempDir dir;
    zent_env env = make_env({});
    zent_type b = zent_get_bool_type(env);
    zent_term p = zent_make_constant(env, zent_declare_function(env, "p", b));
    zent_term q = zent_make_constant(env, zent_declare_function(env, "q", b));
    zent::Environment* e = zent::capi::env_of(env);
    ASSERT_EQ(0, zent_assert_formula(env, p));
    ASSERT_EQ(0, zent_push_backtrack_point(env));
    // This formula sits above the backtrack point, so the dump has to cover both levels of the
    // stack.
    ASSERT_EQ(0, zent_assert_formula(env, zent_make_or(env, p, q)));

    const std::string path = dir.file("stack.smt2");
    e->dump_assertion_stack_smtlib(path.c_str());
    const std::string script = read_file(path);
    EXPECT_NE(std::string::npos, script.find("(declare-fun q () Bool)")) << script;
    zent_term back = zent_from_smtlib2(env, script.c_str());
    // The script reads back as a single term: the assertions joined from the left in stack order,
    // starting from true. Comparing repr works because the same environment gives equal terms the
    // same handle.
    zent_term expected =
        zent_make_and(env, zent_make_and(env, zent_make_true(env), p), zent_make_or(env, p, q));
    EXPECT_EQ(expected.repr, back.repr) << script << zent_last_error_message(env);
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    // Only the owner may read or write the dump.
    EXPECT_EQ(0600u, st.st_mode & 0777);

    // A symbolic link is not followed.
    const std::string target = dir.file("target");
    const std::string link = dir.file("link.smt2");
    // The target doesn't exist yet. Had the link been followed, opening it for writing would have
    // created the target, which the last check rules out.
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    // Stays empty if nothing is thrown, so the comparison below fails in that case too.
    std::string error;
    try {
        e->dump_assertion_stack_smtlib(link.c_str());
    } catch (const zent::Exception& x) {
        error = x.get_msg();
    }
    EXPECT_EQ("can't open file `" + link + "' for writing", error);
    EXPECT_FALSE(exists(target));
    zent_destroy_env(env);
}

} // namespace
