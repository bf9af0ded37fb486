/*
 * Builds the tree of a report program while it is parsed and resolves the names in it afterwards.
 * The constructors take nodes from the Program, fill the fields their kind uses and leave each
 * variable with a name but no place. Program::link then runs a new Linker over each definition in
 * proctab and functab, which numbers the variables, ties calls to definitions and picks the
 * functions that evaluate the nodes. It has to wait until the tables are complete, because a call
 * may come before its definition. Wrong argument counts are shown and counted, and the work goes
 * on.
 */
#include "interp/tree.h"

#include <unordered_map>

#include "interp/builtins.h"
#include "interp/eval.h"
#include "interp/fast_ops.h"
#include "interp/parse.h"
#include "support/fatal.h"
#include "support/messages.h"
#include "support/user_port.h"

// Program ------------------------------------------------------------------

INTERP Program::alloc_interp(std::uint8_t type, int line, int file) {
  // A deque does not move its elements when it grows at the end, so the pointer returned here and
  // the links between nodes stay good.
  itag& n = nodes_.emplace_back();
  n.i_type = type;
  n.i_line = line;
  n.i_file = static_cast<std::uint16_t>(file);
  return &n;
}

// Equal names give the same pointer, since emplace returns the entry already there. Rehashing does
// not move the strings, so pointers to them and views of them last as long as the Program.
const std::string* Program::intern(std::string_view name) {
  return &*names_.emplace(name).first;
}

int Program::add_file(std::string_view name) {
  // The node's file field holds 16 bits; a program of more files than that
  // names its later ones by the last place.
  if (files_.size() >= 0xffff) return static_cast<int>(files_.size()) - 1;
  // The highest place given is 65534, so the cast to 16 bits in alloc_interp loses nothing.
  files_.emplace_back(name);
  return static_cast<int>(files_.size()) - 1;
}

namespace {

// Gives places to the variables of one routine and definitions to its
// calls. The walk keeps its own stack, so that bodies of any depth link.
class Linker {
 public:
  Linker(Program& prog, Routine& routine) : prog_(prog), routine_(routine) {}

  // Must be called for the parameters, in order, before walk, so that they take the first slots.
  void param(INTERP p) {
    place(p->i_var2);
    ++routine_.nparams;
  }

  void walk(INTERP chain) {
    std::vector<INTERP> todo{chain};
    while (!todo.empty()) {
      INTERP n = todo.back();
      todo.pop_back();
      for (; n; n = n->i_next) {
        place(n->i_var2);
        place(n->i_var3);
        place(n->i_var4);
        if (n->i_type == IPCALL) n->i_def = find(prog_.proctab, n);
        // A function of the program wins over an additional builtin of the same name. This has to
        // come before eval_fn_for, because adopt_addition may change the node's kind.
        if (n->i_type == IFCALL && !(n->i_def = find(prog_.functab, n))) adopt_addition(n);
        n->i_eval = eval_fn_for(n);
        if ((n->i_type == IIF || n->i_type == IWHILE) && n->i_expr) n->i_expr->i_cond = cond_fn_for(n->i_expr);
        // i_argv needs no visit of its own, as it points to the same nodes as i_args.
        for (INTERP sub : {n->i_expr, n->i_args, n->i_else, n->i_body})
          if (sub) todo.push_back(sub);
      }
    }
  }

 private:
  static INTERP find(const std::unordered_map<std::string_view, INTERP>& tab, INTERP call) {
    auto it = tab.find(*call->i_name);
    return it == tab.end() ? nullptr : it->second;
  }

  // A call of no function of the program may be one of Kinloom's
  // additional builtins.
  void adopt_addition(INTERP call) {
    // When the name is unknown here too, the call stays an IFCALL with a null i_def, and no error
    // is counted.
    const Builtin* b = find_addition(*call->i_name);
    if (!b) return;
    int count = num_params(call->i_args);
    if (count < b->ft_nparms_min || count > b->ft_nparms_max) {
      // The position comes from the node itself, since by now the parser has moved past the call.
      stdout_printf(ierror, prog_.file_name(call->i_file).c_str(), static_cast<int>(call->i_line));
      stdout_printf(nparms, call->i_name->c_str(), b->ft_nparms_min, b->ft_nparms_max);
      ++errors;
    }
    call->i_type = IBCALL;
    call->i_builtin = b;
  }

 public:
  int errors = 0;

