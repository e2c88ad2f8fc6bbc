/* Grammar of PSL properties (LALR(1)). Every node is made by the builders of psl_expr.h, which
   check the syntax class of each operand. The accepting rules end the parse at once, so nothing
   after a property's ";" is read; a property inside a model file hands the input back to the
   model scanner there. */

%require "3.0"
%define api.prefix {psl_yy}
%expect 0

%code top {
#include "core/parser/parse_stacks.h"

/* The parse stack starts with room for 200 entries and grows up to 10000 on the heap. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYMALLOC parser_stack_alloc
#define YYFREE parser_stack_free
}

%code requires {
#include "core/parser/psl/psl_expr.h"
}

%code {
#include "core/parser/psl/psl_parser.h"

#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/parser/parser.h"
#include "core/parser/smv_parser.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/word_number.h"

#include <cstdarg>

#define env __psl_parser_env__

// The model file's line the PSL scanner is at.
static int psl_error_line(void);

/* A signed decimal word constant whose value is 2^(width-1), such as 0sd8_128, is in its range
   only as the operand of a unary minus; used anywhere else it is refused as its scanner refuses
   0sd8_129. */
static void refuse_unnegated_signed_minimum(const PslExpr& operand) {
    node_ptr node = operand.psl_node;
    if (node == nullptr || node_get_type(node) != NUMBER_SIGNED_WORD) {
        return;
    }
    auto number = (WordNumber_ptr)car(node);
    const char* text = WordNumber_get_parsed_string(number);
    if (text == nullptr || (text[2] != 'd' && text[2] != 'D') || !WordNumber_get_sign(number)) {
        return;
    }
    psl_yyerror("value of a decimal Signed Word constant %s is outside of its width", text);
    ErrorMgr_brannoc_exit((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER), 1);
}

static PslExpr unary(const PslExpr& operand, int op, int required, int result) {
    PslExpr res;
    psl_expr_make_unary_op(env, &res, operand, op, required, result);
    return res;
}

static PslExpr binary(const PslExpr& left, int op, const PslExpr& right, int required,
                      int result) {
    PslExpr res;
    psl_expr_make_binary_op(env, &res, left, op, right, required, result);
    return res;
}

static PslExpr mixed(const PslExpr& left, int op, const PslExpr& right, int left_required,
                     int right_required, int result) {
    PslExpr res;
    psl_expr_make_binary_mixed_op(env, &res, left, op, right, left_required, right_required,
                                  result);
    return res;
}

static PslExpr next_op(int op, const PslExpr& property, const PslExpr* when,
                       const PslExpr* condition) {
    PslExpr res;
    psl_expr_make_extended_next_op(env, op, property, when, condition, &res);
    return res;
}
}

%union {
    int ival;
    const char* wtext;
    PslExpr e;
}

