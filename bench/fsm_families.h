#ifndef BENCH_FSM_FAMILIES_H
#define BENCH_FSM_FAMILIES_H

// Generated model families for the machines' benchmarks, as model text.

#include <string>

namespace bench {

inline std::string name(const char* prefix, int i) {
    return prefix + std::to_string(i);
}

// An n-bit counter that counts up when the input says so; fair when the top bit is set
// infinitely often.
inline std::string counter(int n) {
    std::string text = "MODULE main\nVAR\n";
    for (int i = 0; i < n; ++i) {
        text += "  " + name("b", i) + " : boolean;\n";
    }
    text += "IVAR inc : boolean;\nASSIGN\n";
    std::string carry = "inc";
    for (int i = 0; i < n; ++i) {
        text += "  init(" + name("b", i) + ") := FALSE;\n";
        text += "  next(" + name("b", i) + ") := " + name("b", i) + " xor (" + carry + ");\n";
        carry += " & " + name("b", i);
    }
    text += "JUSTICE " + name("b", n - 1) + "\n";
    return text;
}

// A queue of N cells holding 0 (empty), 1 or 2: an item enters at the first empty cell, the
// front leaves and the rest move up. Fair when it empties infinitely often.
inline std::string queue(int n) {
    std::string text = "MODULE main\nVAR\n";
    for (int i = 0; i < n; ++i) {
        text += "  " + name("c", i) + " : 0..2;\n";
    }
    text += "IVAR op : {put, get, idle}; item : 1..2;\nASSIGN\n";
    for (int i = 0; i < n; ++i) {
        std::string cell = name("c", i);
        std::string after = i + 1 < n ? name("c", i + 1) : "0";
        std::string first_empty = cell + " = 0";
        if (i > 0) {
            first_empty += " & " + name("c", i - 1) + " != 0";
        }
        text += "  init(" + cell + ") := 0;\n";
        text += "  next(" + cell + ") := case op = get : " + after + "; op = put & " + first_empty +
                " : item; TRUE : " + cell + "; esac;\n";
    }
    text += "JUSTICE c0 = 0\n";
    return text;
}

// N components passing a token around a ring; a component with the token may enter its critical
// section, and leaves it by passing the token on. One component moves per step. Fair when every
// component is critical infinitely often.
inline std::string ring(int n) {
    std::string text = "MODULE main\nVAR\n";
    for (int i = 0; i < n; ++i) {
        text += "  " + name("s", i) + " : {idle, trying, critical};\n";
        text += "  " + name("t", i) + " : boolean;\n";
    }
    text += "IVAR turn : 0.." + std::to_string(n - 1) + ";\nASSIGN\n";
    for (int i = 0; i < n; ++i) {
        std::string s = name("s", i);
        std::string t = name("t", i);
        std::string previous = name("t", (i + n - 1) % n);
        std::string previous_state = name("s", (i + n - 1) % n);
        std::string mine = "turn = " + std::to_string(i);
        std::string before = "turn = " + std::to_string((i + n - 1) % n);
        text += "  init(" + s + ") := idle;\n";
        text += "  init(" + t + ") := " + (i == 0 ? "TRUE" : "FALSE") + ";\n";
        text += "  next(" + s + ") := case " + mine + " & " + s + " = idle : trying; " + mine +
                " & " + s + " = trying & " + t + " : critical; " + mine + " & " + s +
                " = critical : idle; TRUE : " + s + "; esac;\n";
        text += "  next(" + t + ") := case " + mine + " & " + s + " = critical : FALSE; " + before +
                " & " + previous_state + " = critical & " + previous + " : TRUE; TRUE : " + t +
                "; esac;\n";
    }
    for (int i = 0; i < n; ++i) {
        text += "JUSTICE " + name("s", i) + " = critical\n";
    }
    return text;
}

} // namespace bench

#endif