 private:
  // The first use of a name takes the next slot and later uses share it: with parameters a and b,
  // a loop variable x gets slot 2, and a second x gets 2 again while nslots stays 3. A name that
  // is also a global gets both places.
  void place(Var& v) {
    if (!v.name) return;
    auto [it, added] = slots_.emplace(*v.name, routine_.nslots);
    if (added) {
      ++routine_.nslots;
      // Keeps names as long as nslots, so that names[slot] is the name of that slot.
      routine_.names.push_back(v.name);
    }
    v.slot = it->second;
    auto g = prog_.globtab.find(*v.name);
    v.global = g == prog_.globtab.end() ? -1 : g->second;
  }

  Program& prog_;
  Routine& routine_;
  std::unordered_map<std::string_view, int> slots_;
};

}  // namespace

int Program::link() {
  int errors = 0;
  for (auto* tab : {&proctab, &functab})
    for (auto& [name, def] : *tab) {
      // Definitions keep a pointer to their Routine, which the deque leaves in place as more are
      // added. Each has its own Linker, so slots start at 0 again and equal names in two routines
      // are separate variables.
      Routine& r = routines_.emplace_back();
      Linker linker(*this, r);
      for (INTERP p = def->i_args; p; p = p->i_next) linker.param(p);
      linker.walk(def->i_body);
      def->i_routine = &r;
      errors += linker.errors;
    }
  return errors;
}

// Constructors --------------------------------------------------------------

namespace {

INTERP alloc(ParseState& ps, std::uint8_t type) {
  return ps.prog.alloc_interp(type, ps.Plineno, ps.file);
}

// A null name gives an empty Var, which the linker skips; loops pass null for the words they do
// not use.
Var var(const std::string* name) {
  Var v;
  v.name = name;
  return v;
}

// A loop: its expression, its variables in words 2, 3 and 4, its body.
INTERP loop(ParseState& ps, std::uint8_t type, INTERP expr, const std::string* v2,
            const std::string* v3, const std::string* v4, INTERP body) {
  INTERP n = alloc(ps, type);
  n->i_expr = expr;
  n->i_var2 = var(v2);
  n->i_var3 = var(v3);
  n->i_var4 = var(v4);
  n->i_body = body;
  // Only the statements directly in the body get n as parent; the loop's expression does not.
  set_parents(body, n);
  return n;
}

// The arguments of a call, also as a vector.
void set_args(INTERP n, INTERP args) {
  n->i_args = args;
  // The vector is filled once, so an argument joined to the chain later would be missing from it.
  for (INTERP a = args; a; a = a->i_next) n->i_argv.push_back(a);
}

}  // namespace

INTERP literal_node(ParseState& ps, std::string text, int line) {
  INTERP n = alloc(ps, ILITERAL);
  n->i_line = line;
  n->i_value = Value::text(std::move(text));
  return n;
}

INTERP iden_node(ParseState& ps, const std::string* name) {
  INTERP n = alloc(ps, IIDENT);
  n->i_name = name;
  // The linker places variables through i_var2, for uses and parameters alike; i_name alone would
  // get no slot.
  n->i_var2 = var(name);
  return n;
}

INTERP icons_node(ParseState& ps, std::int32_t ival) {
  INTERP n = alloc(ps, IICONS);
  n->i_value = Value::integer(ival);
  return n;
}

INTERP proc_node(ParseState& ps, const std::string* name, INTERP parms, INTERP body) {
  // Borrows loop for the body and its parent links; a definition has no expression or variables of
  // its own.
  INTERP n = loop(ps, IPROCDEF, nullptr, nullptr, nullptr, nullptr, body);
  n->i_name = name;
  n->i_args = parms;
  return n;
}

INTERP fdef_node(ParseState& ps, const std::string* name, INTERP parms, INTERP body) {
  INTERP n = proc_node(ps, name, parms, body);
  n->i_type = IFUNCDEF;
  return n;
}

INTERP children_node(ParseState& ps, INTERP fexpr, const std::string* cvar,
                     const std::string* nvar, INTERP body) {
  return loop(ps, ICHILDREN, fexpr, cvar, nullptr, nvar, body);
}

INTERP spouses_node(ParseState& ps, INTERP pexpr, const std::string* svar,
                    const std::string* fvar, const std::string* nvar, INTERP body) {
  return loop(ps, ISPOUSES, pexpr, svar, fvar, nvar, body);
}

INTERP families_node(ParseState& ps, INTERP pexpr, const std::string* fvar,
                     const std::string* svar, const std::string* nvar, INTERP body) {
  // Written family first, kept spouse first, as in spouses.
  return loop(ps, IFAMILIES, pexpr, svar, fvar, nvar, body);
}