%token TKEOF 258
%token TKUNUSED259 259
%token TKUNUSED260 260
%token TKUNUSED261 261
%token <ival> TKNUMBER 262
%token <wtext> TKREALNUMBER 263
%token <wtext> TKWORDNUMBER 264
%token <wtext> TKBASENUMBER 265
%token TKTRUE 266
%token TKFALSE 267
%token TKUNSIGNEDWORDNUMBER 268
%token TKSIGNEDWORDNUMBER 269
%token TKCONTEXT 270
%token TKEQDEF 271
%token TKNAME 272
%token TKSERE 273
%token TKSERECONCAT 274
%token TKSEREFUSION 275
%token TKSERECOMPOUND 276
%token TKSEREREPEATED 277
%token TKCONS 278
%token TKCONCATENATION 279
%token TKREPLPROP 280
%token TKARRAY 281
%token TKCONTEXTNODE 282
%token <wtext> TKATOM 283
%token TKFAILURE 284
%token TKITE 285
%token TKUNUSED286 286
%token TKUNUSED287 287
%token TKUNUSED288 288
%token TKUNUSED289 289
%token TKUNUSED290 290
%token TKUNUSED291 291
%token TKUNUSED292 292
%token TKUNUSED293 293
%token TKUNUSED294 294
%token TKUNUSED295 295
%token TKUNUSED296 296
%token TKUNUSED297 297
%token TKUNUSED298 298
%token TKUNUSED299 299
%token TKUNUSED300 300
%token TKUNUSED301 301
%token TKUNUSED302 302
%token TKUNUSED303 303
%token TKUNUSED304 304
%token TKUNUSED305 305
%token TKUNUSED306 306
%token TKUNUSED307 307
%token TKUNUSED308 308
%token TKUNUSED309 309
%token TKUNUSED310 310
%token TKUNUSED311 311
%token TKUNUSED312 312
%token TKUNUSED313 313
%token TKUNUSED314 314
%token TKUNUSED315 315
%token TKUNUSED316 316
%token TKUNUSED317 317
%token TKUNUSED318 318
%token TKUNUSED319 319
%token TKUNUSED320 320
%token TKUNUSED321 321
%token TKUNUSED322 322
%token TKUNUSED323 323
%token TKUNUSED324 324
%token TKUNUSED325 325
%token TKUNUSED326 326
%token TKUNUSED327 327
%token TKUNUSED328 328
%token TKUNUSED329 329
%token TKUNUSED330 330
%token TKUNUSED331 331
%token TKUNUSED332 332
%token TKUNUSED333 333
%token TKUNUSED334 334
%token TKUNUSED335 335
%token TKUNUSED336 336
%token TKUNUSED337 337
%token TKUNUSED338 338
%token TKINF 339
%token TKDOT 340
%token TKUNUSED341 341
%token TKUNUSED342 342
%token TKUNUSED343 343
%token TKUNUSED344 344
%token TKPROPERTY 345
%token TKSEQUENCE 346
%token TKUNUSED347 347
%token TKUNUSED348 348
%token TKUNUSED349 349
%token TKUNUSED350 350
%token <ival> TKFORALL 351
%token <ival> TKFORANY 352
%token TKUNUSED353 353
%token TKUNUSED354 354
%token TKUNUSED355 355
%token TKUNUSED356 356
%token TKBOOLEAN 357
%token TKCASE 358
%token TKUNUSED359 359
%token TKUNUSED360 360
%token TKUNUSED361 361
%token TKESAC 362
%token TKUNUSED363 363
%token TKUNUSED364 364
%token TKUNUSED365 365
%token TKUNUSED366 366
%token TKUNUSED367 367
%token TKUNUSED368 368
%token TKRANGE 369
%token <ival> TKPIPEMINUSGT 370
%token <ival> TKPIPEEQGT 371
%token TKDOTTEDNAME 372
%token TKUNUSED373 373
%token TKLP 374
%token TKRP 375
%token TKLC 376
%token TKRC 377
%token TKLB 378
%token TKRB 379
%token TKCOMMA 380
%token TKUNUSED381 381
%token TKUNUSED382 382
%token TKUNUSED383 383
%token TKUNUSED384 384
%token <ival> TKALWAYS 385
%token <ival> TKNEVER 386
%token <ival> TKEVENTUALLYBANG 387
%token <ival> TKWITHINBANG 388
%token <ival> TKWITHIN 389
%token <ival> TKWITHINBANG_ 390
%token <ival> TKWITHIN_ 391
%token <ival> TKWHILENOTBANG 392
%token <ival> TKWHILENOT 393
%token <ival> TKWHILENOTBANG_ 394
%token <ival> TKWHILENOT_ 395
%token <ival> TKNEXT_EVENT_ABANG 396
%token <ival> TKNEXT_EVENT_A 397
%token <ival> TKNEXT_EVENT_EBANG 398
%token <ival> TKNEXT_EVENT_E 399
%token <ival> TKNEXT_EVENTBANG 400
%token <ival> TKNEXT_EVENT 401
%token <ival> TKNEXT_ABANG 402
%token <ival> TKNEXT_EBANG 403
%token <ival> TKNEXT_A 404
%token <ival> TKNEXT_E 405
%token <ival> TKNEXTBANG 406
%token <ival> TKNEXT 407
%token TKUNUSED408 408
%token <ival> TKBEFOREBANG 409
%token <ival> TKBEFORE 410
%token <ival> TKBEFOREBANG_ 411
%token <ival> TKBEFORE_ 412
%token <ival> TKUNTILBANG 413
%token <ival> TKUNTIL 414
%token <ival> TKUNTILBANG_ 415
%token <ival> TKUNTIL_ 416
%token TKABORT 417
%token TKUNUSED418 418
%token TKUNUSED419 419
%token TKUNUSED420 420
%token <ival> TKG 421
%token <ival> TKXBANG 422
%token <ival> TKX 423
%token <ival> TKF 424
%token <ival> TKU 425
%token <ival> TKW 426
%token <ival> TKEG 427
%token <ival> TKEX 428
%token <ival> TKEF 429
%token <ival> TKAG 430
%token <ival> TKAX 431
%token <ival> TKAF 432
%token <ival> TKA 433
%token <ival> TKE 434
%token <ival> TKIN 435
%token <ival> TKUNION 436
%token TKQUESTIONMARK 437
%token TKCOLON 438
%token TKSEMI 439
%token <ival> TKPIPEPIPE 440
%token <ival> TKAMPERSANDAMPERSAND 441
%token <ival> TKMINUSGT 442
%token <ival> TKLTMINUSGT 443
%token <ival> TKPIPE 444
%token <ival> TKTILDEPIPE 445
%token TKOR 446
%token TKPOSEDGE 447
%token TKNEGEDGE 448
%token <ival> TKCARET 449
%token <ival> TKXOR 450
%token <ival> TKXNOR 451
%token <ival> TKCARETTILDE 452
%token <ival> TKTILDECARET 453
%token <ival> TKAMPERSAND 454
%token <ival> TKTILDEAMPERSAND 455
%token <ival> TKEQEQ 456
%token <ival> TKBANGEQ 457
%token <ival> TKEQEQEQ 458
%token <ival> TKBANGEQEQ 459
%token <ival> TKEQ 460
%token <ival> TKGT 461
%token <ival> TKGE 462
%token <ival> TKLT 463
%token <ival> TKLE 464
%token <ival> TKLTLT 465
%token <ival> TKGTGT 466
%token <ival> TKSELECT 467
%token <ival> TKGTGTGT 468
%token <ival> TKLTLTLT 469
%token <ival> TKPLUS 470
%token <ival> TKMINUS 471
%token <ival> TKSPLAT 472
%token <ival> TKSLASH 473
%token <ival> TKMOD 474
%token <ival> TKSPLATSPLAT 475
%token <ival> TKBANG 476
%token <ival> TKTILDE 477
%token <ival> TKLBSPLAT 478
%token <ival> TKLBEQ 479
%token <ival> TKLBMINUSGT 480
%token <ival> TKLBPLUSRB 481
%token <ival> TKCOLONCOLON 482
%token <ival> TKBOOL 483
%token <ival> TKWRESIZE 484
%token <ival> TKWSIZEOF 485
%token <ival> TKWTOINT 486
%token <ival> TKUWCONST 487
%token TKBITSELECTION 488
%token TKUMINUS 489
%token <ival> TKSWCONST 490
%token <ival> TKWORD1 491
%token <ival> TKSIGNED 492
%token <ival> TKUNSIGNED 493
%token <ival> TKEXTEND 494
%token TKUNUSED495 495
%token TKGRSEQUENCE 496
%token TKPSLSPEC 497

