// The peer solvers of the floating-point differential tests, run as
// programs where they are installed, and the script files they read.
#ifndef TESTS_ZENTROV_THEORY_FP_FPBV_PEERS_H
#define TESTS_ZENTROV_THEORY_FP_FPBV_PEERS_H

#include "tests/support/run_program.h"
#include "tests/zentrov/theory/fp/fp_scripts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fpscripts {

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline bool is_verdict(const std::string& line) {
    return line == "sat" || line == "unsat";
}

// A script file in /tmp, removed with the object.
class ScriptFile {
public:
    ScriptFile() {
        char name[] = "/tmp/zentrov_fp_script_XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        close(fd);
        path_ = name;
    }
    ~ScriptFile() { unlink(path_.c_str()); }
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    const std::string& write(const std::string& text) {
        std::ofstream(path_, std::ios::trunc) << text;
        return path_;
    }

private:
    std::string path_;
};

struct Peer {
    std::string name;
    std::string path;
    std::vector<std::string> arguments;
};

inline std::vector<Peer> installed_peers() {
    std::vector<Peer> peers;
    const std::string z3 = test_support::find_on_path("z3");
    if (!z3.empty()) {
        peers.push_back({"z3", z3, {"-T:60"}});
    }
    const std::string cvc5 = test_support::find_on_path("cvc5");
    if (!cvc5.empty()) {
        peers.push_back(
            {"cvc5", cvc5, {"--lang=smt2", "--incremental", "--fp-exp", "--tlimit-per=60000"}});
    }
    return peers;
}

// The peer's answers, one line per check. The reader's fp.isSignMinus is
// the standard's fp.isNegative.
inline std::vector<std::string> run_peer(const Peer& peer, ScriptFile& file, std::string script) {
    const std::string ours = "fp.isSignMinus";
    for (std::size_t at = script.find(ours); at != std::string::npos; at = script.find(ours, at)) {
        script.replace(at, ours.size(), "fp.isNegative");
    }
    std::vector<std::string> arguments = peer.arguments;
    arguments.push_back(file.write(script));
    std::vector<std::string> lines =
        lines_of(test_support::run_program(peer.path, peer.name, arguments).out);
    // z3 ends with a line of its own when its time runs out, after the answers it gave.
    if (!lines.empty() && lines.back() == "timeout") {
        lines.pop_back();
    }
    return lines;
}

// ---- Peer models ------------------------------------------------------------

// An s-expression: an atom or a list.
struct Sexp {
    std::string atom;
    std::vector<Sexp> list;
    bool is_list = false;
};

inline bool parse_sexp(const std::string& text, std::size_t& at, Sexp& out) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    if (at >= text.size() || text[at] == ')') {
        return false;
    }
    if (text[at] == '(') {
        ++at;
        out.is_list = true;
        for (;;) {
            Sexp item;
            if (!parse_sexp(text, at, item)) {
                break;
            }
            out.list.push_back(item);
        }
        if (at >= text.size()) {
            return false;
        }
        ++at;
        return true;
    }
    const std::size_t start = at;
    if (text[at] == '"') {
        at = text.find('"', at + 1);
        at = at == std::string::npos ? text.size() : at + 1;
    } else {
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])) &&
               text[at] != '(' && text[at] != ')') {
            ++at;
        }
    }
    out.atom = text.substr(start, at - start);
    return true;
}

// The value of a #b or #x literal and its width; false for anything else.
inline bool bits_literal(const Sexp& s, std::uint64_t& value, unsigned& width) {
    if (s.is_list || s.atom.size() < 3 || s.atom[0] != '#') {
        return false;
    }
    const unsigned base = s.atom[1] == 'b' ? 2 : s.atom[1] == 'x' ? 16 : 0;
    if (base == 0) {
        return false;
    }
    value = std::stoull(s.atom.substr(2), nullptr, static_cast<int>(base));
    width = static_cast<unsigned>(s.atom.size() - 2) * (base == 2 ? 1 : 4);
    return true;
}

// A model value printed by a peer, for a declaration; false when it can't
// be read.
inline bool peer_value(const Sexp& s, const Declaration& d, Value& out) {
    std::uint64_t v = 0;
    unsigned w = 0;
    if (d.kind == "bool") {
        out.b = s.atom == "true";
        return s.atom == "true" || s.atom == "false";
    }
    if (d.kind == "rm") {
        static const char* const names[5][2] = {{"roundNearestTiesToEven", "RNE"},
                                                {"roundTowardZero", "RTZ"},
                                                {"roundTowardPositive", "RTP"},
                                                {"roundTowardNegative", "RTN"},
                                                {"roundNearestTiesToAway", "RNA"}};
        out.kind = Value::RM;
        for (unsigned m = 0; m < 5; ++m) {
            if (s.atom == names[m][0] || s.atom == names[m][1]) {
                out.bits = m;
                return true;
            }
        }
        return false;
    }
    if (d.kind == "bv") {
        out.kind = Value::BV;
        out.width = d.width;
        if (bits_literal(s, v, w)) {
            out.bits = v;
            return true;
        }
        if (s.is_list && s.list.size() == 3 && s.list[1].atom.rfind("bv", 0) == 0) {
            out.bits = std::stoull(s.list[1].atom.substr(2));
            return true;
        }
        return false;
    }
    if (d.kind != "fp" || !s.is_list) {
        return false;
    }
    const Format& f = d.format;
    out.kind = Value::FLOAT;
    out.format = f;
    IEEEFloat x(f.f(), IEEEFloat::RNE);
    if (s.list.size() == 4 && s.list[0].atom == "fp") {
        std::uint64_t parts[3];
        for (int i = 0; i < 3; ++i) {
            if (!bits_literal(s.list[static_cast<std::size_t>(i) + 1], parts[i], w)) {
                return false;
            }
        }
        out.bits = (parts[0] << (f.e + f.s)) | (parts[1] << f.s) | parts[2];
        if (parts[1] == (std::uint64_t(1) << f.e) - 1 && parts[2] != 0) {
            // Every NaN pattern is the one NaN of the evaluator.
            x.self_nan();
            out.bits = bits_of(x);
        }
        return true;
    }
    if (s.list.size() == 4 && s.list[0].atom == "_") {
        const std::string& name = s.list[1].atom;
        if (name == "+zero" || name == "-zero") {
            x.self_zero(name[0] == '-');
        } else if (name == "+oo" || name == "-oo") {
            x.self_inf(name[0] == '-');
        } else if (name == "NaN") {
            x.self_nan();
        } else {
            return false;
        }
        out.bits = bits_of(x);
        return true;
    }
    return false;
}

