; A class whose representative holds a member of the class (x2 + t with
; t = x2 + t, since x2 = 0): the model reads it through another member.
(set-logic QF_LIA)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun |3| () Int)
(assert (<= 0 x2))
(assert (= (+ x2 (ite (< x1 1) x1 x2)) |3|))
(check-sat)