%type <ival> replicator_kind sere_compound_op
%type <e> named_property property_decl property replicator_range_opt replicator_range value_set
%type <e> value_list value fl_property within_start boolean_property braced_sere sere count_opt
%type <e> count range range_low range_high obe_property expression unary_expression
%type <e> infix_expression conditional_expression case_expression case_list boolean_constant
%type <e> number word_constant word_function primary parenthesized identifier braced_list
%type <e> expression_list repeated_list

/* From the loosest to the tightest binding ("IN" ends a property and binds loosest of all by the
   shape of the rules). */
%precedence TKG TKALWAYS TKNEVER
%left TKMINUSGT TKLTMINUSGT
%precedence TKNEXT TKNEXTBANG TKEVENTUALLYBANG
%left TKBEFOREBANG TKBEFORE TKBEFOREBANG_ TKBEFORE_
%left TKUNTILBANG TKUNTIL TKUNTILBANG_ TKUNTIL_
%left TKABORT
%precedence TKX TKXBANG TKF TKAX TKAG TKAF TKEX TKEG TKEF
%left TKIN TKUNION
%right TKQUESTIONMARK TKCOLON
%left TKPIPEPIPE
%left TKAMPERSANDAMPERSAND
%left TKPIPE
%left TKCARET TKXOR TKXNOR
%left TKAMPERSAND
%left TKEQEQ TKBANGEQ TKEQ
%left TKGT TKGE TKLT TKLE
%left TKLTLT TKGTGT
%left TKPLUS TKMINUS
%left TKSPLAT TKSLASH TKMOD TKCOLONCOLON
/* Inside braces: ";" to the right, repetitions tighter. */
%right TKSEMI
%precedence TKLBSPLAT TKLBPLUSRB

