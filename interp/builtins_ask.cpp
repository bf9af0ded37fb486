// Builtins of the report language: questions to the user and choosers.
#include "interp/builtins.h"

namespace bi {

KL_NOT_BUILT(__choosechild)
KL_NOT_BUILT(__choosefam)
KL_NOT_BUILT(__chooseindi)
KL_NOT_BUILT(__choosespouse)
KL_NOT_BUILT(__choosesubset)
KL_NOT_BUILT(__getfam)
KL_NOT_BUILT(__getindi)
KL_NOT_BUILT(__getindiset)
KL_NOT_BUILT(__getint)
KL_NOT_BUILT(__getstr)
KL_NOT_BUILT(__menuchoose)

}  // namespace bi
