// The program tree: a parsed report program is a tree of uniform nodes
// (INTERP), built by the parser's reductions through the constructors
// below and walked by the interpreter. A chain is a list of nodes linked
// by i_next (statements, arguments, parameters).
//
// Node kinds and what each uses (the words of a node are named fields):
//
//   kind  constructor          i_name     i_expr      i_args      i_else  vars (2, 3, 4)      i_body
//    1    literal_node                                                    (i_value: the text)
//    2    iden_node            name                                       i_var2: itself
//    3    children_node                   family                          child, -, counter   body
//    4    spouses_node                    person                          spouse, family, n   body
//    5    proc_node            name                   parameters                              body
//    6    func_node (builtin)  name                   arguments                (i_builtin)
//    7    if_node                         condition   then chain  else
//    8    families_node                   person                          spouse, family, n   body
//    9    icons_node                                                      (i_value: the integer)
//   10    while_node                      condition                                           body
//   11    call_node            name                   arguments                (i_def)
//   12    forindiset_node                 set                             person, value, n    body
//   13    forindi_node                                                    person, -, number   body
//   14    fornotes_node                   node                            text                body
//   15    fornodes_node                   node                            node                body
//   16    forlist_node                    list                            element, -, counter body
//   17    traverse_node                   node                            node, level         body
//   18    forfam_node                                                     family, -, number   body
//   19    break_node
//   20    continue_node
//   21    return_node                                 arguments
//   22    func_node (user)     name                   arguments                (i_def)
//   23    fdef_node            name                   parameters                              body
//
// A condition's optional second expression is the condition node's i_next.
// Nodes, names and chains live as long as their Program.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "interp/value.h"

inline constexpr std::uint8_t ILITERAL = 1;
inline constexpr std::uint8_t IIDENT = 2;
inline constexpr std::uint8_t ICHILDREN = 3;
inline constexpr std::uint8_t ISPOUSES = 4;
inline constexpr std::uint8_t IPROCDEF = 5;
inline constexpr std::uint8_t IBCALL = 6;
inline constexpr std::uint8_t IIF = 7;
inline constexpr std::uint8_t IFAMILIES = 8;
inline constexpr std::uint8_t IICONS = 9;
inline constexpr std::uint8_t IWHILE = 10;
inline constexpr std::uint8_t IPCALL = 11;
inline constexpr std::uint8_t IFORINDISET = 12;
inline constexpr std::uint8_t IFORINDI = 13;
inline constexpr std::uint8_t IFORNOTES = 14;
inline constexpr std::uint8_t IFORNODES = 15;
inline constexpr std::uint8_t IFORLIST = 16;
inline constexpr std::uint8_t ITRAVERSE = 17;
inline constexpr std::uint8_t IFORFAM = 18;
inline constexpr std::uint8_t IBREAK = 19;
inline constexpr std::uint8_t ICONTINUE = 20;
inline constexpr std::uint8_t IRETURN = 21;
inline constexpr std::uint8_t IFCALL = 22;
inline constexpr std::uint8_t IFUNCDEF = 23;

struct itag;
using INTERP = itag*;
struct Builtin;
struct ParseState;
struct Frame;
// How the evaluator evaluates an expression node (chosen by its kind when
// the program is linked).
using EvalFn = bool (*)(INTERP node, Frame& fr, Value& out);
// How a condition is tested: true when it could be evaluated, its truth
// in *truth.
using CondFn = bool (*)(INTERP cond, Frame& fr, bool* truth);

// A variable named in the program: its name, its place among the locals of
// the procedure or function it appears in, and its place among the globals
// when a global of that name is declared (-1 when not). Places are given
// once every file is parsed (link_program).
struct Var {
  const std::string* name = nullptr;
  int slot = -1;
  int global = -1;
  explicit operator bool() const { return name != nullptr; }
};

// The locals of one procedure or function: one slot for every name used in
// it (parameters first, in order).
struct Routine {
  int nslots = 0;
  int nparams = 0;
  std::vector<const std::string*> names;  // by slot
};

struct itag {
  // What the evaluator reads on every visit comes first.
  std::uint8_t i_type = 0;
  EvalFn i_eval = nullptr;             // expressions, once linked
  CondFn i_cond = nullptr;             // conditions of if and while, once linked
  INTERP i_next = nullptr;
  Var i_var2;
  Value i_value;
  std::vector<INTERP> i_argv;          // kinds 6, 11, 21, 22: the arguments in order
  INTERP i_def = nullptr;              // kinds 11 and 22, once linked; null when undefined
  const Builtin* i_builtin = nullptr;  // kind 6
  INTERP i_expr = nullptr;
  INTERP i_args = nullptr;
  INTERP i_else = nullptr;
  INTERP i_body = nullptr;
  Routine* i_routine = nullptr;        // kinds 5 and 23, once linked