%start psl_start

/* Each parse counts its own syntax errors and meets the end of its input once. */
%initial-action { yynerrs = 0; psl_scanner_start_parse(); }

%%

psl_start
  : TKPSLSPEC named_property TKSEMI TKEOF
      { psl_parsed_tree = $2.psl_node; YYACCEPT; }
  | TKGRSEQUENCE braced_sere TKSEMI TKEOF
      { psl_parsed_tree = $2.psl_node; YYACCEPT; }
  | named_property TKSEMI
      {
          psl_parsed_tree = $1.psl_node;
          Parser_switch_to_smv();
          YYACCEPT;
      }
  | named_property TKEOF
      {
          psl_yyerror("Unexpected end of file (did you forget a semicolon ';' ?)\n");
          Parser_switch_to_smv();
          YYABORT;
      }
  ;

named_property
  : property_decl
  | TKNAME identifier TKEQDEF property_decl
      { psl_property_name = $2.psl_node; $$ = $4; }
  ;

property_decl
  : expression
  | expression TKCONTEXT identifier   { $$ = psl_expr_make_context(env, $3, $1); }
  | TKSEQUENCE braced_sere            { $$ = $2; }
  ;

property
  : replicator_kind TKATOM replicator_range_opt TKIN value_set TKCOLON expression
      {
          PslExpr replicator = psl_expr_make_replicator(env, $1, psl_expr_make_atom(env, $2),
                                                        $3, $5);
          $$ = psl_expr_make_replicated_property(env, replicator, $7);
      }
  | boolean_property
  | fl_property
  | obe_property
  ;

replicator_kind
  : TKFORALL
  | TKFORANY
  ;

replicator_range_opt
  : %empty                            { $$ = psl_expr_make_empty(); }
  | replicator_range
  ;

replicator_range
  : TKLB range TKRB                   { $$ = $2; }
  | TKLB error TKRB                   { psl_error(); $$ = psl_expr_make_empty(); }
  ;

value_set
  : TKLC value_list value TKRC        { $$ = psl_expr_make_cons(env, $3, $2); }
  | TKLC value_list error TKRC        { psl_error(); $$ = $2; }
  | TKBOOLEAN                         { $$ = psl_expr_make_boolean_type(env); }
  ;

value_list
  : value_list value TKCOMMA          { $$ = psl_expr_make_cons(env, $2, $1); }
  | value_list error TKCOMMA          { psl_error(); $$ = $1; }
  | %empty                            { $$ = psl_expr_make_empty(); }
  ;

value
  : expression
  | range
  ;

