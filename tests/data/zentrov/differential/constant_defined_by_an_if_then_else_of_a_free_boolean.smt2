; |3| goes for its definition: the if-then-else takes the branch of the truth
; given to p0, a constant that nothing else constrains.
(set-logic QF_UF)
(declare-sort U 0)
(declare-fun p0 () Bool)
(declare-fun x1 () U)
(declare-fun x2 () U)
(declare-fun |3| () U)
(assert (not (distinct (ite p0 x1 x2) |3|)))
(check-sat)