INTERP forindiset_node(ParseState& ps, INTERP iexpr, const std::string* ivar,
                       const std::string* vvar, const std::string* nvar, INTERP body) {
  return loop(ps, IFORINDISET, iexpr, ivar, vvar, nvar, body);
}

INTERP forlist_node(ParseState& ps, INTERP iexpr, const std::string* evar,
                    const std::string* nvar, INTERP body) {
  return loop(ps, IFORLIST, iexpr, evar, nullptr, nvar, body);
}

INTERP forindi_node(ParseState& ps, const std::string* ivar, const std::string* nvar,
                    INTERP body) {
  return loop(ps, IFORINDI, nullptr, ivar, nullptr, nvar, body);
}

INTERP forfam_node(ParseState& ps, const std::string* fvar, const std::string* nvar,
                   INTERP body) {
  return loop(ps, IFORFAM, nullptr, fvar, nullptr, nvar, body);
}

INTERP fornotes_node(ParseState& ps, INTERP nexpr, const std::string* vvar, INTERP body) {
  return loop(ps, IFORNOTES, nexpr, vvar, nullptr, nullptr, body);
}

INTERP fornodes_node(ParseState& ps, INTERP nexpr, const std::string* nvar, INTERP body) {
  return loop(ps, IFORNODES, nexpr, nvar, nullptr, nullptr, body);
}

INTERP traverse_node(ParseState& ps, INTERP nexpr, const std::string* snode,
                     const std::string* levv, INTERP body) {
  return loop(ps, ITRAVERSE, nexpr, snode, levv, nullptr, body);
}

INTERP if_node(ParseState& ps, INTERP cond, INTERP tnode, INTERP enode) {
  INTERP n = alloc(ps, IIF);
  n->i_expr = cond;
  // The then chain sits in i_args, with i_argv left empty, so i_args holds arguments only for some
  // kinds.
  n->i_args = tnode;
  n->i_else = enode;
  set_parents(tnode, n);
  set_parents(enode, n);
  return n;
}

INTERP while_node(ParseState& ps, INTERP cond, INTERP body) {
  INTERP n = loop(ps, IWHILE, cond, nullptr, nullptr, nullptr, body);
  return n;
}

INTERP call_node(ParseState& ps, const std::string* name, INTERP args) {
  INTERP n = alloc(ps, IPCALL);
  n->i_name = name;
  set_args(n, args);
  return n;
}

INTERP break_node(ParseState& ps) { return alloc(ps, IBREAK); }
INTERP continue_node(ParseState& ps) { return alloc(ps, ICONTINUE); }

INTERP return_node(ParseState& ps, INTERP args) {
  INTERP n = alloc(ps, IRETURN);
  set_args(n, args);
  return n;
}

INTERP func_node(ParseState& ps, const std::string* name, INTERP elist) {
  INTERP n = alloc(ps, IFCALL);
  n->i_name = name;
  set_args(n, elist);
  // Left as IFCALL, the call is looked up again by link. One that becomes an IBCALL below is not,
  // so a function of the same name defined later does not take it over.
  if (ps.prog.functab.count(*name)) return n;
  const Builtin* b = find_builtin(*name);
  if (!b) return n;
  int count = num_params(elist);
  if (count < b->ft_nparms_min || count > b->ft_nparms_max) {
    stdout_printf(ierror, ps.Pfname.c_str(), ps.Plineno);
    stdout_printf(nparms, name->c_str(), b->ft_nparms_min, b->ft_nparms_max);
    ++ps.Perrors;
  }
  // Done even after a wrong count, so parsing can go on and show further errors.
  n->i_type = IBCALL;
  n->i_builtin = b;
  return n;
}

// Chains ---------------------------------------------------------------------

INTERP join(INTERP list, INTERP last) {
  if (!list) FATAL();
  // The tail kept in the first node saves walking the whole chain on each append: after b is
  // joined to a, joining c starts at b. The loop after it covers a chain that has grown past its
  // recorded tail.
  INTERP end = list->i_tail ? list->i_tail : list;
  while (end->i_next) end = end->i_next;
  end->i_next = last;
  while (end->i_next) end = end->i_next;
  // last may itself be a chain or null, so the tail is the end reached, not last. It is recorded
  // only in list, the node to pass again for the next append.
  list->i_tail = end;
  return list;
}

void set_parents(INTERP body, INTERP node) {
  for (; body; body = body->i_next) body->i_prnt = node;
}

int num_params(INTERP node) {
  int n = 0;
  for (; node; node = node->i_next) ++n;
  return n;
}
