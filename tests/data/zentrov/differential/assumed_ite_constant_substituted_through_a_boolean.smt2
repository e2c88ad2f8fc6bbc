; A substituted Boolean (p1) makes a later assertion an equality that
; substitutes a constant of an assumed if-then-else.
(set-logic QF_UF)
(declare-sort U 0)
(declare-fun p1 () Bool)
(declare-fun x0 () U)
(declare-fun x1 () U)
(declare-fun x2 () U)
(declare-fun |3| () U)
(check-sat-assuming ((= (ite (distinct |3| x0) x1 x2) (ite (= x0 x2) x2 x0)) p1))
(assert p1)
(assert (not (xor (= |3| x0) p1)))
(check-sat)
