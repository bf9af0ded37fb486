/* The grammar of the report language, for Bison (an LALR(1) parser with
   packed tables). The reductions build the program tree through the node
   constructors of interp/tree.h and fill the program's name tables. There
   are no error productions: the first syntax error ends the file's parse. */

%define api.pure full
/* The token codes are TOK_PROC ... in C++, apart from the execution codes
   BREAK, CONTINUE and RETURN of the evaluator. */
%define api.token.prefix {TOK_}
%param {ParseState& ps}
%expect 0

%code requires {
#include <cstdint>
#include <string>
#include "interp/tree.h"
struct ParseState;
}

%code {
#include "interp/parse.h"
#include "support/messages.h"
#include "support/user_port.h"

int yylex(YYSTYPE* lval, ParseState& ps);
void yyerror(ParseState& ps, const char* msg);

namespace {

// global(name) and include("file") at the top level; any other name
// makes the declaration have no effect.
void declare_global(ParseState& ps, const std::string* what, const std::string* name) {
  if (*what != "global") return;
  auto [it, added] = ps.prog.globtab.emplace(*name, static_cast<int>(ps.prog.globtab.size()));
  (void)it;
  (void)added;
}

void declare_include(ParseState& ps, const std::string* what, INTERP lit) {
  if (*what == "include" && ps.Plist) ps.Plist->emplace_back(lit->i_value.as_text());
}

// The else part of an if: the chain of elsif nodes (each the else of the
// one before) ending in the else part, or the else part alone.
INTERP else_chain(INTERP elsifs, INTERP else_part) {
  if (!elsifs) return else_part;
  INTERP last = elsifs;
  while (last->i_else) last = last->i_else;
  last->i_else = else_part;
  set_parents(else_part, last);
  return elsifs;
}

INTERP at_line(INTERP node, int line) {
  node->i_line = line;
  return node;
}

}  // namespace

/* Deep nesting grows the stacks; beyond this the parse fails with the
   syntax-error message. */
#define YYMAXDEPTH 200000
}

%union {
  INTERP node;
  const std::string* iden;
  std::int32_t ival;
  int line;
}

/* In the order of the reserved-word codes. */
%token PROC FUNC
%token <iden> IDEN
%token <node> LITERAL
%token CHILDREN SPOUSES IF ELSE ELSIF FAMILIES
%token <ival> ICONS
%token WHILE CALL FORINDISET FORINDI FORNOTES TRAVERSE FORNODES FORLIST FORFAM
%token BREAK CONTINUE RETURN

%type <node> procedure_def function_def param_list_opt param_list statements statement
%type <node> elsif_parts_opt elsif_parts elsif_part else_part_opt expression
%type <node> arg_list_opt arg_list second_opt
%type <line> line_mark

%start program

%%

program
  : definition
  | program definition
  ;

definition
  : procedure_def
  | function_def
  | IDEN '(' IDEN ')'     { declare_global(ps, $1, $3); }
  | IDEN '(' LITERAL ')'  { declare_include(ps, $1, $3); }
  ;

procedure_def
  : PROC IDEN '(' param_list_opt ')' '{' statements '}'
      { $$ = proc_node(ps, $2, $4, $7); ps.prog.proctab[*$2] = $$; }
  ;

function_def
  : FUNC IDEN '(' param_list_opt ')' '{' statements '}'
      { $$ = fdef_node(ps, $2, $4, $7); ps.prog.functab[*$2] = $$; }
  ;

param_list_opt
  : %empty      { $$ = nullptr; }
  | param_list  { $$ = $1; }
  ;

param_list
  : IDEN                 { $$ = iden_node(ps, $1); }
  | IDEN ',' param_list  { $$ = iden_node(ps, $1); $$->i_next = $3; }
  ;

statements
  : statement             { $$ = $1; }
  | statements statement  { $$ = join($1, $2); }
  ;

