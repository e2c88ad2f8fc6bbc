; A class whose representative holds a member of the class (x2 + t with
; t = x2 + t, since x2 = 0): the model reads it through another member.
(set-logic QF_LRA)
(declare-fun p0 () Bool)
(declare-fun x0 () Real)
(declare-fun x2 () Real)
(declare-fun |3| () Real)
(assert (not (not (<= x2 3))))
(assert (distinct (>= (- x2) (ite (< x0 3) x2 |3|)) p0))
(check-sat)
