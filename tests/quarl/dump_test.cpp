// The dump writers: small readers of BLIF, DDcal and factored forms evaluate what was written
// against the diagrams' truth tables; exact texts with node identifiers masked; every failed
// write fails the writer.
#include "tests/quarl/quarl_fixture.h"
#include "tests/quarl/truth_table.h"

#include <cctype>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>

namespace quarl_test {
namespace {

using Writer = std::function<int(DecisionDiagramManager*, int, DdNode**, FILE*)>;

// These wrappers give all the writers one signature. Null names make the writers use their default
// ones, such as f0 for an output, and the readers below depend on those.
int blifWriter(DecisionDiagramManager* m, int n, DdNode** f, FILE* fp) {
    return Quarl_DumpBlif(m, n, f, nullptr, nullptr, nullptr, fp);
}
int blifBodyWriter(DecisionDiagramManager* m, int n, DdNode** f, FILE* fp) {
    return Quarl_DumpBlifBody(m, n, f, nullptr, nullptr, fp);
}
int dotWriter(DecisionDiagramManager* m, int n, DdNode** f, FILE* fp) {
    return Quarl_DumpDot(m, n, f, nullptr, nullptr, fp);
}
int daVinciWriter(DecisionDiagramManager* m, int n, DdNode** f, FILE* fp) {
    return Quarl_DumpDaVinci(m, n, f, nullptr, nullptr, fp);
}
int ddcalWriter(DecisionDiagramManager* m, int n, DdNode** f, FILE* fp) {
    return Quarl_DumpDDcal(m, n, f, nullptr, nullptr, fp);
}
int factoredWriter(DecisionDiagramManager* m, int n, DdNode** f, FILE* fp) {
    return Quarl_DumpFactoredForm(m, n, f, nullptr, nullptr, fp);
}

// Node identifiers replaced by '#', so texts compare whatever the addresses.
std::string masked(const std::string& text, const std::string& pattern) {
    // The pattern must have one group, which is kept in front of the '#'. With "(n)[0-9a-f]+" the
    // name n5e20 becomes n#.
    return std::regex_replace(text, std::regex(pattern), "$1#");
}

std::vector<std::string> words(const std::string& line);

// The words of ".names" lines other than the input 0 and the output f0 replaced by '#'.
std::string maskedBlif(const std::string& text);

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    // A final newline yields no extra empty line, so text with and without one gives the same
    // result.
    while (std::getline(in, line)) {
        result.push_back(line);
    }
    return result;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> result;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        result.push_back(word);
    }
    return result;
}

std::string maskedBlif(const std::string& text) {
    std::string result;
    for (const std::string& line : lines(text)) {
        std::vector<std::string> parts = words(line);
        if (!parts.empty() && parts[0] == ".names") {
            for (size_t i = 1; i < parts.size(); i++) {
                // Only these two names are the same in each run; the others are node identifiers.
                // The line ".names 0 5e20 5e40 5e60" becomes ".names 0 # # #". This fits texts
                // whose only input is 0 and whose only output is f0.
                if (parts[i] != "0" && parts[i] != "f0") {
                    parts[i] = "#";
                }
            }
            std::string joined = parts[0];
            for (size_t i = 1; i < parts.size(); i++) {
                joined += " " + parts[i];
            }
            result += joined + "\n";
        } else {
            result += line + "\n";
        }
    }
    return result;
}

