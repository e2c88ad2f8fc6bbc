// Models whose trees grow with a size: independent components, and dining philosophers that can
// block with a monitor that detects the deadlock.
#ifndef TARNWICK_TESTS_SRC_BIP_CONC_ANALYSIS_GROWTH_MODELS_H
#define TARNWICK_TESTS_SRC_BIP_CONC_ANALYSIS_GROWTH_MODELS_H

#include <sstream>
#include <string>

namespace tarnwick::testing {

// n components, each reaching its goal alone through a one-port connector of its own; the target
// is the last one's goal (reachable).
inline std::string independent_components(int n) {
    std::ostringstream m;
    m << "package P\n  port type Port()\n  atom type A()\n    data int x\n"
      << "    export port Port p()\n    place s0, goal\n    initial to s0 do { x = 0; }\n"
      << "    on p from s0 to goal provided (x == 0)\n  end\n"
      << "  connector type C(Port q) define q end\n  compound type Top()\n";
    for (int i = 0; i < n; ++i) {
        m << "    component A a" << i << "()\n";
    }
    for (int i = 0; i < n; ++i) {
        m << "    connector C c" << i << "(a" << i << ".p)\n";
    }
    m << "  end\nend\nBIPTARGET (a" << n - 1 << ".goal)\n";
    return m.str();
}

// n philosophers p0 ... p(n-1) that take their left fork, may get stuck holding it, take their
// right fork and release both; the last one takes f0 first and f(n-1) second. The monitor's
// target DEAD needs every philosopher stuck at once, which the last one's order rules out
// (unreachable). Connectors tl, tr, rl, rr per philosopher and det over all of them.
inline std::string philosophers_with_monitor(int n) {
    std::ostringstream m;
    m << "package Philo\nport type Sync()\natom type Phil()\n  export port Sync takeL()\n"
      << "  export port Sync takeR()\n  export port Sync relL()\n  export port Sync relR()\n"
      << "  export port Sync stuck()\n  place THINK, HAS1, EAT, ONE\n  initial to THINK\n"
      << "  on takeL from THINK to HAS1\n  on stuck from HAS1 to HAS1\n"
      << "  on takeR from HAS1 to EAT\n  on relL from EAT to ONE\n  on relR from ONE to THINK\n"
      << "end\natom type Fork()\n  export port Sync take()\n  export port Sync rel()\n"
      << "  place FREE, USED\n  initial to FREE\n  on take from FREE to USED\n"
      << "  on rel from USED to FREE\nend\natom type Monitor()\n  export port Sync det()\n"
      << "  place WATCH, DEAD\n  initial to WATCH\n  on det from WATCH to DEAD\nend\n"
      << "connector type Rdv(Sync p, Sync q)\n  define p q\nend\nconnector type Det(";
    for (int i = 0; i < n; ++i) {
        m << "Sync a" << i << ", ";
    }
    m << "Sync m)\n  define";
    for (int i = 0; i < n; ++i) {
        m << " a" << i;
    }
    m << " m\n  on";
    for (int i = 0; i < n; ++i) {
        m << " a" << i;
    }
    m << " m provided (0 == 0)\nend\ncompound type Top()\n";
    for (int i = 0; i < n; ++i) {
        m << "  component Phil p" << i << "()\n";
    }
    for (int i = 0; i < n; ++i) {
        m << "  component Fork f" << i << "()\n";
    }
    m << "  component Monitor mon()\n";
    for (int i = 0; i < n; ++i) {
        const int left = i < n - 1 ? i : 0;
        const int right = i < n - 1 ? i + 1 : n - 1;
        m << "  connector Rdv tl" << i << "(p" << i << ".takeL, f" << left << ".take)\n"
          << "  connector Rdv tr" << i << "(p" << i << ".takeR, f" << right << ".take)\n"
          << "  connector Rdv rl" << i << "(p" << i << ".relL, f" << left << ".rel)\n"
          << "  connector Rdv rr" << i << "(p" << i << ".relR, f" << right << ".rel)\n";
    }
    m << "  connector Det det(";
    for (int i = 0; i < n; ++i) {
        m << "p" << i << ".stuck, ";
    }
    m << "mon.det)\nend\nend\nBIPTARGET (mon.DEAD)\n";
    return m.str();
}

} // namespace tarnwick::testing

#endif
