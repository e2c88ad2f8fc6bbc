; The definition of an assumption with an if-then-else holds at every depth:
; a later substitution of its constants (x0 by |3|) reaches the engine too.
(set-logic QF_UF)
(declare-sort U 0)
(declare-fun p2 () Bool)
(declare-fun x0 () U)
(declare-fun x1 () U)
(declare-fun |3| () U)
(declare-fun g (U U) U)
(check-sat-assuming ((= (ite (= x0 |3|) x0 x1) (g |3| |3|)) (not p2) p2))
(assert (= |3| x0))
(check-sat)
