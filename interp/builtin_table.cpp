// The builtin table: every builtin of the report language with its
// argument counts, sorted by name in byte order (binary search finds a
// call's row, so the order is checked when this file is compiled).
#include <cstring>
#include <iterator>

#include "interp/builtins.h"

using namespace bi;

// Binds each builtin's name in the report language to the function that carries it out and to its
// least and greatest argument counts. The rows are constants, so their order and number are proved
// by static assertions before the program can be built, and find_builtin relies on that order when
// it halves the table. Several names may share one function, as push and enqueue do, and then
// differ only in name or argument counts. The additions at the end are a separate table with its
// own lookup, find_addition, which scans it from the start and needs no order. Both lookups give a
// pointer into constant storage, or null.
constexpr Builtin builtins[] = {
    {"add", 2, 32, __add},
    {"addnode", 3, 3, __addnode},
    {"addtoset", 3, 3, __addtoset},
    {"alpha", 1, 1, __alpha},
    {"ancestorset", 1, 1, __ancestorset},
    {"and", 2, 32, __and},
    {"atoi", 1, 1, __strtoint},
    {"baptism", 1, 1, __bapt},
    {"birth", 1, 1, __birt},
    {"burial", 1, 1, __buri},
    {"capitalize", 1, 1, __capitalize},
    {"card", 1, 1, __card},
    {"child", 1, 1, __child},
    {"childset", 1, 1, __childset},
    {"choosechild", 1, 1, __choosechild},
    {"choosefam", 1, 1, __choosefam},
    {"chooseindi", 1, 1, __chooseindi},
    {"choosespouse", 1, 1, __choosespouse},
    {"choosesubset", 1, 1, __choosesubset},
    {"col", 1, 1, __col},
    {"concat", 2, 32, __concat},
    {"copyfile", 1, 1, __copyfile},
    {"createnode", 2, 2, __createnode},
    {"d", 1, 1, __d},
    {"database", 0, 1, __database},
    {"date", 1, 1, __date},
    {"dateformat", 1, 1, __dateformat},
    {"dayformat", 1, 1, __dayformat},
    {"death", 1, 1, __deat},
    {"decr", 1, 1, __decr},
    {"deletefromset", 3, 3, __deletefromset},
    {"deletenode", 1, 1, __deletenode},
    {"dequeue", 1, 1, __dequeue},
    {"dereference", 1, 1, __getrecord},
    {"descendantset", 1, 1, __descendentset},
    {"descendentset", 1, 1, __descendentset},
    {"difference", 2, 2, __difference},
    {"div", 2, 2, __div},
    {"empty", 1, 1, __empty},
    {"enqueue", 2, 2, __push},
    {"eq", 2, 2, __eq},
    {"eqstr", 2, 2, __eqstr},
    {"exp", 2, 2, __exp},
    {"extractdate", 4, 4, __extractdate},
    {"extractnames", 4, 4, __extractnames},
    {"extractplaces", 3, 3, __extractplaces},
    {"extracttokens", 4, 4, __extracttokens},
    {"fam", 1, 1, __fam},
    {"father", 1, 1, __fath},
    {"female", 1, 1, __female},
    {"firstchild", 1, 1, __firstchild},
    {"firstfam", 1, 1, __firstfam},
    {"firstindi", 1, 1, __firstindi},
    {"fnode", 1, 1, __fnode},
    {"fullname", 4, 4, __fullname},
    {"ge", 2, 2, __ge},
    {"gengedcom", 1, 1, __gengedcom},
    {"genindiset", 2, 2, __genindiset},
    {"getel", 2, 2, __getel},
    {"getfam", 1, 1, __getfam},
    {"getindi", 1, 2, __getindi},
    {"getindimsg", 2, 2, __getindi},
    {"getindiset", 1, 2, __getindiset},
    {"getint", 1, 2, __getint},
    {"getintmsg", 2, 2, __getint},
    {"getrecord", 1, 1, __getrecord},
    {"getstr", 1, 2, __getstr},
    {"getstrmsg", 2, 2, __getstr},
    {"gettoday", 0, 0, __gettoday},
    {"givens", 1, 1, __givens},
    {"gt", 2, 2, __gt},
    {"husband", 1, 1, __husband},
    {"incr", 1, 1, __incr},
    {"index", 3, 3, __index},
    {"indi", 1, 1, __indi},
    {"indiset", 1, 1, __indiset},
    {"inode", 1, 1, __inode},
    {"insert", 3, 3, __insert},
    {"intersect", 2, 2, __intersect},
    {"key", 1, 2, __key},
    {"keysort", 1, 1, __keysort},
    {"lastchild", 1, 1, __lastchild},
    {"le", 2, 2, __le},
    {"length", 1, 1, __length},
    {"lengthset", 1, 1, __lengthset},
    {"linemode", 0, 0, __linemode},
    {"list", 1, 1, __list},
    {"lock", 1, 1, __lock},
    {"long", 1, 1, __long},
    {"lookup", 2, 2, __lookup},
    {"lower", 1, 1, __lower},
    {"lt", 2, 2, __lt},
    {"male", 1, 1, __male},
    {"marriage", 1, 1, __marr},
    {"menuchoose", 1, 2, __menuchoose},
    {"mod", 2, 2, __mod},
    {"monthformat", 1, 1, __monthformat},
    {"mother", 1, 1, __moth},
    {"mul", 2, 32, __mul},
    {"name", 1, 2, __name},
    {"namesort", 1, 1, __namesort},
    {"nchildren", 1, 1, __nchildren},
    {"ne", 2, 2, __ne},
    {"neg", 1, 1, __neg},
    {"nestr", 2, 2, __strcmp},
    {"newfile", 2, 2, __newfile},
    {"nextfam", 1, 1, __nextfam},
    {"nextindi", 1, 1, __nextindi},
    {"nextsib", 1, 1, __nextsib},
    {"nfamilies", 1, 1, __nfamilies},
    {"nl", 0, 0, __nl},
    {"not", 1, 1, __not},
    {"nspouses", 1, 1, __nspouses},
    {"or", 2, 32, __or},
    {"ord", 1, 1, __ord},
    {"outfile", 0, 0, __outfile},
    {"pagemode", 2, 2, __pagemode},
    {"pageout", 0, 0, __pageout},
    {"parent", 1, 1, __parent},
    {"parents", 1, 1, __parents},
    {"parentset", 1, 1, __parentset},
    {"place", 1, 1, __place},
    {"pn", 2, 2, __pn},
    {"pop", 1, 1, __pop},
    {"pos", 2, 2, __pos},
    {"prevfam", 1, 1, __prevfam},
    {"previndi", 1, 1, __previndi},
    {"prevsib", 1, 1, __prevsib},
    {"print", 1, 32, __print},
    {"push", 2, 2, __push},
    {"qt", 0, 0, __qt},
    {"reference", 1, 1, __reference},
    {"requeue", 2, 2, __requeue},
    {"rjustify", 2, 2, __rjustify},
    {"roman", 1, 1, __roman},
    {"root", 1, 1, __rot},
    {"row", 1, 1, __row},
    {"save", 1, 1, __save},
    {"savenode", 1, 1, __savenode},
    {"set", 2, 2, __set},
    {"setel", 3, 3, __setel},
    {"sex", 1, 1, __sex},
    {"short", 1, 1, __short},
    {"sibling", 1, 1, __sibling},
    {"siblingset", 1, 1, __siblingset},
    {"soundex", 1, 1, __soundex},
    {"sp", 0, 0, __space},
    {"spouseset", 1, 1, __spouseset},
    {"stddate", 1, 1, __stddate},
    {"strcmp", 2, 2, __strcmp},
    {"strconcat", 2, 32, __concat},
    {"strlen", 1, 1, __strlen},
    {"strsave", 1, 1, __save},
    {"strsoundex", 1, 1, __strsoundex},
    {"strtoint", 1, 1, __strtoint},
    {"sub", 2, 2, __sub},
    {"substring", 3, 3, __substring},
    {"surname", 1, 1, __surname},
    {"system", 1, 1, __system},
    {"table", 1, 1, __table},
    {"tag", 1, 1, __tag},
    {"title", 1, 1, __titl},
    {"trim", 2, 2, __trim},
    {"trimname", 2, 2, __trimname},
    {"union", 2, 2, __union},
    {"uniqueset", 1, 1, __uniqueset},
    {"unlock", 1, 1, __unlock},
    {"upper", 1, 1, __upper},
    {"value", 1, 1, __value},
    {"valuesort", 1, 1, __valuesort},
    {"version", 0, 0, __version},
    {"wife", 1, 1, __wife},
    {"xref", 1, 1, __xref},
    {"year", 1, 1, __year},
};