// BLIF read as a list of sum-of-products gates over named signals; inputs are variable indices.
std::vector<Table> readBlif(const std::string& text, int outputs) {
    // Holds the table of each signal known so far. Gates are evaluated in the order of the text,
    // so a signal has to be defined before a gate reads it.
    std::map<std::string, Table> signals;
    std::vector<std::string> outputNames;
    std::vector<std::string> gate;
    std::vector<std::string> rows;
    // Evaluates the gate whose rows have been collected and clears it for the next one. It runs
    // whenever a new gate or a closing directive shows that no more rows follow; with no gate
    // pending it does nothing.
    auto close = [&]() {
        if (gate.empty()) {
            return;
        }
        // The gate is the union of its rows, so a gate without rows is constant false.
        Table value;
        for (const std::string& row : rows) {
            std::vector<std::string> parts = words(row);
            // A row with a single word has no input part; its term stays constant true, which is
            // how the constant 1 is written. Otherwise character i belongs to gate[i]: the row
            // "0-0 1" means that the first and third inputs are 0 and the second is free.
            std::string pattern = parts.size() == 2 ? parts[0] : "";
            EXPECT_EQ(parts.back(), "1");
            Table term;
            term.set();
            for (size_t i = 0; i < pattern.size(); i++) {
                EXPECT_EQ(signals.count(gate[i]), 1u) << gate[i];
                if (pattern[i] == '1') {
                    term &= signals[gate[i]];
                } else if (pattern[i] == '0') {
                    term &= ~signals[gate[i]];
                }
            }
            value |= term;
        }
        // The last name on a .names line is the gate's output, those before it are its inputs.
        signals[gate.back()] = value;
        gate.clear();
        rows.clear();
    };
    for (const std::string& line : lines(text)) {
        std::vector<std::string> parts = words(line);
        if (parts.empty()) {
            continue;
        }
        if (parts[0] == ".inputs") {
            for (size_t i = 1; i < parts.size(); i++) {
                // Input names are plain decimal indices because the writer was given no names.
                signals[parts[i]] = varTable(std::stoi(parts[i]));
            }
        } else if (parts[0] == ".outputs") {
            outputNames.assign(parts.begin() + 1, parts.end());
        } else if (parts[0] == ".names") {
            close();
            gate.assign(parts.begin() + 1, parts.end());
        } else if (parts[0] == ".end" || parts[0] == ".model") {
            close();
        } else {
            rows.push_back(line);
        }
    }
    // Evaluates the last gate when the text stops without a closing directive.
    close();
    std::vector<Table> result;
    for (int i = 0; i < outputs; i++) {
        std::string name = "f" + std::to_string(i);
        EXPECT_EQ(signals.count(name), 1u) << name;
        result.push_back(signals[name]);
    }
    return result;
}

// DDcal equations: "nX = vI * nT + vI' * nE[']", leaves by their printed values.
std::vector<Table> readDDcal(const std::string& text, int outputs) {
    std::map<std::string, Table> signals;
    // A trailing quote stands for the complement and is not part of the stored name, so it is cut
    // off before the lookup.
    auto signal = [&](std::string name) {
        bool negated = !name.empty() && name.back() == '\'';
        if (negated) {
            name.pop_back();
        }
        EXPECT_EQ(signals.count(name), 1u) << name;
        return negated ? ~signals[name] : signals[name];
    };
    std::vector<std::string> all = lines(text);
    // The first line lists the variables and the last one the outputs, so neither is an equation.
    // Writing k + 1 < size avoids the wrap-around that size - 1 would have for an empty text.
    for (size_t k = 1; k + 1 < all.size(); k++) {
        std::vector<std::string> parts = words(all[k]);
        // Three words are either a leaf with its printed value or a plain alias, such as an output
        // that names its node, possibly complemented.
        if (parts.size() == 3) {
            if (parts[2] == std::to_string(trueExpr.value)) {
                signals[parts[0]].set();
            } else if (parts[2] == std::to_string(falseExpr.value)) {
                // The table starts out empty anyway, but this access also creates the entry,
                // without which later lookups of the false leaf would be reported as undefined.
                signals[parts[0]].reset();
            } else {
                signals[parts[0]] = signal(parts[2]);
            }
            continue;
        }
        EXPECT_EQ(parts.size(), 9u) << all[k];
        // In "nX = vI * nT + vI' * nE" the nine words put the variable at 2, the then signal at 4
        // and the else signal at 8. The leading v is cut off to get the index.
        int index = std::stoi(parts[2].substr(1));
        Table x = varTable(index);
        signals[parts[0]] = (x & signal(parts[4])) | (~x & signal(parts[8]));
    }
    std::vector<Table> result;
    for (int i = 0; i < outputs; i++) {
        result.push_back(signal("f" + std::to_string(i)));
    }
    return result;
}

