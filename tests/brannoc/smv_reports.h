#ifndef TESTS_BRANNOC_SMV_REPORTS_H
#define TESTS_BRANNOC_SMV_REPORTS_H

// What the tests of random models read in the program's output: the verdict lines, the
// counterexamples after them as full valuations, and the property list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace brannoc_reports {

// A variable and its values as written in the model.
struct Var {
    std::string name;
    std::vector<std::string> values;
};

// Values of the state variables, then of the input variables, as indices into their values.
typedef std::vector<int> Valuation;
typedef std::vector<bool> States;

inline std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// One reported property: its verdict line's value and the counterexample that follows it.
struct Report {
    std::string line;
    std::string value;
    std::vector<Valuation> states; // full valuations of the state variables
    std::vector<Valuation> inputs; // inputs[k]: the input into state k (k > 0)
};

// The lines of a text, a verdict line with its formula whole: a formula printed over several
// lines (a case expression) goes on up to the line with its verdict, before the next "-- " line.
inline std::vector<std::string> report_lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    bool open = false;
    for (std::string line; std::getline(in, line);) {
        if (open && line.rfind("-- ", 0) != 0) {
            lines.back() += "\n" + line;
        } else {
            lines.push_back(line);
            open = false;
            for (const char* prefix :
                 {"-- specification ", "-- invariant ", "-- the result of ", "-- cannot prove "}) {
                open = open || line.rfind(prefix, 0) == 0;
            }
        }
        open = open && lines.back().find(" is ") == std::string::npos &&
               lines.back().find(" cannot be checked ") == std::string::npos;
    }
    return lines;
}

// Reads the verdicts and counterexamples of a run; the traces print the variables whose values
// changed.
inline std::vector<Report> reports_of(const std::vector<Var>& state_vars,
                                      const std::vector<Var>& input_vars, const std::string& out) {
    std::vector<Report> reports;
    Valuation state(state_vars.size(), -1);
    Valuation input(input_vars.size(), -1);
    bool in_state = false;
    auto assign = [&](const std::vector<Var>& vars, Valuation* values, const std::string& name,
                      const std::string& value) {
        for (size_t k = 0; k < vars.size(); ++k) {
            if (vars[k].name == name) {
                auto found = std::find(vars[k].values.begin(), vars[k].values.end(), value);
                EXPECT_NE(found, vars[k].values.end()) << name << " = " << value;
                (*values)[k] = (int)(found - vars[k].values.begin());
            }
        }
    };
    auto flush = [&]() {
        if (!reports.empty() && in_state) {
            reports.back().states.push_back(state);
            reports.back().inputs.push_back(input);
        }
        in_state = false;
    };
    for (const std::string& line : report_lines(out)) {
        if (line.rfind("-- ", 0) == 0 && line.find(" is ") != std::string::npos &&
            line.find("as demonstrated") == std::string::npos) {
            flush();
            reports.push_back(Report{line, line.substr(line.rfind(" is ") + 4), {}, {}});
            state.assign(state_vars.size(), -1);
            input.assign(input_vars.size(), -1);
        } else if (line.find("-> State: ") != std::string::npos) {
            flush();
            in_state = true;
        } else if (line.find("-> Input: ") != std::string::npos) {
            flush();
        } else if (line.rfind("    ", 0) == 0 && line.find(" = ") != std::string::npos) {
            std::string name = line.substr(4, line.find(" = ") - 4);
            std::string value = line.substr(line.find(" = ") + 3);
            if (in_state) {
                assign(state_vars, &state, name, value);
            } else {
                assign(input_vars, &input, name, value);
            }
        }
    }
    flush();
    return reports;
}

inline std::string rtrim(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// The printed formulas of the property list (-lp), in database order; a formula printed over
// several lines ends before the line of its status.
inline std::vector<std::string> listed(const std::string& out) {
    std::vector<std::string> texts;
    std::istringstream in(out);
    bool open = false;
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 5 && line.compare(3, 2, " :") == 0 && std::isdigit(line[0]) != 0) {
            texts.push_back(line.substr(5));
            open = true;
        } else if (line.rfind("  [", 0) == 0) {
            open = false;
        } else if (open) {
            texts.back() += "\n" + line;
        }
    }
    for (std::string& text : texts) {
        text = rtrim(text);
    }
    return texts;
}

// The printed formula of a verdict line.
inline std::string formula_of(const std::string& line) {
    for (const char* prefix : {"-- specification ", "-- the result of ", "-- invariant "}) {
        if (line.rfind(prefix, 0) == 0) {
            size_t start = std::string(prefix).size();
            return rtrim(line.substr(start, line.rfind(" is ") - start));
        }
    }
    return line;
}

} // namespace brannoc_reports

#endif