// Code that sees only the header knows builtins as an array of unknown length and has to take its
// bound from here. Being constexpr, the count can also be used in the static assertions below.
constexpr int nobuiltins = static_cast<int>(std::size(builtins));

namespace {

// Strict byte order that can be evaluated at compile time, which std::strcmp is not specified to
// allow. For "d" and "database" the loop passes the shared d, then compares the terminator 0 with
// a, so the shorter name comes first. Equal names give false.
constexpr bool name_before(const char* a, const char* b) {
  // Testing *a alone is enough: if b ends first, its 0 differs from *a and the loop stops, so
  // neither pointer passes its terminator.
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  // Plain char may be signed, while string_view compares chars as unsigned; the casts keep this
  // check in the same order as the search.
  return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

// Comparing neighbours is enough, since the order is transitive. Because name_before is strict, a
// name entered twice is rejected as well.
constexpr bool table_sorted() {
  for (int i = 1; i < nobuiltins; ++i)
    if (!name_before(builtins[i - 1].ft_name, builtins[i].ft_name)) return false;
  return true;
}

static_assert(table_sorted(), "the builtin table must be sorted by name");
// A row lost by mistake leaves the rest sorted, so the order check would not notice it. Adding or
// removing a row means changing this number too.
static_assert(nobuiltins == 174);

}  // namespace

// Binary search over the inclusive range low to high. With 174 rows the first probe is row (0 +
// 173) / 2 = 86, "list"; for "qt" the range becomes 87 to 173 and the next probe, row 130, is the
// match.
const Builtin* find_builtin(std::string_view name) {
  int low = 0;
  int high = nobuiltins - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    // The whole name is compared, with case significant, so a mere prefix of a row's name does not
    // match it.
    int cmp = name.compare(builtins[middle].ft_name);
    // The probed row is left out of the next range, so the range shrinks at each step and the loop
    // ends. A name before "add" brings high to -1, which is why the bounds are signed.
    if (cmp < 0)
      high = middle - 1;
    else if (cmp > 0)
      low = middle + 1;
    else
      return &builtins[middle];
  }
  return nullptr;
}

namespace {
// These rows are outside the order and count checks above.
constexpr Builtin additions[] = {
    {"sort", 1, 1, __sort},
};
}  // namespace

const Builtin* find_addition(std::string_view name) {
  // The row must be bound by reference: the address returned is then that of the table's own row,
  // not of a copy that ends with the loop.
  for (const Builtin& b : additions)
    if (name == b.ft_name) return &b;
  return nullptr;
}