// Factored forms: sums of products of literals, constants and parenthesised forms.
struct FormReader {
    std::string text;
    // Next character to read. It moves only when take() matches or a variable's digits have been
    // read, so a failed attempt leaves the position for the next alternative.
    size_t at = 0;

    bool take(const std::string& token) {
        if (text.compare(at, token.size(), token) == 0) {
            at += token.size();
            return true;
        }
        return false;
    }
    // sum, product and factor call each other in order of precedence, so * binds tighter than +:
    // "x0 * (x1) + !x0 * x2" is read as two products.
    Table sum() {
        Table value = product();
        while (take(" + ")) {
            value |= product();
        }
        return value;
    }
    Table product() {
        Table value = factor();
        while (take(" * ")) {
            value &= factor();
        }
        return value;
    }
    Table factor() {
        // The negation covers just the factor after it, so !(x0 + x1) complements the whole
        // bracket while !x0 * x1 complements x0 only.
        if (take("!")) {
            return ~factor();
        }
        if (take("(")) {
            Table value = sum();
            EXPECT_TRUE(take(")")) << text;
            return value;
        }
        if (take("CONST1")) {
            return Table().set();
        }
        if (take("CONST0")) {
            return Table();
        }
        EXPECT_TRUE(take("x")) << text.substr(at);
        size_t end = at;
        // All digits are taken, so an index of more than one digit would be read whole.
        while (end < text.size() && std::isdigit((unsigned char)text[end])) {
            end++;
        }
        int index = std::stoi(text.substr(at, end - at));
        at = end;
        return varTable(index);
    }
};

std::vector<Table> readFactoredForms(const std::string& text) {
    std::vector<Table> result;
    for (const std::string& line : lines(text)) {
        size_t equals = line.find(" = ");
        FormReader reader{line.substr(equals + 3)};
        result.push_back(reader.sum());
        // The reader stops at the first text it cannot continue with. Requiring the end of the
        // line keeps a correct beginning with something left over from passing.
        EXPECT_EQ(reader.at, reader.text.size()) << line;
    }
    return result;
}

class DumpTest : public QuarlTest {
protected:
    void SetUp() override {
        QuarlTest::SetUp();
        for (int i = 0; i < VARS; i++) {
            var(i);
        }
    }
    void TearDown() override {
        releaseHeld();
        EXPECT_EQ(Quarl_CheckZeroRef(manager), 0);
        QuarlTest::TearDown();
    }

    // Writes to a temporary file and returns the text, whether the writer was expected to succeed
    // (1) or to fail (0). f is taken by value because the writers want a pointer to non-const
    // entries.
    std::string dump(const Writer& writer, std::vector<DdNode*> f, int expected = 1) {
        FILE* stream = tmpfile();
        EXPECT_NE(stream, nullptr);
        EXPECT_EQ(writer(manager, (int)f.size(), f.data(), stream), expected);
        std::string text = readStream(stream);
        fclose(stream);
        return text;
    }
};

TEST_F(DumpTest, RandomDiagramsReadBackToTheirTruthTables) {
    std::mt19937 rng(4113);
    for (int round = 0; round < 30; round++) {
        int outputs = 1 + (int)(rng() % 3);
        std::vector<Table> tables;
        std::vector<DdNode*> bdds;
        std::vector<DdNode*> adds;
        for (int i = 0; i < outputs; i++) {
            Table table = randomTable(rng);
            // A random table over 256 assignments is practically never constant, so about one in
            // eight is replaced by constant true or false to reach those cases.
            if (rng() % 8 == 0) {
                table = rng() % 2 ? Table().set() : Table();
            }
            tables.push_back(table);
            DdNode* bdd = bddOf(manager, table);
            held.push_back(bdd);
            bdds.push_back(bdd);
            // The same function as an ADD, which has no complemented edges and ends in two leaves.
            // Both forms must read back to the same tables.
            adds.push_back(hold(Quarl_BddToAdd(manager, bdd)));
        }
        EXPECT_EQ(readBlif(dump(blifWriter, bdds), outputs), tables);
        EXPECT_EQ(readBlif(dump(blifWriter, adds), outputs), tables);
        EXPECT_EQ(readDDcal(dump(ddcalWriter, bdds), outputs), tables);
        EXPECT_EQ(readDDcal(dump(ddcalWriter, adds), outputs), tables);
        EXPECT_EQ(readFactoredForms(dump(factoredWriter, bdds)), tables);
        EXPECT_EQ(readFactoredForms(dump(factoredWriter, adds)), tables);
        releaseHeld();
    }
}