statement
  : CHILDREN line_mark '(' expression ',' IDEN ',' IDEN ')' '{' statements '}'
      { $$ = at_line(children_node(ps, $4, $6, $8, $11), $2); }
  | SPOUSES line_mark '(' expression ',' IDEN ',' IDEN ',' IDEN ')' '{' statements '}'
      { $$ = at_line(spouses_node(ps, $4, $6, $8, $10, $13), $2); }
  | FAMILIES line_mark '(' expression ',' IDEN ',' IDEN ',' IDEN ')' '{' statements '}'
      { $$ = at_line(families_node(ps, $4, $6, $8, $10, $13), $2); }
  | FORINDISET line_mark '(' expression ',' IDEN ',' IDEN ',' IDEN ')' '{' statements '}'
      { $$ = at_line(forindiset_node(ps, $4, $6, $8, $10, $13), $2); }
  | FORLIST line_mark '(' expression ',' IDEN ',' IDEN ')' '{' statements '}'
      { $$ = at_line(forlist_node(ps, $4, $6, $8, $11), $2); }
  | FORINDI line_mark '(' IDEN ',' IDEN ')' '{' statements '}'
      { $$ = at_line(forindi_node(ps, $4, $6, $9), $2); }
  | FORFAM line_mark '(' IDEN ',' IDEN ')' '{' statements '}'
      { $$ = at_line(forfam_node(ps, $4, $6, $9), $2); }
  | FORNOTES line_mark '(' expression ',' IDEN ')' '{' statements '}'
      { $$ = at_line(fornotes_node(ps, $4, $6, $9), $2); }
  | TRAVERSE line_mark '(' expression ',' IDEN ',' IDEN ')' '{' statements '}'
      { $$ = at_line(traverse_node(ps, $4, $6, $8, $11), $2); }
  | FORNODES line_mark '(' expression ',' IDEN ')' '{' statements '}'
      { $$ = at_line(fornodes_node(ps, $4, $6, $9), $2); }
  | IF line_mark '(' expression second_opt ')' '{' statements '}' elsif_parts_opt else_part_opt
      { $4->i_next = $5; $$ = at_line(if_node(ps, $4, $8, else_chain($10, $11)), $2); }
  | WHILE line_mark '(' expression second_opt ')' '{' statements '}'
      { $4->i_next = $5; $$ = at_line(while_node(ps, $4, $8), $2); }
  | CALL IDEN line_mark '(' arg_list_opt ')'
      { $$ = at_line(call_node(ps, $2, $5), $3); }
  | BREAK line_mark '(' ')'
      { $$ = at_line(break_node(ps), $2); }
  | CONTINUE line_mark '(' ')'
      { $$ = at_line(continue_node(ps), $2); }
  | RETURN line_mark '(' arg_list_opt ')'
      { $$ = at_line(return_node(ps, $4), $2); }
  | expression
      { $$ = $1; }
  ;

elsif_parts_opt
  : %empty       { $$ = nullptr; }
  | elsif_parts  { $$ = $1; }
  ;

elsif_parts
  : elsif_part              { $$ = $1; }
  | elsif_part elsif_parts  { $$ = $1; $1->i_else = $2; set_parents($2, $1); }
  ;

elsif_part
  : ELSIF '(' expression second_opt ')' '{' statements '}'
      { $3->i_next = $4; $$ = if_node(ps, $3, $7, nullptr); }
  ;

else_part_opt
  : %empty                  { $$ = nullptr; }
  | ELSE '{' statements '}' { $$ = $3; }
  ;

expression
  : IDEN                                 { $$ = iden_node(ps, $1); }
  | IDEN line_mark '(' arg_list_opt ')'  { $$ = at_line(func_node(ps, $1, $4), $2); }
  | LITERAL                              { $$ = $1; }
  | ICONS                                { $$ = icons_node(ps, $1); }
  ;

arg_list_opt
  : %empty    { $$ = nullptr; }
  | arg_list  { $$ = $1; }
  ;

arg_list
  : expression               { $$ = $1; }
  | expression ',' arg_list  { $$ = $1; $1->i_next = $3; }
  ;

second_opt
  : %empty          { $$ = nullptr; }
  | ',' expression  { $$ = $2; }
  ;

line_mark
  : %empty  { $$ = ps.Plineno; }
  ;

%%

void yyerror(ParseState& ps, const char*) {
  stdout_printf(synerr, ps.Pfname.c_str(), ps.Plineno);
  ++ps.Perrors;
}