  std::uint16_t i_file = 0;  // the program file it was read from (Program::files)
  int i_line = 0;
  INTERP i_prnt = nullptr;  // the loop, conditional or definition whose body holds it
  const std::string* i_name = nullptr;
  Var i_var3, i_var4;
  INTERP i_tail = nullptr;  // while parsing: the last node of the chain it starts
};

// A parsed program: every node and name of every file, and the three name
// tables. Later definitions of a name replace earlier ones.
class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  INTERP alloc_interp(std::uint8_t type, int line, int file);
  const std::string* intern(std::string_view name);
  int add_file(std::string_view name);
  const std::string& file_name(int file) const { return files_[static_cast<std::size_t>(file)]; }

  std::unordered_map<std::string_view, INTERP> proctab;
  std::unordered_map<std::string_view, INTERP> functab;
  std::unordered_map<std::string_view, int> globtab;  // name -> place among the globals

  // Gives every variable its places and every call its definition, once all
  // files are parsed. The number of errors found (a call of an additional
  // builtin with the wrong number of arguments), each shown.
  int link();

 private:
  std::deque<itag> nodes_;
  std::unordered_set<std::string> names_;
  std::vector<std::string> files_;
  std::deque<Routine> routines_;
};

// Node constructors (the parser's reductions). Each takes its line from the
// parse state (the line being read); the parser sets statement lines from
// their line marks afterwards.
INTERP literal_node(ParseState& ps, std::string text, int line);
INTERP iden_node(ParseState& ps, const std::string* name);
INTERP icons_node(ParseState& ps, std::int32_t ival);
INTERP proc_node(ParseState& ps, const std::string* name, INTERP parms, INTERP body);
INTERP fdef_node(ParseState& ps, const std::string* name, INTERP parms, INTERP body);
INTERP children_node(ParseState& ps, INTERP fexpr, const std::string* cvar,
                     const std::string* nvar, INTERP body);
INTERP spouses_node(ParseState& ps, INTERP pexpr, const std::string* svar,
                    const std::string* fvar, const std::string* nvar, INTERP body);
INTERP families_node(ParseState& ps, INTERP pexpr, const std::string* fvar,
                     const std::string* svar, const std::string* nvar, INTERP body);
INTERP forindiset_node(ParseState& ps, INTERP iexpr, const std::string* ivar,
                       const std::string* vvar, const std::string* nvar, INTERP body);
INTERP forlist_node(ParseState& ps, INTERP iexpr, const std::string* evar,
                    const std::string* nvar, INTERP body);
INTERP forindi_node(ParseState& ps, const std::string* ivar, const std::string* nvar,
                    INTERP body);
INTERP forfam_node(ParseState& ps, const std::string* fvar, const std::string* nvar,
                   INTERP body);
INTERP fornotes_node(ParseState& ps, INTERP nexpr, const std::string* vvar, INTERP body);
INTERP fornodes_node(ParseState& ps, INTERP nexpr, const std::string* nvar, INTERP body);
INTERP traverse_node(ParseState& ps, INTERP nexpr, const std::string* snode,
                     const std::string* levv, INTERP body);
INTERP if_node(ParseState& ps, INTERP cond, INTERP tnode, INTERP enode);
INTERP while_node(ParseState& ps, INTERP cond, INTERP body);
INTERP call_node(ParseState& ps, const std::string* name, INTERP args);
INTERP break_node(ParseState& ps);
INTERP continue_node(ParseState& ps);
INTERP return_node(ParseState& ps, INTERP args);
// A call in an expression: of the user function of that name when one was
// defined earlier in the parse, else of the builtin of that name (whose
// argument count is checked here), else of a user function looked up when
// the program runs.
INTERP func_node(ParseState& ps, const std::string* name, INTERP elist);

// Appends last at the end of the chain that starts at list; returns list.
INTERP join(INTERP list, INTERP last);
void set_parents(INTERP body, INTERP node);
int num_params(INTERP node);
inline bool iistype(INTERP node, std::uint8_t type) { return node && node->i_type == type; }
