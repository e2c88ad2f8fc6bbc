0(set-logic QF_FP)
(assert (fp.isZero ((_ to_fp 8 2147483647) RNE 1.0)))
