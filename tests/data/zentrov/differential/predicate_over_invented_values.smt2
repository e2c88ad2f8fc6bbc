; Asked for, (q x2) takes its truth from the value invented for x2: no
; solver gives it one.
(set-logic QF_UF)
(declare-sort U 0)
(declare-fun x0 () U)
(declare-fun x1 () U)
(declare-fun x2 () U)
(declare-fun q (U) Bool)
(assert (or (distinct x0 x1) (q x2)))
(check-sat)