fl_property
  : TKX expression                { $$ = unary($2, $1, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKXBANG expression            { $$ = unary($2, $1, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKF expression                { $$ = unary($2, $1, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKG expression                { $$ = unary($2, $1, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKALWAYS expression           { $$ = unary($2, $1, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKNEVER expression            { $$ = unary($2, $1, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKNEXT expression             { $$ = unary($2, $1, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKNEXTBANG expression         { $$ = unary($2, $1, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKEVENTUALLYBANG expression   { $$ = unary($2, $1, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKLB expression TKU expression TKRB
      { $$ = binary($2, $3, $4, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKLB expression TKW expression TKRB
      { $$ = binary($2, $3, $4, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expression TKUNTILBANG expression   { $$ = binary($1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expression TKUNTIL expression       { $$ = binary($1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expression TKUNTILBANG_ expression  { $$ = binary($1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expression TKUNTIL_ expression      { $$ = binary($1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expression TKBEFOREBANG expression  { $$ = binary($1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expression TKBEFORE expression      { $$ = binary($1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expression TKBEFOREBANG_ expression { $$ = binary($1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | expression TKBEFORE_ expression     { $$ = binary($1, $2, $3, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKX TKLB expression TKRB TKLP expression TKRP           { $$ = next_op($1, $6, &$3, nullptr); }
  | TKXBANG TKLB expression TKRB TKLP expression TKRP       { $$ = next_op($1, $6, &$3, nullptr); }
  | TKNEXT TKLB expression TKRB TKLP expression TKRP        { $$ = next_op($1, $6, &$3, nullptr); }
  | TKNEXTBANG TKLB expression TKRB TKLP expression TKRP    { $$ = next_op($1, $6, &$3, nullptr); }
  | TKNEXT_A TKLB range TKRB TKLP expression TKRP           { $$ = next_op($1, $6, &$3, nullptr); }
  | TKNEXT_ABANG TKLB range TKRB TKLP expression TKRP       { $$ = next_op($1, $6, &$3, nullptr); }
  | TKNEXT_E TKLB range TKRB TKLP expression TKRP           { $$ = next_op($1, $6, &$3, nullptr); }
  | TKNEXT_EBANG TKLB range TKRB TKLP expression TKRP       { $$ = next_op($1, $6, &$3, nullptr); }
  | TKNEXT_EVENTBANG TKLP expression TKRP TKLP expression TKRP
      { $$ = next_op($1, $6, nullptr, &$3); }
  | TKNEXT_EVENT TKLP expression TKRP TKLP expression TKRP
      { $$ = next_op($1, $6, nullptr, &$3); }
  | TKNEXT_EVENTBANG TKLP expression TKRP TKLB expression TKRB TKLP expression TKRP
      { $$ = next_op($1, $9, &$6, &$3); }
  | TKNEXT_EVENT TKLP expression TKRP TKLB expression TKRB TKLP expression TKRP
      { $$ = next_op($1, $9, &$6, &$3); }
  | TKNEXT_EVENT_ABANG TKLP expression TKRP TKLB range TKRB TKLP expression TKRP
      { $$ = next_op($1, $9, &$6, &$3); }
  | TKNEXT_EVENT_A TKLP expression TKRP TKLB range TKRB TKLP expression TKRP
      { $$ = next_op($1, $9, &$6, &$3); }
  | TKNEXT_EVENT_EBANG TKLP expression TKRP TKLB range TKRB TKLP expression TKRP
      { $$ = next_op($1, $9, &$6, &$3); }
  | TKNEXT_EVENT_E TKLP expression TKRP TKLB range TKRB TKLP expression TKRP
      { $$ = next_op($1, $9, &$6, &$3); }
  | braced_sere TKLP expression TKRP
      { $$ = psl_expr_make_suffix_implication_strong(env, $1, 370, $3); }
  | braced_sere TKPIPEMINUSGT braced_sere TKBANG
      { $$ = psl_expr_make_suffix_implication_strong(env, $1, $2, $3); }
  | braced_sere TKPIPEEQGT braced_sere TKBANG
      { $$ = psl_expr_make_suffix_implication_strong(env, $1, $2, $3); }
  | braced_sere TKPIPEMINUSGT braced_sere
      { $$ = psl_expr_make_suffix_implication_weak(env, $1, $2, $3); }
  | braced_sere TKPIPEEQGT braced_sere
      { $$ = psl_expr_make_suffix_implication_weak(env, $1, $2, $3); }
  | TKALWAYS braced_sere          { $$ = unary($2, $1, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKNEVER braced_sere           { $$ = unary($2, $1, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKEVENTUALLYBANG braced_sere  { $$ = unary($2, $1, SC_FL_PROPERTY, SC_FL_PROPERTY); }
  | TKWITHINBANG TKLP within_start TKCOMMA expression TKRP braced_sere
      { $$ = psl_expr_make_within(env, $1, $3, $5, $7); }
  | TKWITHIN TKLP within_start TKCOMMA expression TKRP braced_sere
      { $$ = psl_expr_make_within(env, $1, $3, $5, $7); }
  | TKWITHINBANG_ TKLP within_start TKCOMMA expression TKRP braced_sere
      { $$ = psl_expr_make_within(env, $1, $3, $5, $7); }
  | TKWITHIN_ TKLP within_start TKCOMMA expression TKRP braced_sere
      { $$ = psl_expr_make_within(env, $1, $3, $5, $7); }
  | TKWHILENOTBANG TKLP expression TKRP braced_sere
      { $$ = psl_expr_make_whilenot(env, $1, $3, $5); }
  | TKWHILENOT TKLP expression TKRP braced_sere
      { $$ = psl_expr_make_whilenot(env, $1, $3, $5); }
  | TKWHILENOTBANG_ TKLP expression TKRP braced_sere
      { $$ = psl_expr_make_whilenot(env, $1, $3, $5); }
  | TKWHILENOT_ TKLP expression TKRP braced_sere
      { $$ = psl_expr_make_whilenot(env, $1, $3, $5); }
  ;

within_start
  : braced_sere
  | expression
  ;

boolean_property
  : expression TKABORT expression     { $$ = psl_expr_make_abort(env, $1, $3); }
  | expression TKLTMINUSGT expression { $$ = binary($1, $2, $3, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR); }
  | expression TKMINUSGT expression   { $$ = binary($1, $2, $3, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR); }
  ;

braced_sere
  : TKLC sere TKRC                    { $$ = $2; }
  ;

sere
  : expression                        { $$ = psl_expr_make_sere(env, $1); }
  | braced_sere                       { $$ = psl_expr_make_sere(env, $1); }
  | sere TKSEMI sere                  { $$ = psl_expr_make_sere_concat(env, $1, $3); }
  | braced_sere TKCOLON braced_sere   { $$ = psl_expr_make_sere_fusion(env, $1, $3); }
  | braced_sere sere_compound_op braced_sere
      { $$ = psl_expr_make_sere_compound_binary_op(env, $1, $2, $3); }
  | sere TKLBSPLAT count_opt TKRB     { $$ = psl_expr_make_repeated_sere(env, $2, $1, $3); }
  | TKLBSPLAT count_opt TKRB
      { $$ = psl_expr_make_repeated_sere(env, $1, psl_expr_make_empty(), $2); }
  | sere TKLBPLUSRB
      { $$ = psl_expr_make_repeated_sere(env, $2, $1, psl_expr_make_empty()); }
  | TKLBPLUSRB
      {
          $$ = psl_expr_make_repeated_sere(env, $1, psl_expr_make_empty(),
                                           psl_expr_make_empty());
      }
  | expression TKLBEQ count TKRB      { $$ = psl_expr_make_repeated_sere(env, $2, $1, $3); }
  | expression TKLBMINUSGT count_opt TKRB
      { $$ = psl_expr_make_repeated_sere(env, $2, $1, $3); }
  ;

sere_compound_op
  : TKAMPERSANDAMPERSAND
  | TKAMPERSAND
  | TKPIPE
  ;

count_opt
  : %empty                            { $$ = psl_expr_make_empty(); }
  | count
  ;

count
  : TKNUMBER                          { $$ = psl_expr_make_number(env, $1); }
  | TKBASENUMBER                      { $$ = psl_expr_make_base_number(env, $1); }
  | range
  | identifier
  ;

range
  : range_low TKCOLON range_high      { $$ = psl_expr_make_range(env, $1, $3); }
  ;

range_low
  : TKNUMBER                          { $$ = psl_expr_make_number(env, $1); }
  | TKMINUS TKNUMBER                  { $$ = psl_expr_make_number(env, -$2); }
  | TKBASENUMBER                      { $$ = psl_expr_make_base_number(env, $1); }
  | identifier
  ;

range_high
  : TKNUMBER                          { $$ = psl_expr_make_number(env, $1); }
  | TKMINUS TKNUMBER                  { $$ = psl_expr_make_number(env, -$2); }
  | TKBASENUMBER                      { $$ = psl_expr_make_base_number(env, $1); }
  | identifier
  | TKINF                             { $$ = psl_expr_make_inf(env); }
  ;

obe_property
  : TKAX expression                   { $$ = psl_expr_make_obe_unary(env, $1, $2); }
  | TKAG expression                   { $$ = psl_expr_make_obe_unary(env, $1, $2); }
  | TKAF expression                   { $$ = psl_expr_make_obe_unary(env, $1, $2); }
  | TKEX expression                   { $$ = psl_expr_make_obe_unary(env, $1, $2); }
  | TKEG expression                   { $$ = psl_expr_make_obe_unary(env, $1, $2); }
  | TKEF expression                   { $$ = psl_expr_make_obe_unary(env, $1, $2); }
  | TKA TKLB expression TKU expression TKRB
      { $$ = psl_expr_make_obe_binary(env, $3, $1, $5); }
  | TKE TKLB expression TKU expression TKRB
      { $$ = psl_expr_make_obe_binary(env, $3, $1, $5); }
  ;

expression
  : primary                           { refuse_unnegated_signed_minimum($1); $$ = $1; }
  | unary_expression
  | infix_expression
  | conditional_expression
  | case_expression
  | property
  ;

unary_expression
  : TKPLUS primary
      {
          refuse_unnegated_signed_minimum($2);
          $$ = unary($2, $1, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR);
      }
  | TKMINUS primary                   { $$ = unary($2, $1, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR); }
  | TKBANG primary
      {
          refuse_unnegated_signed_minimum($2);
          $$ = unary($2, $1, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR);
      }
  | TKBOOL TKLP expression TKRP       { $$ = unary($3, $1, SC_WORD_EXPR, SC_BOOL_EXPR); }
  | TKWORD1 TKLP expression TKRP      { $$ = unary($3, $1, SC_BOOL_EXPR, SC_WORD_EXPR); }
  | TKSIGNED TKLP expression TKRP     { $$ = unary($3, $1, SC_WORD_EXPR, SC_WORD_EXPR); }
  | TKUNSIGNED TKLP expression TKRP   { $$ = unary($3, $1, SC_WORD_EXPR, SC_WORD_EXPR); }
  | TKEXTEND TKLP expression TKCOMMA primary TKRP
      {
          refuse_unnegated_signed_minimum($5);
          $$ = mixed($3, $1, $5, SC_WORD_EXPR, SC_NUM_EXPR, SC_WORD_EXPR);
      }
  | TKWRESIZE TKLP expression TKCOMMA primary TKRP
      {
          refuse_unnegated_signed_minimum($5);
          $$ = mixed($3, $1, $5, SC_WORD_EXPR, SC_NUM_EXPR, SC_WORD_EXPR);
      }
  ;

infix_expression
  : expression TKPLUS expression      { $$ = binary($1, $2, $3, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR); }
  | expression TKMINUS expression     { $$ = binary($1, $2, $3, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR); }
  | expression TKSPLAT expression     { $$ = binary($1, $2, $3, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR); }
  | expression TKSLASH expression     { $$ = binary($1, $2, $3, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR); }
  | expression TKMOD expression       { $$ = binary($1, $2, $3, SC_NUM_WORD_EXPR, SC_NUM_WORD_EXPR); }
  | expression TKUNION expression     { $$ = binary($1, $2, $3, $1.klass, $1.klass); }
  | expression TKIN expression        { $$ = binary($1, $2, $3, SC_NUM_BOOL_EXPR, SC_BOOL_EXPR); }
  | expression TKEQ expression        { $$ = binary($1, $2, $3, SC_NUM_BOOL_WORD_EXPR, SC_BOOL_EXPR); }
  | expression TKEQEQ expression      { $$ = binary($1, $2, $3, SC_NUM_BOOL_WORD_EXPR, SC_BOOL_EXPR); }
  | expression TKBANGEQ expression    { $$ = binary($1, $2, $3, SC_NUM_BOOL_WORD_EXPR, SC_BOOL_EXPR); }
  | expression TKLT expression        { $$ = binary($1, $2, $3, SC_NUM_WORD_EXPR, SC_BOOL_EXPR); }
  | expression TKLE expression        { $$ = binary($1, $2, $3, SC_NUM_WORD_EXPR, SC_BOOL_EXPR); }
  | expression TKGT expression        { $$ = binary($1, $2, $3, SC_NUM_WORD_EXPR, SC_BOOL_EXPR); }
  | expression TKGE expression        { $$ = binary($1, $2, $3, SC_NUM_WORD_EXPR, SC_BOOL_EXPR); }
  | expression TKAMPERSAND expression { $$ = binary($1, $2, $3, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR); }
  | expression TKPIPE expression      { $$ = binary($1, $2, $3, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR); }
  | expression TKXOR expression       { $$ = binary($1, $2, $3, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR); }
  | expression TKXNOR expression      { $$ = binary($1, $2, $3, SC_BOOL_WORD_EXPR, SC_BOOL_WORD_EXPR); }
  | expression TKAMPERSANDAMPERSAND expression
      { $$ = binary($1, 454, $3, SC_BOOL_EXPR, SC_BOOL_EXPR); }
  | expression TKPIPEPIPE expression  { $$ = binary($1, 444, $3, SC_BOOL_EXPR, SC_BOOL_EXPR); }
  | expression TKCARET expression     { $$ = binary($1, $2, $3, SC_BOOL_EXPR, SC_BOOL_EXPR); }
  | expression TKLTLT expression
      { $$ = mixed($1, $2, $3, SC_WORD_EXPR, SC_NUM_WORD_EXPR, SC_WORD_EXPR); }
  | expression TKGTGT expression
      { $$ = mixed($1, $2, $3, SC_WORD_EXPR, SC_NUM_WORD_EXPR, SC_WORD_EXPR); }
  | TKSELECT TKLP expression TKCOMMA expression TKCOMMA expression TKRP
      { $$ = psl_expr_make_bit_selection(env, $3, $5, $7); }
  | expression TKCOLONCOLON expression
      { $$ = psl_expr_make_word_concatenation(env, $1, $3); }
  ;

conditional_expression
  : expression TKQUESTIONMARK expression TKCOLON expression
      { $$ = psl_expr_make_ite(env, $1, $3, $5); }
  ;

case_expression
  : TKCASE case_list TKESAC           { $$ = $2; }
  ;

case_list
  : %empty
      {
          $$ = psl_expr_make_failure(env, "case conditions are not exhaustive", 1,
                                     psl_error_line());
      }
  | expression TKCOLON expression TKSEMI case_list
      { $$ = psl_expr_make_case(env, $1, $3, $5); }
  ;

boolean_constant
  : TKTRUE                            { $$ = psl_expr_make_boolean_value(env, 1); }
  | TKFALSE                           { $$ = psl_expr_make_boolean_value(env, 0); }
  ;

number
  : TKBASENUMBER                      { $$ = psl_expr_make_base_number(env, $1); }
  | TKNUMBER                          { $$ = psl_expr_make_number(env, $1); }
  | TKREALNUMBER                      { $$ = psl_expr_make_real_number(env, $1); }
  ;

word_constant
  : TKUWCONST TKLP expression TKCOMMA expression TKRP
      { $$ = binary($3, $1, $5, SC_NUM_EXPR, SC_WORD_EXPR); }
  | TKSWCONST TKLP expression TKCOMMA expression TKRP
      { $$ = binary($3, $1, $5, SC_NUM_EXPR, SC_WORD_EXPR); }
  | TKWORDNUMBER                      { $$ = psl_expr_make_word_number(env, $1); }
  ;

word_function
  : TKWSIZEOF TKLP expression TKRP    { $$ = unary($3, $1, SC_WORD_EXPR, SC_BOOL_EXPR); }
  | TKWTOINT TKLP expression TKRP     { $$ = unary($3, $1, SC_WORD_EXPR, SC_BOOL_EXPR); }
  ;

primary
  : number
  | boolean_constant
  | word_constant
  | word_function
  | identifier
  | braced_list
  | repeated_list
  | TKLP parenthesized TKRP           { $$ = $2; }
  ;

parenthesized
  : expression
  ;

identifier
  : TKATOM                            { $$ = psl_expr_make_atom(env, $1); }
  | identifier TKDOT TKATOM
      { $$ = psl_expr_make_id(env, $1, psl_expr_make_atom(env, $3)); }
  | identifier TKDOT TKNUMBER
      { $$ = psl_expr_make_id(env, $1, psl_expr_make_number(env, $3)); }
  | identifier TKLB expression TKRB   { $$ = psl_expr_make_id_array(env, $1, $3); }
  ;

/* "{ e }" is a braced SERE, so a braced list has two elements at least. */
braced_list
  : TKLC expression_list TKCOMMA expression TKRC
      { $$ = psl_expr_make_concatenation(env, psl_expr_make_cons(env, $4, $2)); }
  ;

expression_list
  : expression_list TKCOMMA expression { $$ = psl_expr_make_cons(env, $3, $1); }
  | expression                         { $$ = psl_expr_make_cons(env, $1, psl_expr_make_empty()); }
  ;

repeated_list
  : TKLC expression TKLC expression_list TKRC TKRC
      { $$ = psl_expr_make_multiple_concatenation(env, $2, $4); }
  ;

%%

static int psl_error_line(void) {
    return psl_yylineno + brannoc_yylineno - 1;
}

void psl_yyerror(const char* format, ...) {
    StreamMgr_ptr streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    FILE* err = StreamMgr_get_error_stream(streams);
    std::fprintf(err, "PSL parse error line %d: ", psl_error_line());
    va_list args;
    va_start(args, format);
    std::vfprintf(err, format, args);
    va_end(args);
    std::fprintf(err, "\n");
}

int psl_error(void) {
    StreamMgr_ptr streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    StreamMgr_print_error(streams, "PSL parse error line %d: \n", psl_error_line());
    return 1;
}