TEST_F(DumpTest, ExactTexts) {
    DdNode* x = var(0);
    DdNode* xy = hold(Quarl_bddAnd(manager, x, var(1)));
    // The else edge of x0 is complemented and leads to the same constant 1 as the then edge. That
    // gives the rows 11- and 0-0 and needs only one constant gate. The last gate passes the node
    // on to the output.
    EXPECT_EQ(maskedBlif(dump(blifWriter, {x})),
              ".model DD\n.inputs 0\n.outputs f0\n"
              ".names #\n1\n.names 0 # # #\n11- 1\n0-0 1\n.names # f0\n1 1\n.end\n");
    EXPECT_EQ(dump(factoredWriter, {xy}), "f0 = x0 * (x1)");
    EXPECT_EQ(dump(factoredWriter, {complement(x)}), "f0 = !(x0)");
    EXPECT_EQ(dump(factoredWriter, {one()}), "f0 = CONST1");
    // Several forms are separated by a newline, and none follows the last one.
    EXPECT_EQ(dump(factoredWriter, {zero(), one()}), "f0 = CONST0\nf1 = CONST1");

    // The lookahead leaves the closing quote in place. Names such as F0 and DD stay readable
    // because the class has only lower-case letters, and " 0 " stays because of its spaces.
    std::string dot = masked(dump(dotWriter, {complement(x)}), "(\")[0-9a-f]+(?=\")");
    EXPECT_EQ(dot.rfind("digraph \"DD\" {\nsize = \"7.5,10\"\ncenter = true;\nedge [dir = none];\n"
                        "{ node [shape = plaintext];\n  edge [style = invis];\n"
                        "  \"CONST NODES\" [style = invis];\n\" 0 \" -> \"CONST NODES\"; \n}\n",
                        0),
              0u)
        << dot;
    // Dotted marks a complemented edge: the one from the output, since !x0 is written through the
    // node of x0, and the else edge below.
    EXPECT_NE(dot.find("\"F0\" -> \"#\" [style = dotted];\n"), std::string::npos) << dot;
    EXPECT_NE(dot.find("\"#\" -> \"#\";\n\"#\" -> \"#\" [style = dotted];\n"), std::string::npos)
        << dot;

    std::string constant = dump(dotWriter, {one()});
    EXPECT_EQ(constant.find("\" 0 \""), std::string::npos);
    EXPECT_NE(constant.find("[style = solid]"), std::string::npos);
    std::string label = "[label = \"" + std::to_string(trueExpr.value) + "\"];\n";
    // Two different positions mean that the label occurs at least twice. If it were missing, both
    // searches would give npos and the comparison would fail as well.
    EXPECT_NE(constant.find(label), constant.rfind(label));
}

