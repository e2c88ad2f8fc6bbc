; examples/sum.smt2: two integers that sum to 7, then one more constraint.
(set-logic QF_LIA)
(declare-fun x () Int)
(declare-fun y () Int)
(assert (and (> x 0) (< y 5) (= (+ x y) 7)))
(check-sat)
(assert (> y 6))
(check-sat)
(get-model)
