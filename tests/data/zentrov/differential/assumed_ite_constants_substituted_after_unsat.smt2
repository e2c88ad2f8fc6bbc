; As after a satisfiable check, so after an unsatisfiable one: the
; constants of an assumed if-then-else, substituted later, keep their atoms.
(set-logic QF_UF)
(declare-sort U 0)
(declare-fun p1 () Bool)
(declare-fun p2 () Bool)
(declare-fun x1 () U)
(declare-fun x2 () U)
(declare-fun |3| () U)
(check-sat-assuming ((not (= (ite (= x2 x1) x1 x2) (ite p2 x2 x1))) p2 (not p1)))
(assert (= |3| x2))
(assert (not (distinct x1 |3|)))
(check-sat)