// The assertions active at the k-th check.
inline std::vector<ExprP> active_at(const Script& script, std::size_t k) {
    std::vector<std::vector<ExprP>> frames(1);
    std::size_t check = 0;
    for (const Command& c : script.commands) {
        if (c.kind == Command::ASSERT) {
            frames.back().push_back(c.formula);
        } else if (c.kind == Command::PUSH) {
            frames.emplace_back();
        } else if (c.kind == Command::POP) {
            frames.pop_back();
        } else if (check++ == k) {
            break;
        }
    }
    std::vector<ExprP> active;
    for (const auto& frame : frames) {
        active.insert(active.end(), frame.begin(), frame.end());
    }
    return active;
}

inline std::string sexp_text(const Sexp& s) {
    if (!s.is_list) {
        return s.atom;
    }
    std::string t = "(";
    for (std::size_t i = 0; i < s.list.size(); ++i) {
        t += (i ? " " : "") + sexp_text(s.list[i]);
    }
    return t + ")";
}

// Whether the peers, run afresh on the assertions active at the k-th check
// with the constants fixed to a model's values, find no way to give its
// unspecified points values: some peer answers unsat and none sat.
inline bool fixed_model_unsat(ScriptFile& file, const Script& script, const std::string& logic,
                              std::size_t k, const std::vector<std::string>& fixed) {
    // One frame and one check, so that no peer runs incrementally.
    Script flat = script;
    flat.commands.clear();
    for (const ExprP& f : active_at(script, k)) {
        flat.commands.push_back({Command::ASSERT, f});
    }
    std::string text = flat.text(logic);
    for (const std::string& f : fixed) {
        text += "(assert " + f + ")\n";
    }
    text += "(check-sat)\n";
    bool unsat = false;
    for (const Peer& peer : installed_peers()) {
        const std::vector<std::string> lines = run_peer(peer, file, text);
        if (lines.empty()) {
            continue;
        }
        if (lines.back() == "sat") {
            return false;
        }
        unsat = unsat || lines.back() == "unsat";
    }
    return unsat;
}

// Whether the peer's model for its sat at the k-th check falsifies an
// active assertion under the evaluator. A model the evaluator can't finish
// (an unspecified point it leaves out) is falsified when the peers, given
// its values afresh, find it can't be completed.
inline bool peer_model_refuted(const Peer& peer, ScriptFile& file, const Script& script,
                               const std::string& logic, std::size_t k) {
    Script prefix = script;
    prefix.commands.clear();
    std::size_t check = 0;
    for (const Command& c : script.commands) {
        prefix.commands.push_back(c);
        if (c.kind == Command::CHECK && check++ == k) {
            break;
        }
    }
    const std::string text =
        "(set-option :produce-models true)\n" + prefix.text(logic) + "(get-model)\n";
    const std::vector<std::string> lines = run_peer(peer, file, text);
    if (lines.size() < k + 2 || lines[k] != "sat") {
        return false;
    }
    std::string model_text;
    for (std::size_t i = k + 1; i < lines.size(); ++i) {
        model_text += lines[i] + "\n";
    }
    std::size_t at = 0;
    Sexp model;
    if (!parse_sexp(model_text, at, model) || !model.is_list) {
        return false;
    }
    Model values;
    std::vector<std::string> fixed;
    for (const Sexp& def : model.list) {
        if (!def.is_list || def.list.size() != 5 || def.list[0].atom != "define-fun") {
            continue;
        }
        for (const Declaration& d : script.declarations) {
            Value v;
            if (d.name == def.list[1].atom && peer_value(def.list[4], d, v)) {
                values[d.name] = v;
                fixed.push_back("(= " + d.name + " " + sexp_text(def.list[4]) + ")");
            }
        }
    }
    bool finished = true;
    for (const ExprP& f : active_at(script, k)) {
        bool ok = true;
        const Value v = eval(f, values, ok);
        if (ok && !v.b) {
            return true;
        }
        finished = finished && ok;
    }
    return !finished && fixed_model_unsat(file, script, logic, k, fixed);
}

} // namespace fpscripts

#endif
