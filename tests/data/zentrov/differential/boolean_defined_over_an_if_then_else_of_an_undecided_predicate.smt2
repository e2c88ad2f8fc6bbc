; p1 goes for its definition, whose if-then-else takes the branch that the
; truth given to (q x2) picks.
(set-logic QF_UF)
(declare-sort U 0)
(declare-fun p1 () Bool)
(declare-fun x1 () U)
(declare-fun x2 () U)
(declare-fun |3| () U)
(declare-fun q (U) Bool)
(assert (distinct p1 (distinct (ite (q x2) x1 |3|) x1)))
(check-sat)