TEST_F(DumpTest, DDcalVariableLineLeavesOutLevelsOutsideTheSupport) {
    // A separate manager with its own reference to f, which the fixture does not know about. It is
    // therefore released, checked and quit by hand at the end of the test.
    DecisionDiagramManager* small = makeManager(3);
    DdNode* f = Quarl_bddAnd(small, Quarl_bddIthVar(small, 0), Quarl_bddIthVar(small, 2));
    Quarl_Ref(f);
    FILE* stream = tmpfile();
    ASSERT_EQ(Quarl_DumpDDcal(small, 1, &f, nullptr, nullptr, stream), 1);
    std::string text = readStream(stream);
    fclose(stream);
    // Level 1 is not in the support of x0 & x2. Its name is left out but its separator stays,
    // hence the two spaces between the stars.
    EXPECT_EQ(lines(text)[0], "v0 *  * v2");
    EXPECT_EQ(lines(text).back(), "[f0]");
    const char* inames[] = {"a", "b", "c"};
    const char* onames[] = {"out"};
    stream = tmpfile();
    ASSERT_EQ(Quarl_DumpDDcal(small, 1, &f, inames, onames, stream), 1);
    text = readStream(stream);
    fclose(stream);
    EXPECT_EQ(lines(text)[0], "a *  * c");
    EXPECT_EQ(masked(text, "(n)[0-9a-f]+"),
              "a *  * c\nn# = 3\nn# = c * n# + c' * n#'\nn# = a * n# + a' * n#'\nout = n#\n[out]\n");
    Quarl_RecursiveDeref(small, f);
    EXPECT_EQ(Quarl_CheckZeroRef(small), 0);
    Quarl_Quit(small);
}

TEST_F(DumpTest, OtherLeavesFailBlifAndDDcal) {
    DdNode* leaf = hold(Quarl_addConst(manager, &number1));
    // x0 chooses between the foreign leaf and false. The condition must be an ADD as well, so the
    // variable is converted first.
    DdNode* add = hold(Quarl_addIte(manager, hold(Quarl_BddToAdd(manager, var(0))), leaf,
                                    Quarl_ReadFalse(manager)));
    // The leaf has to be refused both when it is the whole diagram and when it is found below a
    // variable. The dot writer accepts it and prints its value as a label.
    for (const Writer& writer : {Writer(blifWriter), Writer(blifBodyWriter), Writer(ddcalWriter)}) {
        dump(writer, {leaf}, 0);
        dump(writer, {add}, 0);
    }
    EXPECT_NE(dump(dotWriter, {add}).find("[label = \"1\"]"), std::string::npos);
}

// A stream whose nth write fails; every other write succeeds.
struct FailingWrite {
    // Counted from 0. The value -1 never matches, so such a stream only counts its writes.
    int fail_at;
    int writes = 0;
};

ssize_t failingWrite(void* cookie, const char*, size_t size) {
    FailingWrite* state = static_cast<FailingWrite*>(cookie);
    // The counter moves on for each write, failed or not, and the number before the increment is
    // compared with fail_at.
    return state->writes++ == state->fail_at ? -1 : (ssize_t)size;
}

TEST_F(DumpTest, EveryFailedWriteFailsTheWriter) {
    DdNode* add = hold(Quarl_BddToAdd(manager, var(1)));
    // The three functions differ in kind, a BDD with two variables, a complemented variable and an
    // ADD, so the writers go through more of their output steps.
    std::vector<DdNode*> f = {hold(Quarl_bddXor(manager, var(0), var(1))), complement(var(2)),
                              add};
    const Writer writers[] = {blifWriter, blifBodyWriter, dotWriter,
                              daVinciWriter, ddcalWriter, factoredWriter};
    for (const Writer& writer : writers) {
        // A first run without failures finds out how many writes this writer makes. The same
        // diagrams are then written once for each of them, with write k failing in round k.
        FailingWrite counting{-1};
        cookie_io_functions_t io = {nullptr, failingWrite, nullptr, nullptr};
        FILE* stream = fopencookie(&counting, "w", io);
        // Without buffering each output call reaches failingWrite at once, so the writer itself
        // sees the error; with a buffer it might appear only at fclose. The mode has to be set
        // before the stream is used.
        setvbuf(stream, nullptr, _IONBF, 0);
        ASSERT_EQ(writer(manager, 3, f.data(), stream), 1);
        fclose(stream);
        // With no writes the loop below would run zero times and the test would pass without
        // trying a failure.
        ASSERT_GT(counting.writes, 0);
        for (int k = 0; k < counting.writes; k++) {
            FailingWrite failing{k};
            stream = fopencookie(&failing, "w", io);
            setvbuf(stream, nullptr, _IONBF, 0);
            EXPECT_EQ(writer(manager, 3, f.data(), stream), 0) << "write " << k;
            fclose(stream);
        }
    }
}

} // namespace
} // namespace quarl_test
