; In the lemmas-on-demand engine (theory.arr.mode=1) the witness reads of
; the equalities of arrays of arrays, read at other fresh indices, valued
; the element of a constant array: they had been left out of their arrays'
; values and their terms out of the model, which then broke
; (= ((as const (Array U V)) y1) (store a2 x2 y2)).
(set-logic QF_AX)
(declare-sort U 0)
(declare-fun p0 () Bool)
(declare-fun p2 () Bool)
(declare-fun x1 () U)
(declare-fun x2 () U)
(declare-fun |3| () U)
(declare-sort V 0)
(declare-fun y0 () V)
(declare-fun y1 () V)
(declare-fun y2 () V)
(declare-fun a0 () (Array U V))
(declare-fun a1 () (Array U V))
(declare-fun a2 () (Array U V))
(declare-fun b0 () (Array U (Array U V)))
(declare-fun b1 () (Array U (Array U V)))
(declare-fun b2 () (Array U (Array U V)))
(check-sat-assuming ((= (select b0 x2) (select b2 x1)) p0 (not p0)))
(assert (let ((l0 (not (and (= x1 x2) p2 (= a0 a1))))) (and l0 (or l0 (distinct (let ((l1 (= b0 b1))) (and l1 (or l1 (distinct |3| x1 |3|)))) (distinct (select b0 |3|) (store a2 x2 y0) a1))))))
(assert (not (= b1 ((as const (Array U (Array U V))) a2))))
(assert (or (= (store b1 x2 a2) b0) (xor true (= a1 a2))))
(assert (= ((as const (Array U V)) y1) (store a2 x2 y2)))
(check-sat)
