; (= (g a y) b) is false; its value over the invented values of y and b stays
; false (it was made true).
(set-logic QF_UF)
(declare-sort U 0)(declare-fun a () U)(declare-fun b () U)(declare-fun c () U)(declare-fun y () U)(declare-fun g (U U) U)(declare-fun q (U) Bool)
(assert (= a y))
(assert (q (ite (= (g a y) b) c a)))
(check-sat)
